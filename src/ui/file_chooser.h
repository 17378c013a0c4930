#pragma once

#include <QString>

namespace kv {

// The filter of every dialog that opens a workbook to read.
inline const QString kOpenWorkbookFilter = QStringLiteral("Excel 工作簿 (*.xlsx *.xls)");

// Open, save and folder dialogs. Every call gives an empty path when the user cancels.
class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // `filter` in Qt form: "Excel 工作簿 (*.xlsx *.xls)".
  virtual QString OpenFile(const QString& title, const QString& defaultName,
                           const QString& filter) = 0;
  virtual QString SaveFile(const QString& title, const QString& defaultName,
                           const QString& filter) = 0;
  virtual QString Folder(const QString& title) = 0;
};

}  // namespace kv
