#include "store/store_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <map>
#include <mutex>

#include "store/store_error.h"

namespace kv {
namespace {

// Open-file-description locks: dropped with the last descriptor, however the process ends, and
// two descriptors of one process conflict like two processes. They take one byte far beyond the
// bytes SQLite locks (at 1 GiB), so they never meet SQLite's own locks on the store file.
constexpr off_t kLockByte = off_t(1) << 62;

bool LockByte(int fd, bool exclusive) {
  struct flock fl {};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockByte;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

StoreLock::Refusal RefusalFor(int error, const QString& folder) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return StoreLock::Refusal::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return StoreLock::Refusal::FolderNotWritable;
    default:
      break;
  }
  struct statvfs fs {};
  if (::statvfs(QFile::encodeName(folder).constData(), &fs) == 0) {
    if (fs.f_flag & ST_RDONLY) return StoreLock::Refusal::FolderNotWritable;
    if (fs.f_bavail == 0 || fs.f_favail == 0) return StoreLock::Refusal::DiskFull;
  }
  return StoreLock::Refusal::FolderNotWritable;
}

// The locks this process holds, by canonical store path, so that a replaced store file can be
// locked again by whoever replaced it.
std::mutex registryMutex;
std::map<QString, StoreLock*>& Registry() {
  static std::map<QString, StoreLock*> locks;
  return locks;
}

}  // namespace

QString StoreLock::FileBeside(const QString& storePath) {
  return QFileInfo(CanonicalPath(storePath)).absoluteDir().filePath(QStringLiteral("kevomar.lock"));
}

StoreLock::StoreLock(const QString& storePath, Mode mode, FileOps& ops)
    : ops_(ops), mode_(mode), storePath_(CanonicalPath(storePath)) {
  const QString folder = QFileInfo(storePath_).absolutePath();
  if (mode_ == Mode::Write) {
    // The holder removes the lock file when it lets go, so a lock taken on a file that was
    // removed meanwhile is no lock: taken again on the file now at that path.
    const QString lockPath = FileBeside(storePath_);
    for (int attempt = 0;; ++attempt) {
      lockFile_ = ops_.Open(lockPath, FileOps::Mode::Lock);
      if (lockFile_ < 0) {
        refusal_ = RefusalFor(ops_.LastError(), folder);
        return;
      }
      if (!LockByte(lockFile_, true)) {
        refusal_ = Refusal::Busy;
        return;
      }
      struct stat held {
      }, named{};
      if ((::fstat(lockFile_, &held) == 0 &&
           ::stat(QFile::encodeName(lockPath).constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino) ||
          attempt == 10)
        break;
      ops_.Close(lockFile_);
      lockFile_ = -1;
    }
    // An old lock file still opens in a folder that became read-only; the store could not be
    // changed there, so this is no writer's lock either.
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
      refusal_ = RefusalFor(errno, folder);
      return;
    }
  }
  if (!LockStoreFile()) {
    refusal_ = Refusal::Busy;
    return;
  }
  std::lock_guard<std::mutex> guard(registryMutex);
  Registry()[storePath_] = this;
}

StoreLock::~StoreLock() {
  {
    std::lock_guard<std::mutex> guard(registryMutex);
    auto it = Registry().find(storePath_);
    if (it != Registry().end() && it->second == this) Registry().erase(it);
  }
  if (storeFile_ >= 0) ::close(storeFile_);
  if (lockFile_ >= 0) {
    // Removed while still held, so whoever opens it next finds either this file still locked
    // or a new one.
    if (Acquired()) ::unlink(QFile::encodeName(FileBeside(storePath_)).constData());
    ops_.Close(lockFile_);
  }
}

bool StoreLock::LockStoreFile() {
  // Never created here: a store not created yet is guarded by kevomar.lock alone until
  // FollowStoreFile(), and a reader of a missing store finds nothing to read and says so itself.
  // A writer's exclusive lock needs the file open for writing; a store file the writer may not
  // write is one it cannot change either.
  const QByteArray path = QFile::encodeName(storePath_);
  const bool exclusive = mode_ == Mode::Write;
  const int fd = ::open(path.constData(), (exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return true;
  if (!LockByte(fd, exclusive)) {
    ::close(fd);
    return false;
  }
  if (storeFile_ >= 0) ::close(storeFile_);
  storeFile_ = fd;
  return true;
}

QString StoreLock::RefusalText() const {
  switch (refusal_) {
    case Refusal::None:
      return {};
    case Refusal::Busy:
      return kStoreBusyText;
    case Refusal::FolderNotWritable:
      return kStoreFolderNotWritableText;
    case Refusal::DiskFull:
      return kStoreDiskFullText;
  }
  return {};
}

void StoreLock::FollowStoreFile(const QString& storePath) {
  std::lock_guard<std::mutex> guard(registryMutex);
  auto it = Registry().find(CanonicalPath(storePath));
  if (it != Registry().end()) it->second->LockStoreFile();
}

std::unique_ptr<StoreLock> LockStoreForReading(const QString& storePath) {
  return std::make_unique<StoreLock>(storePath, StoreLock::Mode::Read);
}

}  // namespace kv
