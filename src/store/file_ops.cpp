#include "store/file_ops.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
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
// A target moved aside while a group of files replaces its targets.
const QString kAsideSuffix = QStringLiteral(".kevomar-old");

// Temporary names carry their writer (this machine's tag and the process id), so that a
// leftover is told from a file another writer is still writing into the same folder.
QString HostTag() {
  // The same in every process of this machine (qHash would be seeded per process).
  static const QString tag = QString::fromLatin1(
      QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Sha1)
          .toHex()
          .left(8));
  return tag;
}

QString WriterTag() { return HostTag() + QLatin1Char('-') + QString::number(::getpid()); }

// True when the temporary file `name` was left by a writer that no longer runs: a process of
// this machine that is gone, or a name without a writer (an older program's).
bool LeftByDeadWriter(const QString& name) {
  const QString stem = name.chopped(name.endsWith(QStringLiteral("-journal")) ? 8 : 0);
  const QString base = stem.chopped(kTempSuffix.size());  // both suffixes are as long
  const QString writer = base.section(QLatin1Char('.'), -1);
  const QString host = writer.section(QLatin1Char('-'), 0, 0);
  bool ok = false;
  const qint64 pid = writer.section(QLatin1Char('-'), 1).toLongLong(&ok);
  if (!ok || host.size() != 8) return true;
  if (host != HostTag()) return false;
  if (pid == ::getpid()) return false;
  return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

class SystemOps : public FileOps {
 public:
  int Open(const QString& path, Mode mode, bool ownerOnly) override {
    const QByteArray p = QFile::encodeName(path);
    int fd = -1;
    if (mode == Mode::Create) {
      fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, ownerOnly ? 0600 : 0666);
    } else if (mode == Mode::Lock) {
      fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, ownerOnly ? 0600 : 0644);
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

// A name beside `target` that only this writer uses, ending in `suffix`.
QString BesideName(const QString& target, const QString& suffix) {
  const QFileInfo fi(target);
  return fi.absoluteDir().filePath(QStringLiteral(".%1.%2.%3%4")
                                       .arg(fi.fileName(),
                                            QUuid::createUuid().toString(QUuid::Id128).left(12),
                                            WriterTag(), suffix));
}

// The target a moved-aside file belongs to: ".name.random.writer.kevomar-old" -> "name".
QString AsideTarget(const QDir& dir, const QString& aside) {
  const QString base = aside.chopped(kAsideSuffix.size());
  return dir.filePath(base.section(QLatin1Char('.'), 1, -3));
}

}  // namespace

QString CanonicalPath(const QString& path) {
  const QFileInfo fi(path);
  if (fi.exists()) return fi.canonicalFilePath();
  const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
  return (dir.isEmpty() ? fi.absolutePath() : dir) + QLatin1Char('/') + fi.fileName();
}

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
    case EISDIR:
      return QStringLiteral("目标是一个文件夹");
    case EBUSY:
    case ETXTBSY:
      return QStringLiteral("文件正被其他程序使用");
    default:
      return QString::fromLocal8Bit(std::strerror(error));
  }
}

AtomicFile::AtomicFile(const QString& target, FileOps& ops)
    : ops_(ops), target_(QFileInfo(target).absoluteFilePath()) {
  const QFileInfo fi(target_);
  temp_ = BesideName(target_, kTempSuffix);
  // What a killed writer left here goes first; files of writers still running stay.
  RemoveStaleTempFiles(fi.absolutePath());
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
  ownerOnly_ = ownerOnly;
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
  // A replaced file keeps who may read it; a file made owner-only stays so.
  struct stat st {};
  if (!ownerOnly_ && ::stat(QFile::encodeName(target_).constData(), &st) == 0 &&
      S_ISREG(st.st_mode)) {
    ::chmod(QFile::encodeName(temp_).constData(), st.st_mode & 07777);
  }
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

void AtomicFile::CommitTogether(const std::vector<AtomicFile*>& files, FileOps& ops,
                                size_t* blocked) {
  struct Step {
    AtomicFile* file;
    QString aside;
    bool moved = false;
    bool placed = false;
  };
  std::vector<Step> steps;
  for (AtomicFile* f : files) {
    const QFileInfo target(f->target_);
    if (target.exists() && !target.isFile()) {
      if (blocked) *blocked = steps.size();
      f->Fail(QStringLiteral("替换原文件"), EISDIR);
    }
    if (!f->synced_) f->Sync();
    steps.push_back({f, BesideName(f->target_, kAsideSuffix)});
  }
  const auto undoAndFail = [&](const Step& blocker, int error) {
    for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
      if (s->placed) ops.Rename(s->file->target_, s->file->temp_);
      if (s->moved) ops.Rename(s->aside, s->file->target_);
    }
    if (blocked) *blocked = size_t(&blocker - steps.data());
    blocker.file->Fail(QStringLiteral("替换原文件"), error);
  };
  for (Step& s : steps) {
    if (!QFileInfo::exists(s.file->target_)) continue;
    if (!ops.Rename(s.file->target_, s.aside)) undoAndFail(s, ops.LastError());
    s.moved = true;
  }
  for (Step& s : steps) {
    if (!ops.Rename(s.file->temp_, s.file->target_)) undoAndFail(s, ops.LastError());
    s.placed = true;
  }
  QStringList folders;
  for (Step& s : steps) {
    s.file->committed_ = true;
    if (s.moved) ops.Remove(s.aside);
    const QString folder = QFileInfo(s.file->target_).absolutePath();
    if (!folders.contains(folder)) folders << folder;
  }
  for (const QString& folder : folders) {
    const int dir = ops.Open(folder, FileOps::Mode::Existing);
    if (dir >= 0) {
      ops.Sync(dir);
      ops.Close(dir);
    }
  }
}

bool SameFile(const QString& a, const QString& b) {
  struct stat sa {
  }, sb{};
  if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
      ::stat(QFile::encodeName(b).constData(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  return CanonicalPath(a) == CanonicalPath(b);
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
                     QStringLiteral(".*") + kTempSuffix + QStringLiteral("-journal"),
                     QStringLiteral(".*") + kAsideSuffix},
                    QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : stale) {
    if (!LeftByDeadWriter(name)) continue;
    const QString path = dir.filePath(name);
    if (name.endsWith(kAsideSuffix)) {
      // A replaced file whose group was never completed: it goes back where nothing took its
      // place.
      const QString target = AsideTarget(dir, name);
      if (!QFileInfo::exists(target) && SystemFileOps().Rename(path, target)) continue;
    }
    SystemFileOps().Remove(path);
  }
}

}  // namespace kv
