#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cli/cli_test_support.h"

namespace kv::test {
namespace {

QString Fixture(const QString& name) {
  return QDir(qEnvironmentVariable("KV_TEST_SOURCE_DIR"))
      .filePath(QStringLiteral("tests/fixtures/") + name);
}

class ExcelCli : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = dir_.filePath("data.dat");
    ASSERT_EQ(Run({"init"}).code, 0);
    ASSERT_EQ(Run({"subjects", "add", "语文", "120"}).code, 0);
    ASSERT_EQ(Run({"subjects", "add", "数学", "150"}).code, 0);
    ASSERT_EQ(Run({"subjects", "commit"}).code, 0);
  }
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
  auto r = Run({"import", "Kmszb", book, "--sheet", "科目设置表"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.out.contains("原表中已有数据！")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("→ 取消"));
  r = Run({"import", "Kmszb", book, "--sheet", "科目设置表", "--replace"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("本次共导入2条数据！"));
  r = Run({"import", "Fszb", Fixture("sample.xls"), "--sheet", "分数录入表"});
  EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("本次共导入4条数据！"));
  r = Run({"import", "Fszb", book, "--sheet", "分数录入表", "--append"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(Run({"show", "Fszb"}).out.count('\n'), 1 + 8);
}

TEST_F(ExcelCli, ImportFailuresExitNonZeroWithTheirMessages) {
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
  for (const auto& c : cases) {
    const auto r = Run(c.args);
    EXPECT_NE(r.code, 0) << c.args.join(' ').toStdString();
    EXPECT_TRUE((c.onErr ? r.err : r.out).contains(c.says))
        << c.args.join(' ').toStdString() << r.out.toStdString() << r.err.toStdString();
  }
}

TEST_F(ExcelCli, ExportedScoresImportBackUnchanged) {
  ASSERT_EQ(Run({"import", "Fszb", Fixture("sample.xlsx"), "--sheet", "分数录入表"}).code, 0);
  const QString before = Run({"show", "Fszb"}).out;
  const QString out = dir_.filePath("分数总表.xlsx");
  auto r = Run({"export", "Fszb", out});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(QFile::exists(out));
  r = Run({"import", "Fszb", out, "--replace"});
  EXPECT_EQ(r.code, 0) << r.out.toStdString();
  EXPECT_EQ(Run({"show", "Fszb"}).out, before);
  r = Run({"export", "Xllyfb", dir_.filePath("x.xlsx")});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("没有可导出的数据！"));
}

TEST_F(ExcelCli, ExportAllAndBlank) {
  const QString folder = dir_.filePath("导出");
  auto r = Run({"export-all", folder});
  EXPECT_TRUE(r.out.contains("原始数据表中没有可导出的数据！"))
      << r.out.toStdString();  // no classes yet
  ASSERT_EQ(Run({"import", "Bjxxb", Fixture("sample.xlsx"), "--sheet", "班级信息表"}).code, 0);
  ASSERT_EQ(Run({"import", "Fszb", Fixture("sample.xlsx"), "--sheet", "分数录入表"}).code, 0);
  r = Run({"export-all", folder});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("原始数据表.xlsx"));
  EXPECT_TRUE(r.out.contains("总分相关统计表中没有可导出的数据！"));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"原始数据表.xlsx"});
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

}  // namespace
}  // namespace kv::test
