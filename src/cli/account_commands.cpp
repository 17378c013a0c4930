/*
 * The users, add-user and passwd commands. They list the Yhb accounts without password hashes, add
 * a user of an allowed type, and set a password; each password is read as one line of standard
 * input.
 */
#include "cli/cli.h"
#include "signin/accounts.h"
#include "store/row_set.h"

namespace kv {
namespace {

int Users(CliContext& ctx, const QStringList& args) {
  if (!args.isEmpty()) {
    // A wrong argument count exits with 2, like the other usage errors.
    ctx.err << "用法 / usage: users\n";
    return 2;
  }
  auto store = ctx.OpenStore();
  // Never the password hashes.
  auto rs = store->Query(
      QStringLiteral("SELECT 用户ID, 用户名称, 用户类型, 密码保存 FROM Yhb ORDER BY rowid"));
  PrintTable(ctx.out, *rs);
  return 0;
}

int AddUserCommand(CliContext& ctx, const QStringList& args) {
  if (args.size() != 2) {
    ctx.err << "用法 / usage: add-user NAME TYPE   (密码从标准输入读取 / password on stdin)\n";
    return 2;
  }
  // The type is checked before the password is read or the store is opened; an unknown type exits
  // with 1.
  if (!kUserTypes.contains(args[1])) {
    ctx.err << "用户类型只能是 " << kUserTypes.join(QStringLiteral("、")) << "：" << args[1]
            << "\n";
    return 1;
  }
  const QString password = ReadLine();
  auto store = ctx.OpenStore();
  AddUser(*store, args[0], password, args[1]);
  ctx.out << "已添加用户：" << args[0] << "\n";
  return 0;
}

int Passwd(CliContext& ctx, const QStringList& args) {
  if (args.size() != 1) {
    ctx.err << "用法 / usage: passwd NAME   (新密码从标准输入读取 / new password on stdin)\n";
    return 2;
  }
  const QString password = ReadLine();
  auto store = ctx.OpenStore();
  SetPassword(*store, args[0], password);
  ctx.out << "密码已修改：" << args[0] << "\n";
  return 0;
}

}  // namespace

void RegisterAccountCommands(CommandTable& table) {
  table.insert(
      QStringLiteral("users"),
      {QStringLiteral("users"), QStringLiteral("列出用户（不含密码）"), Users, StoreAccess::None});
  table.insert(QStringLiteral("add-user"),
               {QStringLiteral("add-user NAME TYPE"),
                QStringLiteral("添加用户，密码从标准输入读取"), AddUserCommand});
  table.insert(QStringLiteral("passwd"),
               {QStringLiteral("passwd NAME"), QStringLiteral("设置用户密码，新密码从标准输入读取"),
                Passwd});
}

}  // namespace kv
