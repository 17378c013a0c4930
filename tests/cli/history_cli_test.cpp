/*
 * Exercises the exam-archive commands through the CLI on an AnalysisFixture store that holds two
 * subjects, two schools with one class each, and three students. Cli adds the fixture's store path
 * and key to every call, so each command works on the data that SetUp and the earlier steps left
 * behind. The tests cover saving, listing, renaming and deleting archives along with their
 * refusals and confirmations; comparing the current exam with an archived one through progress
 * analysis, queries, an export and a chart; loading an archive, which brings back its scores and
 * drops the results; and reset, which keeps the archives unless asked to remove them.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "analysis/analysis_fixture.h"
#include "cli/cli_test_support.h"

namespace kv::test {
namespace {

class HistoryCli : public AnalysisFixture {
 protected:
  void SetUp() override {
    AnalysisFixture::SetUp();
    CommitSubjects({{"语文", 100}, {"数学", 100}});
    AddClasses(
        {{"一中", "1班", 5, 5, {"张", "赵"}, "甲"}, {"二中", "1班", 5, 5, {"李", "孙"}, "丙"}});
    // The scores are given in the committed subject order, 语文 then 数学, which is why row 03 reads
    // 60 and 80 after the load below.
    AddStudent("一中", "1班", {90, 50}, "甲一", "01");
    AddStudent("一中", "1班", {70, 60}, "甲二", "02");
    AddStudent("二中", "1班", {60, 80}, "丙一", "03");
  }
  CliResult Cli(const QStringList& args) {
    return RunCli(QStringList{"--store", StorePath(), "--key", kTestKey} + args);
  }
};

TEST_F(HistoryCli, SaveListRenameDelete) {
  auto r = Cli({"exam", "save", "期中", "--date", "2026-11-05"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // The counts come from the SetUp data: schools 一中 and 二中, one class in each, three students and
  // two subjects.
  EXPECT_EQ(r.out, "本次考试已存档为“期中”（2026-11-05）：2所学校，2个班级，3名学生，2个科目。\n");
  r = Cli({"exam", "save", "期中"});
  EXPECT_EQ(r.code, 1);
  // Saving under an existing name without --force is refused, and the archive stays as it was.
  EXPECT_EQ(r.err, "已有名为“期中”的考试档案；要用本次考试替换它，请加 --force。\n");
  // Only the end of the error stream is compared, so any text printed before the message does not
  // matter.
  struct Case {
    QStringList args;
    int code;
    QString err;
  };
  for (const Case& c : QList<Case>{
           {{"save", ""}, 1, "考试名称不能为空！\n"},
           {{"save", "月考", "--date", "2026-13-01"},
            2,
            "考试日期应写成 YYYY-MM-DD，如 2026-11-05：2026-13-01\n"},
           {{"rename", "月考", "期末"}, 1, "没有名为“月考”的考试档案！\n"},
           {{"delete", "期中"}, 1, "删除考试档案“期中”后不能恢复。确认请加 --yes。\n"},
           {{"load", "期中"},
            1,
            "调入考试“期中”将替换当前的科目、班级和分数，并清除已有的分析结果。确认请加 --yes。\n"},
       }) {
    r = Cli(QStringList{"exam"} + c.args);
    EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.endsWith(c.err)) << r.err.toStdString();
  }
  r = Cli({"exam", "list"});
  ASSERT_EQ(r.code, 0);
  QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
  // The list holds a header and the single archive; the save time in the last column varies, so
  // only the beginning of that line is checked.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "考试名称\t考试日期\t学校数\t班级数\t学生数\t科目数\t存档时间");
  EXPECT_TRUE(lines[1].startsWith("期中\t2026-11-05\t2\t2\t3\t2\t")) << lines[1].toStdString();
  EXPECT_EQ(Cli({"exam", "rename", "期中", "期中考试"}).out,
            "考试档案“期中”已改名为“期中考试”。\n");
  EXPECT_EQ(Cli({"exam", "delete", "期中考试", "--yes"}).out, "考试档案“期中考试”已删除。\n");
  // After the delete only the header line remains.
  EXPECT_EQ(Cli({"exam", "list"}).out.count('\n'), 1);
}

TEST_F(HistoryCli, CompareQueryExportChartAndLoad) {
  ASSERT_EQ(Cli({"exam", "save", "期中", "--date", "2026-11-05"}).code, 0);
  // Comparing the saved exam with itself is refused; once renamed, the current exam compares.
  auto r = Cli({"analyse", "--items", "progress", "--reference", "期中"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("参照考试“期中”就是本次考试，不能和自己比较！"))
      << r.err.toStdString();
  // Student 03's 语文 goes from 60 to 65, which gives this student a change to rank by.
  store().Exec("UPDATE Fszb SET 语文 = 语文 + 5 WHERE 考号 = '03'");
  // Renaming the current exam to 期末 makes it differ from the archive, so 期中 can now serve as the
  // reference.
  ASSERT_EQ(Cli({"exam", "current", "期末", "--date", "2026-12-20"}).out, "期末\t2026-12-20\n");
  ASSERT_EQ(Cli({"bands", "coefficients", "100", "80", "60"}).code, 0);
  ASSERT_EQ(Cli({"bands", "totals", "200", "120"}).code, 0);
  // --match name pairs students by school and name, and all three are matched.
  r = Cli({"analyse", "--all", "--reference", "期中", "--match", "name", "--quiet"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("进退步分析：本次考试3人，参照考试3人，按学校和姓名匹配3人。"))
      << r.out.toStdString();
  // The reference and the match are kept: the next run needs neither.
  r = Cli({"analyse", "--items", "progress", "--quiet"});
  EXPECT_TRUE(r.out.contains("按学校和姓名匹配3人")) << r.out.toStdString();

  r = Cli({"query", "学生进退步", "--subject", "语文", "--sort", "T分变化"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
  // A header plus the three students; 03 is listed first, with 语文 going from 60 to 65.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], JtbxsbDef().ColumnNames().join('\t'));
  EXPECT_TRUE(lines[1].startsWith("二中\t1班\t03\t丙一\t语文\t60\t65\t")) << lines[1].toStdString();
  r = Cli({"query", "进退步统计", "--scope", "学校", "--subject", "总分"});
  // A header plus one line for each of the two schools.
  EXPECT_EQ(r.out.count('\n'), 3) << r.out.toStdString();
  r = Cli({"query", "进步最大"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "请选择具体科目后再查询！\n");
  // 一中 has two students, so the output is a header plus two rows.
  EXPECT_EQ(Cli({"query", "退步最大", "--subject", "语文", "--school", "一中"}).out.count('\n'), 3);

  const QString workbook = TempPath("进退步.xlsx");
  EXPECT_EQ(Cli({"export", "Jtbtjb", workbook}).code, 0);
  EXPECT_TRUE(QFileInfo(workbook).size() > 0);
  const QString picture = TempPath("trend.png");
  r = Cli({"chart", "trend", picture, "--school", "二中", "--subject", "语文"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(QFileInfo(picture).size() > 0);

  // Load brings back 期中's scores and clears the results.
  r = Cli({"exam", "load", "期中", "--yes"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // The third row of Fszb is 03 again, with the archived 60 instead of the raised 65.
  EXPECT_EQ(Rows("Fszb")[2], (QStringList{"二中", "1班", "03", "丙一", "60", "80"}));
  EXPECT_FALSE(store().TableExists("Jtbxsb"));
  EXPECT_EQ(Cli({"exam", "current"}).out, "期中\t2026-11-05\n");
}

TEST_F(HistoryCli, ResetKeepsTheArchivesUnlessAsked) {
  ASSERT_EQ(Cli({"exam", "save", "期中"}).code, 0);
  auto r = Cli({"reset", "--yes"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // reset reports how many archives it kept.
  EXPECT_EQ(r.out, "系统初始化完成！已保留1次考试的档案。\n");
  r = Cli({"exam", "list"});
  EXPECT_EQ(r.out.count('\n'), 2);
  EXPECT_EQ(Cli({"exam", "load", "期中", "--yes"}).code, 0);
  // The load after the reset brings back the three students, so show prints a header plus three
  // rows.
  EXPECT_EQ(Cli({"show", "Fszb"}).out.count('\n'), 4);
  r = Cli({"reset", "--yes", "--with-archives"});
  EXPECT_EQ(r.out, "系统初始化完成！\n");
  // With --with-archives the archives are removed too, and the list shows only its header.
  EXPECT_EQ(Cli({"exam", "list"}).out.count('\n'), 1);
}

}  // namespace
}  // namespace kv::test
