#include "store/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "store/settings.h"
#include "store/store_error.h"
#include "store/store_lock.h"

namespace kv {
namespace {

const QString kTempSuffix = QStringLiteral(".kevomar-tmp");

class SystemOps : public FileOps {
 public:
  int Open(const QString& path, Mode mode, bool ownerOnly) override {
    const QByteArray p = QFile::encodeName(path);
    int fd = -1;
    if (mode == Mode::Create) {
      fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, ownerOnly ? 0600 : 0666);
    } else {
      fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    }
    error_ = fd < 0 ? errno : 0;
    return fd;
  }
  bool Write(int fd, const QByteArray& data) override {
    const char* p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
      const ssize_t n = ::write(fd, p, size_t(left));
      if (n < 0) {
        if (errno == EINTR) continue;
        return Failed();
      }
      p += n;
      left -= n;
    }
    return true;
  }
  bool Sync(int fd) override { return ::fsync(fd) == 0 || Failed(); }
  bool Close(int fd) override { return ::close(fd) == 0 || Failed(); }
  bool Rename(const QString& from, const QString& to) override {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) ==
               0 ||
           Failed();
  }
  bool Remove(const QString& path) override {
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT || Failed();
  }
  int LastError() const override { return error_; }

 private:
  bool Failed() {
    error_ = errno;
    return false;
  }
  int error_ = 0;
};

QString CanonicalName(const QString& path) {
  const QFileInfo fi(path);
  if (fi.exists()) return fi.canonicalFilePath();
  const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
  return (dir.isEmpty() ? fi.absolutePath() : dir) + QLatin1Char('/') + fi.fileName();
}

}  // namespace

FileOps& SystemFileOps() {
  static SystemOps ops;
  return ops;
}

QString FileErrorText(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("磁盘已满");
    case EACCES:
    case EPERM:
      return QStringLiteral("没有写入权限");
    case EROFS:
      return QStringLiteral("磁盘或文件夹只读");
    case ENOENT:
      return QStringLiteral("文件夹不存在");
    case EIO:
      return QStringLiteral("磁盘读写错误");
    default:
      return QString::fromLocal8Bit(std::strerror(error));
  }
}

AtomicFile::AtomicFile(const QString& target, FileOps& ops)
    : ops_(ops), target_(QFileInfo(target).absoluteFilePath()) {
  const QFileInfo fi(target_);
  temp_ = fi.absoluteDir().filePath(
      QStringLiteral(".%1.%2%3")
          .arg(fi.fileName(), QUuid::createUuid().toString(QUuid::Id128), kTempSuffix));
}

AtomicFile::~AtomicFile() {
  if (committed_) return;
  ops_.Remove(temp_);
  // A SQLite writer may have left its journal beside the temporary file.
  ops_.Remove(temp_ + QStringLiteral("-journal"));
}

void AtomicFile::Fail(const QString& step, int error) {
  throw StoreError(QStringLiteral("无法保存文件“%1”：%2失败（%3），原文件保持不变。")
                       .arg(target_, step, FileErrorText(error)));
}

void AtomicFile::Write(const QByteArray& data, bool ownerOnly) {
  const int fd = ops_.Open(temp_, FileOps::Mode::Create, ownerOnly);
  if (fd < 0) Fail(QStringLiteral("创建临时文件"), ops_.LastError());
  if (!ops_.Write(fd, data)) {
    const int e = ops_.LastError();
    ops_.Close(fd);
    Fail(QStringLiteral("写入"), e);
  }
  if (!ops_.Close(fd)) Fail(QStringLiteral("写入"), ops_.LastError());
}

void AtomicFile::Sync() {
  const int fd = ops_.Open(temp_, FileOps::Mode::Existing);
  if (fd < 0) Fail(QStringLiteral("写入"), ops_.LastError());
  if (!ops_.Sync(fd)) {
    const int e = ops_.LastError();
    ops_.Close(fd);
    Fail(QStringLiteral("写入磁盘"), e);
  }
  ops_.Close(fd);
  synced_ = true;
}

void AtomicFile::Commit() {
  // The content must be on disk before the rename makes it the target.
  if (!synced_) Sync();
  if (!ops_.Rename(temp_, target_)) Fail(QStringLiteral("替换原文件"), ops_.LastError());
  committed_ = true;
  // The rename itself lasts once the folder is synced; the new content is already complete.
  const int dir = ops_.Open(QFileInfo(target_).absolutePath(), FileOps::Mode::Existing);
  if (dir >= 0) {
    ops_.Sync(dir);
    ops_.Close(dir);
  }
}

bool SameFile(const QString& a, const QString& b) {
  struct stat sa {
  }, sb{};
  if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
      ::stat(QFile::encodeName(b).constData(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  return CanonicalName(a) == CanonicalName(b);
}

bool IsStoreOwnFile(const QString& storePath, const QString& target) {
  const QString own[] = {storePath,
                         storePath + QStringLiteral("-journal"),
                         storePath + QStringLiteral("-wal"),
                         storePath + QStringLiteral("-shm"),
                         StoreSettings::FileBeside(storePath),
                         StoreLock::FileBeside(storePath)};
  for (const QString& f : own) {
    if (SameFile(f, target)) return true;
  }
  return false;
}

void RefuseStoreFiles(const QString& storePath, const QString& target) {
  if (IsStoreOwnFile(storePath, target)) {
    throw StoreError(
        QStringLiteral("不能把正在使用的数据库文件“%1”本身选作目标文件，请另选文件名！")
            .arg(target));
  }
}

void RemoveStaleTempFiles(const QString& folder) {
  const QDir dir(folder);
  const QStringList stale =
      dir.entryList({QStringLiteral(".*") + kTempSuffix,
                     QStringLiteral(".*") + kTempSuffix + QStringLiteral("-journal")},
                    QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : stale) SystemFileOps().Remove(dir.filePath(name));
}

}  // namespace kv
