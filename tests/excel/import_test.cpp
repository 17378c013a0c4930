/*
 * Tests ImportWorkbookSheet, which reads one sheet of a workbook into a store table (Kmszb, Bjxxb
 * or Fszb) and talks to the user only through a scripted prompter. Each test builds a workbook
 * with Book or writes raw xlsx parts, queues answers on the prompter, and runs the import. It then
 * checks the outcome, the exact messages in order, and the table's rows afterward. The fixture
 * commits the subjects 语文 (full mark 120) and En (150) before each test, which fixes Fszb's score
 * columns. Rejections, failed writes and cancels are all expected to leave the table as it was
 * before the import.
 */
#include "excel/import.h"

#include <gtest/gtest.h>

#include <QHash>

#include "excel/workbook_writer.h"
#include "excel_test_support.h"
#include "masterdata/subject_list.h"
#include "raw_xlsx.h"
#include "support/store_fixture.h"

namespace kv::test {
namespace {

// The exact header each table expects, in order; kFszb's last two names match the subjects
// committed in SetUp.
const QStringList kKmszb = {"科目代码", "科目名称", "科目满分", "优秀分数", "及格分数"};
const QStringList kFszb = {"学校", "班级", "考号", "姓名", "语文", "En"};
const QStringList kBjxxb = {"序号",     "学校",     "班级",   "学生基数", "参评人数",
                            "参考人数", "语文教师", "En教师", "班主任"};

// Asked only when the target table already holds rows: 是 replaces them, 否 appends, 取消 aborts.
const QString kQuestion = QStringLiteral(
    "原表中已有数据！\n\n是否删除原有数据再导入？还是放弃导入？\n\n选 ( 是 ) 删除原数据再导入。\n\n"
    "选 ( 否 ) 则保留原数据继续导入。\n\n选 ( 取消 ) 则不导入任何数据。");

// `header`: the column's name in the sheet's first row; `note`: the line that says what is known
// about the cell, if any.
QString CellMessage(const QString& path, const QString& sheet, int row, int col,
                    const QString& header, const QString& value, const QString& note = {}) {
  // Row and column are the sheet's own 1-based positions, so the first data row under a header in
  // row 1 is row 2. %6 is the note followed by two line breaks, or nothing when there is no note,
  // so no empty paragraph appears.
  return QStringLiteral(
             "你选择的Excel表格：\n\n%1中：\n\n第%2行第%3列（%4）中的数据是 [ %5 ] 它有可能：\n\n"
             "1_格式和上面的数据格式不一致，\n\n2_为空值，\n\n3_"
             "也可能是数据长度不对！或超过本科满分分数了\n\n%6"
             "( 请打开 %1工作簿，查看  %7  工作表中的数据，更正后再导入！)")
      .arg(path)
      .arg(row)
      .arg(col)
      .arg(header, value, note.isEmpty() ? QString() : note + QStringLiteral("\n\n"), sheet);
}

// The note added when a 语文 score is out of range; 120 comes from SetUp's subject list.
const QString kChineseFullMark =
    QStringLiteral("“语文”的满分是 120 分，成绩应在 0 到 120 分之间。");

class ImportTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // Committing subjects defines the score columns of Fszb and the rows of Kmszb.
    CommitSubjects({{"语文", 120}, {"En", 150}});
  }
  QString Book(const QStringList& headers, const QList<QVariantList>& rows,
               const QString& sheet = QStringLiteral("表")) {
    // The counter gives each workbook a new name, so a later Book never overwrites a file whose
    // path is still expected in a message.
    const QString path = TempPath(QStringLiteral("导入%1.xlsx").arg(++books_));
    WriteWorkbook(path, {{sheet, headers, rows}});
    return path;
  }
  ImportResult Import(const QString& table, const QString& path,
                      const QString& sheet = QStringLiteral("表")) {
    // Passes no progress callback and default options.
    return ImportWorkbookSheet(store(), prompter, table, path, sheet);
  }
  int books_ = 0;
};

