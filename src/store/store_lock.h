#pragma once

#include <QString>
#include <memory>

#include "store/file_ops.h"

namespace kv {

// The one lock of a store, whatever path names it: the path is made canonical first (symlinks
// and ".." resolved), and the lock is held both on kevomar.lock beside the real file and on the
// store file itself, so a second path to the same file (a link, a bind mount) meets the same
// lock. Held by every process that writes to the store or its folder (the program for its whole
// run, the command line for one command) or, shared, by commands that only read the store and
// write elsewhere. The operating system drops it when the process ends, however it ends.
class StoreLock {
 public:
  enum class Mode {
    Write,  // exclusive: the store and its folder are changed
    Read,   // shared with other readers: the store is only read (works from a read-only folder)
  };
  enum class Refusal { None, Busy, FolderNotWritable, DiskFull };

  // Takes the lock at once or not at all; Acquired() tells which.
  explicit StoreLock(const QString& storePath, Mode mode = Mode::Write,
                     FileOps& ops = SystemFileOps());
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  bool Acquired() const { return refusal_ == Refusal::None; }
  Refusal refusal() const { return refusal_; }
  // Why it was not taken, as the user is told: kStoreBusyText, kStoreFolderNotWritableText or
  // kStoreDiskFullText.
  QString RefusalText() const;
  // The store's path with links and ".." resolved: the path every check should use.
  const QString& storePath() const { return storePath_; }

  static QString FileBeside(const QString& storePath);
  // Call after this process created the store file or replaced it by a rename (restore, a new
  // key): the lock it holds on the store moves to the file now at that path.
  static void FollowStoreFile(const QString& storePath);

 private:
  bool LockStoreFile();

  FileOps& ops_;
  Mode mode_;
  QString storePath_;
  int lockFile_ = -1;   // kevomar.lock (write mode)
  int storeFile_ = -1;  // the store file itself, when it exists
  Refusal refusal_ = Refusal::None;
};

// The lock of work that only reads the store and writes its results elsewhere (backup, compact,
// export, charts, reports): shared with other readers, refused while a writer holds the store,
// and possible in a read-only folder. Check Acquired() / RefusalText().
std::unique_ptr<StoreLock> LockStoreForReading(const QString& storePath);

inline const QString kStoreFolderNotWritableText = QStringLiteral(
    "数据库所在的文件夹不可写入（没有权限或磁盘只读），不能修改数据库；只读取数据库的操作仍可进行"
    "。");
inline const QString kStoreDiskFullText =
    QStringLiteral("磁盘已满，不能修改数据库，请腾出磁盘空间后再试。");

}  // namespace kv
