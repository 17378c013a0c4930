#include "store/store.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <atomic>

#include "store/row_set.h"
#include "store/table_title.h"

namespace kv {
namespace {

QString ErrorText(sqlite3* db, int rc) {
  const QString msg =
      db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
  static const QString check = QStringLiteral("CHECK constraint failed: ");
  if (msg.startsWith(check)) {
    return QStringLiteral("数据库拒绝保存“%1”列的值：值超出该列的范围或类型不符。")
        .arg(msg.mid(check.size()));
  }
  static const QString noTable = QStringLiteral("no such table: ");
  if (msg.startsWith(noTable))
    return QStringLiteral("%1不存在。").arg(TableTitle(msg.mid(noTable.size())));
  static const QString noColumn = QStringLiteral("no such column: ");
  if (msg.startsWith(noColumn)) {
    // SQLite adds a hint for a quoted name it cannot find: "\"x\" - should this be a string...".
    QString column = msg.mid(noColumn.size()).section(QStringLiteral(" - "), 0, 0);
    if (column.size() >= 2 && column.startsWith(QLatin1Char('"')) &&
        column.endsWith(QLatin1Char('"'))) {
      column = column.mid(1, column.size() - 2);
    }
    return QStringLiteral("数据列“%1”不存在。").arg(column);
  }
  const int primary = rc & 0xff;
  if (primary == SQLITE_FULL) return QStringLiteral("磁盘已满，数据库无法写入。");
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return kStoreBusyText;
  // SQLite cannot create its journal in a folder it may not write: that is the folder, not
  // the store file.
  if (rc == SQLITE_READONLY_DIRECTORY || rc == SQLITE_CANTOPEN || (rc == SQLITE_READONLY_CANTINIT))
    return QStringLiteral("数据库所在的文件夹不可写入（没有权限或磁盘只读），无法写入。");
  if (primary == SQLITE_READONLY) return QStringLiteral("数据库文件只读，无法写入。");
  return QStringLiteral("数据库操作失败：%1").arg(msg);
}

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

// Tells a file that is no store at all from one the key does not open. An encrypted page holds
// no plain header, so a file with the plain SQLite header, or of no whole page, is not ours.
bool LooksLikeNoStore(const QString& path) {
  QFile f(path);
  QByteArray head;
  if (f.open(QIODevice::ReadOnly)) head = f.read(16);
  const qint64 size = QFileInfo(path).size();
  return head.startsWith("SQLite format 3") || size < 512 || size % 512 != 0;
}

// Marks our files, so that a restore can tell a Kevomar store from any other database.
constexpr int kApplicationId = 0x4B45564F;  // "KEVO"

}  // namespace

QString QuoteName(const QString& name) {
  QString q = name;
  q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

struct Store::Impl {
  QString path;
  QString key;
  sqlite3* db = nullptr;

  void OpenFile(bool create) {
    const QByteArray file = path.toUtf8();
    const int flags =
        SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(file.constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
      const QString why = ErrorText(handle, rc);
      sqlite3_close(handle);
      throw StoreError(QStringLiteral("无法打开数据库文件“%1”：%2").arg(path, why));
    }
    sqlite3_extended_result_codes(handle, 1);
    // Before the key check: a store another process is writing must read as busy, not as a
    // wrong key.
    sqlite3_busy_timeout(handle, 5000);
    const QByteArray k = key.toUtf8();
    rc = sqlite3_key(handle, k.constData(), int(k.size()));
    if (rc == SQLITE_OK) {
      rc = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
      StoreError::Kind kind = StoreError::Kind::General;
      QString why = ErrorText(handle, rc);
      if ((rc & 0xff) == SQLITE_NOTADB) {
        kind = LooksLikeNoStore(path) ? StoreError::Kind::NotAStore : StoreError::Kind::WrongKey;
        why = kind == StoreError::Kind::NotAStore
                  ? QStringLiteral("它不是本系统的数据库文件。")
                  : QStringLiteral("密码不正确（或者文件已损坏）。");
      } else if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
        kind = StoreError::Kind::Busy;
      }
      sqlite3_close(handle);
      throw StoreError(QStringLiteral("无法打开数据库文件“%1”：%2").arg(path, why), kind);
    }
    db = handle;
  }
};

Store::Store() : impl_(std::make_unique<Impl>()) {}

Store::~Store() { Close(); }

std::unique_ptr<Store> Store::Open(const QString& path, const QString& key) {
  if (!QFileInfo(path).isFile()) {
    throw StoreError(QStringLiteral("找不到数据库文件“%1”。").arg(path));
  }
  std::unique_ptr<Store> s(new Store());
  s->impl_->path = path;
  s->impl_->key = key;
  s->impl_->OpenFile(false);
  return s;
}

std::unique_ptr<Store> Store::Create(const QString& path, const QString& key) {
  if (QFileInfo::exists(path)) {
    throw StoreError(QStringLiteral("文件“%1”已经存在，不能在此新建数据库。").arg(path));
  }
  std::unique_ptr<Store> s(new Store());
  s->impl_->path = path;
  s->impl_->key = key;
  s->impl_->OpenFile(true);
  s->Exec(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId));
  return s;
}

