/*
 * Writes small workbooks with WorkbookWriter and reads the chart and drawing parts back as text to
 * check column charts. The tests cover a single chart built from explicit column indices, and the
 * per-subject school charts that AddSchoolQualityCharts derives from the header names and each
 * row's subject. They also check that charting is refused when a rate column is missing. Each
 * check looks for the quoted sheet ranges and the anchor cells in the XML.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <QFile>
#include <QTemporaryDir>

#include "excel/excel_error.h"
#include "excel/excel_test_support.h"
#include "excel/quality_chart.h"
#include "excel/workbook_writer.h"

namespace kv::test {
namespace {

TEST(WorkbookChart, AColumnChartBesideTheDataReadsItsCells) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("质量.xlsx"));
  WorkbookWriter w(path);
  w.AddSheet(QStringLiteral("学校"), {"学校", "科目", "平均分", "优秀率", "及格率"});
  w.WriteRow({"一中", "语文", 98.5, 40.0, 80.0});
  w.WriteRow({"二中", "语文", 77.25, 12.5, 62.5});
  // The apostrophe is only cell data; what gets quoted in the ranges is the sheet name.
  w.WriteRow({"育'才", "语文", 80.0, 20.0, 70.0});
  // Column indices are zero-based: category 0 is A and values 2, 3 and 4 are C, D and E. Data rows
  // 1 to 3 become sheet rows 2 to 4, as the checked ranges show, and the anchor column 6 is G.
  w.AddColumnChart({QStringLiteral("语文 各校平均分、优秀率、及格率"),
                    QStringLiteral("学校"),
                    QStringLiteral("分数、百分率"),
                    0,
                    {2, 3, 4},
                    1,
                    3,
                    0,
                    6});
  w.Close();

  // The data reads back as before.
  const auto rows = SheetTexts(path, QStringLiteral("学校"));
  ASSERT_EQ(rows.size(), 4);
  // Numbers read back without trailing zeros, so 80.0 becomes 80.
  EXPECT_EQ(rows[3], (QStringList{"育'才", "语文", "80", "20", "70"}));

  const QString chart = PartText(path, "xl/charts/chart1.xml");
  ASSERT_FALSE(chart.isEmpty());
  EXPECT_TRUE(chart.contains(QStringLiteral("<c:barDir val=\"col\"/>")));
  // Besides the data ranges, the header cells of the first and last value columns are referenced.
  for (const char* range : {"'学校'!$A$2:$A$4", "'学校'!$C$2:$C$4", "'学校'!$D$2:$D$4",
                            "'学校'!$E$2:$E$4", "'学校'!$C$1", "'学校'!$E$1"}) {
    EXPECT_TRUE(chart.contains(QString::fromUtf8(range))) << range;
  }
  EXPECT_TRUE(chart.contains(QStringLiteral("语文 各校平均分、优秀率、及格率")));
  // Anchored at G1, beside the five data columns.
  const QString drawing = PartText(path, "xl/drawings/drawing1.xml");
  EXPECT_TRUE(
      drawing.contains(QStringLiteral("<xdr:col>6</xdr:col><xdr:colOff>0</xdr:colOff>"
                                      "<xdr:row>0</xdr:row>")));
}

TEST(WorkbookChart, OneQualityChartPerSubjectBesideItsSchools) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("学科质量分析表.xlsx"));
  const QStringList headers = {"范围", "学校", "科目", "平均分", "优秀率", "良好率", "及格率"};
  WorkbookWriter w(path);
  w.AddSheet(QStringLiteral("学校"), headers);
  const QList<QVariantList> rows = {{"学校", "一中", "语文", 98.5, 40.0, 60.0, 80.0},
                                    {"学校", "二中", "语文", 77.25, 12.5, 30.0, 62.5},
                                    {"学校", "三中", "语文", 80.0, 20.0, 35.0, 70.0},
                                    {"学校", "一中", "数学", 60.0, 10.0, 20.0, 50.0},
                                    {"学校", "二中", "数学", 70.0, 15.0, 25.0, 55.0}};
  // The row subjects split the data into one block per subject: 语文 on rows 2 to 4, 数学 on rows 5 to
  // 6.
  QStringList subjects;
  for (const auto& r : rows) {
    w.WriteRow(r);
    subjects << r[2].toString();
  }
  AddSchoolQualityCharts(w, headers, subjects);
  w.Close();

  const QString first = PartText(path, "xl/charts/chart1.xml");
  const QString second = PartText(path, "xl/charts/chart2.xml");
  EXPECT_TRUE(first.contains(QStringLiteral("语文 各校平均分、优秀率、及格率")));
  EXPECT_TRUE(first.contains(QStringLiteral("'学校'!$B$2:$B$4")));
  EXPECT_TRUE(first.contains(QStringLiteral("'学校'!$G$2:$G$4")));  // 及格率, past 良好率
  // The 良好率 column, F, is not charted.
  EXPECT_FALSE(first.contains(QStringLiteral("'学校'!$F$")));
  EXPECT_TRUE(second.contains(QStringLiteral("数学 各校平均分、优秀率、及格率")));
  EXPECT_TRUE(second.contains(QStringLiteral("'学校'!$D$5:$D$6")));
  // Two subjects give two charts and no third.
  EXPECT_TRUE(PartText(path, "xl/charts/chart3.xml").isEmpty());
  // Right of the seven data columns; the second chart is moved below the first.
  const QString drawing = PartText(path, "xl/drawings/drawing1.xml");
  // The seven data columns fill A to G, so column index 8 (I) leaves H empty. The first chart
  // starts at row 1 and the second 16 rows lower.
  EXPECT_TRUE(
      drawing.contains(QStringLiteral("<xdr:col>8</xdr:col><xdr:colOff>0</xdr:colOff>"
                                      "<xdr:row>1</xdr:row>")));
  EXPECT_TRUE(
      drawing.contains(QStringLiteral("<xdr:col>8</xdr:col><xdr:colOff>0</xdr:colOff>"
                                      "<xdr:row>17</xdr:row>")));
}

TEST(WorkbookChart, AQualitySheetWithoutTheRatesIsRefused) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("x.xlsx"));
  WorkbookWriter w(path);
  w.AddSheet(QStringLiteral("学校"), {"学校", "科目", "平均分"});
  w.WriteRow({"一中", "语文", 90.0});
  try {
    AddSchoolQualityCharts(w, {"学校", "科目", "平均分"}, {"语文"});
    // Reached only if no ExcelError was thrown, which fails the test.
    ADD_FAILURE();
  } catch (const ExcelError& e) {
    EXPECT_EQ(e.text(), QStringLiteral("无法添加图表：缺少“优秀率”列。"));
  }
}

}  // namespace
}  // namespace kv::test
