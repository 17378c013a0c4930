#include "store/maintenance.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "store/schema.h"
#include "store/settings.h"
#include "store/store.h"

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

// The settings file with `key` set to `value`, every other entry kept.
QByteArray IniWith(const QString& file, const QString& key, const QString& value) {
  QMap<QString, QMap<QString, QString>> sections;
  if (QFileInfo::exists(file)) {
    QSettings ini(file, QSettings::IniFormat);
    for (const QString& k : ini.allKeys()) {
      const int slash = k.indexOf(QLatin1Char('/'));
      const QString section = slash < 0 ? QStringLiteral("General") : k.left(slash);
      sections[section][k.mid(slash + 1)] = ini.value(k).toString();
    }
  }
  const int slash = key.indexOf(QLatin1Char('/'));
  sections[key.left(slash)][key.mid(slash + 1)] = value;
  QString text;
  for (auto s = sections.cbegin(); s != sections.cend(); ++s) {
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

void RestoreStoreFrom(Store& store, const QString& source) {
  CheckRestoreSource(source, store.key());
  if (SameFile(store.path(), source)) return;
  auto from = Store::Open(source, store.key());
  store.CopyFrom(*from);
  WidenOldLayout(store);  // the copy may have been made before the layout was widened
}

void RestoreStoreFile(const QString& storePath, const QString& key, const QString& source,
                      FileOps& ops) {
  CheckRestoreSource(source, key);
  if (SameFile(storePath, source)) return;
  std::unique_ptr<Store> store;
  if (QFileInfo::exists(storePath)) {
    try {
      store = Store::Open(storePath, key);
    } catch (const StoreError& e) {
      // Only a file that is no store at all is replaced whole; a busy store or one under
      // another key stays untouched.
      if (e.kind() != StoreError::Kind::NotAStore) throw;
    }
  }
  if (store) {
    RestoreStoreFrom(*store, source);
    return;
  }
  AtomicFile file(storePath, ops);
  Store::Open(source, key)->BackupInto(file.tempPath());
  // A journal beside a broken file must never be rolled back onto the restored one.
  for (const char* suffix : {"-journal", "-wal"}) {
    const QString j = storePath + QLatin1String(suffix);
    if (QFileInfo::exists(j) && !ops.Remove(j)) {
      throw StoreError(QStringLiteral("无法删除文件“%1”（%2），数据库没有还原。")
                           .arg(j, FileErrorText(ops.LastError())));
    }
  }
  file.Commit();
}

void CompactStoreTo(Store& store, const QString& target, FileOps& ops) {
  RefuseStoreFiles(store.path(), target);
  RemoveStaleTempFiles(QFileInfo(target).absolutePath());
  AtomicFile file(target, ops);
  store.CompactInto(file.tempPath());
  file.Commit();
}

void RekeyStore(Store& store, const QString& newKey, FileOps& ops) {
  if (newKey.isEmpty()) throw StoreError(QStringLiteral("数据库密钥不能为空。"));
  const QString ini = StoreSettings::FileBeside(store.path());
  AtomicFile file(ini, ops);
  file.Write(IniWith(ini, QStringLiteral("store/key"), newKey), true);
  const QString oldKey = store.key();
  store.Rekey(newKey);
  try {
    file.Commit();
  } catch (const StoreError&) {
    // The settings file still names the old key: the store must keep opening with it.
    store.Rekey(oldKey);
    throw;
  }
}

}  // namespace kv
