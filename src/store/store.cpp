// The connection to an encrypted store file: opening with the key, running SQL, the schema.
#include "store/store.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include "store/row_set.h"
#include "store/sqlite_error.h"
#include "store/store_lock.h"

namespace kv {
namespace {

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
  // A store created under this process's lock (the first start) is locked from now on.
  StoreLock::FollowStoreFile(path);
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

void Store::Reopen(const QString& key) {
  Close();
  if (!key.isEmpty()) impl_->key = key;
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
    // Password hashes never leave the store in a listing or an export: the column reads empty.
    static const QString secret = QStringLiteral("用户密码");
    const QStringList names = ColumnNames(name);
    if (!names.contains(secret)) {
      return QStringLiteral("SELECT * FROM %1%2 ORDER BY %3rowid")
          .arg(QuoteName(name), filter, lead);
    }
    QStringList cols;
    for (const QString& c : names)
      cols << (c == secret ? QStringLiteral("NULL AS ") + QuoteName(c) : QuoteName(c));
    return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4rowid")
        .arg(cols.join(QStringLiteral(", ")), QuoteName(name), filter, lead);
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

}  // namespace kv
