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

int Px(int twips) { return qRound(twips / 15.0); }

// Top-level windows of one type that are still open.
template <class W>
QList<W*> Open() {
  QList<W*> found;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* x = qobject_cast<W*>(w); x && x->isVisible()) found << x;
  }
  return found;
}

class EntryWindowTest : public StoreFixture {
 protected:
  void TearDown() override {
    EXPECT_EQ(prompter.unexpected, 0) << prompter.texts().join(" | ").toStdString();
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    StoreFixture::TearDown();
  }
  template <class W>
  W* Show() {
    auto* w = new W(ctx());
    w->show();
    return w;
  }
  template <class T = QPushButton>
  static T* Get(QWidget* w, const QString& name) {
    T* c = w->findChild<T*>(name);
    EXPECT_TRUE(c) << name.toStdString();
    return c;
  }
  static void Click(QWidget* w, const QString& name) { Get(w, name)->click(); }
  static void Type(QWidget* w, const QString& name, const QString& text) {
    Get<QLineEdit>(w, name)->setText(text);
  }
  static QString Text(QWidget* w, const QString& name) { return Get<QLineEdit>(w, name)->text(); }
  static DataGrid* Grid(QWidget* w) { return Get<DataGrid>(w, "DataGrid1"); }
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
  EXPECT_FALSE(Get(w, "Command2")->isEnabled());
  EXPECT_FALSE(Get(w, "Command6")->isEnabled());
  EXPECT_EQ(Text(w, "Text3"), "80");
  EXPECT_EQ(Text(w, "Text4"), "60");
  for (auto [name, caption] : {std::pair{"Command1", "添加"},
                               {"Command6", "修改"},
                               {"Command2", "删除"},
                               {"Command4", "重输"},
                               {"Command7", "从Excel中导入"},
                               {"Command3", "确 定"},
                               {"Command5", "取 消"}}) {
    EXPECT_EQ(Get(w, name)->text(), caption);
  }
  Type(w, "Text1", "语文");
  Type(w, "Text2", "150");
  Click(w, "Command1");
  Type(w, "Text1", "数学");
  Type(w, "Text2", "120");
  Click(w, "Command1");
  EXPECT_TRUE(prompter.messages.isEmpty());
  EXPECT_TRUE(Get(w, "Command2")->isEnabled());
  EXPECT_TRUE(Get(w, "Command6")->isEnabled());
  EXPECT_EQ(Text(w, "Text1"), "");
  EXPECT_EQ(Text(w, "Text2"), "");
  EXPECT_EQ(Grid(w)->DisplayedRows(),
            (Table{{"1", "语文", "150", "120", "90"}, {"2", "数学", "120", "96", "72"}}));
  EXPECT_EQ(Grid(w)->Caption(), "共有：2 个科目！");  // the count follows each add
}

