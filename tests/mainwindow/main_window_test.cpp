#include "mainwindow/main_window.h"

#include <QApplication>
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
    QList<QPointer<QWidget>> all;
    for (QWidget* w : QApplication::topLevelWidgets()) all << w;
    for (const auto& w : all) delete w.data();
  }
  MainWindow* Open(const QString& user, const QString& type) {
    session().userName = user;
    session().userType = type;
    return new MainWindow(*ctx_);
  }
  // An entry is usable when it and every menu above it are enabled.
  static bool Usable(MainWindow* w, const QString& name) {
    QAction* a = w->Entry(name);
    if (!a) a = w->Menu(name)->menuAction();
    if (!a->isEnabled()) return false;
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

// Captions of a menu's entries with "-" for separators and "[name]" for sub-menus.
QStringList Layout(QMenu* menu) {
  QStringList out;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) {
      out << QStringLiteral("-");
    } else if (a->menu()) {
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
    bar << (a->menu() ? a->menu()->objectName() : a->objectName()) + QLatin1Char('=') + a->text();
  }
  EXPECT_EQ(bar, QStringList({"setup=系统设置", "inputdata=数据录入", "dataanalysis=数据分析",
                              "Dataquiry0=数据查询", "charts=图表", "outputdata=数据输出",
                              "help=帮助", "Exit=退出"}));
  EXPECT_EQ(Layout(w->Menu("setup")),
            QStringList({"Reset=初始化", "-", "usersetup=用户管理", "editpass=用户密码修改", "-",
                         "copymdb=数据库备份", "bakcopymdb=数据库还原", "ysmdb=数据库压缩保存",
                         "rekey=更改数据库密钥"}));
  EXPECT_EQ(Layout(w->Menu("inputdata")), QStringList({"[Kmsetup]科目设置", "createexcel=生成空表",
                                                       "[classinf]班级信息", "[fenshu]考试成绩"}));
  EXPECT_EQ(Layout(w->Menu("Kmsetup")),
            QStringList({"inputKmsetup=录入", "fromexcelKmsetup=从Excel导入"}));
  EXPECT_EQ(Layout(w->Menu("classinf")),
            QStringList({"enter=录入\\修改", "cfromexcel=导入Excel数据"}));
  EXPECT_EQ(Layout(w->Menu("fenshu")),
            QStringList({"fenshuenter=录入\\修改", "fromexcel=导入Excel数据"}));
  EXPECT_EQ(Layout(w->Menu("outputdata")), QStringList({"[Tjjgtoexcel]手动导出统计结果到Excel", "-",
                                                        "Onekeyoutalltb=一键导出所有表"}));
  EXPECT_EQ(
      Layout(w->Menu("Tjjgtoexcel")),
      QStringList({"Kmsetuptoexcel=导出科目设置表到Excel", "Bjxxbtoexcel=导出班级信息表到Excel",
                   "Fszbtoexcel=导出分数总表到Excel", "-", "Pllyftoexcel=导出片两率一分",
                   "Xllyftoexcel=导出分校两率一分", "Bllyftoexcel=导出分班两率一分",
                   "Jllyftoexcel=导出分教师两率一分", "-", "Xzfsjfbtoexcel=导出校总分生均分",
                   "Bzfsjfbtoexcel=导出班总分生均分", "Zfmcbtoexcel=导出总分排名",
                   "Fdrsbtoexcel=导出单科分数段人数", "Dkpmtoexcel=导出单科排名", "-",
                   "Bfdrsbtoexcel=导出班总分分段人数表", "Xzffdrstoexcel=导出校总分分段人数表"}));
  EXPECT_EQ(Layout(w->Menu("help")), QStringList({"usehelp=使用帮助", "about=关于"}));
}

