/*
 * Exercises the main window: menu layout and object names, title and start-page labels, the page
 * list, the guided start that follows store contents and milestones, rights by user type, and
 * guards that ask or refuse before opening work. Each window is built on an AppContext holding the
 * fixture's recording prompter, chooser, opener and navigator, so messages and navigation requests
 * are checked instead of shown. Open sets the session's user name and type just before
 * constructing the window. TearDown deletes every top-level widget still alive.
 */
#include "mainwindow/main_window.h"

#include <QApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QTest>
#include <QTextBrowser>

#include "app/window_navigator.h"
#include "mainwindow/about_window.h"
#include "mainwindow/help_window.h"
#include "mainwindow/rights.h"
#include "store/progress.h"
#include "support/store_fixture.h"

namespace kv::test {
namespace {

using Icon = Message::Icon;
using Buttons = Message::Buttons;

class MainWindowTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    ctx_ =
        std::make_unique<AppContext>(AppContext{session(), prompter, chooser, opener, navigator});
  }
  void TearDown() override {
    // Widgets are first gathered into QPointers. If deleting one also deletes another, the later
    // pointer reads null and deleting null does nothing.
    QList<QPointer<QWidget>> all;
    for (QWidget* w : QApplication::topLevelWidgets()) all << w;
    for (const auto& w : all) delete w.data();
  }
  MainWindow* Open(const QString& user, const QString& type) {
    session().userName = user;
    session().userType = type;
    // The caller owns the window. Tests delete it or leave it to TearDown.
    return new MainWindow(*ctx_);
  }
  // An entry is usable when it and every menu above it are enabled.
  static bool Usable(MainWindow* w, const QString& name) {
    QAction* a = w->Entry(name);
    // Names of sub-menus have no entry and are checked through their menuAction.
    if (!a) a = w->Menu(name)->menuAction();
    if (!a->isEnabled()) return false;
    // Any enclosing menu whose action is disabled greys the entry even if the entry itself is
    // enabled.
    for (QObject* p = a->parent(); p; p = p->parent()) {
      if (auto* m = qobject_cast<QMenu*>(p); m && !m->menuAction()->isEnabled()) return false;
    }
    return true;
  }
  QList<QWidget*> VisibleOthers(QWidget* main) {
    QList<QWidget*> list;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w != main && w->isVisible()) list << w;
    }
    return list;
  }

  std::unique_ptr<AppContext> ctx_;
};

QStringList PageCaptions(MainWindow* w) {
  QStringList captions;
  auto* list = w->findChild<QListWidget*>("pageList");
  for (int row = 0; row < list->count(); ++row) captions << list->item(row)->text();
  return captions;
}

// Chooses the page with `caption` in the page list, as a click does.
void ChoosePage(MainWindow* w, const QString& caption) {
  auto* list = w->findChild<QListWidget*>("pageList");
  // The caption must match exactly one list item.
  const auto items = list->findItems(caption, Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1) << caption.toStdString();
  // Changing the current item runs the same handling as a click, including the rights check and
  // the guards below.
  list->setCurrentItem(items[0]);
}

// Captions of a menu's entries with "-" for separators and "[name]" for sub-menus.
QStringList Layout(QMenu* menu) {
  QStringList out;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) {
      out << QStringLiteral("-");
    } else if (a->menu()) {
      // A sub-menu shows as its object name in brackets before its caption, as in
      // "[subjects]科目设置".
      out << QStringLiteral("[%1]%2").arg(a->menu()->objectName(), a->text());
    } else {
      out << a->objectName() + QLatin1Char('=') + a->text();
    }
  }
  return out;
}