TEST_F(EntryWindowTest, SubjectWindowShowsTheCurrentRowAndFollowsTheGrid) {
  CommitSubjects({{"语文", 150}, {"数学", 120}, {"英语", 100}});
  auto* w = Show<SubjectWindow>();
  EXPECT_EQ(Grid(w)->Caption(), "共有：3 个科目！");
  EXPECT_EQ(Text(w, "Text1"), "语文");
  EXPECT_EQ(Text(w, "Text2"), "150");
  Grid(w)->view()->setCurrentIndex(Grid(w)->view()->model()->index(2, 1));
  EXPECT_EQ(Text(w, "Text1"), "英语");
  EXPECT_EQ(Text(w, "Text2"), "100");
  Type(w, "Text2", "");
  Click(w, "Command1");  // a repeated name is reported before the empty full mark
  EXPECT_EQ(prompter.last(),
            (Message{"科目名称不能重复！", Message::Icon::None, Message::Buttons::Ok, ""}));
  Type(w, "Text2", "90");
  Click(w, "Command6");
  EXPECT_EQ(Rows("Kmszb0")[2], (QStringList{"3", "英语", "90", "72", "54"}));
  prompter.Answer(Button::Yes);
  Click(w, "Command2");
  EXPECT_EQ(Text(w, "Text1"), "");
  EXPECT_EQ(Grid(w)->DisplayedRows(),
            (Table{{"1", "语文", "150", "120", "90"}, {"2", "数学", "120", "96", "72"}}));
  EXPECT_EQ(Grid(w)->Caption(), "共有：2 个科目！");  // and each delete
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
  auto* text1 = Get<QLineEdit>(w, "Text1");
  auto* text2 = Get<QLineEdit>(w, "Text2");
  for (const QString name : {"Text2", "Text3", "Text4"}) {
    auto* box = Get<QLineEdit>(w, name);
    box->clear();
    QTest::keyClicks(box, "1a.-");
    QTest::keyClick(box, Qt::Key_Space);
    QTest::keyClicks(box, "2");
    EXPECT_EQ(box->text(), "12") << name.toStdString();
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "1") << name.toStdString();
  }
  text1->setFocus();
  text1->setText("语文");
  QTest::keyClick(text1, Qt::Key_Return);
  EXPECT_TRUE(text2->hasFocus());
  QTest::keyClick(text2, Qt::Key_Return);
  EXPECT_EQ(text2->text(), "1");
  EXPECT_TRUE(Get(w, "Command1")->hasFocus());
}

TEST_F(EntryWindowTest, SubjectConfirmCommitsRebuildsOnYesAndCloses) {
  CommitSubjects({{"物理", 100}});
  Fill("Fszb", {"学校", "班级", "姓名", "物理"}, {{"一中", "1", "张三", 90}});
  QPointer<SubjectWindow> w = Show<SubjectWindow>();
  Type(w, "Text1", "语文");
  Type(w, "Text2", "150");
  Click(w, "Command1");
  prompter.Answer(Button::Yes);
  Click(w, "Command3");
  EXPECT_EQ(prompter.last().title, "温馨提示");
  Deleted();
  EXPECT_TRUE(w.isNull());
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
  Type(w, "Text1", "语文");
  Type(w, "Text2", "120");
  Click(w, "Command6");
  prompter.Answer(Button::No);
  Click(w, "Command3");
  Deleted();
  EXPECT_TRUE(w.isNull());
  EXPECT_EQ(Rows("Kmszb"), (Table{{"1", "语文", "120", "96", "72"}}));
  EXPECT_EQ(Rows("Fszb").size(), 1);
  EXPECT_FALSE(store().TableExists("Kmszb0"));
}

