/*
 * Tests the analysis run. CheckRun's refusals and questions are checked in their order, and
 * messages are compared exactly through the scripted prompter. RunStages is checked for its stage
 * labels, its skipped items and their messages, and its single transaction when a run is cancelled
 * or fails. Repeated runs must keep table names, views, rows and page count. Each test builds a
 * small store with AnalysisFixture; RunTest adds one subject, 语文, with full marks of 100.
 */
#include "analysis/analysis_run.h"

#include <functional>
#include <map>

#include "analysis/band_counts.h"
#include "analysis/band_settings.h"
#include "analysis/quality_stage.h"
#include "analysis/rankings.h"
#include "analysis/total_means.h"
#include "analysis/two_rates.h"
#include "analysis_fixture.h"

namespace kv::test {
namespace {

// Every Info message carries this title.
const QString kTip = "提示！";
// Both head-count cases share this text, so the tests compare it verbatim, \r\n pairs included.
const QString kHeadCounts =
    "有班级的考考人数大于参评人数或参评人数大于学生基数！\r\n\r\n"
    "请导出班级信息表查看并修改然后再导入或在本软件中修改记录！\r\n\r\n"
    "如果参考人数大于参评人数，说明分数总表中该班实际参考人数多了！\r\n\r\n"
    "请修改参评人数，或删除分数总表中多余的学生！";

// Message fields, in order: text, icon, buttons, title.
Message Info(const QString& text) {
  return {text, Message::Icon::Information, Message::Buttons::Ok, kTip};
}
Message Question(const QString& text) {
  return {text, Message::Icon::Question, Message::Buttons::YesNo, "温馨提示"};
}
// A question that 否 answers by default.
Message QuestionDefaultNo(const QString& text) {
  return {text, Message::Icon::Question, Message::Buttons::YesNo, "温馨提示", true};
}

class RunTest : public AnalysisFixture {
 protected:
  void SetUp() override {
    AnalysisFixture::SetUp();
    CommitSubjects({{"语文", 100}});
  }
  // Counts are refreshed before every check, so each case sees the students it has just added.
  RunCheck Check(const QString& basis, AnalysisItems& items) {
    RefreshEntrantCounts(store());
    return CheckRun(store(), session(), prompter, basis, items);
  }
};

// Class 1 always has counts of 5 and 5 and one named student, so only class 2, which carries each
// case's counts, can trip a check.
TEST_F(RunTest, RefusalsInOrder) {
  struct Case {
    const char* what;
    QVariant enrolled, assessed;
    bool withStudent, namedStudent;
    QString basis;
    AnalysisItems items;
    QString message;  // empty: the run goes on
  };
  // With area alone, the item checks pass. bands adds subjectBands while no coefficients exist.
  AnalysisItems area;
  area.area = true;
  AnalysisItems bands = area;
  bands.subjectBands = true;
  // The first case also has zero counts, yet only the band message appears, so that check comes
  // first. In "present above assessed", with basis 学生基数, the enrolled count of 5 passes, then one
  // student present against 0 assessed gives kHeadCounts. "zero present, other basis" goes on,
  // because the zero-present refusal applies only with 参考人数 as the basis. Null counts are not
  // taken as zero.
  const QList<Case> cases = {
      {"bands without Fdb", 0, 0, false, true, "参评人数", bands, "你没进行分段系数设置！"},
      {"nothing chosen", 0, 0, false, true, "参评人数", {}, "你没有选择任何分析统计的项目！"},
      {"zero enrolled", 0, 0, false, true, "学生基数", area,
       "有班级的学生基数为0！请导出班级信息表查看并修改！"},
      {"zero enrolled, other basis", 0, 0, false, true, "参评人数", area,
       "有班级的参评人数为0！请导出班级信息表查看并修改！"},
      {"present above assessed", 5, 0, true, true, "学生基数", area, kHeadCounts},
      {"assessed above enrolled", 5, 6, false, true, "参考人数", area, kHeadCounts},
      {"zero present", 5, 5, true, false, "参考人数", area,
       "有班级的参考人数为0！请导出班级信息表查看并修改！"},
      {"zero present, other basis", 5, 5, true, false, "参评人数", area, ""},
      {"empty counts pass", QVariant(), QVariant(), false, true, "学生基数", area, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case rebuilds both tables so that rows from the previous case cannot carry over.
    store().Exec("DELETE FROM Bjxxb");
    store().Exec("DELETE FROM Fszb");
    AddClasses({{"一中", "1班", 5, 5, {"张"}, "王"},
                {"一中", "2班", c.enrolled, c.assessed, {"张"}, "王"}});
    AddStudent("一中", "1班", {80});
    // The test expects a student with a null name not to count as present. In "zero present",
    // class 2 has one such student and is refused for a present count of 0.
    if (c.withStudent)
      AddStudent("一中", "2班", {80}, c.namedStudent ? QVariant("甲") : QVariant());
    // Cleared after setup so only the check's own messages are compared.
    prompter.Clear();
    AnalysisItems items = c.items;
    const RunCheck r = Check(c.basis, items);
    if (c.message.isEmpty()) {
      EXPECT_EQ(r, RunCheck::Go);
      EXPECT_TRUE(prompter.messages.isEmpty());
    } else {
      EXPECT_EQ(r, RunCheck::Stop);
      // A refusal shows exactly one Info message and nothing else.
      EXPECT_EQ(prompter.messages, QList<Message>{Info(c.message)});
    }
  }
}

TEST_F(RunTest, ASubjectListNotConfirmedIsRefusedBeforeAnyStatement) {
  AddClasses({{"一中", "1班", 5, 5, {"张"}, "王"}});
  AddStudent("一中", "1班", {80});
  // An imported subject list that was never confirmed: Fszb and Bjxxb have no 数学 columns.
  Fill("Kmszb", {"科目代码", "科目名称", "科目满分", "优秀分数", "及格分数"},
       {{2, "数学", 120, 96, 72}});
  AnalysisItems items = AnalysisItems::All();
  // Even with every item chosen, the check stops at the missing column with a single message.
  EXPECT_EQ(Check("参评人数", items), RunCheck::Stop);
  EXPECT_EQ(
      prompter.messages,
      QList<Message>{Info("科目设置中的科目（数学）在分数总表或班级信息表中没有对应的列！\r\n\r\n"
                          "请在“考试科目设置”中单击“确 定”重建分数总表和班级信息表，"
                          "再录入或导入班级和分数。")});
}

TEST_F(RunTest, QuestionsInOrderAndTheirAnswers) {
  AddClasses({{"一中", "1班", 5, 5, {"张"}, "王"}});
  AddStudent("一中", "1班", {80});
  // Fdb exists but every coefficient is gone; no total boundaries.
  ASSERT_EQ(AddCoefficient(store(), prompter, "100"), AddResult::Added);
  ASSERT_EQ(AddCoefficient(store(), prompter, "80"), AddResult::Added);
  ASSERT_TRUE(ApplyCoefficients(store(), session(), prompter));
  store().Exec("DELETE FROM Fdxsb");

  AnalysisItems items = AnalysisItems::All();
  // Answers in question order: No to setting coefficients drops subjectBands; No to setting
  // boundaries drops totalBands; Yes to the total-ranking question drops totalRanks; No to the
  // subject-ranking question keeps subjectRanks.
  prompter.Answer({Button::No, Button::No, Button::Yes, Button::No});
  EXPECT_EQ(Check("参评人数", items), RunCheck::Go);
  EXPECT_EQ(
      prompter.messages,
      (QList<Message>{
          Question("没有设置分段系数，不能进行各分数段人数统计！是否要设置分段系数？"),
          Question("没有设置总分分段分数，不能进行总分各分数段人数统计！是否要设置总分分段分数？"),
          QuestionDefaultNo("计算总分和总分排名比较费时（现在一般只要几秒钟），如不需要可以不选，你"
                            "要取消选择吗？"),
          QuestionDefaultNo("计算每生单科排名比较费时（现在一般只要几秒钟），如不需要可以不选，你要"
                            "取消选择吗？")}));
  EXPECT_FALSE(items.subjectBands);
  EXPECT_FALSE(items.totalBands);
  EXPECT_FALSE(items.totalRanks);
  EXPECT_TRUE(items.subjectRanks);
  // Items that no question touched stay chosen.
  EXPECT_TRUE(items.area && items.teachers && items.classMeans);

  struct Case {
    bool subjectBands;
    QList<Button> answers;
    RunCheck result;
  };
  // A Yes to the first question ends the check at once with the matching Show result. With
  // subjectBands, the coefficient question comes first; without it, the boundary question does.
  for (const auto& c : QList<Case>{{true, {Button::Yes}, RunCheck::ShowCoefficients},
                                   {false, {Button::Yes}, RunCheck::ShowBoundaries}}) {
    AnalysisItems it;
    it.subjectBands = c.subjectBands;
    it.totalBands = true;
    prompter.Clear();
    for (Button b : c.answers) prompter.Answer(b);
    EXPECT_EQ(Check("参评人数", it), c.result);
    // No further question follows that Yes.
    EXPECT_EQ(prompter.messages.size(), 1);
  }
}

TEST_F(RunTest, ChangedCoefficientsOrSubjectsStopARunWithBands) {
  AddClasses({{"一中", "1班", 5, 5, {"张"}, "王"}});
  AddStudent("一中", "1班", {80});
  ASSERT_EQ(AddCoefficient(store(), prompter, "100"), AddResult::Added);
  ASSERT_EQ(AddCoefficient(store(), prompter, "80"), AddResult::Added);
  ASSERT_TRUE(ApplyCoefficients(store(), session(), prompter));
  AnalysisItems items;
  items.subjectBands = true;
  // Applied coefficients match what is stored, so the run goes on.
  EXPECT_EQ(Check("参评人数", items), RunCheck::Go);

  ASSERT_EQ(AddCoefficient(store(), prompter, "60"), AddResult::Added);  // not applied
  prompter.Clear();
  // A third coefficient added but not applied no longer matches, so the band run is refused.
  EXPECT_EQ(Check("参评人数", items), RunCheck::Stop);
  EXPECT_EQ(prompter.messages,
            QList<Message>{Info("分段系数已改变请单击“确定”按钮以生成新的分段分数！")});

  // Same number of coefficients, other values.
  store().Exec("DELETE FROM Fdxsb WHERE 分段号 = 3");
  store().Exec("UPDATE Fdxsb SET 分段系数 = '90' WHERE 分段号 = 2");
  prompter.Clear();
  // The count is back at two, but the second value changed from 80 to 90, so the check compares
  // values and not only the count.
  EXPECT_EQ(Check("参评人数", items), RunCheck::Stop);
  EXPECT_EQ(prompter.messages,
            QList<Message>{Info("分段系数已改变请单击“确定”按钮以生成新的分段分数！")});
}

TEST_F(RunTest, StagesRunInOrderWithTheirLabelsAndSkippedOnesAreNamed) {
  AddClasses({{"一中", "1班", 5, 5, {"张"}, "王"}});
  AddStudent("一中", "1班", {80});
  QStringList labels;
  // The callback collects each stage's label as the stage starts.
  const QStringList skipped =
      RunStages(store(), session(), prompter, "参评人数", AnalysisItems::All(),
                [&](const AnalysisStage& s) { labels << s.label; });
  EXPECT_EQ(labels,
            (QStringList{"系统正统计整个片内各科两率一分，请稍候！......",
                         "系统正在分学校统计各科两率一分，请稍候！......",
                         "系统正在分班统计各科两率一分，请稍候！......",
                         "系统正在分教师统计各科两率一分，请稍候！......",
                         "系统正在分学校统计总分生均分，请稍候！......",
                         "系统正在分班统计总分生均分，请稍候！......",
                         "系统正在统计分析个人总分和排名，这项分析比较费时，请稍候！......",
                         "系统正在分析单科排名，这项分析比较费时，要一科一科分析，请稍候！......",
                         "系统正在进行学科质量分析，请稍候！......"}));
  // The band stages and the score lines found no settings, said so before anything ran, and were
  // skipped.
  EXPECT_EQ(prompter.texts(),
            (QStringList{"没有设置分段系数，不能进行此项统计分析！",
                         "没有设置总分分段分数，不能进行此项统计分析！",
                         "没有设置分数线，不能进行上线分析！请先进行上线设置。"}));
  EXPECT_EQ(skipped, (QStringList{"分班统计单科各分数段内人数", "分班分校统计总分各分数段人数",
                                  "上线分析（分数线、有效分、单上线、双上线、名次段）"}));
  // With one student, that student ranks first in the area.
  EXPECT_EQ(Select("SELECT 片名次 FROM Zfmcb"), QList<QStringList>{{"1"}});
  // The area mean divides the summed score by the basis count, not by the students present: 80
  // over a 参评人数 of 5 gives 16.
  EXPECT_EQ(Select("SELECT 平均分 FROM Pllyfb"), QList<QStringList>{{"16"}});

  prompter.Clear();
  // The finished message joins the skipped items with 、 ahead of the standard closing text.
  ShowRunFinished(prompter, skipped);
  EXPECT_EQ(prompter.messages,
            QList<Message>{Info("以下项目因设置不全没有进行：分班统计单科各分数段内人数、"
                                "分班分校统计总分各分数段人数、上线分析（分数线、有效分、单上线、"
                                "双上线、名次段）。其余分析统计已经完成！\r\n\r\n"
                                "你可以在数据查询中查看分析结果。\r\n\r\n"
                                "你也可以把所有统计结果导出到Excel表格中。 ")});
}

TEST_F(RunTest, ARunWithoutScoresOrWithoutMatchingClassesIsRefused) {
  struct Case {
    const char* what;
    QString studentSchool;  // empty: no student at all
    QString message;
  };
  const QList<Case> cases = {
      {"no scores", "",
       "分数总表中没有任何学生的分数，不能进行分析统计！\r\n\r\n请先录入或导入分数。"},
      {"no class matches", "二中",
       "班级信息表中没有一个班级（学校和班级）与分数总表中的学生对应，不能进行分析统计！"
       "\r\n\r\n请检查两个表中学校和班级的名称是否一致。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store().Exec("DELETE FROM Bjxxb");
    store().Exec("DELETE FROM Fszb");
    // Null counts pass the count checks, which leaves the two table checks to decide.
    AddClasses({{"一中", "1班", QVariant(), QVariant(), {"张"}, "王"}});
    // A student in 二中 matches no class in Bjxxb, which holds only 一中.
    if (!c.studentSchool.isEmpty()) AddStudent(c.studentSchool, "1班", {80});
    prompter.Clear();
    AnalysisItems items;
    items.area = true;
    EXPECT_EQ(Check("学生基数", items), RunCheck::Stop);
    EXPECT_EQ(prompter.messages, QList<Message>{Info(c.message)});
  }
}

// A run writes every stage in one transaction: one that fails or is cancelled midway leaves
// every table of the earlier run exactly as it was.
TEST_F(RunTest, AFailedOrCancelledRunLeavesTheEarlierResults) {
  AddClasses({{"一中", "1班", 5, 5, {"张"}, "王"}});
  AddStudent("一中", "1班", {80});
  AddStudent("一中", "1班", {60});
  AnalysisItems items = AnalysisItems::All();
  // Band items are off, so no band settings are needed for this run.
  items.subjectBands = items.totalBands = false;
  RunStages(store(), session(), prompter, "参评人数", items);
  const QStringList tables = {"BBllyfb", "Pllyfb",  "Xllyfb", "Bllyfb",        "Jllyfb",
                              "Xzfsjfb", "Bzfsjfb", "Zfmcb",  "语文单科排名表"};
  std::map<QString, QList<QStringList>> before;
  for (const QString& t : tables) before[t] = Rows(t);
  // Two students give two ranked rows.
  ASSERT_EQ(before["Zfmcb"].size(), 2);
  const QStringList names = store().Tables();
  // A third student scoring 100 changes every mean and rank, so any partial write would show in
  // the comparison.
  AddStudent("一中", "1班", {100});  // the next run would change every table

  // Cancelled at the last stage.
  int stages = 0;
  // The cancel predicate turns true once the progress callback has seen nine stages, so the run is
  // stopped during its ninth stage.
  EXPECT_THROW(RunStages(
                   store(), session(), prompter, "参评人数", items,
                   [&](const AnalysisStage&) { ++stages; }, {}, [&] { return stages == 9; }),
               RunCancelled);
  EXPECT_EQ(stages, 9);
  for (const QString& t : tables) EXPECT_EQ(Rows(t), before[t]) << t.toStdString();
  // Neither a table nor a view has been added or removed.
  EXPECT_EQ(store().Tables(), names);

  // A write that fails in the last stage: an index holds the ranking table's name.
  store().Exec("DROP VIEW \"语文单科排名表\"");
  // With an index holding the view's name, the ranking stage cannot create its view and the write
  // fails.
  store().Exec("CREATE INDEX \"语文单科排名表\" ON Fszb(考号)");
  EXPECT_THROW(RunStages(store(), session(), prompter, "参评人数", items), StoreError);
  for (const QString& t : tables) {
    if (t != "语文单科排名表") {
      EXPECT_EQ(Rows(t), before[t]) << t.toStdString();
    }
  }
  // The view was dropped outside the run, so it stays gone; Tables() is expected to list neither
  // it nor the index that took its name.
  QStringList withoutView = names;
  withoutView.removeAll("语文单科排名表");
  EXPECT_EQ(store().Tables(), withoutView);
}

// A run over earlier results replaces them under the same names, in the same order and with the
// same kind (table or view); the pages of the old results go back to the store and the next run
// writes into them, so that running again and again does not grow the store. The cipher's zeroing
// of freed pages is on again afterwards for every other delete.
TEST_F(RunTest, ARunOverEarlierResultsKeepsTheNamesAndReusesThePages) {
  // Four students in two schools, one scoring 60.5 and one with no score, so the compared results
  // include a fractional and an empty score.
  AddClasses({{"一中", "1班", 5, 5, {"张"}, "王"}, {"二中", "1班", 4, 4, {"李"}, "赵"}});
  AddStudent("一中", "1班", {80});
  AddStudent("一中", "1班", {60.5});
  AddStudent("二中", "1班", {75});
  AddStudent("二中", "1班", {QVariant()});
  for (const QString c : {"100", "60"})
    ASSERT_EQ(AddCoefficient(store(), prompter, c), AddResult::Added);
  ASSERT_TRUE(ApplyCoefficients(store(), session(), prompter));
  for (const QString b : {"100", "60", "0"})
    ASSERT_EQ(AddTotalBoundary(store(), prompter, b), AddResult::Added);
  ASSERT_TRUE(ApplyTotalBoundaries(store(), session(), prompter));
  RefreshEntrantCounts(store());
  auto contents = [&] {
    std::map<QString, QList<QStringList>> all;
    for (const QString& t : store().Tables()) all[t] = Rows(t);
    return all;
  };
  auto views = [&] {
    QStringList names;
    for (const QString& t : store().Tables())
      if (store().IsView(t)) names << t;
    return names;
  };
  // SQLite's page count: a count that holds steady means freed pages are being reused.
  auto pages = [&] { return store().Scalar("PRAGMA page_count").toLongLong(); };
  // Every item that needs no settings of its own (no score lines are set here).
  AnalysisItems items = AnalysisItems::All();
  items.lines = false;
  auto runAll = [&] {
    EXPECT_TRUE(RunStages(store(), session(), prompter, "参评人数", items).isEmpty());
  };

  // The first run also creates the table that records what the results were made from.
  runAll();
  // The snapshot is taken after the second run, the first that writes over existing results.
  runAll();
  const QStringList tables = store().Tables();
  const auto rows = contents();
  ASSERT_EQ(views(), QStringList{"语文单科排名表"});
  // Zfmcb holds all four students, including the one with no score.
  ASSERT_EQ(rows.at("Zfmcb").size(), 4);
  runAll();
  EXPECT_EQ(store().Tables(), tables);
  EXPECT_EQ(views(), QStringList{"语文单科排名表"});
  EXPECT_EQ(contents(), rows);
  EXPECT_EQ(store().Scalar("PRAGMA secure_delete").toInt(), 1);
  runAll();
  // Two more runs let the page count settle before the next run is compared against it.
  const qint64 settled = pages();
  runAll();
  EXPECT_EQ(pages(), settled);
  EXPECT_EQ(contents(), rows);

  // Each analysis on its own, over the results of a whole run: the same tables (a table written
  // again moves to the end of the list, as it always did) and the same rows.
  const std::vector<std::pair<QString, std::function<void()>>> alone = {
      {"AnalyseArea", [&] { AnalyseArea(store(), "参评人数"); }},
      {"AnalyseSchools", [&] { AnalyseSchools(store(), "参评人数"); }},
      {"AnalyseClasses", [&] { AnalyseClasses(store(), "参评人数"); }},
      {"AnalyseTeachers", [&] { AnalyseTeachers(store(), "参评人数"); }},
      {"SchoolTotalMeans", [&] { SchoolTotalMeans(store(), "参评人数"); }},
      {"ClassTotalMeans", [&] { ClassTotalMeans(store(), "参评人数"); }},
      {"CountSubjectBands", [&] { CountSubjectBands(store(), session(), prompter); }},
      {"BuildTotalScores, RankTotalScores",
       [&] {
         BuildTotalScores(store());
         RankTotalScores(store());
       }},
      {"CountTotalBands, RankTotalScores",
       [&] {
         CountTotalBands(store(), session(), prompter);
         RankTotalScores(store());
       }},
      {"RankSubjects", [&] { RankSubjects(store()); }},
      {"AnalyseQuality", [&] { AnalyseQuality(store()); }},
  };
  // Compared sorted, because a table written again moves to the end of Tables().
  QStringList sorted = tables;
  sorted.sort();
  for (const auto& [name, analyse] : alone) {
    SCOPED_TRACE(name.toStdString());
    analyse();
    QStringList now = store().Tables();
    now.sort();
    EXPECT_EQ(now, sorted);
    EXPECT_EQ(views(), QStringList{"语文单科排名表"});
    EXPECT_EQ(contents(), rows);
  }
  // Single analyses over a full run's results do not grow the store either.
  EXPECT_EQ(pages(), settled);
}

// Missing total boundaries are found before the total-rank table is touched.
TEST_F(RunTest, TotalBandsWithoutSettingsLeaveTheTotalRanking) {
  AddClasses({{"一中", "1班", 5, 5, {"张"}, "王"}});
  AddStudent("一中", "1班", {80});
  AnalysisItems ranks;
  ranks.totalRanks = true;
  RunStages(store(), session(), prompter, "参评人数", ranks);
  const auto ranked = Rows("Zfmcb");
  // The ranking carries the class head from Bjxxb, here 王.
  ASSERT_EQ(Select("SELECT 片名次, 班主任 FROM Zfmcb"), (QList<QStringList>{{"1", "王"}}));
  AnalysisItems bands;
  bands.totalBands = true;
  prompter.Clear();
  // Total bands with no boundaries are skipped and named.
  EXPECT_EQ(RunStages(store(), session(), prompter, "参评人数", bands),
            QStringList{"分班分校统计总分各分数段人数"});
  EXPECT_EQ(prompter.texts(), QStringList{"没有设置总分分段分数，不能进行此项统计分析！"});
  // The skipped item leaves the earlier total ranking untouched.
  EXPECT_EQ(Rows("Zfmcb"), ranked);
}

}  // namespace
}  // namespace kv::test