TEST_F(ImportTest, ScoresFromAnEmptyTableWithProgressAndCountMessage) {
  const QString path = Book(kFszb, {{"一中", "一班", "001", " 刘一 ", 120, "150"},
                                    {"一中", "一班", 2, "陈二", "88.5", 0}});
  QList<QPair<int, int>> steps;
  const ImportResult r =
      ImportWorkbookSheet(store(), prompter, "Fszb", path, "表", [&](int done, int total) {
        // Called once per data row with the count written so far and the total.
        steps.push_back({done, total});
      });
  EXPECT_EQ(r.outcome, ImportOutcome::Imported);
  EXPECT_EQ(r.count, 2);
  // Two data rows give (1, 2) and then (2, 2).
  EXPECT_EQ(steps, (QList<QPair<int, int>>{{1, 2}, {2, 2}}));
  ASSERT_EQ(prompter.messages.size(), 1);  // no question: the table was empty
  EXPECT_EQ(prompter.last(),
            (Message{QStringLiteral("本次共导入2条数据！\n\n按［退出］按钮结束数据导入！"),
                     Message::Icon::Information, Message::Buttons::Ok, QStringLiteral("提示！")}));
  // Blanks trimmed; a score equal to the full mark stored; numbers as text and text as numbers
  // both taken.
  EXPECT_EQ(Rows("Fszb"), (QList<QStringList>{{"一中", "一班", "001", "刘一", "120", "150"},
                                              {"一中", "一班", "2", "陈二", "88.5", "0"}}));
}

TEST_F(ImportTest, ExistingRowsYesReplacesNoAppendsCancelKeeps) {
  struct Case {
    Button answer;
    ImportOutcome outcome;
    QStringList schools;
  };
  const QList<Case> cases = {
      {Button::Yes, ImportOutcome::Imported, {"新"}},
      {Button::No, ImportOutcome::Imported, {"旧", "新"}},
      {Button::Cancel, ImportOutcome::Cancelled, {"旧"}},
  };
  const QString path = Book(kFszb, {{"新", "一班", "9", "甲", 1, 2}});
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.answer));
    // The table is reset to one old row for each answer, so each case sees only its own answer's
    // effect.
    store().Exec("DELETE FROM Fszb");
    Fill("Fszb", kFszb, {{"旧", "一班", "1", "乙", 3, 4}});
    prompter.Clear();
    prompter.Answer(c.answer);
    EXPECT_EQ(Import("Fszb", path).outcome, c.outcome);
    ASSERT_GE(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0],
              (Message{kQuestion, Message::Icon::Question, Message::Buttons::YesNoCancel,
                       QStringLiteral("温馨提示"), true}));
    QStringList schools;
    // The first column, 学校, tells old rows ("旧") from imported ones ("新").
    for (const auto& row : Rows("Fszb")) schools << row[0];
    EXPECT_EQ(schools, c.schools);
  }
}

