// Gathering a sheet's cells into its rows within the limits; serial numbers as dates.
#include "excel/cell_collector.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace kv {

QVariant SerialToDate(double serial) {
  if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return serial;
  const double days = std::floor(serial);
  const QDate date = QDate(1899, 12, 30).addDays(qint64(days));
  const qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
  if (ms == 0) return date;
  return QDateTime(date, QTime(0, 0).addMSecs(int(std::min<qint64>(ms, 86399999))));
}

// True for a number format that shows a date or a time: the built-in ones, or a format code

namespace {

// Slots allowed beyond 8 per cell: a million, so that a sparse but honest sheet always fits.
constexpr qint64 kSpareSlots = qint64(1) << 20;

}  // namespace

void CellCollector::Scattered(qint64 rowCount, qint64 columnCount) const {
  reader_.TooLarge(QStringLiteral("工作表“%1”的单元格分散在 %2 行 × %3 列的范围里，"
                                  "远大于其中的 %4 个单元格。")
                       .arg(sheetName_)
                       .arg(rowCount)
                       .arg(columnCount)
                       .arg(values_));
}

void CellCollector::CheckSlots() const {
  if (slots_ > values_ * 8 + kSpareSlots)
    Scattered(qint64(rows_.size()), qint64(lastCol_) - firstCol_ + 1);
}

void CellCollector::Put(int row, int col, QVariant value) {
  if (row < 0 || col < 0) return;
  lastAnyRow_ = std::max(lastAnyRow_, row);
  // An empty cell (formatting only) widens the used rows but is not kept.
  if (value.isNull()) return;
  if (rows_.empty()) {
    firstRow_ = row;
    firstCol_ = col;
  }
  if (row < firstRow_) {
    rows_.insert(rows_.begin(), size_t(firstRow_ - row), QVariantList());
    firstRow_ = row;
  }
  if (col < firstCol_) {
    // Rare (a sheet whose rows start further left below): every row so far moves right.
    const int shift = firstCol_ - col;
    for (QVariantList& r : rows_) {
      if (r.isEmpty()) continue;
      r.insert(0, shift, QVariant());
      slots_ += shift;
    }
    firstCol_ = col;
    CheckSlots();
  }
  const size_t at = size_t(row - firstRow_);
  if (at >= rows_.size()) rows_.resize(at + 1);
  QVariantList& r = rows_[at];
  const qsizetype i = col - firstCol_;
  if (i >= r.size()) {
    // Grown by doubling, so a wide row filled cell by cell is not copied again at every cell.
    if (i >= r.capacity()) r.reserve(std::max<qsizetype>(i + 1, r.capacity() * 2));
    slots_ += i + 1 - r.size();
    r.resize(i + 1);
    CheckSlots();
  }
  if (r[i].isNull()) ++values_;
  r[i] = std::move(value);
  lastCol_ = std::max(lastCol_, col);
}

SheetCells CellCollector::Take() {
  SheetCells out;
  out.name = sheetName_;
  if (values_ == 0) {
    out.usedRowCount = lastAnyRow_ >= 0 ? 1 : 0;
    return out;
  }
  out.firstRow = firstRow_;
  out.firstColumn = firstCol_;
  out.columnCount = lastCol_ - firstCol_ + 1;
  const int lastRow = firstRow_ + int(rows_.size()) - 1;
  out.usedRowCount = std::max(lastRow, lastAnyRow_) - firstRow_ + 1;
  const qint64 grid = qint64(rows_.size()) * out.columnCount;
  if (grid > values_ * 8 + kSpareSlots) Scattered(qint64(rows_.size()), out.columnCount);
  out.rows.reserve(rows_.size());
  while (!rows_.empty()) {
    QVariantList& r = rows_.front();
    r.resize(out.columnCount);
    if (r.capacity() > out.columnCount) r.squeeze();
    out.rows.push_back(std::move(r));
    rows_.pop_front();  // the deque gives back its blocks as the rows move out
  }
  slots_ = values_ = 0;
  return out;
}

}  // namespace kv
