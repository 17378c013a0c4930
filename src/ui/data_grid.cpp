/*
 * Shows a RowSet through a RowSetModel in a read-only table view with a caption label above it.
 * The view's current row and the RowSet's position are kept equal in both directions. Model
 * signals keep the count caption and the column widths up to date. The view's selection model
 * feeds the rows the user picks back into the RowSet, and syncing_ stops each side from echoing
 * the other's change.
 */
#include "ui/data_grid.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace kv {

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent),
      caption_(new QLabel(this)),
      view_(new QTableView(this)),
      model_(new RowSetModel(this)) {
  caption_->setObjectName(QStringLiteral("caption"));
  caption_->setAlignment(Qt::AlignCenter);
  view_->setObjectName(QStringLiteral("view"));
  view_->setModel(model_);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setAlternatingRowColors(true);
  // Rows are one font line plus 8 pixels, so a 16-pixel font gives 24-pixel rows.
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 8);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(caption_);
  layout->addWidget(view_, 1);
  connect(model_, &RowSetModel::currentRowChanged, this, &DataGrid::OnModelCurrent);
  connect(model_, &QAbstractItemModel::rowsInserted, this, &DataGrid::UpdateCountCaption);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, &DataGrid::UpdateCountCaption);
  // dataChanged is left out here because editing cells does not change the row count.
  connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::UpdateCountCaption);
  // Every change, not only a new listing, may bring a longer text: no cell shows "…".
  connect(model_, &QAbstractItemModel::rowsInserted, this, &DataGrid::FitColumns);
  connect(model_, &QAbstractItemModel::dataChanged, this, &DataGrid::FitColumns);
  connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::FitColumns);
  // selectionModel() only exists once setModel has run, so this connect must follow it.
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) { OnViewCurrent(current); });
}

void DataGrid::Bind(RowSetPtr rs) {
  model_->SetRowSet(std::move(rs));
  // A new row set may have other columns, so columns hidden for the previous one are shown again.
  for (int c = 0; c < model_->columnCount(); ++c) view_->setColumnHidden(c, false);
  FitColumns();
  // Moves the grid to the new RowSet's current row, or clears the selection (-1) when nothing is
  // bound.
  OnModelCurrent(rowSet() ? rowSet()->Position() : -1);
}

void DataGrid::SetCaption(const QString& caption) {
  // A plain caption turns off counting, so later row changes leave its text alone.
  counting_ = false;
  caption_->setText(caption);
}

void DataGrid::SetCountCaption(const QString& before, const QString& after) {
  counting_ = true;
  countBefore_ = before;
  countAfter_ = after;
  UpdateCountCaption();
}

void DataGrid::UpdateCountCaption() {
  if (counting_)
    caption_->setText(countBefore_ + QString::number(model_->rowCount()) + countAfter_);
}

QString DataGrid::ColumnCaption(int column) const {
  return model_->headerData(column, Qt::Horizontal).toString();
}

void DataGrid::SetColumnHidden(int column, bool hidden) { view_->setColumnHidden(column, hidden); }

void DataGrid::SetColumnHidden(const QString& column, bool hidden) {
  if (rowSet()) {
    const int c = rowSet()->ColumnIndex(column);
    // Does nothing when no row set is bound or the name is not one of its columns (-1).
    if (c >= 0) SetColumnHidden(c, hidden);
  }
}

bool DataGrid::IsColumnHidden(int column) const { return view_->isColumnHidden(column); }

void DataGrid::FitColumns() {
  // Measuring every row of a large result is slow; the first rows show the usual widths.
  view_->horizontalHeader()->setResizeContentsPrecision(200);
  view_->resizeColumnsToContents();
}

QStringList DataGrid::DisplayedHeaders() const {
  QStringList headers;
  for (int c = 0; c < model_->columnCount(); ++c) headers << ColumnCaption(c);
  return headers;
}

QList<QStringList> DataGrid::DisplayedRows() const {
  QList<QStringList> rows;
  for (int r = 0; r < model_->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < model_->columnCount(); ++c)
      row << model_->data(model_->index(r, c)).toString();
    rows << row;
  }
  return rows;
}

QList<QVariantList> DataGrid::DisplayedValues() const {
  QList<QVariantList> rows;
  const RowSetPtr rs = rowSet();
  if (!rs) return rows;
  // Reads the RowSet itself rather than the model, so the values keep the types the store gave
  // them; empty while nothing is bound.
  for (int r = 0; r < rs->RecordCount(); ++r) {
    QVariantList row;
    for (int c = 0; c < rs->ColumnCount(); ++c) row << rs->At(r, c);
    rows << row;
  }
  return rows;
}

void DataGrid::OnModelCurrent(int row) {
  // syncing_ is set while OnViewCurrent moves the RowSet; returning here keeps that move from
  // being echoed back into the view.
  if (syncing_) return;
  syncing_ = true;
  if (row >= 0 && row < model_->rowCount()) {
    const QModelIndex cur = view_->currentIndex();
    // Keeps the column the user was in, or column 0 when no cell is current.
    const int column = cur.isValid() ? cur.column() : 0;
    view_->setCurrentIndex(model_->index(row, column));
    view_->scrollTo(model_->index(row, column));
  } else {
    // A row out of range, such as -1 from an empty or unbound row set, leaves the view with no
    // current row.
    view_->selectionModel()->clearCurrentIndex();
    view_->clearSelection();
  }
  syncing_ = false;
  emit RowColChange();
}

void DataGrid::OnViewCurrent(const QModelIndex& current) {
  // A cleared current index arrives as invalid and is ignored, so the RowSet's position is not
  // changed by it.
  if (syncing_ || !rowSet() || !current.isValid()) return;
  syncing_ = true;
  rowSet()->SetPosition(current.row());
  syncing_ = false;
  emit RowColChange();
}

}  // namespace kv
