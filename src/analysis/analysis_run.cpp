/*
 * Checks, prepares and runs the analysis stages of an exam. AnalysisStages is the table that ties
 * each stage number to its item flag, command-line name, progress label and caption; All,
 * PrepareRun and ExecuteRun all walk it in its order. CheckRun questions the store and the user
 * first and may stop, redirect to a settings window, or clear items. PrepareRun then clears the
 * items whose band or line settings are not ready. ExecuteRun reads one snapshot, starts the heavy
 * figures on a second thread, and writes each checked stage in one transaction, recording the
 * milestone and basis before the commit.
 */
#include "analysis/analysis_run.h"

#include <QElapsedTimer>

#include "analysis/analysis_engine.h"
#include "analysis/band_counts.h"
#include "analysis/band_settings.h"
#include "lines/score_lines.h"
#include "masterdata/entrants.h"
#include "store/progress.h"
#include "store/schema.h"
#include "store/session.h"
#include "store/store.h"
#include "ui/prompter.h"

namespace kv {
namespace {

const QString kTip = QStringLiteral("提示！");
const QString kKind = QStringLiteral("温馨提示");

// True when no class row of Bjxxb holds 0 in the given count column; it is called with a basis
// text as the column name.
bool NoZeroCount(Store& store, const QString& column) {
  return store
             .Scalar(
                 QStringLiteral("SELECT count(*) FROM Bjxxb WHERE %1 = 0").arg(QuoteName(column)))
             .toInt() == 0;
}

// Every class must keep 参考人数 ≤ 参评人数 ≤ 学生基数. For example, 50, 51, 52 passes, while 52 present with
// 51 assessed is counted. A row with a null count compares as null and is not counted.
bool HeadCountsInOrder(Store& store) {
  return store
             .Scalar(QStringLiteral(
                 "SELECT count(*) FROM Bjxxb WHERE 参考人数 > 参评人数 OR 参评人数 > 学生基数"))
             .toInt() == 0;
}

// Subjects of Kmszb whose score column in Fszb or teacher column in Bjxxb is missing: the subject
// list was imported or changed without being confirmed, and no statement could run on it.
QStringList SubjectsWithoutColumns(Store& store) {
  const QStringList scores = store.ColumnNames(QStringLiteral("Fszb"));
  const QStringList classes = store.ColumnNames(QStringLiteral("Bjxxb"));
  QStringList missing;
  for (const Subject& s : LoadSubjects(store)) {
    // A subject is listed once if either its score column or its teacher column (named through
    // TeacherColumn) is absent.
    if (!scores.contains(s.name) || !classes.contains(TeacherColumn(s.name))) missing << s.name;
  }
  return missing;
}

}  // namespace

// Only the check-box flags count; a set writeProgress alone does not make a run.
bool AnalysisItems::Any() const {
  return area || schools || classes || teachers || schoolMeans || classMeans || subjectBands ||
         totalBands || totalRanks || subjectRanks || quality || progress || lines;
}

AnalysisItems AnalysisItems::All() {
  AnalysisItems all;
  // Each stage's flag is set through its member pointer, so a stage added to the table is selected
  // here too.
  for (const AnalysisStage& stage : AnalysisStages()) all.*stage.item = true;
  // The comparison needs a reference exam: it is chosen on its own.
  all.progress = false;
  return all;
}

const std::vector<AnalysisStage>& AnalysisStages() {
  // The order of this list is the run order. ExecuteRun picks out the progress stage by its member
  // pointer and not by its number.
  static const std::vector<AnalysisStage> stages = {
      {1, &AnalysisItems::area, "area",
       QStringLiteral("系统正统计整个片内各科两率一分，请稍候！......"),
       QStringLiteral("分片统计各科两率一分")},
      {2, &AnalysisItems::schools, "schools",
       QStringLiteral("系统正在分学校统计各科两率一分，请稍候！......"),
       QStringLiteral("分校统计各科两率一分")},
      {3, &AnalysisItems::classes, "classes",
       QStringLiteral("系统正在分班统计各科两率一分，请稍候！......"),
       QStringLiteral("分班统计各科两率一分")},
      {4, &AnalysisItems::teachers, "teachers",
       QStringLiteral("系统正在分教师统计各科两率一分，请稍候！......"),
       QStringLiteral("分教师统计各科两率一分")},
      {5, &AnalysisItems::schoolMeans, "school-means",
       QStringLiteral("系统正在分学校统计总分生均分，请稍候！......"),
       QStringLiteral("分校统计总分生均分")},
      {6, &AnalysisItems::classMeans, "class-means",
       QStringLiteral("系统正在分班统计总分生均分，请稍候！......"),
       QStringLiteral("分班统计总分生均分")},
      {7, &AnalysisItems::subjectBands, "subject-bands",
       QStringLiteral("系统正在分班统计各科各分数段人数，请稍候！......"),
       QStringLiteral("分班统计单科各分数段内人数")},
      {8, &AnalysisItems::totalBands, "total-bands",
       QStringLiteral("系统正在分班统计总分各分数段人数，请稍候！......"),
       QStringLiteral("分班分校统计总分各分数段人数")},
      {9, &AnalysisItems::totalRanks, "total-ranks",
       QStringLiteral("系统正在统计分析个人总分和排名，这项分析比较费时，请稍候！......"),
       QStringLiteral("计算个人总分、班级名次、校内名次、片内名次")},
      {10, &AnalysisItems::subjectRanks, "subject-ranks",
       QStringLiteral("系统正在分析单科排名，这项分析比较费时，要一科一科分析，请稍候！......"),
       QStringLiteral("学生单科分数班级名次、校内名次、片内名次")},
      {11, &AnalysisItems::quality, "quality",
       QStringLiteral("系统正在进行学科质量分析，请稍候！......"),
       QStringLiteral("学科质量分析（最高分、最低分、标准差、中位数、良好率、低分率、超均率、难度、"
                      "区分度、标准分）")},
      {12, &AnalysisItems::progress, "progress",
       QStringLiteral("系统正在进行进退步分析，请稍候！......"), QStringLiteral("进退步分析")},
      {13, &AnalysisItems::lines, "lines", QStringLiteral("系统正在进行上线分析，请稍候！......"),
       kLinesCaption},
  };
  return stages;
}

void RefreshEntrantCounts(Store& store) {
  // Counting and copying happen in one transaction, so Bjxxb.参考人数 never holds counts from a
  // half-finished refresh.
  Transaction tx(store);
  CountEntrants(store);
  SyncEntrantCounts(store);
  tx.Commit();
}

RunCheck CheckRun(Store& store, Session& session, Prompter& prompter, const QString& basis,
                  AnalysisItems& items) {
  ParseBasis(basis);
  if (const QStringList missing = SubjectsWithoutColumns(store); !missing.isEmpty()) {
    prompter.Inform(
        QStringLiteral("科目设置中的科目（%1）在分数总表或班级信息表中没有对应的列！")
                .arg(missing.join(QStringLiteral("、"))) +
            QStringLiteral("\r\n\r\n请在“考试科目设置”中单击“确 定”重建分数总表和班级信息表，"
                           "再录入或导入班级和分数。"),
        kTip);
    return RunCheck::Stop;
  }
  // The missing Fdb table is checked before Any, so a run with this item but no Fdb table is
  // refused with this message.
  if (items.subjectBands && !store.TableExists(QStringLiteral("Fdb"))) {
    prompter.Inform(QStringLiteral("你没进行分段系数设置！"), kTip);
    return RunCheck::Stop;
  }
  if (!items.Any()) {
    prompter.Inform(QStringLiteral("你没有选择任何分析统计的项目！"), kTip);
    return RunCheck::Stop;
  }
  // Without scores, or without a class that has them, every result table would come out empty.
  if (store.Scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Fszb)")).toLongLong() == 0) {
    prompter.Inform(QStringLiteral("分数总表中没有任何学生的分数，不能进行分析统计！") +
                        QStringLiteral("\r\n\r\n请先录入或导入分数。"),
                    kTip);
    return RunCheck::Stop;
  }
  // The scores outside: the first student of a listed class ends the search, and only the
  // class list is indexed for it.
  if (store
          .Scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Fszb f CROSS JOIN Bjxxb b "
                                 "ON f.学校 = b.学校 AND f.班级 = b.班级)"))
          .toLongLong() == 0) {
    prompter.Inform(QStringLiteral("班级信息表中没有一个班级（学校和班级）与分数总表中的学生对应，"
                                   "不能进行分析统计！") +
                        QStringLiteral("\r\n\r\n请检查两个表中学校和班级的名称是否一致。"),
                    kTip);
    return RunCheck::Stop;
  }
  // Only the column of the chosen basis must be nonzero. 学生基数 is checked before the order check,
  // and the other two after it.
  if (basis == kBasisEnrolled && !NoZeroCount(store, kBasisEnrolled)) {
    prompter.Inform(QStringLiteral("有班级的学生基数为0！请导出班级信息表查看并修改！"), kTip);
    return RunCheck::Stop;
  }
  if (!HeadCountsInOrder(store)) {
    const QString br = QStringLiteral("\r\n\r\n");
    prompter.Inform(
        QStringLiteral("有班级的考考人数大于参评人数或参评人数大于学生基数！") + br +
            QStringLiteral("请导出班级信息表查看并修改然后再导入或在本软件中修改记录！") + br +
            QStringLiteral("如果参考人数大于参评人数，说明分数总表中该班实际参考人数多了！") + br +
            QStringLiteral("请修改参评人数，或删除分数总表中多余的学生！"),
        kTip);
    return RunCheck::Stop;
  }
  if (basis == kBasisAssessed && !NoZeroCount(store, kBasisAssessed)) {
    prompter.Inform(QStringLiteral("有班级的参评人数为0！请导出班级信息表查看并修改！"), kTip);
    return RunCheck::Stop;
  }
  if (basis == kBasisPresent && !NoZeroCount(store, kBasisPresent)) {
    prompter.Inform(QStringLiteral("有班级的参考人数为0！请导出班级信息表查看并修改！"), kTip);
    return RunCheck::Stop;
  }
  if (items.subjectBands) {
    const FdCheck fd = CheckFd(store);
    // The run stops when the number of band columns in Fdb differs from the number of coefficient
    // rows, unless there are no rows. For example, 5 rows and 4 columns stops the run, and 0 rows
    // goes on to load the coefficients.
    if (fd.fdbBandColumns != fd.fdxsRows && fd.fdxsRows != 0) {
      prompter.Inform(QStringLiteral("分段系数已改变请单击“确定”按钮以生成新的分段分数！"), kTip);
      return RunCheck::Stop;
    }
    // Same count but other coefficients, or a changed subject list: the bands would not fit.
    if (fd.fdxsRows != 0) {
      if (const QString problem = SubjectBandsProblem(store, session); !problem.isEmpty()) {
        prompter.Inform(problem, kTip);
        return RunCheck::Stop;
      }
    }
    LoadBandCoefficients(store, session);
    if (session.bandCoefficients.isEmpty()) {
      // Yes returns at once with the item still checked; no clears the item and the checks go on.
      if (prompter.AskYesNo(
              QStringLiteral("没有设置分段系数，不能进行各分数段人数统计！是否要设置分段系数？"),
              kKind))
        return RunCheck::ShowCoefficients;
      items.subjectBands = false;
    }
  }
  if (items.totalBands) {
    LoadTotalBands(store, session);
    if (session.totalBandBoundaries.isEmpty()) {
      if (prompter.AskYesNo(
              QStringLiteral(
                  "没有设置总分分段分数，不能进行总分各分数段人数统计！是否要设置总分分段分数？"),
              kKind))
        return RunCheck::ShowBoundaries;
      items.totalBands = false;
    }
  }
  // The ranks cost seconds now: 否 (keep the item) is what Enter answers.
  if (items.totalRanks &&
      prompter.AskToDestroy(QStringLiteral("计算总分和总分排名比较费时（现在一般只要几秒钟），如不"
                                           "需要可以不选，你要取消选择吗？"),
                            kKind))
    items.totalRanks = false;
  if (items.subjectRanks &&
      prompter.AskToDestroy(
          QStringLiteral(
              "计算每生单科排名比较费时（现在一般只要几秒钟），如不需要可以不选，你要取消选择吗？"),
          kKind))
    items.subjectRanks = false;
  return RunCheck::Go;
}

