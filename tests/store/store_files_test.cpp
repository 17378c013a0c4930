/*
 * Tests backup, reset, restore, compaction and rekeying of the store file. FaultyFileOps makes one
 * chosen file step fail so the tests can check that the old target, the store and the settings are
 * left as they were. Dump turns a whole store into text so that two stores can be compared for
 * equality. Files lists the folder, hidden files included, to show that no temporary file or
 * journal is left behind.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSettings>

#include "store/maintenance.h"
#include "store/row_set.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/store.h"
#include "support/faulty_file_ops.h"
#include "support/file_bytes.h"
#include "support/store_fixture.h"

namespace kv::test {
namespace {

using Op = FaultyFileOps::Op;

// Every row of every table, in stored order: what "the same store" means here.
QStringList Dump(Store& s) {
  QStringList out;
  for (const QString& t : s.Tables()) {
    // Table names go through QuoteName, and rows are ordered by rowid so they come out in stored
    // order.
    auto rs = s.Query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QuoteName(t)));
    // A header line of the table and its columns makes a change of columns count as a difference
    // too.
    out << t + QLatin1Char(':') + rs->Columns().join(QLatin1Char(','));
    for (int r = 0; r < rs->RecordCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < rs->ColumnCount(); ++c) cells << rs->Text(r, c);
      out << cells.join(QLatin1Char('\t'));
    }
  }
  return out;
}

// Opens the file with its own connection, under the test key unless another key is given.
QStringList Dump(const QString& path, const QString& key = kTestKey) {
  return Dump(*Store::Open(path, key));
}

// Names of the files in `dir`, hidden ones included.
QStringList Files(const QString& dir) {
  // Hidden files are included so that leftover temporary files starting with a dot are caught.
  return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class StoreFilesTest : public StoreFixture {
 protected:
  void FillSome(int students = 3) {
    CommitSubjects({{QStringLiteral("语文"), 120}, {QStringLiteral("数学"), 150}});
    Fill("Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数"}, {{"1", "一中", "1", 50, 49}});
    QList<QVariantList> rows;
    for (int i = 0; i < students; ++i) {
      // The exam number is padded to five digits, so i = 3 gives "00003".
      rows.push_back({"一中", "1", QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')),
                      QStringLiteral("学生%1").arg(i), 99.5, 120});
    }
    Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文", "数学"}, rows);
  }
};

TEST_F(StoreFilesTest, BackupResetRestoreGivesBackExactlyTheBackup) {
  FillSome();
  const QString backup = TempPath("backup.dat");
  CopyStoreTo(store(), backup);
  const QStringList before = Dump(store());
  EXPECT_EQ(Dump(backup), before);
  ResetStoreFile(store());
  // A reset changes the contents, so the restore that follows has something to undo.
  EXPECT_NE(Dump(store()), before);
  RestoreStoreFrom(store(), backup);
  EXPECT_EQ(Dump(store()), before);
  // With the session closed, the file is read back from disk rather than through the open
  // connection.
  session_.reset();
  EXPECT_EQ(Dump(StorePath()), before);
  // Nothing but the store and the backup is left in the folder.
  EXPECT_EQ(Files(dir_.path()), (QStringList{"backup.dat", "data.dat"}));
}

// An import killed midway leaves its journal beside the store. The restore must roll it back
// before copying, or the next open rolls the old pages onto the restored file.
TEST_F(StoreFilesTest, RestoreAfterAWriterWasKilledGivesBackExactlyTheBackup) {
  FillSome();
  const QString backup = TempPath("backup.dat");
  CopyStoreTo(store(), backup);
  const QStringList expected = Dump(backup);

  // A large uncommitted write with a tiny cache spills changed pages into the store file; a
  // copy of the store and its journal taken then is what kill -9 leaves.
  QTemporaryDir crashed;
  const QString crashedStore = crashed.filePath("data.dat");
  // With a cache of only two pages, changed pages are written into the store file before commit.
  store().Exec(QStringLiteral("PRAGMA cache_size = 2"));
  {
    Transaction tx(store());
    Store& s = store();
    RowInserter ins(s, QStringLiteral("Fszb"), {"学校", "班级", "考号", "姓名", "语文", "数学"});
    for (int i = 0; i < 3000; ++i) {
      // arg(i, 6) pads with spaces to width 6.
      ins.Insert({QStringLiteral("二中%1").arg(i), "2", QStringLiteral("9%1").arg(i, 6),
                  QStringLiteral("名%1").arg(i), 88, 99});
    }
    // Deleting the first rows puts their old pages in the journal as well.
    s.Exec(QStringLiteral("DELETE FROM Fszb WHERE 学校 = '一中'"));
    // The rollback journal exists only while the transaction is open, so the copies are taken
    // inside it.
    ASSERT_TRUE(QFile::exists(StorePath() + "-journal"));
    ASSERT_TRUE(QFile::copy(StorePath(), crashedStore));
    ASSERT_TRUE(QFile::copy(StorePath() + "-journal", crashedStore + "-journal"));
  }
  ASSERT_GT(QFileInfo(crashedStore + "-journal").size(), 0);

  RestoreStoreFile(crashedStore, kTestKey, backup);
  EXPECT_EQ(Dump(crashedStore), expected);
  // Opening the file a second time rolls nothing back, so the same rows come out.
  EXPECT_EQ(Dump(crashedStore), expected);  // and again: nothing is rolled back later
  EXPECT_FALSE(QFile::exists(crashedStore + "-journal"));
}

TEST_F(StoreFilesTest, ResetAndRestoreKeepTheStoreFileItself) {
  // The open connection keeps working on the same file: nothing is renamed behind it.
  FillSome();
  const QString backup = TempPath("backup.dat");
  CopyStoreTo(store(), backup);
  // A second connection stays open on the same file during the reset and the restore.
  auto other = Store::Open(StorePath(), kTestKey);
  ResetStoreFile(store());
  // The other connection sees both the reset and the restore, so the file is changed in place.
  EXPECT_EQ(other->Scalar("SELECT count(*) FROM Kmszb").toInt(), 0);
  RestoreStoreFrom(store(), backup);
  // FillSome committed two subjects.
  EXPECT_EQ(other->Scalar("SELECT count(*) FROM Kmszb").toInt(), 2);
}

TEST_F(StoreFilesTest, TheStoresOwnFilesAreRefusedAsTargetsByIdentity) {
  FillSome();
  const QByteArray before = Bytes(StorePath());
  const QString link = TempPath("hardlink.dat");
  // The hard link has another path but is the same file.
  ASSERT_EQ(::link(QFile::encodeName(StorePath()).constData(), QFile::encodeName(link).constData()),
            0);
  QDir(dir_.path()).mkdir("sub");
  // Each of these is the store itself or a file that belongs to it: the plain path, a path through
  // "..", a hard link, the journal, the WAL, the settings file beside the store, and the lock
  // file.
  const QStringList own = {StorePath(),
                           dir_.path() + "/sub/../data.dat",
                           link,
                           StorePath() + "-journal",
                           StorePath() + "-wal",
                           StoreSettings::FileBeside(StorePath()),
                           TempPath("kevomar.lock")};
  for (const QString& target : own) {
    EXPECT_TRUE(IsStoreOwnFile(StorePath(), target)) << target.toStdString();
    // Each entry point that writes a file refuses these targets.
    EXPECT_THROW(RefuseStoreFiles(StorePath(), target), StoreError) << target.toStdString();
    EXPECT_THROW(CopyStoreTo(store(), target), StoreError) << target.toStdString();
    EXPECT_THROW(CompactStoreTo(store(), target), StoreError) << target.toStdString();
  }
  // Names that only look like the store's, or that sit in another folder, are other files.
  EXPECT_FALSE(IsStoreOwnFile(StorePath(), TempPath("data.dat.bak")));
  EXPECT_FALSE(IsStoreOwnFile(StorePath(), TempPath("sub/data.dat")));
  // After all the refusals the store's bytes are unchanged.
  EXPECT_EQ(Bytes(StorePath()), before);
  EXPECT_EQ(Rows("Fszb").size(), 3);
}

// Each step of writing a file fails once; the old target and the store stay as they were, no
// temporary file is left, and the message names the file and the failure.
TEST_F(StoreFilesTest, AFailedStepLeavesTheOldFileAndTheStore) {
  FillSome();
  const QStringList storeBefore = Dump(store());
  struct Step {
    Op op;
    int error;
    QString says;
  };
  // Each step is paired with the error it fails with and the text the message must contain for
  // that error.
  const QList<Step> steps = {{Op::OpenExisting, EIO, "磁盘读写错误"},
                             {Op::Sync, ENOSPC, "磁盘已满"},
                             {Op::Rename, EACCES, "没有写入权限"}};
  const QString target = TempPath("target.dat");
  for (const char* what : {"backup", "compact"}) {
    for (const Step& step : steps) {
      WriteBytes(target, "old content");
      // Makes the first operation of that kind fail with that errno.
      FaultyFileOps ops(step.op, 1, step.error);
      try {
        if (QLatin1String(what) == QLatin1String("backup")) {
          CopyStoreTo(store(), target, ops);
        } else {
          CompactStoreTo(store(), target, ops);
        }
        ADD_FAILURE() << what << ": no failure reported";
      } catch (const StoreError& e) {
        EXPECT_TRUE(e.text().contains(step.says)) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(target)) << e.text().toStdString();
        // A failure message never also mentions success ("成功").
        EXPECT_FALSE(e.text().contains(QStringLiteral("成功")));
      }
      EXPECT_TRUE(ops.fired());
      EXPECT_EQ(Bytes(target), QByteArray("old content")) << what;
      // No temporary file survives the failure.
      EXPECT_EQ(Files(dir_.path()), (QStringList{"data.dat", "target.dat"})) << what;
    }
  }
  EXPECT_EQ(Dump(store()), storeBefore);
  // A target that did not exist is not created either.
  QFile::remove(target);
  FaultyFileOps ops(Op::Rename, 1, ENOSPC);
  // A rename failing for a new target leaves no file at that path.
  EXPECT_THROW(CopyStoreTo(store(), target, ops), StoreError);
  EXPECT_FALSE(QFile::exists(target));
}

TEST_F(StoreFilesTest, ReplacedTargetIsTheCompleteNewFile) {
  FillSome();
  const QString target = TempPath("target.dat");
  WriteBytes(target, "old content");
  CompactStoreTo(store(), target);
  EXPECT_EQ(Dump(target), Dump(store()));
  WriteBytes(target, "old content");
  CopyStoreTo(store(), target);
  EXPECT_EQ(Dump(target), Dump(store()));
}

TEST_F(StoreFilesTest, StaleTemporaryFilesOfAKilledCompactAreRemovedByTheNextOne) {
  FillSome();
  QTemporaryDir out;
  // A file in the form of a compact's temporary file, plus its journal, stand for what a killed
  // compact leaves. keep.tmp does not have that form and must stay.
  const QString stale = out.filePath(".Data.dat.0123456789abcdef0123456789abcdef.kevomar-tmp");
  WriteBytes(stale, "half a store");
  WriteBytes(stale + "-journal", "its journal");
  WriteBytes(out.filePath("keep.tmp"), "a file of the user");
  CompactStoreTo(store(), out.filePath("Data.dat"));
  EXPECT_EQ(Files(out.path()), (QStringList{"Data.dat", "keep.tmp"}));
}

TEST_F(StoreFilesTest, RekeyChangesTheKeyAndRecordsItForTheOwnerOnly) {
  FillSome();
  const QStringList before = Dump(store());
  const QString ini = StoreSettings::FileBeside(StorePath());
  {
    QSettings s(ini, QSettings::IniFormat);
    // Written before the rekey so the test can check that rekeying keeps the other settings.
    s.setValue("accounts/defaultPassword", "other");
  }
  // The key holds quotes, a backslash, "=", ";", "#" and "@", so it must be written to and read
  // from the settings file exactly as given.
  const QString key = QStringLiteral("新的 \"密钥\" \\ =;#@x");
  RekeyStore(store(), key);
  EXPECT_EQ(store().key(), key);
  // After masking the owner's read and write bits, nothing is left: the settings file grants no
  // rights to group or others.
  EXPECT_EQ(QFileInfo(ini).permissions() &
                ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
            QFile::Permissions());
  const StoreSettings read = StoreSettings::ReadBeside(StorePath());
  EXPECT_EQ(read.key, key);
  EXPECT_EQ(read.defaultPassword, QStringLiteral("other"));
  session_.reset();
  // After the rekey the old key no longer opens the file, while the new one gives the same rows.
  EXPECT_FALSE(Store::CanOpen(StorePath(), kTestKey));
  EXPECT_EQ(Dump(StorePath(), key), before);
  // An empty new key is refused.
  EXPECT_THROW(RekeyStore(*Store::Open(StorePath(), key), QString()), StoreError);
}

TEST_F(StoreFilesTest, AFailedRekeyKeepsTheOldKeyInStoreAndSettings) {
  FillSome();
  const QString ini = StoreSettings::FileBeside(StorePath());
  // Each step of the change: the copy's sync, the settings' file, write, sync and rename, and the
  // rename that puts the copy in place (the second rename).
  struct Failure {
    Op op;
    int nth;
    int error;
  };
  // Sync 2 and Rename 2 are the second sync and the second rename of one rekey.
  const QList<Failure> failures = {{Op::OpenCreate, 1, EACCES}, {Op::Write, 1, ENOSPC},
                                   {Op::Sync, 1, ENOSPC},       {Op::Sync, 2, ENOSPC},
                                   {Op::Rename, 1, EIO},        {Op::Rename, 2, EBUSY}};
  for (const auto& [op, nth, error] : failures) {
    FaultyFileOps ops(op, nth, error);
    EXPECT_THROW(RekeyStore(store(), QStringLiteral("newkey12"), ops), StoreError);
    EXPECT_TRUE(ops.fired());
    EXPECT_EQ(store().key(), kTestKey);
    // After every failure the settings file does not exist, the old key still opens the store, and
    // only the store file is left.
    EXPECT_FALSE(QFile::exists(ini));
    EXPECT_TRUE(Store::CanOpen(StorePath(), kTestKey));
    EXPECT_EQ(Files(dir_.path()), QStringList{"data.dat"});
  }
}

TEST_F(StoreFilesTest, OpenTellsBusyWrongKeyAndNotAStoreApart) {
  session_.reset();
  const QString junk = TempPath("junk.dat");
  WriteBytes(junk, "no store at all");
  const QString plain = TempPath("plain.dat");
  // Created with an empty key, the database is unencrypted.
  CreateBaseTables(*Store::Create(plain, QString()));  // an unencrypted database
  struct Case {
    QString path;
    QString key;
    StoreError::Kind kind;
    QString says;
  };
  const QList<Case> cases = {
      {StorePath(), "wrong", StoreError::Kind::WrongKey, "密码不正确"},
      {junk, kTestKey, StoreError::Kind::NotAStore, "不是本系统的数据库文件"},
      {plain, kTestKey, StoreError::Kind::NotAStore, "不是本系统的数据库文件"},
  };
  for (const Case& c : cases) {
    try {
      Store::Open(c.path, c.key);
      ADD_FAILURE() << c.path.toStdString();
    } catch (const StoreError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.path.toStdString();
      EXPECT_TRUE(e.text().contains(c.says)) << e.text().toStdString();
    }
  }
  // Another connection in the middle of a write: busy, never a wrong key.
  auto writer = Store::Open(StorePath(), kTestKey);
  // The exclusive lock held by the writer keeps the new connection from reading, which must come
  // out as Busy.
  writer->Exec("BEGIN EXCLUSIVE");
  writer->Exec("DELETE FROM Kmszb");
  try {
    Store::Open(StorePath(), kTestKey);
    ADD_FAILURE() << "opened a store held by a writer";
  } catch (const StoreError& e) {
    EXPECT_EQ(e.kind(), StoreError::Kind::Busy);
    EXPECT_EQ(e.text(),
              QStringLiteral("无法打开数据库文件“%1”：%2").arg(StorePath(), kStoreBusyText));
  }
  writer->Exec("ROLLBACK");
  EXPECT_TRUE(Store::CanOpen(StorePath(), kTestKey));
}

TEST_F(StoreFilesTest, RestoreByPathRefusesAStoreUnderAnotherKey) {
  FillSome();
  const QString backup = TempPath("backup.dat");
  CopyStoreTo(store(), backup);
  session_.reset();
  const QByteArray before = Bytes(StorePath());
  // A copy of the backup under "other" opens with it; the store does not.
  const QString otherBackup = TempPath("other.dat");
  // CompactInto writes a copy of the backup encrypted under "other".
  Store::Open(backup, kTestKey)->CompactInto(otherBackup, QStringLiteral("other"));
  // The existing store does not open with "other", so restoring under that key is refused and the
  // file is left unchanged.
  EXPECT_THROW(RestoreStoreFile(StorePath(), QStringLiteral("other"), otherBackup), StoreError);
  EXPECT_EQ(Bytes(StorePath()), before);
  // A file that is no store at all is replaced whole.
  WriteBytes(StorePath(), "junk");
  // A file that opens under no key is replaced by the backup.
  RestoreStoreFile(StorePath(), QStringLiteral("other"), otherBackup);
  EXPECT_TRUE(Store::CanOpen(StorePath(), QStringLiteral("other")));
}

TEST_F(StoreFilesTest, AReadOnlyFolderIsNotCalledAReadOnlyStore) {
  session_.reset();
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::ExeOwner);
  // Some users can write into a folder without write permission, so the test first checks whether
  // this one can.
  const bool folderWritable = ::access(QFile::encodeName(dir_.path()).constData(), W_OK) == 0;
  QString text;
  if (!folderWritable) {
    try {
      auto s = Store::Open(StorePath(), kTestKey);
      s->Exec("DELETE FROM Kmszb");
      // Without write access to the folder no journal can be made, so this write must fail.
      ADD_FAILURE() << "wrote without a journal";
    } catch (const StoreError& e) {
      text = e.text();
    }
  }
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The skip comes after the permissions are restored, so the fixture can still clean up the
  // folder.
  if (folderWritable) GTEST_SKIP() << "this user writes into any folder";
  EXPECT_FALSE(text.contains(QStringLiteral("数据库文件只读"))) << text.toStdString();
  // The message must blame the folder, not claim the store file is read-only.
  EXPECT_TRUE(text.contains(QStringLiteral("文件夹"))) << text.toStdString();
}

}  // namespace
}  // namespace kv::test
