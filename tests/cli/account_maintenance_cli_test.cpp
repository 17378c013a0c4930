/*
 * Runs the CLI against a fresh store in a temporary folder to check the account commands (users,
 * add-user, passwd) and store upkeep (backup, reset, restore, compact). Each test's SetUp runs
 * init first. Exit code 0 means success and 1 a refusal with a message on stderr. Code 2 is seen
 * where the command line itself is incomplete, such as add-user without a type or reset without
 * --yes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "cli/cli_test_support.h"

namespace kv::test {
namespace {

class AccountMaintenanceCli : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Run({"init"}).code, 0); }
  CliResult Run(QStringList args, const QByteArray& input = {}) {
    return RunCli(QStringList{"--store", store_} + args, input);
  }
  QTemporaryDir dir_;
  // Members are initialised in declaration order, so dir_ exists before its path is taken here.
  QString store_ = dir_.filePath("data.dat");
};

TEST_F(AccountMaintenanceCli, UsersAddUserAndPasswd) {
  // The password is read from standard input as one line.
  auto r = Run({"add-user", "lk01", "user"}, "secret\n");
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  r = Run({"users"});
  ASSERT_EQ(r.code, 0);
  // The password column shows an empty field even though lk01 has a password.
  EXPECT_EQ(r.out, "用户ID\t用户名称\t用户类型\t密码保存\n1\tadmin\tsys\t\n3\tlk01\tuser\t\n");
  EXPECT_FALSE(r.out.contains("argon2"));

  r = Run({"passwd", "lk01"}, "other\n");
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  const QList<std::tuple<QStringList, QByteArray, int>> refused = {
      {{"add-user", "abcdefg", "user"}, "p\n", 1},  // name too long
      {{"add-user", "lk02", "user"}, "", 1},        // no password
      {{"passwd", "nobody"}, "x\n", 1},
      {{"add-user", "lk02"}, "p\n", 2},
  };
  for (const auto& [args, input, code] : refused) {
    r = Run(args, input);
    EXPECT_EQ(r.code, code) << args.join(' ').toStdString();
    EXPECT_FALSE(r.err.isEmpty());
  }
}

TEST_F(AccountMaintenanceCli, BackupRestoreCompactReset) {
  const QString backup = dir_.filePath("backup.dat");
  auto r = Run({"backup", backup});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "数据库备份成功！\n");
  // A backup onto the store file itself is refused.
  r = Run({"backup", store_});
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(r.err.isEmpty());

  r = Run({"reset"});
  EXPECT_EQ(r.code, 2);
  r = Run({"reset", "--yes"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(Run({"users"}).out, "用户ID\t用户名称\t用户类型\t密码保存\n");
  EXPECT_EQ(Run({"tables"}).out.count('\n'), 21);  // with the (kept, empty) archive tables

  const QString junk = dir_.filePath("junk.dat");
  QFile f(junk);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("junk");
  f.close();
  r = Run({"restore", junk});
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(r.err.isEmpty());
  r = Run({"restore", backup});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(Run({"users"}).out.contains("admin"));

  // A store that no longer opens can still be restored.
  ASSERT_TRUE(QFile::remove(store_));
  ASSERT_TRUE(QFile::copy(junk, store_));
  EXPECT_EQ(Run({"users"}).code, 1);
  r = Run({"restore", backup});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(Run({"users"}).out.contains("admin"));

  const QString compact = dir_.filePath("Data.dat");
  // The compacted copy is written to a new file and opens without --key, but opening it with a
  // wrong key fails.
  r = Run({"compact", compact});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  r = RunCli({"--store", compact, "users"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.out.contains("admin"));
  r = RunCli({"--store", compact, "--key", "wrong", "users"});
  EXPECT_EQ(r.code, 1);
  // Compacting onto the store's own path is refused.
  EXPECT_EQ(Run({"compact", store_}).code, 1);
}

}  // namespace
}  // namespace kv::test
