/*
 * Drives the import window through its real widgets, which it finds by object name. The store
 * fixture supplies fake prompter, chooser and navigator objects that record every request the
 * window makes. Each test queues a workbook path with chooser.Give, or a reply with
 * prompter.Answer, before the click that uses it. The tests cover the starting controls and title,
 * listing and relisting sheets on browse, a successful import that deletes the window and asks the
 * navigator for the imported table, rejected or blank scores, and cancelling either the question
 * or the running import.
 */
#include "excel/import_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "excel/workbook_writer.h"
#include "excel_test_support.h"
#include "store/table_title.h"
#include "support/store_fixture.h"
#include "ui/app_context.h"

namespace kv::test {
namespace {

class ImportWindowTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // These full marks decide which score cells pass; one test below lowers 数学 to 100 after
    // browsing to force a rejection.
    CommitSubjects({{"语文", 120}, {"数学", 150}});
    // The context bundles the fixture's fakes, so every prompt, file request and navigation the
    // window makes lands in prompter, chooser or navigator.
    ctx_ =
        std::make_unique<AppContext>(AppContext{session(), prompter, chooser, opener, navigator});
    // Held only through a QPointer: a finished or cancelled-by-question import deletes the window
    // itself, and the pointer then reads null.
    form_ = new ImportWindow(*ctx_, "Fszb", "分数总表");
    form_->show();
  }
  // Deleting through a null QPointer does nothing, so teardown also works after the window has
  // already removed itself.
  void TearDown() override { delete form_.data(); }
  template <class T>
  T* Find(const char* name) {
    // Searches all descendants by object name and returns null when none matches, which is why
    // some tests assert non-null before use.
    return form_->findChild<T*>(QString::fromLatin1(name));
  }

  std::unique_ptr<AppContext> ctx_;
  QPointer<ImportWindow> form_;
};

TEST_F(ImportWindowTest, StartsWithItsControlsAndHiddenBar) {
  // The title does not use the caption given to the constructor; it shows another name for the
  // table followed by its code.
  EXPECT_EQ(form_->windowTitle(), QStringLiteral("导入：学生成绩 (Fszb)"));
  EXPECT_EQ(Find<QLineEdit>("workbookPathEdit")->text(), QStringLiteral("Excel工作簿路径和名称"));
  EXPECT_EQ(Find<QPushButton>("browseButton")->text(), QStringLiteral("浏　览"));
  EXPECT_EQ(Find<QPushButton>("browseButton")->toolTip(),
            QStringLiteral("点击打开数据所在工作簿。"));
  EXPECT_EQ(Find<QPushButton>("importButton")->text(), QStringLiteral("导  入"));
  EXPECT_EQ(Find<QPushButton>("exitButton")->text(), QStringLiteral("退　出"));
  // Visibility is only meaningful because SetUp showed the window.
  EXPECT_FALSE(Find<QProgressBar>("progressBar")->isVisible());
  EXPECT_EQ(Find<QListWidget>("sheetList")->count(), 0);
}

TEST_F(ImportWindowTest, TitleNamesTheTableItFills) {
  const struct {
    const char* table;
    const char* title;
  } cases[] = {{"Bjxxb", "导入：班级信息 (Bjxxb)"}, {"Kmszb", "导入：科目设置 (Kmszb)"}};
  for (const auto& c : cases) {
    // These windows are never shown; the title is already set at construction.
    ImportWindow window(*ctx_, c.table, TableTitle(c.table));
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.title));
  }
}

// Choosing another workbook drops the sheets of the last one, also when the new one is unreadable.
TEST_F(ImportWindowTest, AnotherWorkbookReplacesTheSheetList) {
  // A file named .xlsx that holds plain text, so reading it as a workbook fails.
  const QString broken = TempPath("坏.xlsx");
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a workbook");
  f.close();
  const QString single = TempPath("一张表.xlsx");
  WriteWorkbook(single, {{QStringLiteral("成绩"), {"学校"}, {{"一中"}}}});
  auto* list = Find<QListWidget>("sheetList");
  chooser.Give(FixturePath("sample.xlsx"));
  QTest::mouseClick(Find<QPushButton>("browseButton"), Qt::LeftButton);
  // sample.xlsx has four sheets.
  ASSERT_EQ(list->count(), 4);
  chooser.Give(single);
  QTest::mouseClick(Find<QPushButton>("browseButton"), Qt::LeftButton);
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("成绩"));
  // The failed read must still clear the one-sheet list left from the previous browse.
  chooser.Give(broken);
  QTest::mouseClick(Find<QPushButton>("browseButton"), Qt::LeftButton);
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(prompter.last().icon, Message::Icon::Critical);
}

