#pragma once

#include <QLabel>
#include <QTableView>
#include <QWidget>

#include "ui/row_set_model.h"

namespace kv {

// A grid bound to a RowSet, with a caption line above the rows. The grid's current row and the
// RowSet's current row are one: picking a row makes it current, moving the RowSet moves the grid.
// Cells are read-only; windows edit through their own boxes.
class DataGrid : public QWidget {
  Q_OBJECT
 public:
  explicit DataGrid(QWidget* parent = nullptr);

  // Shows `rs` until bound to another; column widths are fitted to the content.
  void Bind(RowSetPtr rs);
  const RowSetPtr& rowSet() const { return model_->rowSet(); }

  void SetCaption(const QString& caption);
  // A caption that counts the rows shown: `before` + count + `after`, kept true after every
  // added, deleted or newly bound row until SetCaption replaces it.
  void SetCountCaption(const QString& before, const QString& after);
  QString Caption() const { return caption_->text(); }

  int ColumnCount() const { return model_->columnCount(); }
  QString ColumnCaption(int column) const;
  void SetColumnHidden(int column, bool hidden);
  void SetColumnHidden(const QString& column, bool hidden);
  bool IsColumnHidden(int column) const;
  // Fits every column's width to its header and content (FitGridColumns).
  void FitColumns();

  // Headers and cell texts as the grid shows them, hidden columns included, row by row.
  QStringList DisplayedHeaders() const;
  QList<QStringList> DisplayedRows() const;
  // The shown rows' values as the store gave them (numbers stay numbers), every column.
  QList<QVariantList> DisplayedValues() const;

  QTableView* view() const { return view_; }
  QLabel* captionLabel() const { return caption_; }

 signals:
  // The current row changed (by a click, the keyboard or a move of the RowSet).
  void RowColChange();

 private:
  void OnModelCurrent(int row);
  void UpdateCountCaption();
  void OnViewCurrent(const QModelIndex& current);

  QLabel* caption_;
  QTableView* view_;
  RowSetModel* model_;
  bool syncing_ = false;
  bool counting_ = false;
  QString countBefore_;
  QString countAfter_;
};

}  // namespace kv
