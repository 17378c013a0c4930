#pragma once

#include <QStringList>

#include "excel/workbook_writer.h"

namespace kv {

// For the school sheet of the subject quality workbook just written through `writer`: per
// subject, a live column chart of the schools' 平均分, 优秀率 and 及格率, placed to the right of
// the data beside that subject's rows. `headers` are the sheet's columns (学校, 科目, 平均分,
// 优秀率 and 及格率 among them) and `rowSubjects` the 科目 of each data row in written order; the
// rows of one subject are contiguous. Throws ExcelError when a column is missing.
void AddSchoolQualityCharts(WorkbookWriter& writer, const QStringList& headers,
                            const QStringList& rowSubjects);

}  // namespace kv
