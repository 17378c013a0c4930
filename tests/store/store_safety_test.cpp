/*
 * Checks that the keyed store stays usable when a process is killed, or a file call is refused, in
 * the middle of several operations: a key change, a restore, taking a lock, or replacing several
 * files at once. Crash cases fork a child whose KillingFileOps ends it with _exit(0) at one chosen
 * file call. The parent then clears leftovers, opens the store the way the next command would, and
 * compares a Dump with the rows taken before. Refusal cases pass FaultyFileOps, built from an
 * operation, a call number and an error number. Tests reset session_ to close the fixture's store
 * before opening the file themselves.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include "store/maintenance.h"
#include "store/row_set.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/store.h"
#include "store/store_lock.h"
#include "support/dead_writer.h"
#include "support/faulty_file_ops.h"
#include "support/file_bytes.h"
#include "support/store_fixture.h"

namespace kv::test {
namespace {

using Op = FaultyFileOps::Op;

// Turns every row of every table into one line of tab-joined cell texts, headed by the table name.
// Tables come in Tables() order and rows in rowid order, so two Dumps are equal only when both
// stores hold the same tables, rows, texts and row order. Example: a table T with one row (1, 90)
// yields the single line T, 1, 90 joined by tabs; an empty table yields no line.
QStringList Dump(Store& s) {
  QStringList out;
  for (const QString& t : s.Tables()) {
    // The name goes through QuoteName so a table whose name holds quotes still gives valid SQL.
    auto rs = s.Query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QuoteName(t)));
    for (int r = 0; r < rs->RecordCount(); ++r) {
      QStringList cells{t};
      for (int c = 0; c < rs->ColumnCount(); ++c) cells << rs->Text(r, c);
      out << cells.join(QLatin1Char('\t'));
    }
  }
  return out;
}

// Hidden files are listed too, so a leftover temporary file is counted even if its name makes it
// hidden; sorting by name keeps the list comparable with a fixed QStringList.
QStringList Files(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The real file operations, except that the process ends at once (as by kill -9) at the `nth`
// call of `op`, before (`after` false) or after that call is carried out.
class KillingFileOps : public FileOps {
 public:
  // count_ starts at zero and counts only calls of op_; calls of every other operation pass
  // through uncounted.
  KillingFileOps(Op op, int nth, bool after) : op_(op), nth_(nth), after_(after) {}
  // Open is split by mode into three Op values so a kill can aim separately at creating a file,
  // opening the lock file or opening an existing file.
  int Open(const QString& path, Mode mode, bool ownerOnly) override {
    const Op op = mode == Mode::Create ? Op::OpenCreate
                  : mode == Mode::Lock ? Op::OpenLock
                                       : Op::OpenExisting;
    Before(op);
    const int fd = real().Open(path, mode, ownerOnly);
    After(op);
    return fd;
  }
  bool Write(int fd, const QByteArray& data) override {
    return Run(Op::Write, [&] { return real().Write(fd, data); });
  }
  bool Sync(int fd) override {
    return Run(Op::Sync, [&] { return real().Sync(fd); });
  }
  bool Close(int fd) override {
    return Run(Op::Close, [&] { return real().Close(fd); });
  }
  bool Rename(const QString& from, const QString& to) override {
    return Run(Op::Rename, [&] { return real().Rename(from, to); });
  }
  bool Remove(const QString& path) override {
    return Run(Op::Remove, [&] { return real().Remove(path); });
  }
  int LastError() const override { return real().LastError(); }

 private:
  // Every operation is carried out by SystemFileOps, so apart from the chosen kill the child runs
  // as a normal process would.
  static FileOps& real() { return SystemFileOps(); }
  template <class F>
  bool Run(Op op, F&& f) {
    Before(op);
    const bool ok = f();
    After(op);
    return ok;
  }
  // The count rises here, before the call, so count_ equals nth_ on the nth call of op_ for both
  // kinds of kill. Example: op Write, nth 2, after false: the first Write raises count_ to 1 and
  // runs; the second raises it to 2, and _exit(0) ends the process before a byte is written. _exit
  // runs no destructors or exit handlers, so nothing tidies up, as with a killed process.
  void Before(Op op) {
    if (op == op_ && ++count_ == nth_ && !after_) ::_exit(0);
  }
  // Only compares, without counting again, so with after true the nth call of op_ completes and
  // the process ends before its caller sees the result.
  void After(Op op) {
    if (op == op_ && count_ == nth_ && after_) ::_exit(0);
  }
  Op op_;
  int nth_;
  bool after_;
  int count_ = 0;
};

class StoreSafetyTest : public StoreFixture {
 protected:
  // Gives the store subjects, one Bjxxb row and two Fszb rows, so a lost or half-written store
  // shows up as a different Dump.
  void FillSome() {
    CommitSubjects({{QStringLiteral("语文"), 120}, {QStringLiteral("数学"), 150}});
    Fill("Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数"}, {{"1", "一中", "1", 50, 49}});
    Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文", "数学"},
         {{"一中", "1", "00001", "甲", 99.5, 120}, {"一中", "1", "00002", "乙", 88, 101}});
  }
  // What the next program or command does: clear what dead writers left, then open the store
  // with the key its settings give.
  QStringList OpenAsNextCommandDoes() {
    // The key is read from the settings at each call, so the check follows whatever key an
    // interrupted change left recorded there.
    RemoveStaleTempFiles(dir_.path());
    return Dump(*OpenWorkingStore(StorePath(), StoreSettings::ReadBeside(StorePath()).key));
  }
};

// ---- A new key: never a store that no key opens.

TEST_F(StoreSafetyTest, AKeyChangeKilledAtAnyStepLeavesAStoreTheSettingsOpen) {
  FillSome();
  // before is taken while the fixture's store is open; every later open must reproduce it.
  const QStringList before = Dump(store());
  // Closes the fixture's store so each child opens the file on its own, as a separate command
  // would.
  session_.reset();
  const QString newKey = QStringLiteral("bureau-2026");
  int killed = 0;
  // Six operations, four call numbers and both kill points give 48 runs. Nothing is reset between
  // runs: each starts from the store and settings the previous run left behind.
  for (Op op : {Op::OpenCreate, Op::OpenExisting, Op::Write, Op::Sync, Op::Close, Op::Rename}) {
    for (int nth = 1; nth <= 4; ++nth) {
      for (bool after : {false, true}) {
        // Re-read each run, because an earlier run that finished its change left the new key as
        // the current one.
        const QString oldKey = StoreSettings::ReadBeside(StorePath()).key;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          KillingFileOps ops(op, nth, after);
          auto store = OpenWorkingStore(StorePath(), oldKey);
          // When the settings already name newKey, the child changes to another-key instead. That
          // way every run really changes the key and walks through the same file steps.
          RekeyStore(*store, oldKey == newKey ? QStringLiteral("another-key") : newKey, ops);
          ::_exit(3);  // the change ran to its end before the aimed step
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        // Status 0 comes only from KillingFileOps; status 3 means the change ended before the
        // aimed call was reached.
        killed += WEXITSTATUS(status) == 0;
        const std::string where = QStringLiteral("op %1 call %2 %3")
                                      .arg(int(op))
                                      .arg(nth)
                                      .arg(after ? "after" : "before")
                                      .toStdString();
        // A StoreError here means no key the settings give opens the leftover store. The test
        // stops, since every later run would start from that store.
        try {
          EXPECT_EQ(OpenAsNextCommandDoes(), before) << where;
        } catch (const StoreError& e) {
          ADD_FAILURE() << where << ": " << e.text().toStdString();
          return;
        }
      }
    }
  }
  // More than 20 of the 48 runs must have been killed, so the test cannot pass just because the
  // aimed calls were never reached.
  EXPECT_GT(killed, 20);
}

TEST_F(StoreSafetyTest, TheKeptPreviousKeyOpensAStoreWhoseChangeWasCutShort) {
  FillSome();
  const QStringList before = Dump(store());
  session_.reset();
  // Settings already name the new key; the store was never replaced.
  {
    // The QSettings object is scoped so its values are written to the ini file before the store is
    // opened below.
    QSettings ini(StoreSettings::FileBeside(StorePath()), QSettings::IniFormat);
    ini.setValue("store/key", "bureau-2026");
    ini.setValue("store/previousKey", kTestKey);
  }
  // Only the new key is passed, yet the store opens under kTestKey, so OpenWorkingStore falls back
  // to the previousKey in the settings file. Removing that file below makes the same open fail.
  auto store = OpenWorkingStore(StorePath(), StoreSettings::ReadBeside(StorePath()).key);
  EXPECT_EQ(store->key(), kTestKey);
  EXPECT_EQ(Dump(*store), before);
  // Without the kept key the new one is refused as wrong, as before.
  QFile::remove(StoreSettings::FileBeside(StorePath()));
  EXPECT_THROW(OpenWorkingStore(StorePath(), QStringLiteral("bureau-2026")), StoreError);
}

TEST_F(StoreSafetyTest, AKeyChangeReplacesTheStoreByACopyAndKeepsNoOldKey) {
  FillSome();
  const QStringList before = Dump(store());
  // The change is made on the store the fixture still has open.
  RekeyStore(store(), QStringLiteral("bureau-2026"));
  // The open store works on the new file.
  store().Exec("DELETE FROM Fszb WHERE 考号 = '00002'");
  session_.reset();
  const StoreSettings settings = StoreSettings::ReadBeside(StorePath());
  EXPECT_EQ(settings.key, QStringLiteral("bureau-2026"));
  // A finished change clears previousKey, and the old key no longer opens the file.
  EXPECT_TRUE(settings.previousKey.isEmpty());
  EXPECT_FALSE(Store::CanOpen(StorePath(), kTestKey));
  auto reopened = Store::Open(StorePath(), QStringLiteral("bureau-2026"));
  EXPECT_EQ(Dump(*reopened).size(), before.size() - 1);
  // Only the store and its settings file remain; no temporary copy or replaced store is left in
  // the folder.
  EXPECT_EQ(Files(dir_.path()), (QStringList{"data.dat", "kevomar.ini"}));
}

TEST_F(StoreSafetyTest, KeysShorterThanEightCharactersAreRefused) {
  FillSome();
  const QByteArray before = Bytes(StorePath());
  // The empty key, seven ASCII characters and seven Chinese characters are all refused. The
  // Chinese key is 21 bytes in UTF-8, so length is counted in characters, not bytes.
  for (const QString& key :
       {QString(), QStringLiteral("1234567"), QStringLiteral("七个字的密钥呀")}) {
    try {
      RekeyStore(store(), key);
      ADD_FAILURE() << key.toStdString();
    } catch (const StoreError& e) {
      EXPECT_EQ(e.text(), kShortStoreKeyText);
    }
  }
  // Refused keys change no byte of the store and create no settings file.
  EXPECT_EQ(Bytes(StorePath()), before);
  EXPECT_FALSE(QFile::exists(StoreSettings::FileBeside(StorePath())));
  // Eight characters are enough.
  RekeyStore(store(), QStringLiteral("八个字的新密钥呀"));
  EXPECT_EQ(store().key(), QStringLiteral("八个字的新密钥呀"));
}

TEST_F(StoreSafetyTest, AKeyChangeThroughALinkWritesTheRealFolderAndKeepsTheLink) {
  FillSome();
  session_.reset();
  QTemporaryDir other;
  const QString link = other.filePath("data.dat");
  // The store is reached only through a symbolic link in another folder.
  ASSERT_TRUE(QFile::link(StorePath(), link));
  {
    auto store = OpenWorkingStore(link, kTestKey);
    RekeyStore(*store, QStringLiteral("bureau-2026"));
  }
  // After the change the link is still a link, and the settings file sits beside the real store,
  // not beside the link.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_TRUE(QFile::exists(dir_.filePath("kevomar.ini")));
  EXPECT_FALSE(QFile::exists(other.filePath("kevomar.ini")));
  EXPECT_TRUE(Store::CanOpen(StorePath(), QStringLiteral("bureau-2026")));
}

// ---- Backups made before a key change.

TEST_F(StoreSafetyTest, ABackupUnderTheOldKeyIsRestoredWithItsKeyUnderTheCurrentOne) {
  FillSome();
  const QStringList backedUp = Dump(store());
  const QString backup = TempPath("backup.dat");
  // The backup is written under kTestKey, before the key change.
  CopyStoreTo(store(), backup);
  RekeyStore(store(), QStringLiteral("bureau-2026"));
  store().Exec("DELETE FROM Fszb");
  // The current key does not open it; with the old key it comes in under the new key.
  EXPECT_THROW(RestoreStoreFrom(store(), backup), StoreError);
  EXPECT_THROW(RestoreStoreFrom(store(), backup, QStringLiteral("wrong-key")), StoreError);
  RestoreStoreFrom(store(), backup, kTestKey);
  EXPECT_EQ(Dump(store()), backedUp);
  session_.reset();
  EXPECT_TRUE(Store::CanOpen(StorePath(), QStringLiteral("bureau-2026")));
  EXPECT_FALSE(Store::CanOpen(StorePath(), kTestKey));
  // By path, also when the store file is no store at all and is replaced whole.
  for (bool broken : {false, true}) {
    // In the broken case the store file holds four junk bytes; RestoreStoreFile works by path
    // without opening it and replaces it whole.
    if (broken) WriteBytes(StorePath(), "junk");
    RestoreStoreFile(StorePath(), QStringLiteral("bureau-2026"), backup, SystemFileOps(), kTestKey);
    EXPECT_EQ(Dump(*Store::Open(StorePath(), QStringLiteral("bureau-2026"))), backedUp);
  }
}

// ---- One lock, whatever the path.

TEST_F(StoreSafetyTest, ASecondPathToTheSameStoreMeetsTheSameLock) {
  session_.reset();
  QTemporaryDir other;
  const QString symlink = other.filePath("link.dat");
  ASSERT_TRUE(QFile::link(StorePath(), symlink));
  const QString folderLink = other.filePath("folder");
  // A symbolic link to the store's folder gives a path whose folder part differs.
  ASSERT_TRUE(QFile::link(dir_.path(), folderLink));
  // A hard link is the same file in another folder, as a bind mount of the file shows it.
  const QString hardLink = other.filePath("hard.dat");
  ASSERT_EQ(
      ::link(QFile::encodeName(StorePath()).constData(), QFile::encodeName(hardLink).constData()),
      0);
  // Four more names for one file: the symlink, a path through the linked folder, the same path
  // stepping out with .. and back in, and the hard link. Each must meet the lock taken through
  // StorePath().
  const QStringList others = {symlink, folderLink + "/data.dat",
                              folderLink + "/../" + QFileInfo(folderLink).fileName() + "/data.dat",
                              hardLink};
  StoreLock held(StorePath());
  ASSERT_TRUE(held.Acquired());
  for (const QString& path : others) {
    StoreLock writer(path);
    EXPECT_EQ(writer.refusal(), StoreLock::Refusal::Busy) << path.toStdString();
    EXPECT_EQ(writer.RefusalText(), kStoreBusyText);
    // A reader through any of these names is refused while the writer lock is held.
    EXPECT_FALSE(LockStoreForReading(path)->Acquired()) << path.toStdString();
  }
  // The held lock reports the canonical path, with every link resolved.
  EXPECT_EQ(held.storePath(), QFileInfo(StorePath()).canonicalFilePath());
}

TEST_F(StoreSafetyTest, TheLockFollowsTheStoreFileThroughAKeyChange) {
  FillSome();
  session_.reset();
  StoreLock held(StorePath());
  ASSERT_TRUE(held.Acquired());
  {
    auto store = OpenWorkingStore(StorePath(), kTestKey);
    // The key change replaces the store file while held keeps its lock.
    RekeyStore(*store, QStringLiteral("bureau-2026"));
  }
  QTemporaryDir other;
  const QString hardLink = other.filePath("hard.dat");
  // The hard link is made after the change, so it names the replacement file. Busy shows the held
  // lock now covers that file, not only the one it replaced.
  ASSERT_EQ(
      ::link(QFile::encodeName(StorePath()).constData(), QFile::encodeName(hardLink).constData()),
      0);
  EXPECT_EQ(StoreLock(hardLink).refusal(), StoreLock::Refusal::Busy);
}

TEST_F(StoreSafetyTest, ReadersShareTheLockAndExcludeWriters) {
  session_.reset();
  {
    auto first = LockStoreForReading(StorePath());
    auto second = LockStoreForReading(StorePath());
    EXPECT_TRUE(first->Acquired());
    EXPECT_TRUE(second->Acquired());
    // Readers share the lock, but a writer is Busy while any reader holds it.
    EXPECT_EQ(StoreLock(StorePath()).refusal(), StoreLock::Refusal::Busy);
  }
  StoreLock writer(StorePath());
  ASSERT_TRUE(writer.Acquired());
  // A held writer lock refuses a new reader; the readers above released theirs at the end of their
  // scope.
  EXPECT_FALSE(LockStoreForReading(StorePath())->Acquired());
}

TEST_F(StoreSafetyTest, ALockThatCannotBeCreatedIsNeverCalledBusy) {
  session_.reset();
  struct Case {
    int error;
    StoreLock::Refusal refusal;
    QString text;
  };
  // Each error that keeps the lock file from being created maps to a folder or disk refusal with
  // its own text, never to Busy.
  const QList<Case> cases = {
      {EROFS, StoreLock::Refusal::FolderNotWritable, kStoreFolderNotWritableText},
      {EACCES, StoreLock::Refusal::FolderNotWritable, kStoreFolderNotWritableText},
      {ENOSPC, StoreLock::Refusal::DiskFull, kStoreDiskFullText},
      {EDQUOT, StoreLock::Refusal::DiskFull, kStoreDiskFullText},
  };
  for (const Case& c : cases) {
    // The first open of the lock file fails with the case's error number.
    FaultyFileOps ops(Op::OpenLock, 1, c.error);
    StoreLock lock(StorePath(), StoreLock::Mode::Write, ops);
    EXPECT_EQ(lock.refusal(), c.refusal) << c.error;
    EXPECT_EQ(lock.RefusalText(), c.text);
    // Reading needs no lock file and still works.
    EXPECT_TRUE(LockStoreForReading(StorePath())->Acquired());
  }
}

TEST_F(StoreSafetyTest, AReadOnlyFolderRefusesWritersWithItsOwnMessageAndAllowsReaders) {
  session_.reset();
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::ExeOwner);
  // A root user can write despite the permission bits, so access() tells whether the folder is
  // really read-only here. Both results are taken before permissions are restored, and restoring
  // comes before the skip so the temporary folder can still be removed.
  const bool writable = ::access(QFile::encodeName(dir_.path()).constData(), W_OK) == 0;
  const StoreLock::Refusal writer = StoreLock(StorePath()).refusal();
  const bool reader = LockStoreForReading(StorePath())->Acquired();
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (writable) GTEST_SKIP() << "this user (root) writes into a read-only folder";
  EXPECT_EQ(writer, StoreLock::Refusal::FolderNotWritable);
  EXPECT_TRUE(reader);
}

// ---- Temporary files: each writer's own.

TEST_F(StoreSafetyTest, AWriterRemovesOnlyTheTemporaryFilesOfWritersThatAreGone) {
  FillSome();
  QTemporaryDir out;
  // A writer of this process (as another store's backup into the same folder) is half-way.
  AtomicFile running(out.filePath("a.dat"));
  running.Write("half");
  // A writer that was killed: its process is gone.
  const QString dead = DeadWritersTempName(out.filePath("a.dat"));
  WriteBytes(out.filePath(dead), "left by a killed writer");
  // Copying a store into the same folder clears the dead writer's file but must keep the live
  // writer's.
  CopyStoreTo(store(), out.filePath("b.dat"));
  EXPECT_TRUE(QFile::exists(running.tempPath()));
  EXPECT_FALSE(QFile::exists(out.filePath(dead)));
  running.Commit();
  // After the commit only the two targets remain.
  EXPECT_EQ(Files(out.path()), (QStringList{"a.dat", "b.dat"}));
}

// ---- Files that replace their targets together.

class CommitTogetherTest : public ::testing::Test {
 protected:
  // Writes old plus the name into each of the three files; also called at the end of each crash
  // run to bring back the old set.
  void SetUp() override {
    for (const QString& name : names_) WriteBytes(dir_.filePath(name), "old " + name.toUtf8());
  }
  // The new files, written and synced, ready to replace the old ones.
  std::vector<std::unique_ptr<AtomicFile>> NewFiles() {
    // The writers are owned by the vector. Once they are destroyed after a failed commit, only the
    // three targets remain in the folder, as the size checks show.
    std::vector<std::unique_ptr<AtomicFile>> files;
    for (const QString& name : names_) {
      files.push_back(std::make_unique<AtomicFile>(dir_.filePath(name)));
      files.back()->Write("new " + name.toUtf8());
    }
    return files;
  }
  // CommitTogether takes plain pointers; ownership stays with the vector.
  static std::vector<AtomicFile*> Pointers(const std::vector<std::unique_ptr<AtomicFile>>& f) {
    std::vector<AtomicFile*> out;
    for (const auto& p : f) out.push_back(p.get());
    return out;
  }
  QByteArray Contents() const {
    QByteArray all;
    // Each file's bytes end with '|', giving one string comparable with old_ or new_.
    for (const QString& name : names_) all += Bytes(dir_.filePath(name)) + "|";
    return all;
  }
  QTemporaryDir dir_;
  const QStringList names_ = {"一.xlsx", "二.xlsx", "三.xlsx"};
  const QByteArray old_ = "old 一.xlsx|old 二.xlsx|old 三.xlsx|";
  const QByteArray new_ = "new 一.xlsx|new 二.xlsx|new 三.xlsx|";
};

TEST_F(CommitTogetherTest, AFailedRenameAtAnyStepLeavesTheOldSet) {
  // Three moved aside, three put in place: a refusal at each of the six renames.
  for (int nth = 1; nth <= 6; ++nth) {
    {
      auto files = NewFiles();
      FaultyFileOps ops(Op::Rename, nth, EBUSY);
      try {
        AtomicFile::CommitTogether(Pointers(files), ops);
        ADD_FAILURE() << nth;
      } catch (const StoreError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("文件正被其他程序使用")))
            << e.text().toStdString();
        // Renames 1 to 3 move the old files aside and 4 to 6 put the new ones in place, each in
        // names_ order, so (nth - 1) % 3 picks the file whose rename failed. Example: nth 5 is the
        // second placement, names_[1].
        const QString blocker = dir_.filePath(names_[(nth - 1) % 3]);
        EXPECT_TRUE(e.text().contains(blocker)) << nth << e.text().toStdString();
      }
      // Even when some new files were already in place (nth 4 to 6), the old set is back.
      EXPECT_EQ(Contents(), old_) << nth;
    }
    // No temporary or moved-aside file is left once the writers are destroyed.
    EXPECT_EQ(Files(dir_.path()).size(), names_.size())
        << Files(dir_.path()).join(' ').toStdString();
  }
  auto files = NewFiles();
  // Without a fault the same set commits through the real file operations.
  AtomicFile::CommitTogether(Pointers(files));
  files.clear();
  EXPECT_EQ(Contents(), new_);
  EXPECT_EQ(Files(dir_.path()).size(), names_.size());
}

TEST_F(CommitTogetherTest, ATargetThatBecameAFolderBlocksTheWholeSet) {
  auto files = NewFiles();
  // The third target is swapped for a folder of the same name.
  QFile::remove(dir_.filePath(names_[2]));
  QDir(dir_.path()).mkdir(names_[2]);
  try {
    AtomicFile::CommitTogether(Pointers(files));
    ADD_FAILURE();
  } catch (const StoreError& e) {
    EXPECT_TRUE(e.text().contains(dir_.filePath(names_[2]))) << e.text().toStdString();
  }
  files.clear();
  // The first two targets keep their old contents even though nothing blocks them.
  EXPECT_EQ(Bytes(dir_.filePath(names_[0])), "old 一.xlsx");
  EXPECT_EQ(Bytes(dir_.filePath(names_[1])), "old 二.xlsx");
  EXPECT_TRUE(QFileInfo(dir_.filePath(names_[2])).isDir());
}

TEST_F(CommitTogetherTest, AReplacedFileKeepsItsPermissions) {
  // Mode 0640 on the first target, unlike the mode a new file would get.
  QFile::setPermissions(dir_.filePath(names_[0]),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  auto files = NewFiles();
  AtomicFile::CommitTogether(Pointers(files));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(dir_.filePath(names_[0])).constData(), &st), 0);
  // The new file carries the target's 0640 over.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(CommitTogetherTest, AWriterKilledMidwayGetsItsReplacedFilesPutBack) {
  // Each child is killed just before its nth rename and undoes nothing, so RemoveStaleTempFiles in
  // the parent must restore any target that was moved aside.
  for (int nth = 1; nth <= 6; ++nth) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto files = NewFiles();
      KillingFileOps ops(Op::Rename, nth, false);
      AtomicFile::CommitTogether(Pointers(files), ops);
      ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    RemoveStaleTempFiles(dir_.path());
    // Each workbook is either its old or its new self; none is missing, nothing else is left.
    for (const QString& name : names_) {
      const QByteArray b = Bytes(dir_.filePath(name));
      EXPECT_TRUE(b == "old " + name.toUtf8() || b == "new " + name.toUtf8()) << nth;
    }
    EXPECT_EQ(Files(dir_.path()).size(), names_.size()) << nth;
    // The child may have left new files; SetUp puts the old set back for the next run.
    SetUp();
  }
}

}  // namespace
}  // namespace kv::test
