/*
 * Builds a store with one subject, 语文 (full 150, excellent 120, pass 90), and one class of four
 * students scoring 150, 120, 90 and 89.5. It then checks the CLI's bands and analyse commands.
 * Band lists are stored and echoed per subject, or refused with nothing changed. analyse runs only
 * the chosen stages, prints one numbered progress line per stage on stderr and writes the expected
 * statistics. Failed checks exit 1, and malformed options exit 2. The same key is passed to
 * Store::Open and to every CLI run, so both read the store alike.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "cli/cli_test_support.h"
#include "store/schema.h"
#include "store/store.h"

namespace kv::test {
namespace {

class AnalysisCli : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run({"init"}).code, 0);
    auto store = Store::Open(store_, "vorbintu");
    store->InsertRow("Kmszb", {"科目代码", "科目名称", "科目满分", "优秀分数", "及格分数"},
                     {1, "语文", 150, 120, 90});
    BuildSubjectTables(*store, {"语文"});
    store->InsertRow("Bjxxb",
                     {"序号", "学校", "班级", "学生基数", "参评人数", "语文教师", "班主任"},
                     {"1", "一中", "1班", 4, 4, "张", "王"});
    // The score's text doubles as the 考号, which gives each of the four rows a distinct number.
    for (const QVariant& v : {QVariant(150), QVariant(120), QVariant(90), QVariant(89.5)})
      store->InsertRow("Fszb", {"学校", "班级", "考号", "姓名", "语文"},
                       {"一中", "1班", v.toString(), "某", v});
  }
  CliResult Run(QStringList args) {
    return RunCli(QStringList{"--store", store_, "--key", "vorbintu"} + args);
  }
  QTemporaryDir dir_;
  QString store_ = dir_.filePath("data.dat");
};

TEST_F(AnalysisCli, BandsAreStoredAppliedOrRefused) {
  auto r = Run({"bands", "coefficients", "100", "85", "60"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // Each coefficient is a percentage of 150: 100 → 150, 85 → 127.5, shown as 128, and 60 → 90.
  EXPECT_EQ(r.out, "分段系数：100 85 60\n语文：150 128 90\n");
  r = Run({"bands", "totals", "150", "100"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "总分分段分数：150 100\n");

  // The refusals are: equal coefficients, which are not strictly falling; a single coefficient;
  // and a total band of 151, above the 150 full mark.
  const QList<QPair<QStringList, QString>> refused = {
      {{"bands", "coefficients", "100", "100"}, "分段系数只能由大到小输入！"},
      {{"bands", "coefficients", "100"}, "至少要设置两个分段系数才能分段！"},
      {{"bands", "totals", "151", "100"}, "分段分数最大不能大于总分：150分，"},
  };
  for (const auto& [args, message] : refused) {
    r = Run(args);
    EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(message)) << r.err.toStdString();
  }
  // A refused list leaves the stored one as it was.
  auto store = Store::Open(store_, "vorbintu");
  EXPECT_EQ(store->Scalar("SELECT group_concat(分段系数, ' ') FROM Fdxsb").toString(), "100 85 60");
  EXPECT_EQ(store->Scalar("SELECT group_concat(分段分数, ' ') FROM Zffdfsb").toString(), "150 100");
  // An unknown band kind is a usage error, not a refusal.
  EXPECT_EQ(Run({"bands", "widths", "1", "2"}).code, 2);
}

TEST_F(AnalysisCli, AnalyseRunsTheChosenStagesWithTheirTimes) {
  ASSERT_EQ(Run({"bands", "totals", "150", "100"}).code, 0);
  auto r = Run({"analyse", "--basis", "参考人数", "--items", "area,total-bands,total-ranks"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // The interactive question is answered 否 and echoed to stdout, so the total stages still run.
  EXPECT_TRUE(r.out.contains(
      "计算总分和总分排名比较费时（现在一般只要几秒钟），如不需要可以不选，你要取消选择吗？ → 否"))
      << r.out.toStdString();
  // One progress line per stage on the error stream.
  EXPECT_TRUE(r.err.contains("[1] area  系统正统计整个片内各科两率一分，请稍候！......"))
      << r.err.toStdString();
  // Stages keep their place in the full list: total-ranks is [9] even though only three stages
  // ran.
  EXPECT_TRUE(r.err.contains("[9] total-ranks"));
  EXPECT_FALSE(r.err.contains("[2] schools"));
  // Progress goes only to stderr, never to stdout.
  EXPECT_FALSE(r.out.contains("[1] area"));
  EXPECT_TRUE(r.out.contains("已经按你设置的项目，所有分析统计全部完成！"));
  auto store = Store::Open(store_, "vorbintu");
  // 449.5 / 4 = 112.375 → 112.38; 2 of 4 excellent (150, 120); 3 of 4 passing.
  EXPECT_EQ(store->Scalar("SELECT printf('%.2f %.2f %.2f', 平均分, 优秀率, 及格率) FROM Pllyfb")
                .toString(),
            "112.38 50.00 75.00");
  // 89.5 counts as 90 in the total (half to even) and ties with it.
  EXPECT_EQ(store->Scalar("SELECT group_concat(片名次, ' ') FROM Zfmcb").toString(), "1 2 3 3");
  // The 150—100 band, both ends included, counts 150 and 120; 90 and the 89.5 scored as 90 fall
  // below it.
  EXPECT_EQ(store->Scalar("SELECT 含150—100含 FROM XZffdfstjb").toInt(), 2);
}

TEST_F(AnalysisCli, QuietRunPrintsNoProgress) {
  auto r = Run({"analyse", "--quiet", "--items", "area,schools"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains("[1] area")) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("已经按你设置的项目，所有分析统计全部完成！"));
}

TEST_F(AnalysisCli, RefusedChecksAndBadOptionsExitNonZero) {
  {
    auto store = Store::Open(store_, "vorbintu");
    store->Exec("UPDATE Bjxxb SET 参评人数 = 3");  // 4 present > 3 assessed
  }
  auto r = Run({"analyse", "--all"});
  EXPECT_EQ(r.code, 1);
  // --all includes band stages, and no coefficients were set in this test.
  EXPECT_TRUE(r.out.contains("你没进行分段系数设置！")) << r.out.toStdString();
  r = Run({"analyse", "--items", "area,schools"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.out.contains("有班级的考考人数大于参评人数或参评人数大于学生基数！"))
      << r.out.toStdString();
  // analyse with neither --items nor --all is a usage error, as are an unknown item and an unknown
  // basis.
  EXPECT_EQ(Run({"analyse"}).code, 2);
  EXPECT_EQ(Run({"analyse", "--items", "area,nothing"}).code, 2);
  EXPECT_EQ(Run({"analyse", "--basis", "人数", "--all"}).code, 2);
}

}  // namespace
}  // namespace kv::test
