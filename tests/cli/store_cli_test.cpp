/*
 * Drives the command-line tool's store commands end to end in a temporary folder. init creates the
 * store, tables lists table names one per line, and show prints a table as tab-separated text.
 * init runs first in each test, since the other commands are run against the file it creates. The
 * store file is checked not to be plain SQLite, the listing for its full count, and show for
 * withholding the password hash. Failures must exit non-zero with a reason on standard error, and
 * the key must fall back on the settings file beside the store.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "cli/cli_test_support.h"

namespace kv::test {
namespace {

TEST(StoreCli, InitTablesAndShow) {
  QTemporaryDir dir;
  const QString store = dir.filePath("data.dat");
  auto r = RunCli({"--store", store, "init"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  QFile f(store);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // An unencrypted SQLite file opens with this 16-byte header, so its absence shows the store is
  // not written as plain SQLite.
  EXPECT_FALSE(f.read(16).startsWith("SQLite format 3"));

  r = RunCli({"--store", store, "tables"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.out.startsWith("Yhb\nKmszb\nBBjxxb\n"));
  // The fifteen base tables, then the six of the exam archive that every opened store gains.
  EXPECT_EQ(r.out.count('\n'), 21);
  EXPECT_TRUE(r.out.endsWith("ArchivedSetting\nCurrentExam\n")) << r.out.toStdString();

  r = RunCli({"--store", store, "show", "Yhb"});
  EXPECT_EQ(r.code, 0);
  const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "用户ID\t用户名称\t用户密码\t用户类型\t密码保存");
  const QStringList row = lines[1].split('\t');
  // The freshly initialised store holds exactly one user row, the admin with ID 1.
  EXPECT_EQ(row[0], "1");
  EXPECT_EQ(row[1], "admin");
  EXPECT_EQ(row[2], "");  // the password hash never leaves the store
  EXPECT_FALSE(r.out.contains("$argon2"));
  EXPECT_FALSE(r.out.contains("pelto"));
  EXPECT_EQ(row[3], "sys");
  EXPECT_EQ(row[4], "");
}

TEST(StoreCli, EveryFailureSaysWhyAndExitsNonZero) {
  QTemporaryDir dir;
  const QString store = dir.filePath("data.dat");
  ASSERT_EQ(RunCli({"--store", store, "init"}).code, 0);
  struct Case {
    QStringList args;
    QString says;
  };
  const Case cases[] = {
      {{"--store", store, "init"}, "已经存在"},
      {{"--store", store, "--key", "wrong", "tables"}, "密码不正确"},
      {{"--store", dir.filePath("none.dat"), "tables"}, "找不到数据库文件"},
      {{"--store", store, "show", "yhb"}, "no such table"},
      {{"--store", store, "show"}, "usage"},
      {{"--store", store, "nonsense"}, "unknown command"},
      {{"--bogus"}, "unknown"},
  };
  for (const auto& c : cases) {
    const auto r = RunCli(c.args);
    EXPECT_NE(r.code, 0) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.says))
        << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
  }
}

TEST(StoreCli, KeyComesFromTheSettingBesideTheStore) {
  QTemporaryDir dir;
  const QString store = dir.filePath("data.dat");
  QFile ini(dir.filePath("kevomar.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // The ini names a key of its own, so init and the plain tables call can only succeed if they
  // read it from the file beside the store.
  ini.write("[store]\nkey=another\n");
  ini.close();
  ASSERT_EQ(RunCli({"--store", store, "init"}).code, 0);
  EXPECT_EQ(RunCli({"--store", store, "tables"}).code, 0);
  // An explicit --key overrides the setting: a different key fails, while the same key as the ini
  // passes.
  EXPECT_NE(RunCli({"--store", store, "--key", "vorbintu", "tables"}).code, 0);
  EXPECT_EQ(RunCli({"--store", store, "--key", "another", "tables"}).code, 0);
}

}  // namespace
}  // namespace kv::test
