#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "excel/one_key_export.h"
#include "store/file_ops.h"

namespace kv {

class Store;
class Prompter;
class FileChooser;
class Opener;
class WorkbookWriter;

// The name of a spreadsheet version from its version text ("11.0" -> "2003"); nullopt stands for
// "no spreadsheet program could be asked".
QString GetInstalledOfficeVersion(const std::optional<QString>& versionText);

// ---- Writing, without questions. Each returns false (and writes nothing) when a source table is
// missing or has no rows; a file that cannot be written throws ExcelError. An existing file at
// `path` is replaced only once the new one is complete.

// One sheet `sheetName` holding every column and row of `table`.
bool WriteTableWorkbook(Store& store, const QString& path, const QString& table,
                        const QString& sheetName);
// One sheet per subject, named by it, holding the subject's rows of `table` without its first
// column (序号).
bool WriteBySubjectWorkbook(Store& store, const QString& path, const QString& table);
// One sheet per subject, named by it, holding the table named subject + `suffix`.
bool WriteSubjectTablesWorkbook(Store& store, const QString& path, const QString& suffix);
// True for the tables exported one sheet per subject without 序号: Xllyfb, Bllyfb, Jllyfb.
bool IsBySubjectTable(const QString& table);

// ---- The menu entries: the "没有可导出的数据！" checks, the save dialog, the overwrite question,
// the file and the success message.
void ExportTableToExcel(Store& store, Prompter& prompter, FileChooser& files, const QString& table,
                        const QString& sheet, const QString& title);
void ExportSubjectTablesToExcel(Store& store, Prompter& prompter, FileChooser& files,
                                const QString& suffix);
void ExportBySubjectToExcel(Store& store, Prompter& prompter, FileChooser& files,
                            const QString& table, const QString& title);

// The save dialog of a workbook ("请选择要保存Excel文件的位置！", `stem`.xlsx proposed, .xlsx added
// to a name without extension) and the overwrite question; empty when the user gave up.
QString AskWorkbookPath(Prompter& prompter, FileChooser& files, const QString& stem);

// ---- Blank entry workbook.

// Writes the three header-only sheets for the current subjects.
void WriteBlankWorkbook(Store& store, const QString& path);
enum class BlankOutcome { NoSubjects, Cancelled, Written, Failed };
// The menu entry; NoSubjects lets the caller offer the subject setup.
BlankOutcome CreateBlankWorkbook(Store& store, Prompter& prompter, FileChooser& files);

}  // namespace kv
