/*
 * Tests the quality coefficients, the quality analysis with its show, query and export output, and
 * the list of students just below a subject line. The data comes from AnalysisFixture: 数学 out of
 * 100 and 语文 out of 55, three classes in two schools, and six students, one of whom is from 三中, a
 * school outside the class list. Cli adds the fixture's store path and key to every call.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "analysis/analysis_fixture.h"
#include "cli/cli_test_support.h"

namespace kv::test {
namespace {

class QualityCli : public AnalysisFixture {
 protected:
  void SetUp() override {
    AnalysisFixture::SetUp();
    CommitSubjects({{"数学", 100}, {"语文", 55}});  // 语文: excellent 44, pass 33
    AddClasses({{"一中", "1班", 5, 5, {"张", "赵"}, "甲"},
                {"一中", "2班", 5, 5, {"张", "钱"}, "乙"},
                {"二中", "1班", 5, 5, {"李", "孙"}, "丙"}});
    AddStudent("一中", "1班", {90, 50}, "甲一");
    AddStudent("一中", "1班", {70, 38.5}, "甲二");
    AddStudent("一中", "1班", {85.5, 39}, "甲三");
    AddStudent("一中", "2班", {60, 38}, "乙一");
    AddStudent("二中", "1班", {39.5, 30}, "丙一");
    AddStudent("三中", "1班", {79, 43}, "外校");  // not in the class list
  }
  CliResult Cli(const QStringList& args) {
    return RunCli(QStringList{"--store", StorePath(), "--key", kTestKey} + args);
  }
};

TEST_F(QualityCli, BandsQualityStoresTheCoefficientsOrRefuses) {
  auto r = Cli({"bands", "quality", "75", "30"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // An accepted pair is echoed back and stored as one row of Zlxsb.
  EXPECT_EQ(r.out, "良好系数：75  低分系数：30\n");
  struct Case {
    QStringList values;
    QString message;
  };
  // The low coefficient must be below the good one, and both must be whole numbers from 1 to 99;
  // each refusal exits with 1.
  for (const Case& c :
       QList<Case>{{{"30", "75"}, "低分系数必须小于良好系数！"},
                   {{"0", "40"}, "良好系数和低分系数只能是 1 到 99 之间的整数！"},
                   {{"70", "4.5"}, "良好系数和低分系数只能是 1 到 99 之间的整数！"}}) {
    r = Cli(QStringList{"bands", "quality"} + c.values);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
  }
  // A single value is a usage error, exit code 2.
  EXPECT_EQ(Cli({"bands", "quality", "75"}).code, 2);
  // Only the first accepted pair is stored, so none of the refused calls changed it.
  EXPECT_EQ(Rows("Zlxsb"), (QList<QStringList>{{"75", "30"}}));
}

TEST_F(QualityCli, AnalyseShowQueryAndExport) {
  auto r = Cli({"analyse", "--items", "quality"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // Without --quiet, the progress line on the error stream names the analysed item.
  EXPECT_TRUE(r.err.contains("quality")) << r.err.toStdString();  // the progress line
  r = Cli({"show", "Kmzlfxb"});
  ASSERT_EQ(r.code, 0);
  QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(lines[0], KmzlfxbDef().ColumnNames().join('\t'));
  // 数学 of five students: 90, 70, 85.5, 60, 39.5.
  EXPECT_TRUE(lines[1].startsWith("全片\t\t\t\t数学\t5\t90\t39.5\t69\t")) << lines[1].toStdString();
  r = Cli({"show", "Xsbzfb"});
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts).size(), 6);

  r = Cli({"query", "学科质量分析", "--scope", "教师", "--subject", "语文"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  lines = r.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4);
  // With teacher scope 语文 has three teachers, 赵, 钱 and 孙, so the output is a header plus three
  // lines; 赵 teaches 一中 1班 and its three students.
  EXPECT_TRUE(lines[1].startsWith("教师\t一中\t\t赵\t语文\t3\t")) << lines[1].toStdString();

  for (const QString table : {"Kmzlfxb", "Xsbzfb"}) {
    const QString file = TempPath(table + ".xlsx");
    r = Cli({"export", table, file});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));
  }
  // The per-subject families are named in Chinese on the command line.
  ASSERT_EQ(Cli({"analyse", "--items", "subject-ranks", "--quiet"}).code, 0);
  const QString ranks = TempPath("单科排名表.xlsx");
  r = Cli({"export", "单科排名表", ranks});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(ranks));
}

TEST_F(QualityCli, BorderlineListsTheStudentsJustBelowTheLine) {
  struct Case {
    QStringList options;
    QString out;
  };
  // The last two columns are the line that was chosen and the gap below it.
  const QString header = "学校\t班级\t考号\t姓名\t语文\t优秀分数\t差距\n";
  const QList<Case> cases = {
      // Below 44 by at most 6: 39 (5), 38.5 (5.5) in 1班 by gap, then 38 (6) in 2班; 43 of the
      // student outside the class list is not listed.
      {{}, header + "一中\t1班\t3\t甲三\t39\t44\t5\n"},  // the default margin is 5
      {{"--margin", "6"},
       header + "一中\t1班\t3\t甲三\t39\t44\t5\n一中\t1班\t2\t甲二\t38.5\t44\t5.5\n"
                "一中\t2班\t4\t乙一\t38\t44\t6\n"},
      {{"--margin", "5.5", "--school", "一中", "--class", "1班"},
       header + "一中\t1班\t3\t甲三\t39\t44\t5\n一中\t1班\t2\t甲二\t38.5\t44\t5.5\n"},
      {{"--line", "pass", "--margin", "3"},
       "学校\t班级\t考号\t姓名\t语文\t及格分数\t差距\n二中\t1班\t5\t丙一\t30\t33\t3\n"},
  };
  for (const Case& c : cases) {
    const auto r = Cli(QStringList{"query", "borderline", "--subject", "语文"} + c.options);
    SCOPED_TRACE(c.options.join(' ').toStdString());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, c.out);
  }
  // A margin that is not a number is refused with exit code 1.
  auto r = Cli({"query", "borderline", "--subject", "语文", "--margin", "abc"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "临界分差只能是大于0、小于1000的数，最多一位小数！\n");
  // The subject form needs --subject.
  r = Cli({"query", "borderline", "--margin", "5"});
  EXPECT_EQ(r.err, "请选择具体科目后再查询！\n");
  // good is not an accepted --line value, so the call is a usage error with exit code 2.
  EXPECT_EQ(Cli({"query", "borderline", "--subject", "语文", "--line", "good"}).code, 2);
}

}  // namespace
}  // namespace kv::test
