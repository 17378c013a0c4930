#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kv {

class Opener;
class Prompter;

// Writes headers and rows (a grid's values as the store gave them: numbers become number cells a
// spreadsheet can sum, text stays text, null an empty cell) to a new workbook in a fresh temporary
// folder and returns its path. Throws ExcelError when it cannot be written.
QString WriteGridToTempWorkbook(const QStringList& headers, const QList<QVariantList>& rows,
                                const QString& fileName);

// Writes headers and rows to `path` as a result sheet made to be printed: `title` in the row above
// the header (WorkbookWriter::AddPrintedSheet). Throws ExcelError when it cannot be written; what
// was at `path` stays then.
void WriteGridWorkbook(const QString& path, const QString& title, const QStringList& headers,
                       const QList<QVariantList>& rows);

// Tells the user the grid was exported and hands the workbook to the desktop's spreadsheet
// program; when nothing opens it, a second message names the file's path.
void HandWorkbookToDesktop(const QString& path, Prompter& prompter, Opener& opener);

}  // namespace kv
