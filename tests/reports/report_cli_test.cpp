/*
 * Runs the command line's report command against the report fixture's store and checks exit codes,
 * messages and files. Success gives 0, refused data such as unknown names, stale results or
 * existing targets gives 1, and malformed use such as an unknown kind or a target that is not .pdf
 * gives 2. Single-kind reports write one target; "all" writes a folder tree and reports how many
 * files it made.
 */
#include <QDir>
#include <QFileInfo>

#include "cli/cli_test_support.h"
#include "reports/report_fixture.h"

namespace kv::test {
namespace {

class ReportCliTest : public ReportFixture {
 protected:
  // Puts the store path and key before the report command, so each test passes only its subcommand
  // and arguments.
  CliResult Report(const QStringList& args) {
    return RunCli(QStringList{"--store", StorePath(), "--key", kTestKey, "report"} + args);
  }
};

TEST_F(ReportCliTest, WritesEachKind) {
  const struct {
    QStringList args;
    const char* file;
  } cases[] = {
      {{"area"}, "area.pdf"},
      {{"school", "--school", "一中"}, "school.pdf"},
      {{"class", "--school", "一中", "--class", "2"}, "class.pdf"},
      {{"teacher", "--school", "二中", "--subject", "英语", "--teacher", "杨老师"}, "teacher.pdf"},
      {{"cards", "--school", "二中", "--class", "1", "--no-ranks"}, "cards.pdf"},
  };
  // Each kind must exit with 0 and write a PDF with at least one page; the error output is shown
  // when one fails.
  for (const auto& c : cases) {
    const QString target = TempPath(QString::fromLatin1(c.file));
    const CliResult r = Report(c.args + QStringList{target});
    ASSERT_EQ(r.code, 0) << c.file << ": " << r.err.toStdString();
    EXPECT_GE(PageCount(target), 1) << c.file;
  }
  // 等级 instead of ranks on the cards.
  EXPECT_TRUE(PageText(TempPath("cards.pdf"), 1).contains(QStringLiteral("等级")));
}

// No case may create x.pdf, including cases that fail after the arguments have been read; every
// message must name the bad value or option.
TEST_F(ReportCliTest, BadInputIsNamedAndNothingIsWritten) {
  const QString target = TempPath("x.pdf");
  const struct {
    QStringList args;
    int code;
    const char* message;
  } cases[] = {
      {{"school", "--school", "三中", target}, 1, "学校“三中”不存在。"},
      {{"class", "--school", "一中", "--class", "9", target}, 1, "学校“一中”没有班级“9”。"},
      {{"teacher", "--school", "一中", "--subject", "物理", "--teacher", "张老师", target},
       1,
       "科目“物理”不存在。"},
      {{"teacher", "--school", "一中", "--subject", "语文", "--teacher", "钱老师", target},
       1,
       "钱老师"},
      {{"cards", "--school", "一中", target}, 1, "--class"},
      {{"area", TempPath("x.txt")}, 2, ".pdf"},
      {{"poster", target}, 2, "poster"},
      {{"all", TempPath("out"), "--kinds", "area,poster"}, 2, "poster"},
      {{"all", TempPath("none"), "--kinds", "area"}, 1, "none"},
  };
  for (const auto& c : cases) {
    const CliResult r = Report(c.args);
    EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message)))
        << c.args.join(' ').toStdString() << "\n"
        << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
  }
}

// The store itself is refused as a target and stays readable. An existing PDF is refused with a
// hint to use --force, and --force overwrites it.
TEST_F(ReportCliTest, TheStoreAndExistingFilesAreKept) {
  CliResult r = Report({"area", StorePath()});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Store::CanOpen(StorePath(), kTestKey));

  const QString target = TempPath("area.pdf");
  ASSERT_EQ(Report({"area", target}).code, 0);
  r = Report({"area", target});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("--force"));
  EXPECT_EQ(Report({"area", target, "--force"}).code, 0);
}

// A score row added after the fixture's data makes the results stale, so the report is refused
// with the message 请先进行数据分析 and no file is written.
TEST_F(ReportCliTest, StaleResultsAreRefused) {
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文"}, {{"一中", "2", "9999", "新生", 100}});
  const CliResult r = Report({"area", TempPath("area.pdf")});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("请先进行数据分析")));
  EXPECT_FALSE(QFileInfo::exists(TempPath("area.pdf")));
}

TEST_F(ReportCliTest, AllWritesTheChosenKindsAndSchools) {
  const QString folder = TempPath("out");
  QDir().mkpath(folder);
  CliResult r = Report({"all", folder, "--kinds", "area,school,cards", "--quiet"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // The area report, two school reports and four report cards make 7.
  EXPECT_TRUE(r.out.contains(QStringLiteral("已生成 7 份报告"))) << r.out.toStdString();
  for (const char* f : {"全片报告.pdf", "学校/一中.pdf", "学校/二中.pdf", "成绩单/一中-1.pdf",
                        "成绩单/二中-2.pdf"}) {
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QString::fromUtf8(f)))) << f;
  }
  // Only 二中's two class reports are written, so no file appears for 一中.
  r = Report({"all", folder, "--kinds", "class", "--schools", "二中"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("已生成 2 份报告"))) << r.out.toStdString();
  EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("班级/一中-1.pdf")));
}

}  // namespace
}  // namespace kv::test
