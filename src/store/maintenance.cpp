#include "store/maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>

#include "store/schema.h"
#include "store/settings.h"
#include "store/store.h"
#include "store/store_lock.h"

namespace kv {

namespace {

const QString kNotOurs =
    QStringLiteral("文件“%1”不是本系统的数据库文件（或密码不符），不能用它还原！");

void CheckRestoreSource(const QString& source, const QString& key) {
  if (!IsStoreFile(source, key)) throw StoreError(kNotOurs.arg(source));
}

// One value as QSettings reads it back from an ini file.
QString IniValue(const QString& v) {
  QString e;
  for (const QChar c : v) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('"')) e += QLatin1Char('\\');
    if (c == QLatin1Char('\n')) {
      e += QStringLiteral("\\n");
      continue;
    }
    e += c;
  }
  if (e.startsWith(QLatin1Char('@'))) e.prepend(QLatin1Char('@'));
  return QLatin1Char('"') + e + QLatin1Char('"');
}

// The settings file with each entry of `changes` set (an empty value removes it), every other
// entry kept.
QByteArray IniWith(const QString& file, const QMap<QString, QString>& changes) {
  QMap<QString, QMap<QString, QString>> sections;
  if (QFileInfo::exists(file)) {
    QSettings ini(file, QSettings::IniFormat);
    for (const QString& k : ini.allKeys()) {
      const int slash = k.indexOf(QLatin1Char('/'));
      const QString section = slash < 0 ? QStringLiteral("General") : k.left(slash);
      sections[section][k.mid(slash + 1)] = ini.value(k).toString();
    }
  }
  for (auto c = changes.cbegin(); c != changes.cend(); ++c) {
    const int slash = c.key().indexOf(QLatin1Char('/'));
    auto& section = sections[c.key().left(slash)];
    if (c.value().isEmpty())
      section.remove(c.key().mid(slash + 1));
    else
      section[c.key().mid(slash + 1)] = c.value();
  }
  QString text;
  for (auto s = sections.cbegin(); s != sections.cend(); ++s) {
    if (s->isEmpty()) continue;
    text += QLatin1Char('[') + s.key() + QStringLiteral("]\n");
    for (auto e = s->cbegin(); e != s->cend(); ++e) {
      QString name = e.key();
      name.replace(QLatin1Char('/'), QLatin1Char('\\'));
      text += name + QLatin1Char('=') + IniValue(e.value()) + QLatin1Char('\n');
    }
    text += QLatin1Char('\n');
  }
  return text.toUtf8();
}

}  // namespace

bool NeedsAnotherKey(const QString& path, const QString& key) {
  if (!QFileInfo(path).isFile()) return false;
  try {
    Store::Open(path, key);
    return false;
  } catch (const StoreError& e) {
    return e.kind() == StoreError::Kind::WrongKey;
  }
}

bool IsStoreFile(const QString& path, const QString& key) {
  if (!QFileInfo(path).isFile()) return false;
  try {
    auto s = Store::Open(path, key);
    for (const TableDef& t : BaseTableDefs()) {
      if (!s->TableExists(t.name)) return false;
    }
    return true;
  } catch (const StoreError&) {
    return false;
  }
}

int ResetStoreFile(Store& store, bool keepArchives) {
  // An empty store built beside, then copied in as one transaction: a failure leaves the old.
  AtomicFile fresh(store.path());
  int kept = 0;
  {
    auto empty = CreateStore(fresh.tempPath(), store.key());
    CreateBaseTables(*empty);
    if (keepArchives && store.TableExists(QStringLiteral("ExamArchive"))) {
      kept = store.Scalar(QStringLiteral("SELECT count(*) FROM ExamArchive")).toInt();
      // The archives go into the empty store first, read through SQLite from the open one.
      CreateArchiveTables(*empty);
      empty->Exec(QStringLiteral("ATTACH DATABASE ?1 AS kept KEY ?2"), {store.path(), store.key()});
      for (const TableDef& t : ArchiveTableDefs()) {
        const QString columns = [&] {
          QStringList q;
          for (const QString& c : t.ColumnNames()) q << QuoteName(c);
          return q.join(QStringLiteral(", "));
        }();
        empty->Exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM kept.%1")
                        .arg(QuoteName(t.name), columns));
      }
      empty->Exec(QStringLiteral("DETACH DATABASE kept"));
    }
    store.CopyFrom(*empty);
  }
  return kept;
}

void CopyStoreTo(Store& store, const QString& target, FileOps& ops) {
  RefuseStoreFiles(store.path(), target);
  RemoveStaleTempFiles(QFileInfo(target).absolutePath());
  AtomicFile file(target, ops);
  store.BackupInto(file.tempPath());
  file.Commit();
}

