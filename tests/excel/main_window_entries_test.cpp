/*
 * Checks that the main window's Excel actions, looked up by entry name, reach the right place.
 * Import entries ask the navigator for the import window of their table. Export entries ask the
 * chooser for a file or a folder with the expected default name, and the blank workbook entry
 * stops when no subjects exist. The one-key fixture seeds class and score rows and a target
 * folder, then checks the written files, the messages, the folder opening, and that cancelling
 * from the progress window leaves an existing file byte for byte.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>

#include "excel/exports.h"
#include "excel_test_support.h"
#include "mainwindow/main_window.h"
#include "support/file_bytes.h"
#include "support/store_fixture.h"
#include "ui/qt_worker.h"

namespace kv::test {
namespace {

// The Excel entries of the main window reach the import window and the exports.
class MainWindowExcelEntries : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    CommitSubjects({{"语文", 120}});
    // The session is filled in before MainWindow is built from the context.
    session().userName = "admin";
    session().userType = "sys";
    ctx_ =
        std::make_unique<AppContext>(AppContext{session(), prompter, chooser, opener, navigator});
    main_ = std::make_unique<MainWindow>(*ctx_);
  }
  void Trigger(const QString& entry) {
    QAction* a = main_->Entry(entry);
    // Entry returns null for an unknown name, and streaming the name into the assertion says which
    // entry was missing.
    ASSERT_NE(a, nullptr) << entry.toStdString();
    a->trigger();
  }

  std::unique_ptr<AppContext> ctx_;
  std::unique_ptr<MainWindow> main_;
};

TEST_F(MainWindowExcelEntries, ImportEntriesAskForTheImportOfTheirTables) {
  Trigger("importSubjects");
  Trigger("importClasses");
  Trigger("importScores");
  // Requests are recorded in trigger order, one per entry.
  EXPECT_EQ(navigator.requests, (QStringList{"import Kmszb", "import Bjxxb", "import Fszb"}));
}

TEST_F(MainWindowExcelEntries, ExportEntriesOfferTheirTitles) {
  Fill("Fszb", {"学校"}, {{"一中"}});
  Trigger("exportScores");
  Trigger("exportSchoolRates");
  Trigger("exportSubjectRanks");
  Trigger("exportAll");
  Trigger("blankWorkbook");
  // The chooser has nothing queued, so each export sees its dialog cancelled and goes no further.
  ASSERT_EQ(chooser.requests.size(), 5);
  EXPECT_EQ(chooser.requests[0].defaultName, QStringLiteral("分数总表.xlsx"));
  EXPECT_EQ(chooser.requests[1].defaultName, QStringLiteral("校两率一分.xlsx"));
  EXPECT_EQ(chooser.requests[2].defaultName, QStringLiteral("单科排名表.xlsx"));
  // The one-key export asks for a folder, not a file name.
  EXPECT_EQ(chooser.requests[3].kind, QStringLiteral("folder"));
  EXPECT_EQ(chooser.requests[4].defaultName, QStringLiteral("数据录入表.xlsx"));
  // Every dialog was cancelled: nothing was said.
  EXPECT_TRUE(prompter.messages.isEmpty());
}

// The one-key export writes on a worker behind a progress window; only the input workbook has
// data before an analysis.
class OneKeyExportWindow : public MainWindowExcelEntries {
 protected:
  void SetUp() override {
    MainWindowExcelEntries::SetUp();
    // One class and one student with a 语文 score: enough for the input workbook and nothing else.
    Fill("Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数", "参考人数"},
         {{1, "一中", "一班", 2, 2, 2}});
    Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文"}, {{"一中", "一班", "1", "甲", 90}});
    folder_ = TempPath("导出");
    QDir().mkpath(folder_);
    // Queued for the one-key export's folder request, the first the chooser receives in these
    // tests.
    chooser.Give(folder_);
  }
  QString InFolder(const QString& name) const { return QDir(folder_).filePath(name); }
  QStringList Files() const {
    // Hidden and system files are listed too, so any stray file left by the writer would make the
    // comparison fail.
    return QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }
  QString folder_;
};

TEST_F(OneKeyExportWindow, WritesTheWorkbooksAndOffersTheFolder) {
  const int stems = int(OneKeyStems().size());
  // One Ok for each kind without data (every stem but the first), then Yes to opening the folder;
  // that makes stems messages in all.
  for (int k = 1; k < stems; ++k) prompter.Answer(Button::Ok);  // the kinds without data
  prompter.Answer(Button::Yes);
  Trigger("exportAll");
  EXPECT_EQ(Files(), QStringList{"原始数据表.xlsx"});
  EXPECT_EQ(SheetNames(InFolder("原始数据表.xlsx")),
            (QStringList{"科目设置表", "班级信息表", "分数总表"}));
  ASSERT_EQ(prompter.messages.size(), stems);
  EXPECT_EQ(prompter.last(), (Message{QStringLiteral("所有数据导出完成！是否打开所在文件夹查看？"),
                                      Message::Icon::Information, Message::Buttons::YesNo,
                                      QStringLiteral("导出结果提示")}));
  EXPECT_EQ(opener.opened, QStringList{folder_});
  // The progress window is gone once the run ends.
  EXPECT_EQ(main_->findChild<ProgressWindow*>(), nullptr);
}

// 取消 is posted before the export starts, so the first event the run delivers is the click.
TEST_F(OneKeyExportWindow, CancelLeavesTheFolderExactlyAsItWas) {
  const QString old = InFolder("原始数据表.xlsx");
  // Known bytes in an existing target; after cancelling they must still read old.
  WriteBytes(old, "old");
  QString title;
  bool shown = false;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        auto* progress = main_->findChild<ProgressWindow*>();
        // If the queued call runs when no progress window exists, title stays empty and the check
        // below fails.
        if (!progress) return;
        title = progress->windowTitle();
        shown = progress->isVisible();
        progress->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
      },
      Qt::QueuedConnection);
  prompter.Answer(Button::Ok);  // replace the old workbook
  Trigger("exportAll");
  EXPECT_EQ(title, QStringLiteral("一键导出"));
  EXPECT_TRUE(shown);
  EXPECT_EQ(Files(), QStringList{"原始数据表.xlsx"});
  EXPECT_EQ(Bytes(old), QByteArray("old"));
  ASSERT_EQ(prompter.messages.size(), 2);
  // The first message is the replace question, offering OK and Cancel.
  EXPECT_EQ(prompter.messages[0].buttons, Message::Buttons::OkCancel);
  EXPECT_EQ(prompter.last(),
            (Message{QStringLiteral("已取消，数据未改变"), Message::Icon::Information,
                     Message::Buttons::Ok, QStringLiteral("提示！")}));
  EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(MainWindowExcelEntries, BlankWorkbookWithoutSubjectsOffersTheSubjectSetup) {
  // With every subject removed, the blank workbook entry prompts instead of asking for a file
  // name.
  store().Exec("DELETE FROM Kmszb");
  Trigger("blankWorkbook");
  EXPECT_TRUE(chooser.requests.isEmpty());
  ASSERT_EQ(prompter.messages.size(), 1);
  EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("你还没有设置科目！")));
}

}  // namespace
}  // namespace kv::test
