#pragma once

#include <QString>

namespace kv {

class Store;

// The account written into an empty Yhb: 用户ID 1, admin, type "sys".
inline const QString kDefaultUserName = QStringLiteral("admin");
inline const QString kDefaultUserType = QStringLiteral("sys");

// Writes the default account (password hashed) when Yhb has no rows. True when it wrote one.
bool EnsureDefaultAccount(Store& store, const QString& defaultPassword);

}  // namespace kv