TEST_F(MainWindowTest, MenuHasEveryEntryInOrder) {
  MainWindow* w = Open(QStringLiteral("admin"), QStringLiteral("sys"));
  QStringList bar;
  for (QAction* a : w->menuBar()->actions()) {
    // Menus are listed by their menu's object name and plain actions such as exit by their own
    // name.
    bar << (a->menu() ? a->menu()->objectName() : a->objectName()) + QLatin1Char('=') + a->text();
  }
  EXPECT_EQ(bar, QStringList({"setup=系统设置", "dataEntry=数据录入", "analysis=数据分析",
                              "archive=考试档案", "query=数据查询", "charts=图表",
                              "export=数据输出", "help=帮助", "exit=退出"}));
  EXPECT_EQ(Layout(w->Menu("setup")),
            QStringList({"reset=初始化", "-", "users=用户管理", "changePassword=用户密码修改", "-",
                         "backup=数据库备份", "restore=数据库还原", "compact=数据库压缩保存",
                         "rekey=更改数据库密钥"}));
  EXPECT_EQ(Layout(w->Menu("dataEntry")),
            QStringList({"[subjects]科目设置", "blankWorkbook=生成空表", "[classes]班级信息",
                         "[scores]考试成绩"}));
  EXPECT_EQ(Layout(w->Menu("subjects")),
            QStringList({"enterSubjects=录入", "importSubjects=从Excel导入"}));
  EXPECT_EQ(Layout(w->Menu("classes")),
            QStringList({"enterClasses=录入\\修改", "importClasses=导入Excel数据"}));
  EXPECT_EQ(Layout(w->Menu("scores")),
            QStringList({"enterScores=录入\\修改", "importScores=导入Excel数据"}));
  EXPECT_EQ(Layout(w->Menu("export")),
            QStringList({"[exportResults]手动导出统计结果到Excel", "-", "exportAll=一键导出所有表",
                         "reports=生成报告"}));
  EXPECT_EQ(
      Layout(w->Menu("exportResults")),
      QStringList({"exportSubjects=导出科目设置表到Excel", "exportClasses=导出班级信息表到Excel",
                   "exportScores=导出分数总表到Excel", "-", "exportAreaRates=导出片两率一分",
                   "exportSchoolRates=导出分校两率一分", "exportClassRates=导出分班两率一分",
                   "exportTeacherRates=导出分教师两率一分", "-",
                   "exportSchoolTotalMeans=导出校总分生均分",
                   "exportClassTotalMeans=导出班总分生均分", "exportTotalRanks=导出总分排名",
                   "exportSubjectBands=导出单科分数段人数", "exportSubjectRanks=导出单科排名", "-",
                   "exportClassTotalBands=导出班总分分段人数表",
                   "exportSchoolTotalBands=导出校总分分段人数表"}));
  EXPECT_EQ(Layout(w->Menu("help")), QStringList({"helpContents=使用帮助", "about=关于"}));
}

TEST_F(MainWindowTest, TitleCaptionsAndBottomLine) {
  MainWindow* w = Open(QStringLiteral("lk01"), QStringLiteral("sys"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Kevomar V4.0  当前用户：lk01  你的权限是：sys"));
  const QList<QPair<QString, QString>> labels = {
      {"welcomeLabel", "欢迎使用Kevomar！"},
      {"helpNoteLabel", "如果您是第一次使用，您可以先看一下帮助菜单中的帮助内容。"},
      {"excelNoteLabel", ""},  // the bottom line alone speaks of Excel
      {"bottomLineLabel", "本程序直接读写 Excel 工作簿（.xlsx/.xls），无需安装 Excel"}};
  for (const auto& [name, text] : labels) {
    auto* l = w->findChild<QLabel*>(name);
    ASSERT_NE(l, nullptr) << name.toStdString();
    EXPECT_EQ(l->text(), text) << name.toStdString();
  }
  // One numbering only: the guide's; the pages are listed by name.
  EXPECT_EQ(PageCaptions(w), (QStringList{"开始", "考试科目", "班级信息", "学生成绩", "数据导入",
                                          "数据分析", "数据查询", "图表", "考试档案", "报告"}));
  EXPECT_EQ(w->CurrentPage(), "start");
  EXPECT_EQ(w->findChild<QListWidget*>("pageList")->currentRow(), 0);
}

TEST_F(MainWindowTest, ClicksOnBackgroundAndFrameClearTheWelcomeTexts) {
  MainWindow* w = Open(QStringLiteral("admin"), QStringLiteral("sys"));
  w->show();
  // A click on the start page background clears the welcome and Excel texts but keeps the bottom
  // line. A click 5 pixels inside the frame's lower-left corner clears the bottom line as well.
  QTest::mouseClick(w->findChild<QWidget*>("startPage"), Qt::LeftButton);
  EXPECT_TRUE(w->findChild<QLabel*>("welcomeLabel")->text().isEmpty());
  EXPECT_TRUE(w->findChild<QLabel*>("excelNoteLabel")->text().isEmpty());
  EXPECT_FALSE(w->findChild<QLabel*>("bottomLineLabel")->text().isEmpty());
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, w->height() - 5));
  EXPECT_TRUE(w->findChild<QLabel*>("bottomLineLabel")->text().isEmpty());
}

