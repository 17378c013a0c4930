#include "mainwindow/maintenance.h"

#include <QDate>
#include <QFileInfo>

#include "history/exam_archive.h"
#include "store/maintenance.h"
#include "store/session.h"
#include "store/store.h"
#include "ui/file_chooser.h"
#include "ui/prompter.h"

namespace kv {

namespace {

const QString kDatFilter = QStringLiteral("(data)*.dat (*.dat)");
const QString kHintTitle = QStringLiteral("温馨提示");
const QString kDoneTitle = QStringLiteral("提示！");

// The overwrite question of backup and compaction. True to go on.
bool ConfirmOverwrite(Prompter& prompter, const QString& target) {
  if (!QFileInfo::exists(target)) return true;
  return prompter.AskToDestroy(target + QStringLiteral("  文件已经存在，要覆盖此文件吗?"),
                               kHintTitle);
}

// The refusal of the store's own files, shown before any question.
bool TargetAllowed(const Store& store, Prompter& prompter, const QString& target) {
  if (!IsStoreOwnFile(store.path(), target)) return true;
  prompter.Warn(QStringLiteral("不能把正在使用的数据库文件本身选作目标文件，请另选文件名！"),
                kHintTitle);
  return false;
}

}  // namespace

bool Reset(Session& session, Prompter& prompter, const std::function<void()>& closeOthers) {
  if (!prompter.AskToDestroy(
          QStringLiteral("  这样会清空系统内所有录入的数据！你确定初始化系统吗？"), kHintTitle)) {
    return false;
  }
  // The archived exams stay unless the user also chooses to delete them.
  const int archives = ArchiveCount(session.store());
  const bool withArchives =
      archives > 0 &&
      prompter.AskToDestroy(
          QStringLiteral("是否同时删除已存档的%1次考试？选“否”保留考试档案。").arg(archives),
          kHintTitle);
  if (closeOthers) closeOthers();
  const int kept = ResetStoreFile(session.store(), !withArchives);
  session.LoadSubjects();
  session.NotifyStoreChanged();
  prompter.Inform(kept > 0 ? QStringLiteral("系统初始化完成！已保留%1次考试的档案。").arg(kept)
                           : QStringLiteral("系统初始化完成！"),
                  kDoneTitle);
  return true;
}

bool BackupStore(Session& session, Prompter& prompter, FileChooser& files) {
  // A save dialog: the target is usually a new name, which an open dialog would not accept. The
  // proposed name carries the day, so that backups do not replace each other by default.
  const QString target = files.SaveFile(
      FilePurpose::Backup, QStringLiteral("请选择源文件保存的位置和输入文件名！"),
      QStringLiteral("Kevomar备份-%1.dat").arg(QDate::currentDate().toString(Qt::ISODate)),
      kDatFilter);
  if (target.isEmpty()) return false;
  if (!TargetAllowed(session.store(), prompter, target)) return false;
  if (!ConfirmOverwrite(prompter, target)) return false;
  CopyStoreTo(session.store(), target);
  prompter.Inform(QStringLiteral("数据库备份成功！"), kDoneTitle);
  return true;
}

bool RestoreStore(Session& session, Prompter& prompter, FileChooser& files) {
  const QString source =
      files.OpenFile(FilePurpose::Backup, QStringLiteral("请选择源文件！"), QString(), kDatFilter);
  if (source.isEmpty()) return false;
  QString sourceKey = session.store().key();
  if (NeedsAnotherKey(source, sourceKey)) {
    // A backup made before a key change opens with the key it was made with.
    sourceKey =
        prompter.AskSecret({QStringLiteral("所选文件不能用当前密钥打开（可能是更改密钥前做的"
                                           "备份），请输入做备份时的数据库密钥："),
                            Message::Icon::Question, Message::Buttons::OkCancel, kHintTitle});
    if (sourceKey.isEmpty()) return false;
  }
  if (!IsStoreFile(source, sourceKey)) {
    prompter.Warn(QStringLiteral("所选文件不是本系统的数据库文件（或密码不符），不能用它还原！"),
                  kHintTitle);
    return false;
  }
  Store& store = session.store();
  const qint64 students =
      store.TableExists(QStringLiteral("Fszb"))
          ? store.Scalar(QStringLiteral("SELECT count(*) FROM Fszb")).toLongLong()
          : 0;
  if (!prompter.AskToDestroy(
          QStringLiteral("将用备份文件替换当前全部数据（共 %1 名学生），确定吗？").arg(students),
          kHintTitle, Message::Icon::Warning)) {
    return false;
  }
  // Yes is the default here: a copy of what is about to go costs a few seconds.
  if (prompter.AskYesNo(QStringLiteral("还原前是否先把当前数据备份到一个文件？"), kHintTitle) &&
      !BackupStore(session, prompter, files)) {
    return false;
  }
  RestoreStoreFrom(session.store(), source, sourceKey);
  session.LoadSubjects();
  session.NotifyStoreChanged();  // open windows show rows of the store before
  prompter.Inform(QStringLiteral("数据库恢复成功！"), kDoneTitle);
  return true;
}

bool CompactStore(Session& session, Prompter& prompter, FileChooser& files) {
  const QString target = files.SaveFile(
      FilePurpose::Backup, QStringLiteral("请选择要保存数据库文件的位置！"),
      QStringLiteral("Kevomar压缩-%1.dat").arg(QDate::currentDate().toString(Qt::ISODate)),
      kDatFilter);
  if (target.isEmpty()) return false;
  if (!TargetAllowed(session.store(), prompter, target)) return false;
  if (!ConfirmOverwrite(prompter, target)) return false;
  CompactStoreTo(session.store(), target);
  prompter.Inform(QStringLiteral("数据库压缩成功！"), kDoneTitle);
  return true;
}

bool ChangeStoreKey(Session& session, Prompter& prompter, const QString& key,
                    const QString& repeat) {
  if (key.isEmpty()) {
    prompter.Warn(QStringLiteral("新密钥不能为空！"), kHintTitle);
    return false;
  }
  if (key != repeat) {
    prompter.Warn(QStringLiteral("两次输入的新密钥不一致，请重新输入！"), kHintTitle);
    return false;
  }
  if (key.size() < kMinStoreKeyLength) {
    prompter.Warn(kShortStoreKeyText, kHintTitle);
    return false;
  }
  if (!prompter.AskYesNo(kOldBackupsKeepOldKeyText + QStringLiteral("\n\n确定更改数据库密钥吗？"),
                         kHintTitle)) {
    return false;
  }
  RekeyStore(session.store(), key);
  prompter.Inform(QStringLiteral("数据库密钥已更改！新密钥已保存在数据库旁的 kevomar.ini 中，"
                                 "请另行妥善保管：没有它，数据库和它的备份都无法打开。"),
                  kDoneTitle);
  return true;
}

}  // namespace kv