bool Store::CanOpen(const QString& path, const QString& key) {
  try {
    auto s = Open(path, key);
    return true;
  } catch (const StoreError&) {
    return false;
  }
}

const QString& Store::path() const { return impl_->path; }
const QString& Store::key() const { return impl_->key; }
bool Store::IsOpen() const { return impl_->db != nullptr; }
void* Store::handle() const {
  if (!impl_->db) throw StoreError(QStringLiteral("数据库已关闭。"));
  return impl_->db;
}

void Store::Close() {
  if (impl_->db) {
    sqlite3_close_v2(impl_->db);
    impl_->db = nullptr;
  }
}

void Store::Reopen() {
  Close();
  if (!QFileInfo(impl_->path).isFile()) {
    throw StoreError(QStringLiteral("找不到数据库文件“%1”。").arg(impl_->path));
  }
  impl_->OpenFile(false);
}

void Store::Exec(const QString& sql, const QVariantList& params) {
  Statement st(*this, sql);
  st.BindAll(params);
  while (st.Step()) {
  }
}

void Store::ExecScript(const QString& sql) {
  auto* db = static_cast<sqlite3*>(handle());
  const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw StoreError(ErrorText(db, rc));
}

QVariant Store::Scalar(const QString& sql, const QVariantList& params) {
  Statement st(*this, sql);
  st.BindAll(params);
  return st.Step() ? st.Column(0) : QVariant();
}

RowSetPtr Store::Query(const QString& sql, const QVariantList& params) {
  auto rs = std::make_shared<RowSet>(this, sql, params, QString(), QString());
  rs->Requery();
  return rs;
}

RowSetPtr Store::OpenTable(const QString& table, const QString& tail, const QVariantList& params,
                           const QString& select) {
  auto rs = std::make_shared<RowSet>(this, QString(), params, table, tail, select);
  rs->Requery();
  return rs;
}

qint64 Store::Changes() const { return sqlite3_changes64(static_cast<sqlite3*>(handle())); }
qint64 Store::LastInsertRowid() const {
  return sqlite3_last_insert_rowid(static_cast<sqlite3*>(handle()));
}

bool Store::TableExists(const QString& name) {
  return !Scalar(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type IN (?2, ?3) AND name = ?1"),
                 {name, QStringLiteral("table"), QStringLiteral("view")})
              .isNull();
}

bool Store::IsView(const QString& name) {
  return !Scalar(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = ?2 AND name = ?1"),
                 {name, QStringLiteral("view")})
              .isNull();
}

