// The cells a workbook reader finds, gathered into a sheet's used range within the limits.
#pragma once

#include <QVariant>
#include <deque>

#include "excel/workbook_reader.h"

namespace kv {

// The spreadsheet's own limits.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr qint64 kMaxCellChars = 32767;

// A spreadsheet serial number (days since 1899-12-30) as the date, with its time when it has one.
QVariant SerialToDate(double serial);

// Collects the cells present, sparsely, and gives the used range at the end. The rectangle is
// laid out only when it is not far larger than the cells in it, so a workbook naming a far
// corner (A1 and XFD1048576) cannot ask for a huge grid of nothing.
class CellCollector {
 public:
  explicit CellCollector(const WorkbookReader& reader) : reader_(reader) {}

  void Put(int row, int col, QVariant value) {
    if (row < 0 || col < 0) return;
    lastAnyRow_ = std::max(lastAnyRow_, row);
    // An empty cell (formatting only) widens the used rows but is not kept.
    if (value.isNull()) return;
    if (!cells_.empty() &&
        (cells_.back().row > row || (cells_.back().row == row && cells_.back().col >= col)))
      sorted_ = false;
    cells_.push_back({row, col, std::move(value)});
    minRow_ = std::min(minRow_, row);
    maxRow_ = std::max(maxRow_, row);
    minCol_ = std::min(minCol_, col);
    maxCol_ = std::max(maxCol_, col);
  }

  SheetCells Take(const QString& name) {
    SheetCells out;
    out.name = name;
    if (cells_.empty()) {
      out.usedRowCount = lastAnyRow_ >= 0 ? 1 : 0;
      return out;
    }
    if (!sorted_) {
      // A cell listed twice keeps its last value.
      std::stable_sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
      });
    }
    out.firstRow = minRow_;
    out.firstColumn = minCol_;
    out.columnCount = maxCol_ - minCol_ + 1;
    out.usedRowCount = std::max(maxRow_, lastAnyRow_) - out.firstRow + 1;
    const qint64 rowCount = qint64(maxRow_) - minRow_ + 1;
    const qint64 grid = rowCount * out.columnCount;
    if (grid > qint64(cells_.size()) * 8 + (qint64(1) << 20)) {
      reader_.TooLarge(QStringLiteral("工作表“%1”的单元格分散在 %2 行 × %3 列的范围里，"
                                      "远大于其中的 %4 个单元格。")
                           .arg(name)
                           .arg(rowCount)
                           .arg(out.columnCount)
                           .arg(cells_.size()));
    }
    out.rows.assign(size_t(rowCount), QVariantList());
    for (auto& r : out.rows) r.resize(out.columnCount);
    for (Cell& c : cells_) {
      out.rows[size_t(c.row - minRow_)][c.col - minCol_] = std::move(c.value);
    }
    cells_.clear();
    return out;
  }

 private:
  struct Cell {
    int row;
    int col;
    QVariant value;
  };
  const WorkbookReader& reader_;
  std::deque<Cell> cells_;  // grows without moving the cells already read
  int minRow_ = INT_MAX;
  int maxRow_ = -1;
  int minCol_ = INT_MAX;
  int maxCol_ = -1;
  int lastAnyRow_ = -1;
  bool sorted_ = true;
};

}  // namespace kv
