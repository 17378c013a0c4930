/*
 * Implements the store maintenance commands. backup and compact write a copy of the store to a new
 * file, guarded by TargetWritable. restore replaces the store file from a backup, first finding a
 * key that opens it. reset empties the store and by default keeps the exam archives. rekey reads a
 * new key twice from standard input and re-encrypts the store.
 */
#include <QFile>
#include <QFileInfo>

#include "cli/cli.h"
#include "store/maintenance.h"

namespace kv {
namespace {

int Backup(CliContext& ctx, QStringList args) {
  const bool force = TakeForce(args);
  if (args.size() != 1) {
    ctx.err << "用法 / usage: backup FILE [--force]\n";
    return 2;
  }
  const QString target = QFileInfo(args[0]).absoluteFilePath();
  if (!TargetWritable(ctx, target, force)) return 1;
  auto store = ctx.OpenStore();
  CopyStoreTo(*store, target);
  ctx.out << "数据库备份成功！\n";
  return 0;
}

// The key a backup opens with: the store's own, else the one in `--key-file`, else one typed
// on standard input (a backup made before a key change keeps the old key). Empty when none.
QString BackupKey(CliContext& ctx, const QString& source, const QString& keyFile) {
  // When the current key opens the backup, it is returned. Otherwise the first line of --key-file
  // is used, and only without a key file is the key read from standard input. An unreadable key
  // file gives an empty string after a message.
  if (!NeedsAnotherKey(source, ctx.key)) return ctx.key;
  if (!keyFile.isEmpty()) {
    QFile f(keyFile);
    if (!f.open(QIODevice::ReadOnly)) {
      ctx.err << "无法读取密钥文件：" << keyFile << "\n";
      return {};
    }
    QString key = QString::fromUtf8(f.readLine());
    while (key.endsWith(QLatin1Char('\n')) || key.endsWith(QLatin1Char('\r'))) key.chop(1);
    return key;
  }
  ctx.err << "备份文件不能用当前密钥打开（可能是更改密钥前做的备份），请输入做备份时的密钥：\n";
  ctx.err.flush();
  return ReadLine();
}

int Restore(CliContext& ctx, QStringList args) {
  QString keyFile;
  // The value is taken out at at+1 before the option at at, so the first removal does not shift
  // the second index. A trailing --key-file with no value stays in args and gives the usage
  // message.
  const qsizetype at = args.indexOf(QStringLiteral("--key-file"));
  if (at >= 0 && at + 1 < args.size()) {
    keyFile = args.takeAt(at + 1);
    args.removeAt(at);
  }
  // Exactly one positional argument is required, and it must not look like an option.
  if (args.size() != 1 || args[0].startsWith(QStringLiteral("--"))) {
    ctx.err << "用法 / usage: restore FILE [--key-file PATH]\n";
    return 2;
  }
  const QString source = QFileInfo(args[0]).absoluteFilePath();
  const QString sourceKey = BackupKey(ctx, source, keyFile);
  // Restore works on the store path directly rather than through an opened store.
  RestoreStoreFile(ctx.storePath, ctx.key, source, SystemFileOps(), sourceKey);
  ctx.out << "数据库恢复成功！\n";
  return 0;
}

int Compact(CliContext& ctx, QStringList args) {
  const bool force = TakeForce(args);
  if (args.size() != 1) {
    ctx.err << "用法 / usage: compact FILE [--force]\n";
    return 2;
  }
  const QString target = QFileInfo(args[0]).absoluteFilePath();
  if (!TargetWritable(ctx, target, force)) return 1;
  auto store = ctx.OpenStore();
  CompactStoreTo(*store, target);
  ctx.out << "数据库压缩成功！\n";
  return 0;
}

int ResetCommand(CliContext& ctx, QStringList args) {
  const bool withArchives = args.removeAll(QStringLiteral("--with-archives")) > 0;
  // After --with-archives is removed, only --yes may remain, so the two flags may come in either
  // order.
  if (args != QStringList{QStringLiteral("--yes")}) {
    ctx.err << "用法 / usage: reset --yes [--with-archives]   (清空系统内所有录入的数据，考试档案"
               "除非给出 --with-archives 否则保留 / empties the whole store but the archived "
               "exams)\n";
    return 2;
  }
  auto store = ctx.OpenStore();
  // true asks to keep the archives; the return value is how many were kept and is reported only
  // when positive.
  const int kept = ResetStoreFile(*store, !withArchives);
  ctx.out << "系统初始化完成！";
  if (kept > 0) ctx.out << QStringLiteral("已保留%1次考试的档案。").arg(kept);
  ctx.out << "\n";
  return 0;
}

int Rekey(CliContext& ctx, const QStringList& args) {
  if (!args.isEmpty()) {
    ctx.err << "用法 / usage: rekey   (新密钥从标准输入读取两次)\n";
    return 2;
  }
  // Both lines are read before any check, so the input is consumed even when the first line is
  // empty.
  const QString key = ReadLine();
  const QString repeat = ReadLine();
  if (key.isEmpty()) {
    ctx.err << "新密钥不能为空！\n";
    return 1;
  }
  if (key != repeat) {
    ctx.err << "两次输入的新密钥不一致，请重新输入！\n";
    return 1;
  }
  // The length is checked after the two entries are compared, so a mismatch is reported first.
  if (key.size() < kMinStoreKeyLength) {
    ctx.err << kShortStoreKeyText << "\n";
    return 1;
  }
  auto store = ctx.OpenStore();
  RekeyStore(*store, key);
  ctx.out << "数据库密钥已更改，新密钥已写入 kevomar.ini（只有本用户可读）。\n";
  ctx.out << kOldBackupsKeepOldKeyText << "\n";
  return 0;
}

}  // namespace

void RegisterMaintenanceCommands(CommandTable& table) {
  table.insert(QStringLiteral("backup"),
               {QStringLiteral("backup FILE [--force]"), QStringLiteral("把数据库备份到文件"),
                Backup, StoreAccess::Read});
  table.insert(QStringLiteral("restore"),
               {QStringLiteral("restore FILE [--key-file PATH]"),
                QStringLiteral("用备份文件还原数据库（先检查文件；当前密钥打不开的备份，密钥取自 "
                               "--key-file 或从标准输入读取）"),
                Restore});
  table.insert(QStringLiteral("compact"),
               {QStringLiteral("compact FILE [--force]"),
                QStringLiteral("把压缩后的数据库副本写到文件"), Compact, StoreAccess::Read});
  table.insert(
      QStringLiteral("reset"),
      {QStringLiteral("reset --yes [--with-archives]"),
       QStringLiteral("初始化：只留下空的基本表（考试档案保留，除非给出 --with-archives）"),
       ResetCommand});
  table.insert(QStringLiteral("rekey"),
               {QStringLiteral("rekey"),
                QStringLiteral("更改数据库密钥（新密钥从标准输入读取两次）"), Rekey});
}

}  // namespace kv
