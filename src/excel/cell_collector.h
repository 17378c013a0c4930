// The cells a workbook reader finds, gathered into a sheet's used range within the limits.
#pragma once

#include <QVariant>
#include <QVariantList>
#include <deque>

#include "excel/workbook_reader.h"

namespace kv {

// The spreadsheet's own limits.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr qint64 kMaxCellChars = 32767;

// A spreadsheet serial number (days since 1899-12-30) as the date, with its time when it has one.
QVariant SerialToDate(double serial);

// Gathers the cells present straight into the rows the sheet will have, one copy of each cell:
// a row holds the cells from the leftmost column seen so far to its own last cell, and only rows
// from the first to the last with a value exist. Slots laid out for nothing are counted, so a
// workbook naming far corners (A1 and XFD1048576), or a far cell in every row, is refused as soon
// as they pass 8 per cell plus a million, long before the memory they would take.
class CellCollector {
 public:
  CellCollector(const WorkbookReader& reader, const QString& sheetName)
      : reader_(reader), sheetName_(sheetName) {}

  void Put(int row, int col, QVariant value);
  // Calls `f` with each cell that holds a value, to be changed in place.
  template <class F>
  void ForEachCell(F&& f) {
    for (QVariantList& r : rows_) {
      for (QVariant& v : r) {
        if (!v.isNull()) f(v);
      }
    }
  }
  // The rows laid out as the used range; the collector is empty afterwards.
  SheetCells Take();

 private:
  [[noreturn]] void Scattered(qint64 rowCount, qint64 columnCount) const;
  void CheckSlots() const;

  const WorkbookReader& reader_;
  QString sheetName_;
  std::deque<QVariantList> rows_;  // rows_[i] is sheet row firstRow_ + i, from column firstCol_
  int firstRow_ = -1;
  int firstCol_ = -1;
  int lastCol_ = -1;
  int lastAnyRow_ = -1;  // also rows of formatted empty cells
  qint64 slots_ = 0;     // cells laid out in rows_, with or without a value
  qint64 values_ = 0;    // cells with a value
};

}  // namespace kv
