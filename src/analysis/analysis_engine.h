#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/engine_common.h"

namespace kv {

class Store;
class Statement;

// The writer and the run: every result table of the families (two_rates, total_means,
// band_counts, rankings, quality_stage) is written here, in one transaction held by the caller.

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

// Creates the result table `def` (without CHECKs) in place of any table or view of its name. A
// large old table is only set aside under another name, and DropReplacedTables drops it once every
// new table is written: the pages it frees are then reused by the next run, where they need
// neither a read nor a copy in the journal, instead of by this one. Old result pages are freed
// without the cipher's zeroing. The caller holds the transaction.
void CreateResultTable(Store& store, const TableDef& def);
// Drops the tables CreateResultTable set aside; the last step of every transaction that wrote
// results.
void DropReplacedTables(Store& store);
// Creates the table as CreateResultTable does and fills it through one prepared insert.
void WriteTable(Store& store, const ResultTable& table);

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
