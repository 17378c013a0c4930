/*
 * Checks how WindowNavigator opens the program's windows: on their own as top-level windows, and,
 * in HostedPagesTest, as pages inside a MainWindow set as host. Each test asks the navigator to
 * open a kind of window, then looks at the visible top-level widgets by class name, or at the main
 * window's current page and page list. SetUp gives the store one subject. TearDown deletes every
 * top-level widget, and the loop tests also call it between cases so each case starts with no
 * windows.
 */
#include "app/window_navigator.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "analysis/analysis_window.h"
#include "excel/import_window.h"
#include "mainwindow/main_window.h"
#include "masterdata/class_window.h"
#include "masterdata/score_window.h"
#include "masterdata/subject_window.h"
#include "query/query_window.h"
#include "signin/password_window.h"
#include "signin/user_admin_window.h"
#include "support/store_fixture.h"

namespace kv::test {
namespace {

// The navigator has no host here, so each window opens as its own top-level widget.
class WindowNavigatorTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // At least one subject is stored, since the analysis entry refuses when there are none.
    CommitSubjects({{"语文", 150}});
    nav_ = std::make_unique<WindowNavigator>(session(), prompter, chooser, opener);
  }
  void TearDown() override {
    // QPointer guards skip widgets that were already deleted along with an earlier one.
    QList<QPointer<QWidget>> all;
    for (QWidget* w : QApplication::topLevelWidgets()) all << w;
    for (const auto& w : all) delete w.data();
  }
  // Class names of the visible top-level windows.
  static QStringList Shown() {
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // className gives the most-derived class with its namespace, such as kv::SubjectWindow.
      // Sorting makes the list independent of order.
      if (w->isVisible()) names << QString::fromLatin1(w->metaObject()->className());
    }
    names.sort();
    return names;
  }

  std::unique_ptr<WindowNavigator> nav_;
};

TEST_F(WindowNavigatorTest, HandsWindowsItsOwnContext) {
  // Addresses are compared, so the context must refer to this navigator and to the fixture's
  // session itself.
  EXPECT_EQ(&nav_->context().navigator, nav_.get());
  EXPECT_EQ(&nav_->context().session, &session());
}

TEST_F(WindowNavigatorTest, OpensEachKindOfWindow) {
  const std::pair<Navigator::Window, const char*> cases[] = {
      {Navigator::Window::Subjects, "kv::SubjectWindow"},
      {Navigator::Window::Classes, "kv::ClassWindow"},
      {Navigator::Window::Scores, "kv::ScoreWindow"},
      {Navigator::Window::Analysis, "kv::AnalysisWindow"},
      {Navigator::Window::Query, "kv::QueryWindow"},
      {Navigator::Window::Users, "kv::UserAdminWindow"},
      {Navigator::Window::Password, "kv::PasswordWindow"},
      {Navigator::Window::Archive, "kv::ArchiveWindow"},
  };
  for (const auto& [window, name] : cases) {
    // Each opened window must be the only one shown. TearDown clears it before the next case.
    nav_->Open(window);
    EXPECT_EQ(Shown(), QStringList{name});
    TearDown();
  }
  // The subject setup of the main window's own entry waits for its answer.
  nav_->Open(Navigator::Window::SubjectSetup);
  ASSERT_EQ(Shown(), QStringList{"kv::SubjectWindow"});
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) {
      EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    }
  }
}

TEST_F(WindowNavigatorTest, ImportWindowOffersTheTablesTitleAsFileName) {
  // The import window opens for the class table. Its browse button proposes the table's caption
  // plus .xlsx as the file name.
  nav_->OpenImport("Bjxxb");
  const auto imports = QApplication::topLevelWidgets();
  ImportWindow* window = nullptr;
  for (QWidget* w : imports) {
    if (auto* f = qobject_cast<ImportWindow*>(w)) window = f;
  }
  ASSERT_TRUE(window);
  EXPECT_EQ(window->table(), "Bjxxb");
  auto* browse = window->findChild<QAbstractButton*>("browseButton");
  ASSERT_TRUE(browse);
  browse->click();
  ASSERT_EQ(chooser.requests.size(), 1);
  // The proposed name uses the table's caption rather than its code name Bjxxb.
  EXPECT_EQ(chooser.requests[0].defaultName, QStringLiteral("班级信息表.xlsx"));
}

TEST_F(WindowNavigatorTest, AnImportReopensTheWindowOfItsTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"Kmszb", "kv::SubjectWindow"}, {"Bjxxb", "kv::ClassWindow"}, {"Fszb", "kv::ScoreWindow"}};
  for (const auto& [table, name] : cases) {
    // After an import into a table, Imported opens the window that edits that table.
    nav_->Imported(table);
    EXPECT_EQ(Shown(), QStringList{name}) << table;
    TearDown();
  }
}

