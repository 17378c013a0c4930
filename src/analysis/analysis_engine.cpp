// The writer and the run: result tables written through prepared inserts, stage by stage.
#include "analysis/analysis_engine.h"

#include <algorithm>
#include <functional>
#include <future>
#include <thread>

#include "analysis/band_counts.h"
#include "analysis/quality_settings.h"
#include "analysis/quality_stage.h"
#include "analysis/rankings.h"
#include "analysis/total_means.h"
#include "analysis/two_rates.h"
#include "lines/score_lines.h"
#include "store/store.h"

namespace kv {

void Bind(Statement& st, int index, const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::Null:
      st.BindNull(index);
      break;
    case Cell::Kind::Int:
      st.BindInt(index, cell.i);
      break;
    case Cell::Kind::Real:
      st.BindReal(index, cell.r);
      break;
    case Cell::Kind::Text:
      st.BindUtf8(index, cell.text);
      break;
  }
}

QString InsertSql(const TableDef& def) {
  QStringList cols, params;
  for (const QString& c : def.ColumnNames()) {
    cols << QuoteName(c);
    params << QStringLiteral("?%1").arg(params.size() + 1);
  }
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
      .arg(QuoteName(def.name), cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

void BindText(Statement& st, int index, const TextPool& pool, int id) {
  if (id)
    st.BindUtf8(index, pool.Utf8(id));
  else
    st.BindNull(index);
}

void BindStudent(Statement& st, const ExamSnapshot& snap, size_t s) {
  const SnapshotStudents& students = snap.students;
  BindText(st, 1, snap.texts, students.school[s]);
  BindText(st, 2, snap.texts, students.cls[s]);
  BindText(st, 3, snap.texts, students.examNo[s]);
  BindText(st, 4, snap.texts, students.name[s]);
}

void BindTenths(Statement& st, int index, int32_t tenths) {
  if (tenths == kNoScore)
    st.BindNull(index);
  else
    st.BindReal(index, double(tenths) / 10.0);
}

void BindRank(Statement& st, int index, qint64 rank) {
  if (rank > 0)
    st.BindInt(index, rank);
  else
    st.BindNull(index);
}

namespace {

// No table name made from data holds a dot.
const QString kReplacedSuffix = QStringLiteral(".replaced");

// Setting a table aside costs a few milliseconds however small it is (the rename reads the whole
// schema again); a table of fewer cells than this (about a megabyte) is cheaper to drop at once.
constexpr qint64 kSetAsideCells = 250000;

// Drops result tables without the cipher's zeroing of each freed page, which would copy the page
// to the journal and write it again: they hold figures derived from scores that stay in the store,
// and later results are written over their pages.
void DropResultTables(Store& store, const QStringList& tables) {
  if (tables.isEmpty()) return;
  const qint64 zeroing = store.Scalar(QStringLiteral("PRAGMA secure_delete")).toLongLong();
  auto restore = [&] { store.Exec(QStringLiteral("PRAGMA secure_delete = %1").arg(zeroing)); };
  store.Exec(QStringLiteral("PRAGMA secure_delete = OFF"));
  try {
    for (const QString& t : tables) store.Exec(QStringLiteral("DROP TABLE ") + QuoteName(t));
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

}  // namespace

void CreateResultTable(Store& store, const TableDef& def) {
  const QString type =
      store.Scalar(QStringLiteral("SELECT type FROM sqlite_schema WHERE name = ?1"), {def.name})
          .toString();
  if (type == QStringLiteral("view")) {
    store.Exec(QStringLiteral("DROP VIEW ") + QuoteName(def.name));
  } else if (type == QStringLiteral("table")) {
    const QString aside = def.name + kReplacedSuffix;
    const qint64 rows =
        store.Scalar(QStringLiteral("SELECT max(rowid) FROM ") + QuoteName(def.name)).toLongLong();
    // A table already set aside in this run: this one was written in it too, on new pages.
    if (rows * def.columns.size() < kSetAsideCells || store.TableExists(aside)) {
      DropResultTables(store, {def.name});
    } else {
      // Renamed the old way, so that the views over the table keep its name: they read the new
      // table once it is written.
      store.Exec(QStringLiteral("PRAGMA legacy_alter_table = ON"));
      try {
        store.Exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                       .arg(QuoteName(def.name), QuoteName(aside)));
      } catch (...) {
        store.Exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        throw;
      }
      store.Exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
    }
  }
  store.Exec(CreateTableSql(def, false));
}

void DropReplacedTables(Store& store) {
  QStringList replaced;
  {
    Statement st(store, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = ?1"));
    st.Bind(1, QStringLiteral("table"));
    while (st.Step()) {
      const QString name = st.Column(0).toString();
      if (name.endsWith(kReplacedSuffix)) replaced << name;
    }
  }
  DropResultTables(store, replaced);
}

void WriteTable(Store& store, const ResultTable& table) {
  CreateResultTable(store, table.def);
  Statement st(store, InsertSql(table.def));
  for (const ResultRow& row : table.rows) {
    for (size_t i = 0; i < row.size(); ++i) Bind(st, int(i + 1), row[i]);
    st.Run();
  }
}

// Figures of the heavy stages computed on a second thread; each future is valid when its stage was
// asked for.
struct EngineRun::Ahead {
  std::promise<StudentRanks> totalPromise;
  std::promise<std::vector<StudentRanks>> subjectPromise;
  std::promise<QualityResults> qualityPromise;
  std::future<StudentRanks> total;
  std::future<std::vector<StudentRanks>> subjects;
  std::future<QualityResults> quality;
  std::thread worker;

  ~Ahead() {
    if (worker.joinable()) worker.join();
  }
};

EngineRun::EngineRun(const ExamSnapshot& snap, Basis basis, std::function<bool()> cancelled)
    : snap_(snap), basis_(basis), cancelled_(std::move(cancelled)) {}

// The worker reads the snapshot and the groups: it ends before they do.
EngineRun::~EngineRun() { ahead_.reset(); }

void EngineRun::ComputeAhead(Store& store, const std::vector<int>& numbers) {
  if (ahead_) return;
  const ScoreGroups& g = Groups();
  auto asked = [&](int n) { return std::find(numbers.begin(), numbers.end(), n) != numbers.end(); };
  auto ahead = std::make_unique<Ahead>();
  const bool total = asked(9), subjects = asked(10), quality = asked(11);
  if (total) ahead->total = ahead->totalPromise.get_future();
  if (subjects) ahead->subjects = ahead->subjectPromise.get_future();
  quality::Coefficients coefficients;
  if (quality) {
    coefficients = LoadQualityCoefficients(store);
    ahead->quality = ahead->qualityPromise.get_future();
  }
  if (!total && !subjects && !quality) return;
  Ahead* a = ahead.get();
  ahead->worker = std::thread([this, a, &g, total, subjects, quality, coefficients] {
    auto fill = [](auto& promise, auto&& compute) {
      try {
        promise.set_value(compute());
      } catch (...) {
        promise.set_exception(std::current_exception());
      }
    };
    if (total) fill(a->totalPromise, [&] { return TotalRanks(snap_, g); });
    if (subjects) fill(a->subjectPromise, [&] { return SubjectRanks(snap_, g); });
    if (quality) fill(a->qualityPromise, [&] { return ComputeQuality(snap_, coefficients); });
  });
  ahead_ = std::move(ahead);
}

void EngineRun::CheckCancelled() const {
  if (cancelled_ && cancelled_()) throw RunCancelled{};
}

const ScoreGroups& EngineRun::Groups() {
  if (!groups_) groups_ = GroupScores(snap_);
  return *groups_;
}

void EngineRun::WriteStage(Store& store, int number, bool totalsRanked) {
  const ScoreGroups& g = Groups();
  auto classSums = [&] {
    if (classSumsWritten_) return;
    WriteTable(store, ClassSumsTable(snap_, g, true));
    classSumsWritten_ = true;
  };
  switch (number) {
    case 1:
      classSums();
      WriteTable(store, RateTable(snap_, g, basis_, RateScope::Area));
      break;
    case 2:
      classSums();
      WriteTable(store, RateTable(snap_, g, basis_, RateScope::Schools));
      break;
    case 3:
      classSums();
      WriteTable(store, RateTable(snap_, g, basis_, RateScope::Classes));
      break;
    case 4:
      WriteTable(store, ClassSumsTable(snap_, g, false));
      WriteTable(store, RateTable(snap_, g, basis_, RateScope::Teachers));
      break;
    case 5:
      WriteTable(store, SchoolHeadCountsTable(snap_));
      WriteTable(store, SchoolMeansTable(snap_, g, basis_));
      break;
    case 6:
      WriteTable(store, ClassHeadCountsTable(snap_));
      WriteTable(store, ClassMeansTable(snap_, g, basis_));
      break;
    case 7:
      for (size_t j = 0; j < snap_.subjects.size(); ++j) {
        CheckCancelled();
        WriteTable(store, SubjectBandsTable(snap_, g, j));
      }
      break;
    case 8: {
      // The totals the bands count are those of Zfmcb; the ranking stage rewrites it anyway.
      if (!totalsRanked) WriteTotalRanking(store, snap_, nullptr);
      const ResultTable perClass = TotalBandsTable(snap_, g);
      WriteTable(store, perClass);
      WriteTable(store, SchoolTotalBandsTable(perClass, snap_));
      break;
    }
    case 9: {
      const StudentRanks ranks =
          ahead_ && ahead_->total.valid() ? ahead_->total.get() : TotalRanks(snap_, g);
      CheckCancelled();
      WriteTotalRanking(store, snap_, &ranks);
      break;
    }
    case 10: {
      const std::vector<StudentRanks> ranks =
          ahead_ && ahead_->subjects.valid() ? ahead_->subjects.get() : SubjectRanks(snap_, g);
      WriteSubjectRankings(store, snap_, ranks, [this] { CheckCancelled(); });
      break;
    }
    case 11:
      if (ahead_ && ahead_->quality.valid())
        WriteQuality(store, snap_, ahead_->quality.get());
      else
        WriteQuality(store, snap_);
      break;
    case 13:
      WriteLines(store, snap_);
      break;
    default:
      break;
  }
}

void RunStagesAlone(Store& store, const QString& basis, const std::vector<int>& numbers) {
  const Basis b = ParseBasis(basis);
  const ExamSnapshot snap = ReadExamSnapshot(store);
  EngineRun run(snap, b);
  Transaction tx(store);
  for (int n : numbers) run.WriteStage(store, n, false);
  DropReplacedTables(store);
  tx.Commit();
}

}  // namespace kv