// The guide's steps as shown: "+" for a ticked step, "-" for one still to do.
QStringList GuideMarks(MainWindow* w) {
  const QString html = w->findChild<QLabel*>("guide")->text();
  QStringList marks;
  // The text before the first double break is the heading and is dropped. For a part ending in ">1
  // 设置科目</a>", section('>', -2) gives "1 设置科目</a>" and section('<', 0, 0) gives "1 设置科目".
  for (const QString& part : html.split(QStringLiteral("<br><br>")).mid(1)) {
    const QString caption = part.section('>', -2).section('<', 0, 0);
    marks << (part.contains(QStringLiteral("✔")) ? "+" : "-") + caption;
  }
  return marks;
}

TEST_F(MainWindowTest, GuidedStartFollowsTheStoreAndSaysWhenAllIsDone) {
  MainWindow* w = Open(QStringLiteral("admin"), QStringLiteral("sys"));
  auto* guide = w->findChild<QLabel*>("guide");
  ASSERT_NE(guide, nullptr);
  EXPECT_FALSE(guide->isHidden());
  EXPECT_EQ(GuideMarks(w), (QStringList{"-1 设置科目", "-2 录入或导入班级", "-3 录入或导入成绩",
                                        "-4 验证人数", "-5 数据分析", "-6 查询与导出"}));
  CommitSubjects({{QStringLiteral("语文"), 120}});
  // Fill writes raw rows into Bjxxb.
  Fill("Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数"}, {{"1", "一中", "1", 1, 1}});
  // RefreshGuide is called after each store change, before the marks are checked.
  w->RefreshGuide();
  EXPECT_EQ(GuideMarks(w).mid(0, 3),
            (QStringList{"+1 设置科目", "+2 录入或导入班级", "-3 录入或导入成绩"}));
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文"}, {{"一中", "1", "001", "张三", 99}});
  // Step 4 is ticked only once the HeadCountsChecked milestone is recorded, even with scores
  // present.
  RecordMilestone(store(), Milestone::HeadCountsChecked);
  w->RefreshGuide();
  EXPECT_EQ(GuideMarks(w).mid(2, 3),
            (QStringList{"+3 录入或导入成绩", "+4 验证人数", "-5 数据分析"}));
  EXPECT_TRUE(guide->text().startsWith(QStringLiteral("开始使用：")));
  // With Analysed recorded the heading changes, yet step 6 stays unticked.
  RecordMilestone(store(), Milestone::Analysed);
  w->RefreshGuide();
  EXPECT_FALSE(guide->isHidden());
  EXPECT_TRUE(guide->text().startsWith(QStringLiteral("各步都已完成，可以查询与导出结果：")));
  EXPECT_EQ(GuideMarks(w).mid(4, 2), (QStringList{"+5 数据分析", "-6 查询与导出"}));
  // A score changed after the run: the head counts and the analysis no longer hold.
  store().Exec("UPDATE Fszb SET 语文 = 98");
  w->RefreshGuide();
  EXPECT_TRUE(guide->text().startsWith(QStringLiteral("开始使用：")));
  EXPECT_EQ(GuideMarks(w).mid(3, 2), (QStringList{"-4 验证人数", "-5 数据分析"}));
}

