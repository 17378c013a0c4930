/*
 * Checks that a grid of column titles and row values is written to a workbook in a temporary
 * location and then handed to the desktop. The test reads the file back through WorkbookReader to
 * check each cell's type. It then calls HandWorkbookToDesktop with a scripted prompter and opener,
 * first with an opener that succeeds and then with one that fails.
 */
#include "excel/grid_export.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include "excel/workbook_reader.h"
#include "ui/scripted_services.h"

namespace kv::test {
namespace {

TEST(GridExport, GridTextsGoToATemporaryWorkbookHandedToTheDesktop) {
  const QString path = WriteGridToTempWorkbook(
      {"学校", "参考人数", "考号", "平均分"},
      {{"一中", qint64(49), "001", 75.02}, {"二中", QVariant(), "", 0.5}}, "班级信息表.xlsx");
  EXPECT_TRUE(QFileInfo(path).isFile());
  EXPECT_TRUE(path.endsWith("/班级信息表.xlsx"));
  auto book = WorkbookReader::Open(path);
  const SheetCells sheet = book->ReadSheet(book->SheetNames().first());
  // One header row plus two data rows.
  ASSERT_EQ(sheet.RowCount(), 3);
  EXPECT_EQ(CellText(sheet.rows[0][0]), "学校");
  EXPECT_EQ(CellText(sheet.rows[1][1]), "49");
  EXPECT_EQ(CellText(sheet.rows[2][0]), "二中");
  // Numbers are number cells a spreadsheet can sum; text that looks like a number stays text.
  EXPECT_EQ(sheet.rows[1][1].typeId(), QMetaType::Double);
  EXPECT_EQ(sheet.rows[1][3], QVariant(75.02));
  EXPECT_EQ(sheet.rows[1][2], QVariant(QString("001")));
  // A null QVariant in the grid becomes an empty cell, not a zero or an empty string.
  EXPECT_TRUE(sheet.rows[2][1].isNull());

  ScriptedPrompter prompter;
  ScriptedOpener opener;
  HandWorkbookToDesktop(path, prompter, opener);
  EXPECT_EQ(opener.opened, QStringList({path}));
  ASSERT_EQ(prompter.messages.size(), 1);
  EXPECT_EQ(prompter.last(), (Message{"导出成功！请到Excel中进一步操作！", Message::Icon::None,
                                      Message::Buttons::Ok, ""}));

  // The failed hand-off adds two messages, taking the count from 1 to 3. The last one is a warning
  // ending with the file's path, so the user can find the file by hand.
  opener.opens = false;
  HandWorkbookToDesktop(path, prompter, opener);
  ASSERT_EQ(prompter.messages.size(), 3);
  EXPECT_EQ(prompter.last().icon, Message::Icon::Warning);
  EXPECT_TRUE(prompter.last().text.endsWith(path));
  QFile::remove(path);
}

}  // namespace
}  // namespace kv::test
