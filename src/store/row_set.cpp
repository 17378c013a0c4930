/*
 * Keeps a query result in memory with a cursor and, when the result is over one table, writes
 * edits straight back by rowid. Requery reads every row; for an editable set it also reads a
 * leading rowid column, which goes into rowids_ and not into the visible columns. UpdateCurrent
 * and DeleteCurrent re-read the current row inside a transaction and refuse it when it differs
 * from the cached copy. AddNew appends the inserted row. Each change reaches the registered
 * observers: an About… call comes before rows_ changes and the matching call comes after.
 */
#include "store/row_set.h"

#include <algorithm>

#include "store/column_type.h"
#include "store/store.h"
#include "store/table_title.h"

namespace kv {

RowSet::RowSet(Store* store, QString sql, QVariantList params, QString table, QString tail,
               QString select)
    : store_(store),
      sql_(std::move(sql)),
      params_(std::move(params)),
      table_(std::move(table)),
      tail_(std::move(tail)),
      select_(std::move(select)) {}

RowSet::RowSet(QStringList columns, std::vector<QVariantList> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)), position_(rows_.empty() ? -1 : 0) {}

RowSet::~RowSet() = default;

void RowSet::SetPosition(int row) {
  // Clamping lets callers step past either end. With 3 rows, MoveNext from row 2 gives 3 (EOF),
  // and SetPosition(7) also gives 3.
  row = std::clamp(row, -1, RecordCount());
  if (row == position_) return;
  position_ = row;
  for (auto* o : observers_) o->CurrentChanged(row);
}

QVariant RowSet::Value(int column) const {
  if (!HasCurrent() || column < 0 || column >= ColumnCount()) return {};
  return rows_[size_t(position_)][column];
}

QVariant RowSet::Value(const QString& column) const { return Value(ColumnIndex(column)); }

QVariant RowSet::At(int row, int column) const {
  if (row < 0 || row >= RecordCount() || column < 0 || column >= ColumnCount()) return {};
  return rows_[size_t(row)][column];
}

QString RowSet::Text(int row, int column) const { return DisplayText(At(row, column)); }

void RowSet::RequireCurrent() const {
  if (!IsEditable()) throw StoreError(QStringLiteral("这个查询结果不能修改。"));
  if (!HasCurrent()) throw StoreError(QStringLiteral("没有选中的记录。"));
}

void RowSet::RequireCurrentUnchanged() {
  // The whole stored row is compared with the cached one. A deleted row reads back empty and so
  // never matches.
  if (ReadRow(rowids_[size_t(position_)]) == rows_[size_t(position_)]) return;
  Requery();
  throw StaleRowError();
}

QVariantList RowSet::ReadRow(qint64 rowid) {
  Statement st(*store_, QStringLiteral("SELECT ") + select_ + QStringLiteral(" FROM ") +
                            QuoteName(table_) + QStringLiteral(" WHERE rowid = ?1"));
  st.Bind(1, rowid);
  QVariantList row;
  if (st.Step()) {
    for (int i = 0; i < st.ColumnCount(); ++i) row << st.Column(i);
  }
  return row;
}

void RowSet::UpdateCurrent(const QVariantMap& changes) {
  RequireCurrent();
  if (changes.isEmpty()) return;
  const auto infos = store_->Columns(table_);
  QStringList sets;
  QVariantList values;
  for (auto it = changes.begin(); it != changes.end(); ++it) {
    auto info = std::find_if(infos.begin(), infos.end(),
                             [&](const ColumnInfo& c) { return c.name == it.key(); });
    if (info == infos.end()) {
      throw StoreError(QStringLiteral("%1没有“%2”列。").arg(TableTitle(table_), it.key()));
    }
    // Each value is converted for its column's declared type. A refused value throws before the
    // transaction opens, so nothing is written.
    values << ConvertForColumn(info->type, it.value(), table_, it.key());
    // Concatenated, not chained .arg(): a name may itself hold "%2".
    sets << QuoteName(it.key()) + QStringLiteral(" = ?") + QString::number(values.size());
  }
  // The rowid goes last, so its placeholder number is values.size(). With two changed columns the
  // statement reads SET a = ?1, b = ?2 WHERE rowid = ?3.
  values << rowids_[size_t(position_)];
  Transaction tx(*store_);
  // The check runs after the transaction opens, so the comparison and the UPDATE work inside the
  // same transaction.
  RequireCurrentUnchanged();
  store_->Exec(QStringLiteral("UPDATE ") + QuoteName(table_) + QStringLiteral(" SET ") +
                   sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?") +
                   QString::number(values.size()),
               values);
  // The row is read back rather than built from `changes`, so the cache holds the converted values
  // as the store keeps them.
  rows_[size_t(position_)] = ReadRow(rowids_[size_t(position_)]);
  tx.Commit();
  for (auto* o : observers_) o->RowChanged(position_);
}

