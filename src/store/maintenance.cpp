#include "store/maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cstdio>

#include "store/schema.h"
#include "store/session.h"
#include "store/store.h"
#include "ui/file_chooser.h"
#include "ui/prompter.h"

namespace kv {

namespace {

const QString kDatFilter = QStringLiteral("(data)*.dat (*.dat)");
const QString kHintTitle = QStringLiteral("温馨提示");
const QString kDoneTitle = QStringLiteral("提示！");

// A fresh name in the folder of `target`, so the final rename stays on one file system.
QString TempBeside(const QString& target) {
  const QFileInfo fi(target);
  return fi.absoluteDir().filePath(
      QStringLiteral(".%1.%2.tmp").arg(fi.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
}

// rename(2) replaces the target in one step; QFile::rename refuses an existing target.
void RenameOver(const QString& from, const QString& to) {
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
    QFile::remove(from);
    throw StoreError(QStringLiteral("无法写入文件“%1”。").arg(to));
  }
}

void CopyFileOver(const QString& source, const QString& target) {
  const QString tmp = TempBeside(target);
  if (!QFile::copy(source, tmp)) {
    QFile::remove(tmp);
    throw StoreError(QStringLiteral("无法把文件“%1”复制到“%2”。").arg(source, target));
  }
  RenameOver(tmp, target);
}

// Closes the store for a step and opens it again on every path.
template <class F>
void WithStoreClosed(Store& store, F&& step) {
  store.Close();
  try {
    step();
  } catch (...) {
    store.Reopen();
    throw;
  }
  store.Reopen();
}

void RefuseStoreItself(const Store& store, const QString& target) {
  if (SameFile(store.path(), target)) {
    throw StoreError(
        QStringLiteral("不能把正在使用的数据库文件“%1”本身选作目标文件，请另选文件名！")
            .arg(target));
  }
}

// The overwrite question of backup and compaction. True to go on.
bool ConfirmOverwrite(Prompter& prompter, const QString& target) {
  if (!QFileInfo::exists(target)) return true;
  return prompter.AskToDestroy(target + QStringLiteral("  文件已经存在，要覆盖此文件吗?"),
                               kHintTitle);
}

// The refusal of the store itself, shown before any question.
bool TargetAllowed(const Store& store, Prompter& prompter, const QString& target) {
  if (!SameFile(store.path(), target)) return true;
  prompter.Warn(QStringLiteral("不能把正在使用的数据库文件本身选作目标文件，请另选文件名！"),
                kHintTitle);
  return false;
}

}  // namespace

bool SameFile(const QString& a, const QString& b) {
  auto canonical = [](const QString& p) {
    const QFileInfo fi(p);
    if (fi.exists()) return fi.canonicalFilePath();
    const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return (dir.isEmpty() ? fi.absolutePath() : dir) + QLatin1Char('/') + fi.fileName();
  };
  return canonical(a) == canonical(b);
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

void ResetStoreFile(Store& store) {
  // The new store is built beside the old one and renamed over it, so a failure leaves the old.
  const QString tmp = TempBeside(store.path());
  try {
    auto fresh = CreateStore(tmp, store.key());
    CreateBaseTables(*fresh);
  } catch (...) {
    QFile::remove(tmp);
    throw;
  }
  WithStoreClosed(store, [&] { RenameOver(tmp, store.path()); });
}

void CopyStoreTo(Store& store, const QString& target) {
  RefuseStoreItself(store, target);
  WithStoreClosed(store, [&] { CopyFileOver(store.path(), target); });
}

void RestoreStoreFile(const QString& storePath, const QString& key, const QString& source) {
  if (!IsStoreFile(source, key)) {
    throw StoreError(
        QStringLiteral("文件“%1”不是本系统的数据库文件（或密码不符），不能用它还原！").arg(source));
  }
  if (SameFile(storePath, source)) return;
  CopyFileOver(source, storePath);
}

void RestoreStoreFrom(Store& store, const QString& source) {
  WithStoreClosed(store, [&] { RestoreStoreFile(store.path(), store.key(), source); });
}

void CompactStoreTo(Store& store, const QString& target) {
  RefuseStoreItself(store, target);
  const QString tmp = TempBeside(target);
  try {
    store.CompactInto(tmp);
  } catch (...) {
    QFile::remove(tmp);
    throw;
  }
  RenameOver(tmp, target);
}

bool Reset(Session& session, Prompter& prompter, const std::function<void()>& closeOthers) {
  if (!prompter.AskToDestroy(
          QStringLiteral("  这样会清空系统内所有录入的数据！你确定初始化系统吗？"), kHintTitle)) {
    return false;
  }
  if (closeOthers) closeOthers();
  ResetStoreFile(session.store());
  session.LoadSubjects();
  prompter.Inform(QStringLiteral("系统初始化完成！"), kDoneTitle);
  return true;
}

bool BackupStore(Session& session, Prompter& prompter, FileChooser& files) {
  // A save dialog: the target is usually a new name, which an open dialog would not accept.
  const QString target = files.SaveFile(QStringLiteral("请选择源文件保存的位置和输入文件名！"),
                                        QStringLiteral("data.dat"), kDatFilter);
  if (target.isEmpty()) return false;
  if (!TargetAllowed(session.store(), prompter, target)) return false;
  if (!ConfirmOverwrite(prompter, target)) return false;
  CopyStoreTo(session.store(), target);
  prompter.Inform(QStringLiteral("数据库备份成功！"), kDoneTitle);
  return true;
}

bool RestoreStore(Session& session, Prompter& prompter, FileChooser& files) {
  const QString source =
      files.OpenFile(QStringLiteral("请选择源文件！"), QStringLiteral("data.dat"), kDatFilter);
  if (source.isEmpty()) return false;
  if (!IsStoreFile(source, session.store().key())) {
    prompter.Warn(QStringLiteral("所选文件不是本系统的数据库文件（或密码不符），不能用它还原！"),
                  kHintTitle);
    return false;
  }
  RestoreStoreFrom(session.store(), source);
  session.LoadSubjects();
  prompter.Inform(QStringLiteral("数据库恢复成功！"), kDoneTitle);
  return true;
}

bool CompactStore(Session& session, Prompter& prompter, FileChooser& files) {
  const QString target = files.SaveFile(QStringLiteral("请选择要保存数据库文件的位置！"),
                                        QStringLiteral("Data.dat"), kDatFilter);
  if (target.isEmpty()) return false;
  if (!TargetAllowed(session.store(), prompter, target)) return false;
  if (!ConfirmOverwrite(prompter, target)) return false;
  CompactStoreTo(session.store(), target);
  prompter.Inform(QStringLiteral("数据库压缩成功！"), kDoneTitle);
  return true;
}

}  // namespace kv