TEST_F(MainWindowTest, TitleCaptionsAndBottomLine) {
  MainWindow* w = Open(QStringLiteral("lk01"), QStringLiteral("sys"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Kevomar V4.0  当前用户：lk01  你的权限是：sys"));
  const QList<QPair<QString, QString>> labels = {
      {"Label1", "欢迎使用Kevomar！"},
      {"Label2", "如果您是第一次使用，您可以先看一下帮助菜单中的帮助内容。"},
      {"Label3", ""},  // the bottom line alone speaks of Excel
      {"Label4", "1：系统初始化"},
      {"Label5", "2：考试科目设置"},
      {"Label6", "3：班级信息录入"},
      {"Label7", "4：成绩录入"},
      {"Label8", "5：统计分析"},
      {"Label9", "退 出"},
      {"Label10", "本程序直接读写 Excel 工作簿（.xlsx/.xls），无需安装 Excel"}};
  for (const auto& [name, text] : labels) {
    auto* l = w->findChild<QLabel*>(name);
    ASSERT_NE(l, nullptr) << name.toStdString();
    EXPECT_EQ(l->text(), text) << name.toStdString();
  }
  const QList<QPair<QString, QString>> tips = {
      {"Picture1", "1：系统初始化"},   {"Picture2", "2：考试科目设置"},
      {"Picture3", "3：班级信息录入"}, {"Picture4", "4：成绩录入"},
      {"Picture5", "5：统计分析"},     {"Picture7", "退出"}};
  for (const auto& [name, tip] : tips) {
    auto* p = w->findChild<QToolButton*>(name);
    ASSERT_NE(p, nullptr) << name.toStdString();
    EXPECT_EQ(p->toolTip(), tip);
    EXPECT_FALSE(p->icon().isNull()) << name.toStdString();
  }
}

TEST_F(MainWindowTest, ClicksOnBackgroundAndFrameClearTheWelcomeTexts) {
  MainWindow* w = Open(QStringLiteral("admin"), QStringLiteral("sys"));
  w->show();
  QTest::mouseClick(w->findChild<QWidget*>("Frame1"), Qt::LeftButton);
  EXPECT_TRUE(w->findChild<QLabel*>("Label1")->text().isEmpty());
  EXPECT_TRUE(w->findChild<QLabel*>("Label3")->text().isEmpty());
  EXPECT_FALSE(w->findChild<QLabel*>("Label10")->text().isEmpty());
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, w->height() - 5));
  EXPECT_TRUE(w->findChild<QLabel*>("Label10")->text().isEmpty());
}

// The guide's steps as shown: "+" for a ticked step, "-" for one still to do.
QStringList GuideMarks(MainWindow* w) {
  const QString html = w->findChild<QLabel*>("Guide")->text();
  QStringList marks;
  for (const QString& part : html.split(QStringLiteral(" → "))) {
    const QString caption = part.section('>', -2).section('<', 0, 0);
    marks << (part.contains(QStringLiteral("✔")) ? "+" : "-") + caption;
  }
  return marks;
}

TEST_F(MainWindowTest, GuidedStartFollowsTheStoreAndStepsAsideWhenAllIsDone) {
  MainWindow* w = Open(QStringLiteral("admin"), QStringLiteral("sys"));
  auto* guide = w->findChild<QLabel*>("Guide");
  ASSERT_NE(guide, nullptr);
  EXPECT_FALSE(guide->isHidden());
  EXPECT_EQ(GuideMarks(w), (QStringList{"-1 设置科目", "-2 录入或导入班级", "-3 录入或导入成绩",
                                        "-4 验证人数", "-5 数据分析", "-6 查询与导出"}));
  CommitSubjects({{QStringLiteral("语文"), 120}});
  Fill("Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数"}, {{"1", "一中", "1", 1, 1}});
  w->RefreshGuide();
  EXPECT_EQ(GuideMarks(w).mid(0, 3),
            (QStringList{"+1 设置科目", "+2 录入或导入班级", "-3 录入或导入成绩"}));
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文"}, {{"一中", "1", "001", "张三", 99}});
  RecordMilestone(store(), Milestone::HeadCountsChecked);
  w->RefreshGuide();
  EXPECT_EQ(GuideMarks(w).mid(2, 3),
            (QStringList{"+3 录入或导入成绩", "+4 验证人数", "-5 数据分析"}));
  RecordMilestone(store(), Milestone::Analysed);
  w->RefreshGuide();
  EXPECT_TRUE(guide->isHidden());
  // A score changed after the run: the head counts and the analysis no longer hold.
  store().Exec("UPDATE Fszb SET 语文 = 98");
  w->RefreshGuide();
  EXPECT_FALSE(guide->isHidden());
  EXPECT_EQ(GuideMarks(w).mid(3, 2), (QStringList{"-4 验证人数", "-5 数据分析"}));
}