TEST_F(MainWindowTest, GuideLinksGoWhereTheirMenuEntriesGo) {
  MainWindow* w = Open(QStringLiteral("admin"), QStringLiteral("sys"));
  auto* guide = w->findChild<QLabel*>("guide");
  // Without subjects the class step offers the subject setup, as the menu does.
  emit guide->linkActivated("step2");
  ASSERT_EQ(prompter.messages.size(), 1);
  EXPECT_EQ(prompter.last().text,
            QStringLiteral("你还没有设置科目！\r\n\r\n是否打开科目设置窗口进一步查看并确定？"));
  CommitSubjects({{QStringLiteral("语文"), 120}});
  Fill("Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数"}, {{"1", "一中", "1", 1, 1}});
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文"}, {{"一中", "1", "001", "张三", 99}});
  for (const char* link : {"step2", "step3", "step4", "step5", "step6"})
    emit guide->linkActivated(link);
  // The head-count step runs the check on the class page.
  EXPECT_EQ(navigator.requests,
            (QStringList{"classes", "scores", "head-count check", "analysis", "query"}));
  // A user without the right to the analysis is told so.
  MainWindow* user = Open(QStringLiteral("u1"), QStringLiteral("user"));
  prompter.Clear();
  emit user->findChild<QLabel*>("guide")->linkActivated("step5");
  ASSERT_EQ(prompter.messages.size(), 1);
  EXPECT_EQ(prompter.last(), (Message{QStringLiteral("没有操作权限！"), Icon::Question, Buttons::Ok,
                                      QStringLiteral("提示信息")}));
}

// Every right of the table, over the three known types and two others.
TEST_F(MainWindowTest, RightsTable) {
  const QStringList entries = {
      "reset",       "users",        "changePassword", "backup",   "restore",       "compact",
      "dataEntry",   "subjects",     "blankWorkbook",  "analysis", "query",         "export",
      "help",        "helpContents", "about",          "exit",     "enterSubjects", "enterClasses",
      "enterScores", "exportAll",    "rekey",          "archive"};
  // One column per type: "1" usable, "0" greyed.
  const QList<QPair<QString, QString>> cases = {
      {"sys", "1111111111111111111111"},   {"admin", "0011011111111111111101"},
      {"user", "0010000000111111000100"},  {"Admin", "1111111111111111111111"},
      {"guest", "1111111111111111111111"}, {"", "1111111111111111111111"}};
  // Character i of each expected string belongs to entries[i]. For "admin", reset, users, restore
  // and rekey are greyed. The types Admin, guest and empty get every right, as sys does.
  for (const auto& [type, expected] : cases) {
    MainWindow* w = Open(QStringLiteral("u"), type);
    QString got;
    for (const QString& e : entries) got += Usable(w, e) ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_EQ(got, expected) << "type " << type.toStdString();
    // Each window is deleted before the next type is tried.
    delete w;
  }
}

