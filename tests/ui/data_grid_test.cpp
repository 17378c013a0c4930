/*
 * Tests RowSetModel and DataGrid against row sets from the fixture store. The model must follow
 * every add, delete, update, requery and unbinding of its row set. The grid must widen columns
 * after changes, keep its current row and the row set's position in step both ways, and still hand
 * on hidden columns. The last test checks the scripted prompter and file chooser on their own.
 */
#include "ui/data_grid.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "support/store_fixture.h"
#include "ui/guard.h"
#include "ui/row_set_model.h"

namespace kv::test {
namespace {

class DataGridTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // Three known rows: position 0 holds 90, position 1 holds 80, position 2 holds 60.
    Fill("Fdxsb", {"分段号", "分段系数"}, {{1, "90"}, {2, "80"}, {3, "60"}});
  }
};

TEST_F(DataGridTest, ModelFollowsEveryChangeOfItsRowSet) {
  auto rs = store().OpenTable("Fdxsb");
  RowSetModel model;
  // The tester checks every signal the model sends against the item-model rules, and Fatal mode
  // stops the test at the first breach.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.SetRowSet(rs);
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "分段系数");
  rs->AddNew({{"分段号", 4}, {"分段系数", "50"}});
  EXPECT_EQ(model.rowCount(), 4);
  EXPECT_EQ(model.data(model.index(3, 1)).toString(), "50");
  rs->SetPosition(0);
  rs->DeleteCurrent();
  EXPECT_EQ(model.rowCount(), 3);
  // After the row at position 0 is deleted, the row that moves up into position 0 is current, so
  // the update shows in model row 0.
  rs->UpdateCurrent({{"分段系数", "85"}});
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), "85");
  rs->Requery();
  EXPECT_EQ(model.rowCount(), 3);
  model.SetRowSet(nullptr);
  EXPECT_EQ(model.rowCount(), 0);
}

// A row added or changed after the listing widens its columns at once: no cell shows "…".
TEST_F(DataGridTest, ColumnsFitTheirTextAfterEveryChange) {
  Fill("Yhb", {"用户ID", "用户名称", "用户密码", "用户类型"}, {{"1", "a", "x", "sys"}});
  const QString longName = QStringLiteral("教务处统计员");
  // One pass adds a row and the other changes the existing one; each pass uses a fresh grid and
  // row set.
  for (const bool add : {true, false}) {
    DataGrid grid;
    grid.resize(600, 300);
    grid.show();
    auto rs = store().OpenTable("Yhb");
    grid.Bind(rs);
    const int column = rs->ColumnIndex("用户名称");
    if (add) {
      rs->AddNew({{"用户ID", "2"}, {"用户名称", longName}, {"用户类型", "user"}});
    } else {
      rs->SetPosition(0);
      rs->UpdateCurrent({{"用户名称", longName}});
    }
    // A width of at least the text's advance in the view's font means the whole name fits without
    // elision.
    EXPECT_GE(grid.view()->columnWidth(column),
              grid.view()->fontMetrics().horizontalAdvance(longName))
        << (add ? "added" : "changed");
    // Removing the added row leaves Yhb with its single row for the change pass.
    if (add) rs->DeleteCurrent();
  }
}

TEST_F(DataGridTest, CurrentRowIsSharedBothWays) {
  DataGrid grid;
  QSignalSpy changes(&grid, &DataGrid::RowColChange);
  auto rs = store().OpenTable("Fdxsb");
  grid.Bind(rs);
  grid.SetCaption("共有记录：3 条！");
  EXPECT_EQ(grid.Caption(), "共有记录：3 条！");
  EXPECT_EQ(grid.view()->currentIndex().row(), 0);

  // Moving the row set moves the view, and choosing row 1 in the view moves the row set, so Value
  // then reads 80.
  rs->MoveLast();
  EXPECT_EQ(grid.view()->currentIndex().row(), 2);
  grid.view()->setCurrentIndex(grid.view()->model()->index(1, 0));
  EXPECT_EQ(rs->Position(), 1);
  EXPECT_EQ(rs->Value("分段系数").toString(), "80");
  EXPECT_GE(changes.count(), 2);

  // Deleting the 80 row leaves 90 and 60; the current index stays at row 1, which now holds 60.
  rs->DeleteCurrent();
  EXPECT_EQ(grid.view()->currentIndex().row(), 1);
  EXPECT_EQ(rs->Value("分段系数").toString(), "60");
}

TEST_F(DataGridTest, HiddenColumnsStayInWhatTheGridHandsOn) {
  DataGrid grid;
  grid.Bind(store().OpenTable("Fdxsb"));
  // Hiding only affects the view: DisplayedHeaders and DisplayedRows still include column 0, so
  // row 2 reads "3", "60".
  grid.SetColumnHidden("分段号", true);
  EXPECT_TRUE(grid.IsColumnHidden(0));
  EXPECT_EQ(grid.DisplayedHeaders(), QStringList({"分段号", "分段系数"}));
  EXPECT_EQ(grid.DisplayedRows().value(2), QStringList({"3", "60"}));
  // With ?1 bound to 1, the query returns the rows numbered 2 and 3, with one column.
  grid.Bind(store().Query("SELECT 分段系数 FROM Fdxsb WHERE 分段号 > ?1", {1}));
  EXPECT_FALSE(grid.IsColumnHidden(0));  // a new result shows every column
  EXPECT_EQ(grid.ColumnCount(), 1);
  EXPECT_EQ(grid.DisplayedRows().size(), 2);
}

TEST(ScriptedServices, AnswerFromTheQueueThenWithTheAnswerThatChangesNothing) {
  ScriptedPrompter p;
  // The first question takes the queued Yes; the second finds the queue empty, answers No and
  // counts as unexpected, while Inform adds nothing to that count.
  p.Answer(Button::Yes);
  EXPECT_TRUE(p.AskYesNo("继续吗？", "温馨提示"));
  EXPECT_FALSE(p.AskYesNo("再继续吗？"));
  EXPECT_EQ(p.unexpected, 1);
  p.Inform("完成", "提示！");
  EXPECT_EQ(p.unexpected, 1);
  EXPECT_EQ(p.last(),
            (Message{"完成", Message::Icon::Information, Message::Buttons::Ok, "提示！"}));
  EXPECT_EQ(p.messages[0].icon, Message::Icon::Question);

  // Guarded returns false after showing a thrown StoreError's own text in a critical box;
  // bad_alloc gets a fixed out-of-memory text instead.
  const bool ok = Guarded(p, [] { throw StoreError("数据表“X”不存在。"); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.last(), (Message{"数据表“X”不存在。", Message::Icon::Critical, Message::Buttons::Ok,
                               "错误提示信息"}));
  EXPECT_FALSE(Guarded(p, [] { throw std::bad_alloc(); }));
  EXPECT_EQ(p.last(), (Message{"内存不足，操作已放弃，数据未改变。", Message::Icon::Critical,
                               Message::Buttons::Ok, "错误提示信息"}));

  ScriptedFileChooser files;
  files.Give("/tmp/a.xlsx");
  EXPECT_EQ(files.SaveFile(FilePurpose::Export, "保存", "a.xlsx", "Excel (*.xlsx)"), "/tmp/a.xlsx");
  // The single queued path was used by SaveFile, so OpenFile gets an empty string, as from a
  // cancelled dialog.
  EXPECT_EQ(files.OpenFile(FilePurpose::Import, "打开", "", ""), "");  // cancelled
  EXPECT_EQ(files.requests[0].kind, "save");
}

}  // namespace
}  // namespace kv::test
