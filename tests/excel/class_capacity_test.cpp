/*
 * Checks that a large class list fits: 1,200 class rows with long names are written to a workbook,
 * imported into Bjxxb, and then AddClass appends one more. The import must keep the rows in order,
 * so the last rowid carries 序号 1200. The editor must then give its new row 序号 1201.
 */
#include <gtest/gtest.h>

#include "excel/import.h"
#include "excel/workbook_writer.h"
#include "masterdata/class_editor.h"
#include "support/store_fixture.h"

namespace kv::test {
namespace {

using ClassCapacityTest = StoreFixture;

// A county: 1,200 classes with long school, class and teacher names come in from a workbook,
// and the class editor adds the 1,201st after them.
TEST_F(ClassCapacityTest, TwelveHundredClassesImportAndTheEditorAddsTheNext) {
  CommitSubjects({{"语文", 150}});
  const QString book = TempPath("classes.xlsx");
  {
    WorkbookWriter w(book);
    w.AddSheet("班级信息表", store().ColumnNames("Bjxxb"));
    for (int i = 1; i <= 1200; ++i) {
      // Every 40 classes share one school number, each school name is padded to 30 characters, and
      // a teacher name is 20 repeated characters, so long text is exercised in several columns.
      w.WriteRow({i, QString("第%1实验中学").arg((i - 1) / 40 + 1).leftJustified(30, QChar(0x6821)),
                  QString("高三（%1）班").arg(i), 60, 58, 57, QString(20, QChar(0x738B)),
                  QString("班主任%1").arg(i)});
    }
    w.Close();
  }
  const ImportResult r = ImportWorkbookSheet(store(), prompter, "Bjxxb", book, "班级信息表");
  ASSERT_EQ(r.outcome, ImportOutcome::Imported) << prompter.texts().join(" | ").toStdString();
  EXPECT_EQ(store().Scalar("SELECT count(*) FROM Bjxxb").toInt(), 1200);
  EXPECT_EQ(store().Scalar("SELECT 序号 FROM Bjxxb ORDER BY rowid DESC LIMIT 1").toString(),
            "1200");

  // Cleared so any message left afterwards comes from AddClass.
  prompter.Clear();
  auto rs = AddClass(store(), {"语文"},
                     {"第一实验中学", "高三（1201）班", "60", "58", "57", {"李老师"}, "张老师"},
                     prompter);
  ASSERT_TRUE(rs) << prompter.texts().join(" | ").toStdString();
  EXPECT_EQ(Rows("Bjxxb").last().mid(0, 3),
            (QStringList{"1201", "第一实验中学", "高三（1201）班"}));
}

}  // namespace
}  // namespace kv::test
