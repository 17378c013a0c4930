/*
 * Checks what CLI commands refuse and what a refusal leaves. Subjects with a zero full mark, a
 * character unusable in file names or a duplicate name are refused, and the table and subject
 * listings stay the same. Users of unknown type are refused, and password hashes never appear in
 * show or export output. An unknown subject in a query is named, and an export into a read-only
 * folder is reported in words. SetUp creates the store and commits 语文 worth 120 for every test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cli/cli_test_support.h"

namespace kv::test {
namespace {

// What the commands refuse, and what a refusal leaves.
class CommandRefusalsCli : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run({"init"}).code, 0);
    ASSERT_EQ(Run({"subjects", "add", "语文", "120"}).code, 0);
    ASSERT_EQ(Run({"subjects", "commit"}).code, 0);
  }
  CliResult Run(const QStringList& args, const QByteArray& input = {}) {
    return RunCli(QStringList{"--store", dir_.filePath("data.dat")} + args, input);
  }
  QTemporaryDir dir_;
};

TEST_F(CommandRefusalsCli, RefusedSubjectsLeaveTheStoreAsItWas) {
  // Listings taken before the refusals, to compare against after each one.
  const QString tables = Run({"tables"}).out;
  const QString subjects = Run({"subjects"}).out;
  struct Case {
    QStringList args;
    QString says;
  };
  const QList<Case> cases = {
      {{"subjects", "add", "数学", "0"}, "科目满分不能为 0！"},
      {{"subjects", "add", "数/", "100"}, "不能用在工作表名或文件名中的字符"},
      {{"subjects", "add", "语文", "100"}, "科目名称不能重复！"},
  };
  for (const Case& c : cases) {
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.code, 1) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    EXPECT_EQ(Run({"tables"}).out, tables);
    EXPECT_EQ(Run({"subjects"}).out, subjects);
  }
}

TEST_F(CommandRefusalsCli, UsersOfUnknownTypesAreRefusedAndHashesNeverListed) {
  CliResult r = Run({"add-user", "bob", "guest"}, "secret-1\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("用户类型只能是 sys、admin、user")) << r.err.toStdString();
  r = Run({"add-user", "bob", "user"}, "secret-1\n");
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QStringList lines = Run({"show", "Yhb"}).out.split('\n', Qt::SkipEmptyParts);
  // The header line plus the two accounts, admin and bob.
  ASSERT_EQ(lines.size(), 3);
  const int column = lines[0].split('\t').indexOf("用户密码");
  ASSERT_GE(column, 0);
  // Every account row shows an empty password field.
  for (int i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].split('\t')[column], "");
  const QString book = dir_.filePath("yhb.xlsx");
  ASSERT_EQ(Run({"export", "Yhb", book}).code, 0);
  QFile f(book);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Checks that the exported file contains no argon2 hash marker.
  EXPECT_FALSE(f.readAll().contains("$argon2"));
}

TEST_F(CommandRefusalsCli, AnUnknownSubjectIsNamed) {
  const CliResult r = Run({"query", "borderline", "--subject", "物理"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, QStringLiteral("没有名为“物理”的科目。\n"));
}

TEST_F(CommandRefusalsCli, ExportIntoAFolderThatCannotBeWrittenIsToldInWords) {
  QTemporaryDir out;
  // Owner keeps read and execute but loses write on the folder.
  QFile::setPermissions(out.path(), QFile::ReadOwner | QFile::ExeOwner);
  // Write access is tested directly, because a root user can write despite the permissions.
  const bool writable = ::access(QFile::encodeName(out.path()).constData(), W_OK) == 0;
  const CliResult r = Run({"export", "Kmszb", out.filePath("k.xlsx")});
  // Write access is restored before any assertion, so QTemporaryDir can still delete the folder.
  QFile::setPermissions(out.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (writable) GTEST_SKIP() << "this user (root) writes into a read-only folder";
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("没有写入权限")) << r.err.toStdString();
}

}  // namespace
}  // namespace kv::test
