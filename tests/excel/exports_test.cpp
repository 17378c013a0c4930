/*
 * Tests the workbook exports driven by the menus and the one-key export, using the fixture's
 * prompter, file chooser and folder opener. These record each message and request and replay
 * queued answers. ExportTest fills the subject, class and score tables. FakeAnalysis adds rows to
 * each analysis result table and records the analysed milestone so exports treat the results as
 * current. Single-table exports are checked for dialogs, messages and sheet contents. The one-key
 * export is checked for its workbook set, print settings, stale-result question, all-or-nothing
 * placement through WriteWorkbookKindsAside and PutWorkbooksInPlace, cleanup and cancellation.
 * Exported sheets must import back unchanged.
 */
#include "excel/exports.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "excel/import.h"
#include "excel/workbook_writer.h"
#include "excel_test_support.h"
#include "store/progress.h"
#include "store/schema.h"
#include "support/dead_writer.h"
#include "support/faulty_file_ops.h"
#include "support/file_bytes.h"
#include "support/store_fixture.h"

namespace kv::test {
namespace {

// Each version text maps to a release name; a text with no match gives the unrecognised text with
// the input appended, as for 15.0, 16.0 and 0, and no text at all gives the not-installed text.
TEST(GetInstalledOfficeVersion, MapsVersionTexts) {
  const QList<QPair<std::optional<QString>, QString>> cases = {
      {QString("8.0"), "97"},
      {QString("9.0"), "2000"},
      {QString("10.0"), "XP2002"},
      {QString("11.0"), "2003"},
      {QString("12.0"), "2007"},
      {QString("14.0"), "2010"},
      {QString("15.0"), "未识别的版本：15.0"},
      {QString("16.0"), "未识别的版本：16.0"},
      {QString("0"), "未识别的版本：0"},
      {std::nullopt, "没有安装 Microsoft Office"},
      // The first row whose digits occur anywhere decides: "18.0" holds an 8.
      {QString("18.0"), "97"},
  };
  for (const auto& [text, name] : cases)
    EXPECT_EQ(GetInstalledOfficeVersion(text), name) << text.value_or("-").toStdString();
}

// Column headers of the score, class and rate tables, in the order the fixture fills them and the
// sheets read back.
const QStringList kFszb = {"学校", "班级", "考号", "姓名", "语文", "数学"};
const QStringList kBjxxb = {"序号",     "学校",     "班级",     "学生基数", "参评人数",
                            "参考人数", "语文教师", "数学教师", "班主任"};
// kRate is the column list of Xllyfb; the by-subject export drops its first column, 序号.
const QStringList kRate = {"序号",   "学校",   "科目",   "学生基数",   "参评人数",   "参考人数",
                           "平均分", "优秀率", "及格率", "平均分排名", "优秀率排名", "及格率排名"};

class ExportTest : public StoreFixture {
 protected:
  // Two subjects with different full marks, one class and two students; the second student has no
  // 数学 score, so the export must show an empty cell.
  void SetUp() override {
    StoreFixture::SetUp();
    CommitSubjects({{"语文", 120}, {"数学", 150}});
    Fill("Bjxxb", kBjxxb, {{"1", "一中", "一班", 50, 48, 47, "张", "李", "王"}});
    Fill("Fszb", kFszb,
         {{"一中", "一班", "001", "刘一", 101.5, 130},
          {"一中", "一班", "002", "陈二", 88, QVariant()}});
  }
  QString Out(const QString& name) { return TempPath(name); }
  // Fills every result table of the analysis with one row per subject, as a finished run leaves.
  void FakeAnalysis() {
    const QStringList subjects = {"语文", "数学"};
    for (const QString t : {"Xllyfb"}) {
      for (const QString& s : subjects)
        Fill(t, kRate, {{1, "一中", s, 50, 48, 47, 80.5, 20, 90, 1, 1, 1}});
    }
    for (const QString t : {"Bllyfb", "Jllyfb"}) {
      for (const QString& s : subjects)
        Fill(t, {"序号", "学校", "科目", "任课教师", "班级"}, {{1, "一中", s, "张", "一班"}});
    }
    Fill("Pllyfb", {"序号", "科目"}, {{1, "语文"}});
    Fill("Xzfsjfb", {"学校", "总分平均分"}, {{"一中", 200.5}});
    Fill("Bzfsjfb", {"学校", "班级"}, {{"一中", "一班"}});
    // Tables whose columns depend on the subjects, bands or rank cut-offs are created from their
    // definitions before rows are filled in.
    CreateTable(store(), ZfmcbDef(subjects));
    Fill("Zfmcb", {"学校", "总分"}, {{"一中", 231}});
    // The cut-offs 300, 200 and 100 give the band columns 含300—200含 and 200—100含, as the class
    // band test reads back.
    CreateTable(store(), ZffdfstjbDef({"300", "200", "100"}));
    CreateTable(store(), XZffdfstjbDef({"300", "200", "100"}));
    Fill("Zffdfstjb", {"学校", "含300—200含"}, {{"一中", 1}});
    Fill("XZffdfstjb", {"学校", "含300—200含"}, {{"一中", 1}});
    for (const QString& s : subjects) {
      Fill(SubjectRankingTable(s), {"学校", "考号", s}, {{"一中", "001", 99}});
      CreateTable(store(), SubjectBandDef(s, {"100", "80", "60"}));
      Fill(SubjectBandTable(s), {"学校", "含100—80含"}, {{"一中", 1}});
    }
    CreateTable(store(), KmzlfxbDef());
    for (const QString scope : {"全片", "学校", "班级", "教师"})
      Fill("Kmzlfxb", {"范围", "学校", "科目", "参考人数", "平均分"},
           {{scope, "一中", "语文", 3, 75.25}});
    CreateTable(store(), XsbzfbDef(subjects));
    Fill("Xsbzfb", {"学校", "考号", "语文标准分", "语文百分等级"}, {{"一中", "001", -1.25, 12.5}});
    CreateTable(store(), JtbxsbDef(), false);
    Fill("Jtbxsb", {"学校", "考号", "科目", "前次T分", "本次T分", "T分变化"},
         {{"一中", "001", "语文", 48.5, 51, 2.5}});
    CreateTable(store(), JtbtjbDef(), false);
    Fill("Jtbtjb", {"范围", "科目", "对比人数"}, {{"全片", "语文", 1}});
    CreateTable(store(), SxfxbDef());
    Fill("Sxfxb", {"档次", "分数线", "范围", "科目", "上线人数"},
         {{"一档", 230, "全片", "总分", 1}, {"二档", 200, "全片", "总分", 1}});
    CreateTable(store(), McdfbDef({10}));
    Fill("Mcdfb", {"范围", "学校", "参考人数", "前10名"}, {{"学校", "一中", 1, 1}});
    // As an analysis leaves them: made from the data as it is now.
    RecordMilestone(store(), Milestone::Analysed);
  }
};

TEST_F(ExportTest, SingleTableWritesOneNamedSheetAndReportsThePath) {
  // The chooser is given the path in advance, so the save dialog returns it without asking.
  const QString path = Out("分数总表.xlsx");
  chooser.Give(path);
  ExportTableToExcel(store(), prompter, chooser, "Fszb", "sheet1", "分数总表");
  ASSERT_EQ(chooser.requests.size(), 1);
  EXPECT_EQ(chooser.requests[0].kind, "save");
  EXPECT_EQ(chooser.requests[0].title, QStringLiteral("请选择要保存Excel文件的位置！"));
  EXPECT_EQ(chooser.requests[0].defaultName, QStringLiteral("分数总表.xlsx"));
  EXPECT_EQ(prompter.last(),
            (Message{QStringLiteral("数据成功导出，文件已经保存到：\n\n") + path + "！",
                     Message::Icon::None, Message::Buttons::Ok, QStringLiteral("数据导出完成!")}));
  EXPECT_EQ(SheetNames(path), QStringList{"分数总表"});
  // Numbers print in their shortest form, 101.5 and 130, and the missing score as an empty cell.
  EXPECT_EQ(SheetTexts(path, "分数总表"),
            (QList<QStringList>{kFszb,
                                {"一中", "一班", "001", "刘一", "101.5", "130"},
                                {"一中", "一班", "002", "陈二", "88", ""}}));
}

TEST_F(ExportTest, NoDataBeforeTheDialogForSingleTables) {
  // Empty table, a result table the analysis has not made, and no subjects at all.
  ExportTableToExcel(store(), prompter, chooser, "Pllyfb", "sheet1", "片两率一分表");
  ExportTableToExcel(store(), prompter, chooser, "Zfmcb", "sheet1", "总分排名");
  // With the subjects deleted, even the filled Fszb counts as having nothing to export.
  store().Exec("DELETE FROM Kmszb");
  ExportTableToExcel(store(), prompter, chooser, "Fszb", "sheet1", "分数总表");
  ExportBySubjectToExcel(store(), prompter, chooser, "Xllyfb", "校两率一分");
  ExportSubjectTablesToExcel(store(), prompter, chooser, "单科排名表");
  // No dialog opened at all: each of the five calls stops at the no-data check before choosing a
  // file.
  EXPECT_TRUE(chooser.requests.isEmpty());
  ASSERT_EQ(prompter.messages.size(), 5);
  for (const Message& m : prompter.messages) {
    EXPECT_EQ(m, (Message{QStringLiteral("没有可导出的数据！"), Message::Icon::Information,
                          Message::Buttons::Ok, QStringLiteral("提示！")}));
  }
}

TEST_F(ExportTest, OverwriteQuestionNoKeepsTheFileYesReplacesIt) {
  const QString path = Out("班级信息表.xlsx");
  WriteBytes(path, "old");
  chooser.Give(path);
  // No is queued for the overwrite question, so the file must keep its bytes.
  prompter.Answer(Button::No);
  ExportTableToExcel(store(), prompter, chooser, "Bjxxb", "sheet1", "班级信息表");
  ASSERT_EQ(prompter.messages.size(), 1);
  EXPECT_EQ(prompter.last(), (Message{path + QStringLiteral("  文件已经存在，要覆盖此文件吗?"),
                                      Message::Icon::Question, Message::Buttons::YesNo,
                                      QStringLiteral("温馨提示"), true}));
  EXPECT_EQ(Bytes(path), QByteArray("old"));
  chooser.Give(path);
  prompter.Answer(Button::Yes);
  // The second run answers Yes and replaces the file with the real workbook.
  ExportTableToExcel(store(), prompter, chooser, "Bjxxb", "sheet1", "班级信息表");
  EXPECT_EQ(SheetTexts(path, "班级信息表")[0], kBjxxb);
}

TEST_F(ExportTest, BySubjectLeavesOutTheRowNumberAndFollowsSubjectOrder) {
  // Each subject becomes a sheet in committed order; row 0 is a title, row 1 the header without
  // 序号, and data starts at row 2.
  FakeAnalysis();
  const QString path = Out("校两率一分.xlsx");
  chooser.Give(path);
  ExportBySubjectToExcel(store(), prompter, chooser, "Xllyfb", "校两率一分");
  EXPECT_EQ(chooser.requests[0].defaultName, QStringLiteral("校两率一分.xlsx"));
  EXPECT_EQ(SheetNames(path), (QStringList{"语文", "数学"}));
  const auto rows = SheetTexts(path, "数学");
  EXPECT_EQ(rows[0].value(0),
            QStringLiteral("校两率一分表　数学　　两率一分按分析时所选的人数计算："
                           "平均分 = 总分 ÷ 分析时所选的人数"));
  EXPECT_EQ(rows[1], kRate.mid(1));
  EXPECT_EQ(rows[2],
            (QStringList{"一中", "数学", "50", "48", "47", "80.5", "20", "90", "1", "1", "1"}));
}

TEST_F(ExportTest, FamilyWithOneEmptySubjectTableWritesNoFile) {
  // Only 语文's ranking table gets a row, so 数学's stays empty and the whole family counts as having
  // nothing; the dialog still opened before that was known.
  Fill(SubjectRankingTable("语文"), {"学校"}, {{"一中"}});
  const QString path = Out("单科排名表.xlsx");
  chooser.Give(path);
  ExportSubjectTablesToExcel(store(), prompter, chooser, "单科排名表");
  EXPECT_EQ(chooser.requests[0].defaultName, QStringLiteral("单科排名表.xlsx"));
  EXPECT_EQ(prompter.last().text, QStringLiteral("没有可导出的数据！"));
  EXPECT_FALSE(QFile::exists(path));
  // No temporary file is left in the folder either.
  EXPECT_TRUE(QDir(TempPath("")).entryList({"*.tmp"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ExportTest, ClassBandEntryNamesFileAndSheetByItsTitle) {
  FakeAnalysis();
  const QString path = Out("x.xlsx");
  chooser.Give(path);
  // The file and sheet take the title passed in, while the title row inside is the table's own
  // caption, which differs from it by one character.
  ExportTableToExcel(store(), prompter, chooser, "Zffdfstjb", "sheet1", "班总分分段人数统表");
  EXPECT_EQ(chooser.requests[0].defaultName, QStringLiteral("班总分分段人数统表.xlsx"));
  EXPECT_EQ(SheetNames(path), QStringList{"班总分分段人数统表"});
  EXPECT_EQ(SheetTexts(path, "班总分分段人数统表")[0].value(0), QStringLiteral("班总分分段人数表"));
  EXPECT_EQ(SheetTexts(path, "班总分分段人数统表")[1],
            (QStringList{"学校", "班级", "班主任", "学生基数", "参评人数", "参考人数",
                         "含300—200含", "200—100含"}));
}

TEST_F(ExportTest, OneKeyBeforeAnalysisWritesTheInputWorkbookOnly) {
  const QString folder = TempPath("导出");
  QDir().mkpath(folder);
  // The chooser returns the folder; before an analysis only the first workbook has data.
  chooser.Give(folder);
  // One "no data" message for each workbook but the first, then the question to open the folder.
  for (int k = 1; k < OneKeyStems().size(); ++k) prompter.Answer(Button::Ok);
  prompter.Answer(Button::Yes);
  ExportAllTables(store(), prompter, chooser, opener);
  EXPECT_EQ(chooser.requests[0].kind, "folder");
  EXPECT_EQ(chooser.requests[0].purpose, FilePurpose::Export);
  EXPECT_EQ(chooser.requests[0].title, QStringLiteral("请选择或新建保存导出数据的文件夹。"));
  // Only the input workbook is written; the other kinds are left out, not written empty.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"原始数据表.xlsx"});
  const QStringList stems = OneKeyStems();
  ASSERT_EQ(prompter.messages.size(), stems.size());
  for (int k = 1; k < stems.size(); ++k) {
    EXPECT_EQ(
        prompter.messages[k - 1],
        (Message{stems[k] + QStringLiteral("中没有可导出的数据！\n\n你可能没有进行此项分析统计。"),
                 Message::Icon::Information, Message::Buttons::Ok, QStringLiteral("提示！")}));
  }
  EXPECT_EQ(prompter.last(), (Message{QStringLiteral("所有数据导出完成！是否打开所在文件夹查看？"),
                                      Message::Icon::Information, Message::Buttons::YesNo,
                                      QStringLiteral("导出结果提示")}));
  // The Yes answer opens the chosen folder once.
  EXPECT_EQ(opener.opened, QStringList{folder});
  const QString book = QDir(folder).filePath("原始数据表.xlsx");
  EXPECT_EQ(SheetNames(book), (QStringList{"科目设置表", "班级信息表", "分数总表"}));
}

TEST_F(ExportTest, OneKeyAfterAnalysisWritesEveryWorkbookAndSkipsACancelledOne) {
  FakeAnalysis();
  const QString folder = TempPath("全部");
  QDir().mkpath(folder);
  const QString old = QDir(folder).filePath("原始数据表.xlsx");
  WriteBytes(old, "old");
  chooser.Give(folder);
  // Cancel on the overwrite question skips only that workbook; No then declines opening the
  // folder.
  prompter.Answer({Button::Cancel, Button::No});
  ExportAllTables(store(), prompter, chooser, opener);
  ASSERT_EQ(prompter.messages.size(), 2);
  EXPECT_EQ(prompter.messages[0], (Message{old + QStringLiteral("  文件已经存在，要覆盖此文件吗?"),
                                           Message::Icon::Question, Message::Buttons::OkCancel,
                                           QStringLiteral("温馨提示"), true}));
  EXPECT_TRUE(opener.opened.isEmpty());
  EXPECT_EQ(Bytes(old), QByteArray("old"));
  QDir dir(folder);
  EXPECT_EQ(SheetNames(dir.filePath("总分相关统计表.xlsx")),
            (QStringList{"校总分生均分表", "班总分生均表", "个人总分排名表", "班总分分段人数表",
                         "校总分分段人数表", "片两率一分表"}));
  // mid(2, 5) takes stems 2 to 6 of OneKeyStems, the per-subject families, each with one sheet per
  // subject.
  for (const QString& stem : OneKeyStems().mid(2, 5)) {
    SCOPED_TRACE(stem.toStdString());
    EXPECT_EQ(SheetNames(dir.filePath(stem + ".xlsx")), (QStringList{"语文", "数学"}));
  }
  // These sheets also leave out the row number, so 学校 opens the header row.
  EXPECT_EQ(SheetTexts(dir.filePath("单科校两率一分统计表.xlsx"), "语文")[1][0],
            QStringLiteral("学校"));
  EXPECT_EQ(SheetTexts(dir.filePath("单科班两率一分统计表.xlsx"), "语文")[1][0],
            QStringLiteral("学校"));
  // Written side by side in parallel, each renamed into place: no temporary file is left.
  QStringList expected = OneKeyStems();
  for (QString& s : expected) s += ".xlsx";
  expected.sort();
  // Hidden files are listed so a leftover temporary file would break the match.
  QStringList files = dir.entryList(QDir::Files | QDir::Hidden);
  files.sort();
  EXPECT_EQ(files, expected);
  EXPECT_EQ(SheetTexts(dir.filePath("单科分数排名统计表.xlsx"), "数学")[0].value(0),
            QStringLiteral("数学单科排名表"));
  EXPECT_EQ(SheetTexts(dir.filePath("单科分数排名统计表.xlsx"), "数学")[1],
            (QStringList{"学校", "班级", "考号", "姓名", "数学", "班名次", "校名次", "片名次",
                         "任课教师"}));
  // The score lines one sheet per 档次, then the 名次段 sheet.
  EXPECT_EQ(SheetNames(dir.filePath("上线分析表.xlsx")),
            (QStringList{"一档", "二档", "名次段分布"}));
  // Row 2 is the first data row, under the title and header.
  EXPECT_EQ(SheetTexts(dir.filePath("上线分析表.xlsx"), "二档")[2].mid(0, 3),
            (QStringList{"二档", "200", "全片"}));
  // The quality table one sheet per scope, values as numbers; the standard scores in one sheet.
  EXPECT_EQ(SheetNames(dir.filePath("学科质量分析表.xlsx")),
            (QStringList{"全片", "学校", "班级", "教师"}));
  const auto quality = SheetTexts(dir.filePath("学科质量分析表.xlsx"), "教师");
  EXPECT_EQ(quality[0].value(0),
            QStringLiteral("学科质量分析表（教师）　　学科质量分析按实际参加考试的学生计算"));
  EXPECT_EQ(quality[1], KmzlfxbDef().ColumnNames());
  // Columns the fixture left unfilled come out empty, while 3 and 75.25 keep their values.
  EXPECT_EQ(quality[2].mid(0, 9),
            (QStringList{"教师", "一中", "", "", "语文", "3", "", "", "75.25"}));
  // A live chart per subject with rows beside the schools' rows (the fixture has 语文 only).
  EXPECT_TRUE(PartText(dir.filePath("学科质量分析表.xlsx"), "xl/charts/chart1.xml")
                  .contains(QStringLiteral("语文 各校平均分、优秀率、及格率")));
  // chart2 is missing because only 语文 has rows, and PartText returns empty for a missing part.
  EXPECT_TRUE(PartText(dir.filePath("学科质量分析表.xlsx"), "xl/charts/chart2.xml").isEmpty());
  EXPECT_EQ(SheetNames(dir.filePath("学生标准分表.xlsx")), QStringList{"学生标准分表"});
  // -1.25 and 12.5 keep their sign and decimals; the columns the fixture did not fill print empty.
  EXPECT_EQ(SheetTexts(dir.filePath("学生标准分表.xlsx"), "学生标准分表")[2],
            (QStringList{"一中", "", "001", "", "-1.25", "12.5", "", ""}));
  // The comparison with a reference exam: students and groups.
  EXPECT_EQ(SheetNames(dir.filePath("进退步分析表.xlsx")), (QStringList{"学生", "统计"}));
  const auto progress = SheetTexts(dir.filePath("进退步分析表.xlsx"), "学生");
  EXPECT_EQ(progress[1], JtbxsbDef().ColumnNames());
  // From index 10 come the earlier T score, this one and the change.
  EXPECT_EQ(progress[2].mid(10), (QStringList{"48.5", "51", "2.5"}));
}

// Result sheets are made to be printed; the input tables, which the import reads back, start
// with their header row as before.
TEST_F(ExportTest, ResultSheetsArePrintReadyAndInputSheetsKeepTheirHeaderFirst) {
  Fill("Bjxxb", {"序号", "学校", "班级"}, {{1, "一中", "一班"}});
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文", "数学"},
       {{"一中", "一班", "001", "张三", 99, 88}});
  FakeAnalysis();
  const QString folder = TempPath("打印");
  QDir().mkpath(folder);
  chooser.Give(folder);
  ExportAllTables(store(), prompter, chooser, opener);
  const QDir dir(folder);
  struct Case {
    QString book;
    QString sheetPart;  // the first sheet's part
    bool printed;
  };
  const QList<Case> cases{{"学科质量分析表.xlsx", "xl/worksheets/sheet1.xml", true},
                          {"总分相关统计表.xlsx", "xl/worksheets/sheet1.xml", true},
                          {"单科分数排名统计表.xlsx", "xl/worksheets/sheet2.xml", true},
                          {"原始数据表.xlsx", "xl/worksheets/sheet3.xml", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.book.toStdString());
    const QString path = dir.filePath(c.book);
    const QString sheet = PartText(path, c.sheetPart.toUtf8().constData());
    ASSERT_FALSE(sheet.isEmpty());
    // Landscape, fitToHeight 0 (any number of pages tall), two frozen top rows and repeated print
    // titles mark a print-ready sheet; the input workbook must have none of them.
    EXPECT_EQ(sheet.contains(QStringLiteral("orientation=\"landscape\"")), c.printed);
    EXPECT_EQ(sheet.contains(QStringLiteral("fitToHeight=\"0\"")), c.printed);
    EXPECT_EQ(sheet.contains(QStringLiteral("ySplit=\"2\"")), c.printed);
    EXPECT_EQ(PartText(path, "xl/workbook.xml").contains(QStringLiteral("_xlnm.Print_Titles")),
              c.printed);
  }
  // The header row repeated on every page is the second row, under the title.
  EXPECT_TRUE(PartText(dir.filePath("学科质量分析表.xlsx"), "xl/workbook.xml")
                  .contains(QStringLiteral("'全片'!$2:$2")));
  // The input sheet starts with its header in row 0, which the import reads back.
  EXPECT_EQ(SheetTexts(dir.filePath("原始数据表.xlsx"), "分数总表")[0],
            (QStringList{"学校", "班级", "考号", "姓名", "语文", "数学"}));
  // The quality charts still take their series names from the header row, now the second.
  EXPECT_TRUE(PartText(dir.filePath("学科质量分析表.xlsx"), "xl/charts/chart1.xml")
                  .contains(QRegularExpression(
                      QStringLiteral("<c:tx><c:strRef><c:f>'学校'!\\$[A-Z]+\\$2<"))));
}

TEST_F(ExportTest, OneKeyAsksFirstWhenTheResultsAreOlderThanTheData) {
  FakeAnalysis();
  // A score row added after the milestone makes the data newer than the analysis.
  Fill("Fszb", {"学校", "班级", "考号", "姓名"}, {{"一中", "一班", "002", "李四"}});
  const Message stale{QStringLiteral("分析结果早于最近一次数据改动，请重新分析。\r\n\r\n"
                                     "仍要导出现有的分析结果吗？"),
                      Message::Icon::Warning, Message::Buttons::YesNo, QStringLiteral("提示！"),
                      true};
  ExportAllTables(store(), prompter, chooser, opener);  // 否 by default
  // With No, the question is the only message and no folder dialog opens.
  EXPECT_EQ(prompter.messages, QList<Message>{stale});
  EXPECT_TRUE(chooser.requests.isEmpty());
  prompter.Clear();
  const QString folder = TempPath("过时");
  QDir().mkpath(folder);
  chooser.Give(folder);
  // Yes lets the export go on after the same question.
  prompter.Answer(Button::Yes);
  ExportAllTables(store(), prompter, chooser, opener);
  ASSERT_FALSE(prompter.messages.isEmpty());
  EXPECT_EQ(prompter.messages[0], stale);
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath("学科质量分析表.xlsx")));
}

// All or nothing: one workbook that cannot be put in place keeps every other one out as well,
// and the failure alone is told.
TEST_F(ExportTest, OneKeyFailureReplacesNothingAndIsToldAlone) {
  FakeAnalysis();
  const QString folder = TempPath("失败");
  QDir dir(folder);
  ASSERT_TRUE(dir.mkpath("原始数据表.xlsx"));  // a folder in the first workbook's place
  const QString old = dir.filePath("学生标准分表.xlsx");
  WriteBytes(old, "old");
  chooser.Give(folder);
  prompter.Answer({Button::Ok, Button::Ok});
  ExportAllTables(store(), prompter, chooser, opener);
  // Three messages appear; the last is the critical error naming the blocked workbook.
  ASSERT_EQ(prompter.messages.size(), 3);
  EXPECT_EQ(prompter.last().icon, Message::Icon::Critical);
  EXPECT_EQ(prompter.last().title, QStringLiteral("错误提示信息"));
  EXPECT_TRUE(prompter.last().text.contains(dir.filePath("原始数据表.xlsx")))
      << prompter.last().text.toStdString();
  EXPECT_TRUE(opener.opened.isEmpty());
  // The existing 学生标准分表.xlsx keeps its bytes and no new workbook lands, so one failure keeps all
  // the others out.
  EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList{"学生标准分表.xlsx"});
  EXPECT_EQ(Bytes(old), QByteArray("old"));
}

// A rename refused half-way (a workbook held open by another program) puts back the workbooks it
// had replaced: the folder holds the old set, and the message names the blocked file.
TEST_F(ExportTest, OneKeyRenameRefusedHalfWayLeavesTheOldSet) {
  FakeAnalysis();
  const QString folder = TempPath("半途");
  QDir dir(folder);
  ASSERT_TRUE(dir.mkpath("."));
  std::vector<int> kinds;
  // Kinds are numbered from 1 to the count of stems, one per one-key workbook.
  for (int k = 1; k <= OneKeyStems().size(); ++k) kinds.push_back(k);
  // A first full write gives the old set of workbooks the later refusals must preserve.
  for (const KindResult& r : WriteWorkbookKinds(store(), folder, kinds))
    ASSERT_NE(r.outcome, KindOutcome::Failed) << r.error.toStdString();
  const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  QList<QByteArray> old;
  for (const QString& n : names) old << Bytes(dir.filePath(n));
  // With at least four files, rename 2 falls inside the moving-aside half and rename
  // names.size()+2 inside the putting-in half; with 10 files, rename 12 is the second new workbook
  // going in.
  ASSERT_GE(names.size(), 4);
  // Changing every 语文 score makes the new workbooks differ from the old, so a leaked one would
  // fail the byte check.
  store().Exec("UPDATE Fszb SET 语文 = 语文 - 1");
  // Each written workbook's target is first moved aside, then the new ones go in: a refusal at
  // the middle of either half.
  for (int nth : {2, int(names.size()) + 2}) {
    PendingWorkbooks pending = WriteWorkbookKindsAside(store(), folder, kinds);
    FaultyFileOps ops(FaultyFileOps::Op::Rename, nth, EBUSY);
    PutWorkbooksInPlace(pending, ops);
    ASSERT_TRUE(ops.fired());
    int failed = 0;
    for (const KindResult& r : pending.results) {
      if (r.outcome != KindOutcome::Failed) continue;
      ++failed;
      EXPECT_TRUE(r.error.contains(QStringLiteral("文件正被其他程序使用")))
          << r.error.toStdString();
      EXPECT_TRUE(r.error.contains(folder)) << r.error.toStdString();
    }
    EXPECT_EQ(failed, 1) << nth;
    // The folder is compared only after the pending set is dropped, so the check sees what remains
    // once it is gone.
    pending = PendingWorkbooks();
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden | QDir::System), names) << nth;
    for (int i = 0; i < names.size(); ++i)
      EXPECT_EQ(Bytes(dir.filePath(names[i])), old[i]) << names[i].toStdString();
  }
}