TEST_F(EntryWindowTest, SubjectConfirmOfAnEmptyListKeepsTheWindow) {
  QPointer<SubjectWindow> w = Show<SubjectWindow>();
  Click(w, "Command3");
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
      {[this] { return Show<SubjectWindow>(); }, "Command7", "import Kmszb"},
      {[this] { return Show<ClassWindow>(); }, "Command2", "import Bjxxb"},
      {[this] { return Show<ScoreWindow>(); }, "Command11", "import Fszb"},
  };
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
  for (const Case& c : {Case{0, 5855, 12200}, Case{6, 11135, 12200}, Case{7, 12015, 12315},
                        Case{16, 19935, 20235}}) {
    EXPECT_EQ(ClassWindow::FrameWidthTwips(c.subjects), c.frame);
    EXPECT_EQ(ClassWindow::WindowWidthTwips(c.subjects), c.window);
  }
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
  EXPECT_EQ(Get<QGroupBox>(w, "Frame1")->width(), Px(12015));
  EXPECT_EQ(Get<QLabel>(w, "政治a")->text(), "政治教师");
  EXPECT_EQ(Get<QLabel>(w, "班主任a")->text(), "班主任");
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
    Fill("Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数", "语文教师", "数学教师"},
         {{"1", "一中", "1", 50, 48, "甲", "乙"},
          {"2", "一中", "2", 50, 48, "甲", "乙"},
          {"3", "二中", "1", 40, 40, "丙", "丁"}});
  }
  void Students(const QString& school, const QString& cls, int count) {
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
  EXPECT_FALSE(Get(w, "Command3")->isEnabled());
  EXPECT_FALSE(Get(w, "Command13")->isEnabled());
  EXPECT_FALSE(Get(w, "Command14")->isEnabled());
  Click(w, "Command10");
  EXPECT_TRUE(Get(w, "Command3")->isEnabled());
  TypeClass(w, "一中", "高一3班", "50 48 0");
  Type(w, "语文", "");
  Click(w, "Command3");
  EXPECT_EQ(prompter.last(), (Message{"有字段为空！\n\n新记录的“语文教师”没有填写。",
                                      Message::Icon::None, Message::Buttons::Ok, "提示！"}));
  TypeClass(w, "一中", "高一3班", "50 48 0");
  Click(w, "Command3");
  Click(w, "Command3");  // 添加 stays enabled: the same class again, with the next number
  EXPECT_EQ(Grid(w)->DisplayedRows(),
            (Table{{"1", "一中", "高一3班", "50", "48", "0", "王老师", "李老师", ""},
                   {"2", "一中", "高一3班", "50", "48", "0", "王老师", "李老师", ""}}));
  EXPECT_EQ(Grid(w)->Caption(), "共有记录：2 条！");  // counted again after each add
  EXPECT_EQ(Text(w, "班级"), "高一3班");
  Type(w, "学生基数", "很多");
  Click(w, "Command5");
  EXPECT_EQ(prompter.last().icon, Message::Icon::Warning);
  EXPECT_TRUE(prompter.last().text.contains("学生基数"));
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
  Click(w, "Command10");
  const QString school = QString(30, QChar(0x4E00));
  TypeClass(w, school, "高三（十二）班", "50 48 0");
  Type(w, "语文", QString(20, QChar(0x738B)));
  Type(w, "班主任", QString(20, QChar(0x674E)));
  Click(w, "Command3");
  ASSERT_TRUE(prompter.messages.isEmpty()) << prompter.last().text.toStdString();
  const QStringList added = Rows("Bjxxb").last();
  EXPECT_EQ(added.mid(0, 3), (QStringList{"1201", school, "高三（十二）班"}));
  EXPECT_EQ(added[8], QString(20, QChar(0x674E)));

  Type(w, "学校", school + "x");
  Click(w, "Command5");
  EXPECT_EQ(prompter.last().icon, Message::Icon::Warning);
  EXPECT_TRUE(prompter.last().text.contains("30")) << prompter.last().text.toStdString();

  Grid(w)->view()->setCurrentIndex(Grid(w)->view()->model()->index(0, 0));
  prompter.Answer(Button::Yes);
  Click(w, "Command4");
  EXPECT_EQ(store().Scalar("SELECT count(*) FROM Bjxxb").toInt(), 1200);
  EXPECT_EQ(store().Scalar("SELECT max(CAST(序号 AS INTEGER)) FROM Bjxxb").toInt(), 1200);
  EXPECT_EQ(Rows("Bjxxb").last()[0], "1200");
}

