#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <vector>

#include "store/store_error.h"

namespace kv {

class Store;

// A write found its row changed or gone since it was read (a restore, a reset, an import or
// another window replaced it). The result has been read again; nothing was written.
class StaleRowError : public StoreError {
 public:
  StaleRowError() : StoreError(QStringLiteral("数据已被改变，请重新查询后再修改！")) {}
};

// Told of every change of a RowSet, so that a grid bound to it stays in step.
class RowSetObserver {
 public:
  virtual ~RowSetObserver() = default;
  virtual void AboutToReset() {}
  virtual void AboutToInsert(int /*row*/) {}
  virtual void AboutToRemove(int /*row*/) {}
  virtual void RowSetReset() = 0;
  virtual void RowInserted(int row) = 0;
  virtual void RowRemoved(int row) = 0;
  virtual void RowChanged(int row) = 0;
  virtual void CurrentChanged(int row) = 0;
};

// A whole result held in memory with a current row (BOF before the first row, EOF after the
// last). A result opened over one table (Store::OpenTable) remembers each row's rowid, so the
// current row can be changed or deleted and rows added; these write to the store at once.
class RowSet {
 public:
  // Used by Store; `table` empty means read-only. `select` is the column list read from `table`
  // ("*", or columns followed by computed ones, which are read but never written).
  RowSet(Store* store, QString sql, QVariantList params, QString table, QString tail,
         QString select = QStringLiteral("*"));
  // A detached, read-only result (for tests and results built in memory).
  RowSet(QStringList columns, std::vector<QVariantList> rows);
  ~RowSet();
  RowSet(const RowSet&) = delete;
  RowSet& operator=(const RowSet&) = delete;

  const QStringList& Columns() const { return columns_; }
  int ColumnCount() const { return int(columns_.size()); }
  int ColumnIndex(const QString& name) const { return int(columns_.indexOf(name)); }
  int RecordCount() const { return int(rows_.size()); }
  bool IsEditable() const { return !table_.isEmpty(); }
  const QString& Table() const { return table_; }

  bool Bof() const { return rows_.empty() || position_ < 0; }
  bool Eof() const { return rows_.empty() || position_ >= RecordCount(); }
  bool HasCurrent() const { return position_ >= 0 && position_ < RecordCount(); }
  int Position() const { return position_; }
  // Makes `row` current; -1 or RecordCount() give BOF or EOF.
  void SetPosition(int row);
  void MoveFirst() { SetPosition(rows_.empty() ? -1 : 0); }
  void MoveLast() { SetPosition(RecordCount() - 1); }
  void MoveNext() { SetPosition(std::min(position_ + 1, RecordCount())); }
  void MovePrevious() { SetPosition(std::max(position_ - 1, -1)); }

  // Values of the current row (null when there is none).
  QVariant Value(int column) const;
  QVariant Value(const QString& column) const;
  QVariant At(int row, int column) const;
  const QVariantList& Row(int row) const { return rows_[size_t(row)]; }
  // As shown in grids: empty for null, decimals in their shortest form.
  QString Text(int row, int column) const;

  // Writes the changed columns of the current row. Values are converted for their columns;
  // throws StoreError (nothing changes) when one is refused or there is no current row, and
  // StaleRowError (after reading the result again) when the row under that rowid no longer holds
  // the values read.
  void UpdateCurrent(const QVariantMap& changes);
  // Inserts a row (columns not named are null); it is appended and becomes current.
  void AddNew(const QVariantMap& values);
  // Deletes the current row; the row after it (or the new last row) becomes current. Refuses a
  // changed or vanished row as UpdateCurrent does.
  void DeleteCurrent();
  // Reads the whole result again; the current row moves to the first row.
  void Requery();

  void AddObserver(RowSetObserver* o);
  void RemoveObserver(RowSetObserver* o);

 private:
  void RequireCurrent() const;
  // Throws StaleRowError, after Requery(), unless the current row is in the store as it was read.
  void RequireCurrentUnchanged();
  QVariantList ReadRow(qint64 rowid);

  Store* store_ = nullptr;
  QString sql_;
  QVariantList params_;
  QString table_;
  QString tail_;
  QString select_;
  QStringList columns_;
  std::vector<QVariantList> rows_;
  std::vector<qint64> rowids_;
  int position_ = -1;
  std::vector<RowSetObserver*> observers_;
};

}  // namespace kv
