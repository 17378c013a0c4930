#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include "mainwindow/main_window.h"
#include "support/store_fixture.h"

namespace kv::test {
namespace {

// The Excel entries of the main window reach the import window and the exports.
class MainWindowExcelEntries : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    CommitSubjects({{"语文", 120}});
    session().curUserName = "admin";
    session().curUserType = "sys";
    ctx_ =
        std::make_unique<AppContext>(AppContext{session(), prompter, chooser, opener, navigator});
    main_ = std::make_unique<form1>(*ctx_);
  }
  void Trigger(const QString& entry) {
    QAction* a = main_->Entry(entry);
    ASSERT_NE(a, nullptr) << entry.toStdString();
    a->trigger();
  }

  std::unique_ptr<AppContext> ctx_;
  std::unique_ptr<form1> main_;
};

TEST_F(MainWindowExcelEntries, ImportEntriesAskForTheImportOfTheirTables) {
  Trigger("fromexcelKmsetup");
  Trigger("cfromexcel");
  Trigger("fromexcel");
  EXPECT_EQ(navigator.requests, (QStringList{"import Kmszb", "import Bjxxb", "import Fszb"}));
}

TEST_F(MainWindowExcelEntries, ExportEntriesOfferTheirTitles) {
  Fill("Fszb", {"学校"}, {{"一中"}});
  Trigger("Fszbtoexcel");
  Trigger("Xllyftoexcel");
  Trigger("Dkpmtoexcel");
  Trigger("Onekeyoutalltb");
  Trigger("createexcel");
  ASSERT_EQ(chooser.requests.size(), 5);
  EXPECT_EQ(chooser.requests[0].defaultName, QStringLiteral("分数总表.xlsx"));
  EXPECT_EQ(chooser.requests[1].defaultName, QStringLiteral("校两率一分.xlsx"));
  EXPECT_EQ(chooser.requests[2].defaultName, QStringLiteral("单科排名表.xlsx"));
  EXPECT_EQ(chooser.requests[3].kind, QStringLiteral("folder"));
  EXPECT_EQ(chooser.requests[4].defaultName, QStringLiteral("数据录入表.xlsx"));
  // Every dialog was cancelled: nothing was said.
  EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(MainWindowExcelEntries, BlankWorkbookWithoutSubjectsOffersTheSubjectSetup) {
  store().Exec("DELETE FROM Kmszb");
  Trigger("createexcel");
  EXPECT_TRUE(chooser.requests.isEmpty());
  ASSERT_EQ(prompter.messages.size(), 1);
  EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("你还没有设置科目！")));
}

}  // namespace
}  // namespace kv::test