TEST_F(ClassWindowTest, FindsNavigatesAndDeletes) {
  ThreeClasses();
  auto* w = Show<ClassWindow>();
  EXPECT_EQ(Get<QComboBox>(w, "Combo1")->count(), 3);
  EXPECT_EQ(Text(w, "学校"), "一中");
  Click(w, "Command7");  // 上一条 on the first row
  EXPECT_FALSE(Get(w, "Command6")->isEnabled());
  Click(w, "Command9");
  EXPECT_EQ(Text(w, "学校"), "二中");
  EXPECT_TRUE(Get(w, "Command6")->isEnabled());
  EXPECT_FALSE(Get(w, "Command9")->isEnabled());

  auto* combo1 = Get<QComboBox>(w, "Combo1");
  auto* combo2 = Get<QComboBox>(w, "Combo2");
  combo1->setCurrentText("一中");
  QApplication::setActiveWindow(w);
  QTest::mouseClick(combo2->lineEdit(), Qt::LeftButton);
  EXPECT_TRUE(combo2->hasFocus());
  EXPECT_EQ(combo2->count(), 3);
  // Picking from the combo's own list keeps the choice when the focus comes back.
  combo2->showPopup();
  QTest::keyClick(combo2->view(), Qt::Key_Down);
  QTest::keyClick(combo2->view(), Qt::Key_Return);
  EXPECT_EQ(combo2->currentText(), "1");
  combo2->setCurrentText("2");
  Click(w, "Command1");
  EXPECT_EQ(Grid(w)->Caption(), "共有记录：1条。");
  EXPECT_EQ(Text(w, "班级"), "2");
  combo1->setCurrentText("九中");
  Click(w, "Command1");  // no match: the grid keeps its rows
  EXPECT_EQ(Grid(w)->Caption(), "共有记录：1条。");
  EXPECT_EQ(Grid(w)->DisplayedRows().size(), 1);

  combo1->setCurrentText("全部");
  Click(w, "Command1");
  Grid(w)->view()->setCurrentIndex(Grid(w)->view()->model()->index(1, 0));
  prompter.Answer(Button::Yes);
  Click(w, "Command4");
  EXPECT_EQ(Text(w, "学校"), "");
  EXPECT_TRUE(Get(w, "Command3")->isEnabled());
  EXPECT_EQ(Grid(w)->DisplayedRows().size(), 2);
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
  const Case cases[] = {
      {1, "Command6", "1", "一中", {false, true, true, true}},
      {0, "Command7", "1", "一中", {false, true, true, true}},
      {2, "Command7", "2", "一中", {true, true, true, true}},
      {1, "Command8", "1", "二中", {true, true, true, true}},
      {2, "Command8", "1", "二中", {true, true, true, false}},
      {0, "Command9", "1", "二中", {true, true, true, false}},
  };
  for (const Case& c : cases) {
    auto* w = Show<ClassWindow>();
    Grid(w)->view()->setCurrentIndex(Grid(w)->view()->model()->index(c.start, 0));
    Click(w, c.button);
    const std::string where = std::string(c.button) + " from " + std::to_string(c.start);
    EXPECT_EQ(Text(w, "班级"), c.shows) << where;
    EXPECT_EQ(Text(w, "学校"), c.schoolShown) << where;
    EXPECT_EQ(Grid(w)->view()->currentIndex().row(), w->rows()->Position()) << where;
    const char* names[] = {"Command6", "Command7", "Command8", "Command9"};
    for (int b = 0; b < 4; ++b)
      EXPECT_EQ(Get(w, names[b])->isEnabled(), c.enabled[b]) << where << " " << names[b];
    w->close();
  }
}

TEST_F(ClassWindowTest, ValidationListsInconsistentClassesForEditingAndExport) {
  ThreeClasses();
  Students("一中", "1", 49);
  Students("一中", "2", 40);
  Students("二中", "1", 41);
  auto* w = Show<ClassWindow>();
  Click(w, "Command12");
  EXPECT_EQ(prompter.last().title, "验证结果提示");
  EXPECT_TRUE(prompter.last().text.startsWith("有 2 个班的人数逻辑关系不正确，"));
  EXPECT_EQ(Grid(w)->Caption(), "人数不符合逻辑的记录共有：2 条！");
  EXPECT_TRUE(Get(w, "Command13")->isEnabled());
  EXPECT_TRUE(Get(w, "Command14")->isEnabled());
  EXPECT_EQ(Text(w, "学校"), "一中");
  EXPECT_EQ(Text(w, "参考人数"), "49");

  Click(w, "Command13");
  ASSERT_EQ(opener.opened.size(), 1);
  EXPECT_TRUE(opener.opened[0].endsWith(".xlsx"));
  EXPECT_EQ(prompter.last(), (Message{"导出成功！请到Excel中进一步操作！", Message::Icon::None,
                                      Message::Buttons::Ok, ""}));
  opener.opens = false;
  Click(w, "Command13");
  EXPECT_TRUE(prompter.last().text.contains(opener.opened[1]))
      << prompter.last().text.toStdString();

  // The modify button edits the listed class.
  Type(w, "参评人数", "49");
  Type(w, "学生基数", "49");
  Click(w, "Command5");
  EXPECT_EQ(Rows("Bjxxb")[0].mid(3, 3), (QStringList{"49", "49", "49"}));

  QPointer<ClassWindow> old = w;
  Click(w, "Command14");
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
  Click(w, "Command12");
  EXPECT_EQ(prompter.last(),
            (Message{"恭喜你！人数逻辑关系正确！可以行统计分析了。", Message::Icon::Information,
                     Message::Buttons::Ok, "验证结果提示"}));
  Deleted();
  EXPECT_TRUE(w.isNull());
  ASSERT_EQ(Open<ClassWindow>().size(), 1);
  EXPECT_FALSE(Get(Open<ClassWindow>()[0], "Command13")->isEnabled());
  EXPECT_EQ(Rows("Bjxxb")[2][5], "40");
}

