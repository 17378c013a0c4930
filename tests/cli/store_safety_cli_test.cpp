/*
 * Checks the command-line tool's guards around the store file: an exclusive lock against a second
 * writer, refusal to write any output onto the store or its companion files, --force before
 * replacing a file, a new key read twice from standard input, and where the key comes from. The
 * fixture initialises a store in a temporary folder and commits one subject before each test, so
 * tables hold data to compare. Tests take StoreLock or LockStoreForReading themselves to hold the
 * store as another program would. They then compare the store's bytes before and after to show
 * nothing was written.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cli/cli_test_support.h"
#include "store/store.h"
#include "store/store_lock.h"
#include "support/file_bytes.h"

namespace kv::test {
namespace {

class StoreSafetyCli : public ::testing::Test {
 protected:
  // Each test starts from a store with one committed subject, so Kmszb holds a row and exports
  // have something to write.
  void SetUp() override {
    ASSERT_EQ(Run({"init"}).code, 0);
    ASSERT_EQ(Run({"subjects", "add", "语文", "120"}).code, 0);
    ASSERT_EQ(Run({"subjects", "commit"}).code, 0);
  }
  // Every call goes to the same store path; input, when given, is fed to the tool's standard
  // input.
  CliResult Run(const QStringList& args, const QByteArray& input = {}) {
    return RunCli(QStringList{"--store", store_} + args, input);
  }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
  // Initialised after dir_ because members are built in declaration order; swapped, filePath would
  // run on a QTemporaryDir not yet constructed.
  QString store_ = dir_.filePath("data.dat");
};

TEST_F(StoreSafetyCli, ASecondWriterIsRefusedWhileTheStoreIsHeld) {
  // Gives restore a real file to read, so its refusal below comes from the held store.
  WriteBytes(Path("backup.dat"), "old");
  const QByteArray before = Bytes(store_);
  {
    StoreLock held(store_);  // what the running program holds
    ASSERT_TRUE(held.Acquired());
    // backup and export only read the store, yet they are refused too under this lock, while a
    // later test shows them passing beside a read lock.
    const QList<QStringList> writers = {{"reset", "--yes"},
                                        {"restore", Path("backup.dat")},
                                        {"backup", Path("other.dat")},
                                        {"subjects", "add", "数学", "150"},
                                        {"export", "Kmszb", Path("k.xlsx")}};
    for (const QStringList& args : writers) {
      const CliResult r = Run(args);
      EXPECT_EQ(r.code, 3) << args.join(' ').toStdString();
      EXPECT_EQ(r.err, QStringLiteral("数据库正被占用，请关闭正在使用它的程序后再试\n"));
    }
    // Unchanged bytes show no writer got in, and the missing other.dat shows backup stopped before
    // creating its output.
    EXPECT_EQ(Bytes(store_), before);
    EXPECT_FALSE(QFile::exists(Path("other.dat")));
    // Reading needs no lock.
    EXPECT_EQ(Run({"tables"}).code, 0);
  }
  // Once held leaves scope the lock is released and the same backup succeeds.
  EXPECT_EQ(Run({"backup", Path("other.dat")}).code, 0);
}

TEST_F(StoreSafetyCli, NothingIsWrittenOntoTheStoreOrItsFiles) {
  ASSERT_EQ(Run({"export", "Kmszb", Path("k.xlsx")}).code, 0);
  // The settings file is written before its bytes are taken, so the refused writes can be shown to
  // leave it unchanged.
  WriteBytes(Path("kevomar.ini"), "[accounts]\ndefaultPassword=pelto\n");
  const QByteArray store = Bytes(store_);
  const QByteArray ini = Bytes(Path("kevomar.ini"));
  QDir(dir_.path()).mkdir("sub");
  // Targets are the store, a path reaching it through sub/.., its journal and the settings file;
  // --force is given so the refusal comes from the target check and not from the existing-file
  // question.
  const QList<QStringList> writes = {
      {"export", "Kmszb", store_, "--force"},
      {"export", "Kmszb", dir_.path() + "/sub/../data.dat", "--force"},
      {"export", "Kmszb", store_ + "-journal", "--force"},
      {"export", "Kmszb", Path("kevomar.ini"), "--force"},
      {"blank", store_, "--force"},
      {"blank", Path("kevomar.ini"), "--force"},
      {"backup", store_, "--force"},
      {"compact", Path("kevomar.ini"), "--force"},
  };
  for (const QStringList& args : writes) {
    const CliResult r = Run(args);
    EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains("不能把正在使用的数据库文件")) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("成功")) << r.out.toStdString();
  }
  EXPECT_EQ(Bytes(store_), store);
  EXPECT_EQ(Bytes(Path("kevomar.ini")), ini);
  // The journal path must not be created either, although no file existed there.
  EXPECT_FALSE(QFile::exists(store_ + "-journal"));
}

TEST_F(StoreSafetyCli, AnExistingTargetIsReplacedOnlyWithForce) {
  // The same target is reused for each command, and each pass starts by writing a fresh "old" file
  // over it.
  const QList<QStringList> commands = {{"export", "Kmszb"}, {"blank"}, {"backup"}, {"compact"}};
  for (const QStringList& command : commands) {
    const QString target = Path("target");
    WriteBytes(target, "old");
    CliResult r = Run(command + QStringList{target});
    EXPECT_EQ(r.code, 1) << command.join(' ').toStdString();
    // Without --force the tool exits 1, names the option in its message and leaves the bytes as
    // they were.
    EXPECT_TRUE(r.err.contains("--force")) << r.err.toStdString();
    EXPECT_EQ(Bytes(target), QByteArray("old"));
    r = Run(command + QStringList{target, "--force"});
    EXPECT_EQ(r.code, 0) << command.join(' ').toStdString() << r.err.toStdString();
    EXPECT_NE(Bytes(target), QByteArray("old"));
  }
  // The one-key export skips existing workbooks unless told.
  const QString folder = Path("out");
  QDir().mkpath(folder);
  WriteBytes(folder + "/原始数据表.xlsx", "old");
  // Only the untouched bytes are checked here; export-all's exit code is not.
  Run({"export-all", folder});
  EXPECT_EQ(Bytes(folder + "/原始数据表.xlsx"), QByteArray("old"));
}

TEST_F(StoreSafetyCli, RekeyTakesTheNewKeyTwiceFromStandardInput) {
  const QByteArray before = Bytes(store_);
  // The new key comes as two lines on standard input; lines that differ are refused.
  CliResult r = Run({"rekey"}, "one\ntwo\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("两次输入的新密钥不一致"));
  // Two empty lines match but still fail, and neither failed attempt touches the store or creates
  // the settings file.
  r = Run({"rekey"}, "\n\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(Bytes(store_), before);
  EXPECT_FALSE(QFile::exists(Path("kevomar.ini")));

  r = Run({"rekey"}, "bureau-key\nbureau-key\n");
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // The settings file that now holds the key must not be readable by group or others.
  EXPECT_EQ(QFileInfo(Path("kevomar.ini")).permissions() & (QFile::ReadOther | QFile::ReadGroup),
            QFile::Permissions());
  // The settings beside the store give the new key; the old one no longer opens it.
  EXPECT_EQ(Run({"tables"}).code, 0);
  EXPECT_EQ(Run({"--key", "vorbintu", "tables"}).code, 1);
  // CanOpen tests the file with a given key directly, apart from the tool's own key lookup.
  EXPECT_FALSE(Store::CanOpen(store_, "vorbintu"));
  EXPECT_TRUE(Store::CanOpen(store_, "bureau-key"));
}

TEST_F(StoreSafetyCli, TheKeyMayComeFromTheEnvironment) {
  ASSERT_EQ(Run({"rekey"}, "bureau-key\nbureau-key\n").code, 0);
  // With the settings file gone nothing gives the tool the new key, so tables fails.
  QFile::remove(Path("kevomar.ini"));
  EXPECT_EQ(Run({"tables"}).code, 1);
  // The variable is set only around the two calls and unset before any check runs, so later tests
  // never see it.
  qputenv("KEVOMAR_KEY", "bureau-key");
  const CliResult fromEnv = Run({"tables"});
  const CliResult overridden = Run({"--key", "wrong", "tables"});
  qunsetenv("KEVOMAR_KEY");
  EXPECT_EQ(fromEnv.code, 0) << fromEnv.err.toStdString();
  EXPECT_EQ(overridden.code, 1);  // --key wins
}

TEST_F(StoreSafetyCli, RestoreReplacesTheContentOfTheOpenStore) {
  // A backup taken first, then reset, then restore must bring back the same Kmszb text.
  ASSERT_EQ(Run({"backup", Path("backup.dat")}).code, 0);
  const QString before = Run({"show", "Kmszb"}).out;
  ASSERT_EQ(Run({"reset", "--yes"}).code, 0);
  CliResult r = Run({"restore", Path("backup.dat")});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "数据库恢复成功！\n");
  EXPECT_EQ(Run({"show", "Kmszb"}).out, before);
  // Hidden files are listed too: restore leaves nothing beside the store and the backup.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"backup.dat", "data.dat"}));
}

TEST_F(StoreSafetyCli, ASecondWriterThroughALinkMeetsTheSameLock) {
  QTemporaryDir other;
  // A symbolic and a hard link reach the same file under other names in another folder; the lock
  // must follow the file, not the path.
  ASSERT_TRUE(QFile::link(store_, other.filePath("link.dat")));
  // QFile::link only makes symbolic links, so the POSIX call makes the hard link; it returns 0 on
  // success.
  ASSERT_EQ(::link(QFile::encodeName(store_).constData(),
                   QFile::encodeName(other.filePath("hard.dat")).constData()),
            0);
  const QByteArray before = Bytes(store_);
  StoreLock held(store_);
  ASSERT_TRUE(held.Acquired());
  for (const QString& path : {other.filePath("link.dat"), other.filePath("hard.dat")}) {
    const CliResult r = RunCli({"--store", path, "subjects", "add", "数学", "150"});
    EXPECT_EQ(r.code, 3) << path.toStdString();
    EXPECT_EQ(r.err, kStoreBusyText + "\n");
  }
  EXPECT_EQ(Bytes(store_), before);
}

TEST_F(StoreSafetyCli, CommandsThatOnlyReadTheStoreShareItsLock) {
  // A read lock lets the four reading commands run but still refuses a writer with code 3.
  auto reader = LockStoreForReading(store_);
  ASSERT_TRUE(reader->Acquired());
  const QList<QStringList> readers = {{"backup", Path("b.dat")},
                                      {"compact", Path("c.dat")},
                                      {"export", "Kmszb", Path("k.xlsx")},
                                      {"blank", Path("blank.xlsx")}};
  for (const QStringList& args : readers) {
    const CliResult r = Run(args);
    EXPECT_EQ(r.code, 0) << args.join(' ').toStdString() << r.err.toStdString();
  }
  const CliResult writer = Run({"subjects", "add", "数学", "150"});
  EXPECT_EQ(writer.code, 3);
  EXPECT_EQ(writer.err, kStoreBusyText + "\n");
}

TEST_F(StoreSafetyCli, AReadOnlyFolderIsToldAsSuchAndStillReads) {
  // Owner read and execute only: the folder can be listed and its files opened, but nothing can be
  // created in it.
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::ExeOwner);
  // Checked after the change because root ignores permission bits; the result decides whether the
  // test can tell anything.
  const bool writable = ::access(QFile::encodeName(dir_.path()).constData(), W_OK) == 0;
  QTemporaryDir out;
  const CliResult writer = Run({"subjects", "add", "数学", "150"});
  // The backup goes to another folder, so this command only needs to read the store.
  const CliResult reader = Run({"backup", out.filePath("b.dat")});
  // Permissions are put back before any skip or check so QTemporaryDir can remove the folder
  // afterwards.
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (writable) GTEST_SKIP() << "this user (root) writes into a read-only folder";
  EXPECT_EQ(writer.code, 1);
  EXPECT_EQ(writer.err, kStoreFolderNotWritableText + "\n");
  EXPECT_EQ(reader.code, 0) << reader.err.toStdString();
}

TEST_F(StoreSafetyCli, RestoreAsksForTheKeyOfABackupMadeBeforeAKeyChange) {
  ASSERT_EQ(Run({"backup", Path("old.dat")}).code, 0);
  const QString before = Run({"show", "Kmszb"}).out;
  // A key under eight characters is refused before anything changes.
  CliResult r = Run({"rekey"}, "short\nshort\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("至少要有 8 个字符")) << r.err.toStdString();
  r = Run({"rekey"}, "bureau-key\nbureau-key\n");
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // The success text warns that earlier backups keep the old key, which the restores below rely
  // on.
  EXPECT_TRUE(r.out.contains("之前做的备份仍用旧密钥"));
  ASSERT_EQ(Run({"reset", "--yes"}).code, 0);
  // A wrong key typed: refused, nothing changes.
  r = Run({"restore", Path("old.dat")}, "wrong-key\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("请输入做备份时的密钥")) << r.err.toStdString();
  // After reset the table differs from before, so this shows the refused restore wrote nothing.
  EXPECT_TRUE(Run({"show", "Kmszb"}).out != before);
  // The old key on standard input, or in a key file.
  r = Run({"restore", Path("old.dat")}, "vorbintu\n");
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(Run({"show", "Kmszb"}).out, before);
  ASSERT_EQ(Run({"reset", "--yes"}).code, 0);
  WriteBytes(Path("old.key"), "vorbintu\n");
  // --key-file gives the same old key from a file; the trailing newline in it is accepted.
  r = Run({"restore", Path("old.dat"), "--key-file", Path("old.key")});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(Run({"show", "Kmszb"}).out, before);
  // The restored content is held under the current key, not the backup's.
  EXPECT_TRUE(Store::CanOpen(store_, "bureau-key"));
}

}  // namespace
}  // namespace kv::test