QStringList PrepareRun(Store& store, Session& session, Prompter& prompter, AnalysisItems& items) {
  // This copy is taken before the readiness checks, so the captions returned name only the items
  // cleared here, not those CheckRun cleared earlier.
  const AnalysisItems asked = items;
  if (items.subjectBands && !SubjectBandsReady(store, session, prompter))
    items.subjectBands = false;
  if (items.totalBands && !TotalBandsReady(store, session, prompter)) items.totalBands = false;
  // LinesReady is told whether totals are also ranked in this run.
  if (items.lines && !LinesReady(store, prompter, items.totalRanks)) items.lines = false;
  QStringList skipped;
  for (const AnalysisStage& stage : AnalysisStages()) {
    if ((asked.*stage.item) && !(items.*stage.item)) skipped << stage.caption;
  }
  return skipped;
}

void ExecuteRun(Store& store, const QString& basis, const AnalysisItems& items,
                const std::function<void(const AnalysisStage&)>& before,
                const std::function<void(const AnalysisStage&, qint64 ms)>& after,
                const std::function<bool()>& cancelled) {
  const Basis b = ParseBasis(basis);
  // Everything is read before the first write.
  const ExamSnapshot snap = ReadExamSnapshot(store);
  EngineRun engine(snap, b, cancelled);
  // The stage numbers are gathered in run order and the computation is started before the
  // transaction opens, so the figures of stages 9 to 11 are computed while earlier stages write.
  std::vector<int> numbers;
  for (const AnalysisStage& stage : AnalysisStages()) {
    if (items.*stage.item) numbers.push_back(stage.number);
  }
  engine.ComputeAhead(store, numbers);
  // This check runs both before and after `before`, so a cancel made while the label is being
  // shown stops the run before the stage writes anything.
  auto checkCancelled = [&] {
    if (cancelled && cancelled()) throw RunCancelled{};
  };
  // 80 MB of page cache holds the results of a 100,000-student exam until the commit; a larger
  // exam spills some pages early rather than grow the memory the run needs.
  store.Exec(QStringLiteral("PRAGMA cache_size = -81920"));
  Transaction tx(store);
  for (const AnalysisStage& stage : AnalysisStages()) {
    if (!(items.*stage.item)) continue;
    checkCancelled();
    if (before) before(stage);
    checkCancelled();
    QElapsedTimer timer;
    timer.start();
    // The progress stage is written by the caller's function; without one, a StoreError is thrown
    // inside the open transaction.
    if (stage.item == &AnalysisItems::progress) {
      if (!items.writeProgress)
        throw StoreError(QStringLiteral("没有选择参照考试，不能进行进退步分析！"));
      items.writeProgress(store, snap);
    } else {
      // totalRanks lets the band stage leave Zfmcb to the ranking stage.
      engine.WriteStage(store, stage.number, items.totalRanks);
    }
    if (after) after(stage, timer.elapsed());
  }
  // The tables set aside are dropped only after every stage has written. A cancel is still
  // honoured after that, since nothing is committed until Commit.
  DropReplacedTables(store);
  checkCancelled();
  // In the same transaction: the results and the record of the data they were made from.
  RecordMilestone(store, Milestone::Analysed);
  RecordAnalysisBasis(store, basis);
  tx.Commit();
}

