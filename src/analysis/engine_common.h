#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/exam_snapshot.h"
#include "store/schema.h"

namespace kv {

// Shared pieces of the analysis engine. Figures are exact (sums in whole tenths, quotients rounded
// half to even in integer arithmetic); ranks are "1 + number strictly higher" within their scope,
// none for an empty value; row order follows the same ORDER BY rules as the stored tables always
// had.

// One cell of a result row.
struct Cell {
  enum class Kind : uint8_t { Null, Int, Real, Text };
  Kind kind = Kind::Null;
  qint64 i = 0;
  double r = 0;
  QByteArray text;  // UTF-8
  static Cell Of(qint64 v) { return {Kind::Int, v, 0, {}}; }
  static Cell Of(const Count& v) { return v ? Of(*v) : Cell{}; }
  static Cell Real(double v) { return {Kind::Real, 0, v, {}}; }
  static Cell Hundredths(const Count& v) { return v ? Real(double(*v) / 100.0) : Cell{}; }
  static Cell Text(const QByteArray& utf8) { return {Kind::Text, 0, 0, utf8}; }
  static Cell Text(const TextPool& pool, int id) { return id ? Text(pool.Utf8(id)) : Cell{}; }
};
using ResultRow = std::vector<Cell>;

// One result table: its layout and its rows in stored order.
struct ResultTable {
  TableDef def;
  std::vector<ResultRow> rows;
};

// The head count every quotient divides by.
enum class Basis { Enrolled, Assessed, Present };
Basis ParseBasis(const QString& basis);  // StoreError for any text but the three

// Students grouped by 学校 and 班级 (nulls grouping together), in order of first appearance.
struct ScoreGroups {
  std::vector<int> school, cls;
  std::vector<int> of;                               // per student: its group
  std::vector<qint64> named;                         // count of 姓名 (non-empty cells)
  std::vector<std::vector<Count>> sum;               // per subject, per group: sum of tenths
  std::vector<std::vector<qint64>> excellent, pass;  // per subject, per group
  // The group of a class: -1 when no student has that 学校 and 班级 (a null never matches).
  int Find(int school, int cls) const;
  std::vector<std::pair<std::pair<int, int>, int>> index;  // sorted (school, cls) → group
};
ScoreGroups GroupScores(const ExamSnapshot& snap);

// For each student, the first class row (in stored order) of its 学校 and 班级, or -1.
std::vector<int> ClassRowOfStudents(const ExamSnapshot& snap);

// Standard competition ranks of `values` within `scopes` (scope ids 0..scopeCount-1): 0 for a
// value equal to kNoValue. One counting pass over the value range when it is small.
inline constexpr qint64 kNoValue = INT64_MIN;
std::vector<qint64> CompetitionRanks(const std::vector<qint64>& values,
                                     const std::vector<int>& scopes, int scopeCount);

// The total of each student: sum of the tenths rounded half to even to a whole number,
// kNoValue when a score is empty or there is no subject.
std::vector<qint64> StudentTotals(const ExamSnapshot& snap);

// Sum as SQL's sum(): empty when every term is empty.
void Add(Count& sum, const Count& v);
// round_half_even(n / d) as the stored figures always had it: sign(n) × the rounded quotient of
// |n| and d; empty when either is empty or d is 0.
Count HalfEvenDiv(const Count& n, const Count& d);
Count Times(const Count& v, qint64 k);
// Null first, as SQLite orders numbers.
int CompareCounts(const Count& a, const Count& b);
qint64 ValueOf(const Count& v);  // kNoValue for an empty count

// Class rows in the order of the class tables: 序号, 学校, 学生基数, 参评人数, 班级, the person
// column, stored order.
std::vector<int> ClassOrder(const ExamSnapshot& snap,
                            const std::function<int(const SnapshotClass&)>& person);

// Keys compared as the text columns they stand for.
struct KeyLess {
  const TextPool* pool;
  bool operator()(const std::vector<int>& a, const std::vector<int>& b) const {
    for (size_t i = 0; i < a.size(); ++i) {
      if (int c = pool->Compare(a[i], b[i])) return c < 0;
    }
    return false;
  }
};

}  // namespace kv