void Store::DropTableIfExists(const QString& name) {
  if (IsView(name))
    Exec(QStringLiteral("DROP VIEW ") + QuoteName(name));
  else if (TableExists(name))
    Exec(QStringLiteral("DROP TABLE ") + QuoteName(name));
}

QStringList Store::Tables() {
  QStringList names;
  // SQLite's own tables (sqlite_sequence, sqlite_stat1, ...) are left out.
  Statement st(*this, QStringLiteral("SELECT name FROM sqlite_schema WHERE type IN (?1, ?2) "
                                     "AND name NOT LIKE ?3 ESCAPE ?4 ORDER BY rowid"));
  st.BindAll({QStringLiteral("table"), QStringLiteral("view"), QStringLiteral("sqlite\\_%"),
              QStringLiteral("\\")});
  while (st.Step()) names << st.Column(0).toString();
  return names;
}

QString Store::StoredOrderSelect(const QString& name, const QString& where,
                                 const QString& leading) {
  const QString filter = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
  const QString lead = leading.isEmpty() ? QString() : leading + QStringLiteral(", ");
  if (!IsView(name)) {
    return QStringLiteral("SELECT * FROM %1%2 ORDER BY %3rowid").arg(QuoteName(name), filter, lead);
  }
  // A view has no rowid: its rows are numbered in the order it gives them. The filter goes under
  // the numbering, which keeps their order and lets SQLite apply it inside the view.
  QStringList cols;
  for (const QString& c : ColumnNames(name)) cols << QuoteName(c);
  return QStringLiteral(
             "SELECT %1 FROM (SELECT *, row_number() OVER () AS \"kv.order\" FROM %2%3) "
             "ORDER BY %4\"kv.order\"")
      .arg(cols.join(QStringLiteral(", ")), QuoteName(name), filter, lead);
}

std::vector<ColumnInfo> Store::Columns(const QString& table) {
  std::vector<ColumnInfo> cols;
  Statement st(*this, QStringLiteral("SELECT name, type FROM pragma_table_info(?1) ORDER BY cid"));
  st.Bind(1, table);
  while (st.Step()) {
    ColumnInfo c;
    c.name = st.Column(0).toString();
    c.declared = st.Column(1).toString();
    c.type = ColumnType::Parse(c.declared);
    cols.push_back(c);
  }
  return cols;
}

QStringList Store::ColumnNames(const QString& table) {
  QStringList names;
  for (const auto& c : Columns(table)) names << c.name;
  return names;
}

qint64 Store::InsertRow(const QString& table, const QStringList& columns,
                        const QVariantList& values) {
  RowInserter ins(*this, table, columns);
  return ins.Insert(values);
}

void Store::CompactInto(const QString& target) {
  if (QFileInfo::exists(target)) {
    throw StoreError(QStringLiteral("文件“%1”已经存在。").arg(target));
  }
  // The copy carries the same key: VACUUM INTO takes it from the target's URI parameters.
  QUrl url = QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
  QString uri = QStringLiteral("file:") +
                QString::fromUtf8(QUrl::toPercentEncoding(url.path(), "/")) +
                QStringLiteral("?key=") + QString::fromUtf8(QUrl::toPercentEncoding(key()));
  Exec(QStringLiteral("VACUUM INTO ?1"), {uri});
}

namespace {

void RunBackup(sqlite3* dest, sqlite3* source) {
  sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main");
  if (!b) throw StoreError(ErrorText(dest, sqlite3_errcode(dest)));
  // All pages in one step: one read lock on the source, one write transaction on the target.
  int rc = sqlite3_backup_step(b, -1);
  const int done = sqlite3_backup_finish(b);
  if (rc == SQLITE_DONE) rc = done;
  if (rc != SQLITE_OK && rc != SQLITE_DONE) throw StoreError(ErrorText(dest, rc));
}

}  // namespace

void Store::BackupInto(const QString& target) {
  auto copy = Create(target, key());
  RunBackup(static_cast<sqlite3*>(copy->handle()), static_cast<sqlite3*>(handle()));
}