TEST_F(ImportWindowTest, BrowseListsSheetsAndImportClosesTheWindow) {
  const QString path = FixturePath("sample.xls");
  chooser.Give(path);
  QTest::mouseClick(Find<QPushButton>("browseButton"), Qt::LeftButton);
  // One browse makes exactly one file request, and its fields are what the window asks the chooser
  // for.
  ASSERT_EQ(chooser.requests.size(), 1);
  EXPECT_EQ(chooser.requests[0].title, QStringLiteral("请选择要导入的Excel文件！"));
  // The default name is the caption passed in SetUp plus .xlsx.
  EXPECT_EQ(chooser.requests[0].defaultName, QStringLiteral("分数总表.xlsx"));
  EXPECT_EQ(chooser.requests[0].filter, QStringLiteral("Excel 工作簿 (*.xlsx *.xls)"));
  EXPECT_EQ(chooser.requests[0].purpose, FilePurpose::Import);
  EXPECT_EQ(Find<QLineEdit>("workbookPathEdit")->text(), path);
  auto* list = Find<QListWidget>("sheetList");
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->item(2)->text(), QStringLiteral("分数录入表"));

  // No sheet chosen yet.
  QTest::mouseClick(Find<QPushButton>("importButton"), Qt::LeftButton);
  // With no current row, import only prompts and leaves the table alone.
  EXPECT_EQ(prompter.last().text, QStringLiteral("没有选择工作表！"));

  // Row 2 is the entry sheet, which holds four data rows.
  list->setCurrentRow(2);
  QTest::mouseClick(Find<QPushButton>("importButton"), Qt::LeftButton);
  EXPECT_EQ(prompter.last().text,
            QStringLiteral("本次共导入4条数据！\n\n按［退出］按钮结束数据导入！"));
  EXPECT_EQ(Rows("Fszb").size(), 4);
  // The window removes itself with a deferred delete; flushing those events is what lets the
  // QPointer become null here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form_.isNull());
  // The window of the imported table takes its place.
  EXPECT_EQ(navigator.requests, QStringList{"imported Fszb"});
}

TEST_F(ImportWindowTest, RejectedCellKeepsTheWindowOpenWithTheBarAtZero) {
  chooser.Give(FixturePath("sample.xlsx"));
  QTest::mouseClick(Find<QPushButton>("browseButton"), Qt::LeftButton);
  // 分数录入表 holds 数学 150 for 陈二; with 数学 at full mark 100 that cell is rejected.
  CommitSubjects({{"语文", 120}, {"数学", 100}});
  auto* list = Find<QListWidget>("sheetList");
  list->setCurrentRow(2);
  // Emitting the signal directly avoids working out where the item sits for a real double click.
  emit list->itemDoubleClicked(list->item(2));  // a double click on the sheet imports it
  ASSERT_FALSE(form_.isNull());
  ASSERT_FALSE(prompter.messages.isEmpty());
  EXPECT_TRUE(
      prompter.last().text.contains(QStringLiteral("第2行第6列（数学）中的数据是 [ 130 ]")));
  EXPECT_TRUE(prompter.last().text.contains(
      QStringLiteral("\n\n“数学”的满分是 100 分，成绩应在 0 到 100 分之间。\n\n")));
  EXPECT_TRUE(Find<QPushButton>("importButton")->isEnabled());
  // After a rejection the bar is reset and import stays enabled for another try.
  EXPECT_EQ(Find<QProgressBar>("progressBar")->value(), 0);
  EXPECT_TRUE(Rows("Fszb").isEmpty());
}

TEST_F(ImportWindowTest, CancelToTheQuestionClosesTheWindow) {
  // Fszb is not empty, so the window asks before importing; Cancel to that question closes the
  // window and keeps the old row.
  Fill("Fszb", {"学校"}, {{"旧"}});
  chooser.Give(FixturePath("sample.xlsx"));
  QTest::mouseClick(Find<QPushButton>("browseButton"), Qt::LeftButton);
  Find<QListWidget>("sheetList")->setCurrentRow(2);
  prompter.Answer(Button::Cancel);
  QTest::mouseClick(Find<QPushButton>("importButton"), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form_.isNull());
  EXPECT_EQ(Rows("Fszb").size(), 1);
}

