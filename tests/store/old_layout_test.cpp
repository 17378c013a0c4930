/*
 * Tests that a store with the older, narrower column declarations is widened only when it is
 * opened as the working store. Store::Open leaves the file unchanged. The rows, the index and a
 * table made by another program all survive, in their order. The wider limits hold both through
 * InsertRow and through raw SQL, and a second widening does nothing.
 */
#include <gtest/gtest.h>

#include "store/row_set.h"
#include "store/schema.h"
#include "store/store.h"
#include "support/store_fixture.h"

namespace kv::test {
namespace {

using OldLayoutTest = StoreFixture;

// Returns the declared type text of the column, or an empty string when the table has no such
// column.
QString Declared(Store& store, const QString& table, const QString& column) {
  for (const ColumnInfo& c : store.Columns(table)) {
    if (c.name == column) return c.declared;
  }
  return {};
}

// Tables as stores made before the capacity was widened hold them.
void MakeOldLayout(Store& store) {
  CreateTable(store, TableDef{"Fszb",
                              {{"学校", "varchar(10)"},
                               {"班级", "varchar(5)"},
                               {"考号", "varchar(10)"},
                               {"姓名", "varchar(6)"},
                               {"语文", "NUMERIC(4,1)"}}});
  CreateTable(store, TableDef{"Bjxxb",
                              {{"序号", "varchar(3)"},
                               {"学校", "varchar(10)"},
                               {"班级", "varchar(5)"},
                               {"学生基数", "integer"},
                               {"参评人数", "integer"},
                               {"参考人数", "integer"},
                               {"语文教师", "varchar(6)"},
                               {"班主任", "varchar(6)"}}});
  CreateTable(store, TableDef{"Bzfsjfb",
                              {{"学校", "varchar(10)"},
                               {"班级", "varchar(10)"},
                               {"班主任", "varchar(10)"},
                               {"平均分排名", "short"}}});
  // The widening must keep this index, which is checked after the reopen.
  store.Exec("CREATE INDEX kv_fszb_number ON Fszb(考号)");
  // Not made by this program: left exactly as it is.
  store.Exec("CREATE TABLE 外来表(学校 varchar(10))");
}

TEST_F(OldLayoutTest, AStoreMadeBeforeOpensWidenedWithItsRowsKept) {
  MakeOldLayout(store());
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文"}, {{"一中", "01", "1001", "张三", 88.5}});
  Fill("Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数", "参考人数", "语文教师", "班主任"},
       {{"999", "一中", "01", 50, 49, 48, "李老师", "王老师"}});
  const QStringList tables = store().Tables();
  const QString oldForeign =
      store().Scalar("SELECT sql FROM sqlite_schema WHERE name = '外来表'").toString();
  // Dropping the fixture's session closes its connection before the file is reopened.
  session_.reset();

  // Only looking leaves the file as it is; the store worked on is widened.
  EXPECT_TRUE(Store::CanOpen(StorePath(), kTestKey));
  // A plain Open still sees the old varchar(6), so reading alone does not widen the store.
  EXPECT_EQ(Declared(*Store::Open(StorePath(), kTestKey), "Fszb", "姓名"), "varchar(6)");
  // OpenWorkingStore is the open that widens the tables.
  auto reopened = OpenWorkingStore(StorePath(), kTestKey);
  Store& s = *reopened;
  // Every table stays, in its order; the archive tables come after them.
  QStringList withArchive = tables;
  for (const TableDef& t : ArchiveTableDefs()) withArchive << t.name;
  EXPECT_EQ(s.Tables(), withArchive);
  const struct {
    const char* table;
    const char* column;
    const char* declared;
  } widened[] = {{"Fszb", "学校", "varchar(30)"},      {"Fszb", "班级", "varchar(10)"},
                 {"Fszb", "考号", "varchar(20)"},      {"Fszb", "姓名", "varchar(20)"},
                 {"Fszb", "语文", "NUMERIC(4,1)"},     {"Bjxxb", "序号", "varchar(5)"},
                 {"Bjxxb", "语文教师", "varchar(20)"}, {"Bjxxb", "班主任", "varchar(20)"},
                 {"Bzfsjfb", "班主任", "varchar(20)"}, {"Bzfsjfb", "平均分排名", "integer"}};
  for (const auto& w : widened) {
    // Both sides are lowercased, so a difference only in letter case, as with NUMERIC, does not
    // count.
    EXPECT_EQ(Declared(s, w.table, w.column).toLower(), QString(w.declared).toLower())
        << w.table << "." << w.column;
  }
  auto rows = s.Query("SELECT rowid, * FROM Fszb");
  ASSERT_EQ(rows->RecordCount(), 1);
  // Column 0 is the rowid, which shifts every table column one place, so 姓名 is at 4 and 语文 is at
  // 5.
  EXPECT_EQ(rows->Text(0, 0), "1");
  EXPECT_EQ(rows->Text(0, 4), "张三");
  // The 88.5 in the NUMERIC(4,1) column survives the widening.
  EXPECT_EQ(rows->Text(0, 5), "88.5");
  EXPECT_EQ(s.Scalar("SELECT count(*) FROM sqlite_schema WHERE name = 'kv_fszb_number'").toInt(),
            1);
  EXPECT_EQ(s.Scalar("SELECT sql FROM sqlite_schema WHERE name = '外来表'").toString(), oldForeign);
  EXPECT_EQ(s.Scalar("PRAGMA integrity_check").toString(), "ok");

  // The wider values fit now, and the checks still refuse what is too long.
  const QString name20 = QString(20, QChar(0x5F20));
  s.InsertRow("Fszb", {"学校", "班级", "考号", "姓名"},
              {QString(30, QChar(0x4E00)), "0123456789", "12345678901234567890", name20});
  s.InsertRow("Bjxxb", {"序号", "学校", "班级"}, {"99999", "一中", "02"});
  // A 21-character name is refused both by InsertRow and by a raw INSERT, so the length check
  // holds for plain SQL as well.
  EXPECT_THROW(s.InsertRow("Fszb", {"姓名"}, {name20 + "x"}), StoreError);
  EXPECT_THROW(s.Exec("INSERT INTO Fszb(姓名) VALUES(?1)", {name20 + "x"}), StoreError);
  // Run again on the widened store, it returns 0.
  EXPECT_EQ(WidenOldLayout(s), 0);  // once is enough
}

}  // namespace
}  // namespace kv::test
