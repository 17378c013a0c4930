/*
 * Drives the data query window through its widgets over the fixture's hand-filled result tables
 * and checks what the result grid, the export button and the fake prompter and opener show. Each
 * test builds an AppContext from the fixture's session and fakes, opens a window that reads its
 * subject, school and item lists when it is constructed, then sets combo texts and clicks buttons
 * much as a user would. Queries read the edit text of the boxes, while choices that change other
 * widgets go through Pick, which also emits activated. A QPointer holds the window so tests whose
 * window deletes itself leave TearDown nothing to delete.
 */
#include "query/query_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "app/window_navigator.h"
#include "excel/workbook_reader.h"
#include "mainwindow/main_window.h"
#include "query/query_fixture.h"
#include "support/named_child.h"

namespace kv::test {
namespace {

// Collects the texts of every entry in list order, so a comparison also checks the order and any
// duplicates.
QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// Selects the entry whose text matches and emits activated by hand, because setCurrentIndex alone
// does not emit it and the window reacts to a user's choice through that signal. A missing entry
// fails the test and returns from Pick before anything is selected.
void Pick(QComboBox* combo, const QString& text) {
  const int i = combo->findText(text);
  ASSERT_GE(i, 0) << text.toStdString();
  combo->setCurrentIndex(i);
  emit combo->activated(i);
}

// The plain no-data prompt: no icon, an OK button only and an empty title.
const Message kNoData{QStringLiteral("没有数据！"), Message::Icon::None, Message::Buttons::Ok, {}};

class QueryWindowTest : public QueryFixture {
 protected:
  // The fixture's SetUp runs first so that the session already holds the subjects and tables when
  // the context is built on it.
  void SetUp() override {
    QueryFixture::SetUp();
    ctx_ =
        std::make_unique<AppContext>(AppContext{session(), prompter, chooser, opener, navigator});
  }
  // The window may already have been deleted by its own close; the QPointer then gives null and
  // the delete does nothing.
  void TearDown() override { delete w_.data(); }

  // Tests that add rows change the store before calling this, because the window reads its lists
  // while it is being constructed.
  QueryWindow& Open() {
    w_ = new QueryWindow(*ctx_);
    return *w_;
  }
  // Sets the edit texts rather than selecting entries, so typed texts such as placeholders or
  // unknown subjects reach the query unchanged.
  void RunSubjectItem(const QString& subject, const QString& item) {
    NamedChild<QComboBox>(*w_, "subjectBox")->setEditText(subject);
    NamedChild<QComboBox>(*w_, "subjectItemBox")->setEditText(item);
    QTest::mouseClick(NamedChild<QPushButton>(*w_, "subjectQueryButton"), Qt::LeftButton);
  }

