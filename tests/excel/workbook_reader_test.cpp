#include "excel/workbook_reader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "excel/excel_error.h"
#include "excel/workbook_writer.h"
#include "excel_test_support.h"

namespace kv::test {
namespace {

class SampleWorkbook : public ::testing::TestWithParam<const char*> {
 protected:
  QString Path() const { return FixturePath(QString::fromLatin1(GetParam())); }
};

TEST_P(SampleWorkbook, ListsSheetsInWorkbookOrderWithChineseNames) {
  EXPECT_EQ(SheetNames(Path()), (QStringList{"科目设置表", "班级信息表", "分数录入表", "杂项"}));
}

TEST_P(SampleWorkbook, KeepsTextNumbersBlanksAndNumberTypes) {
  const SheetCells s = WorkbookReader::Open(Path())->ReadSheet(QStringLiteral("分数录入表"));
  ASSERT_EQ(s.RowCount(), 5);
  ASSERT_EQ(s.columnCount, 6);
  EXPECT_EQ(s.firstRow, 0);
  EXPECT_EQ(s.firstColumn, 0);
  EXPECT_EQ(s.rows[1][4].typeId(), QMetaType::Double);
  EXPECT_EQ(s.rows[1][4].toDouble(), 101.5);
  // A score stored as text stays text; a name keeps its blanks; an exam number typed as a number
  // is a number.
  EXPECT_EQ(s.rows[2][4].typeId(), QMetaType::QString);
  EXPECT_EQ(s.rows[2][4].toString(), QStringLiteral("88"));
  EXPECT_EQ(s.rows[2][3].toString(), QStringLiteral(" 陈二 "));
  EXPECT_EQ(s.rows[3][2].typeId(), QMetaType::Double);
  EXPECT_EQ(CellText(s.rows[3][2]), QStringLiteral("2024003"));
  EXPECT_EQ(CellText(s.rows[3][5]), QStringLiteral("97.5"));
}

TEST_P(SampleWorkbook, UsedRangePastA1WithEmptyCellsBlanksBooleanAndDate) {
  const SheetCells s = WorkbookReader::Open(Path())->ReadSheet(QStringLiteral("杂项"));
  EXPECT_EQ(s.firstRow, 2);
  EXPECT_EQ(s.firstColumn, 2);
  EXPECT_EQ(s.columnCount, 3);
  QList<QStringList> texts;
  for (const auto& r : s.rows) {
    QStringList row;
    for (const auto& c : r) row << CellText(c);
    texts << row;
  }
  // The boolean comes as TRUE (xlsx t="b") or 1 (a number with a boolean format), the date as
  // its serial number.
  ASSERT_EQ(texts.size(), 4);
  EXPECT_EQ(texts[0], (QStringList{"名称", "数值", "备注"}));
  EXPECT_EQ(texts[1], (QStringList{"甲", "12.25", ""}));
  EXPECT_TRUE(s.rows[1][2].isNull());
  EXPECT_TRUE(s.rows[2][0].isNull());
  EXPECT_EQ(texts[2][1], QStringLiteral("  "));
  EXPECT_TRUE(texts[2][2] == QLatin1String("1") || texts[2][2] == QLatin1String("TRUE"))
      << texts[2][2].toStdString();
  EXPECT_EQ(texts[3], (QStringList{"乙", "007", "45352"}));
}

TEST_P(SampleWorkbook, UnknownSheetNamesTheFile) {
  try {
    WorkbookReader::Open(Path())->ReadSheet(QStringLiteral("没有"));
    FAIL();
  } catch (const ExcelError& e) {
    EXPECT_TRUE(e.text().contains(Path()));
    EXPECT_TRUE(e.text().contains(QStringLiteral("没有名为“没有”的工作表")));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, SampleWorkbook, ::testing::Values("sample.xlsx", "sample.xls"));

TEST(WorkbookReader, HandMadeXlsxInlineStringsBooleansFormulasAndRowsWithoutReferences) {
  const QString path = FixturePath(QStringLiteral("handmade.xlsx"));
  // The chart sheet has no cells and is not offered.
  EXPECT_EQ(SheetNames(path), (QStringList{"手写", "只有格式"}));
  const SheetCells s = WorkbookReader::Open(path)->ReadSheet(QStringLiteral("手写"));
  ASSERT_EQ(s.RowCount(), 2);
  ASSERT_EQ(s.columnCount, 3);
  EXPECT_EQ(s.rows[0][0].toString(), QStringLiteral("内联"));
  EXPECT_EQ(s.rows[0][1].toString(), QStringLiteral("语文 "));  // runs joined, phonetic left out
  EXPECT_EQ(s.rows[0][2].typeId(), QMetaType::Bool);
  EXPECT_EQ(CellText(s.rows[0][2]), QStringLiteral("TRUE"));
  EXPECT_EQ(s.rows[1][0].toDouble(), 3.5);
  EXPECT_EQ(s.rows[1][1].toString(), QStringLiteral("3.5x"));
  EXPECT_TRUE(s.rows[1][2].isNull());
  // Formatted empty cells (Z2, B9) widen the used rows, not the cells kept.
  EXPECT_EQ(s.usedRowCount, 9);
}

TEST(WorkbookReader, ReadsBackWhatTheWriterWrote) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("回写.xlsx"));
  WriteWorkbook(
      path, {{QStringLiteral("表一"), {"甲", "乙", "丙"}, {{1, "x", QVariant()}, {2.5, " y ", 3}}},
             {QStringLiteral("表二"), {"单"}, {}}});
  EXPECT_EQ(SheetNames(path), (QStringList{"表一", "表二"}));
  EXPECT_EQ(SheetTexts(path, QStringLiteral("表一")),
            (QList<QStringList>{{"甲", "乙", "丙"}, {"1", "x", ""}, {"2.5", " y ", "3"}}));
  EXPECT_EQ(SheetTexts(path, QStringLiteral("表二")), QList<QStringList>{{"单"}});
}

TEST(WorkbookReader, FilledRowCountDropsTrailingEmptyRows) {
  SheetCells s;
  s.columnCount = 2;
  s.rows = {{1, 2},
            {QVariant(), QVariant()},
            {3, QVariant()},
            {QVariant(), QVariant()},
            {QVariant(), QVariant()}};
  EXPECT_EQ(s.FilledRowCount(), 3);
}

TEST(WorkbookReader, UnreadableFilesGiveAMessageNamingTheFile) {
  QTemporaryDir dir;
  auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  };
  QFile sample(FixturePath(QStringLiteral("sample.xlsx")));
  ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
  const QByteArray xlsx = sample.readAll();
  QFile legacy(FixturePath(QStringLiteral("sample.xls")));
  ASSERT_TRUE(legacy.open(QIODevice::ReadOnly));
  const QByteArray xls = legacy.readAll();
  const QStringList paths = {
      dir.filePath(QStringLiteral("没有这个文件.xlsx")),
      write(QStringLiteral("文本.xlsx"), "学校,班级\n一中,一班\n"),
      write(QStringLiteral("空.xls"), QByteArray()),
      write(QStringLiteral("截断.xlsx"), xlsx.left(xlsx.size() / 2)),
      write(QStringLiteral("截断.xls"), xls.left(1200)),
      write(QStringLiteral("假压缩.xlsx"), QByteArray("PK\x03\x04", 4) + QByteArray(300, 'x')),
  };
  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    try {
      auto reader = WorkbookReader::Open(path);
      for (const QString& sheet : reader->SheetNames()) reader->ReadSheet(sheet);
      FAIL() << "read without complaint";
    } catch (const ExcelError& e) {
      EXPECT_TRUE(
          e.text().startsWith(QStringLiteral("无法读取工作簿“") + path + QStringLiteral("”：")))
          << e.what();
    }
  }
}

}  // namespace
}  // namespace kv::test
