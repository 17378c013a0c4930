#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "analysis/analysis_engine.h"
#include "analysis/exam_snapshot.h"

namespace kv {

class Prompter;
class Store;
struct LineRule;

// The exam as the score lines see it: the students whose 学校 and 班级 are a class of Bjxxb, each
// with the first class row of its class (its 班主任 and teachers), its total (whole points, as in
// Zfmcb; kNoValue when a score is absent) and the total's area rank over every student (as
// 片名次 in Zfmcb; 0 for none).
struct LineExam {
  const ExamSnapshot* snap = nullptr;
  std::vector<size_t> students;  // snapshot index of each student counted
  std::vector<int> classRow;     // per counted student
  std::vector<qint64> total;     // per counted student
  std::vector<qint64> areaRank;  // per counted student
  // The totals that are present, in student order.
  std::vector<qint64> PresentTotals() const;
};
LineExam LineExamOf(const ExamSnapshot& snap);

// One line resolved to its score.
struct ResolvedLine {
  QString name;
  qint64 tenths = 0;
};

// Sxfxb: per line, scope (全片, 学校, 班级, 教师), 总分 then the subjects, then 学校, 班级,
// 任课教师. Every figure exact: 有效分 = T0 · S_j / P1 rounded half to even to a tenth, rates
// rounded half to even to a hundredth, empty where the divisor is 0.
// The rows go to `sink` one at a time, in a buffer reused for the next row.
void LinesRows(const LineExam& exam, const std::vector<ResolvedLine>& lines,
               const std::function<void(const ResultRow&)>& sink);
// Mcdfb: per school, then per class, the students with a total and those within each cut-off.
ResultTable CutoffsTable(const LineExam& exam, const std::vector<qint64>& cutoffs);

// The caption of the analysis item and the texts that name it.
inline const QString kLinesCaption =
    QStringLiteral("上线分析（分数线、有效分、单上线、双上线、名次段）");

// Before a run: lines are set, the totals and their ranks exist (in Zfmcb, or `totalsInRun`: the
// run ranks them first) and the lines resolve on the current scores. A problem is told through
// `prompter`; false then, and the item is skipped.
bool LinesReady(Store& store, Prompter& prompter, bool totalsInRun);
// The stage: resolves the stored lines on the snapshot and rebuilds Sxfxb and Mcdfb (Mcdfb is
// dropped when no cut-off is set). StoreError when a line does not resolve. The caller holds the
// transaction.
void WriteLines(Store& store, const ExamSnapshot& snap);

// What `lines show` prints: a header, then per line its 档次, rule, score line, 上线人数 and each
// subject's 有效分 (the last three from Sxfxb's 全片 rows, empty before an analysis).
std::vector<QStringList> LinesOverview(Store& store);

}  // namespace kv