// Headers are compared exactly: order, letter case and column count all matter.
TEST_F(ImportTest, WrongHeadersShowBothListsAndLeaveTheTableAsItWas) {
  struct Case {
    const char* what;
    QStringList headers;
  };
  const QList<Case> cases = {
      {"another order", {"班级", "学校", "考号", "姓名", "语文", "En"}},
      {"letter case", {"学校", "班级", "考号", "姓名", "语文", "en"}},
      {"one column more", {"学校", "班级", "考号", "姓名", "语文", "En", "备注"}},
      {"one column less", {"学校", "班级", "考号", "姓名", "语文"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store().Exec("DELETE FROM Fszb");
    Fill("Fszb", kFszb, {{"旧", "一班", "1", "乙", 3, 4}});
    QVariantList row;
    // The first four columns get text and the rest numbers, so only the header can be at fault.
    for (int i = 0; i < c.headers.size(); ++i) row << (i < 4 ? QVariant("x") : QVariant(1));
    const QString path = Book(c.headers, {row});
    prompter.Clear();
    prompter.Answer(Button::Yes);  // even after 是 the old rows stay when the header is wrong
    EXPECT_EQ(Import("Fszb", path).outcome, ImportOutcome::HeaderMismatch);
    // The existing-rows question and then the header message.
    ASSERT_EQ(prompter.messages.size(), 2);
    EXPECT_EQ(
        prompter.last(),
        (Message{QStringLiteral("要导入的表中的字段名称或顺序不对！\n\n") + c.headers.join("  ") +
                     QStringLiteral("  \n\n必须是：\n\n学校  班级  考号  姓名  语文  En  \n\n"
                                    "建议使用本系统生成的EXCEL录入表来编辑导入！"),
                 Message::Icon::Information, Message::Buttons::Ok, QStringLiteral("提示！")}));
    EXPECT_EQ(Rows("Fszb").size(), 1);
  }
}

// Any refused cell rolls back every row of the import, including rows before it that passed.
TEST_F(ImportTest, RejectedCellsNameRowColumnAndValueAndUndoTheWholeImport) {
  struct Case {
    const char* what;
    QString table;
    QStringList headers;
    QList<QVariantList> rows;
    int row, col;
    QString shown;
    bool storeRefused;  // a critical message comes first
  };
  const QList<Case> cases = {
      {"empty text cell",
       "Kmszb",
       kKmszb,
       {{3, "物理", 100, 80, 60}, {4, QVariant(), 100, 80, 60}},
       3,
       2,
       "",
       false},
      {"empty cell in Bjxxb",
       "Bjxxb",
       kBjxxb,
       {{"1", "一中", "一班", 50, 50, 50, "甲", "乙", QVariant()}},
       2,
       9,
       "",
       false},
      {"score above full mark",
       "Fszb",
       kFszb,
       {{"一中", "一班", "1", "甲", 120.5, 1}},
       2,
       5,
       "120.5",
       false},
      {"score text above full mark",
       "Fszb",
       kFszb,
       {{"一中", "一班", "1", "甲", 1, "151分"}},
       2,
       6,
       "151分",
       false},
      {"word in a score column",
       "Fszb",
       kFszb,
       {{"一中", "一班", "1", "甲", "缺考", 1}},
       2,
       5,
       "缺考",
       false},
      {"blanks in a number column",
       "Fszb",
       kFszb,
       {{"一中", "一班", "1", "甲", 1, "   "}},
       2,
       6,
       "   ",
       false},
      {"name too long",
       "Fszb",
       kFszb,
       {{"一中", "一班", "1", "欧阳长名字七个", 1, 1},
        {"一中", "一班", "2", "欧阳长名字七个字的名字也还不算太长了吧对吗", 1, 1}},
       3,
       4,
       "欧阳长名字七个字的名字也还不算太长了吧对吗",
       true},
      {"error cell in a text column",
       "Fszb",
       kFszb,
       {{"一中", "一班", "1", "#N/A", 1, 1}},
       2,
       4,
       "#N/A",
       false},
      {"error cell in a name column",
       "Bjxxb",
       kBjxxb,
       {{"1", "一中", "一班", 50, 50, 50, "甲", "#DIV/0!", "丙"}},
       2,
       8,
       "#DIV/0!",
       false},
      {"error cell in the subject list",
       "Kmszb",
       kKmszb,
       {{1, "#REF!", 100, 80, 60}},
       2,
       2,
       "#REF!",
       false},
      {"head count beyond integer",
       "Bjxxb",
       kBjxxb,
       {{"1", "一中", "一班", 1e12, 50, 50, "甲", "乙", "丙"}},
       2,
       4,
       "1000000000000",
       false},
  };
  // A score out of range also states the subject's full mark ("151分" is not read as a number).
  const QHash<QString, QString> fullMarkNotes = {{"score above full mark", kChineseFullMark}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Subjects are committed again because a Kmszb case below empties Kmszb, and later Fszb cases
    // need the subject list.
    CommitSubjects({{"语文", 120}, {"En", 150}});
    // Emptying Kmszb lets the isEmpty check at the end hold for the Kmszb cases as well.
    if (c.table == "Kmszb") store().Exec("DELETE FROM Kmszb");
    const QString path = Book(c.headers, c.rows, QStringLiteral("数据"));
    prompter.Clear();
    EXPECT_EQ(Import(c.table, path, QStringLiteral("数据")).outcome, ImportOutcome::CellRejected);
    ASSERT_EQ(prompter.messages.size(), c.storeRefused ? 2 : 1);
    if (c.storeRefused) {
      EXPECT_TRUE(prompter.messages[0].text.startsWith(
          QStringLiteral("出错了！\n\n错误编号：2\n\n 错误描述：")));
      EXPECT_EQ(prompter.messages[0].icon, Message::Icon::Critical);
      EXPECT_EQ(prompter.messages[0].title, QStringLiteral("错误提示信息"));
    }
    const QString shown = c.shown;
    EXPECT_EQ(
        prompter.last(),
        (Message{CellMessage(path, "数据", c.row, c.col, c.headers[c.col - 1], shown,
                             fullMarkNotes.value(c.what)),
                 Message::Icon::Information, Message::Buttons::Ok, QStringLiteral("提示！")}));
    EXPECT_TRUE(Rows(c.table).isEmpty());
  }
}

TEST_F(ImportTest, AppendedRowsAreTakenBackWhenALaterRowFails) {
  // One old row, and 否 is queued below, so the new rows are appended after it.
  Fill("Fszb", kFszb, {{"旧", "一班", "1", "乙", 3, 4}});
  const QString path =
      Book(kFszb, {{"新", "一班", "2", "甲", 1, 1}, {"新", "一班", "3", "丙", 999, 1}});
  prompter.Answer(Button::No);
  EXPECT_EQ(Import("Fszb", path).outcome, ImportOutcome::CellRejected);
  // The appended first row is gone too; only the old row remains.
  EXPECT_EQ(Rows("Fszb"), (QList<QStringList>{{"旧", "一班", "1", "乙", "3", "4"}}));
}

// The rows are written while the next ones are checked: a write that fails far behind the checks,
// or on the last few rows, still ends the import with the store's message and keeps nothing.
TEST_F(ImportTest, AFailedWriteOfAnyRowShowsTheStoresMessageAndKeepsNothing) {
  // The old row is distinguished by 考号 "0", which no imported row uses.
  Fill("Fszb", kFszb, {{"旧", "一班", "0", "乙", 3, 4}});
  // The trigger aborts any insert whose 考号 is "x", simulating a store write that fails on one
  // chosen row.
  store().Exec(
      QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Fszb WHEN NEW.考号 = 'x' "
                     "BEGIN SELECT RAISE(ABORT, '磁盘已满'); END"));
  // The failing row is the first, one in the middle, and the last of 3000.
  for (const int failing : {0, 700, 2999}) {
    QList<QVariantList> rows;
    for (int i = 0; i < 3000; ++i) {
      rows.push_back(
          {"新", "一班", i == failing ? QStringLiteral("x") : QString::number(i + 1), "甲", 1, 1});
    }
    prompter.Clear();
    prompter.Answer(Button::No);
    // A store failure gives Failed, not CellRejected. The message carries error number 3 and the
    // store's own text.
    EXPECT_EQ(Import("Fszb", Book(kFszb, rows)).outcome, ImportOutcome::Failed) << failing;
    EXPECT_TRUE(
        prompter.last().text.startsWith(QStringLiteral("出错了！\n\n错误编号：3\n\n 错误描述：")))
        << failing;
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("磁盘已满"))) << failing;
    EXPECT_EQ(Rows("Fszb"), (QList<QStringList>{{"旧", "一班", "0", "乙", "3", "4"}}));
  }
}

