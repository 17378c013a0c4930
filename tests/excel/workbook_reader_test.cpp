/*
 * Tests the spreadsheet reader and writer against fixture workbooks and hand-built xlsx packages.
 * Each test either opens a file through WorkbookReader::Open and reads sheets into SheetCells, or
 * writes one with WorkbookWriter and reads it back. Valid input must keep cell types, positions
 * and text exactly. Broken input and input past the size limits must raise ExcelError with a
 * message that names the file. The OversizedWorkbook fixture writes each RawXlsx under a fresh
 * numbered name and returns only the reason line of the refusal.
 */
#include "excel/workbook_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "excel/excel_error.h"
#include "excel/workbook_writer.h"
#include "excel_test_support.h"
#include "raw_xlsx.h"

namespace kv::test {
namespace {

// Runs every test in the suite once per fixture name given in INSTANTIATE_TEST_SUITE_P, so the
// same expectations hold for the xlsx and the legacy xls copy of the sample.
class SampleWorkbook : public ::testing::TestWithParam<const char*> {
 protected:
  QString Path() const { return FixturePath(QString::fromLatin1(GetParam())); }
};

TEST_P(SampleWorkbook, ListsSheetsInWorkbookOrderWithChineseNames) {
  // Order must follow the workbook's own sheet order, not alphabetical order, and the names must
  // come back as the Chinese text.
  EXPECT_EQ(SheetNames(Path()), (QStringList{"科目设置表", "班级信息表", "分数录入表", "杂项"}));
}

TEST_P(SampleWorkbook, KeepsTextNumbersBlanksAndNumberTypes) {
  const SheetCells s = WorkbookReader::Open(Path())->ReadSheet(QStringLiteral("分数录入表"));
  // The row and column indices below are zero-based within the used range, which starts at A1 here
  // because firstRow and firstColumn are 0.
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
  // The cell is a Double, yet CellText prints it without a decimal part, so integral numbers read
  // back as plain digits.
  EXPECT_EQ(CellText(s.rows[3][2]), QStringLiteral("2024003"));
  EXPECT_EQ(CellText(s.rows[3][5]), QStringLiteral("97.5"));
}

TEST_P(SampleWorkbook, UsedRangePastA1WithEmptyCellsBlanksBooleanAndDate) {
  const SheetCells s = WorkbookReader::Open(Path())->ReadSheet(QStringLiteral("杂项"));
  // The used range on this sheet begins at C3, which gives zero-based row 2 and column 2. So
  // rows[0][0] below is cell C3, not A1.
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
  // Empty cells inside the range are null QVariants, while CellText of them is "" as in
  // texts[1][2]. Both forms are checked.
  EXPECT_TRUE(s.rows[1][2].isNull());
  EXPECT_TRUE(s.rows[2][0].isNull());
  EXPECT_EQ(texts[2][1], QStringLiteral("  "));
  EXPECT_TRUE(texts[2][2] == QLatin1String("1") || texts[2][2] == QLatin1String("TRUE"))
      << texts[2][2].toStdString();
  // The date cell is not converted: 45352 is the raw serial number the file stores.
  EXPECT_EQ(texts[3], (QStringList{"乙", "007", "45352"}));
}

TEST_P(SampleWorkbook, UnknownSheetNamesTheFile) {
  try {
    WorkbookReader::Open(Path())->ReadSheet(QStringLiteral("没有"));
    // Reaching this line means no exception was thrown, which fails the test.
    FAIL();
  } catch (const ExcelError& e) {
    EXPECT_TRUE(e.text().contains(Path()));
    EXPECT_TRUE(e.text().contains(QStringLiteral("没有名为“没有”的工作表")));
  }
}

// Both names resolve through FixturePath, so the two files must sit in the fixture directory.
INSTANTIATE_TEST_SUITE_P(Formats, SampleWorkbook, ::testing::Values("sample.xlsx", "sample.xls"));

TEST(WorkbookReader, HandMadeXlsxInlineStringsBooleansFormulasAndRowsWithoutReferences) {
  const QString path = FixturePath(QStringLiteral("handmade.xlsx"));
  // The chart sheet has no cells and is not offered.
  EXPECT_EQ(SheetNames(path), (QStringList{"手写", "只有格式"}));
  const SheetCells s = WorkbookReader::Open(path)->ReadSheet(QStringLiteral("手写"));
  // Only rows 1 and 2 hold values. Compare usedRowCount below, which also counts formatted empty
  // cells.
  ASSERT_EQ(s.RowCount(), 2);
  ASSERT_EQ(s.columnCount, 3);
  EXPECT_EQ(s.rows[0][0].toString(), QStringLiteral("内联"));
  // The trailing space is kept; the phonetic run's text must not appear in the joined value.
  EXPECT_EQ(s.rows[0][1].toString(), QStringLiteral("语文 "));  // runs joined, phonetic left out
  EXPECT_EQ(s.rows[0][2].typeId(), QMetaType::Bool);
  EXPECT_EQ(CellText(s.rows[0][2]), QStringLiteral("TRUE"));
  EXPECT_EQ(s.rows[1][0].toDouble(), 3.5);
  // A text that starts like a number stays text rather than being parsed as 3.5.
  EXPECT_EQ(s.rows[1][1].toString(), QStringLiteral("3.5x"));
  EXPECT_TRUE(s.rows[1][2].isNull());
  // Formatted empty cells (Z2, B9) widen the used rows, not the cells kept.
  EXPECT_EQ(s.usedRowCount, 9);
}

TEST(WorkbookReader, ReadsBackWhatTheWriterWrote) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("回写.xlsx"));
  // Each sheet is given as name, header, then data rows. The second sheet has a header and no
  // rows, and QVariant() stands for an empty cell.
  WriteWorkbook(
      path, {{QStringLiteral("表一"), {"甲", "乙", "丙"}, {{1, "x", QVariant()}, {2.5, " y ", 3}}},
             {QStringLiteral("表二"), {"单"}, {}}});
  EXPECT_EQ(SheetNames(path), (QStringList{"表一", "表二"}));
  EXPECT_EQ(SheetTexts(path, QStringLiteral("表一")),
            (QList<QStringList>{{"甲", "乙", "丙"}, {"1", "x", ""}, {"2.5", " y ", "3"}}));
  EXPECT_EQ(SheetTexts(path, QStringLiteral("表二")), QList<QStringList>{{"单"}});
}