TEST_F(MainWindowTest, DeniedPagesSayNoRight) {
  struct Case {
    QString type;
    QStringList pages;  // the pages that answer "没有操作权限！"
  };
  const QStringList all = {"考试科目", "班级信息", "学生成绩", "数据导入", "数据分析"};
  // Only the user type is refused these pages.
  const QList<Case> cases = {{"user", all}, {"admin", {}}, {"Admin", {}}, {"guest", {}}};
  const Message denied{QStringLiteral("没有操作权限！"), Icon::Question, Buttons::Ok,
                       QStringLiteral("提示信息")};
  for (const Case& c : cases) {
    MainWindow* w = Open(QStringLiteral("u"), c.type);
    for (const QString& page : c.pages) {
      prompter.Clear();
      ChoosePage(w, page);
      ASSERT_EQ(prompter.messages.size(), 1) << c.type.toStdString() << " " << page.toStdString();
      EXPECT_EQ(prompter.last(), denied);
      // The list goes back to the page still shown.
      EXPECT_EQ(w->findChild<QListWidget*>("pageList")->currentRow(), 0);
    }
    delete w;
  }
  EXPECT_EQ(PictureEntries(2), QStringList({"subjects", "dataEntry"}));
}

TEST_F(MainWindowTest, ClassEntryWithoutSubjectsOffersTheSubjectSetup) {
  MainWindow* w = Open(QStringLiteral("admin"), QStringLiteral("sys"));
  const Message ask{
      QStringLiteral("你还没有设置科目！\r\n\r\n是否打开科目设置窗口进一步查看并确定？"),
      Icon::Question, Buttons::YesNo, QStringLiteral("提示！")};
  // All four entries ask the same question while no subjects exist.
  for (const char* entry : {"enterClasses", "enterScores", "importClasses", "importScores"}) {
    prompter.Clear();
    w->Entry(entry)->trigger();
    ASSERT_EQ(prompter.messages.size(), 1) << entry;
    EXPECT_EQ(prompter.last(), ask);
  }
  prompter.Clear();
  ChoosePage(w, QStringLiteral("班级信息"));
  ASSERT_EQ(prompter.messages.size(), 1);
  EXPECT_EQ(prompter.last(), ask);
  // Yes opens the subject setup, not modal; its own entry and page open it as the setup.
  prompter.Clear();
  // The queued Yes answers the question from enterClasses. The recorded requests show that entry
  // asking for "subjects" and the 考试科目 page for "subject setup".
  prompter.Answer(Button::Yes);
  w->Entry("enterClasses")->trigger();
  ChoosePage(w, QStringLiteral("考试科目"));
  EXPECT_EQ(navigator.requests, (QStringList{"subjects", "subject setup"}));
  // With the subject tables built, the entries ask nothing.
  CommitSubjects({{QStringLiteral("语文"), 120}});
  prompter.Clear();
  w->Entry("enterClasses")->trigger();
  EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(MainWindowTest, AnalysisAndQueryGuards) {
  MainWindow* w = Open(QStringLiteral("admin"), QStringLiteral("sys"));
  // Each guarded analysis attempt must give exactly one Information message titled 提示！.
  auto analysis = [&](const QString& text) {
    prompter.Clear();
    w->Entry("analysis")->trigger();
    ASSERT_EQ(prompter.messages.size(), 1) << text.toStdString();
    EXPECT_EQ(prompter.last(),
              (Message{text, Icon::Information, Buttons::Ok, QStringLiteral("提示！")}));
  };
  analysis(QStringLiteral("目前没有任何科目！\r\n\r\n请先录入科目！"));
  prompter.Clear();
  w->Entry("query")->trigger();
  ASSERT_EQ(prompter.messages.size(), 1);
  // The query guard uses no icon and no title.
  EXPECT_EQ(prompter.last(),
            (Message{QStringLiteral("没有数据可以查询！"), Icon::None, Buttons::Ok, {}}));

  // Subjects imported but never committed: no Bjxxb yet, answered as an empty one.
  Fill("Kmszb", {"科目代码", "科目名称", "科目满分", "优秀分数", "及格分数"},
       {{1, "语文", 120, 96, 72}});
  // The guard checks subjects, then classes, then scores, and names the first that is missing.
  analysis(QStringLiteral("目前没有任何班级信息！\r\n\r\n请录入相关数据然后再分析！"));
  CommitSubjects({{QStringLiteral("语文"), 120}});
  analysis(QStringLiteral("目前没有任何班级信息！\r\n\r\n请录入相关数据然后再分析！"));
  Fill("Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数"}, {{"1", "一中", "1", 50, 50}});
  analysis(QStringLiteral("目前没有任何分数！\r\n\r\n请录入分数，然后再分析！"));
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文"}, {{"一中", "1", "001", "张三", 99}});
  prompter.Clear();
  // With subjects, classes and scores all present, both entries open without a message.
  w->Entry("analysis")->trigger();
  w->Entry("query")->trigger();
  EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(MainWindowTest, ExitClosesEveryWindow) {
  // The real windows this time, opened the way the program opens them.
  WindowNavigator windows(session(), prompter, chooser, opener);
  session().userName = QStringLiteral("admin");
  session().userType = QStringLiteral("sys");
  // The same check runs once for the exit entry and once for the window's close box.
  for (const char* how : {"menu", "closebox"}) {
    MainWindow* w = new MainWindow(windows.context());
    w->show();
    w->Entry("changePassword")->trigger();
    w->Entry("about")->trigger();
    w->Entry("helpContents")->trigger();
    // The password, about and help windows are the three other visible top-level windows.
    ASSERT_EQ(VisibleOthers(w).size(), 3) << how;
    QPointer<MainWindow> guard(w);
    if (QString::fromLatin1(how) == QLatin1String("menu")) {
      w->Entry("exit")->trigger();
    } else {
      w->close();
    }
    // The main window is deleted through a deferred delete. Flushing DeferredDelete events lets
    // the QPointer show that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << how;
    for (QWidget* x : QApplication::topLevelWidgets()) EXPECT_FALSE(x->isVisible()) << how;
  }
}

TEST_F(MainWindowTest, AboutBoxAndHelpPage) {
  MainWindow* w = Open(QStringLiteral("admin"), QStringLiteral("sys"));
  w->Entry("about")->trigger();
  auto* about = w->findChild<AboutWindow*>();
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->windowTitle(), QStringLiteral("关于本应用程序"));
  QStringList texts;
  for (QLabel* l : about->findChildren<QLabel*>()) texts << l->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("应用程序标题：Kevomar V4.0")));
  EXPECT_TRUE(texts.contains(QStringLiteral("版本：V4.0")));
  EXPECT_TRUE(texts.contains(QStringLiteral("使用中如有什么问题：")));
  EXPECT_TRUE(texts.contains(QStringLiteral("请与本单位的系统管理员联系")));
  auto* ok = about->findChild<QPushButton*>("okButton");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), QStringLiteral("确定"));
  EXPECT_TRUE(ok->isDefault());
  about->show();
  QPointer<AboutWindow> guard(about);
  // Esc closes the dialog, and after the deferred deletes are flushed the guard is null, so
  // closing also deletes it.
  QTest::keyClick(about, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());

  w->Entry("helpContents")->trigger();
  auto* help = w->findChild<HelpWindow*>();
  ASSERT_NE(help, nullptr);
  // Esc closes the help as it closes every dialog.
  help->show();
  QPointer<HelpWindow> helpGuard(help);
  // Esc is sent to the browser inside the help window, not the window itself, and still closes it.
  QTest::keyClick(help->browser(), Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(helpGuard.isNull());
  // The old help window is gone, so triggering the entry again yields a new one to read.
  w->Entry("helpContents")->trigger();
  help = w->findChild<HelpWindow*>();
  ASSERT_NE(help, nullptr);
  const QString page = help->browser()->toPlainText();
  for (const char* part :
       {"1：系统初始化", "5：统计分析", "Excel 导入格式", "及格率", "单科分数段人数"}) {
    EXPECT_TRUE(page.contains(QString::fromUtf8(part))) << part;
  }
}

}  // namespace
}  // namespace kv::test