TEST_F(ClassWindowTest, SchoolMismatchKeepsTheListing) {
  ThreeClasses();
  Students("一中", "1", 48);
  Students("三中", "1", 48);
  auto* w = Show<ClassWindow>();
  Grid(w)->view()->setCurrentIndex(Grid(w)->view()->model()->index(1, 0));
  Click(w, "Command12");
  EXPECT_EQ(prompter.last().title, "错误提醒！");
  EXPECT_TRUE(prompter.last().text.contains("[二中] [三中]  "));
  EXPECT_EQ(Grid(w)->Caption(), "共有记录：3 条！");
  EXPECT_EQ(w->rows()->Position(), 1);
  EXPECT_EQ(Text(w, "班级"), "2");
}

TEST_F(ClassWindowTest, ValidationWithoutScoresOffersTheScoreWindow) {
  ThreeClasses();
  QPointer<ClassWindow> w = Show<ClassWindow>();
  prompter.Answer(Button::Yes);
  Click(w, "Command12");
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
  EXPECT_FALSE(Get(w, "Command3")->isEnabled());

  Click(w, "Command2");
  EXPECT_EQ(prompter.last(),
            (Message{"请输入考号后再查询！", Message::Icon::None, Message::Buttons::Ok, "提示！"}));
  Get<QComboBox>(w, "Combo4")->setEditText("999");
  Click(w, "Command2");  // no match: an empty grid
  EXPECT_TRUE(Grid(w)->DisplayedRows().isEmpty());
  Get<QComboBox>(w, "Combo4")->setEditText(" 002 ");
  Click(w, "Command2");
  EXPECT_EQ(Grid(w)->Caption(), "共有记录：1条。");
  EXPECT_EQ(Text(w, "姓名"), "李四");

  Get<QComboBox>(w, "Combo1")->setCurrentText("一中");
  Get<QComboBox>(w, "Combo5")->setCurrentText("按总分降序");
  Click(w, "Command1");
  EXPECT_EQ(Grid(w)->DisplayedRows()[0][2], "001");
  EXPECT_EQ(Grid(w)->Caption(), "共有记录：2条。");
  auto* combo3 = Get<QComboBox>(w, "Combo3");
  Get<QComboBox>(w, "Combo2")->setCurrentText("1");
  QApplication::setActiveWindow(w);
  combo3->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(combo3->count(), 3);
  EXPECT_EQ(combo3->itemText(1), "王五");
}

TEST_F(ScoreWindowTest, EachWindowKeepsItsOwnRows) {
  auto* classes = Show<ClassWindow>();
  Grid(classes)->view()->setCurrentIndex(Grid(classes)->view()->model()->index(2, 0));
  auto* scores = Show<ScoreWindow>();
  Get<QComboBox>(scores, "Combo1")->setCurrentText("二中");
  Click(scores, "Command1");
  ASSERT_EQ(scores->rows()->RecordCount(), 1);
  EXPECT_EQ(classes->rows()->RecordCount(), 3);
  EXPECT_EQ(classes->rows()->Position(), 2);
  Type(classes, "参评人数", "39");
  Type(classes, "参考人数", "1");
  Click(classes, "Command5");
  EXPECT_EQ(Rows("Bjxxb")[2][4], "39");
  EXPECT_EQ(Rows("Fszb").size(), 3);
}

