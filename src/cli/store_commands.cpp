/*
 * Provides three store commands: init creates a new store file with its base tables and default
 * account, tables lists the table names, and show prints one table. A wrong argument count gives
 * exit code 2. An existing file for init, or a missing table for show, gives 1, and success gives
 * 0.
 */
#include <QFileInfo>

#include "cli/cli.h"
#include "signin/accounts.h"
#include "store/column_type.h"
#include "store/row_set.h"
#include "store/schema.h"

namespace kv {
namespace {

int Init(CliContext& ctx, const QStringList& args) {
  if (!args.isEmpty()) {
    ctx.err << "用法 / usage: init\n";
    return 2;
  }
  // init never overwrites: an existing file at the store path is refused before anything is
  // created.
  if (QFileInfo::exists(ctx.storePath)) {
    ctx.err << "数据库文件已经存在：" << ctx.storePath << "\n";
    return 1;
  }
  // The steps run in order: the file, then the base tables, then the default account written into
  // them.
  auto store = CreateStore(ctx.storePath, ctx.key);
  CreateBaseTables(*store);
  EnsureDefaultAccount(*store, ctx.defaultPassword);
  ctx.out << "已创建数据库：" << ctx.storePath << "\n";
  return 0;
}

// Extra arguments are ignored.
int Tables(CliContext& ctx, const QStringList&) {
  auto store = ctx.OpenStore();
  for (const QString& t : store->Tables()) ctx.out << t << "\n";
  return 0;
}

int Show(CliContext& ctx, const QStringList& args) {
  if (args.size() != 1) {
    ctx.err << "用法 / usage: show TABLE\n";
    return 2;
  }
  auto store = ctx.OpenStore();
  if (!store->TableExists(args[0])) {
    ctx.err << "数据表不存在 / no such table: " << args[0] << "\n";
    return 1;
  }
  // Rows come in stored order and are printed with a header line of column names.
  auto rs = store->Query(store->StoredOrderSelect(args[0]));
  PrintTable(ctx.out, *rs);
  return 0;
}

}  // namespace

void RegisterStoreCommands(CommandTable& table) {
  // Registered without an access argument, unlike tables and show.
  table.insert(QStringLiteral("init"),
               {QStringLiteral("init"), QStringLiteral("新建数据库（基本表和默认账户）"), Init});
  table.insert(
      QStringLiteral("tables"),
      {QStringLiteral("tables"), QStringLiteral("列出数据库中的表"), Tables, StoreAccess::None});
  table.insert(QStringLiteral("show"),
               {QStringLiteral("show TABLE"),
                QStringLiteral("以制表符分隔输出一张表（首行为列名；值中的反斜杠、制表符、"
                               "换行、回车写作 \\\\、\\t、\\n、\\r）"),
                Show, StoreAccess::None});
}

}  // namespace kv
