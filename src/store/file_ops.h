#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace kv {

// The few file operations that every file the program writes goes through, so that tests can
// make any one of them fail (a full disk, a refused rename). Each returns false (Open: -1) on
// failure and leaves errno-style reason in LastError().
class FileOps {
 public:
  enum class Mode {
    Create,    // new file for writing, truncated; owner-only permissions when asked
    Existing,  // an existing file or folder, only to sync it
    Lock,      // a lock file: opened for reading and writing, created when missing, never truncated
  };
  virtual ~FileOps() = default;
  virtual int Open(const QString& path, Mode mode, bool ownerOnly = false) = 0;
  virtual bool Write(int fd, const QByteArray& data) = 0;
  virtual bool Sync(int fd) = 0;
  virtual bool Close(int fd) = 0;
  // Replaces `to` in one step when it exists.
  virtual bool Rename(const QString& from, const QString& to) = 0;
  virtual bool Remove(const QString& path) = 0;
  virtual int LastError() const = 0;
};

// The real file system.
FileOps& SystemFileOps();

// A file that replaces `target` in one step. Its content goes to a temporary name beside the
// target (tempPath(), named after this process), written by Write() or by a writer that creates
// that file itself (SQLite, the workbook writer); Commit() syncs it and renames it over the target.
// Until Commit() returns, and on every failure, the target is as it was; the destructor removes an
// uncommitted temporary file. Failures throw StoreError naming the target, the step and the reason.
class AtomicFile {
 public:
  explicit AtomicFile(const QString& target, FileOps& ops = SystemFileOps());
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  const QString& target() const { return target_; }
  const QString& tempPath() const { return temp_; }
  // Creates the temporary file holding `data` (owner-only permissions when asked).
  void Write(const QByteArray& data, bool ownerOnly = false);
  // Puts the temporary file's content on disk without touching the target (giving it the
  // target's permissions when it replaces one, unless it was written owner-only); Commit() after it
  // only renames. Lets several files be completed first and replace their targets together.
  void Sync();
  void Commit();
  // Puts several files in place as one: every existing target is first moved aside, then each
  // new file is renamed over its target; when any step fails, the new files already in place
  // are taken out and the old ones put back, so the targets hold either all the old files or
  // all the new ones. Throws StoreError naming the file that blocked it. A target that is a
  // folder is refused before anything moves; `blocked` (when given) tells which file it was. A
  // writer killed midway leaves the moved-aside files, which the next writer into the folder
  // puts back where their target is missing.
  static void CommitTogether(const std::vector<AtomicFile*>& files, FileOps& ops = SystemFileOps(),
                             size_t* blocked = nullptr);

 private:
  [[noreturn]] void Fail(const QString& step, int error);

  FileOps& ops_;
  QString target_;
  QString temp_;
  bool synced_ = false;
  bool committed_ = false;
  bool ownerOnly_ = false;
};

// `path` as every lookup of a store should see it: absolute, symlinks and ".." resolved (the
// folder's, when the file does not exist yet).
QString CanonicalPath(const QString& path);

// True when `a` and `b` are the same file: the same device and inode when both exist, else the
// same canonical path (also when neither exists yet).
bool SameFile(const QString& a, const QString& b);

// True when `target` is the store at `storePath`, its journal or WAL files, its settings file or
// its lock.
bool IsStoreOwnFile(const QString& storePath, const QString& target);
// Throws StoreError when `target` is the store at `storePath`, its journal or WAL files, its
// settings file or its lock: no write may ever land on them.
void RefuseStoreFiles(const QString& storePath, const QString& target);

// Removes temporary files (and their SQLite journals) that a killed write left in `folder`: only
// those whose writer no longer runs, never another running writer's. Every AtomicFile does this
// for its own folder first.
void RemoveStaleTempFiles(const QString& folder);

// "磁盘已满" and the like for an errno value.
QString FileErrorText(int error);

}  // namespace kv
