#include "excel/quality_chart.h"

#include <algorithm>

#include "excel/excel_error.h"

namespace kv {

void AddSchoolQualityCharts(WorkbookWriter& writer, const QStringList& headers,
                            const QStringList& rowSubjects) {
  const QStringList needed = {QStringLiteral("学校"), QStringLiteral("平均分"),
                              QStringLiteral("优秀率"), QStringLiteral("及格率")};
  for (const QString& column : needed) {
    if (!headers.contains(column)) {
      throw ExcelError(QStringLiteral("无法添加图表：缺少“%1”列。").arg(column));
    }
  }
  // A chart is about 15 rows high; charts of short subjects are moved down so none overlap.
  constexpr int kChartRows = 16;
  int nextFree = 0;
  for (int first = 0; first < rowSubjects.size();) {
    int last = first;
    while (last + 1 < rowSubjects.size() && rowSubjects[last + 1] == rowSubjects[first]) ++last;
    WorkbookWriter::ColumnChart chart;
    chart.title = QStringLiteral("%1 各校平均分、优秀率、及格率").arg(rowSubjects[first]);
    chart.categoryTitle = QStringLiteral("学校");
    chart.valueTitle = QStringLiteral("平均分（分）、优秀率与及格率（%）");
    chart.categoryColumn = int(headers.indexOf(needed[0]));
    for (int i = 1; i < needed.size(); ++i) chart.valueColumns << int(headers.indexOf(needed[i]));
    // Sheet rows: the header is row 0, data row i is sheet row i + 1.
    chart.firstRow = first + 1;
    chart.lastRow = last + 1;
    chart.anchorRow = std::max(first + 1, nextFree);
    chart.anchorColumn = int(headers.size()) + 1;
    writer.AddColumnChart(chart);
    nextFree = chart.anchorRow + kChartRows;
    first = last + 1;
  }
}

}  // namespace kv