  std::unique_ptr<AppContext> ctx_;
  QPointer<QueryWindow> w_;
};

TEST_F(QueryWindowTest, OpensWithItsListsAndInitialTexts) {
  QueryWindow& w = Open();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("数据查询"));
  EXPECT_EQ(NamedChild<QGroupBox>(w, "subjectQueryGroup")->title(), QStringLiteral("单科查询"));
  EXPECT_EQ(NamedChild<QGroupBox>(w, "totalQueryGroup")->title(),
            QStringLiteral("学校班级个人查询"));
  EXPECT_EQ(NamedChild<QComboBox>(w, "subjectBox")->currentText(), QStringLiteral("请选择科目"));
  // 全部 comes first, followed by the subjects in the order they were committed.
  EXPECT_EQ(Items(NamedChild<QComboBox>(w, "subjectBox")), (QStringList{"全部", "语文", "数学"}));
  EXPECT_EQ(NamedChild<QComboBox>(w, "subjectItemBox")->currentText(),
            QStringLiteral("请选择查询项目"));
  EXPECT_EQ(Items(NamedChild<QComboBox>(w, "subjectItemBox")), SubjectQueryItems());
  EXPECT_EQ(NamedChild<QComboBox>(w, "schoolBox")->currentText(), QStringLiteral("全部"));
  // Schools appear once each, in the order of their first row in Bjxxb with the quote kept; the
  // row whose school ends in a space adds no entry of its own.
  EXPECT_EQ(Items(NamedChild<QComboBox>(w, "schoolBox")),
            (QStringList{"全部", "一中", "育'才", "二中"}));
  EXPECT_EQ(NamedChild<QComboBox>(w, "classBox")->currentText(), QStringLiteral("全部"));
  EXPECT_EQ(NamedChild<QComboBox>(w, "totalItemBox")->currentText(),
            QStringLiteral("请选择查询项目"));
  EXPECT_EQ(Items(NamedChild<QComboBox>(w, "totalItemBox")), TotalQueryItems());
  for (QComboBox* c :
       {NamedChild<QComboBox>(w, "subjectBox"), NamedChild<QComboBox>(w, "schoolBox"),
        NamedChild<QComboBox>(w, "classBox"), NamedChild<QComboBox>(w, "subjectItemBox"),
        NamedChild<QComboBox>(w, "totalItemBox")})
    EXPECT_TRUE(c->isEditable());
  EXPECT_EQ(NamedChild<QPushButton>(w, "subjectQueryButton")->text(), QStringLiteral("查 询"));
  EXPECT_EQ(NamedChild<QPushButton>(w, "totalQueryButton")->text(), QStringLiteral("查询"));
  EXPECT_EQ(NamedChild<QPushButton>(w, "exportButton")->text(),
            QStringLiteral("导出查询结果到Excel"));
  EXPECT_EQ(NamedChild<QPushButton>(w, "exportButton")->toolTip(),
            QStringLiteral("将查询结果导出到Excel"));
  EXPECT_EQ(NamedChild<QPushButton>(w, "exitButton")->text(), QStringLiteral("退 出"));
  EXPECT_TRUE(NamedChild<QPushButton>(w, "exportButton")->isEnabled());
  EXPECT_NE(w.findChild<DataGrid*>(QStringLiteral("resultGrid")), nullptr);
  EXPECT_TRUE(prompter.messages.isEmpty());
}

// With no subjects committed, the subject list holds only 全部 and the school list is empty, yet the
// school box still shows 全部 as its edit text; a total query then finds nothing and gives only the
// no-data prompt.
TEST_F(StoreFixture, QueryWindowWithoutSubjectsListsOnlyAll) {
  AppContext ctx{session(), prompter, chooser, opener, navigator};
  QueryWindow w(ctx);
  EXPECT_EQ(Items(NamedChild<QComboBox>(w, "subjectBox")), QStringList{"全部"});
  EXPECT_TRUE(Items(NamedChild<QComboBox>(w, "schoolBox")).isEmpty());
  EXPECT_EQ(NamedChild<QComboBox>(w, "schoolBox")->currentText(), QStringLiteral("全部"));
  NamedChild<QComboBox>(w, "totalItemBox")->setEditText(QStringLiteral("个人总分名次"));
  QTest::mouseClick(NamedChild<QPushButton>(w, "totalQueryButton"), Qt::LeftButton);
  EXPECT_EQ(prompter.texts(), QStringList{"没有数据！"});
}

// 班级两率一分 over 全部 returns the three Bllyfb rows with their leading 序号 column hidden; 学生单科排名 for 语文
// returns the two ranking rows and leaves column 0 (学校) visible.
TEST_F(QueryWindowTest, RateItemsHideTheNumberColumnAndCountTheRows) {
  QueryWindow& w = Open();
  RunSubjectItem(QStringLiteral("全部"), QStringLiteral("班级两率一分"));
  EXPECT_TRUE(prompter.messages.isEmpty());
  EXPECT_EQ(NamedChild<DataGrid>(w, "resultGrid")->Caption(), QStringLiteral("共有记录：3条。"));
  EXPECT_EQ(NamedChild<DataGrid>(w, "resultGrid")->ColumnCaption(0), QStringLiteral("序号"));
  EXPECT_TRUE(NamedChild<DataGrid>(w, "resultGrid")->IsColumnHidden(0));
  EXPECT_FALSE(NamedChild<DataGrid>(w, "resultGrid")->IsColumnHidden(1));

  RunSubjectItem(QStringLiteral("语文"), QStringLiteral("学生单科排名"));
  EXPECT_EQ(NamedChild<DataGrid>(w, "resultGrid")->Caption(), QStringLiteral("共有记录：2条。"));
  EXPECT_FALSE(NamedChild<DataGrid>(w, "resultGrid")->IsColumnHidden(0));
}

// 学校两率一分 over 全部 returns all five Xllyfb rows. The unknown subject 物理 then gives the no-data
// prompt, leaves those five rows in the grid and turns the export off.
TEST_F(QueryWindowTest, EmptyOutcomeKeepsTheGridAndDisablesTheExport) {
  QueryWindow& w = Open();
  RunSubjectItem(QStringLiteral("全部"), QStringLiteral("学校两率一分"));
  ASSERT_EQ(NamedChild<DataGrid>(w, "resultGrid")->Caption(), QStringLiteral("共有记录：5条。"));

  RunSubjectItem(QStringLiteral("物理"), QStringLiteral("学校两率一分"));
  EXPECT_EQ(prompter.last(), kNoData);
  EXPECT_EQ(NamedChild<DataGrid>(w, "resultGrid")->Caption(), QStringLiteral("共有记录：5条。"));
  EXPECT_EQ(NamedChild<DataGrid>(w, "resultGrid")->DisplayedRows().size(), 5);
  EXPECT_FALSE(NamedChild<QPushButton>(w, "exportButton")->isEnabled());

  // A missing band table leaves the button as it was.
  RunSubjectItem(QStringLiteral("数学"), QStringLiteral("单科分段人数"));
  // The missing 数学 band table gives the same prompt but does not turn the export back on.
  EXPECT_EQ(prompter.last(), kNoData);
  EXPECT_FALSE(NamedChild<QPushButton>(w, "exportButton")->isEnabled());

  // 语文 has a band table with two rows, so the export is enabled again.
  RunSubjectItem(QStringLiteral("语文"), QStringLiteral("单科分段人数"));
  EXPECT_TRUE(NamedChild<QPushButton>(w, "exportButton")->isEnabled());
  EXPECT_EQ(NamedChild<DataGrid>(w, "resultGrid")->Caption(), QStringLiteral("共有记录：2条。"));
}

// Four invalid attempts, in order: the subject placeholder, the item placeholder, 全部 with an item
// that needs one subject, and a total query with its item placeholder. Each produces its own
// prompt and none of them sets a row set on the grid.
TEST_F(QueryWindowTest, RefusalsBeforeAnyQuery) {
  Open();
  RunSubjectItem(QStringLiteral("请选择科目"), QStringLiteral("学校两率一分"));
  RunSubjectItem(QStringLiteral("语文"), QStringLiteral("请选择查询项目"));
  RunSubjectItem(QStringLiteral("全部"), QStringLiteral("学生单科排名"));
  QTest::mouseClick(NamedChild<QPushButton>(*w_, "totalQueryButton"), Qt::LeftButton);
  EXPECT_EQ(
      prompter.messages,
      (QList<Message>{
          {"请选择科目！", Message::Icon::None, Message::Buttons::Ok, {}},
          {"请选择查询项目！", Message::Icon::None, Message::Buttons::Ok, {}},
          {"请选择具体科目后再查询！", Message::Icon::Warning, Message::Buttons::Ok, "提示"},
          {"请选择查询项目！", Message::Icon::Information, Message::Buttons::Ok, "查询提示"}}));
  EXPECT_FALSE(NamedChild<DataGrid>(*w_, "resultGrid")->rowSet());
}

TEST_F(QueryWindowTest, TotalItemsUseSchoolAndClassAndEndTheRankingCaptionDifferently) {
  // Adds the total ranking table with four students and the total band tables.
  RankTotals();
  QueryWindow& w = Open();
  Pick(NamedChild<QComboBox>(w, "totalItemBox"), QStringLiteral("个人总分名次"));
  QTest::mouseClick(NamedChild<QPushButton>(w, "totalQueryButton"), Qt::LeftButton);
  // The individual total ranking caption ends in "！" where the other items end in "。".
  EXPECT_EQ(NamedChild<DataGrid>(w, "resultGrid")->Caption(), QStringLiteral("共有记录：4条！"));
  EXPECT_FALSE(NamedChild<DataGrid>(w, "resultGrid")->IsColumnHidden(0));

  // Limiting the query to 一中 and class 3 leaves only 乙 of the four ranked students.
  NamedChild<QComboBox>(w, "schoolBox")->setEditText(QStringLiteral("一中"));
  NamedChild<QComboBox>(w, "classBox")->setEditText(QStringLiteral("3"));
  QTest::mouseClick(NamedChild<QPushButton>(w, "totalQueryButton"), Qt::LeftButton);
  EXPECT_EQ(NamedChild<DataGrid>(w, "resultGrid")->Caption(), QStringLiteral("共有记录：1条！"));

  // The school-level item disables the class box and ignores the class chosen before.
  Pick(NamedChild<QComboBox>(w, "totalItemBox"), QStringLiteral("班总分生均分"));
  // 班总分生均分 is a class-level item, so the class box stays enabled and the query returns the single
  // Bzfsjfb row for 一中 class 3.
  EXPECT_TRUE(NamedChild<QComboBox>(w, "classBox")->isEnabled());
  QTest::mouseClick(NamedChild<QPushButton>(w, "totalQueryButton"), Qt::LeftButton);
  EXPECT_EQ(NamedChild<DataGrid>(w, "resultGrid")->Caption(), QStringLiteral("共有记录：1条。"));
  Pick(NamedChild<QComboBox>(w, "totalItemBox"), QStringLiteral("校总分生均分"));
  // The school-level item disables the class box, and its result has 学校 as its first column.
  EXPECT_FALSE(NamedChild<QComboBox>(w, "classBox")->isEnabled());
  QTest::mouseClick(NamedChild<QPushButton>(w, "totalQueryButton"), Qt::LeftButton);
  EXPECT_EQ(NamedChild<DataGrid>(w, "resultGrid")->Caption(), QStringLiteral("共有记录：1条。"));
  EXPECT_EQ(NamedChild<DataGrid>(w, "resultGrid")->ColumnCaption(0), QStringLiteral("学校"));
  Pick(NamedChild<QComboBox>(w, "totalItemBox"), QStringLiteral("班总分分数段人数"));
  EXPECT_TRUE(NamedChild<QComboBox>(w, "classBox")->isEnabled());
  EXPECT_TRUE(prompter.messages.isEmpty());
}

// The class list is rebuilt from Bjxxb when the class box gains focus. The window is shown and
// activated so that focus events are delivered, and focus is first moved to the subject box so the
// click gives the class box a fresh focus-in.
TEST_F(QueryWindowTest, ClassListIsReadWhenTheBoxGetsTheFocus) {
  QueryWindow& w = Open();
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  NamedChild<QComboBox>(w, "schoolBox")->setEditText(QStringLiteral("一中"));
  NamedChild<QComboBox>(w, "classBox")->setEditText(QStringLiteral("3"));
  NamedChild<QComboBox>(w, "subjectBox")->setFocus();
  QTest::mouseClick(static_cast<QWidget*>(NamedChild<QComboBox>(w, "classBox")->lineEdit()),
                    Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), NamedChild<QComboBox>(w, "classBox"));
  // Only the rows for 一中 exactly count: " 3 " is listed as "3", and the row for "一中 " with its
  // class 5 adds nothing. The typed class 3 remains as the current text.
  EXPECT_EQ(Items(NamedChild<QComboBox>(w, "classBox")), (QStringList{"全部", "1", "3"}));
  EXPECT_EQ(NamedChild<QComboBox>(w, "classBox")->currentText(), QStringLiteral("3"));