TEST_F(ScoreWindowTest, AddsModifiesAndDeletes) {
  auto* w = Show<ScoreWindow>();
  Click(w, "Command10");
  EXPECT_EQ(Text(w, "姓名"), "");
  Type(w, "学校", "一中");
  Type(w, "班级", "1");
  Type(w, "考号", "004");
  Type(w, "姓名", "赵六");
  Type(w, "语文", "99.5");
  Click(w, "Command3");
  EXPECT_EQ(prompter.last().text, "有字段为空！\n\n新记录的“数学”没有填写。");
  Type(w, "数学", "八十");
  Click(w, "Command3");
  EXPECT_TRUE(prompter.last().text.contains("数学"));
  Type(w, "数学", "80");
  Click(w, "Command3");
  EXPECT_EQ(Grid(w)->DisplayedRows().size(), 4);
  EXPECT_EQ(Grid(w)->DisplayedRows()[3],
            (QStringList{"一中", "1", "004", "赵六", "99.5", "80", "179.5"}));

  Type(w, "数学", "");
  Click(w, "Command5");
  EXPECT_EQ(prompter.last(),
            (Message{"修改成功！", Message::Icon::None, Message::Buttons::Ok, "提示！"}));
  EXPECT_EQ(Grid(w)->DisplayedRows()[3][5], "");

  prompter.Answer(Button::Yes);
  Click(w, "Command4");
  EXPECT_EQ(prompter.last().text, "删除成功！");
  EXPECT_EQ(Rows("Fszb").size(), 3);
}

TEST_F(ScoreWindowTest, AfterADeleteTheBoxesShowTheRowThatBecameCurrent) {
  auto* w = Show<ScoreWindow>();  // 001 张三, 002 李四, 003 王五 by 考号
  const Table before = Rows("Fszb");
  prompter.Answer(Button::Yes);
  Click(w, "Command4");
  ASSERT_EQ(prompter.last().text, "删除成功！");
  EXPECT_EQ(Text(w, "考号"), "002");
  EXPECT_EQ(Text(w, "姓名"), "李四");
  EXPECT_EQ(Text(w, "数学"), "");
  // 修改 right away writes what the boxes show: 李四 stays 李四.
  Click(w, "Command5");
  EXPECT_EQ(prompter.last().text, "修改成功！");
  EXPECT_EQ(Rows("Fszb"), (Table{before[0], before[2]}));

  // Deleting the last rows leaves empty boxes that cannot be written anywhere.
  prompter.Answer(Button::Yes);
  Click(w, "Command4");
  prompter.Answer(Button::Yes);
  Click(w, "Command4");
  EXPECT_TRUE(Rows("Fszb").isEmpty());
  EXPECT_EQ(Text(w, "姓名"), "");
  EXPECT_FALSE(Get(w, "Command5")->isEnabled());
  EXPECT_FALSE(Get(w, "Command4")->isEnabled());
  // A new row makes them usable again.
  Click(w, "Command10");
  for (auto [box, text] : {std::pair{"学校", "一中"},
                           {"班级", "1"},
                           {"考号", "009"},
                           {"姓名", "钱七"},
                           {"语文", "1"},
                           {"数学", "2"}})
    Type(w, box, text);
  Click(w, "Command3");
  EXPECT_TRUE(Get(w, "Command5")->isEnabled());
  EXPECT_TRUE(Get(w, "Command4")->isEnabled());
}

