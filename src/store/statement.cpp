// Prepared statements, transactions and the row inserter over one store connection.
#include <sqlite3.h>

#include <atomic>

#include "store/column_type.h"
#include "store/sqlite_error.h"
#include "store/store.h"
#include "store/table_title.h"

namespace kv {
namespace {

// Chooses the SQLite storage class from the QVariant's runtime type. Null or invalid binds NULL.
// Bool and every integer type bind as a 64-bit integer, so true binds 1. Double and float bind as
// real, and a QByteArray binds as a blob. Any other type binds as UTF-8 text through toString().
// Any bind failure, such as an index with no matching parameter, throws with the connection's
// message.
void BindValue(sqlite3* db, sqlite3_stmt* stmt, int index, const QVariant& v) {
  int rc = SQLITE_OK;
  if (v.isNull() || !v.isValid()) {
    rc = sqlite3_bind_null(stmt, index);
  } else {
    switch (v.typeId()) {
      case QMetaType::Bool:
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Short:
      case QMetaType::UShort:
        rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        rc = sqlite3_bind_double(stmt, index, v.toDouble());
        break;
      case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because b is destroyed at the break.
        rc = sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
      }
      default: {
        const QByteArray u = v.toString().toUtf8();
        rc = sqlite3_bind_text(stmt, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        break;
      }
    }
  }
  if (rc != SQLITE_OK) throw StoreError(ErrorText(db, rc));
}

// Converts by the storage class of the current row's value, not by the column's declared type.
// Integers always come back as qint64, and NULL comes back as an invalid QVariant. Text and blobs
// are sized by byte count, so embedded zero bytes are kept.
QVariant ColumnValue(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return QVariant(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
      return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                        sqlite3_column_bytes(stmt, i)));
    case SQLITE_BLOB:
      return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                                 sqlite3_column_bytes(stmt, i)));
    default:
      return QVariant();
  }
}

}  // namespace

// Only the first statement in sql is compiled; ExecScript handles several. On failure the
// constructor throws before stmt_ is set, so no destructor runs.
Statement::Statement(Store& store, const QString& sql) : store_(store), sql_(sql) {
  auto* db = static_cast<sqlite3*>(store.handle());
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) throw StoreError(ErrorText(db, rc));
  stmt_ = stmt;
}

// Finalizing a statement also releases what SQLite copied for its bindings.
Statement::~Statement() { sqlite3_finalize(static_cast<sqlite3_stmt*>(stmt_)); }

void Statement::Bind(int index, const QVariant& value) {
  BindValue(static_cast<sqlite3*>(store_.handle()), static_cast<sqlite3_stmt*>(stmt_), index,
            value);
}

// Position 0 of the list binds parameter ?1. Parameters left unbound read as NULL, and an extra
// value throws because SQLite reports the index out of range.
void Statement::BindAll(const QVariantList& values) {
  for (int i = 0; i < values.size(); ++i) Bind(i + 1, values[i]);
}

// The error text is captured before sqlite3_reset, so the message still describes this failure.
// The reset leaves the statement ready to step again.
bool Statement::Step() {
  auto* stmt = static_cast<sqlite3_stmt*>(stmt_);
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  auto* db = static_cast<sqlite3*>(store_.handle());
  const QString why = ErrorText(db, rc);
  sqlite3_reset(stmt);
  // Masking with 0xff reduces an extended code to its primary one. For example,
  // SQLITE_BUSY_SNAPSHOT (517) becomes 5 (SQLITE_BUSY), so every busy or locked variant is
  // reported as Busy.
  const bool busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
  throw StoreError(why, busy ? StoreError::Kind::Busy : StoreError::Kind::General);
}

// After this call, every parameter reads NULL until it is bound again.
void Statement::Reset() {
  auto* stmt = static_cast<sqlite3_stmt*>(stmt_);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
}

int Statement::ColumnCount() const {
  return sqlite3_column_count(static_cast<sqlite3_stmt*>(stmt_));
}

QString Statement::ColumnName(int i) const {
  return QString::fromUtf8(sqlite3_column_name(static_cast<sqlite3_stmt*>(stmt_), i));
}

QVariant Statement::Column(int i) const {
  return ColumnValue(static_cast<sqlite3_stmt*>(stmt_), i);
}

void Statement::BindNull(int index) {
  const int rc = sqlite3_bind_null(static_cast<sqlite3_stmt*>(stmt_), index);
  if (rc != SQLITE_OK) throw StoreError(ErrorText(static_cast<sqlite3*>(store_.handle()), rc));
}

void Statement::BindInt(int index, qint64 value) {
  const int rc = sqlite3_bind_int64(static_cast<sqlite3_stmt*>(stmt_), index, value);
  if (rc != SQLITE_OK) throw StoreError(ErrorText(static_cast<sqlite3*>(store_.handle()), rc));
}

void Statement::BindReal(int index, double value) {
  const int rc = sqlite3_bind_double(static_cast<sqlite3_stmt*>(stmt_), index, value);
  if (rc != SQLITE_OK) throw StoreError(ErrorText(static_cast<sqlite3*>(store_.handle()), rc));
}

