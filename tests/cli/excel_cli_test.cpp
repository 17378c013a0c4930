/*
 * Drives the command-line tool's Excel import and export end to end and checks exit codes and the
 * text on its output and error streams. Each test gets a fresh store in a temporary directory, and
 * SetUp commits the two subjects 语文 and 数学 into it. Run points every call at that same file, so
 * the commands inside one test build on each other in the order they are written. The tests cover
 * refused imports (existing rows, repeated exam numbers, blank scores, bad subject thresholds,
 * oversized workbooks), an export that imports back unchanged, the export-all and blank workbooks,
 * and analysis results that are older than the data.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cli/cli_test_support.h"
#include "excel/raw_xlsx.h"
#include "excel/workbook_writer.h"
#include "store/store.h"

namespace kv::test {
namespace {

// Builds fixture paths from the KV_TEST_SOURCE_DIR environment variable, so the workbooks under
// tests/fixtures are found wherever the test binary runs.
QString Fixture(const QString& name) {
  return QDir(qEnvironmentVariable("KV_TEST_SOURCE_DIR"))
      .filePath(QStringLiteral("tests/fixtures/") + name);
}

class ExcelCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store file lives inside dir_, so each test starts with an empty store that is removed
    // when the fixture is destroyed.
    store_ = dir_.filePath("data.dat");
    // A failed ASSERT here aborts SetUp, so a test body never runs against a store that is only
    // half set up.
    ASSERT_EQ(Run({"init"}).code, 0);
    ASSERT_EQ(Run({"subjects", "add", "语文", "120"}).code, 0);
    ASSERT_EQ(Run({"subjects", "add", "数学", "150"}).code, 0);
    // Staged subjects reach Kmszb and the Fszb columns only on commit, and the score imports below
    // need those columns.
    ASSERT_EQ(Run({"subjects", "commit"}).code, 0);
  }
  // The arguments are taken by value so they can be prepended in place: {"show", "Fszb"} becomes
  // {"--store", <path>, "show", "Fszb"}.
  CliResult Run(QStringList args) {
    args.prepend(store_);
    args.prepend("--store");
    return RunCli(args);
  }
  QTemporaryDir dir_;
  QString store_;
};

TEST_F(ExcelCli, ImportAsksAboutExistingRowsThroughItsFlags) {
  const QString book = Fixture("sample.xlsx");
  // Kmszb already holds the two subjects from SetUp, so an import without --replace or --append
  // reports the existing data, answers cancel and exits with 1.
  auto r = Run({"import", "Kmszb", book, "--sheet", "科目设置表"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.out.contains("原表中已有数据！")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("→ 取消"));
  r = Run({"import", "Kmszb", book, "--sheet", "科目设置表", "--replace"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("本次共导入2条数据！"));
  // The legacy .xls fixture goes through the same import, and Fszb is still empty, so no question
  // is asked.
  r = Run({"import", "Fszb", Fixture("sample.xls"), "--sheet", "分数录入表"});
  EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("本次共导入4条数据！"));
  // The same students again: refused unless repeated exam numbers are allowed.
  r = Run({"import", "Fszb", book, "--sheet", "分数录入表", "--append"});
  // Exam number 2024001 on sheet row 2 is already in the table, so the append is refused, and the
  // next check shows that nothing was added.
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.out.contains("考号“2024001”：工作表第 2 行与表中原有的数据"))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("是否仍然导入？ → 否"));
  // show prints a header line plus one line per row, so 1 + 4 means the four rows from the .xls
  // import and nothing more.
  EXPECT_EQ(Run({"show", "Fszb"}).out.count('\n'), 1 + 4);
  // With --allow-duplicate-ids the same four students are appended, giving 1 + 8 lines.
  r = Run({"import", "Fszb", book, "--sheet", "分数录入表", "--append", "--allow-duplicate-ids"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.out.contains("是否仍然导入？ → 是"));
  EXPECT_EQ(Run({"show", "Fszb"}).out.count('\n'), 1 + 8);
}

TEST_F(ExcelCli, ImportFailuresExitNonZeroWithTheirMessages) {
  // onErr selects the stream that must carry the message: bad field layouts are reported on the
  // output stream, while unreadable files and usage errors go to the error stream.
  struct Case {
    QStringList args;
    QString says;
    bool onErr;
  };
  const QString book = Fixture("sample.xlsx");
  const Case cases[] = {
      {{"import", "Bjxxb", book, "--sheet", "杂项"}, "要导入的表中的字段名称或顺序不对！", false},
      {{"import", "Fszb", book},
       "要导入的表中的字段名称或顺序不对！",
       false},  // first sheet is 科目设置表
      {{"import", "Fszb", dir_.filePath("none.xlsx")}, "无法读取工作簿", true},
      {{"import", "Yhb", book}, "usage", true},
      {{"import", "Fszb"}, "usage", true},
  };
  // Every case must fail with a non-zero exit code, whatever that code is.
  for (const auto& c : cases) {
    const auto r = Run(c.args);
    EXPECT_NE(r.code, 0) << c.args.join(' ').toStdString();
    EXPECT_TRUE((c.onErr ? r.err : r.out).contains(c.says))
        << c.args.join(' ').toStdString() << r.out.toStdString() << r.err.toStdString();
  }
}

TEST_F(ExcelCli, BlankScoresImportAsAbsentWithTheFlag) {
  // The generated sheet leaves 语文 empty for the first student, so the blank lands on sheet row 2
  // (row 1 is the header) and column 5, the fifth header.
  const QString book = dir_.filePath("缺考.xlsx");
  WriteWorkbook(
      book,
      {{QStringLiteral("分数"),
        {"学校", "班级", "考号", "姓名", "语文", "数学"},
        {{"一中", "一班", "1", "甲", QVariant(), 100}, {"一中", "一班", "2", "乙", 90, 80}}}});
  auto r = Run({"import", "Fszb", book});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.out.contains("第2行第5列（语文）中的数据是 [  ]")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("若空白表示缺考，请加上 --absent 再导入。")) << r.out.toStdString();
  // With --absent the blank counts as an absence, and the progress lines name the sheet that was
  // picked because --sheet was not given.
  r = Run({"import", "Fszb", book, "--absent"});
  EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
  // One progress line per stage on the error stream, none with --quiet.
  // Without --sheet the sheet taken is named first.
  EXPECT_EQ(r.err,
            QStringLiteral("导入工作表“分数”（第一个未隐藏的工作表）\n正在读取工作表“分数”……\n"
                           "正在检查并写入 2 行……\n正在保存……\n"));
  // --replace is needed because the previous run left two rows in Fszb, and --quiet must leave the
  // error stream completely empty.
  EXPECT_EQ(Run({"import", "Fszb", book, "--absent", "--replace", "--quiet"}).err, QString());
  EXPECT_TRUE(r.out.contains("本次共导入2条数据！\n\n其中缺考 1 科次")) << r.out.toStdString();
  // --absent is not accepted for a class-list import, which exits with 2 rather than the 1 of a
  // refused import.
  EXPECT_EQ(Run({"import", "Bjxxb", book, "--absent"}).code, 2);
}

TEST_F(ExcelCli, ImportedSubjectListIsCheckedLikeAnAddedSubject) {
  const QString book = dir_.filePath("科目.xlsx");
  WriteWorkbook(book, {{QStringLiteral("科目"),
                        {"科目代码", "科目名称", "科目满分", "优秀分数", "及格分数"},
                        {{1, "语文", 100, 120, 60}}}});
  // The committed list is captured first so the test can show that the refused --replace left it
  // untouched.
  const QString before = Run({"show", "Kmszb"}).out;
  auto r = Run({"import", "Kmszb", book, "--replace"});
  // An excellent score of 120 above a full mark of 100 fails the same check an added subject goes
  // through, and the whole import is rejected.
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.out.contains("“语文”：优秀分数和及格分数必须是 0 到科目满分之间的整数！"))
      << r.out.toStdString();
  EXPECT_EQ(Run({"show", "Kmszb"}).out, before);
}

TEST_F(ExcelCli, OversizedWorkbookIsRefusedNamingItAndNothingChanges) {
  // Scores are imported first so that the test can show they survive the refused import.
  ASSERT_EQ(Run({"import", "Fszb", Fixture("sample.xlsx"), "--sheet", "分数录入表"}).code, 0);
  const QString before = Run({"show", "Fszb"}).out;
  RawXlsx corner;
  // A cell at A1 and one at XFD1048576, the last cell of an Excel sheet, span the full grid of
  // 16384 columns by 1048576 rows while holding only two values.
  corner.Sheet(
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
      "<row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row>");
  const QString book = dir_.filePath("角落.xlsx");
  corner.Write(book);
  const auto r = Run({"import", "Fszb", book, "--replace"});
  EXPECT_EQ(r.code, 1);
  // This refusal appears on the error stream and names the workbook's path.
  EXPECT_TRUE(r.err.contains("工作簿过大或已损坏：" + book)) << r.err.toStdString();
  EXPECT_EQ(Run({"show", "Fszb"}).out, before);
}

TEST_F(ExcelCli, ExportedScoresImportBackUnchanged) {
  ASSERT_EQ(Run({"import", "Fszb", Fixture("sample.xlsx"), "--sheet", "分数录入表"}).code, 0);
  const QString before = Run({"show", "Fszb"}).out;
  const QString out = dir_.filePath("分数总表.xlsx");
  auto r = Run({"export", "Fszb", out});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(QFile::exists(out));
  // Importing the exported file with --replace must reproduce exactly what show printed before the
  // export.
  r = Run({"import", "Fszb", out, "--replace"});
  EXPECT_EQ(r.code, 0) << r.out.toStdString();
  EXPECT_EQ(Run({"show", "Fszb"}).out, before);
  // Xllyfb holds nothing at this point, so the export fails with 1 instead of writing an empty
  // workbook.
  r = Run({"export", "Xllyfb", dir_.filePath("x.xlsx")});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("没有可导出的数据！"));
}

TEST_F(ExcelCli, ExportAllAndBlank) {
  const QString folder = dir_.filePath("导出");
  // Before any classes are imported, export-all reports on its output stream that the raw-data
  // workbook has nothing to export.
  auto r = Run({"export-all", folder});
  EXPECT_TRUE(r.out.contains("原始数据表中没有可导出的数据！"))
      << r.out.toStdString();  // no classes yet
  ASSERT_EQ(Run({"import", "Bjxxb", Fixture("sample.xlsx"), "--sheet", "班级信息表"}).code, 0);
  ASSERT_EQ(Run({"import", "Fszb", Fixture("sample.xlsx"), "--sheet", "分数录入表"}).code, 0);
  r = Run({"export-all", folder});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("原始数据表.xlsx"));
  EXPECT_TRUE(r.out.contains("总分相关统计表中没有可导出的数据！"));
  // No analysis has run, so the raw-data workbook is the only file written, and each empty result
  // table gets a message instead of a file.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"原始数据表.xlsx"});
  // Choosing the filesystem root as the destination is refused.
  r = Run({"export-all", "/"});
  EXPECT_NE(r.code, 0);
  EXPECT_TRUE(r.err.contains("不能选择保存在根目录中"));

  const QString blank = dir_.filePath("数据录入表.xlsx");
  r = Run({"blank", blank});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  // The blank sheets have their header row alone.
  r = Run({"import", "Fszb", blank, "--sheet", "分数录入表"});
  EXPECT_NE(r.code, 0);
  EXPECT_TRUE(r.out.contains("没有可以导入的数据！"));
}

// Results older than the data: `query` prints them with a warning, `export-all` writes them only
// when asked to with --stale.
TEST_F(ExcelCli, StaleResultsAreWarnedAboutAndExportedOnlyOnRequest) {
  const QString stale = QStringLiteral("分析结果早于最近一次数据改动，请重新分析");
  ASSERT_EQ(Run({"import", "Bjxxb", Fixture("sample.xlsx"), "--sheet", "班级信息表"}).code, 0);
  ASSERT_EQ(Run({"import", "Fszb", Fixture("sample.xlsx"), "--sheet", "分数录入表"}).code, 0);
  // Only these three items are analysed, which produces the 片内两率一分 and 学科质量分析表 results used below.
  ASSERT_EQ(Run({"analyse", "--quiet", "--items", "area,schools,quality"}).code, 0);
  const QString folder = dir_.filePath("导出");
  auto r = Run({"export-all", folder, "--quiet"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains(stale));
  r = Run({"query", "片内两率一分", "--subject", "全部"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains(stale));

  // The score is changed directly in the store, outside the CLI, which leaves the analysis results
  // older than the data; the opened store is a temporary that goes away at the end of this
  // statement, before the next CLI call.
  Store::Open(store_, QStringLiteral("vorbintu"))
      ->Exec(QStringLiteral("UPDATE Fszb SET 语文 = 1 WHERE rowid = 1"));
  // The query still succeeds and prints its rows, but now warns about stale results on the error
  // stream.
  r = Run({"query", "片内两率一分", "--subject", "全部"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.err.contains(stale)) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("语文"));
  const QString other = dir_.filePath("另一处");
  // Without --stale, export-all exits with 1, points to that flag, and writes no file at all into
  // the new folder.
  r = Run({"export-all", other, "--quiet"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains(stale)) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("--stale"));
  EXPECT_TRUE(QDir(other).entryList(QDir::Files).isEmpty());
  r = Run({"export-all", other, "--quiet", "--stale"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(stale));
  EXPECT_TRUE(QFile::exists(QDir(other).filePath("学科质量分析表.xlsx")));
  // Analysing again brings the results up to date, so the warning goes away; --force accompanies
  // the export into a folder that already holds files from the previous run.
  ASSERT_EQ(Run({"analyse", "--quiet", "--items", "area,schools,quality"}).code, 0);
  r = Run({"export-all", other, "--quiet", "--force"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains(stale));
}

}  // namespace
}  // namespace kv::test
