#pragma once

#include <QString>
#include <QStringList>

namespace kv {

class Prompter;
class RowSet;
class Store;

// The account written into an empty Yhb: 用户ID 1, admin, type "sys".
inline const QString kDefaultUserName = QStringLiteral("admin");
inline const QString kDefaultUserType = QStringLiteral("sys");
// The user types the program knows (the account window offers these); any other text would
// keep every right.
inline const QStringList kUserTypes = {QStringLiteral("sys"), QStringLiteral("admin"),
                                       QStringLiteral("user")};

// Writes the default account (password hashed) when Yhb has no rows. True when it wrote one.
bool EnsureDefaultAccount(Store& store, const QString& defaultPassword);

// Why a new account cannot be added (an empty or over-long name, password or type), or empty.
QString NewUserProblem(const QString& name, const QString& password, const QString& type);

// Adds an account to `users` (an editable result over Yhb, read again first) with its password
// hashed; 用户ID is the row count with the new row plus one. Shows the refusal and returns false
// when NewUserProblem finds one.
bool AddUser(RowSet& users, const QString& name, const QString& password, const QString& type,
             Prompter& prompter);
// The same without a result set (command line); throws StoreError with the refusal.
void AddUser(Store& store, const QString& name, const QString& password, const QString& type);

// Asks, then deletes the current row of `users`. Does nothing when there is no current row.
bool DeleteUser(RowSet& users, Prompter& prompter);

// PasswordWindow at loading: true when `userName` has a row. Otherwise shows why the password
// cannot be changed (no accounts at all, or no signed-in user, also a user whose row is gone).
bool CanChangePassword(Store& store, const QString& userName, Prompter& prompter);

// PasswordWindow "确　定": checks the old password and the two new ones, writes the new hash and
// says so. True when the password was changed.
bool ChangePassword(Store& store, const QString& userName, const QString& oldPassword,
                    const QString& newPassword, const QString& confirm, Prompter& prompter);
// Sets a password without the old one (command line). Throws StoreError for an unknown name or
// an empty or over-long password.
void SetPassword(Store& store, const QString& userName, const QString& newPassword);

}  // namespace kv