// The program's way: the working windows are pages of the main window.
class HostedPagesTest : public WindowNavigatorTest {
 protected:
  void SetUp() override {
    WindowNavigatorTest::SetUp();
    session().userName = QStringLiteral("admin");
    session().userType = QStringLiteral("sys");
    // The main window is built from the navigator's context and then set as host, so Open places
    // windows as pages inside it.
    main_ = new MainWindow(nav_->context());
    nav_->SetHost(main_);
    // This is the size that EveryPageFitsALaptopScreen checks against.
    main_->resize(1366, 728);
    main_->show();
  }
  QString ListedPage() const {
    // Text of the selected row in the page list, which is the caption the user sees.
    return main_->findChild<QListWidget*>("pageList")->currentItem()->text();
  }
  // The visible top-level windows other than the main window.
  QStringList OtherWindows() const {
    QStringList names = Shown();
    names.removeAll(QStringLiteral("kv::MainWindow"));
    return names;
  }

  MainWindow* main_ = nullptr;
};

TEST_F(HostedPagesTest, EachKindOpensAsItsPageAndOpensOnce) {
  // A class row and a score row, so pages that list data have something to show.
  Fill("Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数"}, {{"1", "一中", "1", 1, 1}});
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文"}, {{"一中", "1", "001", "张三", 99}});
  struct Case {
    Navigator::Window window;
    const char* page;
    const char* className;
    const char* caption;
  };
  // SubjectSetup lands on the same subjects page as Subjects.
  const Case cases[] = {
      {Navigator::Window::Subjects, "subjects", "kv::SubjectWindow", "考试科目"},
      {Navigator::Window::SubjectSetup, "subjects", "kv::SubjectWindow", "考试科目"},
      {Navigator::Window::Classes, "classes", "kv::ClassWindow", "班级信息"},
      {Navigator::Window::Scores, "scores", "kv::ScoreWindow", "学生成绩"},
      {Navigator::Window::Analysis, "analysis", "kv::AnalysisWindow", "数据分析"},
      {Navigator::Window::Query, "query", "kv::QueryWindow", "数据查询"},
      {Navigator::Window::Charts, "charts", "kv::ChartWindow", "图表"},
  };
  for (const Case& c : cases) {
    nav_->Open(c.window);
    EXPECT_EQ(main_->CurrentPage(), c.page);
    QWidget* page = main_->Page(c.page);
    ASSERT_NE(page, nullptr) << c.page;
    EXPECT_STREQ(page->metaObject()->className(), c.className);
    // The page is embedded in the main window, not a separate window.
    EXPECT_FALSE(page->isWindow()) << c.page;
    EXPECT_TRUE(page->isVisible()) << c.page;
    EXPECT_EQ(ListedPage(), QString::fromUtf8(c.caption));
    EXPECT_TRUE(OtherWindows().isEmpty()) << OtherWindows().join(' ').toStdString();
    // Opening the same kind again must give back the same widget, not a second page.
    nav_->Open(c.window);
    EXPECT_EQ(main_->Page(c.page), page) << "opened again: " << c.page;
  }
  // The import page shows the table it was last asked for.
  nav_->OpenImport("Bjxxb");
  EXPECT_EQ(ListedPage(), "数据导入");
  nav_->OpenImport("Fszb");
  // Runs pending deleteLater calls so that the replaced import page is gone before the children
  // are counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* import = qobject_cast<ImportWindow*>(main_->Page("import"));
  ASSERT_NE(import, nullptr);
  EXPECT_EQ(import->table(), "Fszb");
  // Exactly one import page remains after the second request replaced the first.
  EXPECT_EQ(main_->findChildren<ImportWindow*>().size(), 1);
}

TEST_F(HostedPagesTest, APageThatClosesOrHandsOverLeavesTheRightPage) {
  Fill("Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数"}, {{"1", "一中", "1", 1, 1}});
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文"}, {{"一中", "1", "001", "张三", 99}});
  nav_->Open(Navigator::Window::Classes);
  QPointer<QWidget> classes = main_->Page("classes");
  // Replace hands the classes page over to a new score page, and the old page is deleted later.
  nav_->Replace(classes, new ScoreWindow(nav_->context()));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The QPointer becomes null once the deferred deletes have run.
  EXPECT_TRUE(classes.isNull());
  EXPECT_EQ(main_->CurrentPage(), "scores");
  EXPECT_EQ(ListedPage(), "学生成绩");
  // A fresh page of the same kind takes the old one's place.
  QPointer<QWidget> scores = main_->Page("scores");
  // A new page of a kind already shown takes that page's slot, so only one ScoreWindow remains.
  nav_->Replace(scores, new ScoreWindow(nav_->context()));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(scores.isNull());
  ASSERT_NE(main_->Page("scores"), nullptr);
  EXPECT_EQ(main_->findChildren<ScoreWindow*>().size(), 1);
  // 退出 on a page goes back to 开始.
  nav_->Open(Navigator::Window::Analysis);
  // The exit button removes the page and returns to the start page.
  main_->Page("analysis")->findChild<QPushButton*>("exitButton")->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(main_->Page("analysis"), nullptr);
  EXPECT_EQ(main_->CurrentPage(), "start");
  EXPECT_EQ(ListedPage(), "开始");
  EXPECT_TRUE(OtherWindows().isEmpty());
}

