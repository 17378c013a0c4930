#include "app/window_navigator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include "analysis/analysis_window.h"
#include "excel/import_window.h"
#include "masterdata/class_window.h"
#include "masterdata/score_window.h"
#include "masterdata/subject_window.h"
#include "query/query_window.h"
#include "signin/password_window.h"
#include "signin/user_admin_window.h"
#include "support/store_fixture.h"

namespace kv::test {
namespace {

class WindowNavigatorTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    CommitSubjects({{"语文", 150}});
    nav_ = std::make_unique<WindowNavigator>(session(), prompter, chooser, opener);
  }
  void TearDown() override {
    QList<QPointer<QWidget>> all;
    for (QWidget* w : QApplication::topLevelWidgets()) all << w;
    for (const auto& w : all) delete w.data();
  }
  // Class names of the visible top-level windows.
  static QStringList Shown() {
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible()) names << QString::fromLatin1(w->metaObject()->className());
    }
    names.sort();
    return names;
  }

  std::unique_ptr<WindowNavigator> nav_;
};

TEST_F(WindowNavigatorTest, HandsWindowsItsOwnContext) {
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
  };
  for (const auto& [window, name] : cases) {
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
  nav_->OpenImport("Bjxxb");
  const auto imports = QApplication::topLevelWidgets();
  ImportWindow* form = nullptr;
  for (QWidget* w : imports) {
    if (auto* f = qobject_cast<ImportWindow*>(w)) form = f;
  }
  ASSERT_TRUE(form);
  EXPECT_EQ(form->table(), "Bjxxb");
  form->findChild<QWidget*>("Command1")
      ->metaObject()
      ->invokeMethod(form->findChild<QWidget*>("Command1"), "click");
  ASSERT_EQ(chooser.requests.size(), 1);
  EXPECT_EQ(chooser.requests[0].defaultName, QStringLiteral("班级信息表.xlsx"));
}

TEST_F(WindowNavigatorTest, AnImportReopensTheWindowOfItsTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"Kmszb", "kv::SubjectWindow"}, {"Bjxxb", "kv::ClassWindow"}, {"Fszb", "kv::ScoreWindow"}};
  for (const auto& [table, name] : cases) {
    nav_->Imported(table);
    EXPECT_EQ(Shown(), QStringList{name}) << table;
    TearDown();
  }
}

}  // namespace
}  // namespace kv::test