TEST(WorkbookWriter, ColumnsFitTheirWidestCellWithTwoPlacesPerChineseCharacter) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("列宽.xlsx"));
  WorkbookWriter w(path);
  w.AddSheet(QStringLiteral("表"), {"a", "b", "c", "d", "e", "f", "g"});
  // The header is row 0 and this is row 1. The cell-by-cell calls below build row 2, which holds
  // columns 2, 4, 5 and 6 only.
  w.WriteRow({"学校名称", "abc", 1234.125, qint64(12345678901), QVariant(), QVariant(), "x"});
  // Cell by cell, as the exports write.
  w.WriteText(4, "\xC3\xA9\xE4\xB8\xAD\xE2\x85\xB0\xC3\xA9\xE4\xB8\xAD\xE2\x85\xB0");  // é中ⅰ twice
  w.WriteText(5, QString(40, QChar(0x4E2D)).toUtf8().toStdString());
  w.WriteText(6, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80");  // two characters outside the BMP
  // Column 2 of row 2 gets an integer through its own call; the read-back at the end expects it as
  // "7".
  w.WriteInteger(2, 7);
  w.EndRow();
  w.Close();
  const QString sheet = PartText(path, "xl/worksheets/sheet1.xml");
  // Widest cell + 2, at least 6 + 2, at most 60.
  const int widths[] = {10, 8, 10, 13, 10, 60, 10};
  for (int c = 0; c < 7; ++c) {
    // Each expected width appears in the XML with the fraction .7109375 appended, for example
    // width="10.7109375".
    const QString col =
        QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2.7109375\"").arg(c + 1).arg(widths[c]);
    // On failure the first 600 characters of the sheet XML are printed to show what the writer
    // produced.
    EXPECT_TRUE(sheet.contains(col)) << col.toStdString() << "\n" << sheet.left(600).toStdString();
  }
  EXPECT_EQ(SheetTexts(path, QStringLiteral("表"))[2][2], QStringLiteral("7"));
}