// 取消 is looked at in the row loop and once more before the commit; at any of those looks it
// undoes the whole import, also after 是 emptied the table.
TEST_F(ImportTest, CancelAtAnyCheckKeepsTheTableAsItWas) {
  const QString path =
      Book(kFszb, {{"一中", "一班", "1", "甲", 1, 2}, {"一中", "一班", "2", "乙", 3, 4}});
  // Fills only two columns; the other columns of the old row stay empty.
  Fill("Fszb", {"学校", "考号"}, {{"旧", "9"}});
  const auto before = Rows("Fszb");
  int checks = 0;
  ImportOptions counting;
  // The first run never cancels and only counts how often cancelled is asked. That count is the
  // number of the last look, the one before the commit.
  counting.cancelled = [&] { return ++checks, false; };
  prompter.Answer(Button::No);  // append; the store is put back below
  ASSERT_EQ(ImportWorkbookSheet(store(), prompter, "Fszb", path, "表", {}, counting).outcome,
            ImportOutcome::Imported);
  ASSERT_GE(checks, 2);
  // Takes the appended rows back out so the table matches before again.
  store().Exec("DELETE FROM Fszb WHERE 学校 = '一中'");
  ASSERT_EQ(Rows("Fszb"), before);
  // Stops at the first look and at the last one.
  for (const int stopAt : {1, checks}) {
    SCOPED_TRACE(stopAt);
    prompter.Clear();
    int seen = 0;
    ImportOptions options;
    options.cancelled = [&] { return ++seen == stopAt; };
    // 是 empties the table first; a cancel must still bring the old row back.
    prompter.Answer(Button::Yes);
    const ImportResult r = ImportWorkbookSheet(store(), prompter, "Fszb", path, "表", {}, options);
    EXPECT_EQ(r.outcome, ImportOutcome::Stopped);
    EXPECT_EQ(seen, stopAt);
    EXPECT_EQ(prompter.last(),
              (Message{QStringLiteral("已取消，数据未改变"), Message::Icon::Information,
                       Message::Buttons::Ok, QStringLiteral("提示！")}));
    // The existing-rows question and the cancel message.
    EXPECT_EQ(prompter.messages.size(), 2);
    EXPECT_EQ(Rows("Fszb"), before);
  }
}

