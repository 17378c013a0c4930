#include "mainwindow/maintenance.h"

#include <QFileInfo>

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
  if (closeOthers) closeOthers();
  ResetStoreFile(session.store());
  session.LoadSubjects();
  session.NotifyStoreChanged();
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
  RestoreStoreFrom(session.store(), source, sourceKey);
  session.LoadSubjects();
  session.NotifyStoreChanged();  // open windows show rows of the store before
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