TEST_F(MainWindowTest, GuideLinksGoWhereTheirMenuEntriesGo) {
  MainWindow* w = Open(QStringLiteral("admin"), QStringLiteral("sys"));
  auto* guide = w->findChild<QLabel*>("Guide");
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
  EXPECT_EQ(navigator.requests, (QStringList{"classes", "scores", "classes", "analysis", "query"}));
  // A user without the right to the analysis is told so.
  MainWindow* user = Open(QStringLiteral("u1"), QStringLiteral("user"));
  prompter.Clear();
  emit user->findChild<QLabel*>("Guide")->linkActivated("step5");
  ASSERT_EQ(prompter.messages.size(), 1);
  EXPECT_EQ(prompter.last(), (Message{QStringLiteral("没有操作权限！"), Icon::Question, Buttons::Ok,
                                      QStringLiteral("提示信息")}));
}

// Every right of the table, over the three known types and two others.
TEST_F(MainWindowTest, RightsTable) {
  const QStringList entries = {
      "Reset",       "usersetup",      "editpass",    "copymdb",      "bakcopymdb",   "ysmdb",
      "inputdata",   "Kmsetup",        "createexcel", "dataanalysis", "Dataquiry0",   "outputdata",
      "help",        "usehelp",        "about",       "Exit",         "inputKmsetup", "enter",
      "fenshuenter", "Onekeyoutalltb", "rekey"};
  // One column per type: "1" usable, "0" greyed.
  const QList<QPair<QString, QString>> cases = {
      {"sys", "111111111111111111111"},   {"admin", "001101111111111111110"},
      {"user", "001000000011111100010"},  {"Admin", "111111111111111111111"},
      {"guest", "111111111111111111111"}, {"", "111111111111111111111"}};
  for (const auto& [type, expected] : cases) {
    MainWindow* w = Open(QStringLiteral("u"), type);
    QString got;
    for (const QString& e : entries) got += Usable(w, e) ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_EQ(got, expected) << "type " << type.toStdString();
    delete w;
  }
}

TEST_F(MainWindowTest, DeniedPicturesSayNoRight) {
  struct Case {
    QString type;
    QString pictures;  // which of Picture1..5 answer "没有操作权限！"
  };
  const QList<Case> cases = {{"user", "12345"}, {"admin", "1"}, {"Admin", ""}, {"guest", ""}};
  const Message denied{QStringLiteral("没有操作权限！"), Icon::Question, Buttons::Ok,
                       QStringLiteral("提示信息")};
  for (const Case& c : cases) {
    MainWindow* w = Open(QStringLiteral("u"), c.type);
    for (int i = 1; i <= 5; ++i) {
      if (!c.pictures.contains(QString::number(i))) continue;
      prompter.Clear();
      QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("Picture%1").arg(i)),
                        Qt::LeftButton);
      ASSERT_EQ(prompter.messages.size(), 1) << c.type.toStdString() << " Picture" << i;
      EXPECT_EQ(prompter.last(), denied);
    }
    delete w;
  }
  EXPECT_EQ(PictureEntries(2), QStringList({"Kmsetup", "inputdata"}));
}

