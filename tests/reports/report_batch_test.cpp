/*
 * Tests turning data into file names and planning and writing batches of PDF reports from the
 * report fixture's store. PlanReports turns the store's scopes into jobs with relative paths.
 * WriteReports writes those jobs into a folder, reports progress, skips files that already exist,
 * and stops when cancelled. Faulty file operations and the store's own path check that a failure
 * leaves no partial file and never harms the store.
 */
#include <QDir>
#include <QDirIterator>
#include <cerrno>

#include "reports/report_fixture.h"
#include "support/faulty_file_ops.h"

namespace kv::test {
namespace {

// Path separators and the characters reserved in file names become "_". Names that are empty or
// made of dots alone become "_". Leading dots and surrounding spaces and dots are removed, so no
// name can climb out of the folder or be hidden.
TEST(SafeFileNameTest, DataNeverLeavesTheFolder) {
  const struct {
    const char* name;
    const char* safe;
  } cases[] = {
      {"一中", "一中"},
      {"../一中", "_一中"},
      {"..", "_"},
      {".", "_"},
      {"", "_"},
      {"a/b\\c", "a_b_c"},
      {"初三(1)班", "初三(1)班"},
      {"x:*?\"<>|y", "x_______y"},
      {"tab\there", "tab_here"},
      {" 一中. ", "一中"},
      {".hidden", "hidden"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SafeFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.safe)) << c.name;
  }
  // 200 copies of a three-byte UTF-8 character make 600 bytes; the result must be cut to at most
  // 180 bytes and must not be left empty.
  const QString longName(200, QChar(0x4e2d));  // 600 bytes of UTF-8
  EXPECT_LE(SafeFileName(longName).toUtf8().size(), 180);
  EXPECT_FALSE(SafeFileName(longName).isEmpty());
}

class ReportBatchTest : public ReportFixture {
 protected:
  // Lists every file below the folder, including hidden ones so that leftover temporary files are
  // found, as sorted relative paths.
  QStringList FilesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
  }
};

// One job per scope, in a fixed order: the area report first, then each school, each class, each
// teacher by school and subject, and the report cards per class, which makes 18 jobs in all.
TEST_F(ReportBatchTest, PlanNamesOneFilePerScope) {
  const ReportSource source(store());
  QStringList paths;
  for (const ReportJob& job : PlanReports(source, AllReportKinds())) paths << job.relativePath;
  const QStringList expected{"全片报告.pdf",
                             "学校/一中.pdf",
                             "学校/二中.pdf",
                             "班级/一中-1.pdf",
                             "班级/一中-2.pdf",
                             "班级/二中-1.pdf",
                             "班级/二中-2.pdf",
                             "教师/一中-语文-张老师.pdf",
                             "教师/一中-数学-李老师.pdf",
                             "教师/一中-数学-赵老师.pdf",
                             "教师/一中-英语-王老师.pdf",
                             "教师/二中-语文-刘老师.pdf",
                             "教师/二中-数学-陈老师.pdf",
                             "教师/二中-英语-杨老师.pdf",
                             "成绩单/一中-1.pdf",
                             "成绩单/一中-2.pdf",
                             "成绩单/二中-1.pdf",
                             "成绩单/二中-2.pdf"};
  EXPECT_EQ(paths, expected);

  // Filtering by kinds and by school keeps only 二中's school report and its two classes. A school
  // that does not exist stops the plan with a ReportError that names it.
  paths.clear();
  for (const ReportJob& job :
       PlanReports(source, {ReportKind::School, ReportKind::Class}, {QStringLiteral("二中")}))
    paths << job.relativePath;
  EXPECT_EQ(paths, (QStringList{"学校/二中.pdf", "班级/二中-1.pdf", "班级/二中-2.pdf"}));

  try {
    PlanReports(source, AllReportKinds(), {QStringLiteral("三中")});
    FAIL();
  } catch (const ReportError& e) {
    EXPECT_TRUE(e.text().contains(QStringLiteral("三中")));
  }
}

