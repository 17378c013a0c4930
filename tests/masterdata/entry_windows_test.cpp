/*
 * Drives the subject, class and score entry windows through child widgets found by object name.
 * After each click it checks the grid, the boxes, which buttons are enabled, the prompter's
 * messages and the store's tables. EntryWindowTest builds one AppContext from the fixture's
 * session and its fake prompter, chooser, opener and navigator, and shows each window as a new
 * top-level widget. Windows that close are gone only after deferred deletes are flushed, so tests
 * call Deleted before checking a QPointer. ClassWindowTest adds two subjects, and ScoreWindowTest
 * adds three classes and three score rows on top of that. TearDown checks prompter.unexpected and
 * closes every window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "mainwindow/main_window.h"
#include "masterdata/class_window.h"
#include "masterdata/score_window.h"
#include "masterdata/subject_window.h"
#include "support/store_fixture.h"
#include "ui/app_context.h"

namespace kv::test {
namespace {

using Table = QList<QStringList>;

// Window sizes are given in twips, at 15 twips per pixel: Px(8130) = 542 and Px(4935) = 329.
int Px(int twips) { return qRound(twips / 15.0); }

// Top-level windows of one type that are still open.
template <class W>
QList<W*> Open() {
  QList<W*> found;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Only visible windows count, so a window that was closed but not yet deleted is left out.
    if (auto* x = qobject_cast<W*>(w); x && x->isVisible()) found << x;
  }
  return found;
}

class EntryWindowTest : public StoreFixture {
 protected:
  void TearDown() override {
    // Fails the test when prompter.unexpected is not zero, and prints every message text to show
    // what was asked.
    EXPECT_EQ(prompter.unexpected, 0) << prompter.texts().join(" | ").toStdString();
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    // Deferred deletes are flushed so that closed windows are destroyed before the store is torn
    // down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    StoreFixture::TearDown();
  }
  template <class W>
  W* Show() {
    // The window has no parent, so it becomes a top-level window and Open<W> can find it.
    auto* w = new W(ctx());
    w->show();
    return w;
  }
  template <class T = QPushButton>
  static T* Get(QWidget* w, const QString& name) {
    T* c = w->findChild<T*>(name);
    // A missing child is reported by its name and the test fails.
    EXPECT_TRUE(c) << name.toStdString();
    return c;
  }
  static void Click(QWidget* w, const QString& name) { Get(w, name)->click(); }
  static void Type(QWidget* w, const QString& name, const QString& text) {
    Get<QLineEdit>(w, name)->setText(text);
  }
  static QString Text(QWidget* w, const QString& name) { return Get<QLineEdit>(w, name)->text(); }
  static DataGrid* Grid(QWidget* w) { return Get<DataGrid>(w, "grid"); }
  static void Deleted() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Made on first use: the session exists only after SetUp.
  AppContext& ctx() {
    if (!ctx_)
      ctx_ =
          std::make_unique<AppContext>(AppContext{session(), prompter, chooser, opener, navigator});
    return *ctx_;
  }
  std::unique_ptr<AppContext> ctx_;
};

// Subject setup.

TEST_F(EntryWindowTest, SubjectWindowOpensEmptyAndTheFirstAddEnablesEditing) {
  auto* w = Show<SubjectWindow>();
  EXPECT_EQ(w->windowTitle(), "科目设置");
  EXPECT_EQ(w->size(), QSize(Px(8130), Px(4935)));
  EXPECT_EQ(Grid(w)->Caption(), "共有：0 个科目！");
  EXPECT_FALSE(Get(w, "deleteButton")->isEnabled());
  EXPECT_FALSE(Get(w, "modifyButton")->isEnabled());
  // The percent boxes start at 80 and 60, which is why each subject row shows 80% and 60% of its
  // full mark.
  EXPECT_EQ(Text(w, "excellentPercentEdit"), "80");
  EXPECT_EQ(Text(w, "passPercentEdit"), "60");
  for (auto [name, caption] : {std::pair{"addButton", "添加"},
                               {"modifyButton", "修改"},
                               {"deleteButton", "删除"},
                               {"clearButton", "重输"},
                               {"importButton", "从Excel中导入"},
                               {"confirmButton", "确 定"},
                               {"cancelButton", "取 消"}}) {
    EXPECT_EQ(Get(w, name)->text(), caption);
  }
  Type(w, "nameEdit", "语文");
  Type(w, "fullMarkEdit", "150");
  Click(w, "addButton");
  Type(w, "nameEdit", "数学");
  Type(w, "fullMarkEdit", "120");
  Click(w, "addButton");
  EXPECT_TRUE(prompter.messages.isEmpty());
  EXPECT_TRUE(Get(w, "deleteButton")->isEnabled());
  EXPECT_TRUE(Get(w, "modifyButton")->isEnabled());
  EXPECT_EQ(Text(w, "nameEdit"), "");
  EXPECT_EQ(Text(w, "fullMarkEdit"), "");
  // The columns are 序号, name, full mark and the two derived marks: 150 gives 120 and 90, and 120
  // gives 96 and 72.
  EXPECT_EQ(Grid(w)->DisplayedRows(),
            (Table{{"1", "语文", "150", "120", "90"}, {"2", "数学", "120", "96", "72"}}));
  EXPECT_EQ(Grid(w)->Caption(), "共有：2 个科目！");  // the count follows each add
}

TEST_F(EntryWindowTest, SubjectWindowShowsTheCurrentRowAndFollowsTheGrid) {
  CommitSubjects({{"语文", 150}, {"数学", 120}, {"英语", 100}});
  auto* w = Show<SubjectWindow>();
  EXPECT_EQ(Grid(w)->Caption(), "共有：3 个科目！");
  EXPECT_EQ(Text(w, "nameEdit"), "语文");
  EXPECT_EQ(Text(w, "fullMarkEdit"), "150");
  // Choosing grid row 2 copies that row into the boxes.
  Grid(w)->view()->setCurrentIndex(Grid(w)->view()->model()->index(2, 1));
  EXPECT_EQ(Text(w, "nameEdit"), "英语");
  EXPECT_EQ(Text(w, "fullMarkEdit"), "100");
  Type(w, "fullMarkEdit", "");
  Click(w, "addButton");  // a repeated name is reported before the empty full mark
  EXPECT_EQ(prompter.last(),
            (Message{"科目名称不能重复！", Message::Icon::None, Message::Buttons::Ok, ""}));
  Type(w, "fullMarkEdit", "90");
  Click(w, "modifyButton");
  // The edits go to the working table Kmszb0, not to Kmszb; only 确定 commits them (see the check of
  // Kmszb at the end). Full mark 90 gives 72 and 54.
  EXPECT_EQ(Rows("Kmszb0")[2], (QStringList{"3", "英语", "90", "72", "54"}));
  prompter.Answer(Button::Yes);
  Click(w, "deleteButton");
  EXPECT_EQ(Text(w, "nameEdit"), "数学");  // the last row went: the new last is current
  EXPECT_EQ(Grid(w)->DisplayedRows(),
            (Table{{"1", "语文", "150", "120", "90"}, {"2", "数学", "120", "96", "72"}}));
  EXPECT_EQ(Grid(w)->Caption(), "共有：2 个科目！");  // and each delete
  // Deleting the first row makes the next one current, in the boxes and in the grid.
  Grid(w)->view()->setCurrentIndex(Grid(w)->view()->model()->index(0, 1));
  prompter.Answer(Button::Yes);
  Click(w, "deleteButton");
  EXPECT_EQ(Text(w, "nameEdit"), "数学");
  // The grid's current row follows the row set after the delete.
  EXPECT_EQ(Grid(w)->view()->currentIndex().row(), 0);
  EXPECT_EQ(Grid(w)->DisplayedRows(), (Table{{"1", "数学", "120", "96", "72"}}));
  for (const Message& m : prompter.messages) {
    if (m.text == "你确定要删除此科目吗？") {
      EXPECT_TRUE(m.destructive);  // 否 is the default
    }
  }
  EXPECT_EQ(Rows("Kmszb").size(), 3);  // nothing committed yet
}

TEST_F(EntryWindowTest, SubjectBoxesTakeOnlyDigitsAndEnterMovesOn) {
  auto* w = Show<SubjectWindow>();
  QApplication::setActiveWindow(w);
  auto* nameEdit = Get<QLineEdit>(w, "nameEdit");
  auto* fullMarkEdit = Get<QLineEdit>(w, "fullMarkEdit");
  // Each numeric box takes only digits: "1a.-", a space and then "2" leave "12", and Backspace
  // removes one digit.
  for (const QString name : {"fullMarkEdit", "excellentPercentEdit", "passPercentEdit"}) {
    auto* box = Get<QLineEdit>(w, name);
    box->clear();
    QTest::keyClicks(box, "1a.-");
    QTest::keyClick(box, Qt::Key_Space);
    QTest::keyClicks(box, "2");
    EXPECT_EQ(box->text(), "12") << name.toStdString();
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "1") << name.toStdString();
  }
  nameEdit->setFocus();
  nameEdit->setText("语文");
  QTest::keyClick(nameEdit, Qt::Key_Return);
  EXPECT_TRUE(fullMarkEdit->hasFocus());
  // After the loop fullMarkEdit holds "1". Return keeps its text and moves focus on to 添加, so
  // typing can go on without the mouse.
  QTest::keyClick(fullMarkEdit, Qt::Key_Return);
  EXPECT_EQ(fullMarkEdit->text(), "1");
  EXPECT_TRUE(Get(w, "addButton")->hasFocus());
}

TEST_F(EntryWindowTest, SubjectConfirmCommitsRebuildsOnYesAndCloses) {
  CommitSubjects({{"物理", 100}});
  // The score table has one row under the old subject 物理, so the commit has to decide what happens
  // to it.
  Fill("Fszb", {"学校", "班级", "姓名", "物理"}, {{"一中", "1", "张三", 90}});
  QPointer<SubjectWindow> w = Show<SubjectWindow>();
  Type(w, "nameEdit", "语文");
  Type(w, "fullMarkEdit", "150");
  Click(w, "addButton");
  // The Yes answers the 温馨提示 question asked by 确定.
  prompter.Answer(Button::Yes);
  Click(w, "confirmButton");
  EXPECT_EQ(prompter.last().title, "温馨提示");
  Deleted();
  EXPECT_TRUE(w.isNull());
  // On Yes, Kmszb takes the working list, and Fszb is rebuilt with the new subject columns after
  // its 4 leading columns, its rows dropped. The session's subject names follow too.
  EXPECT_EQ(Rows("Kmszb"),
            (Table{{"1", "物理", "100", "80", "60"}, {"2", "语文", "150", "120", "90"}}));
  EXPECT_TRUE(Rows("Fszb").isEmpty());
  EXPECT_EQ(store().ColumnNames("Fszb").mid(4), (QStringList{"物理", "语文"}));
  EXPECT_EQ(session().subjectNames(), (QStringList{"物理", "语文"}));
}

TEST_F(EntryWindowTest, SubjectConfirmThenNoKeepsScoresAndStillCloses) {
  CommitSubjects({{"语文", 150}});
  Fill("Fszb", {"学校", "班级", "姓名", "语文"}, {{"一中", "1", "张三", 90}});
  QPointer<SubjectWindow> w = Show<SubjectWindow>();
  Type(w, "nameEdit", "语文");
  Type(w, "fullMarkEdit", "120");
  Click(w, "modifyButton");
  // On No, Kmszb still takes the edited full mark, the existing score row stays, and the working
  // table Kmszb0 is removed. The window closes either way.
  prompter.Answer(Button::No);
  Click(w, "confirmButton");
  Deleted();
  EXPECT_TRUE(w.isNull());
  EXPECT_EQ(Rows("Kmszb"), (Table{{"1", "语文", "120", "96", "72"}}));
  EXPECT_EQ(Rows("Fszb").size(), 1);
  EXPECT_FALSE(store().TableExists("Kmszb0"));
}

TEST_F(EntryWindowTest, SubjectConfirmOfAnEmptyListKeepsTheWindow) {
  QPointer<SubjectWindow> w = Show<SubjectWindow>();
  // With no subjects, 确定 only reports the problem; the window stays open and nothing is committed.
  Click(w, "confirmButton");
  EXPECT_EQ(prompter.last(),
            (Message{"你没输入任何科目！", Message::Icon::None, Message::Buttons::Ok, ""}));
  Deleted();
  ASSERT_FALSE(w.isNull());
  EXPECT_TRUE(w->isVisible());
}

// Each entry window closes and asks for the import window of its own table.
TEST_F(EntryWindowTest, ImportButtonsAskForTheImportOfTheirTable) {
  CommitSubjects({{"语文", 150}});
  struct Case {
    std::function<QWidget*()> show;
    const char* button;
    const char* request;
  };
  const Case cases[] = {
      {[this] { return Show<SubjectWindow>(); }, "importButton", "import Kmszb"},
      {[this] { return Show<ClassWindow>(); }, "importButton", "import Bjxxb"},
      {[this] { return Show<ScoreWindow>(); }, "importButton", "import Fszb"},
  };
  // For each window, navigator.requests is cleared first, so each case checks that its button sent
  // exactly one request, "import " plus the table name.
  for (const Case& c : cases) {
    navigator.requests.clear();
    QPointer<QWidget> w = c.show();
    Click(w, c.button);
    Deleted();
    EXPECT_TRUE(w.isNull()) << c.request;
    EXPECT_EQ(navigator.requests, QStringList{c.request});
  }
}

// Class information.

TEST_F(EntryWindowTest, ClassWindowWidthGrowsWithTheSubjects) {
  struct Case {
    int subjects, frame, window;
  };
  // The cases set the class frame at 5855 twips plus 880 per subject (7 subjects give 12015). The
  // window is the larger of 12200 and the frame plus 300, so 6 subjects still fit in 12200 and 7
  // need 12315.
  for (const Case& c : {Case{0, 5855, 12200}, Case{6, 11135, 12200}, Case{7, 12015, 12315},
                        Case{16, 19935, 20235}}) {
    EXPECT_EQ(ClassWindow::FrameWidthTwips(c.subjects), c.frame);
    EXPECT_EQ(ClassWindow::WindowWidthTwips(c.subjects), c.window);
  }
  // The score frame grows by 800 twips per subject from 4430. The window stays at 11035 until the
  // frame plus 300 passes it, at 8 subjects (10830 + 300 = 11130).
  for (const Case& c : {Case{0, 4430, 11035}, Case{7, 10030, 11035}, Case{8, 10830, 11130}}) {
    EXPECT_EQ(ScoreWindow::FrameWidthTwips(c.subjects), c.frame);
    EXPECT_EQ(ScoreWindow::WindowWidthTwips(c.subjects), c.window);
  }
  CommitSubjects({{"语文", 150},
                  {"数学", 150},
                  {"英语", 150},
                  {"物理", 100},
                  {"化学", 100},
                  {"生物", 100},
                  {"政治", 100}});
  auto* w = Show<ClassWindow>();
  EXPECT_EQ(w->width(), Px(12315));
  EXPECT_EQ(Get<QGroupBox>(w, "recordGroup")->width(), Px(12015));
  // Each subject box has a caption label named after the subject plus "a": "教师" is appended in the
  // class window but not in the score window.
  EXPECT_EQ(Get<QLabel>(w, "政治a")->text(), "政治教师");
  EXPECT_EQ(Get<QLabel>(w, "班主任a")->text(), "班主任");
  // 班主任 follows the seven teacher boxes, each 880 twips wide, starting at 4950.
  EXPECT_EQ(Get<QLineEdit>(w, "班主任")->x(), Px(4950 + 880 * 7));
  auto* s = Show<ScoreWindow>();
  EXPECT_EQ(s->width(), Px(11035));
  EXPECT_EQ(Get<QLabel>(s, "政治a")->text(), "政治");
}

class ClassWindowTest : public EntryWindowTest {
 protected:
  void SetUp() override {
    EntryWindowTest::SetUp();
    CommitSubjects({{"语文", 150}, {"数学", 120}});
  }
  void TypeClass(QWidget* w, const QString& school, const QString& cls, const QString& counts) {
    // `counts` holds three space-separated numbers in the order 学生基数, 参评人数, 参考人数. 班主任 is always
    // cleared, since it may be empty.
    const QStringList n = counts.split(' ');
    Type(w, "学校", school);
    Type(w, "班级", cls);
    Type(w, "学生基数", n[0]);
    Type(w, "参评人数", n[1]);
    Type(w, "参考人数", n[2]);
    Type(w, "语文", "王老师");
    Type(w, "数学", "李老师");
    Type(w, "班主任", "");
  }
  void ThreeClasses() {
    // 参考人数 is left out, so it starts empty; validation fills it from the student count.
    Fill("Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数", "语文教师", "数学教师"},
         {{"1", "一中", "1", 50, 48, "甲", "乙"},
          {"2", "一中", "2", 50, 48, "甲", "乙"},
          {"3", "二中", "1", 40, 40, "丙", "丁"}});
  }
  void Students(const QString& school, const QString& cls, int count) {
    // The rows are written in one transaction and committed together.
    Transaction tx(store());
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i) rows << QVariantList{school, cls, "生", 80, 80};
    Fill("Fszb", {"学校", "班级", "姓名", "语文", "数学"}, rows);
    tx.Commit();
  }
};

TEST_F(ClassWindowTest, OpensEmptyAndAddsClasses) {
  auto* w = Show<ClassWindow>();
  EXPECT_EQ(w->windowTitle(), "班级信息编辑");
  EXPECT_EQ(w->width(), Px(12200));
  EXPECT_EQ(Grid(w)->Caption(), "共有记录：0 条！");
  // 添加 stays off until 新建 is clicked, and export and surplus removal stay off until a validation
  // lists classes.
  EXPECT_FALSE(Get(w, "addButton")->isEnabled());
  EXPECT_FALSE(Get(w, "exportButton")->isEnabled());
  EXPECT_FALSE(Get(w, "removeSurplusButton")->isEnabled());
  Click(w, "newButton");
  EXPECT_TRUE(Get(w, "addButton")->isEnabled());
  TypeClass(w, "一中", "高一3班", "50 48 0");
  Type(w, "语文", "");
  Click(w, "addButton");
  EXPECT_EQ(prompter.last(), (Message{"有字段为空！\n\n新记录的“语文教师”没有填写。",
                                      Message::Icon::None, Message::Buttons::Ok, "提示！"}));
  TypeClass(w, "一中", "高一3班", "50 48 0");
  Click(w, "addButton");
  // The boxes keep their text after an add, so a second click adds the same class again with 序号 2.
  Click(w, "addButton");  // 添加 stays enabled: the same class again, with the next number
  EXPECT_EQ(Grid(w)->DisplayedRows(),
            (Table{{"1", "一中", "高一3班", "50", "48", "0", "王老师", "李老师", ""},
                   {"2", "一中", "高一3班", "50", "48", "0", "王老师", "李老师", ""}}));
  EXPECT_EQ(Grid(w)->Caption(), "共有记录：2 条！");  // counted again after each add
  EXPECT_EQ(Text(w, "班级"), "高一3班");
  Type(w, "学生基数", "很多");
  Click(w, "modifyButton");
  EXPECT_EQ(prompter.last().icon, Message::Icon::Warning);
  EXPECT_TRUE(prompter.last().text.contains("学生基数"));
  // A non-number 学生基数 refuses the modify, and row 1 keeps "50".
  EXPECT_EQ(Rows("Bjxxb")[1][3], "50");
}

TEST_F(ClassWindowTest, ACountyHasRoomForItsClassesAndNames) {
  // 1,200 classes already there; the editor adds the 1,201st and deletes with 序号 past 999.
  {
    Transaction tx(store());
    RowInserter ins(store(), "Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数"});
    for (int i = 1; i <= 1200; ++i)
      ins.Insert({QString::number(i), QString("第%1中学").arg((i - 1) / 20 + 1), QString::number(i),
                  50, 48});
    tx.Commit();
  }
  auto* w = Show<ClassWindow>();
  Click(w, "newButton");
  // The school name is 30 copies of one character; the next check shows 30 is the longest
  // accepted, since 31 is refused with a message naming 30.
  const QString school = QString(30, QChar(0x4E00));
  TypeClass(w, school, "高三（十二）班", "50 48 0");
  Type(w, "语文", QString(20, QChar(0x738B)));
  Type(w, "班主任", QString(20, QChar(0x674E)));
  Click(w, "addButton");
  ASSERT_TRUE(prompter.messages.isEmpty()) << prompter.last().text.toStdString();
  const QStringList added = Rows("Bjxxb").last();
  // The new class gets serial 1201, and the 30-character school, the class and a 20-character head
  // teacher are stored whole.
  EXPECT_EQ(added.mid(0, 3), (QStringList{"1201", school, "高三（十二）班"}));
  EXPECT_EQ(added[8], QString(20, QChar(0x674E)));

  Type(w, "学校", school + "x");
  Click(w, "modifyButton");
  EXPECT_EQ(prompter.last().icon, Message::Icon::Warning);
  EXPECT_TRUE(prompter.last().text.contains("30")) << prompter.last().text.toStdString();

  Grid(w)->view()->setCurrentIndex(Grid(w)->view()->model()->index(0, 0));
  prompter.Answer(Button::Yes);
  Click(w, "deleteButton");
  // Deleting the first row renumbers the rest, so the highest serial falls back to 1200 and the
  // count stays 1200.
  EXPECT_EQ(store().Scalar("SELECT count(*) FROM Bjxxb").toInt(), 1200);
  EXPECT_EQ(store().Scalar("SELECT max(CAST(序号 AS INTEGER)) FROM Bjxxb").toInt(), 1200);
  EXPECT_EQ(Rows("Bjxxb").last()[0], "1200");
}

TEST_F(ClassWindowTest, FindsNavigatesAndDeletes) {
  ThreeClasses();
  auto* w = Show<ClassWindow>();
  EXPECT_EQ(Get<QComboBox>(w, "schoolBox")->count(), 3);
  EXPECT_EQ(Text(w, "学校"), "一中");
  // On the first row, 上一条 leaves 第一条 disabled.
  Click(w, "previousButton");  // 上一条 on the first row
  EXPECT_FALSE(Get(w, "firstButton")->isEnabled());
  Click(w, "lastButton");
  EXPECT_EQ(Text(w, "学校"), "二中");
  EXPECT_TRUE(Get(w, "firstButton")->isEnabled());
  EXPECT_FALSE(Get(w, "lastButton")->isEnabled());

  auto* schoolBox = Get<QComboBox>(w, "schoolBox");
  auto* classBox = Get<QComboBox>(w, "classBox");
  schoolBox->setCurrentText("一中");
  QApplication::setActiveWindow(w);
  // A click in the class box's edit field gives it focus and fills it with the chosen school's
  // classes.
  QTest::mouseClick(classBox->lineEdit(), Qt::LeftButton);
  EXPECT_TRUE(classBox->hasFocus());
  EXPECT_EQ(classBox->count(), 3);
  // Picking from the combo's own list keeps the choice when the focus comes back.
  classBox->showPopup();
  QTest::keyClick(classBox->view(), Qt::Key_Down);
  QTest::keyClick(classBox->view(), Qt::Key_Return);
  EXPECT_EQ(classBox->currentText(), "1");
  classBox->setCurrentText("2");
  Click(w, "findButton");
  EXPECT_EQ(Grid(w)->Caption(), "共有记录：1条。");
  EXPECT_EQ(Text(w, "班级"), "2");
  schoolBox->setCurrentText("九中");
  // A find with no match leaves the grid and its caption as they were.
  Click(w, "findButton");  // no match: the grid keeps its rows
  EXPECT_EQ(Grid(w)->Caption(), "共有记录：1条。");
  EXPECT_EQ(Grid(w)->DisplayedRows().size(), 1);

  schoolBox->setCurrentText("全部");
  Click(w, "findButton");
  Grid(w)->view()->setCurrentIndex(Grid(w)->view()->model()->index(1, 0));
  prompter.Answer(Button::Yes);
  Click(w, "deleteButton");
  // After a delete the boxes are cleared and 添加 is on, ready for a new class.
  EXPECT_EQ(Text(w, "学校"), "");
  EXPECT_TRUE(Get(w, "addButton")->isEnabled());
  EXPECT_EQ(Grid(w)->DisplayedRows().size(), 2);
  // The deleted class was 一中 "2", and the remaining 二中 row was renumbered to 2.
  EXPECT_EQ(Rows("Bjxxb")[1].mid(0, 3), (QStringList{"2", "二中", "1"}));
}

TEST_F(ClassWindowTest, NavigationButtonsFollowTheirTable) {
  ThreeClasses();
  struct Case {
    int start;
    const char* button;
    QString shows;  // 班级 of the row shown afterwards (rows: 1, 2, 1 of 二中)
    QString schoolShown;
    QList<bool> enabled;  // 第一条, 上一条, 下一条, 最后一条 afterwards
  };
  // Rows are 一中 1, 一中 2, 二中 1. The table pins that only 第一条 and 最后一条 turn off at the ends, while
  // 上一条 and 下一条 stay enabled, even when 上一条 is clicked on row 0.
  const Case cases[] = {
      {1, "firstButton", "1", "一中", {false, true, true, true}},
      {0, "previousButton", "1", "一中", {false, true, true, true}},
      {2, "previousButton", "2", "一中", {true, true, true, true}},
      {1, "nextButton", "1", "二中", {true, true, true, true}},
      {2, "nextButton", "1", "二中", {true, true, true, false}},
      {0, "lastButton", "1", "二中", {true, true, true, false}},
  };
  for (const Case& c : cases) {
    auto* w = Show<ClassWindow>();
    Grid(w)->view()->setCurrentIndex(Grid(w)->view()->model()->index(c.start, 0));
    Click(w, c.button);
    const std::string where = std::string(c.button) + " from " + std::to_string(c.start);
    EXPECT_EQ(Text(w, "班级"), c.shows) << where;
    EXPECT_EQ(Text(w, "学校"), c.schoolShown) << where;
    // The grid's selected row must match the window's row set position after every button.
    EXPECT_EQ(Grid(w)->view()->currentIndex().row(), w->rows()->Position()) << where;
    const char* names[] = {"firstButton", "previousButton", "nextButton", "lastButton"};
    for (int b = 0; b < 4; ++b)
      EXPECT_EQ(Get(w, names[b])->isEnabled(), c.enabled[b]) << where << " " << names[b];
    w->close();
  }
}

TEST_F(ClassWindowTest, ValidationListsInconsistentClassesForEditingAndExport) {
  ThreeClasses();
  // Against 参评人数 48, 48 and 40, the counts 49 and 41 are flagged and 40 is not, so two classes are
  // listed.
  Students("一中", "1", 49);
  Students("一中", "2", 40);
  Students("二中", "1", 41);
  auto* w = Show<ClassWindow>();
  Click(w, "validateButton");
  EXPECT_EQ(prompter.last().title, "验证结果提示");
  EXPECT_TRUE(prompter.last().text.startsWith("有 2 个班的人数逻辑关系不正确，"));
  EXPECT_EQ(Grid(w)->Caption(), "人数不符合逻辑的记录共有：2 条！");
  EXPECT_TRUE(Get(w, "exportButton")->isEnabled());
  EXPECT_TRUE(Get(w, "removeSurplusButton")->isEnabled());
  EXPECT_EQ(Text(w, "学校"), "一中");
  // The listed class's 参考人数 now shows its counted students, 49.
  EXPECT_EQ(Text(w, "参考人数"), "49");

  Click(w, "exportButton");
  ASSERT_EQ(opener.opened.size(), 1);
  EXPECT_TRUE(opener.opened[0].endsWith(".xlsx"));
  EXPECT_EQ(prompter.last(), (Message{"导出成功！请到Excel中进一步操作！", Message::Icon::None,
                                      Message::Buttons::Ok, ""}));
  // With the opener failing, the message includes the path of the file it tried to open, so the
  // user can find the export.
  opener.opens = false;
  Click(w, "exportButton");
  EXPECT_TRUE(prompter.last().text.contains(opener.opened[1]))
      << prompter.last().text.toStdString();

  // The modify button edits the listed class.
  Type(w, "参评人数", "49");
  Type(w, "学生基数", "49");
  // The modify writes all three counts of the listed class to its row in Bjxxb.
  Click(w, "modifyButton");
  EXPECT_EQ(Rows("Bjxxb")[0].mid(3, 3), (QStringList{"49", "49", "49"}));

  QPointer<ClassWindow> old = w;
  // 去掉多余 closes the class window and opens the score window.
  Click(w, "removeSurplusButton");
  Deleted();
  EXPECT_TRUE(old.isNull());
  EXPECT_EQ(Open<ScoreWindow>().size(), 1);
}

TEST_F(ClassWindowTest, ValidationThatPassesReopensTheWindow) {
  ThreeClasses();
  Students("一中", "1", 48);
  Students("一中", "2", 48);
  Students("二中", "1", 40);
  QPointer<ClassWindow> w = Show<ClassWindow>();
  Click(w, "validateButton");
  // With every class consistent, the window closes and a fresh one opens with export off. The
  // stored 参考人数 of 二中 1 has become its 40 students.
  EXPECT_EQ(prompter.last(),
            (Message{"恭喜你！人数逻辑关系正确！可以行统计分析了。", Message::Icon::Information,
                     Message::Buttons::Ok, "验证结果提示"}));
  Deleted();
  EXPECT_TRUE(w.isNull());
  ASSERT_EQ(Open<ClassWindow>().size(), 1);
  EXPECT_FALSE(Get(Open<ClassWindow>()[0], "exportButton")->isEnabled());
  EXPECT_EQ(Rows("Bjxxb")[2][5], "40");
}

TEST_F(ClassWindowTest, SchoolMismatchKeepsTheListing) {
  ThreeClasses();
  Students("一中", "1", 48);
  // 三中 has students but no class, and 二中 has a class but no students. Both schools are listed in
  // the error, and the listing and position stay as they were.
  Students("三中", "1", 48);
  auto* w = Show<ClassWindow>();
  Grid(w)->view()->setCurrentIndex(Grid(w)->view()->model()->index(1, 0));
  Click(w, "validateButton");
  EXPECT_EQ(prompter.last().title, "错误提醒！");
  EXPECT_TRUE(prompter.last().text.contains("[二中] [三中]  "));
  EXPECT_EQ(Grid(w)->Caption(), "共有记录：3 条！");
  EXPECT_EQ(w->rows()->Position(), 1);
  EXPECT_EQ(Text(w, "班级"), "2");
}

TEST_F(ClassWindowTest, ValidationWithoutScoresOffersTheScoreWindow) {
  ThreeClasses();
  QPointer<ClassWindow> w = Show<ClassWindow>();
  // With no score rows, validation offers the score window; Yes closes this window and opens that
  // one.
  prompter.Answer(Button::Yes);
  Click(w, "validateButton");
  EXPECT_EQ(prompter.last().buttons, Message::Buttons::YesNo);
  Deleted();
  EXPECT_TRUE(w.isNull());
  EXPECT_EQ(Open<ScoreWindow>().size(), 1);
}

// Score entry.

class ScoreWindowTest : public ClassWindowTest {
 protected:
  void SetUp() override {
    ClassWindowTest::SetUp();
    ThreeClasses();
    // Rows are stored out of 考号 order, so the window's ordering by 考号 can be seen. 李四's NULL 数学
    // leaves the total empty.
    Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文", "数学"},
         {{"一中", "1", "003", "王五", 100, 90},
          {"一中", "1", "001", "张三", 120, 110},
          {"二中", "1", "002", "李四", 80, QVariant()}});
  }
};

TEST_F(ScoreWindowTest, OpensWithTotalsAndFinds) {
  auto* w = Show<ScoreWindow>();
  EXPECT_EQ(w->windowTitle(), "分数录入");
  EXPECT_EQ(Grid(w)->Caption(), "共有记录：3 条！");
  EXPECT_EQ(Grid(w)->DisplayedHeaders(),
            (QStringList{"学校", "班级", "考号", "姓名", "语文", "数学", "总分"}));
  EXPECT_EQ(Grid(w)->DisplayedRows()[0],
            (QStringList{"一中", "1", "001", "张三", "120", "110", "230"}));
  EXPECT_EQ(Text(w, "姓名"), "张三");
  EXPECT_EQ(Text(w, "数学"), "110");
  EXPECT_FALSE(Get(w, "addButton")->isEnabled());

  Click(w, "findByNumberButton");
  EXPECT_EQ(prompter.last(),
            (Message{"请输入考号后再查询！", Message::Icon::None, Message::Buttons::Ok, "提示！"}));
  Get<QComboBox>(w, "numberBox")->setEditText("999");
  Click(w, "findByNumberButton");  // no match: an empty grid
  // Unlike the class find, a 考号 find with no match empties the grid.
  EXPECT_TRUE(Grid(w)->DisplayedRows().isEmpty());
  Get<QComboBox>(w, "numberBox")->setEditText(" 002 ");
  Click(w, "findByNumberButton");
  EXPECT_EQ(Grid(w)->Caption(), "共有记录：1条。");
  EXPECT_EQ(Text(w, "姓名"), "李四");

  Get<QComboBox>(w, "schoolBox")->setCurrentText("一中");
  Get<QComboBox>(w, "sortBox")->setCurrentText("按总分降序");
  Click(w, "findButton");
  EXPECT_EQ(Grid(w)->DisplayedRows()[0][2], "001");
  EXPECT_EQ(Grid(w)->Caption(), "共有记录：2条。");
  auto* nameBox = Get<QComboBox>(w, "nameBox");
  Get<QComboBox>(w, "classBox")->setCurrentText("1");
  QApplication::setActiveWindow(w);
  // Tab focus on the name box loads the names of the chosen school and class.
  nameBox->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(nameBox->count(), 3);
  EXPECT_EQ(nameBox->itemText(1), "王五");
}

TEST_F(ScoreWindowTest, EachWindowKeepsItsOwnRows) {
  auto* classes = Show<ClassWindow>();
  Grid(classes)->view()->setCurrentIndex(Grid(classes)->view()->model()->index(2, 0));
  auto* scores = Show<ScoreWindow>();
  Get<QComboBox>(scores, "schoolBox")->setCurrentText("二中");
  Click(scores, "findButton");
  ASSERT_EQ(scores->rows()->RecordCount(), 1);
  // The find in the score window leaves the class window's own rows and position unchanged.
  EXPECT_EQ(classes->rows()->RecordCount(), 3);
  EXPECT_EQ(classes->rows()->Position(), 2);
  Type(classes, "参评人数", "39");
  Type(classes, "参考人数", "1");
  Click(classes, "modifyButton");
  // The class modify changes Bjxxb only, with no effect on Fszb.
  EXPECT_EQ(Rows("Bjxxb")[2][4], "39");
  EXPECT_EQ(Rows("Fszb").size(), 3);
}

TEST_F(ScoreWindowTest, AddsModifiesAndDeletes) {
  auto* w = Show<ScoreWindow>();
  Click(w, "newButton");
  EXPECT_EQ(Text(w, "姓名"), "");
  Type(w, "学校", "一中");
  Type(w, "班级", "1");
  Type(w, "考号", "004");
  Type(w, "姓名", "赵六");
  Type(w, "语文", "99.5");
  Click(w, "addButton");
  // An add refuses an empty score box, named by its subject caption.
  EXPECT_EQ(prompter.last().text, "有字段为空！\n\n新记录的“数学”没有填写。");
  Type(w, "数学", "八十");
  Click(w, "addButton");
  EXPECT_TRUE(prompter.last().text.contains("数学"));
  Type(w, "数学", "80");
  Click(w, "addButton");
  EXPECT_EQ(Grid(w)->DisplayedRows().size(), 4);
  EXPECT_EQ(Grid(w)->DisplayedRows()[3],
            (QStringList{"一中", "1", "004", "赵六", "99.5", "80", "179.5"}));

  Type(w, "数学", "");
  Click(w, "modifyButton");
  EXPECT_EQ(prompter.last(),
            (Message{"修改成功！", Message::Icon::None, Message::Buttons::Ok, "提示！"}));
  // A modify accepts an empty score and writes it as empty.
  EXPECT_EQ(Grid(w)->DisplayedRows()[3][5], "");

  prompter.Answer(Button::Yes);
  Click(w, "deleteButton");
  EXPECT_EQ(prompter.last().text, "删除成功！");
  EXPECT_EQ(Rows("Fszb").size(), 3);
}

TEST_F(ScoreWindowTest, AfterADeleteTheBoxesShowTheRowThatBecameCurrent) {
  auto* w = Show<ScoreWindow>();  // 001 张三, 002 李四, 003 王五 by 考号
  const Table before = Rows("Fszb");
  prompter.Answer(Button::Yes);
  Click(w, "deleteButton");
  ASSERT_EQ(prompter.last().text, "删除成功！");
  // Deleting 001 makes 002 current, and its NULL 数学 shows as an empty box.
  EXPECT_EQ(Text(w, "考号"), "002");
  EXPECT_EQ(Text(w, "姓名"), "李四");
  EXPECT_EQ(Text(w, "数学"), "");
  // 修改 right away writes what the boxes show: 李四 stays 李四.
  Click(w, "modifyButton");
  EXPECT_EQ(prompter.last().text, "修改成功！");
  // Writing back the boxes leaves 李四's row unchanged, so Fszb keeps 003 and 002 in stored order,
  // without 张三.
  EXPECT_EQ(Rows("Fszb"), (Table{before[0], before[2]}));

  // Deleting the last rows leaves empty boxes that cannot be written anywhere.
  prompter.Answer(Button::Yes);
  Click(w, "deleteButton");
  prompter.Answer(Button::Yes);
  Click(w, "deleteButton");
  EXPECT_TRUE(Rows("Fszb").isEmpty());
  EXPECT_EQ(Text(w, "姓名"), "");
  // With no rows left, 修改 and 删除 turn off.
  EXPECT_FALSE(Get(w, "modifyButton")->isEnabled());
  EXPECT_FALSE(Get(w, "deleteButton")->isEnabled());
  // A new row makes them usable again.
  Click(w, "newButton");
  for (auto [box, text] : {std::pair{"学校", "一中"},
                           {"班级", "1"},
                           {"考号", "009"},
                           {"姓名", "钱七"},
                           {"语文", "1"},
                           {"数学", "2"}})
    Type(w, box, text);
  Click(w, "addButton");
  EXPECT_TRUE(Get(w, "modifyButton")->isEnabled());
  EXPECT_TRUE(Get(w, "deleteButton")->isEnabled());
}

// Another window (an import, a restore, a reset) replaced Fszb: its rowids now name others.
TEST_F(ScoreWindowTest, AWriteToARowReplacedUnderTheWindowIsRefusedAndTheWindowRereads) {
  auto* w = Show<ScoreWindow>();
  const QStringList cols{"学校", "班级", "考号", "姓名", "语文", "数学"};
  // CreateTable makes Fszb again under the open window, so the window's rows no longer match the
  // store.
  CreateTable(store(), FszbDef({"语文", "数学"}));
  Fill("Fszb", cols, {{"三中", "2", "101", "周八", 60, 70}, {"三中", "2", "102", "吴九", 61, 71}});
  const Table replaced = Rows("Fszb");
  const Message changed{"数据已被改变，请重新查询后再修改！", Message::Icon::Warning,
                        Message::Buttons::Ok, "提示！"};

  Type(w, "语文", "1");
  Click(w, "modifyButton");
  EXPECT_EQ(prompter.last(), changed);
  // The write is refused with a warning and the replaced rows are untouched; the window then
  // rereads the store.
  EXPECT_EQ(Rows("Fszb"), replaced);
  // Read again: the boxes and the grid show what the store now holds.
  EXPECT_EQ(Grid(w)->DisplayedRows().size(), 2);
  EXPECT_EQ(Text(w, "姓名"), "周八");

  // 101 is removed behind the window, so a delete of the row shown refuses with the same warning
  // and rereads, leaving 吴九.
  store().Exec("DELETE FROM Fszb WHERE 考号 = '101'");
  prompter.Answer(Button::Yes);
  Click(w, "deleteButton");
  EXPECT_EQ(prompter.last(), changed);
  EXPECT_EQ(Rows("Fszb"), (Table{replaced[1]}));
  EXPECT_EQ(Text(w, "姓名"), "吴九");
}

TEST_F(ScoreWindowTest, OpenWindowsRereadWhenTheStoreChanges) {
  auto* scores = Show<ScoreWindow>();
  auto* classes = Show<ClassWindow>();
  CreateTable(store(), FszbDef({"语文", "数学"}));
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文", "数学"},
       {{"三中", "2", "101", "周八", 60, 70}});
  store().Exec("DELETE FROM Bjxxb WHERE 学校 = '一中'");
  // Both open windows reread on this notice: the score window sees the new Fszb, and the class
  // window sees only 二中 (its school box then has 2 entries).
  session().NotifyStoreChanged();
  EXPECT_EQ(Grid(scores)->Caption(), "共有记录：1 条！");
  EXPECT_EQ(Text(scores, "姓名"), "周八");
  EXPECT_EQ(Grid(classes)->Caption(), "共有记录：1 条！");
  EXPECT_EQ(Text(classes, "学校"), "二中");
  EXPECT_EQ(Get<QComboBox>(classes, "schoolBox")->count(), 2);

  // Another subject list: the score window opens again with its boxes.
  CommitSubjects({{"物理", 100}});
  // A changed subject list makes the score window and the class window reopen, each with a box per
  // new subject.
  session().NotifyStoreChanged();
  Deleted();
  ASSERT_EQ(Open<ScoreWindow>().size(), 1);
  EXPECT_TRUE(Open<ScoreWindow>()[0]->Box("物理"));
  EXPECT_FALSE(Open<ScoreWindow>()[0]->Box("语文"));
  ASSERT_EQ(Open<ClassWindow>().size(), 1);
  EXPECT_TRUE(Open<ClassWindow>()[0]->Box("物理"));
  // A closed window hears nothing more.
  for (QWidget* x : QApplication::topLevelWidgets()) x->close();
  Deleted();
  // Closed and deleted windows get no notice, so nothing reopens.
  session().NotifyStoreChanged();
  EXPECT_TRUE(Open<ScoreWindow>().isEmpty());
}

TEST_F(ScoreWindowTest, TypedScoresOutsideTheirSubjectAreRefusedAndTotalsAreExactTenths) {
  auto* w = Show<ScoreWindow>();  // 语文 full 150, 数学 full 120
  struct Case {
    const char* chinese;
    bool refused;
  };
  // Refused: above 150, negative, more than one decimal, exponent form, or not a number. "150",
  // "0", "99.5" and "" are accepted, and each accepted case is written to row 0.
  const Case cases[] = {{"151", true},  {"150.1", true}, {"-1", true},    {"-0.5", true},
                        {"八十", true}, {"1e2", true},   {"99.55", true}, {"TRUE", true},
                        {"150", false}, {"0", false},    {"99.5", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chinese);
    const Table before = Rows("Fszb");
    prompter.Clear();
    Type(w, "语文", c.chinese);
    Click(w, "modifyButton");
    // Each case must give some message, either the refusal or the success message.
    ASSERT_FALSE(prompter.messages.isEmpty());
    if (c.refused) {
      EXPECT_EQ(
          prompter.last(),
          (Message{
              QString("“语文”的分数 [ %1 ] 有可能：格式不对（应为最多一位小数的数），或为负数，"
                      "或超过本科满分分数了（满分 150 分）！")
                  .arg(c.chinese),
              Message::Icon::Warning, Message::Buttons::Ok, "提示！"}));
      // A refused value leaves the store exactly as it was.
      EXPECT_EQ(Rows("Fszb"), before);
    } else {
      EXPECT_EQ(prompter.last().text, "修改成功！");
    }
  }
  // Whole tenths: 0.1 + 0.2 is 0.3, not 0.30000000000000004.
  Type(w, "语文", "0.1");
  Type(w, "数学", "0.2");
  Click(w, "modifyButton");
  ASSERT_EQ(prompter.last().text, "修改成功！");
  // The total 0.1 + 0.2 shows as 0.3 because each score is rounded to tenths before it is summed.
  EXPECT_EQ(Grid(w)->DisplayedRows()[0][6], "0.3");
  Get<QComboBox>(w, "sortBox")->setCurrentText("按总分升序");
  // 李四's NULL total sorts first in ascending order, so the 0.3 row is second.
  Click(w, "findButton");  // a missing total sorts first
  EXPECT_EQ(Grid(w)->DisplayedRows()[1][6], "0.3");
}

TEST_F(ScoreWindowTest, LongNamesAndExamNumbersFit) {
  // The longest school and class names, in the class table as a score row needs.
  Fill("Bjxxb", {"序号", "学校", "班级"}, {{"4", QString(30, QChar(0x4E00)), "0123456789"}});
  auto* w = Show<ScoreWindow>();
  const QString name20 = QString(20, QChar(0x5F20));
  Type(w, "姓名", name20);
  Type(w, "考号", "12345678901234567890");
  Type(w, "学校", QString(30, QChar(0x4E00)));
  Type(w, "班级", "0123456789");
  Click(w, "modifyButton");
  EXPECT_EQ(prompter.last().text, "修改成功！");
  // The 20-character name is stored whole; ordered by 考号, the 20-digit number comes last.
  EXPECT_EQ(Rows("Fszb", "考号").last()[3], name20);
  Type(w, "姓名", name20 + "x");
  Click(w, "modifyButton");
  EXPECT_EQ(prompter.last().icon, Message::Icon::Warning);
  // 21 characters are refused with a warning that gives the 20-character limit.
  EXPECT_TRUE(prompter.last().text.contains("20")) << prompter.last().text.toStdString();
}

TEST_F(ScoreWindowTest, LeadsToTheClassWindow) {
  QPointer<ScoreWindow> w = Show<ScoreWindow>();
  Click(w, "classWindowButton");
  Deleted();
  EXPECT_TRUE(w.isNull());
  ASSERT_EQ(Open<ClassWindow>().size(), 1);
}

// The whole first day of a user, through the windows only.
TEST_F(EntryWindowTest, SubjectsClassesAndStudentsThenAValidation) {
  auto* subjects = Show<SubjectWindow>();
  for (auto [name, full] : {std::pair{"语文", "150"}, {"数学", "120"}}) {
    Type(subjects, "nameEdit", name);
    Type(subjects, "fullMarkEdit", full);
    Click(subjects, "addButton");
  }
  prompter.Answer(Button::Yes);
  // Yes answers the commit question, so the two subjects are committed before the class window
  // opens.
  Click(subjects, "confirmButton");
  Deleted();

  auto* classes = Show<ClassWindow>();
  const QStringList classBoxes{"学校", "班级", "学生基数", "参评人数", "参考人数", "语文", "数学"};
  // Each line fills the boxes in classBoxes order. 一中 2 has 学生基数 4 and 参评人数 3, so it is the class
  // that should fail validation.
  for (const QString& row : {QString("一中 1 4 4 0 甲 乙"), QString("一中 2 4 3 0 甲 乙"),
                             QString("二中 1 3 3 0 丙 丁")}) {
    Click(classes, "newButton");
    const QStringList v = row.split(' ');
    for (int i = 0; i < classBoxes.size(); ++i) Type(classes, classBoxes[i], v[i]);
    Click(classes, "addButton");
  }
  EXPECT_EQ(Grid(classes)->DisplayedRows().size(), 3);
  classes->close();

  auto* scores = Show<ScoreWindow>();
  // One 新建 is enough: each 添加 keeps the window ready for the next student. 一中 2 gets 4 students
  // against 参评人数 3.
  const QStringList students{"一中 1 01 甲一", "一中 1 02 甲二", "一中 1 03 甲三", "一中 1 04 甲四",
                             "一中 2 05 乙一", "一中 2 06 乙二", "一中 2 07 乙三", "一中 2 08 乙四",
                             "二中 1 09 丙一", "二中 1 10 丙二"};
  Click(scores, "newButton");
  for (const QString& s : students) {
    const QStringList v = s.split(' ');
    Type(scores, "学校", v[0]);
    Type(scores, "班级", v[1]);
    Type(scores, "考号", v[2]);
    Type(scores, "姓名", v[3]);
    Type(scores, "语文", "100");
    Type(scores, "数学", "90.5");
    Click(scores, "addButton");
  }
  EXPECT_EQ(Grid(scores)->DisplayedRows().size(), 10);
  QPointer<ScoreWindow> scoresWindow = scores;
  Click(scores, "classWindowButton");
  Deleted();
  EXPECT_TRUE(scoresWindow.isNull());
  ASSERT_EQ(Open<ClassWindow>().size(), 1);
  Click(Open<ClassWindow>()[0], "validateButton");
  EXPECT_TRUE(prompter.last().text.startsWith("有 1 个班的人数逻辑关系不正确，"));
  EXPECT_EQ(Grid(Open<ClassWindow>()[0])->Caption(), "人数不符合逻辑的记录共有：1 条！");
  // The flagged class is 一中 2, and its 参考人数 is set to the 4 students found.
  EXPECT_EQ(Grid(Open<ClassWindow>()[0])->DisplayedRows()[0].mid(0, 6),
            (QStringList{"2", "一中", "2", "4", "3", "4"}));
}

TEST_F(EntryWindowTest, MainWindowEntriesOpenTheEntryWindows) {
  CommitSubjects({{"语文", 150}});
  // The entries are triggered as user "admin" of type "sys".
  session().userName = "admin";
  session().userType = "sys";
  auto* main = Show<MainWindow>();
  main->Entry("enterSubjects")->trigger();
  main->Entry("enterClasses")->trigger();
  main->Entry("enterScores")->trigger();
  // Each entry only asks the navigator for its window, in trigger order.
  EXPECT_EQ(navigator.requests, (QStringList{"subject setup", "classes", "scores"}));
}

}  // namespace
}  // namespace kv::test