TEST_F(MainWindowTest, ClassEntryWithoutSubjectsOffersTheSubjectSetup) {
  MainWindow* w = Open(QStringLiteral("admin"), QStringLiteral("sys"));
  const Message ask{
      QStringLiteral("你还没有设置科目！\r\n\r\n是否打开科目设置窗口进一步查看并确定？"),
      Icon::Question, Buttons::YesNo, QStringLiteral("提示！")};
  for (const char* entry : {"enter", "fenshuenter", "cfromexcel", "fromexcel"}) {
    prompter.Clear();
    w->Entry(entry)->trigger();
    ASSERT_EQ(prompter.messages.size(), 1) << entry;
    EXPECT_EQ(prompter.last(), ask);
  }
  prompter.Clear();
  QTest::mouseClick(w->findChild<QToolButton*>("Picture3"), Qt::LeftButton);
  ASSERT_EQ(prompter.messages.size(), 1);
  EXPECT_EQ(prompter.last(), ask);
  // Yes opens the subject setup, not modal; its own entry and picture open it modal.
  prompter.Clear();
  prompter.Answer(Button::Yes);
  w->Entry("enter")->trigger();
  QTest::mouseClick(w->findChild<QToolButton*>("Picture2"), Qt::LeftButton);
  EXPECT_EQ(navigator.requests, (QStringList{"subjects", "subject setup"}));
  // With the subject tables built, the entries ask nothing.
  CommitSubjects({{QStringLiteral("语文"), 120}});
  prompter.Clear();
  w->Entry("enter")->trigger();
  EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(MainWindowTest, AnalysisAndQueryGuards) {
  MainWindow* w = Open(QStringLiteral("admin"), QStringLiteral("sys"));
  auto analysis = [&](const QString& text) {
    prompter.Clear();
    w->Entry("dataanalysis")->trigger();
    ASSERT_EQ(prompter.messages.size(), 1) << text.toStdString();
    EXPECT_EQ(prompter.last(),
              (Message{text, Icon::Information, Buttons::Ok, QStringLiteral("提示！")}));
  };
  analysis(QStringLiteral("目前没有任何科目！\r\n\r\n请先录入科目！"));
  prompter.Clear();
  w->Entry("Dataquiry0")->trigger();
  ASSERT_EQ(prompter.messages.size(), 1);
  EXPECT_EQ(prompter.last(),
            (Message{QStringLiteral("没有数据可以查询！"), Icon::None, Buttons::Ok, {}}));

  // Subjects imported but never committed: no Bjxxb yet, answered as an empty one.
  Fill("Kmszb", {"科目代码", "科目名称", "科目满分", "优秀分数", "及格分数"},
       {{1, "语文", 120, 96, 72}});
  analysis(QStringLiteral("目前没有任何班级信息！\r\n\r\n请录入相关数据然后再分析！"));
  CommitSubjects({{QStringLiteral("语文"), 120}});
  analysis(QStringLiteral("目前没有任何班级信息！\r\n\r\n请录入相关数据然后再分析！"));
  Fill("Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数"}, {{"1", "一中", "1", 50, 50}});
  analysis(QStringLiteral("目前没有任何分数！\r\n\r\n请录入分数，然后再分析！"));
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文"}, {{"一中", "1", "001", "张三", 99}});
  prompter.Clear();
  w->Entry("dataanalysis")->trigger();
  w->Entry("Dataquiry0")->trigger();
  EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(MainWindowTest, ExitClosesEveryWindow) {
  // The real windows this time, opened the way the program opens them.
  WindowNavigator windows(session(), prompter, chooser, opener);
  session().userName = QStringLiteral("admin");
  session().userType = QStringLiteral("sys");
  for (const char* how : {"menu", "picture", "closebox"}) {
    MainWindow* w = new MainWindow(windows.context());
    w->show();
    w->Entry("editpass")->trigger();
    w->Entry("about")->trigger();
    w->Entry("usehelp")->trigger();
    ASSERT_EQ(VisibleOthers(w).size(), 3) << how;
    QPointer<MainWindow> guard(w);
    if (QString::fromLatin1(how) == QLatin1String("menu")) {
      w->Entry("Exit")->trigger();
    } else if (QString::fromLatin1(how) == QLatin1String("picture")) {
      QTest::mouseClick(w->findChild<QToolButton*>("Picture7"), Qt::LeftButton);
    } else {
      w->close();
    }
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
  EXPECT_TRUE(texts.contains(QStringLiteral("使用中如有什么问题请与本人联系：")));
  auto* ok = about->findChild<QPushButton*>("cmdOK");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), QStringLiteral("确定"));
  EXPECT_TRUE(ok->isDefault());
  about->show();
  QPointer<AboutWindow> guard(about);
  QTest::keyClick(about, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());

  w->Entry("usehelp")->trigger();
  auto* help = w->findChild<HelpWindow*>();
  ASSERT_NE(help, nullptr);
  const QString page = help->browser()->toPlainText();
  for (const char* part :
       {"1：系统初始化", "5：统计分析", "Excel 导入格式", "及格率", "单科分数段人数"}) {
    EXPECT_TRUE(page.contains(QString::fromUtf8(part))) << part;
  }
}

}  // namespace
}  // namespace kv::test
