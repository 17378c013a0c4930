// The shared text table of an .xlsx workbook.
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace kv {

class XlsxPackage;

struct SharedStrings {
  std::vector<QString> texts;  // the text of each number asked for, in the same order
  qint64 count = 0;            // texts in the whole table
};

// The texts numbered `wanted` (ascending, no repeats) of the table: one <si> per text, its <t>
// runs joined, phonetic runs left out. Only the texts asked for are kept, so memory follows the
// cells that use the table, not the table. A missing part is an empty table.
SharedStrings ReadSharedStrings(XlsxPackage& package, const QString& entry,
                                const std::vector<quint32>& wanted);

}  // namespace kv