void Store::CopyFrom(Store& source) {
  RunBackup(static_cast<sqlite3*>(handle()), static_cast<sqlite3*>(source.handle()));
}

void Store::Rekey(const QString& newKey) {
  auto* db = static_cast<sqlite3*>(handle());
  const QByteArray k = newKey.toUtf8();
  const int rc = sqlite3_rekey(db, k.constData(), int(k.size()));
  if (rc != SQLITE_OK) throw StoreError(ErrorText(db, rc));
  impl_->key = newKey;
}

Statement::Statement(Store& store, const QString& sql) : store_(store), sql_(sql) {
  auto* db = static_cast<sqlite3*>(store.handle());
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) throw StoreError(ErrorText(db, rc));
  stmt_ = stmt;
}

Statement::~Statement() { sqlite3_finalize(static_cast<sqlite3_stmt*>(stmt_)); }

void Statement::Bind(int index, const QVariant& value) {
  BindValue(static_cast<sqlite3*>(store_.handle()), static_cast<sqlite3_stmt*>(stmt_), index,
            value);
}

void Statement::BindAll(const QVariantList& values) {
  for (int i = 0; i < values.size(); ++i) Bind(i + 1, values[i]);
}

bool Statement::Step() {
  auto* stmt = static_cast<sqlite3_stmt*>(stmt_);
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  auto* db = static_cast<sqlite3*>(store_.handle());
  const QString why = ErrorText(db, rc);
  sqlite3_reset(stmt);
  const bool busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
  throw StoreError(why, busy ? StoreError::Kind::Busy : StoreError::Kind::General);
}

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

qint64 Statement::Int(int i) const {
  return sqlite3_column_int64(static_cast<sqlite3_stmt*>(stmt_), i);
}

double Statement::Real(int i) const {
  return sqlite3_column_double(static_cast<sqlite3_stmt*>(stmt_), i);
}

QByteArray Statement::Utf8(int i) const {
  auto* stmt = static_cast<sqlite3_stmt*>(stmt_);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
  return QByteArray(text, sqlite3_column_bytes(stmt, i));
}

std::string_view Statement::Utf8View(int i) const {
  auto* stmt = static_cast<sqlite3_stmt*>(stmt_);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
  return std::string_view(text ? text : "", size_t(sqlite3_column_bytes(stmt, i)));
}

void Statement::Run() {
  Step();
  sqlite3_reset(static_cast<sqlite3_stmt*>(stmt_));
}

Transaction::Transaction(Store& store) : store_(store) {
  static std::atomic<int> counter{0};
  name_ = QStringLiteral("kv_tx_%1").arg(++counter);
  store_.Exec(QStringLiteral("SAVEPOINT ") + name_);
}

Transaction::~Transaction() {
  if (done_ || !store_.IsOpen()) return;
  try {
    store_.Exec(QStringLiteral("ROLLBACK TO ") + name_);
    store_.Exec(QStringLiteral("RELEASE ") + name_);
  } catch (const StoreError&) {
    // Nothing more can be done from a destructor; the connection reports the state next time.
  }
}

void Transaction::Commit() {
  store_.Exec(QStringLiteral("RELEASE ") + name_);
  done_ = true;
}

RowInserter::RowInserter(Store& store, const QString& table, const QStringList& columns)
    : store_(store), table_(table), columns_(columns) {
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
    const QVariant v = i < values.size() ? values[i] : QVariant();
    converted << ConvertForColumn(types_[size_t(i)], v, table_, columns_[i]);
  }
  return InsertConverted(converted);
}

qint64 RowInserter::InsertConverted(const QVariantList& values) {
  stmt_->Reset();
  for (int i = 0; i < columns_.size(); ++i)
    stmt_->Bind(i + 1, i < values.size() ? values[i] : QVariant());
  stmt_->Step();
  return store_.LastInsertRowid();
}

}  // namespace kv
