// The area report: every subject of the whole area, school by school.
#include "reports/report_content.h"
#include "reports/report_parts.h"
#include "store/row_set.h"

namespace kv {

using namespace report_parts;

// Builds the whole-area report in order: the area's per-subject rates and, when analysed, quality
// figures; then, for each subject, a school comparison with its charts; then school totals, the
// score-line and progress sections, and finally the rules line.
ReportDocument AreaReport(const ReportSource& source, const ChartRecorder& charts) {
  ReportDocument doc = Start(source, QStringLiteral("全片报告"), QStringLiteral("全片"));
  // Both flags go to LinesSection and ProgressSection, which may set them, and then to Rules, so
  // the rules line follows what those sections used.
  bool usedLines = false, usedProgress = false;
  // An empty rank table does not stop the report; every section below is still built.
  if (source.totalRanks.Count() == 0) NoStudents(doc);

  doc.Heading(QStringLiteral("一、全片各科成绩"));
  ReportTable rates =
      TableOf(source.area, AllRows(source.area),
              {QStringLiteral("科目"), QStringLiteral("学生基数"), QStringLiteral("参评人数"),
               QStringLiteral("参考人数"), QStringLiteral("平均分"), QStringLiteral("优秀率"),
               QStringLiteral("及格率"), QStringLiteral("平均分排名")});
  rates.caption = QStringLiteral("两率一分");
  doc.Table(rates);
  if (source.quality.Present()) {
    // Only the quality rows whose 范围 is "全片" are kept, so school, class and teacher rows are left
    // out.
    ReportTable q =
        TableOf(source.quality,
                WithValue(source.quality, AllRows(source.quality), QStringLiteral("范围"),
                          QStringLiteral("全片")),
                {QStringLiteral("科目"), QStringLiteral("参考人数"), QStringLiteral("最高分"),
                 QStringLiteral("最低分"), QStringLiteral("平均分"), QStringLiteral("标准差"),
                 QStringLiteral("中位数"), QStringLiteral("良好率"), QStringLiteral("低分率"),
                 QStringLiteral("难度"), QStringLiteral("区分度")});
    q.caption = QStringLiteral("学科质量");
    doc.Table(q);
  } else {
    doc.Note(QStringLiteral(
        "（未进行学科质量分析：在“数据分析”中勾选学科质量分析后，本节列出标准差、难度等。）"));
  }

  doc.Heading(QStringLiteral("二、各校比较"));
  // Index i also selects schoolCharts[i] and boxplots[i], so both must be in the subjects' order
  // and hold at least as many entries as there are subjects.
  for (size_t i = 0; i < source.subjects.size(); ++i) {
    const QString subject = source.subjects[i].name;
    doc.Subheading(subject);
    const LoadedTable& x = source.schoolRates;
    const std::vector<int> rows = WithValue(x, AllRows(x), QStringLiteral("科目"), subject);
    ReportTable table;
    table.header = {QStringLiteral("学校"),   QStringLiteral("参考人数"), QStringLiteral("平均分"),
                    QStringLiteral("优秀率"), QStringLiteral("及格率"),   QStringLiteral("超均率"),
                    QStringLiteral("位次")};
    table.alignRight = {false, true, true, true, true, true, true};
    for (int r : rows) {
      const QString school = x.Text(r, QStringLiteral("学校"));
      // 超均率 comes from the quality results for this school and subject rather than from the rates
      // row, and 位次 is the rates row's 平均分排名.
      table.rows.push_back(
          RowTexts(x, r,
                   {QStringLiteral("学校"), QStringLiteral("参考人数"), QStringLiteral("平均分"),
                    QStringLiteral("优秀率"), QStringLiteral("及格率")})
          << QualityText(source, QStringLiteral("学校"), school, {}, {}, subject,
                         QStringLiteral("超均率"))
          << x.Text(r, QStringLiteral("平均分排名")));
    }
    table.caption = QStringLiteral("%1 各校成绩（按平均分排列）").arg(subject);
    doc.Table(table);
    // A chart is added only when it has schools, so a subject without school data gets its table
    // alone.
    if (!source.schoolCharts[i].schools.empty())
      AddChart(doc, charts, ChartContent(source.schoolCharts[i]));
    if (!source.boxplots[i].schools.empty())
      AddChart(doc, charts, ChartContent(source.boxplots[i]));
  }

  doc.Heading(QStringLiteral("三、各校总分平均分"));
  if (source.schoolTotals.Present()) {
    // The school totals are shown with all their stored columns, in stored order.
    doc.Table(TableOf(source.schoolTotals, AllRows(source.schoolTotals),
                      source.schoolTotals.rows->Columns()));
  } else {
    doc.Note(QStringLiteral("（未统计校总分平均分。）"));
  }
  LinesSection(doc, source, QStringLiteral("学校"), {}, usedLines);
  ProgressSection(doc, source, {QStringLiteral("学校")}, {}, usedProgress);
  doc.rulesLine = Rules(source, usedLines, usedProgress);
  return doc;
}

}  // namespace kv
