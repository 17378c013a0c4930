#pragma once

#include <QString>

namespace kv {

// The filter of every dialog that opens a workbook to read.
inline const QString kOpenWorkbookFilter = QStringLiteral("Excel 工作簿 (*.xlsx *.xls)");

// What a dialog's file is for; each purpose starts in the folder last chosen for it.
enum class FilePurpose {
  Import,  // workbooks to import
  Export,  // exported workbooks, charts and their folders
  Backup,  // copies of the store: backup, restore, compact
};

// Open, save and folder dialogs. Every call gives an empty path when the user cancels.
class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // `filter` in Qt form: "Excel 工作簿 (*.xlsx *.xls)".
  virtual QString OpenFile(FilePurpose purpose, const QString& title, const QString& defaultName,
                           const QString& filter) = 0;
  virtual QString SaveFile(FilePurpose purpose, const QString& title, const QString& defaultName,
                           const QString& filter) = 0;
  virtual QString Folder(FilePurpose purpose, const QString& title) = 0;
};

}  // namespace kv