TEST(WorkbookReader, FilledRowCountDropsTrailingEmptyRows) {
  SheetCells s;
  s.columnCount = 2;
  s.rows = {{1, 2},
            {QVariant(), QVariant()},
            {3, QVariant()},
            {QVariant(), QVariant()},
            {QVariant(), QVariant()}};
  // Rows 4 and 5 are empty at the end and are dropped. Row 2 is empty but is followed by row 3, so
  // it still counts, giving 3.
  EXPECT_EQ(s.FilledRowCount(), 3);
}

TEST(WorkbookReader, UnreadableFilesGiveAMessageNamingTheFile) {
  QTemporaryDir dir;
  // Writes the bytes into the temporary directory and returns the full path, which the assertions
  // below expect inside the error text.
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
  // The cases are a missing file, comma-separated text under an xlsx name, an empty xls, the first
  // half of the sample xlsx, the first 1200 bytes of the sample xls, and a file that starts like a
  // zip archive but holds only filler.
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
      // Reading every sheet is part of the attempt, so a format that fails only while reading
      // sheet data is still caught.
      for (const QString& sheet : reader->SheetNames()) reader->ReadSheet(sheet);
      FAIL() << "read without complaint";
    } catch (const ExcelError& e) {
      // Every failure must use the same prefix: the fixed wording, the quoted path, then a colon
      // before the specific reason.
      EXPECT_TRUE(
          e.text().startsWith(QStringLiteral("无法读取工作簿“") + path + QStringLiteral("”：")))
          << e.what();
    }
  }
}

// Refusals of workbooks past the limits: each names the file and comes within seconds.
class OversizedWorkbook : public ::testing::Test {
 protected:
  QString Refusal(const RawXlsx& book) {
    // Each call gets its own numbered file name, so cases in one test never overwrite each other.
    const QString path = dir_.filePath(QStringLiteral("大%1.xlsx").arg(++n_));
    book.Write(path);
    try {
      auto reader = WorkbookReader::Open(path);
      for (const QString& sheet : reader->SheetNames()) reader->ReadSheet(sheet);
    } catch (const ExcelError& e) {
      EXPECT_TRUE(e.text().startsWith(QStringLiteral("工作簿过大或已损坏：") + path)) << e.what();
      // Drops the first line, which holds the prefix and path, and keeps only the reason that each
      // test compares.
      return e.text().mid(e.text().indexOf(u'\n')).trimmed();
    }
    // Control reaches here only when opening and reading every sheet raised nothing.
    ADD_FAILURE() << "read without complaint";
    return {};
  }
  QTemporaryDir dir_;
  int n_ = 0;
};

