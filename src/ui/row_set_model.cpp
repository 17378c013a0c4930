/*
 * Adapts a RowSet to Qt's table model and turns the RowSet's observer callbacks into Qt's change
 * notifications. Each About* callback opens a reset, insert or remove, and the matching completion
 * callback closes it, so the RowSet has to call them in pairs. Moves of the current row are passed
 * on as currentRowChanged.
 */
#include "ui/row_set_model.h"

namespace kv {

RowSetModel::RowSetModel(QObject* parent) : QAbstractTableModel(parent) {}

RowSetModel::~RowSetModel() {
  if (rs_) rs_->RemoveObserver(this);
}

void RowSetModel::SetRowSet(RowSetPtr rs) {
  beginResetModel();
  // Unregisters from the old set before letting it go, so it no longer calls back into this model
  // after the switch.
  if (rs_) rs_->RemoveObserver(this);
  rs_ = std::move(rs);
  if (rs_) rs_->AddObserver(this);
  endResetModel();
}

int RowSetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !rs_ ? 0 : rs_->RecordCount();
}

int RowSetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !rs_ ? 0 : rs_->ColumnCount();
}

QVariant RowSetModel::data(const QModelIndex& index, int role) const {
  if (!rs_ || !index.isValid() || index.row() >= rs_->RecordCount() ||
      index.column() >= rs_->ColumnCount()) {
    return {};
  }
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
    return rs_->Text(index.row(), index.column());
  if (role == Qt::TextAlignmentRole) {
    const int t = rs_->At(index.row(), index.column()).typeId();
    // Numeric cells are right-aligned; every other type, including a null value, is left-aligned.
    const bool number = t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::Int;
    return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
  }
  return {};
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || !rs_) return {};
  if (orientation == Qt::Horizontal)
    return section < rs_->ColumnCount() ? rs_->Columns()[section] : QVariant();
  // The vertical header numbers rows from 1: row 0 shows 1.
  return section + 1;
}

void RowSetModel::AboutToReset() { beginResetModel(); }
void RowSetModel::AboutToInsert(int row) { beginInsertRows({}, row, row); }
void RowSetModel::AboutToRemove(int row) { beginRemoveRows({}, row, row); }

void RowSetModel::RowSetReset() {
  endResetModel();
  // Sends the position again after a reset so views can restore the selection; sends -1 when no
  // RowSet is bound.
  emit currentRowChanged(rs_ ? rs_->Position() : -1);
}

void RowSetModel::RowInserted(int) { endInsertRows(); }
void RowSetModel::RowRemoved(int) { endRemoveRows(); }

void RowSetModel::RowChanged(int row) {
  // With no columns, columnCount() - 1 would be -1; the clamp keeps the range at column 0.
  emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

void RowSetModel::CurrentChanged(int row) { emit currentRowChanged(row); }

}  // namespace kv
