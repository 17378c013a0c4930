/*
 * Runs the CLI's chart command on the chart fixture's store. It must write PNG, SVG and PDF
 * without a display and honour --width and --height. Bad input must be named on stderr with exit 1
 * (refused) or 2 (usage), leaving no file behind. An existing file is replaced only with --force.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "charts/chart_fixture.h"
#include "cli/cli_test_support.h"

namespace kv::test {
namespace {

class ChartCli : public ChartFixture {
 protected:
  CliResult Chart(const QStringList& args) {
    // Uses the fixture's store path and key, so the CLI reads the tables Analyse filled
    // in-process.
    return RunCli(QStringList{"--store", StorePath(), "--key", kTestKey, "chart"} + args);
  }
};

TEST_F(ChartCli, WritesEachFormatWithoutADisplay) {
  Analyse();
  const QString png = TempPath("d.png");
  auto r = Chart({"distribution", png, "--subject", "语文", "--school", "一中", "--class", "2"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // Without --width and --height the image has the 1200×750 default.
  EXPECT_EQ(QImage(png).size(), QSize(1200, 750));

  const QString small = TempPath("p.png");
  r = Chart({"profile", small, "--school", "二中", "--width", "800", "--height", "500"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(QImage(small).size(), QSize(800, 500));

  struct Case {
    QString kind;
    QString name;
    QByteArray start;
  };
  for (const Case& c : {Case{"schools", "s.svg", "<?xml"}, Case{"boxplot", "b.pdf", "%PDF"}}) {
    r = Chart({c.kind, TempPath(c.name)});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile f(TempPath(c.name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith(c.start)) << c.name.toStdString();
  }
}

TEST_F(ChartCli, BadInputIsNamedAndNothingIsWritten) {
  struct Case {
    bool analysed;
    QStringList args;
    int code;
    QString message;
  };
  const QString target = TempPath("x.png");
  // Only the first case runs before Analyse, so it meets an empty store. The --force case aims at
  // the store file itself and is still refused, with the store path named.
  const Case cases[] = {
      {false, {"schools", target}, 1, "请先进行数据分析"},
      {true, {"schools", target, "--subject", "物理"}, 1, "科目“物理”不存在。"},
      {true, {"distribution", target, "--school", "九中"}, 1, "学校“九中”不存在。"},
      {true, {"profile", target, "--school", "一中", "--class", "7"}, 1, "学校“一中”没有班级“7”。"},
      {true,
       {"boxplot", TempPath("无此文件夹/x.png")},
       1,
       "无法保存文件“" + TempPath("无此文件夹/x.png") + "”"},
      {true, {"boxplot", StorePath(), "--force"}, 1, StorePath()},
      {true, {"boxplot", TempPath("x.gif")}, 1, "只能保存为 .png、.svg 或 .pdf 文件。"},
      {true, {"pie", target}, 2, "pie"},
      {true, {"schools", target, "--width"}, 2, "usage"},
      {true, {"schools", target, "--width", "wide", "--height", "10"}, 2, "usage"},
  };
  bool analysed = false;
  for (const Case& c : cases) {
    // Analyse runs once, before the first case that needs it, and its tables serve every later
    // case.
    if (c.analysed && !analysed) {
      Analyse();
      analysed = true;
    }
    const CliResult r = Chart(c.args);
    EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    // No case may create the shared target, whatever its failure.
    EXPECT_FALSE(QFileInfo::exists(target));
  }
}

TEST_F(ChartCli, AnExistingFileIsReplacedOnlyWithForce) {
  Analyse();
  const QString path = TempPath("old.svg");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  // Without --force an existing file is refused by name and keeps its old bytes.
  auto r = Chart({"schools", path});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("文件已经存在：") + path)) << r.err.toStdString();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("old"));
  f.close();

  r = Chart({"schools", path, "--force"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().startsWith("<?xml"));
}

}  // namespace
}  // namespace kv::test
