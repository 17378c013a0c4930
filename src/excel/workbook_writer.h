#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <string_view>
#include <vector>

#include "store/file_ops.h"

namespace kv {

// Writes a new .xlsx workbook sheet by sheet, row by row, in constant memory. Numbers are written
// as numbers, text as text, null as an empty cell. The file appears at `path` only when Close()
// succeeds (an existing file is replaced then); on any failure it throws ExcelError naming the
// file and leaves what was there before.
class WorkbookWriter {
 public:
  explicit WorkbookWriter(const QString& path, FileOps& ops = SystemFileOps());
  ~WorkbookWriter();
  WorkbookWriter(const WorkbookWriter&) = delete;
  WorkbookWriter& operator=(const WorkbookWriter&) = delete;

  // Starts a sheet and writes its header row.
  void AddSheet(const QString& name, const QStringList& headers);
  // Starts a result sheet made to be printed: `title` alone in the first row, then the header
  // row in bold, frozen; printed landscape on A4, fitted to the page width, the header row
  // repeated on every page.
  void AddPrintedSheet(const QString& name, const QString& title, const QStringList& headers);
  void WriteRow(const QVariantList& values);
  // A row cell by cell, for loops over many rows: cells of the current row in any order, then
  // EndRow(). An empty text writes nothing.
  void WriteNumber(int column, double value);
  void WriteInteger(int column, qint64 value);
  void WriteText(int column, std::string_view utf8);
  void EndRow();
  // Keeps the header row of the current sheet in view while scrolling.
  void FreezeHeader();
  // Writes cells as text exactly as given (a grid's displayed texts).
  void WriteTextRow(const QStringList& texts);

  // A live column chart over cells of the current sheet (rows and columns from 0; row 0 is the
  // header, wherever the sheet put it): one series per value column, named by its header cell, over
  // the categories of `categoryColumn` in rows firstRow..lastRow. Its top left corner sits at the
  // anchor cell.
  struct ColumnChart {
    QString title;
    QString categoryTitle;
    QString valueTitle;
    int categoryColumn = 0;
    QList<int> valueColumns;
    int firstRow = 1;
    int lastRow = 1;
    int anchorRow = 0;
    int anchorColumn = 0;
  };
  void AddColumnChart(const ColumnChart& chart);
  // Completes the workbook and puts it at `path`: Finish() then Commit().
  void Close();
  // Close() in two steps, for files that replace their targets together: Finish() completes the
  // workbook in its temporary file without touching `path`, Commit() renames it into place. A
  // writer destroyed before Commit() removes its temporary file.
  void Finish();
  void Commit();
  // Commit() of several finished workbooks as one (AtomicFile::CommitTogether): either every
  // target holds its new workbook or every target is as it was; ExcelError names the file that
  // blocked it.
  static void CommitTogether(const std::vector<WorkbookWriter*>& writers,
                             FileOps& ops = SystemFileOps(), size_t* blocked = nullptr);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct SheetData {
  QString name;
  QStringList headers;
  QList<QVariantList> rows;
};

// One call for small workbooks.
void WriteWorkbook(const QString& path, const QList<SheetData>& sheets);

}  // namespace kv
