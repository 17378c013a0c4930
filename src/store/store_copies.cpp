// Whole-store copies through SQLite: compaction (also under another key), backup, copying in.
#include <sqlite3.h>

#include <QFileInfo>
#include <QUrl>

#include "store/sqlite_error.h"
#include "store/store.h"

namespace kv {

void Store::CompactInto(const QString& target, const QString& targetKey) {
  if (QFileInfo::exists(target)) {
    throw StoreError(QStringLiteral("文件“%1”已经存在。").arg(target));
  }
  // VACUUM INTO takes the copy's key from the target's URI parameters.
  QUrl url = QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
  QString uri = QStringLiteral("file:") +
                QString::fromUtf8(QUrl::toPercentEncoding(url.path(), "/")) +
                QStringLiteral("?key=") +
                QString::fromUtf8(QUrl::toPercentEncoding(targetKey.isEmpty() ? key() : targetKey));
  Exec(QStringLiteral("VACUUM INTO ?1"), {uri});
}

namespace {

void RunBackup(sqlite3* dest, sqlite3* source) {
  sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main");
  if (!b) throw StoreError(ErrorText(dest, sqlite3_errcode(dest)));
  // All pages in one step: one read lock on the source, one write transaction on the target.
  int rc = sqlite3_backup_step(b, -1);
  const int done = sqlite3_backup_finish(b);
  if (rc == SQLITE_DONE) rc = done;
  if (rc != SQLITE_OK && rc != SQLITE_DONE) throw StoreError(ErrorText(dest, rc));
}

}  // namespace

void Store::BackupInto(const QString& target) {
  auto copy = Create(target, key());
  RunBackup(static_cast<sqlite3*>(copy->handle()), static_cast<sqlite3*>(handle()));
}

void Store::CopyFrom(Store& source) {
  RunBackup(static_cast<sqlite3*>(handle()), static_cast<sqlite3*>(source.handle()));
}

}  // namespace kv
