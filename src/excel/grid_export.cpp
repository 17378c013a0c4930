/*
 * Writes a grid's headers and rows to a workbook through WorkbookWriter, either in a new temporary
 * folder to be opened at once or at a chosen path under a printed title, and hands a finished
 * workbook to the desktop. Each writer adds its single sheet before any row and is closed after
 * the last one.
 */
#include "excel/grid_export.h"

#include <QDir>
#include <QTemporaryDir>

#include "excel/workbook_writer.h"
#include "ui/opener.h"
#include "ui/prompter.h"

namespace kv {

QString WriteGridToTempWorkbook(const QStringList& headers, const QList<QVariantList>& rows,
                                const QString& fileName) {
  // The folder stays: the desktop's spreadsheet program opens the file after we return.
  QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("kevomar-XXXXXX")));
  dir.setAutoRemove(false);
  const QString path = dir.filePath(fileName);
  WorkbookWriter writer(path);
  writer.AddSheet(QStringLiteral("Sheet1"), headers);
  for (const QVariantList& row : rows) writer.WriteRow(row);
  writer.Close();
  return path;
}

void WriteGridWorkbook(const QString& path, const QString& title, const QStringList& headers,
                       const QList<QVariantList>& rows) {
  WorkbookWriter writer(path);
  writer.AddPrintedSheet(QStringLiteral("Sheet1"), title, headers);
  for (const QVariantList& row : rows) writer.WriteRow(row);
  writer.Close();
}

// The success message comes before the open is tried; only a failed open adds the warning that
// gives the path.
void HandWorkbookToDesktop(const QString& path, Prompter& prompter, Opener& opener) {
  prompter.Ask({QStringLiteral("导出成功！请到Excel中进一步操作！"), Message::Icon::None,
                Message::Buttons::Ok, QString()});
  if (!opener.Open(path)) {
    prompter.Warn(QStringLiteral("没有找到可以打开工作簿的程序，导出的工作簿保存在：\r\n") + path);
  }
}

}  // namespace kv
