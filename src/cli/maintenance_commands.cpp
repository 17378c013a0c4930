#include "cli/cli.h"
#include "store/maintenance.h"

namespace kv {
namespace {

int Backup(CliContext& ctx, const QStringList& args) {
  if (args.size() != 1) {
    ctx.err << "用法 / usage: backup FILE\n";
    return 2;
  }
  auto store = ctx.OpenStore();
  CopyStoreTo(*store, args[0]);
  ctx.out << "数据库备份成功！\n";
  return 0;
}

int Restore(CliContext& ctx, const QStringList& args) {
  if (args.size() != 1) {
    ctx.err << "用法 / usage: restore FILE\n";
    return 2;
  }
  // The store itself is not opened: a restore is what helps when it no longer opens.
  RestoreStoreFile(ctx.storePath, ctx.key, args[0]);
  ctx.out << "数据库恢复成功！\n";
  return 0;
}

int Compact(CliContext& ctx, const QStringList& args) {
  if (args.size() != 1) {
    ctx.err << "用法 / usage: compact FILE\n";
    return 2;
  }
  auto store = ctx.OpenStore();
  CompactStoreTo(*store, args[0]);
  ctx.out << "数据库压缩成功！\n";
  return 0;
}

int ResetCommand(CliContext& ctx, const QStringList& args) {
  if (args != QStringList{QStringLiteral("--yes")}) {
    ctx.err << "用法 / usage: reset --yes   (清空系统内所有录入的数据 / empties the whole store)\n";
    return 2;
  }
  auto store = ctx.OpenStore();
  ResetStoreFile(*store);
  ctx.out << "系统初始化完成！\n";
  return 0;
}

}  // namespace

void RegisterMaintenanceCommands(CommandTable& table) {
  table.insert(QStringLiteral("backup"),
               {QStringLiteral("backup FILE"), QStringLiteral("把数据库备份到文件"), Backup});
  table.insert(QStringLiteral("restore"),
               {QStringLiteral("restore FILE"),
                QStringLiteral("用备份文件还原数据库（先检查文件）"), Restore});
  table.insert(
      QStringLiteral("compact"),
      {QStringLiteral("compact FILE"), QStringLiteral("把压缩后的数据库副本写到文件"), Compact});
  table.insert(QStringLiteral("reset"), {QStringLiteral("reset --yes"),
                                         QStringLiteral("初始化：只留下空的基本表"), ResetCommand});
}

}  // namespace kv
