/*
 * Runs the command-line query subcommand against the ranked exam data that QueryFixture provides,
 * and checks both its tab-separated output and its refusals. The Query helper puts the fixture's
 * store path and test key in front of every call, so each case lists only the item name and its
 * filters. Results with data go to standard output, header line first. Refusals and missing data
 * leave standard output empty and explain themselves on standard error with exit code 1, while
 * malformed calls exit 2 with the usage text.
 */
#include <gtest/gtest.h>

#include "cli/cli_test_support.h"
#include "query/query_fixture.h"

namespace kv::test {
namespace {

class QueryCli : public QueryFixture {
 protected:
  CliResult Query(const QStringList& args) {
    return RunCli(QStringList{"--store", StorePath(), "--key", kTestKey, "query"} + args);
  }
};

TEST_F(QueryCli, PrintsTheItemsRowsWithTheHeader) {
  // Fills the total-ranking results that the second and third queries read; without it those items
  // report no data, as the refusal case marked in the next test shows.
  RankTotals();
  auto r = Query({"班级两率一分", "--subject", "语文"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith("序号\t学校\t科目\t任课教师\t班级\t"));
  // The row with 序号 2 comes before the one with 1, so the output is not sorted by that column; the
  // empty fourth field is the teacher column left blank.
  EXPECT_TRUE(lines[1].startsWith("2\t一中\t语文\t\t3\t"));
  EXPECT_TRUE(lines[2].startsWith("1\t一中\t语文\t\t1\t"));

  r = Query({"个人总分名次", "--school", "一中", "--class", "3"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  lines = r.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[1].startsWith("一中\t3\t002\t乙\t"));

  // A school name holding an apostrophe must reach the filter intact and still match its one row.
  r = Query({"校总分生均分", "--school", "育'才"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // Only the average and its rank are filled, so the three count columns print as empty fields
  // between tabs.
  EXPECT_EQ(r.out,
            "学校\t学生基数\t参评人数\t参考人数\t总分平均分\t平均分排名\n育'才\t\t\t\t150\t3\n");
}

TEST_F(QueryCli, RefusalsAndNoDataGoToErrorOutput) {
  struct Case {
    QStringList args;
    int code;
    QString err;
  };
  const QList<Case> cases{
      {{"学校两率一分"}, 1, "请选择科目！\n"},
      {{"学生单科排名", "--subject", "全部"}, 1, "请选择具体科目后再查询！\n"},
      {{"学生单科排名", "--subject", "数学"}, 1, "没有数据！\n"},
      {{"校总分生均分"}, 1, "没有数据！\n"},  // the total ranking never ran
      {{"别的项目"}, 2, {}},
      {{"个人总分名次", "--school"}, 2, {}},
      {{}, 2, {}},
  };
  for (const Case& c : cases) {
    const auto r = Query(c.args);
    EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << c.args.join(' ').toStdString();
    // Code 1 is a refusal with a fixed message, compared in full; code 2 is a malformed call,
    // checked only for the usage text.
    if (c.code == 1) {
      EXPECT_EQ(r.err, c.err) << c.args.join(' ').toStdString();
    } else {
      EXPECT_TRUE(r.err.contains("query ITEM")) << c.args.join(' ').toStdString();
    }
  }
}

}  // namespace
}  // namespace kv::test
