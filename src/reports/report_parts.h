#pragma once

// The pieces every report kind shares; internal to the reports library.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "reports/report_content.h"

namespace kv::report_parts {

extern const QString kNoLines;
extern const QString kNoProgress;

// The rows of `rows` for which `keep` holds.
template <typename Keep>
std::vector<int> Where(const std::vector<int>& rows, Keep keep) {
  std::vector<int> out;
  for (int r : rows) {
    if (keep(r)) out.push_back(r);
  }
  return out;
}

std::vector<int> AllRows(const LoadedTable& t);
// A report table of the chosen rows and columns; `headers` renames them where given.
ReportTable TableOf(const LoadedTable& t, const std::vector<int>& rows, const QStringList& columns,
                    const QStringList& headers = {});
// The first row of `rows` with `column` equal to `value`; -1 when none.
int Find(const LoadedTable& t, const std::vector<int>& rows, const QString& column,
         const QString& value);
std::vector<int> WithValue(const LoadedTable& t, const std::vector<int>& rows,
                           const QString& column, const QString& value);

// A document with its title block.
ReportDocument Start(const ReportSource& source, const QString& title, const QString& scope);
// The closing line: the rules every figure of the report follows.
QString Rules(const ReportSource& source, bool usedLines, bool usedProgress);

void AddChart(ReportDocument& doc, const ChartRecorder& charts, const ChartContent& content);
// The distribution of one subject's scores of the students in `members` against the area.
DistributionData Distribution(const ReportSource& source, int subject, const QString& name,
                              const std::function<bool(int row)>& member);
// 1 + the number of rows whose 平均分 is strictly higher: the position among `rows`.
QStringList Positions(const LoadedTable& t, const std::vector<int>& rows);

QString QualityText(const ReportSource& source, const QString& scope, const QString& school,
                    const QString& cls, const QString& teacher, const QString& subject,
                    const QString& column);
QStringList RowTexts(const LoadedTable& t, int row, const QStringList& columns);
void NoStudents(ReportDocument& doc);

// The 上线 rows of one 范围 and 总分, optionally of one school.
void LinesSection(ReportDocument& doc, const ReportSource& source, const QString& scope,
                  const QString& school, bool& used);
void ProgressSection(ReportDocument& doc, const ReportSource& source, const QStringList& scopes,
                     const QString& school, bool& used);

}  // namespace kv::report_parts