// A first run writes one PDF per job and calls the progress callback once per job. The second run
// with the same options writes nothing and counts every job as skipped because the files already
// exist.
TEST_F(ReportBatchTest, WritesEveryReportAndSkipsExistingOnes) {
  const ReportSource source(store());
  const std::vector<ReportJob> jobs = PlanReports(source, AllReportKinds());
  const QString folder = TempPath("out");
  QDir().mkpath(folder);
  BatchOptions options;
  options.folder = folder;
  options.storePath = StorePath();
  int calls = 0;
  options.progress = [&](int done, int total, const QString&) {
    ++calls;
    EXPECT_LE(done, total);
  };
  BatchResult result = WriteReports(source, jobs, options, Charts());
  EXPECT_EQ(result.written, int(jobs.size()));
  EXPECT_EQ(calls, int(jobs.size()));
  QStringList expected;
  for (const ReportJob& job : jobs) expected << job.relativePath;
  expected.sort();
  EXPECT_EQ(FilesBelow(folder), expected);
  for (const QString& f : expected) {
    QFile file(QDir(folder).filePath(f));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each file must start with the PDF signature.
    EXPECT_TRUE(file.read(5) == "%PDF-") << f.toStdString();
  }

  result = WriteReports(source, jobs, options, Charts());
  EXPECT_EQ(result.written, 0);
  EXPECT_EQ(result.skipped, int(jobs.size()));
}

// A cancel leaves the finished files and no partial one.
TEST_F(ReportBatchTest, CancelLeavesOnlyFinishedFiles) {
  const ReportSource source(store());
  const std::vector<ReportJob> jobs = PlanReports(source, AllReportKinds());
  const QString folder = TempPath("out");
  QDir().mkpath(folder);
  BatchOptions options;
  options.folder = folder;
  int asked = 0;
  // The callback returns true from its fifth call on, so the batch stops part way through.
  options.cancelled = [&] { return ++asked > 4; };
  const BatchResult result = WriteReports(source, jobs, options, Charts());
  EXPECT_TRUE(result.cancelled);
  const QStringList files = FilesBelow(folder);
  // Every file on disk is a finished .pdf counted in written; no temporary file is left.
  EXPECT_EQ(files.size(), result.written);
  EXPECT_LT(result.written, int(jobs.size()));
  for (const QString& f : files) EXPECT_TRUE(f.endsWith(QLatin1String(".pdf"))) << f.toStdString();
}

// A full disk names the file and leaves no partial file.
TEST_F(ReportBatchTest, FullDiskNamesTheFileAndLeavesNoPartialFile) {
  const ReportSource source(store());
  const std::vector<ReportJob> jobs = PlanReports(source, {ReportKind::School});
  const QString folder = TempPath("out");
  QDir().mkpath(folder);
  BatchOptions options;
  options.folder = folder;
  // Makes a file write fail with ENOSPC while the school reports are written.
  FaultyFileOps ops(FaultyFileOps::Op::Write, 1, ENOSPC);
  try {
    WriteReports(source, jobs, options, Charts(), ops);
    FAIL() << "a full disk went unnoticed";
  } catch (const StoreError& e) {
    // The StoreError names the PDF and speaks of the disk (磁盘).
    EXPECT_TRUE(e.text().contains(QStringLiteral(".pdf"))) << e.text().toStdString();
    EXPECT_TRUE(e.text().contains(QStringLiteral("磁盘"))) << e.text().toStdString();
  }
  // No file bearing the temporary-file marker may remain after the failure.
  for (const QString& f : FilesBelow(folder)) {
    EXPECT_FALSE(f.contains(QStringLiteral("kevomar-tmp"))) << f.toStdString();
  }
}

// Writing a report to the store file or to its journal throws StoreError, and the store can still
// be opened with the test key afterwards.
TEST_F(ReportBatchTest, TheStoreItselfIsNeverATarget) {
  const ReportSource source(store());
  for (const QString& target : {StorePath(), StorePath() + QStringLiteral("-journal")}) {
    EXPECT_THROW(WriteReport(AreaReport(source, {}), target, StorePath()), StoreError)
        << target.toStdString();
  }
  EXPECT_TRUE(Store::CanOpen(StorePath(), kTestKey));
}

}  // namespace
}  // namespace kv::test