  // With "全部" as the school the list holds "全部" alone.
  NamedChild<QComboBox>(w, "schoolBox")->setEditText(QStringLiteral("全部"));
  // The focus is moved away again so that the next click causes another focus-in and another read
  // of the list.
  NamedChild<QComboBox>(w, "subjectBox")->setFocus();
  QTest::mouseClick(static_cast<QWidget*>(NamedChild<QComboBox>(w, "classBox")->lineEdit()),
                    Qt::LeftButton);
  EXPECT_EQ(Items(NamedChild<QComboBox>(w, "classBox")), QStringList{"全部"});
}

// The long school name is added before Open so that it is included in the list that is read at
// construction.
TEST_F(QueryWindowTest, SchoolAndClassBoxesAreLabelledAndALongSchoolShowsWhole) {
  const QString longName = QStringLiteral("某某市实验中学北校区");  // as long as a school may be
  Fill("Bjxxb", {"序号", "学校", "班级"}, {{"9", longName, "1"}});
  QueryWindow& w = Open();
  EXPECT_EQ(NamedChild<QLabel>(w, "schoolLabel")->text(), QStringLiteral("学校："));
  EXPECT_EQ(NamedChild<QLabel>(w, "schoolLabel")->buddy(), NamedChild<QComboBox>(w, "schoolBox"));
  EXPECT_EQ(NamedChild<QLabel>(w, "classLabel")->text(), QStringLiteral("班级："));
  EXPECT_EQ(NamedChild<QLabel>(w, "classLabel")->buddy(), NamedChild<QComboBox>(w, "classBox"));
  ASSERT_GE(NamedChild<QComboBox>(w, "schoolBox")->findText(longName), 0);
  const QFontMetrics metrics(NamedChild<QComboBox>(w, "schoolBox")->view()->font());
  // The popup's minimum width must be greater than the pixel width of the name, so the whole name
  // is shown in the list.
  EXPECT_GT(NamedChild<QComboBox>(w, "schoolBox")->view()->minimumWidth(),
            metrics.horizontalAdvance(longName));
}

