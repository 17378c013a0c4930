// The reader of .xlsx workbooks.
#pragma once

#include <QString>
#include <memory>

#include "excel/workbook_reader.h"

namespace kv {

// Opens a zip-based workbook: its sheet list and date styles are read now, a sheet on demand.
std::unique_ptr<WorkbookReader> OpenXlsxWorkbook(const QString& path);

}  // namespace kv