// The import runs on a worker: 取消 (posted before 导入, so the run's loop delivers it first)
// stops it after 是 emptied the table, and the table is as it was.
TEST_F(ImportWindowTest, CancelDuringTheImportLeavesTheTableAsItWasAndTheWindowOpen) {
  // Three columns of old data; before is compared with the table after the cancelled run.
  Fill("Fszb", {"学校", "班级", "考号"}, {{"旧", "一班", "9"}});
  const auto before = Rows("Fszb");
  chooser.Give(FixturePath("sample.xlsx"));
  QTest::mouseClick(Find<QPushButton>("browseButton"), Qt::LeftButton);
  Find<QListWidget>("sheetList")->setCurrentRow(2);
  auto* cancel = Find<QPushButton>("cancelButton");
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), QStringLiteral("取　消"));
  EXPECT_FALSE(cancel->isVisible());
  struct {
    bool cancelShown = false, exitHidden = false, othersOff = false, closeRefused = false;
  } during;
  // Queued on qApp, the lambda runs inside the event loop that the import spins while its worker
  // runs. It records the busy state, tries to close the window, then presses cancel.
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        during.cancelShown = cancel->isVisible() && cancel->isEnabled();
        during.exitHidden = !Find<QPushButton>("exitButton")->isVisible();
        during.othersOff = !Find<QPushButton>("browseButton")->isEnabled() &&
                           !Find<QPushButton>("importButton")->isEnabled();
        // close() returns false when the window ignores the close event, which it must do while
        // busy.
        during.closeRefused = !form_->close();
        cancel->click();
      },
      Qt::QueuedConnection);
  // Yes empties the table before the import, and the cancel must still bring the old row back.
  prompter.Answer(Button::Yes);  // empty the table first
  Find<QPushButton>("importButton")->click();
  EXPECT_TRUE(during.cancelShown);
  EXPECT_TRUE(during.exitHidden);
  EXPECT_TRUE(during.othersOff);
  EXPECT_TRUE(during.closeRefused);
  // Only the emptying question and the cancel notice appear; no import count is shown.
  ASSERT_EQ(prompter.messages.size(), 2);
  EXPECT_EQ(prompter.messages[0].title, QStringLiteral("温馨提示"));
  EXPECT_EQ(prompter.last(),
            (Message{QStringLiteral("已取消，数据未改变"), Message::Icon::Information,
                     Message::Buttons::Ok, QStringLiteral("提示！")}));
  EXPECT_EQ(Rows("Fszb"), before);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Unlike a finished import, a cancelled one must not schedule the window's deletion.
  ASSERT_FALSE(form_.isNull());
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(Find<QProgressBar>("progressBar")->value(), 0);
  EXPECT_TRUE(Find<QPushButton>("exitButton")->isVisible());
  EXPECT_TRUE(Find<QPushButton>("importButton")->isEnabled());
  EXPECT_FALSE(cancel->isVisible());
  EXPECT_TRUE(navigator.requests.isEmpty());
}

TEST_F(ImportWindowTest, UnreadableWorkbookIsNamedInACriticalMessage) {
  const QString path = TempPath("坏.xlsx");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a workbook");
  f.close();
  chooser.Give(path);
  QTest::mouseClick(Find<QPushButton>("browseButton"), Qt::LeftButton);
  EXPECT_EQ(prompter.last().icon, Message::Icon::Critical);
  EXPECT_EQ(prompter.last().title, QStringLiteral("错误提示信息"));
  EXPECT_TRUE(prompter.last().text.contains(path));
  // The path stays in the edit even though the workbook could not be read.
  EXPECT_EQ(Find<QLineEdit>("workbookPathEdit")->text(), path);
}

TEST_F(ImportWindowTest, AbsentScoresBoxOffByDefaultAndShownForScoresOnly) {
  auto* box = Find<QCheckBox>("blankAsAbsentBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), QStringLiteral("空白成绩按缺考（无成绩）导入"));
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(box->isChecked());
  // A class window hides the box; it has to be shown for isVisible to report that.
  ImportWindow classes(*ctx_, "Bjxxb", "班级信息表");
  classes.show();
  EXPECT_FALSE(classes.findChild<QCheckBox*>("blankAsAbsentBox")->isVisible());

  const QString path = TempPath("缺考.xlsx");
  // The null QVariant writes an empty 语文 cell next to a valid 数学 score.
  WriteWorkbook(path, {{QStringLiteral("分数"),
                        {"学校", "班级", "考号", "姓名", "语文", "数学"},
                        {{"一中", "一班", "1", "甲", QVariant(), 100}}}});
  chooser.Give(path);
  QTest::mouseClick(Find<QPushButton>("browseButton"), Qt::LeftButton);
  Find<QListWidget>("sheetList")->setCurrentRow(0);
  QTest::mouseClick(Find<QPushButton>("importButton"), Qt::LeftButton);
  // With the box off, the blank is reported like a bad value, and the message suggests ticking the
  // box.
  EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("第2行第5列（语文）中的数据是 [  ]")));
  EXPECT_TRUE(prompter.last().text.contains(
      QStringLiteral("\n\n若空白表示缺考，请勾选“空白成绩按缺考（无成绩）导入”后再导入。\n\n")));
  EXPECT_TRUE(Rows("Fszb").isEmpty());

  // On the box itself: how wide its caption is depends on the fonts the machine has.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  EXPECT_TRUE(box->isChecked());
  QTest::mouseClick(Find<QPushButton>("importButton"), Qt::LeftButton);
  EXPECT_EQ(
      prompter.last().text,
      QStringLiteral("本次共导入1条数据！\n\n其中缺考 1 科次\n\n按［退出］按钮结束数据导入！"));
  // With the box on, the absent score is stored as an empty string and 数学 keeps 100.
  EXPECT_EQ(Rows("Fszb"), (QList<QStringList>{{"一中", "一班", "1", "甲", "", "100"}}));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // A successful score import leaves a kv::ScoreWindow open. Pointers are gathered first and
  // deleted afterwards, so the list being walked is not changed during the walk.
  QList<QPointer<QWidget>> opened;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (QString::fromLatin1(w->metaObject()->className()) == QLatin1String("kv::ScoreWindow"))
      opened << w;
  }
  for (const auto& w : opened) delete w.data();
}

}  // namespace
}  // namespace kv::test