// Another window (an import, a restore, a reset) replaced Fszb: its rowids now name others.
TEST_F(ScoreWindowTest, AWriteToARowReplacedUnderTheWindowIsRefusedAndTheWindowRereads) {
  auto* w = Show<ScoreWindow>();
  const QStringList cols{"学校", "班级", "考号", "姓名", "语文", "数学"};
  CreateTable(store(), FszbDef({"语文", "数学"}));
  Fill("Fszb", cols, {{"三中", "2", "101", "周八", 60, 70}, {"三中", "2", "102", "吴九", 61, 71}});
  const Table replaced = Rows("Fszb");
  const Message changed{"数据已被改变，请重新查询后再修改！", Message::Icon::Warning,
                        Message::Buttons::Ok, "提示！"};

  Type(w, "语文", "1");
  Click(w, "Command5");
  EXPECT_EQ(prompter.last(), changed);
  EXPECT_EQ(Rows("Fszb"), replaced);
  // Read again: the boxes and the grid show what the store now holds.
  EXPECT_EQ(Grid(w)->DisplayedRows().size(), 2);
  EXPECT_EQ(Text(w, "姓名"), "周八");

  store().Exec("DELETE FROM Fszb WHERE 考号 = '101'");
  prompter.Answer(Button::Yes);
  Click(w, "Command4");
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
  session().NotifyStoreChanged();
  EXPECT_EQ(Grid(scores)->Caption(), "共有记录：1 条！");
  EXPECT_EQ(Text(scores, "姓名"), "周八");
  EXPECT_EQ(Grid(classes)->Caption(), "共有记录：1 条！");
  EXPECT_EQ(Text(classes, "学校"), "二中");
  EXPECT_EQ(Get<QComboBox>(classes, "Combo1")->count(), 2);

  // Another subject list: the score window opens again with its boxes.
  CommitSubjects({{"物理", 100}});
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
  session().NotifyStoreChanged();
  EXPECT_TRUE(Open<ScoreWindow>().isEmpty());
}

TEST_F(ScoreWindowTest, TypedScoresOutsideTheirSubjectAreRefusedAndTotalsAreExactTenths) {
  auto* w = Show<ScoreWindow>();  // 语文 full 150, 数学 full 120
  struct Case {
    const char* chinese;
    bool refused;
  };
  const Case cases[] = {{"151", true},  {"150.1", true}, {"-1", true},    {"-0.5", true},
                        {"八十", true}, {"1e2", true},   {"99.55", true}, {"TRUE", true},
                        {"150", false}, {"0", false},    {"99.5", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chinese);
    const Table before = Rows("Fszb");
    prompter.Clear();
    Type(w, "语文", c.chinese);
    Click(w, "Command5");
    ASSERT_FALSE(prompter.messages.isEmpty());
    if (c.refused) {
      EXPECT_EQ(
          prompter.last(),
          (Message{
              QString("“语文”的分数 [ %1 ] 有可能：格式不对（应为最多一位小数的数），或为负数，"
                      "或超过本科满分分数了（满分 150 分）！")
                  .arg(c.chinese),
              Message::Icon::Warning, Message::Buttons::Ok, "提示！"}));
      EXPECT_EQ(Rows("Fszb"), before);
    } else {
      EXPECT_EQ(prompter.last().text, "修改成功！");
    }
  }
  // Whole tenths: 0.1 + 0.2 is 0.3, not 0.30000000000000004.
  Type(w, "语文", "0.1");
  Type(w, "数学", "0.2");
  Click(w, "Command5");
  ASSERT_EQ(prompter.last().text, "修改成功！");
  EXPECT_EQ(Grid(w)->DisplayedRows()[0][6], "0.3");
  Get<QComboBox>(w, "Combo5")->setCurrentText("按总分升序");
  Click(w, "Command1");  // a missing total sorts first
  EXPECT_EQ(Grid(w)->DisplayedRows()[1][6], "0.3");
}

TEST_F(ScoreWindowTest, LongNamesAndExamNumbersFit) {
  auto* w = Show<ScoreWindow>();
  const QString name20 = QString(20, QChar(0x5F20));
  Type(w, "姓名", name20);
  Type(w, "考号", "12345678901234567890");
  Type(w, "学校", QString(30, QChar(0x4E00)));
  Type(w, "班级", "0123456789");
  Click(w, "Command5");
  EXPECT_EQ(prompter.last().text, "修改成功！");
  EXPECT_EQ(Rows("Fszb", "考号").last()[3], name20);
  Type(w, "姓名", name20 + "x");
  Click(w, "Command5");
  EXPECT_EQ(prompter.last().icon, Message::Icon::Warning);
  EXPECT_TRUE(prompter.last().text.contains("20")) << prompter.last().text.toStdString();
}