TEST_F(ImportTest, NoSheetHeaderOnlyAndEmptyUsedRows) {
  // An empty sheet name gives NoSheet before the workbook's contents matter.
  EXPECT_EQ(Import("Fszb", Book(kFszb, {}), QString()).outcome, ImportOutcome::NoSheet);
  EXPECT_EQ(prompter.last(),
            (Message{QStringLiteral("没有选择工作表！"), Message::Icon::Information,
                     Message::Buttons::Ok, QStringLiteral("提示！")}));
  Fill("Fszb", kFszb, {{"旧", "一班", "1", "乙", 3, 4}});
  prompter.Clear();
  // A header with no rows below it gives NothingToRead. The question is not asked even though the
  // table holds a row.
  EXPECT_EQ(Import("Fszb", Book(kFszb, {})).outcome, ImportOutcome::NothingToRead);
  ASSERT_EQ(prompter.messages.size(), 1);  // no question
  EXPECT_EQ(prompter.last(),
            (Message{QStringLiteral("没有可以导入的数据！"), Message::Icon::Information,
                     Message::Buttons::Ok, QStringLiteral("提示！")}));
  // Rows that hold nothing past the header: the count message with 0.
  prompter.Clear();
  prompter.Answer(Button::No);
  const ImportResult r = Import("Fszb", Book(kFszb, {{QVariant()}, {QVariant(), QVariant()}}));
  // The writer leaves empty rows out of the file, so they are not part of the used range.
  EXPECT_EQ(r.outcome, ImportOutcome::NothingToRead);
  EXPECT_EQ(Rows("Fszb").size(), 1);
}

TEST_F(ImportTest, UsedRowsOfFormattedEmptyCellsGiveTheCountMessageWithZero) {
  prompter.Answer(Button::Yes);
  // The fixture's sheet 只有格式 has used rows made only of formatted empty cells. Unlike the empty
  // rows above, these count as read, giving Imported with 0. The queued 是 lets the existing-rows
  // question empty Kmszb.
  const ImportResult r = Import("Kmszb", FixturePath("handmade.xlsx"), "只有格式");
  EXPECT_EQ(r.outcome, ImportOutcome::Imported);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(prompter.last().text,
            QStringLiteral("本次共导入0条数据！\n\n按［退出］按钮结束数据导入！"));
  EXPECT_TRUE(Rows("Kmszb").isEmpty());
}

TEST_F(ImportTest, UnreadableWorkbookGivesTheErrorMessageNamingTheFile) {
  // The path is never written, so the workbook cannot be opened.
  const QString path = TempPath(QStringLiteral("没有.xlsx"));
  EXPECT_EQ(Import("Fszb", path).outcome, ImportOutcome::Failed);
  EXPECT_EQ(prompter.last().icon, Message::Icon::Critical);
  EXPECT_EQ(prompter.last().title, QStringLiteral("错误提示信息"));
  EXPECT_TRUE(prompter.last().text.startsWith(
      QStringLiteral("出错了！\n\n错误编号：1\n\n 错误描述：无法读取工作簿“") + path));
}

TEST_F(ImportTest, SheetsMadeByLibreOfficeImportIntoTheirTables) {
  // The same fixture is read both as xlsx and as legacy xls.
  for (const char* file : {"sample.xlsx", "sample.xls"}) {
    SCOPED_TRACE(file);
    store().Exec("DELETE FROM Bjxxb");
    store().Exec("DELETE FROM Fszb");
    prompter.Clear();
    // The fixture's second subject is 数学: rebuild for it.
    CommitSubjects({{"语文", 120}, {"数学", 150}});
    const QString path = FixturePath(QString::fromLatin1(file));
    prompter.Answer(Button::Yes);
    EXPECT_EQ(Import("Kmszb", path, "科目设置表").count, 2);
    EXPECT_EQ(Import("Bjxxb", path, "班级信息表").count, 3);
    EXPECT_EQ(Import("Fszb", path, "分数录入表").count, 4);
    EXPECT_EQ(prompter.unexpected, 0);
    EXPECT_EQ(Rows("Kmszb"), (QList<QStringList>{{"1", "语文", "120", "96", "72"},
                                                 {"2", "数学", "150", "120", "90"}}));
    EXPECT_EQ(Rows("Bjxxb")[0],
              (QStringList{"1", "一中", "一班", "50", "48", "47", "张老师", "李老师", "王老师"}));
    // A fractional score such as 101.5 stays as written, while whole numbers lose any decimal
    // part.
    EXPECT_EQ(Rows("Fszb"), (QList<QStringList>{{"一中", "一班", "2024001", "刘一", "101.5", "130"},
                                                {"一中", "一班", "2024002", "陈二", "88", "150"},
                                                {"一中", "二班", "2024003", "张三", "120", "97.5"},
                                                {"二中", "一班", "2024004", "李四", "66", "0"}}));
  }
}