void RowSet::AddNew(const QVariantMap& values) {
  if (!IsEditable()) throw StoreError(QStringLiteral("这个查询结果不能修改。"));
  // The insert comes before any observer is told anything. If it throws, the cached rows and the
  // position stay as they were.
  const qint64 rowid = store_->InsertRow(table_, values.keys(), values.values());
  QVariantList fresh = ReadRow(rowid);
  // The new row goes at the end, wherever the query's tail would place it; a later Requery puts it
  // where that query orders it.
  const int row = RecordCount();
  for (auto* o : observers_) o->AboutToInsert(row);
  rows_.push_back(std::move(fresh));
  rowids_.push_back(rowid);
  for (auto* o : observers_) o->RowInserted(row);
  SetPosition(row);
}

void RowSet::DeleteCurrent() {
  RequireCurrent();
  const int row = position_;
  Transaction tx(*store_);
  RequireCurrentUnchanged();
  store_->Exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(QuoteName(table_)),
               {rowids_[size_t(row)]});
  tx.Commit();
  for (auto* o : observers_) o->AboutToRemove(row);
  rows_.erase(rows_.begin() + row);
  rowids_.erase(rowids_.begin() + row);
  position_ = -2;  // force the notification below
  for (auto* o : observers_) o->RowRemoved(row);
  // The row that followed the deleted one now has its index. Deleting index 2 of 3 rows makes
  // index 1 current; deleting the only row gives -1 (BOF).
  SetPosition(rows_.empty() ? -1 : std::min(row, RecordCount() - 1));
}

void RowSet::Requery() {
  if (!store_) return;
  QString sql = sql_;
  if (IsEditable()) {
    // An editable set ignores sql_. It reads rowid first, aliased kv_rowid, then the select_
    // columns, with tail_ appended after the table name.
    sql = QStringLiteral("SELECT rowid AS kv_rowid, %1 FROM %2 %3")
              .arg(select_, QuoteName(table_), tail_);
  }
  Statement st(*store_, sql);
  st.BindAll(params_);
  // skip is how many leading columns (the rowid) are kept out of columns_ and rows_.
  const int skip = IsEditable() ? 1 : 0;
  QStringList columns;
  for (int i = skip; i < st.ColumnCount(); ++i) columns << st.ColumnName(i);
  std::vector<QVariantList> rows;
  std::vector<qint64> rowids;
  while (st.Step()) {
    QVariantList row;
    row.reserve(st.ColumnCount() - skip);
    for (int i = skip; i < st.ColumnCount(); ++i) row << st.Column(i);
    rows.push_back(std::move(row));
    if (skip) rowids.push_back(st.Column(0).toLongLong());
  }
  // Column names are known even for an empty result.
  for (auto* o : observers_) o->AboutToReset();
  columns_ = columns;
  rows_ = std::move(rows);
  rowids_ = std::move(rowids);
  position_ = rows_.empty() ? -1 : 0;
  for (auto* o : observers_) o->RowSetReset();
}

void RowSet::AddObserver(RowSetObserver* o) {
  // Adding the same observer twice keeps one entry, so it is never told of a change twice.
  if (std::find(observers_.begin(), observers_.end(), o) == observers_.end())
    observers_.push_back(o);
}

void RowSet::RemoveObserver(RowSetObserver* o) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

}  // namespace kv
