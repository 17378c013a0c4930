#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "analysis/analysis_engine.h"
#include "analysis/exam_snapshot.h"

namespace kv {

// 进退步: the current exam compared with a reference exam, both as snapshots. Everything is exact:
// values are whole tenths (a 总分 is a whole number, kept as tenths here), means and rates are
// rounded half to even on integers, and a T分 is settled by comparing squares.

// How a student of one exam is found in the other: by 考号, or by 学校 and 姓名.
enum class MatchBy { ExamNumber, SchoolAndName };
// "number" / "name", as the setting and the command line write it; nullopt for any other text.
std::optional<MatchBy> ParseMatchBy(const QString& text);
QString MatchByText(MatchBy by);

// One column of an exam over its population (the students whose 学校 and 班级 are a class of its
// class table): a subject's scores, or the 总分 as Zfmcb holds it, in tenths; kNoValue outside
// the population and where the value is absent. `subject` -1 is the 总分.
std::vector<qint64> PopulationValues(const ExamSnapshot& snap, int subject);
// 50 + 10·(x − μ)/σ over the values present, in tenths rounded half to even; kNoValue where the
// value is absent or σ is 0.
std::vector<qint64> TScores(const std::vector<qint64>& values);
// Competition ranks over the values present (highest first); 0 for none.
std::vector<qint64> AreaRanks(const std::vector<qint64>& values);
// The 超均率 of a group (its students' values against every value present), in hundredths;
// nullopt when the group or the whole has no value or the whole sums to 0.
std::optional<qint64> AboveMean(const std::vector<qint64>& values,
                                const std::vector<char>& inGroup);

struct ProgressSummary {
  qint64 currentStudents = 0;    // the current exam's population
  qint64 referenceStudents = 0;  // the reference exam's population
  qint64 matched = 0;
  qint64 repeatedKeys = 0;  // distinct keys repeated within either exam, matched to nobody
};

struct ProgressTables {
  ResultTable students;  // Jtbxsb
  ResultTable groups;    // Jtbtjb
  ProgressSummary summary;
};

// A comparison with the students' part kept flat, to be written without building rows: per
// compared column (the subjects of both exams in the current order, then 总分), each exam's
// values, area ranks and T分 indexed by that exam's students (kNoValue or rank 0 where absent),
// and the matched students as (current, reference) in the current score-table order.
struct ProgressColumn {
  QByteArray subject;  // UTF-8
  std::vector<qint64> before, now, rankBefore, rankNow, tBefore, tNow;
};
struct ProgressResult {
  std::vector<ProgressColumn> columns;
  std::vector<std::pair<int32_t, int32_t>> matched;
  ResultTable groups;  // Jtbtjb
  ProgressSummary summary;
};
// Throws StoreError when the exams share no subject.
ProgressResult ComputeProgress(const ExamSnapshot& current, const ExamSnapshot& reference,
                               MatchBy by);
// Jtbxsb's rows from a result: per matched student, one row per compared column.
ResultTable StudentRows(const ExamSnapshot& current, const ProgressResult& result);

// Both tables of the comparison. Throws StoreError when the exams share no subject.
ProgressTables CompareExams(const ExamSnapshot& current, const ExamSnapshot& reference, MatchBy by);

// The closing line of a comparison, counting students, matches and repeated keys.
QString ProgressSummaryText(const ProgressSummary& summary, MatchBy by);

}  // namespace kv
