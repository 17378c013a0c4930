// The shared text table of an .xlsx workbook.
#pragma once

#include <QString>
#include <QStringList>

namespace kv {

class XlsxPackage;

// Every text of the table in order: one <si> per text, its <t> runs joined, phonetic runs left
// out. A missing part is an empty table.
QStringList ReadSharedStrings(XlsxPackage& package, const QString& entry);

}  // namespace kv
