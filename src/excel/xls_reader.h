// The reader of legacy .xls workbooks.
#pragma once

#include <QString>
#include <memory>

#include "excel/workbook_reader.h"

namespace kv {

// Opens an Excel 97-2003 workbook through FreeXL.
std::unique_ptr<WorkbookReader> OpenXlsWorkbook(const QString& path);

}  // namespace kv