// A class chosen from the popup with the keyboard must stay as the current text and be used by the
// total query.
TEST_F(QueryWindowTest, AClassPickedFromTheListIsKeptAndUsed) {
  RankTotals();
  QueryWindow& w = Open();
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  Pick(NamedChild<QComboBox>(w, "totalItemBox"), QStringLiteral("个人总分名次"));
  NamedChild<QComboBox>(w, "schoolBox")->setEditText(QStringLiteral("一中"));
  NamedChild<QComboBox>(w, "subjectBox")->setFocus();
  QTest::mouseClick(static_cast<QWidget*>(NamedChild<QComboBox>(w, "classBox")->lineEdit()),
                    Qt::LeftButton);
  ASSERT_EQ(Items(NamedChild<QComboBox>(w, "classBox")), (QStringList{"全部", "1", "3"}));

  // Open the list with the keyboard, go to its last entry and take it.
  QTest::keyClick(NamedChild<QComboBox>(w, "classBox"), Qt::Key_Down, Qt::AltModifier);
  QAbstractItemView* list = NamedChild<QComboBox>(w, "classBox")->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
  // End moves to the last entry, "3", and Return selects it and closes the popup; processEvents
  // lets the popup finish hiding.
  QTest::keyClick(list, Qt::Key_End);
  QTest::keyClick(list, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(NamedChild<QComboBox>(w, "classBox")->currentText(), QStringLiteral("3"));

  QTest::mouseClick(NamedChild<QPushButton>(w, "totalQueryButton"), Qt::LeftButton);
  // 一中 class 3 matches only 乙 in the total ranking, and running the query does not reset the
  // chosen class.
  EXPECT_EQ(NamedChild<DataGrid>(w, "resultGrid")->Caption(), QStringLiteral("共有记录：1条！"));
  EXPECT_EQ(NamedChild<QComboBox>(w, "classBox")->currentText(), QStringLiteral("3"));
}

// Exporting before any query only prompts and opens nothing. After a query, the grid is written to
// 查询结果.xlsx, opened, and then read back for comparison.
TEST_F(QueryWindowTest, ExportNeedsAResultThenWritesWhatTheGridShows) {
  QueryWindow& w = Open();
  QTest::mouseClick(NamedChild<QPushButton>(w, "exportButton"), Qt::LeftButton);
  EXPECT_EQ(
      prompter.messages,
      (QList<Message>{{"没有可以导出的数据！", Message::Icon::None, Message::Buttons::Ok, {}}}));
  EXPECT_TRUE(opener.opened.isEmpty());
  prompter.Clear();

  // 教师两率一分 for 数学 matches the single Jllyfb row for 李四.
  RunSubjectItem(QStringLiteral("数学"), QStringLiteral("教师两率一分"));
  QTest::mouseClick(NamedChild<QPushButton>(w, "exportButton"), Qt::LeftButton);
  EXPECT_EQ(
      prompter.messages,
      (QList<Message>{
          {"导出成功！请到Excel中进一步操作！", Message::Icon::None, Message::Buttons::Ok, {}}}));
  ASSERT_EQ(opener.opened.size(), 1);
  const QString path = opener.opened[0];
  EXPECT_TRUE(path.endsWith(QStringLiteral("查询结果.xlsx")));

  // The hidden 序号 is written too, every cell as the grid shows it.
  auto reader = WorkbookReader::Open(path);
  // Every cell is turned back into text with CellText, so the sheet can be compared row by row
  // with the grid's displayed headers and rows.
  const SheetCells sheet = reader->ReadSheet(reader->SheetNames().value(0));
  QList<QStringList> cells;
  for (const QVariantList& row : sheet.rows) {
    QStringList texts;
    for (const QVariant& v : row) texts << CellText(v);
    cells << texts;
  }
  QList<QStringList> expected{NamedChild<DataGrid>(w, "resultGrid")->DisplayedHeaders()};
  expected << NamedChild<DataGrid>(w, "resultGrid")->DisplayedRows();
  EXPECT_EQ(cells, expected);
  EXPECT_EQ(expected[0].value(0), QStringLiteral("序号"));
  // Column 3 is 任课教师 because the hidden 序号 stays in position 0.
  EXPECT_EQ(expected[1].value(3), QStringLiteral("李四"));
  // Numbers go out as numbers a spreadsheet can sum, names as text.
  EXPECT_EQ(sheet.rows[1][0].typeId(), QMetaType::Double);
  EXPECT_EQ(sheet.rows[1][3].typeId(), QMetaType::QString);
  // Removes the whole folder the export wrote into, so the file does not outlast the test.
  QDir(QFileInfo(path).absolutePath()).removeRecursively();
}

TEST_F(QueryWindowTest, ExportNamesTheFileWhenNothingOpensIt) {
  QueryWindow& w = Open();
  // With the opener set to fail, the export still writes the file and a warning gives its path, so
  // the user can find it.
  opener.opens = false;
  RunSubjectItem(QStringLiteral("语文"), QStringLiteral("片内两率一分"));
  QTest::mouseClick(NamedChild<QPushButton>(w, "exportButton"), Qt::LeftButton);
  ASSERT_EQ(opener.opened.size(), 1);
  // The prompter ends up with exactly two messages, and the second one is the warning.
  ASSERT_EQ(prompter.messages.size(), 2);
  EXPECT_EQ(prompter.last().icon, Message::Icon::Warning);
  EXPECT_TRUE(prompter.last().text.contains(opener.opened[0]));
  QDir(QFileInfo(opener.opened[0]).absolutePath()).removeRecursively();
}

// Closing deletes the window through a deferred delete. Sending the posted DeferredDelete events
// carries out that delete, so the QPointer becomes null and TearDown has nothing left to delete.
TEST_F(QueryWindowTest, ExitClosesTheWindow) {
  QueryWindow& w = Open();
  w.show();
  QTest::mouseClick(NamedChild<QPushButton>(w, "exitButton"), Qt::LeftButton);
  EXPECT_FALSE(w.isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w_.isNull());
}

// The grid resizes with the window: it narrows when the window narrows, and at 500 pixels high it
// still keeps more than 200 of them.
TEST_F(QueryWindowTest, GridFollowsTheWindowSize) {
  QueryWindow& w = Open();
  w.show();
  w.resize(1000, 700);
  QCoreApplication::processEvents();
  const int wide = NamedChild<DataGrid>(w, "resultGrid")->width();
  w.resize(700, 500);
  QCoreApplication::processEvents();
  EXPECT_LT(NamedChild<DataGrid>(w, "resultGrid")->width(), wide);
  EXPECT_GT(NamedChild<DataGrid>(w, "resultGrid")->height(), 200);
}

// The main window's query entry opens a new top-level QueryWindow. The test finds it among the
// top-level widgets, checks that it is shown and will delete itself on close, and then deletes it
// itself because it is never closed.
TEST_F(QueryWindowTest, MainWindowEntryOpensTheQueryWindow) {
  WindowNavigator windows(session(), prompter, chooser, opener);
  MainWindow main(windows.context());
  main.Entry(QStringLiteral("query"))->trigger();
  QPointer<QueryWindow> opened;
  for (QWidget* t : QApplication::topLevelWidgets()) {
    if (auto* f = qobject_cast<QueryWindow*>(t)) opened = f;
  }
  ASSERT_FALSE(opened.isNull());
  EXPECT_TRUE(opened->isVisible());
  EXPECT_TRUE(opened->testAttribute(Qt::WA_DeleteOnClose));
  delete opened.data();
}

// The Fszb rows are given so that every score except 丁's lies within 5 of the excellent line of
// 120, and 三中 has no class in Bjxxb.
TEST_F(QueryWindowTest, QualityItemsUseTheSubjectSchoolAndClassBoxes) {
  // 语文 (150): excellent 120, pass 90. The student of 三中 has no class in the class list.
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文"},
       {{"一中", "1", "001", "甲", 117},
        {"三中", "1", "009", "外", 118},
        {"二中", "2", "003", "丙", 116},
        {"一中", "1", "002", "乙", 119.5},
        {"一中", "1", "004", "丁", 114.5}});
  // Kmzlfxb holds one area row and two teacher rows; only 张三's row is for 语文.
  CreateTable(store(), KmzlfxbDef());
  Fill("Kmzlfxb", {"范围", "学校", "班级", "任课教师", "科目", "参考人数"},
       {{"全片", "", "", "", "语文", 4},
        {"教师", "一中", "", "张三", "语文", 3},
        {"教师", "一中", "", "李四", "数学", 3}});
  QueryWindow& w = Open();
  EXPECT_EQ(NamedChild<QGroupBox>(w, "qualityQueryGroup")->title(), QStringLiteral("学科质量查询"));
  EXPECT_EQ(Items(NamedChild<QComboBox>(w, "qualityItemBox")),
            (QStringList{"学科质量分析", "学生标准分", "临界生名单"}));
  EXPECT_EQ(Items(NamedChild<QComboBox>(w, "qualityScopeBox")),
            (QStringList{"全部", "全片", "学校", "班级", "教师"}));
  EXPECT_EQ(Items(NamedChild<QComboBox>(w, "borderlineLineBox")), (QStringList{"优秀", "及格"}));
  // The borderline margin starts at 5.
  EXPECT_EQ(NamedChild<QLineEdit>(w, "marginEdit")->text(), "5");

  NamedChild<QComboBox>(w, "subjectBox")->setEditText("语文");
  // The subject comes from the shared subject box; with the excellent line picked and a margin of
  // 5, 外 (三中) and 丁 (5.5 below) are left out.
  Pick(NamedChild<QComboBox>(w, "qualityItemBox"), "临界生名单");
  QTest::mouseClick(NamedChild<QPushButton>(w, "qualityQueryButton"), Qt::LeftButton);
  ASSERT_TRUE(NamedChild<DataGrid>(w, "resultGrid")->rowSet());
  const RowSet& rs = *NamedChild<DataGrid>(w, "resultGrid")->rowSet();
  EXPECT_EQ(rs.Columns(),
            (QStringList{"学校", "班级", "考号", "姓名", "语文", "优秀分数", "差距"}));
  QList<QStringList> rows;
  // Only the name (column 3) and the gap (column 6) are kept, which is enough to check both the
  // order and the values.
  for (int r = 0; r < rs.RecordCount(); ++r) rows << QStringList{rs.Text(r, 3), rs.Text(r, 6)};
  // By school and class, then the gap; 丁 is 5.5 below.
  EXPECT_EQ(rows, (QList<QStringList>{{"乙", "0.5"}, {"甲", "3"}, {"丙", "4"}}));
  // Three borderline students give a caption of three records, and the export is enabled.
  EXPECT_EQ(NamedChild<DataGrid>(w, "resultGrid")->Caption(), QStringLiteral("共有记录：3条。"));
  EXPECT_TRUE(NamedChild<QPushButton>(w, "exportButton")->isEnabled());

  // A margin of 0 is rejected with a warning under the title 提示.
  NamedChild<QLineEdit>(w, "marginEdit")->setText("0");
  QTest::mouseClick(NamedChild<QPushButton>(w, "qualityQueryButton"), Qt::LeftButton);
  EXPECT_EQ(prompter.last(),
            (Message{QStringLiteral("临界分差只能是大于0、小于1000的数，最多一位小数！"),
                     Message::Icon::Warning, Message::Buttons::Ok, QStringLiteral("提示")}));

  // 学科质量分析 at teacher scope, with 语文 still in the subject box, returns only 张三's row; 李四's row is
  // for 数学.
  Pick(NamedChild<QComboBox>(w, "qualityItemBox"), "学科质量分析");
  Pick(NamedChild<QComboBox>(w, "qualityScopeBox"), "教师");
  QTest::mouseClick(NamedChild<QPushButton>(w, "qualityQueryButton"), Qt::LeftButton);
  ASSERT_EQ(NamedChild<DataGrid>(w, "resultGrid")->rowSet()->RecordCount(), 1);
  EXPECT_EQ(NamedChild<DataGrid>(w, "resultGrid")->rowSet()->Text(0, 3), "张三");
}

}  // namespace
}  // namespace kv::test
