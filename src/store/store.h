#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <string_view>
#include <vector>

#include "store/column_type.h"
#include "store/store_error.h"

namespace kv {

class RowSet;
using RowSetPtr = std::shared_ptr<RowSet>;

// "name" with inner quotes doubled: the one way a name made from data enters SQL text.
QString QuoteName(const QString& name);

struct ColumnInfo {
  QString name;
  QString declared;  // exactly as the table was created: "varchar(10)", "NUMERIC(4,1)", ...
  ColumnType type;
};

// One connection to an encrypted store file. Every value reaches SQL as a bound parameter.
// Every failure throws StoreError with a Chinese text. Not thread-safe: one Store per thread.
class Store {
 public:
  // Opens an existing store. Throws when the file is missing or the key does not open it.
  static std::unique_ptr<Store> Open(const QString& path, const QString& key);
  // Creates a new, empty encrypted store file and opens it. Refuses an existing file.
  static std::unique_ptr<Store> Create(const QString& path, const QString& key);
  // True when `path` opens with `key` (a quick test that leaves nothing open).
  static bool CanOpen(const QString& path, const QString& key);

  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  const QString& path() const;
  const QString& key() const;
  bool IsOpen() const;
  // Closes the file (for maintenance); every later call throws until Reopen().
  void Close();
  // Opens the file at path() again, with `key` from now on when one is given.
  void Reopen(const QString& key = {});

  void Exec(const QString& sql, const QVariantList& params = {});
  // Runs several statements without parameters (schema scripts).
  void ExecScript(const QString& sql);
  // First column of the first row, or null when there is no row.
  QVariant Scalar(const QString& sql, const QVariantList& params = {});
  // A read-only result set.
  RowSetPtr Query(const QString& sql, const QVariantList& params = {});
  // An editable result over one table: SELECT rowid, * FROM table <tail>. `tail` is fixed SQL
  // ("WHERE 学校 = ?1 ORDER BY rowid"); values go in `params`. `select` (fixed SQL) may name the
  // columns and add computed ones ("学校, (语文 + 数学) AS 总分"); only table columns are written.
  RowSetPtr OpenTable(const QString& table, const QString& tail = QStringLiteral("ORDER BY rowid"),
                      const QVariantList& params = {}, const QString& select = QStringLiteral("*"));
  qint64 Changes() const;
  qint64 LastInsertRowid() const;

  // Tables and the views that present results as tables; the name compares case-sensitively.
  bool TableExists(const QString& name);
  bool IsView(const QString& name);
  void DropTableIfExists(const QString& name);  // a view of that name too
  // The store's tables (and views) in creation order.
  QStringList Tables();
  // SELECT of every column of table or view `name` in stored order (a table's rowid, a view's own
  // order), after the fixed ordering terms `leading`; `where` is fixed SQL on its columns. For
  // listings and exports: a password hash column (用户密码) reads as empty.
  QString StoredOrderSelect(const QString& name, const QString& where = {},
                            const QString& leading = {});
  std::vector<ColumnInfo> Columns(const QString& table);
  QStringList ColumnNames(const QString& table);

  // Inserts one row, converting each value for its column (StoreError names a refused value).
  qint64 InsertRow(const QString& table, const QStringList& columns, const QVariantList& values);

  // Writes a compacted copy of the store to `target` (which must not exist), encrypted with
  // `targetKey`, or with the store's own key when it is empty.
  void CompactInto(const QString& target, const QString& targetKey = {});
  // Writes a page-for-page copy of the store, with the same key, to `target` (which must not
  // exist), through SQLite's online backup while holding a read lock on the store.
  void BackupInto(const QString& target);
  // Replaces the whole content of this store by that of `source` in one transaction: a failure
  // leaves the store as it was.
  void CopyFrom(Store& source);

  void* handle() const;  // sqlite3*, for Statement

 private:
  Store();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A prepared statement, reusable with Reset() for loops over many rows.
class Statement {
 public:
  Statement(Store& store, const QString& sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void Bind(int index, const QVariant& value);  // 1-based
  void BindAll(const QVariantList& values);
  bool Step();   // true while a row is ready
  void Reset();  // clears bindings too
  int ColumnCount() const;
  QString ColumnName(int i) const;
  QVariant Column(int i) const;

  // Typed access without QVariant, for loops over many rows. A text is bound as UTF-8 and must
  // stay alive until the next Step().
  void BindNull(int index);
  void BindInt(int index, qint64 value);
  void BindReal(int index, double value);
  void BindUtf8(int index, const QByteArray& utf8);
  bool IsNull(int i) const;
  enum class Kind { Null, Integer, Real, Text, Blob };
  Kind ValueKind(int i) const;  // how the column's value of this row is stored
  qint64 Int(int i) const;
  double Real(int i) const;
  QByteArray Utf8(int i) const;
  // The column's UTF-8 text in place: valid until the next Step() or Reset().
  std::string_view Utf8View(int i) const;
  // Step() of a statement that returns no rows, then Reset() keeping the connection's error text.
  void Run();

 private:
  Store& store_;
  void* stmt_ = nullptr;
  QString sql_;
};

// Rolls back everything since its construction unless Commit() was called. Nests (savepoints).
class Transaction {
 public:
  explicit Transaction(Store& store);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Store& store_;
  QString name_;
  bool done_ = false;
};

// Inserts many rows into one table through one prepared statement, converting each value.
class RowInserter {
 public:
  RowInserter(Store& store, const QString& table, const QStringList& columns);
  qint64 Insert(const QVariantList& values);
  // For values already converted for their columns (ConvertForColumn), as an import does while
  // it checks each cell.
  qint64 InsertConverted(const QVariantList& values);

 private:
  Store& store_;
  QString table_;
  QStringList columns_;
  std::vector<ColumnType> types_;
  std::unique_ptr<Statement> stmt_;
};

}  // namespace kv