TEST_F(ImportTest, HeaderRowPastA1IsFoundAndRowNumbersAreTheSheetsOwn) {
  // A sheet whose used range starts at C3, as the reader gives it.
  const QString path = FixturePath(QStringLiteral("sample.xlsx"));
  // 杂项 has the header 名称 数值 备注: a header message, listing the sheet's names.
  EXPECT_EQ(Import("Fszb", path, "杂项").outcome, ImportOutcome::HeaderMismatch);
  EXPECT_TRUE(prompter.last().text.startsWith(
      QStringLiteral("要导入的表中的字段名称或顺序不对！\n\n名称  数值  备注  \n\n")));
}

// Cells of a hand-made sheet: text, numbers, booleans and dates as a spreadsheet stores them.
QByteArray Text(const QByteArray& t) { return "<c t=\"inlineStr\"><is><t>" + t + "</t></is></c>"; }
QByteArray Number(const QByteArray& v) { return "<c><v>" + v + "</v></c>"; }
QByteArray Boolean() { return "<c t=\"b\"><v>1</v></c>"; }
QByteArray StyledDate(const QByteArray& serial) { return "<c s=\"1\"><v>" + serial + "</v></c>"; }
QByteArray IsoDate(const QByteArray& iso) { return "<c t=\"d\"><v>" + iso + "</v></c>"; }

// Fszb header and one row of the given cells.
QString HandMadeScores(const QString& path, const QList<QByteArray>& cells) {
  RawXlsx book;
  // Style index 1 uses the built-in number format 14, a date format, so StyledDate cells are read
  // as dates.
  book.Add("xl/styles.xml",
           "<styleSheet><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
           "</cellXfs></styleSheet>");
  QByteArray header = "<row>";
  for (const QString& h : kFszb) header += Text(h.toUtf8());
  // The Fszb header in row 1 and the given cells as row 2.
  book.Sheet(header + "</row><row>" + cells.join() + "</row>");
  book.Write(path);
  return path;
}