// Unlike Bind, SQLITE_STATIC makes SQLite keep the pointer without copying, so utf8's buffer is
// used in place.
void Statement::BindUtf8(int index, const QByteArray& utf8) {
  const int rc = sqlite3_bind_text(static_cast<sqlite3_stmt*>(stmt_), index, utf8.constData(),
                                   int(utf8.size()), SQLITE_STATIC);
  if (rc != SQLITE_OK) throw StoreError(ErrorText(static_cast<sqlite3*>(store_.handle()), rc));
}

bool Statement::IsNull(int i) const {
  return sqlite3_column_type(static_cast<sqlite3_stmt*>(stmt_), i) == SQLITE_NULL;
}

Statement::Kind Statement::ValueKind(int i) const {
  switch (sqlite3_column_type(static_cast<sqlite3_stmt*>(stmt_), i)) {
    case SQLITE_INTEGER:
      return Kind::Integer;
    case SQLITE_FLOAT:
      return Kind::Real;
    case SQLITE_TEXT:
      return Kind::Text;
    case SQLITE_BLOB:
      return Kind::Blob;
    default:
      return Kind::Null;
  }
}

// SQLite converts other storage classes; a NULL value reads as 0 here and as 0.0 in Real.
qint64 Statement::Int(int i) const {
  return sqlite3_column_int64(static_cast<sqlite3_stmt*>(stmt_), i);
}

double Statement::Real(int i) const {
  return sqlite3_column_double(static_cast<sqlite3_stmt*>(stmt_), i);
}

QByteArray Statement::Utf8(int i) const {
  auto* stmt = static_cast<sqlite3_stmt*>(stmt_);
  // The text is fetched before the byte count, so the count measures the UTF-8 form just produced.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
  return QByteArray(text, sqlite3_column_bytes(stmt, i));
}

std::string_view Statement::Utf8View(int i) const {
  auto* stmt = static_cast<sqlite3_stmt*>(stmt_);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
  // A NULL column gives a null pointer, so an empty literal stands in and the view is empty.
  return std::string_view(text ? text : "", size_t(sqlite3_column_bytes(stmt, i)));
}

// A successful run resets the statement but keeps its bindings; an error has already been reset
// and thrown by Step.
void Statement::Run() {
  Step();
  sqlite3_reset(static_cast<sqlite3_stmt*>(stmt_));
}

Transaction::Transaction(Store& store) : store_(store) {
  // A process-wide atomic counter gives each savepoint its own name, e.g. kv_tx_1 then kv_tx_2.
  // Nested transactions therefore roll back only to their own point. The outermost RELEASE
  // commits.
  static std::atomic<int> counter{0};
  name_ = QStringLiteral("kv_tx_%1").arg(++counter);
  store_.Exec(QStringLiteral("SAVEPOINT ") + name_);
}

Transaction::~Transaction() {
  if (done_ || !store_.IsOpen()) return;
  try {
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so a RELEASE must follow to
    // remove it.
    store_.Exec(QStringLiteral("ROLLBACK TO ") + name_);
    store_.Exec(QStringLiteral("RELEASE ") + name_);
  } catch (const StoreError&) {
    // Nothing more can be done from a destructor; the connection reports the state next time.
  }
}

void Transaction::Commit() {
  // If RELEASE throws, done_ stays false and the destructor rolls back.
  store_.Exec(QStringLiteral("RELEASE ") + name_);
  done_ = true;
}

RowInserter::RowInserter(Store& store, const QString& table, const QStringList& columns)
    : store_(store), table_(table), columns_(columns) {
  // An empty column list means no table by that name. Each column's type is looked up once here,
  // not for every row.
  const auto infos = store.Columns(table);
  if (infos.empty()) throw StoreError(QStringLiteral("%1不存在。").arg(TableTitle(table)));
  QStringList quoted, marks;
  for (const QString& c : columns) {
    auto it =
        std::find_if(infos.begin(), infos.end(), [&](const ColumnInfo& i) { return i.name == c; });
    if (it == infos.end())
      throw StoreError(QStringLiteral("%1没有“%2”列。").arg(TableTitle(table), c));
    types_.push_back(it->type);
    quoted << QuoteName(c);
    // Placeholders count from 1, so columns {姓名, 年龄} give INSERT INTO "t"("姓名","年龄")
    // VALUES(?1,?2).
    marks << QStringLiteral("?%1").arg(marks.size() + 1);
  }
  stmt_ = std::make_unique<Statement>(
      store,
      QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
          .arg(QuoteName(table), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
}

qint64 RowInserter::Insert(const QVariantList& values) {
  QVariantList converted;
  converted.reserve(columns_.size());
  for (int i = 0; i < columns_.size(); ++i) {
    // Missing trailing values become null before conversion, and extra values are ignored.
    const QVariant v = i < values.size() ? values[i] : QVariant();
    converted << ConvertForColumn(types_[size_t(i)], v, table_, columns_[i]);
  }
  return InsertConverted(converted);
}

qint64 RowInserter::InsertConverted(const QVariantList& values) {
  // Resetting first lets the statement, left finished after the previous row, run again.
  stmt_->Reset();
  for (int i = 0; i < columns_.size(); ++i)
    stmt_->Bind(i + 1, i < values.size() ? values[i] : QVariant());
  stmt_->Step();
  // The rowid of the connection's most recent insert, which is this row's unless something else
  // inserted in between.
  return store_.LastInsertRowid();
}

}  // namespace kv
