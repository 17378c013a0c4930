#pragma once

#include <QAbstractTableModel>

#include "store/row_set.h"
#include "store/store.h"

namespace kv {

// Shows a RowSet: its columns as headers, its rows in order, values as DisplayText gives them.
// Follows every change of the RowSet, which it keeps alive while bound.
class RowSetModel : public QAbstractTableModel, public RowSetObserver {
  Q_OBJECT
 public:
  explicit RowSetModel(QObject* parent = nullptr);
  ~RowSetModel() override;

  void SetRowSet(RowSetPtr rs);
  const RowSetPtr& rowSet() const { return rs_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  void AboutToReset() override;
  void AboutToInsert(int row) override;
  void AboutToRemove(int row) override;
  void RowSetReset() override;
  void RowInserted(int row) override;
  void RowRemoved(int row) override;
  void RowChanged(int row) override;
  void CurrentChanged(int row) override;

 signals:
  void currentRowChanged(int row);

 private:
  RowSetPtr rs_;
};

}  // namespace kv
