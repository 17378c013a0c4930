#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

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
  void WriteRow(const QVariantList& values);
  // Writes cells as text exactly as given (a grid's displayed texts).
  void WriteTextRow(const QStringList& texts);
  void Close();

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