TEST_F(HostedPagesTest, DialogsAreCentredOverTheMainWindowWithACloseBoxOnly) {
  // Users and Password open as dialogs parented to the main window, with only a close button.
  for (Navigator::Window window : {Navigator::Window::Users, Navigator::Window::Password}) {
    prompter.Clear();
    nav_->Open(window);
    QWidget* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w != main_ && w->isVisible()) dialog = w;
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), main_);
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    const QPoint offset = dialog->geometry().center() - main_->frameGeometry().center();
    // The dialog's centre must lie within four pixels, summed over both axes, of the main window's
    // frame centre.
    EXPECT_LE(offset.manhattanLength(), 4);
    // Deleted here so that the next case again finds exactly one dialog.
    delete dialog;
  }
}

// Initialising with pages open: no page re-reads a store that lost its tables, and each page
// opened again shows the store as it now is.
TEST_F(HostedPagesTest, ResetWithPagesOpenAsksNothingMoreAndThePagesStartAfresh) {
  Fill("Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数"}, {{"1", "一中", "1", 1, 1}});
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文"}, {{"一中", "1", "001", "张三", 99}});
  for (Navigator::Window w :
       {Navigator::Window::Subjects, Navigator::Window::Classes, Navigator::Window::Scores,
        Navigator::Window::Analysis, Navigator::Window::Query, Navigator::Window::Charts})
    nav_->Open(w);
  prompter.Clear();
  prompter.Answer(Button::Yes);
  // The reset runs with every page open. Only the question and the completion notice may appear.
  main_->Entry("reset")->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QStringList texts;
  for (const Message& m : prompter.messages) texts << m.text;
  EXPECT_EQ(texts, (QStringList{"  这样会清空系统内所有录入的数据！你确定初始化系统吗？",
                                "系统初始化完成！"}));
  EXPECT_EQ(main_->CurrentPage(), "start");
  // The reset has closed all six pages.
  for (const char* page : {"subjects", "classes", "scores", "analysis", "query", "charts"})
    EXPECT_EQ(main_->Page(page), nullptr) << page;
  // Subjects again: the class page has the new subject's teacher column.
  CommitSubjects({{"数学", 150}});
  prompter.Clear();
  nav_->Open(Navigator::Window::Classes);
  auto* classes = qobject_cast<ClassWindow*>(main_->Page("classes"));
  ASSERT_NE(classes, nullptr);
  EXPECT_NE(classes->Box("数学"), nullptr);
  // Building the fresh page raised no message.
  EXPECT_TRUE(prompter.messages.isEmpty());
}

// At 1366 × 728 (a laptop with a taskbar) every page fits: its buttons lie inside the window,
// with no scrolling.
TEST_F(HostedPagesTest, EveryPageFitsALaptopScreen) {
  Fill("Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数"}, {{"1", "一中", "1", 1, 1}});
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文"}, {{"一中", "1", "001", "张三", 99}});
  // The main window's minimum size hint must itself fit the laptop size.
  EXPECT_LE(main_->minimumSizeHint().width(), 1366);
  EXPECT_LE(main_->minimumSizeHint().height(), 728);
  for (Navigator::Window w :
       {Navigator::Window::Subjects, Navigator::Window::Classes, Navigator::Window::Scores,
        Navigator::Window::Analysis, Navigator::Window::Query, Navigator::Window::Charts}) {
    nav_->Open(w);
    QWidget* page = main_->Page(main_->CurrentPage());
    ASSERT_NE(page, nullptr);
    // Pending layout events are processed so that button geometry is current.
    QApplication::processEvents();
    const QRect inside = main_->rect();
    for (QPushButton* b : page->findChildren<QPushButton*>()) {
      // Buttons hidden inside the page are skipped.
      if (!b->isVisibleTo(page)) continue;
      // The button's rectangle in main window coordinates.
      const QRect r(b->mapTo(main_, QPoint(0, 0)), b->size());
      EXPECT_TRUE(inside.contains(r))
          << main_->CurrentPage().toStdString() << " " << b->objectName().toStdString();
    }
  }
  nav_->OpenImport("Fszb");
  QApplication::processEvents();
  // Buttons on the import page are checked with no visibility filter.
  for (QPushButton* b : main_->Page("import")->findChildren<QPushButton*>()) {
    const QRect r(b->mapTo(main_, QPoint(0, 0)), b->size());
    EXPECT_TRUE(main_->rect().contains(r)) << b->objectName().toStdString();
  }
}

}  // namespace
}  // namespace kv::test
