#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace kv {

// The cells of one worksheet: the smallest rectangle holding every cell with a value, starting
// wherever that is (not necessarily A1). Cells are null (empty), double, bool, QDate, QDateTime or
// QTime (numbers shown as dates or times), or QString (kept exactly, blanks included).
struct SheetCells {
  QString name;
  int firstRow = 0;  // 0-based position of the rectangle in the sheet
  int firstColumn = 0;
  int columnCount = 0;
  std::vector<QVariantList> rows;  // each row has columnCount cells
  // Rows from the first row with a value to the last row the file lists, counting rows that hold
  // only formatted empty cells (the spreadsheet's own "used range").
  int usedRowCount = 0;

  int RowCount() const { return int(rows.size()); }
  // Rows of the used range after dropping trailing rows whose cells are all empty.
  int FilledRowCount() const;
};

// Reads .xlsx (zip + streamed XML) and legacy .xls (BIFF through FreeXL) workbooks. Every failure
// throws ExcelError whose text names the file; a damaged file never crashes the program.
class WorkbookReader {
 public:
  // Chooses the format by the file's content, not its name.
  static std::unique_ptr<WorkbookReader> Open(const QString& path);
  virtual ~WorkbookReader() = default;

  const QString& path() const { return path_; }
  // Sheet names in workbook order.
  virtual QStringList SheetNames() = 0;
  // The sheets a spreadsheet program shows (not hidden), in workbook order.
  virtual QStringList VisibleSheetNames() { return SheetNames(); }
  // Throws ExcelError when the workbook has no sheet of that name.
  virtual SheetCells ReadSheet(const QString& name) = 0;
  // Refuses the workbook as beyond the limits or damaged ("工作簿过大或已损坏：…").
  [[noreturn]] void TooLarge(const QString& why) const;
  // Refuses the workbook as unreadable ("无法读取工作簿“…”：…").
  [[noreturn]] void Fail(const QString& why) const;

 protected:
  explicit WorkbookReader(QString path) : path_(std::move(path)) {}

 private:
  QString path_;
};

// The message for a workbook past the reader's limits, naming the file.
QString TooLargeText(const QString& path, const QString& why);

// The text a cell is taken as: numbers in their shortest form, TRUE/FALSE, dates as
// yyyy-MM-dd, text as it is.
QString CellText(const QVariant& cell);

}  // namespace kv