QStringList RunStages(Store& store, Session& session, Prompter& prompter, const QString& basis,
                      const AnalysisItems& items,
                      const std::function<void(const AnalysisStage&)>& before,
                      const std::function<void(const AnalysisStage&, qint64 ms)>& after,
                      const std::function<bool()>& cancelled) {
  ParseBasis(basis);
  // The caller's items are copied, so the items PrepareRun clears stay as given for the caller.
  AnalysisItems run = items;
  const QStringList skipped = PrepareRun(store, session, prompter, run);
  ExecuteRun(store, basis, run, before, after, cancelled);
  return skipped;
}

void ShowRunFinished(Prompter& prompter, const QStringList& skipped, const QString& note) {
  const QString br = QStringLiteral("\r\n\r\n");
  // Skipped captions are joined with 、 into the first sentence. For example, two skipped stages
  // appear as A、B.
  const QString head =
      skipped.isEmpty() ? QStringLiteral("已经按你设置的项目，所有分析统计全部完成！")
                        : QStringLiteral("以下项目因设置不全没有进行：%1。其余分析统计已经完成！")
                              .arg(skipped.join(QStringLiteral("、")));
  // A non-empty note follows the head after a blank line; an empty note adds nothing.
  prompter.Inform(head + (note.isEmpty() ? QString() : br + note) + br +
                      QStringLiteral("你可以在数据查询中查看分析结果。") + br +
                      QStringLiteral("你也可以把所有统计结果导出到Excel表格中。 "),
                  kTip);
}

}  // namespace kv
