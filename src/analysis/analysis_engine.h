#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/exam_snapshot.h"
#include "store/schema.h"

namespace kv {

class Store;
class Statement;

// The analysis computed in memory from one exam snapshot: one pure function per result table,
// and one writer. Figures are exact (sums in whole tenths, quotients rounded half to even in
// integer arithmetic); ranks are "1 + number strictly higher" within their scope, none for an
// empty value; row order follows the same ORDER BY rules as the stored tables always had.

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

// Result tables.
ResultTable ClassSumsTable(const ExamSnapshot& snap, const ScoreGroups& g, bool withClass);
enum class RateScope { Area, Schools, Classes, Teachers };
ResultTable RateTable(const ExamSnapshot& snap, const ScoreGroups& g, Basis basis, RateScope scope);
ResultTable SchoolHeadCountsTable(const ExamSnapshot& snap);  // Xcprsb
ResultTable ClassHeadCountsTable(const ExamSnapshot& snap);   // Bcprsb
ResultTable SchoolMeansTable(const ExamSnapshot& snap, const ScoreGroups& g, Basis basis);
ResultTable ClassMeansTable(const ExamSnapshot& snap, const ScoreGroups& g, Basis basis);
// Band counts of one subject per class (boundaries from Fdb), and of the total per class and
// per school (boundaries from Zffdfsb).
ResultTable SubjectBandsTable(const ExamSnapshot& snap, const ScoreGroups& g, size_t subject);
ResultTable TotalBandsTable(const ExamSnapshot& snap, const ScoreGroups& g);
ResultTable SchoolTotalBandsTable(const ResultTable& perClass, const ExamSnapshot& snap);

// The total of each student: sum of the tenths rounded half to even to a whole number,
// kNoValue when a score is empty or there is no subject.
std::vector<qint64> StudentTotals(const ExamSnapshot& snap);

// Pieces of the writers: the insert of every column of `def`, and typed binds (a null for text
// id 0, kNoScore and a rank of 0).
QString InsertSql(const TableDef& def);
void Bind(Statement& st, int index, const Cell& cell);
void BindText(Statement& st, int index, const TextPool& pool, int id);
// 学校, 班级, 考号, 姓名 of student `s` into the first four columns, as every per-student table
// begins.
void BindStudent(Statement& st, const ExamSnapshot& snap, size_t s);
void BindTenths(Statement& st, int index, int32_t tenths);
void BindRank(Statement& st, int index, qint64 rank);

// The three ranks of every student (0 for none) for one value per student; 32 bits hold any rank
// and keep the ranks of a large exam's subjects small while they wait to be written.
struct StudentRanks {
  std::vector<int32_t> cls, school, area;
};
// Ranks of the totals, and of each subject's scores in subject order. Pure: any thread may run
// them while another writes.
StudentRanks TotalRanks(const ExamSnapshot& snap, const ScoreGroups& g);
std::vector<StudentRanks> SubjectRanks(const ExamSnapshot& snap, const ScoreGroups& g);

// Writers: each drops and re-creates its table (without CHECKs) and fills it through one
// prepared insert. The caller holds the transaction.
void WriteTable(Store& store, const ResultTable& table);
// Zfmcb: the students with their total and, given `ranks` (TotalRanks), the three ranks and 班主任.
void WriteTotalRanking(Store& store, const ExamSnapshot& snap, const StudentRanks* ranks);
// Every subject's ranking from SubjectRanks: Dkmcb and Dkjsb, and a view per subject under its
// table's name. `checkCancelled` is called between the parts.
void WriteSubjectRankings(Store& store, const ExamSnapshot& snap,
                          const std::vector<StudentRanks>& ranks,
                          const std::function<void()>& checkCancelled = {});

// Thrown when a run was cancelled; its transaction rolls back, so nothing changed.
struct RunCancelled {};

// The tables of one run, stage by stage (1 to 12), all from one snapshot. The per-class sums are
// grouped once and BBllyfb written once per run. The caller holds the transaction.
class EngineRun {
 public:
  // `cancelled` is asked between tables (RunCancelled when it says so).
  EngineRun(const ExamSnapshot& snap, Basis basis, std::function<bool()> cancelled = {});
  ~EngineRun();
  // Starts the pure computations of the heavy stages among `numbers` (ranks, quality figures) on
  // a second thread, in stage order, so that they are done while the stages before them write.
  // Without it each stage computes its own figures when it runs.
  void ComputeAhead(Store& store, const std::vector<int>& numbers);
  // `totalsRanked`: the run also ranks the totals, so the band stage leaves Zfmcb to it.
  void WriteStage(Store& store, int number, bool totalsRanked);

 private:
  struct Ahead;
  const ScoreGroups& Groups();
  const ExamSnapshot& snap_;
  Basis basis_;
  std::function<bool()> cancelled_;
  void CheckCancelled() const;
  std::optional<ScoreGroups> groups_;
  bool classSumsWritten_ = false;
  std::unique_ptr<Ahead> ahead_;
};

// Reads the snapshot and writes the given stages in one transaction (for a single stage).
void RunStagesAlone(Store& store, const QString& basis, const std::vector<int>& numbers);

}  // namespace kv