TEST_F(OversizedWorkbook, FarCornersAndPositionsPastTheSheetsLimits) {
  struct Case {
    const char* rows;
    const char* reason;
  };
  // The first case holds only 2 cells but spans A1 to XFD1048576, the whole sheet. The other cases
  // go one past the last column or the last row, and the last one gives a row number far beyond
  // any sheet.
  const Case cases[] = {
      {"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
       "<row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row>",
       "工作表“表”的单元格分散在 1048576 行 × 16384 列的范围里，远大于其中的 2 个单元格。"},
      {"<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", "单元格位置超出 1048576 行 × 16384 列。"},
      {"<row r=\"1048577\"><c><v>1</v></c></row>", "行号超出 1048576 行。"},
      {"<row><c r=\"A99999999999\"><v>1</v></c></row>", "单元格位置超出 1048576 行 × 16384 列。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    RawXlsx book;
    book.Sheet(c.rows);
    EXPECT_EQ(Refusal(book), QString::fromUtf8(c.reason));
  }
}

TEST_F(OversizedWorkbook, CellTextUpToTheSpreadsheetsLimit) {
  // 32767 characters is the largest text that must still read; the next string is one character
  // longer.
  const QByteArray limit(32767, 'x');
  const QByteArray past = QByteArray(32767, 'x') + "y";
  auto inlineCell = [](const QByteArray& text) {
    return "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
  };
  const QString why = QStringLiteral("有单元格的文本超过 32767 个字符。");
  RawXlsx fits;
  fits.Sheet(inlineCell(limit));
  const QString path = dir_.filePath(QStringLiteral("刚好.xlsx"));
  fits.Write(path);
  EXPECT_EQ(
      WorkbookReader::Open(path)->ReadSheet(QStringLiteral("表")).rows[0][0].toString().size(),
      32767);

  RawXlsx inlineText;
  inlineText.Sheet(inlineCell(past));
  EXPECT_EQ(Refusal(inlineText), why);
  // 32767 characters plus one more in a second run make 32768, so the limit applies to the joined
  // text and not to each run.
  RawXlsx twoRuns;  // runs of one text add up
  twoRuns.Sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>" + limit +
                "</t></r><r><t>z</t></r></is></c></row>");
  EXPECT_EQ(Refusal(twoRuns), why);
  RawXlsx shared;
  // A shared string over the limit is refused when a cell refers to it through t="s".
  shared.Add("xl/sharedStrings.xml", "<sst><si><t>" + past + "</t></si></sst>");
  shared.Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
  EXPECT_EQ(Refusal(shared), why);
}

TEST_F(OversizedWorkbook, PartUnpackingToAGigabyteWhateverItsSizeSays) {
  // 1024 chunks of 1 MiB of spaces unpack to 1 GiB, four times the 256 MB cap in the message.
  const QByteArray spaces(1 << 20, ' ');
  const QByteArray head = RawXlsx::SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
  const QByteArray open = head.left(head.indexOf("</sheetData>"));
  const QString why = QStringLiteral("“xl/worksheets/sheet1.xml”解压后超过 256 MB。");
  RawXlsx honest;  // says 1 GB: refused before inflating anything
  honest.RepeatedSheet(open, spaces, 1024, "</sheetData></worksheet>");
  EXPECT_EQ(Refusal(honest), why);
  RawXlsx lying;  // says 1,000 bytes: refused once 256 MB came out
  // The last argument makes the package declare 1000 bytes, so the reader must count bytes as it
  // inflates instead of trusting the stated size.
  lying.RepeatedSheet(open, spaces, 1024, "</sheetData></worksheet>", 1000);
  EXPECT_EQ(Refusal(lying), why);
}

