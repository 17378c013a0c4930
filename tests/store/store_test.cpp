/*
 * Exercises the keyed store and its schema helpers. It covers the fifteen base tables of a new
 * store, table and column names, and checks on subject rows. It also covers conversion or refusal
 * of values on insert, the constraints behind that conversion, nested transactions, the editable
 * RowSet and compacted copies. Tests use StoreFixture, whose store() is open under kTestKey;
 * CommitSubjects sets the subject list that shapes Fszb, Bjxxb and the per-subject ranking tables.
 * Fill inserts rows, and Rows reads a table back as lists of cell texts. The SchemaNames tests
 * need no store.
 */
#include "store/store.h"

#include <gtest/gtest.h>

#include <QFile>

#include "store/row_set.h"
#include "store/schema.h"
#include "store/session.h"
#include "store/table_title.h"
#include "support/store_fixture.h"

namespace kv::test {
namespace {

// Tables() must return exactly this order, compared as one list.
const QStringList kBaseTables = {"Yhb",     "Kmszb",   "BBjxxb", "Bllyfb", "BBllyfb",
                                 "Jllyfb",  "JJllyfb", "Xllyfb", "Pllyfb", "Xzfsjfb",
                                 "Bzfsjfb", "Xcprsb",  "Bcprsb", "Fdxsb",  "Zffdfsb"};

using StoreTest = StoreFixture;

TEST_F(StoreTest, NewStoreHoldsTheFifteenBaseTablesAndOpensOnlyWithItsKey) {
  EXPECT_EQ(store().Tables(), kBaseTables);
  session_.reset();  // close

  QFile f(StorePath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // A plain SQLite database starts with the header string "SQLite format 3", so its absence shows
  // the file is not written as a plain database.
  EXPECT_FALSE(f.read(16).startsWith("SQLite format 3"));  // nothing a plain client can read
  f.close();

  EXPECT_TRUE(Store::CanOpen(StorePath(), kTestKey));
  EXPECT_FALSE(Store::CanOpen(StorePath(), QStringLiteral("wrong")));
  // An empty key opens nothing either.
  EXPECT_FALSE(Store::CanOpen(StorePath(), QString()));
  try {
    Store::Open(StorePath(), QStringLiteral("wrong"));
    FAIL() << "a wrong key opened the store";
  } catch (const StoreError& e) {
    EXPECT_TRUE(e.text().contains(QStringLiteral("密码不正确"))) << e.text().toStdString();
  }
  // Open does not create a missing file, and Create refuses a path that already holds a file.
  EXPECT_THROW(Store::Open(TempPath("missing.dat"), kTestKey), StoreError);
  EXPECT_THROW(Store::Create(StorePath(), kTestKey), StoreError);  // never overwrites a file
}

TEST_F(StoreTest, TableNamesCompareCaseSensitively) {
  CommitSubjects({{"语文", 150}});
  // Names match exactly: Bjxxb exists but bjxxb does not, although SQLite itself compares table
  // names without regard to ASCII case.
  EXPECT_TRUE(store().TableExists("Bjxxb"));
  EXPECT_FALSE(store().TableExists("bjxxb"));
  store().DropTableIfExists("bjxxb");  // no such table: nothing happens
  EXPECT_TRUE(store().TableExists("Bjxxb"));
  store().DropTableIfExists("Bjxxb");
  EXPECT_FALSE(store().TableExists("Bjxxb"));
}

TEST_F(StoreTest, CreateBaseTablesEmptiesBaseTablesAndLeavesOthers) {
  CommitSubjects({{"语文", 150}});
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文"}, {{"一中", "1", "001", "张三", 99.5}});
  Fill("Fdxsb", {"分段号", "分段系数"}, {{1, "90"}});
  // Kmszb and Fdxsb, both base tables, are emptied; Fszb keeps its row and the subject's ranking
  // table stays.
  CreateBaseTables(store());
  EXPECT_TRUE(Rows("Kmszb").isEmpty());
  EXPECT_TRUE(Rows("Fdxsb").isEmpty());
  EXPECT_EQ(Rows("Fszb").size(), 1);
  EXPECT_TRUE(store().TableExists("语文单科排名表"));
}

TEST_F(StoreTest, SubjectTablesFollowTheSubjectList) {
  CommitSubjects({{"语文", 150}, {"数学", 150}, {"英语", 120}});
  // Four fixed columns, then one score column per subject in list order.
  EXPECT_EQ(store().ColumnNames("Fszb"),
            QStringList({"学校", "班级", "考号", "姓名", "语文", "数学", "英语"}));
  // One teacher column per subject sits between the fixed columns and 班主任.
  EXPECT_EQ(store().ColumnNames("Bjxxb"),
            QStringList({"序号", "学校", "班级", "学生基数", "参评人数", "参考人数", "语文教师",
                         "数学教师", "英语教师", "班主任"}));
  for (const QString s : {"语文", "数学", "英语"}) {
    EXPECT_TRUE(store().TableExists(s + "单科排名表")) << s.toStdString();
  }
  const auto cols = store().Columns("语文单科排名表");
  ASSERT_EQ(cols.size(), 9u);
  // The declared text is kept exactly as the definition wrote it, lower case included.
  EXPECT_EQ(cols[4].declared, "decimal(4,1)");
  // SQLite reports its own type names (int, integer, text, ...) in capitals.
  EXPECT_EQ(cols[5].declared.toLower(), "integer");
  // Fszb declares its score columns NUMERIC(4,1), unlike the ranking table's decimal(4,1).
  EXPECT_EQ(store().Columns("Fszb")[4].declared, "NUMERIC(4,1)");
  EXPECT_EQ(store().Columns("Bjxxb")[3].declared.toLower(), "integer");
}

TEST_F(StoreTest, EveryBaseTableKeepsItsDeclaredTypes) {
  for (const auto& def : BaseTableDefs()) {
    const auto cols = store().Columns(def.name);
    // Every definition from BaseTableDefs must match the created table column for column, by name
    // and by declared type.
    ASSERT_EQ(int(cols.size()), def.columns.size()) << def.name.toStdString();
    for (int i = 0; i < def.columns.size(); ++i) {
      EXPECT_EQ(cols[size_t(i)].name, def.columns[i].name);
      // Types compare case-insensitively, since SQLite reports some type names in its own case.
      EXPECT_EQ(cols[size_t(i)].declared.toLower(), def.columns[i].type.toLower());
    }
  }
  EXPECT_EQ(
      store().ColumnNames("Bllyfb"),
      QStringList({"序号", "学校", "科目", "任课教师", "班级", "学生基数", "参评人数", "参考人数",
                   "平均分", "优秀率", "及格率", "平均分排名", "优秀率排名", "及格率排名"}));
  // Column 12 of Bllyfb is 优秀率排名.
  EXPECT_EQ(store().Columns("Bllyfb")[12].declared.toLower(), "integer");
  // Jllyfb column 4 keeps varchar(50) verbatim.
  EXPECT_EQ(store().Columns("Jllyfb")[4].declared, "varchar(50)");
}

TEST(SchemaNames, BandColumnsAndCoefficientColumns) {
  struct Case {
    QStringList bounds;
    QStringList columns;
  };
  // n bounds give n - 1 band columns, read from the top: the first band has 含 on both sides, later
  // ones only after the lower bound. Example: 750, 600, 500, 400 give three columns; a single
  // bound, or none, gives no column.
  const Case cases[] = {
      {{"750", "600", "500", "400"}, {"含750—600含", "600—500含", "500—400含"}},
      {{"750", "600"}, {"含750—600含"}},
      {{"750"}, {}},
      {{}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BandColumns(c.bounds), c.columns) << c.bounds.join(",").toStdString();
  // A coefficient column is the coefficient followed by a full-width percent sign.
  EXPECT_EQ(CoefficientColumn("85"), "85％");
  EXPECT_EQ(FdbDef({"90", "80", "60"}).ColumnNames(),
            QStringList({"科目", "90％", "80％", "60％"}));
  EXPECT_EQ(SubjectBandDef("语文", {"135", "120", "90"}).ColumnNames(),
            QStringList({"学校", "班级", "任课教师", "学生基数", "参评人数", "参考人数",
                         "含135—120含", "120—90含"}));
  // mid(6) skips the six leading columns before the bands.
  EXPECT_EQ(ZffdfstjbDef({"750", "600", "500"}).ColumnNames().mid(6),
            QStringList({"含750—600含", "600—500含"}));
  EXPECT_EQ(SubjectRankingDef("语文", true).columns[4].type, "NUMERIC(4,1)");
  // mid(4) skips four leading columns; the subject columns come before the five fixed trailing
  // ones.
  EXPECT_EQ(ZfmcbDef({"语文"}).ColumnNames().mid(4),
            QStringList({"语文", "总分", "班名次", "校名次", "片名次", "班主任"}));
}

TEST(SchemaNames, SubjectRowsAreCheckedAsTheSubjectBoxesCheckThem) {
  struct Case {
    const char* name;
    QVariant full, exc, pass;
    const char* says;  // empty: usable
  };
  // Names are limited to two characters, counted as characters: a😀 passes though it is three
  // UTF-16 units, while the longer x');DROP T gets the length message before its characters are
  // looked at. Full marks must be whole numbers from 0 to 999, so -1, 1000, 99.5 and null fail.
  // Excellent and pass marks must be whole numbers from 0 to the full mark, and a full mark of 0
  // gets its own message. The full-width colon is refused like the ASCII one.
  const Case cases[] = {
      {"语文", 150, 120, 90, ""},
      {"a😀", "100", "80", "60", ""},
      {"x');DROP T", 100, 80, 60, "科目名称最多两个字。"},
      {"语'", 100, 80, 60, "科目名称不能含有引号、括号、点、空格或控制字符。"},
      {"语文", -1, 0, 0, "科目满分必须是 0 到 999 之间的整数！"},
      {"语文", 1000, 80, 60, "科目满分必须是 0 到 999 之间的整数！"},
      {"语文", 99.5, 80, 60, "科目满分必须是 0 到 999 之间的整数！"},
      {"语文", QVariant(), 80, 60, "科目满分必须是 0 到 999 之间的整数！"},
      {"语文", 100, 101, 60, "优秀分数和及格分数必须是 0 到科目满分之间的整数！"},
      {"语文", 100, 80, -5, "优秀分数和及格分数必须是 0 到科目满分之间的整数！"},
      {"语文", 100, "八十", 60, "优秀分数和及格分数必须是 0 到科目满分之间的整数！"},
      {"语文", 0, 0, 0, "科目满分不能为 0！"},
      // The name also names worksheets and files of the exports.
      {"A/", 100, 80, 60,
       "科目名称不能含有 \\ / ? * : < > | 这些不能用在工作表名或文件名中的字符。"},
      {"语\\", 100, 80, 60,
       "科目名称不能含有 \\ / ? * : < > | 这些不能用在工作表名或文件名中的字符。"},
      {"语?", 100, 80, 60,
       "科目名称不能含有 \\ / ? * : < > | 这些不能用在工作表名或文件名中的字符。"},
      {"语*", 100, 80, 60,
       "科目名称不能含有 \\ / ? * : < > | 这些不能用在工作表名或文件名中的字符。"},
      {"语:", 100, 80, 60,
       "科目名称不能含有 \\ / ? * : < > | 这些不能用在工作表名或文件名中的字符。"},
      {"语：", 100, 80, 60,
       "科目名称不能含有 \\ / ? * : < > | 这些不能用在工作表名或文件名中的字符。"},
      {"语]", 100, 80, 60, "科目名称不能含有引号、括号、点、空格或控制字符。"},
  };
  for (const Case& c : cases) {
    // value_or maps "no problem" to an empty text so it compares with an empty says.
    const auto problem = SubjectRowProblem(c.name, c.full, c.exc, c.pass);
    EXPECT_EQ(problem.value_or(""), QString(c.says))
        << c.name << " " << c.full.toString().toStdString();
  }
}

TEST_F(StoreTest, ValuesAreConvertedHalfToEvenOrRefusedWithAClearText) {
  CommitSubjects({{"语文", 150}});
  struct Case {
    const char* table;
    const char* column;
    QVariant in;
    QString stored;  // empty with refused = true
    bool refused;
  };
  // Rounding goes half to even: 120.5 stores 120 and 121.5 stores 122; at two places 75.015 and
  // 75.025 both store 75.02. Text is trimmed before conversion, an empty text stores an empty
  // cell, and 12345 into the text column 考号 stores "12345". Length limits count characters, so 30
  // emoji of two UTF-16 units each fit a 30-character column.
  const Case cases[] = {
      {"Kmszb", "科目满分", 120.5, "120", false},
      {"Kmszb", "科目满分", 121.5, "122", false},
      {"Kmszb", "科目满分", QString("  119.5 "), "120", false},
      {"Kmszb", "科目满分", 32768, "", true},
      {"Kmszb", "科目满分", QString("abc"), "", true},
      {"Fszb", "语文", 1000.5, "", true},
      {"Fszb", "语文", 999.95, "", true},  // rounds to 1000.0
      {"Fszb", "语文", 59.45, "59.4", false},
      {"Fszb", "语文", 59.55, "59.6", false},
      {"Fszb", "语文", QString("88"), "88", false},
      {"Fszb", "语文", QString(""), "", false},
      {"Fszb", "学校", QString(30, QChar(0x4E00)), QString(30, QChar(0x4E00)), false},
      {"Fszb", "学校", QString(31, QChar(0x4E00)), "", true},
      // Characters, not UTF-16 units: 30 characters of two units each fit.
      {"Fszb", "学校", QString("😀").repeated(30), QString("😀").repeated(30), false},
      {"Fszb", "姓名", QString(20, QChar(0x5F20)), QString(20, QChar(0x5F20)), false},
      {"Fszb", "姓名", QString(21, QChar(0x5F20)), "", true},
      {"Fszb", "考号", QString("12345678901234567890"), "12345678901234567890", false},
      {"Fszb", "考号", QString("123456789012345678901"), "", true},
      {"Bjxxb", "序号", QString("99999"), "99999", false},
      {"Bjxxb", "序号", QString("100000"), "", true},
      {"Bjxxb", "班级", QString("0123456789"), "0123456789", false},
      {"Bjxxb", "班主任", QString(20, QChar(0x674E)), QString(20, QChar(0x674E)), false},
      {"Bjxxb", "语文教师", QString(21, QChar(0x738B)), "", true},
      {"Xllyfb", "平均分", 75.015, "75.02", false},
      {"Xllyfb", "平均分", 75.025, "75.02", false},
      {"Xllyfb", "平均分", QString("999.994"), "999.99", false},
      {"Xllyfb", "平均分", 1000, "", true},
      {"Fszb", "考号", 12345, "12345", false},
  };
  for (const auto& c : cases) {
    const QString what = QString("%1.%2 <- %3").arg(c.table, c.column, c.in.toString());
    // Each case starts from an empty table, so row 0 is the row just inserted.
    store().Exec(QString("DELETE FROM %1").arg(QuoteName(c.table)));
    try {
      store().InsertRow(c.table, {c.column}, {c.in});
      EXPECT_FALSE(c.refused) << what.toStdString();
      // The column is found by name; a missing row gives an empty text.
      EXPECT_EQ(Rows(c.table).value(0).value(store().ColumnNames(c.table).indexOf(c.column)),
                c.stored)
          << what.toStdString();
    } catch (const StoreError& e) {
      EXPECT_TRUE(c.refused) << what.toStdString() << ": " << e.text().toStdString();
      // A refusal names the table by its title and names the column.
      EXPECT_TRUE(e.text().contains(TableTitle(c.table)) && e.text().contains(c.column))
          << e.text().toStdString();
    }
  }
}

// Messages name a table as users know it, never by its internal name.
TEST_F(StoreTest, RefusalsNameTheTableByItsTitle) {
  CommitSubjects({{"语文", 150}});
  try {
    store().InsertRow("Bjxxb", {"序号"}, {"100000"});
    FAIL() << "a six-digit 序号 was stored";
  } catch (const StoreError& e) {
    // The message starts with the table's title, the column and the refused value.
    EXPECT_TRUE(e.text().startsWith("班级信息表的“序号”列不能保存“100000”："))
        << e.text().toStdString();
  }
  try {
    // Even a table missing from the store is named by its title in the message.
    store().Exec("SELECT 1 FROM Zfmcb");
    FAIL() << "a missing table was read";
  } catch (const StoreError& e) {
    EXPECT_EQ(e.text(), "个人总分排名表不存在。");
  }
  const std::pair<const char*, const char*> titles[] = {{"Kmszb", "科目设置表"},
                                                        {"Bjxxb", "班级信息表"},
                                                        {"Fszb", "分数总表"},
                                                        {"Zffdfstjb", "班总分分段人数表"},
                                                        {"语文单科排名表", "语文单科排名表"}};
  // A subject ranking table's name is its own title.
  for (const auto& [table, title] : titles) EXPECT_EQ(TableTitle(table), title);
}

TEST_F(StoreTest, ConstraintsRefuseWhatSqlWritesPastTheConversion) {
  CommitSubjects({{"语文", 150}});
  // Plain SQL skips InsertRow's conversion, so the table's constraints alone must stop these. They
  // are: 1000 above the range, 12.25 with two decimals, 31 and 21 characters over their limits,
  // 40000 and 1.5 in a whole-number column, and text in an integer column.
  const QString statements[] = {
      "INSERT INTO Fszb(语文) VALUES (1000)",
      "INSERT INTO Fszb(语文) VALUES (12.25)",
      "INSERT INTO Fszb(学校) VALUES "
      "('一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一')",
      "INSERT INTO Fszb(姓名) VALUES ('一二三四五六七八九十一二三四五六七八九十一')",
      "INSERT INTO Kmszb(科目满分) VALUES (40000)",
      "INSERT INTO Kmszb(科目满分) VALUES (1.5)",
      "INSERT INTO Bjxxb(学生基数) VALUES ('abc')",
  };
  for (const auto& sql : statements) {
    EXPECT_THROW(store().Exec(sql), StoreError) << sql.toStdString();
  }
  try {
    store().Exec("INSERT INTO Fszb(语文) VALUES (1000)");
  } catch (const StoreError& e) {
    // The constraint refusal names the column.
    EXPECT_TRUE(e.text().contains("语文")) << e.text().toStdString();
  }
  try {
    store().Exec("SELECT \"数学\" FROM Fszb");
    FAIL() << "a missing column was read";
  } catch (const StoreError& e) {
    EXPECT_EQ(e.text(), "数据列“数学”不存在。");
  }
  store().Exec("INSERT INTO Fszb(语文) VALUES (120.0)");  // stored as the whole number
  // Column 4 of Fszb is 语文; 120.0 reads back as 120.
  EXPECT_EQ(Rows("Fszb").value(0).value(4), "120");
}

TEST_F(StoreTest, LoadSubjectsKeepsStoredRowOrder) {
  Fill("Kmszb", {"科目代码", "科目名称", "科目满分", "优秀分数", "及格分数"},
       {{2, "数学", 150, 120, 90}, {1, "语文", 120, 96, 72}, {3, "英语", 100, 80, 60}});
  // The 数学 row is deleted and added again, so it becomes the newest row.
  store().Exec("DELETE FROM Kmszb WHERE 科目名称 = ?1", {"数学"});
  Fill("Kmszb", {"科目代码", "科目名称", "科目满分", "优秀分数", "及格分数"},
       {{4, "数学", 150, 120, 90}});
  const auto subjects = LoadSubjects(store());
  // Stored row order puts the re-added 数学 last.
  EXPECT_EQ(SubjectNames(subjects), QStringList({"语文", "英语", "数学"}));
  EXPECT_EQ(subjects[0].fullMark, 120);
  EXPECT_DOUBLE_EQ(subjects[0].excellent, 96);
  store().Exec("DELETE FROM Kmszb");
  // An empty Kmszb gives an empty list.
  EXPECT_TRUE(LoadSubjects(store()).empty());
}

TEST_F(StoreTest, SyncEntrantCountsGivesNullToAClassWithoutCounts) {
  CommitSubjects({{"语文", 150}});
  Fill("Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数", "参考人数"},
       {{"1", "一中", "1", 50, 48, 7},
        {"2", "一中", "2", 50, 48, 7},
        {"3", "二中", "1", 40, 40, 7}});
  // BBjxxb has counts only for 一中 class 1 and 二中 class 1.
  Fill("BBjxxb", {"序号", "学校", "班级", "参考人数"},
       {{"1", "一中", "1", 45}, {"3", "二中", "1", 39}});
  // Matching rows take BBjxxb's 参考人数; the class without a BBjxxb row loses its old 7 and gets an
  // empty count.
  SyncEntrantCounts(store());
  const auto rows = Rows("Bjxxb");
  EXPECT_EQ(rows[0][5], "45");
  EXPECT_EQ(rows[1][5], "");
  EXPECT_EQ(rows[2][5], "39");
}

TEST_F(StoreTest, NamesWithQuotesRoundTripAsParameters) {
  CommitSubjects({{"语文", 150}});
  const QString school = "O'Brien\"中";
  // Values holding both kinds of quote are stored and read back unchanged.
  Fill("Fszb", {"学校", "姓名", "语文"}, {{school, "李'四", 90}});
  EXPECT_EQ(store().Scalar("SELECT 姓名 FROM Fszb WHERE 学校 = ?1", {school}).toString(), "李'四");
  // Compared through ?1, a prefix of the school name matches no row.
  EXPECT_EQ(store().Scalar("SELECT count(*) FROM Fszb WHERE 学校 = ?1", {"O'Brien"}).toInt(), 0);
  // A table name made from data goes through the quoting helper.
  CreateTable(store(), TableDef{"a\"b'c", {{"x", "short"}}});
  EXPECT_TRUE(store().TableExists("a\"b'c"));
}

TEST_F(StoreTest, TransactionsRollBackUnlessCommittedAndNest) {
  {
    Transaction outer(store());
    Fill("Fdxsb", {"分段号", "分段系数"}, {{1, "90"}});
    {
      Transaction inner(store());
      Fill("Fdxsb", {"分段号", "分段系数"}, {{2, "80"}});
    }  // inner rolled back
    // Only the outer transaction commits, so only its row (1, 90) stays.
    outer.Commit();
  }
  EXPECT_EQ(Rows("Fdxsb"), QList<QStringList>({{"1", "90"}}));
  // toolong exceeds the 分段系数 limit, so Fill throws, tx is destroyed uncommitted and the DELETE is
  // undone too.
  try {
    Transaction tx(store());
    store().Exec("DELETE FROM Fdxsb");
    Fill("Fdxsb", {"分段号", "分段系数"}, {{3, "toolong"}});  // refused
    tx.Commit();
  } catch (const StoreError&) {
  }
  EXPECT_EQ(Rows("Fdxsb"), QList<QStringList>({{"1", "90"}}));
}

TEST_F(StoreTest, RowSetNavigatesAndWritesBackByRow) {
  // Two identical rows: writing back by rowid touches only the current one.
  Fill("Fdxsb", {"分段号", "分段系数"}, {{1, "90"}, {1, "90"}, {3, "60"}});
  // OpenTable gives an editable RowSet positioned on row 0.
  auto rs = store().OpenTable("Fdxsb");
  ASSERT_EQ(rs->RecordCount(), 3);
  EXPECT_FALSE(rs->Bof());
  EXPECT_EQ(rs->Position(), 0);
  // Moving before the first row sets Bof.
  rs->MovePrevious();
  EXPECT_TRUE(rs->Bof());
  rs->MoveLast();
  // Moving past the last row sets Eof; there Value is invalid and an update throws.
  rs->MoveNext();
  EXPECT_TRUE(rs->Eof());
  EXPECT_FALSE(rs->Value(0).isValid());
  EXPECT_THROW(rs->UpdateCurrent({{"分段号", 9}}), StoreError);

  rs->SetPosition(1);
  // 80.0 is stored and read back as 80, both in the RowSet and in the table.
  rs->UpdateCurrent({{"分段号", 2}, {"分段系数", 80.0}});
  EXPECT_EQ(rs->Text(1, 1), "80");
  EXPECT_EQ(Rows("Fdxsb"), QList<QStringList>({{"1", "90"}, {"2", "80"}, {"3", "60"}}));
  // The refused value leaves the cached row at 80.
  EXPECT_THROW(rs->UpdateCurrent({{"分段系数", "12345"}}), StoreError);
  EXPECT_EQ(rs->Text(1, 1), "80");

  rs->MoveFirst();
  // Deleting row 0 keeps the position at 0, which now holds the former second row (2, 80).
  rs->DeleteCurrent();
  EXPECT_EQ(rs->RecordCount(), 2);
  EXPECT_EQ(rs->Position(), 0);
  EXPECT_EQ(rs->Value("分段系数").toString(), "80");
  // AddNew appends and moves onto the new row, position 2.
  rs->AddNew({{"分段号", 4}, {"分段系数", "50"}});
  EXPECT_EQ(rs->Position(), 2);
  EXPECT_EQ(Rows("Fdxsb"), QList<QStringList>({{"2", "80"}, {"3", "60"}, {"4", "50"}}));

  store().Exec("DELETE FROM Fdxsb WHERE 分段号 > 2");
  // Requery reloads the rows after the change made outside the RowSet.
  rs->Requery();
  EXPECT_EQ(rs->RecordCount(), 1);
  auto ro = store().Query("SELECT 分段号 FROM Fdxsb");
  // A Query result can't be edited, and editing calls throw.
  EXPECT_FALSE(ro->IsEditable());
  EXPECT_THROW(ro->DeleteCurrent(), StoreError);
  // An empty result still knows its columns and is at Bof and Eof at once.
  auto empty = store().OpenTable("Fdxsb", "WHERE 分段号 = ?1", {99});
  EXPECT_EQ(empty->Columns(), QStringList({"分段号", "分段系数"}));
  EXPECT_TRUE(empty->Bof() && empty->Eof());
}

TEST_F(StoreTest, CompactedCopyOpensOnlyWithTheKeyAndHoldsTheSameRows) {
  CommitSubjects({{"语文", 150}, {"数学", 120}});
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文", "数学"},
       {{"一中", "1", "001", "张三", 99.5, 100}});
  // The path holds a space and a quote.
  const QString copy = TempPath("copy dir 'x'.dat");
  store().CompactInto(copy);
  // Compacting onto an existing file is refused.
  EXPECT_THROW(store().CompactInto(copy), StoreError);
  // The copy needs the key: empty and wrong keys fail.
  EXPECT_FALSE(Store::CanOpen(copy, QString()));
  EXPECT_FALSE(Store::CanOpen(copy, "wrong"));
  auto other = Store::Open(copy, kTestKey);
  EXPECT_EQ(other->Tables(), store().Tables());
  // 99.5 survives the copy.
  EXPECT_EQ(other->Scalar("SELECT 语文 FROM Fszb").toDouble(), 99.5);
}

}  // namespace
}  // namespace kv::test
