#include "store/store_lock.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

QString StoreLock::FileBeside(const QString& storePath) {
  return QFileInfo(storePath).absoluteDir().filePath(QStringLiteral("kevomar.lock"));
}

StoreLock::StoreLock(const QString& storePath) : lock_(FileBeside(storePath)) {
  // No age limit: a lock is stale only when the process that holds it is gone.
  lock_.setStaleLockTime(0);
  acquired_ = lock_.tryLock(0);
}

}  // namespace kv