TEST_F(OversizedWorkbook, ElementsNestedBeyondAHundredLevels) {
  const QString why = QStringLiteral("XML 元素嵌套超过 100 层。");
  struct Case {
    QByteArray open;
    QByteArray close;
  };
  // Inside a cell's inline text, inside a cell, and in the shared text table.
  const QList<Case> cases = {{"<r>", "</r>"}, {"<x:c>", "</x:c>"}, {"<si>", "</si>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open.toStdString());
    QByteArray nested;
    for (int i = 0; i < 20000; ++i) nested += c.open;
    for (int i = 0; i < 20000; ++i) nested += c.close;
    RawXlsx book;
    // A shared-string entry is only parsed when a cell refers to it, so that case adds a t="s"
    // cell pointing at entry 0.
    if (c.open == "<si>") {
      book.Add("xl/sharedStrings.xml", "<sst>" + nested + "</sst>");
      book.Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
    } else {
      book.Sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>" + nested + "</is></c></row>");
    }
    EXPECT_EQ(Refusal(book), why);
  }
  // A hundred levels in all still read.
  QByteArray deep;
  // Counting the enclosing worksheet, sheetData, row, c and is elements plus the t inside, 90 runs
  // make 96 levels, still under the limit.
  for (int i = 0; i < 90; ++i) deep += "<r>";
  deep += "<t>深</t>";
  for (int i = 0; i < 90; ++i) deep += "</r>";
  RawXlsx fits;
  fits.Sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>" + deep + "</is></c></row>");
  const QString path = dir_.filePath(QStringLiteral("深.xlsx"));
  fits.Write(path);
  EXPECT_EQ(WorkbookReader::Open(path)->ReadSheet(QStringLiteral("表")).rows[0][0].toString(),
            QStringLiteral("深"));
}

// Only the shared texts a sheet uses are kept, whatever the table holds; numbers past the table
// are refused as before.
TEST(WorkbookReader, SharedTextsAreReadByTheCellsThatUseThem) {
  QTemporaryDir dir;
  QByteArray table = "<sst>";
  // Entries 0 to 199999 are empty except entry 3. The entry appended after the loop has index
  // 200000, and its rPh text must be left out of the result.
  for (int i = 0; i < 200000; ++i) table += i == 3 ? "<si><t>三</t></si>" : "<si/>";
  table += "<si><r><t>最</t></r><r><t>后</t></r><rPh><t>zui</t></rPh></si></sst>";
  RawXlsx book;
  book.Add("xl/sharedStrings.xml", table);
  book.Sheet(
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>200000</v></c><c r=\"B1\" t=\"s\"><v>3</v></c>"
      "<c r=\"C1\" t=\"s\"><v>3</v></c><c r=\"D1\"><v>7</v></c></row>");
  const QString path = dir.filePath(QStringLiteral("共享.xlsx"));
  book.Write(path);
  const SheetCells s = WorkbookReader::Open(path)->ReadSheet(QStringLiteral("表"));
  ASSERT_EQ(s.RowCount(), 1);
  // B1 and C1 share entry 3 and both read it; D1 has no t attribute, so its 7 comes back as the
  // Double 7.0.
  EXPECT_EQ(s.rows[0], (QVariantList{QStringLiteral("最后"), QStringLiteral("三"),
                                     QStringLiteral("三"), 7.0}));

  RawXlsx past;
  past.Add("xl/sharedStrings.xml", "<sst><si><t>一</t></si></sst>");
  // The table holds only entry 0, so B1's index 1 is past its end and must be refused.
  past.Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>");
  const QString pastPath = dir.filePath(QStringLiteral("越界.xlsx"));
  past.Write(pastPath);
  try {
    WorkbookReader::Open(pastPath)->ReadSheet(QStringLiteral("表"));
    ADD_FAILURE() << "read a text past the table";
  } catch (const ExcelError& e) {
    EXPECT_TRUE(e.text().contains(QStringLiteral("共享文本的编号“1”无效。"))) << e.what();
  }
}

// Cells land in their places whatever order the file lists them in.
TEST(WorkbookReader, CellsInAnyOrderLandInTheirPlaces) {
  QTemporaryDir dir;
  const struct {
    const char* rows;
    int firstRow;
    int firstColumn;
    QList<QVariantList> cells;
  } cases[] = {
      {"<row r=\"2\"><c r=\"B2\"><v>1</v></c></row>", 1, 1, {{1.0}}},
      {"<row r=\"5\"><c r=\"C5\"><v>3</v></c><c r=\"A5\"><v>1</v></c></row>"
       "<row r=\"3\"><c r=\"B3\"><v>2</v></c></row>",
       2,
       0,
       {{QVariant(), 2.0, QVariant()}, {}, {1.0, QVariant(), 3.0}}},
      {"<row r=\"1\"><c r=\"D1\"><v>4</v></c></row><row r=\"2\"><c r=\"A2\"><v>1</v></c>"
       "<c r=\"A2\"><v>9</v></c></row>",
       0,
       0,
       {{QVariant(), QVariant(), QVariant(), 4.0}, {9.0, QVariant(), QVariant(), QVariant()}}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    RawXlsx book;
    book.Sheet(c.rows);
    const QString path = dir.filePath(QStringLiteral("%1.xlsx").arg(++n));
    book.Write(path);
    const SheetCells s = WorkbookReader::Open(path)->ReadSheet(QStringLiteral("表"));
    EXPECT_EQ(s.firstRow, c.firstRow);
    EXPECT_EQ(s.firstColumn, c.firstColumn);
    QList<QVariantList> rows(s.rows.begin(), s.rows.end());
    QList<QVariantList> expected = c.cells;
    // Pads each expected row with null QVariants up to columnCount, so the cases need to list only
    // the cells that hold values.
    for (QVariantList& r : expected) r.resize(s.columnCount);
    EXPECT_EQ(rows, expected);
  }
}

TEST(WorkbookReader, HiddenSheetsAreListedButNotAmongTheVisibleOnes) {
  QTemporaryDir dir;
  RawXlsx book;
  // All three sheets point to the same relationship id, so they share one worksheet part; only
  // their state attributes differ.
  book.Replace("xl/workbook.xml",
               "<?xml version=\"1.0\"?><workbook "
               "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
               "<sheets><sheet name=\"隐藏\" sheetId=\"1\" state=\"hidden\" r:id=\"rId1\"/>"
               "<sheet name=\"很隐藏\" sheetId=\"2\" state=\"veryHidden\" r:id=\"rId1\"/>"
               "<sheet name=\"表\" sheetId=\"3\" state=\"visible\" r:id=\"rId1\"/>"
               "</sheets></workbook>");
  book.Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
  const QString path = dir.filePath(QStringLiteral("隐藏.xlsx"));
  book.Write(path);
  auto reader = WorkbookReader::Open(path);
  EXPECT_EQ(reader->SheetNames(), (QStringList{"隐藏", "很隐藏", "表"}));
  EXPECT_EQ(reader->VisibleSheetNames(), QStringList{"表"});
}

// Open files of this process.
int OpenFiles() { return int(QDir(QStringLiteral("/proc/self/fd")).count()); }

TEST(WorkbookReader, FailedOpensLeaveNoFileOpen) {
  QTemporaryDir dir;
  const QString xlsx = dir.filePath(QStringLiteral("坏.xlsx"));
  RawXlsx broken;
  // The sheets element is never closed, so the workbook XML cannot be parsed.
  broken.Add("xl/workbook.xml", "<workbook><sheets>");
  broken.Write(xlsx);
  QFile legacy(FixturePath(QStringLiteral("sample.xls")));
  ASSERT_TRUE(legacy.open(QIODevice::ReadOnly));
  QByteArray xls = legacy.readAll();
  legacy.close();
  const QString xlsPath = dir.filePath(QStringLiteral("坏.xls"));
  QFile out(xlsPath);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // Keeps the first 2048 bytes of the real xls and follows them with 4096 bytes of 0xff, so
  // opening gets past the start of the file before it fails.
  out.write(xls.left(2048) + QByteArray(4096, '\xff'));
  out.close();
  for (const QString& path : {xlsx, xlsPath}) {
    SCOPED_TRACE(path.toStdString());
    const int before = OpenFiles();
    // Three attempts per file make a descriptor left open on each failure show up as a growing
    // count.
    for (int i = 0; i < 3; ++i) {
      try {
        auto reader = WorkbookReader::Open(path);
        for (const QString& sheet : reader->SheetNames()) reader->ReadSheet(sheet);
      } catch (const ExcelError&) {
      }
    }
    EXPECT_EQ(OpenFiles(), before);
  }
}

}  // namespace
}  // namespace kv::test
