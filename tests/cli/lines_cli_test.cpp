#include <gtest/gtest.h>

#include <QFileInfo>

#include "analysis/analysis_fixture.h"
#include "cli/cli_test_support.h"
#include "excel/workbook_reader.h"

namespace kv::test {
namespace {

// Totals of the five students in the class list: 140, 124, 108 (108.5), 98 and 70 (69.5); the
// student of 三中 (122) is outside it but ranked.
class LinesCli : public AnalysisFixture {
 protected:
  void SetUp() override {
    AnalysisFixture::SetUp();
    CommitSubjects({{"数学", 100}, {"语文", 55}});
    AddClasses({{"一中", "1班", 5, 5, {"张", "赵"}, "甲"},
                {"一中", "2班", 5, 5, {"张", "钱"}, "乙"},
                {"二中", "1班", 5, 5, {"李", "孙"}, "丙"}});
    AddStudent("一中", "1班", {90, 50}, "甲一");
    AddStudent("一中", "1班", {70, 38.5}, "甲二");
    AddStudent("一中", "1班", {85.5, 39}, "甲三");
    AddStudent("一中", "2班", {60, 38}, "乙一");
    AddStudent("二中", "1班", {39.5, 30}, "丙一");
    AddStudent("三中", "1班", {79, 43}, "外校");
  }
  CliResult Cli(const QStringList& args) {
    return RunCli(QStringList{"--store", StorePath(), "--key", kTestKey} + args);
  }
};

TEST_F(LinesCli, SetShowAnalyseAndQuery) {
  // 40% of 5 is the 2nd total, 124; 80% the 4th, 98.
  auto r = Cli({"lines", "set", "--share", "40,80"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "档次\t设定\n一档\t比例 40%\n二档\t比例 80%\n");
  r = Cli({"lines", "show"});
  EXPECT_EQ(
      r.out,
      "档次\t设定\t分数线\t上线人数\t数学\t语文\n一档\t比例 40%\t\t\t\t\n二档\t比例 80%\t\t\t\t\n"
      "名次段：（无）\n");
  r = Cli({"lines", "ranks", "1", "3"});
  EXPECT_EQ(r.out, "名次段：1 3\n");

  r = Cli({"analyse", "--quiet", "--items", "total-ranks,lines"});
  ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
  // 一档: P1 = 132, 有效分 124 × 87.75 / 132 = 82.43 and 124 × 44.5 / 132 = 41.80;
  // 二档: P1 = 117.5, 98 × 76.375 / 117.5 = 63.7 and 98 × 41.375 / 117.5 = 34.51.
  r = Cli({"lines", "show"});
  EXPECT_EQ(r.out,
            "档次\t设定\t分数线\t上线人数\t数学\t语文\n一档\t比例 40%\t124\t2\t82.4\t41.8\n"
            "二档\t比例 80%\t98\t4\t63.7\t34.5\n名次段：1 3\n");

  // 104 ≤ 总分 < 124: 甲二 (108), below both 有效分; 外校 (122) is not in the class list.
  r = Cli({"query", "borderline", "--line", "一档", "--margin", "20"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(
      r.out,
      "学校\t班级\t考号\t姓名\t总分\t分数线\t差距\t弱科\n一中\t1班\t2\t甲二\t108\t124\t16\t数学、"
      "语文\n");
  r = Cli({"query", "borderline", "--line", "一档"});  // margin 10: nobody
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "没有数据！\n");
  r = Cli({"query", "borderline", "--line", "一档", "--margin", "0"});
  EXPECT_EQ(r.err, "临界分差只能是大于0、小于1000的数，最多一位小数！\n");
  // The subject form stays as it was.
  r = Cli({"query", "borderline", "--subject", "语文", "--line", "pass", "--margin", "5"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("丙一")) << r.out.toStdString();

  r = Cli({"query", "上线分析", "--line", "二档", "--scope", "学校", "--subject", "语文"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts).mid(1),
            QStringList({"二档\t98\t学校\t一中\t\t\t\t语文\t34.5\t4\t4\t100\t4\t100\t100\t0",
                         "二档\t98\t学校\t二中\t\t\t\t语文\t34.5\t1\t0\t0\t0\t\t\t0"}));
  // Ranks over every student: 140 (1), 124 (2), 外校 122 (3), 108, 98, 70.
  r = Cli({"query", "名次段分布", "--school", "一中"});
  EXPECT_EQ(
      r.out,
      "范围\t学校\t班级\t参考人数\t前1名\t前3名\n学校\t一中\t\t4\t1\t2\n班级\t一中\t1班\t3\t1\t2\n"
      "班级\t一中\t2班\t1\t0\t0\n");
}

TEST_F(LinesCli, RefusalsAndUsage) {
  ASSERT_EQ(Cli({"lines", "set", "--names", "重点,本科", "--score", "130,100"}).code, 0);
  struct Case {
    QStringList args;
    int code;
    QString err;
  };
  const QList<Case> cases = {
      {{"set", "--count", "6"}, 1, "“一档”要取前6名，但只有5名学生有总分！\n"},
      {{"set", "--share", "0"},
       1,
       "“一档”的比例“0”不对：比例必须大于0、不超过100，最多两位小数！\n"},
      {{"set", "--names", "甲", "--score", "130,100"},
       1,
       "档次名称的个数（1）与分数线的个数（2）不一致！\n"},
      {{"set", "--score", "100,130"},
       1,
       "分数线必须依次从高到低：“一档”（100.0分）应高于“二档”（130.0分）！\n"},
      {{"ranks", "10", "5"},
       1,
       "名次段“5”不对：名次段必须是不小于1的整数，并且从小到大依次递增（如 50 100 200 500）！\n"},
      {{"set", "--score", "100", "--share", "10"}, 2, {}},
      {{"set"}, 2, {}},
      {{}, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const auto r = Cli(QStringList{"lines"} + c.args);
    EXPECT_EQ(r.code, c.code);
    if (!c.err.isEmpty()) {
      EXPECT_EQ(r.err, c.err);
    }
  }
  EXPECT_EQ(
      Cli({"lines", "show"}).out,
      "档次\t设定\t分数线\t上线人数\t数学\t语文\n重点\t分数 130\t\t\t\t\n本科\t分数 100\t\t\t\t\n"
      "名次段：（无）\n");
  // An analysis of every item without ranked totals says which stage comes first.
  const auto r = Cli({"analyse", "--quiet", "--items", "lines"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(
      r.out.contains("上线分析要用到学生的总分和片内名次，请先进行“计算个人总分、班级名次、"
                     "校内名次、片内名次”的统计分析！"))
      << r.out.toStdString();
}

TEST_F(LinesCli, ExportsAndChart) {
  ASSERT_EQ(Cli({"lines", "set", "--names", "重点,本科", "--share", "40,80"}).code, 0);
  ASSERT_EQ(Cli({"lines", "ranks", "1", "3"}).code, 0);
  ASSERT_EQ(Cli({"analyse", "--quiet", "--items", "total-ranks,lines"}).code, 0);
  // The one-key workbook: a sheet per 档次 with its rows, and the 名次段 sheet.
  const QString folder = TempPath("out");
  auto r = Cli({"export-all", folder, "--quiet"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  auto book = WorkbookReader::Open(folder + "/上线分析表.xlsx");
  EXPECT_EQ(book->SheetNames(), QStringList({"重点", "本科", "名次段分布"}));
  const SheetCells first = book->ReadSheet("重点");
  // A title row above the header.
  ASSERT_GE(first.RowCount(), 3);
  EXPECT_EQ(CellText(first.rows[1][0]), "档次");
  EXPECT_EQ(CellText(first.rows[2][0]), "重点");
  // 总分 and 2 subjects for 全片, 2 schools and 3 classes, and the 5 teachers of the subjects.
  EXPECT_EQ(first.RowCount() - 2, 3 + 6 + 9 + 5);
  EXPECT_EQ(book->ReadSheet("名次段分布").RowCount(), 2 + 2 + 3);
  r = Cli({"export", "Sxfxb", TempPath("s.xlsx")});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(WorkbookReader::Open(TempPath("s.xlsx"))->SheetNames(), QStringList({"重点", "本科"}));
  r = Cli({"export", "Mcdfb", TempPath("m.xlsx")});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(WorkbookReader::Open(TempPath("m.xlsx"))->SheetNames(), QStringList({"名次段分布"}));

  // Charts: 上线率 per school, a subject's stacked counts per class of one school.
  for (const QStringList& options :
       {QStringList{}, QStringList{"--line", "本科", "--subject", "语文", "--school", "一中"}}) {
    const QString png = TempPath(QString("lines%1.png").arg(options.size()));
    r = Cli(QStringList{"chart", "lines", png} + options);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_GT(QFileInfo(png).size(), 1000);
  }
  r = Cli({"chart", "lines", TempPath("x.png"), "--line", "三档"});
  EXPECT_EQ(r.code, 1);
  // The chart command's stream may begin with the platform's notices.
  EXPECT_TRUE(r.err.endsWith("没有“三档”这一档分数线。\n")) << r.err.toStdString();
}

}  // namespace
}  // namespace kv::test