void RestoreStoreFrom(Store& store, const QString& source, const QString& sourceKey) {
  const QString key = sourceKey.isEmpty() ? store.key() : sourceKey;
  CheckRestoreSource(source, key);
  if (SameFile(store.path(), source)) return;
  // The content comes in page by page under the store's own key, whatever key the copy had.
  auto from = Store::Open(source, key);
  store.CopyFrom(*from);
  WidenOldLayout(store);  // the copy may have been made before the layout was widened
}

void RestoreStoreFile(const QString& storePath, const QString& key, const QString& source,
                      FileOps& ops, const QString& sourceKey) {
  const QString fromKey = sourceKey.isEmpty() ? key : sourceKey;
  CheckRestoreSource(source, fromKey);
  if (SameFile(storePath, source)) return;
  std::unique_ptr<Store> store;
  if (QFileInfo::exists(storePath)) {
    try {
      store = OpenWorkingStore(storePath, key);
    } catch (const StoreError& e) {
      // Only a file that is no store at all is replaced whole; a busy store or one under
      // another key stays untouched.
      if (e.kind() != StoreError::Kind::NotAStore) throw;
    }
  }
  if (store) {
    RestoreStoreFrom(*store, source, fromKey);
    return;
  }
  AtomicFile file(storePath, ops);
  {
    auto from = Store::Open(source, fromKey);
    auto copy = Store::Create(file.tempPath(), key);
    copy->CopyFrom(*from);
  }
  // A journal beside a broken file must never be rolled back onto the restored one.
  for (const char* suffix : {"-journal", "-wal"}) {
    const QString j = storePath + QLatin1String(suffix);
    if (QFileInfo::exists(j) && !ops.Remove(j)) {
      throw StoreError(QStringLiteral("无法删除文件“%1”（%2），数据库没有还原。")
                           .arg(j, FileErrorText(ops.LastError())));
    }
  }
  file.Commit();
  StoreLock::FollowStoreFile(storePath);
}

void CompactStoreTo(Store& store, const QString& target, FileOps& ops) {
  RefuseStoreFiles(store.path(), target);
  RemoveStaleTempFiles(QFileInfo(target).absolutePath());
  AtomicFile file(target, ops);
  store.CompactInto(file.tempPath());
  file.Commit();
}

// Writes the settings file beside the store with `changes`, owner-only, in one step.
void WriteSettings(const QString& storePath, const QMap<QString, QString>& changes, FileOps& ops) {
  const QString ini = StoreSettings::FileBeside(storePath);
  AtomicFile file(ini, ops);
  file.Write(IniWith(ini, changes), true);
  file.Commit();
}

void RekeyStore(Store& store, const QString& newKey, FileOps& ops) {
  if (newKey.size() < kMinStoreKeyLength) throw StoreError(kShortStoreKeyText);
  const QString path = CanonicalPath(store.path());
  const QString oldKey = store.key();
  const QString keyEntry = QStringLiteral("store/key");
  const QString previousEntry = QStringLiteral("store/previousKey");
  const QString ini = StoreSettings::FileBeside(path);
  const bool iniExisted = QFileInfo::exists(ini);
  QByteArray iniBefore;
  if (iniExisted) {
    QFile f(ini);
    if (!f.open(QIODevice::ReadOnly))
      throw StoreError(QStringLiteral("无法读取设置文件“%1”，数据库密钥没有更改。").arg(ini));
    iniBefore = f.readAll();
  }
  // The store is never rewritten in place: a complete copy under the new key, on disk and known
  // to open, replaces it in one rename. Until then the live file stays as it was.
  AtomicFile copy(path, ops);
  store.CompactInto(copy.tempPath(), newKey);
  copy.Sync();
  if (!IsStoreFile(copy.tempPath(), newKey)) {
    throw StoreError(QStringLiteral("用新密钥加密的数据库副本无法打开，数据库密钥没有更改。"));
  }
  // The settings name the new key and keep the old one before the store changes, so that at
  // every instant one of the two opens the store (OpenWorkingStore tries both).
  WriteSettings(path, {{keyEntry, newKey}, {previousEntry, oldKey}}, ops);
  store.Close();
  try {
    copy.Commit();
  } catch (const StoreError&) {
    store.Reopen();
    // Back to the settings as they were; if that fails too, the kept old key still opens it.
    try {
      AtomicFile back(ini, ops);
      if (iniExisted) {
        back.Write(iniBefore, true);
        back.Commit();
      } else {
        ops.Remove(ini);
      }
    } catch (const StoreError&) {
    }
    throw;
  }
  store.Reopen(newKey);
  StoreLock::FollowStoreFile(path);
  // The store is under the new key; the old one is no longer needed to open it. Left in place
  // should this fail, it does no harm.
  try {
    WriteSettings(path, {{keyEntry, newKey}, {previousEntry, QString()}}, ops);
  } catch (const StoreError&) {
  }
}

}  // namespace kv
