/*
 * Keeps the user accounts in the Yhb table. New names, passwords and types are checked against the
 * column lengths, and every added account goes through one row writer that stores HashPassword's
 * result. A default account is seeded only into an empty table. The Prompter variants show the
 * problem and return false, while the Store variants throw StoreError with the same text.
 * Passwords are compared only through VerifyPassword.
 */
#include "signin/accounts.h"

#include "store/password.h"
#include "store/row_set.h"
#include "store/store.h"
#include "ui/prompter.h"

namespace kv {

namespace {

const QString kSorryTitle = QStringLiteral("对不起！");
// The lengths of the columns as the accounts were always kept (the password before hashing).
constexpr int kMaxName = 6;
constexpr int kMaxPassword = 50;
constexpr int kMaxType = 10;

// The same limit is applied when adding users and when changing or setting a password.
QString PasswordTooLong() { return QStringLiteral("用户密码不能超过%1个字符！").arg(kMaxPassword); }

// The one way a checked account is written, whoever adds it.
void AddAccountRow(RowSet& users, const QString& name, const QString& password,
                   const QString& type) {
  // The new 用户ID is RecordCount() + 2 as text: with 3 rows it is "5". The default account takes
  // "1".
  users.AddNew({{QStringLiteral("用户ID"), QString::number(users.RecordCount() + 2)},
                {QStringLiteral("用户名称"), name},
                {QStringLiteral("用户密码"), HashPassword(password)},
                {QStringLiteral("用户类型"), type}});
}

}  // namespace

bool EnsureDefaultAccount(Store& store, const QString& defaultPassword) {
  // Seeds only into an empty table; the return value says whether a row was inserted.
  if (store.Scalar(QStringLiteral("SELECT count(*) FROM Yhb")).toLongLong() > 0) return false;
  store.InsertRow(
      QStringLiteral("Yhb"),
      {QStringLiteral("用户ID"), QStringLiteral("用户名称"), QStringLiteral("用户密码"),
       QStringLiteral("用户类型")},
      {QStringLiteral("1"), kDefaultUserName, HashPassword(defaultPassword), kDefaultUserType});
  return true;
}

QString NewUserProblem(const QString& name, const QString& password, const QString& type) {
  // Empty fields are reported before any length, and lengths are counted in QString characters: a
  // 7-character name fails the 6 limit. The password is measured before hashing.
  if (name.isEmpty() || password.isEmpty() || type.isEmpty()) {
    return QStringLiteral("用户名，密码或用户类型不能为空！");
  }
  if (name.size() > kMaxName) return QStringLiteral("用户名称不能超过%1个字符！").arg(kMaxName);
  if (password.size() > kMaxPassword) return PasswordTooLong();
  if (type.size() > kMaxType) return QStringLiteral("用户类型不能超过%1个字符！").arg(kMaxType);
  return {};
}

bool AddUser(RowSet& users, const QString& name, const QString& password, const QString& type,
             Prompter& prompter) {
  const QString problem = NewUserProblem(name, password, type);
  if (!problem.isEmpty()) {
    prompter.Inform(problem, kSorryTitle);
    return false;
  }
  // The requery comes first so RecordCount, and with it the new 用户ID, counts the table's current
  // rows.
  users.Requery();
  AddAccountRow(users, name, password, type);
  return true;
}

void AddUser(Store& store, const QString& name, const QString& password, const QString& type) {
  const QString problem = NewUserProblem(name, password, type);
  if (!problem.isEmpty()) throw StoreError(problem);
  AddAccountRow(*store.OpenTable(QStringLiteral("Yhb")), name, password, type);
}

// Without a current row it returns false without asking.
bool DeleteUser(RowSet& users, Prompter& prompter) {
  if (!users.HasCurrent()) return false;
  if (!prompter.AskToDestroy(QStringLiteral("你确定要删除此用户吗？"), QStringLiteral("提示！"),
                             Message::Icon::Information)) {
    return false;
  }
  users.DeleteCurrent();
  return true;
}

bool CanChangePassword(Store& store, const QString& userName, Prompter& prompter) {
  if (store.Scalar(QStringLiteral("SELECT count(*) FROM Yhb")).toLongLong() == 0) {
    prompter.Inform(QStringLiteral("目前还没有任何用户，请到用户管理中添加用户！"), kSorryTitle);
    return false;
  }
  // A signed-in user whose row was deleted counts as no signed-in user.
  if (userName.isEmpty() ||
      store.Scalar(QStringLiteral("SELECT count(*) FROM Yhb WHERE 用户名称 = ?1"), {userName})
              .toLongLong() == 0) {
    prompter.Inform(QStringLiteral("请从重打开本软件，以一个用户名登录本系统才能修改你的密码！"),
                    kSorryTitle);
    return false;
  }
  return true;
}

bool ChangePassword(Store& store, const QString& userName, const QString& oldPassword,
                    const QString& newPassword, const QString& confirm, Prompter& prompter) {
  // With duplicate names, ORDER BY rowid makes the earliest row the one checked and updated.
  auto row = store.OpenTable(QStringLiteral("Yhb"),
                             QStringLiteral("WHERE 用户名称 = ?1 ORDER BY rowid"), {userName});
  row->MoveFirst();
  QString problem;
  // The old password is checked first, so a wrong one is reported even when the new entries are
  // also bad; the new password's length is checked last.
  if (oldPassword.isEmpty() || !row->HasCurrent() ||
      !VerifyPassword(oldPassword, row->Value(QStringLiteral("用户密码")).toString())) {
    problem = QStringLiteral("旧密码为空或不正确！");
  } else if (newPassword.isEmpty() || confirm.isEmpty()) {
    problem = QStringLiteral("新密码不能为空或两次输入的不一致！");
  } else if (confirm != newPassword) {
    problem = QStringLiteral("两次输入的新密码不一致！");
  } else if (newPassword.size() > kMaxPassword) {
    problem = PasswordTooLong();
  } else {
    row->UpdateCurrent({{QStringLiteral("用户密码"), HashPassword(newPassword)}});
    prompter.Inform(QStringLiteral("密码修改成功！"), QStringLiteral("恭喜！"));
    return true;
  }
  prompter.Inform(problem, kSorryTitle);
  return false;
}

void SetPassword(Store& store, const QString& userName, const QString& newPassword) {
  if (newPassword.isEmpty()) throw StoreError(QStringLiteral("新密码不能为空！"));
  if (newPassword.size() > kMaxPassword) throw StoreError(PasswordTooLong());
  // Updates every row with this name.
  store.Exec(QStringLiteral("UPDATE Yhb SET 用户密码 = ?1 WHERE 用户名称 = ?2"),
             {HashPassword(newPassword), userName});
  // No changed rows means no user has this name.
  if (store.Changes() == 0) throw StoreError(QStringLiteral("没有用户“%1”。").arg(userName));
}

}  // namespace kv