// What a killed one-key export left in the folder goes with the next export into it.
TEST_F(ExportTest, OneKeyRemovesWhatAKilledExportLeftInTheFolder) {
  FakeAnalysis();
  const QString folder = TempPath("残留");
  QDir dir(folder);
  ASSERT_TRUE(dir.mkpath("."));
  // One leftover takes the name a killed writer would leave, the other the dotted .kevomar-tmp
  // pattern; writing the same workbook must remove both.
  WriteBytes(dir.filePath(DeadWritersTempName(dir.filePath("原始数据表.xlsx"))), "half");
  WriteBytes(dir.filePath(".原始数据表.xlsx.0123456789abcdef0123456789abcdef.kevomar-tmp"), "old");
  for (const KindResult& r : WriteWorkbookKinds(store(), folder, {1}))
    ASSERT_EQ(r.outcome, KindOutcome::Written) << r.error.toStdString();
  EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList{"原始数据表.xlsx"});
}

TEST_F(ExportTest, OneKeyCancelledDropsEveryWorkbook) {
  FakeAnalysis();
  const QString folder = TempPath("取消");
  QDir dir(folder);
  ASSERT_TRUE(dir.mkpath("."));
  std::vector<int> kinds;
  for (int k = 1; k <= OneKeyStems().size(); ++k) kinds.push_back(k);
  int told = 0;
  // The last callback reports cancellation at once; the first is still called once per kind, and
  // each result comes back Dropped.
  const auto results = WriteWorkbookKinds(
      store(), folder, kinds, [&](const KindResult&) { ++told; }, [] { return true; });
  EXPECT_EQ(told, int(kinds.size()));
  for (const KindResult& r : results) EXPECT_EQ(r.outcome, KindOutcome::Dropped) << r.kind;
  EXPECT_TRUE(dir.entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

TEST_F(ExportTest, OneKeyRefusesTheRootAndNeedsSubjectsAndAFolder) {
  // The root folder is refused with a message; the next call has no folder queued, so the browser
  // counts as cancelled and nothing is said.
  chooser.Give("/");
  ExportAllTables(store(), prompter, chooser, opener);
  EXPECT_EQ(
      prompter.last(),
      (Message{QStringLiteral("不能选择保存在根目录中，你可以选择一个文件夹来保存导出的数据。"),
               Message::Icon::Information, Message::Buttons::Ok, QStringLiteral("保存位置提示")}));
  prompter.Clear();
  ExportAllTables(store(), prompter, chooser, opener);  // cancelled folder browser
  EXPECT_TRUE(prompter.messages.isEmpty());
  store().Exec("DELETE FROM Kmszb");
  ExportAllTables(store(), prompter, chooser, opener);
  EXPECT_EQ(prompter.last(),
            (Message{QStringLiteral("无任何科目，没有可导出的数据！"), Message::Icon::Information,
                     Message::Buttons::Ok, QStringLiteral("提示！")}));
  // Only two folder dialogs opened: with no subjects the export stops before asking.
  EXPECT_EQ(chooser.requests.size(), 2);
}

TEST_F(ExportTest, BlankWorkbookHeadersFollowTheCurrentSubjects) {
  // Three subjects replace the two from SetUp, and the headers follow them.
  CommitSubjects({{"A", 100}, {"B", 100}, {"C", 100}});
  const QString path = Out("数据录入表.xlsx");
  chooser.Give(path);
  EXPECT_EQ(CreateBlankWorkbook(store(), prompter, chooser), BlankOutcome::Written);
  EXPECT_EQ(chooser.requests[0].defaultName, QStringLiteral("数据录入表.xlsx"));
  EXPECT_EQ(prompter.last(),
            (Message{QStringLiteral("文件已经成功保存到：") + path + "！", Message::Icon::None,
                     Message::Buttons::Ok, QStringLiteral("完成")}));
  EXPECT_EQ(SheetNames(path), (QStringList{"科目设置表", "班级信息表", "分数录入表"}));
  EXPECT_EQ(SheetTexts(path, "科目设置表"),
            (QList<QStringList>{{"科目代码", "科目名称", "科目满分", "优秀分数", "及格分数"}}));
  EXPECT_EQ(SheetTexts(path, "班级信息表"),
            (QList<QStringList>{{"序号", "学校", "班级", "学生基数", "参评人数", "参考人数",
                                 "A教师", "B教师", "C教师", "班主任"}}));
  EXPECT_EQ(SheetTexts(path, "分数录入表"),
            (QList<QStringList>{{"学校", "班级", "考号", "姓名", "A", "B", "C"}}));
  // No to the overwrite question leaves the file; no subjects gives no dialog.
  chooser.Give(path);
  prompter.Answer(Button::No);
  // The subjects change to one after the No, yet the file keeps the three-subject header of 7
  // columns.
  CommitSubjects({{"A", 100}});
  EXPECT_EQ(CreateBlankWorkbook(store(), prompter, chooser), BlankOutcome::Cancelled);
  EXPECT_EQ(SheetTexts(path, "分数录入表")[0].size(), 7);
  store().Exec("DELETE FROM Kmszb");
  EXPECT_EQ(CreateBlankWorkbook(store(), prompter, chooser), BlankOutcome::NoSubjects);
  EXPECT_EQ(chooser.requests.size(), 2);
}

TEST_F(ExportTest, SixteenSubjectsGiveSixteenColumnsEach) {
  QList<QPair<QString, int>> subjects;
  for (int i = 0; i < 16; ++i) subjects.push_back({QStringLiteral("K%1").arg(i), 100});
  CommitSubjects(subjects);
  const QString path = Out("b.xlsx");
  WriteBlankWorkbook(store(), path);
  // 16 subjects give 16 teacher columns plus 7 fixed ones (序号, 学校, 班级, three counts, 班主任), and 16
  // score columns plus 4.
  EXPECT_EQ(SheetTexts(path, "班级信息表")[0].size(), 16 + 7);
  EXPECT_EQ(SheetTexts(path, "分数录入表")[0].size(), 16 + 4);
}

TEST_F(ExportTest, ExportedAndBlankSheetsImportBackUnchanged) {
  Fill("Fszb", kFszb, {{"二中", "三班", "003", "张三", 120, 150}});
  // The missing 数学 score is set to 0 first, so the compared rows hold no NULL.
  store().Exec("UPDATE Fszb SET 数学 = 0 WHERE 数学 IS NULL");
  for (const QString table : {"Kmszb", "Bjxxb", "Fszb"}) {
    SCOPED_TRACE(table.toStdString());
    const auto before = Rows(table);
    const QString path = Out(table + ".xlsx");
    ASSERT_TRUE(WriteTableWorkbook(store(), path, table, "表"));
    prompter.Clear();
    // Yes answers the import's question; the rows after import must equal the rows before.
    prompter.Answer(Button::Yes);
    EXPECT_EQ(ImportWorkbookSheet(store(), prompter, table, path, "表").outcome,
              ImportOutcome::Imported);
    EXPECT_EQ(Rows(table), before);
  }
  // A filled copy of the blank workbook: no header message.
  const QString blank = Out("数据录入表.xlsx");
  WriteBlankWorkbook(store(), blank);
  const QString filled = Out("填好.xlsx");
  const QStringList scoreHeader = SheetTexts(blank, "分数录入表")[0];
  WriteWorkbook(filled, {{"分数录入表", scoreHeader, {{"三中", "一班", "009", "王五", 77, 88}}}});
  prompter.Clear();
  prompter.Answer(Button::Yes);
  EXPECT_EQ(ImportWorkbookSheet(store(), prompter, "Fszb", filled, "分数录入表").count, 1);
  // Only two messages appear, since the blank sheet's header matches what the import expects.
  EXPECT_EQ(prompter.messages.size(), 2);
  EXPECT_EQ(Rows("Fszb"), (QList<QStringList>{{"三中", "一班", "009", "王五", "77", "88"}}));
}

}  // namespace
}  // namespace kv::test