// Refused values are shown in the message as written in the sheet, such as "75.55", not rounded.
TEST_F(ImportTest, DoubtfulValuesAreRefusedShowingTheCellAsWritten) {
  struct Case {
    const char* what;
    QString table;
    QStringList headers;
    QList<QVariantList> rows;
    int col;
    QString shown;
  };
  const QList<Case> cases = {
      {"negative score", "Fszb", kFszb, {{"一中", "一班", "1", "甲", -1, 1}}, 5, "-1"},
      {"two decimals", "Fszb", kFszb, {{"一中", "一班", "1", "甲", 75.55, 1}}, 5, "75.55"},
      {"two decimals as text",
       "Fszb",
       kFszb,
       {{"一中", "一班", "1", "甲", 1, "75.55"}},
       6,
       "75.55"},
      {"head count with a fraction",
       "Bjxxb",
       kBjxxb,
       {{"1", "一中", "一班", 7.5, 5, 5, "甲", "乙", "丙"}},
       4,
       "7.5"},
      {"negative head count",
       "Bjxxb",
       kBjxxb,
       {{"1", "一中", "一班", 50, "-5", 5, "甲", "乙", "丙"}},
       5,
       "-5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = Book(c.headers, c.rows);
    prompter.Clear();
    EXPECT_EQ(Import(c.table, path).outcome, ImportOutcome::CellRejected);
    EXPECT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(
        prompter.last().text,
        CellMessage(path, "表", 2, c.col, c.headers[c.col - 1], c.shown,
                    c.what == QLatin1String("negative score") ? kChineseFullMark : QString()));
    EXPECT_TRUE(Rows(c.table).isEmpty());
  }
  // Booleans and dates in text and score columns.
  const QList<std::tuple<const char*, QList<QByteArray>, int, QString>> typed = {
      {"TRUE as a name",
       {Text("一中"), Text("一班"), Text("1"), Boolean(), Number("1"), Number("1")},
       4,
       "TRUE"},
      {"a date as a name",
       {Text("一中"), Text("一班"), Text("1"), StyledDate("45352"), Number("1"), Number("1")},
       4,
       "2024-03-01"},
      {"an ISO date as an exam number",
       {Text("一中"), Text("一班"), IsoDate("2024-03-01T00:00:00"), Text("甲"), Number("1"),
        Number("1")},
       3,
       "2024-03-01"},
      {"TRUE as a score",
       {Text("一中"), Text("一班"), Text("1"), Text("甲"), Boolean(), Number("1")},
       5,
       "TRUE"},
  };
  for (const auto& [what, cells, col, shown] : typed) {
    SCOPED_TRACE(what);
    const QString path =
        HandMadeScores(TempPath(QStringLiteral("手写%1.xlsx").arg(++books_)), cells);
    prompter.Clear();
    EXPECT_EQ(Import("Fszb", path).outcome, ImportOutcome::CellRejected);
    EXPECT_EQ(prompter.last().text, CellMessage(path, "表", 2, col, kFszb[col - 1], shown));
    EXPECT_TRUE(Rows("Fszb").isEmpty());
  }
  // What the window takes: one decimal, up to the full mark, a whole head count.
  EXPECT_EQ(Import("Fszb", Book(kFszb, {{"一中", "一班", "1", "甲", 75.5, "150.0"}})).outcome,
            ImportOutcome::Imported);
  EXPECT_EQ(Rows("Fszb"), (QList<QStringList>{{"一中", "一班", "1", "甲", "75.5", "150"}}));
}

// The existing row holds 考号 7, the sheet repeats 7 once, and it repeats 1 in rows 2 and 4.
TEST_F(ImportTest, RepeatedExamNumbersAreNamedWithBothRowsAndImportedOnlyOnYes) {
  Fill("Fszb", kFszb, {{"旧", "一班", "7", "乙", 3, 4}});
  const QString path = Book(kFszb, {{"一中", "一班", "1", "甲", 1, 1},
                                    {"一中", "一班", "7", "丙", 1, 1},
                                    {"一中", "一班", "1", "丁", 1, 1}});
  // Each repeated 考号 is named with the sheet rows involved. A clash with the stored table is
  // called 表中原有的数据.
  const Message question{
      QStringLiteral("以下考号重复出现：\n\n考号“7”：工作表第 3 行与表中原有的数据\n"
                     "考号“1”：工作表第 2 行与第 4 行\n\n"
                     "重复的考号会被重复统计。是否仍然导入？"),
      Message::Icon::Question, Message::Buttons::YesNo, QStringLiteral("温馨提示"),
      true};                    // 否 is the default
  prompter.Answer(Button::No);  // keep the old rows
  prompter.Answer(Button::No);  // do not import the repeats
  EXPECT_EQ(Import("Fszb", path).outcome, ImportOutcome::DuplicatesRefused);
  EXPECT_EQ(prompter.last(), question);
  EXPECT_EQ(Rows("Fszb"), (QList<QStringList>{{"旧", "一班", "7", "乙", "3", "4"}}));

  // 否 keeps the old row and 是 accepts the repeats: the old row plus three new rows make 4.
  prompter.Clear();
  prompter.Answer(Button::No);
  prompter.Answer(Button::Yes);
  EXPECT_EQ(Import("Fszb", path).outcome, ImportOutcome::Imported);
  EXPECT_EQ(prompter.messages[1], question);
  EXPECT_EQ(Rows("Fszb").size(), 4);

  // Replacing the table leaves nothing to repeat.
  prompter.Clear();
  // 是 replaces the table, so the duplicates question is skipped. Only the existing-rows question
  // and the count message appear.
  prompter.Answer(Button::Yes);
  EXPECT_EQ(Import("Fszb", Book(kFszb, {{"一中", "一班", "7", "甲", 1, 1}})).outcome,
            ImportOutcome::Imported);
  EXPECT_EQ(prompter.messages.size(), 2);
}

TEST_F(ImportTest, BlankScoresAsAbsentOnlyWhenAskedAndNeverBlankNames) {
  const QString path = Book(kFszb, {{"一中", "一班", "1", "甲", QVariant(), 150},
                                    {"一中", "一班", "2", "乙", "  ", QVariant()},
                                    {"一中", "一班", "3", "丙", 100, 90}});
  // Without options, the blank 语文 in sheet row 2, column 5, is refused and shown as an empty
  // value.
  EXPECT_EQ(Import("Fszb", path).outcome, ImportOutcome::CellRejected);
  EXPECT_EQ(prompter.last().text, CellMessage(path, "表", 2, 5, "语文", ""));
  // The caller says how its user imports blanks as absent.
  ImportOptions hinted;
  // The hint becomes the note paragraph of the cell message.
  hinted.blankScoreHint = QStringLiteral("若空白表示缺考……");
  prompter.Clear();
  EXPECT_EQ(ImportWorkbookSheet(store(), prompter, "Fszb", path, "表", {}, hinted).outcome,
            ImportOutcome::CellRejected);
  EXPECT_EQ(prompter.last().text,
            CellMessage(path, "表", 2, 5, "语文", "", QStringLiteral("若空白表示缺考……")));

  ImportOptions absent;
  // Blank or whitespace-only scores are stored as NULL and counted as absent. Here that is 语文 in
  // rows 1 and 2 and En in row 2, giving 3.
  absent.absentScores = true;
  prompter.Clear();
  const ImportResult r = ImportWorkbookSheet(store(), prompter, "Fszb", path, "表", {}, absent);
  EXPECT_EQ(r.outcome, ImportOutcome::Imported);
  EXPECT_EQ(r.absent, 3);
  EXPECT_EQ(prompter.last(),
            (Message{QStringLiteral("本次共导入3条数据！\n\n其中缺考 3 科次\n\n"
                                    "按［退出］按钮结束数据导入！"),
                     Message::Icon::Information, Message::Buttons::Ok, QStringLiteral("提示！")}));
  EXPECT_EQ(store().Scalar("SELECT count(*) FROM Fszb WHERE 语文 IS NULL").toInt(), 2);
  EXPECT_EQ(store().Scalar("SELECT count(*) FROM Fszb WHERE En IS NULL").toInt(), 1);

  // A blank name or class is refused with or without the option.
  for (int col : {2, 4}) {
    SCOPED_TRACE(col);
    QVariantList row = {"一中", "一班", "9", "戊", 1, 1};
    row[col - 1] = QVariant();
    const QString blank = Book(kFszb, {row});
    prompter.Clear();
    prompter.Answer(Button::Yes);
    EXPECT_EQ(ImportWorkbookSheet(store(), prompter, "Fszb", blank, "表", {}, absent).outcome,
              ImportOutcome::CellRejected);
    EXPECT_EQ(prompter.last().text, CellMessage(blank, "表", 2, col, kFszb[col - 1], ""));
    EXPECT_EQ(Rows("Fszb").size(), 3);
  }
}

TEST_F(ImportTest, ImportedSubjectListGetsTheChecksOfAnAddedSubject) {
  ImportOptions options;
  // checkTable runs the same checks as adding a subject by hand; a problem it reports refuses the
  // whole import.
  options.checkTable = [](Store& s) { return SubjectListProblem(s, QStringLiteral("Kmszb")); };
  struct Case {
    const char* what;
    QVariantList row;
    QString problem;
  };
  const QList<Case> cases = {
      {"negative full mark", {1, "物理", -100, 0, 0}, ""},
      {"excellent above full",
       {1, "物理", 100, 120, 60},
       "“物理”：优秀分数和及格分数必须是 0 到科目满分之间的整数！"},
      {"quote in the name",
       {1, "x'", 100, 80, 60},
       "科目名称不能含有引号、括号、点、空格或控制字符。"},
      {"fixed column name", {1, "学校", 100, 80, 60}, "“学校”是固定的列名，不能作科目名称。"},
  };
  const QList<QStringList> before = Rows("Kmszb");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first row is a valid 语文 row, so each case's second row alone makes the problem.
    const QString path = Book(kKmszb, {{0, "语文", 120, 96, 72}, c.row});
    prompter.Clear();
    prompter.Answer(Button::Yes);
    EXPECT_EQ(ImportWorkbookSheet(store(), prompter, "Kmszb", path, "表", {}, options).outcome,
              ImportOutcome::CellRejected);
    if (!c.problem.isEmpty()) {
      EXPECT_EQ(prompter.last(), (Message{c.problem, Message::Icon::Warning, Message::Buttons::Ok,
                                          QStringLiteral("对不起！")}));
    }
    EXPECT_EQ(Rows("Kmszb"), before);
  }
  // Names differing only in letter case count as the same subject; the message names the later
  // one.
  const QString dup = Book(kKmszb, {{1, "ab", 100, 80, 60}, {2, "AB", 100, 80, 60}});
  prompter.Clear();
  prompter.Answer(Button::Yes);
  EXPECT_EQ(ImportWorkbookSheet(store(), prompter, "Kmszb", dup, "表", {}, options).outcome,
            ImportOutcome::CellRejected);
  EXPECT_EQ(prompter.last().text, QStringLiteral("科目名称“AB”重复，请修改后再确定！"));
  EXPECT_EQ(Rows("Kmszb"), before);
}

}  // namespace
}  // namespace kv::test