TEST_F(ScoreWindowTest, LeadsToTheClassWindow) {
  QPointer<ScoreWindow> w = Show<ScoreWindow>();
  Click(w, "Command13");
  Deleted();
  EXPECT_TRUE(w.isNull());
  ASSERT_EQ(Open<ClassWindow>().size(), 1);
}

// The whole first day of a user, through the windows only.
TEST_F(EntryWindowTest, SubjectsClassesAndStudentsThenAValidation) {
  auto* subjects = Show<SubjectWindow>();
  for (auto [name, full] : {std::pair{"语文", "150"}, {"数学", "120"}}) {
    Type(subjects, "Text1", name);
    Type(subjects, "Text2", full);
    Click(subjects, "Command1");
  }
  prompter.Answer(Button::Yes);
  Click(subjects, "Command3");
  Deleted();

  auto* classes = Show<ClassWindow>();
  const QStringList classBoxes{"学校", "班级", "学生基数", "参评人数", "参考人数", "语文", "数学"};
  for (const QString& row : {QString("一中 1 4 4 0 甲 乙"), QString("一中 2 4 3 0 甲 乙"),
                             QString("二中 1 3 3 0 丙 丁")}) {
    Click(classes, "Command10");
    const QStringList v = row.split(' ');
    for (int i = 0; i < classBoxes.size(); ++i) Type(classes, classBoxes[i], v[i]);
    Click(classes, "Command3");
  }
  EXPECT_EQ(Grid(classes)->DisplayedRows().size(), 3);
  classes->close();

  auto* scores = Show<ScoreWindow>();
  const QStringList students{"一中 1 01 甲一", "一中 1 02 甲二", "一中 1 03 甲三", "一中 1 04 甲四",
                             "一中 2 05 乙一", "一中 2 06 乙二", "一中 2 07 乙三", "一中 2 08 乙四",
                             "二中 1 09 丙一", "二中 1 10 丙二"};
  Click(scores, "Command10");
  for (const QString& s : students) {
    const QStringList v = s.split(' ');
    Type(scores, "学校", v[0]);
    Type(scores, "班级", v[1]);
    Type(scores, "考号", v[2]);
    Type(scores, "姓名", v[3]);
    Type(scores, "语文", "100");
    Type(scores, "数学", "90.5");
    Click(scores, "Command3");
  }
  EXPECT_EQ(Grid(scores)->DisplayedRows().size(), 10);
  QPointer<ScoreWindow> scoresWindow = scores;
  Click(scores, "Command13");
  Deleted();
  EXPECT_TRUE(scoresWindow.isNull());
  ASSERT_EQ(Open<ClassWindow>().size(), 1);
  Click(Open<ClassWindow>()[0], "Command12");
  EXPECT_TRUE(prompter.last().text.startsWith("有 1 个班的人数逻辑关系不正确，"));
  EXPECT_EQ(Grid(Open<ClassWindow>()[0])->Caption(), "人数不符合逻辑的记录共有：1 条！");
  EXPECT_EQ(Grid(Open<ClassWindow>()[0])->DisplayedRows()[0].mid(0, 6),
            (QStringList{"2", "一中", "2", "4", "3", "4"}));
}

TEST_F(EntryWindowTest, MainWindowEntriesOpenTheEntryWindows) {
  CommitSubjects({{"语文", 150}});
  session().userName = "admin";
  session().userType = "sys";
  auto* main = Show<MainWindow>();
  main->Entry("inputKmsetup")->trigger();
  main->Entry("enter")->trigger();
  main->Entry("fenshuenter")->trigger();
  EXPECT_EQ(navigator.requests, (QStringList{"subject setup", "classes", "scores"}));
}

}  // namespace
}  // namespace kv::test
