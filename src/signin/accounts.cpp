#include "signin/accounts.h"

#include "store/password.h"
#include "store/store.h"

namespace kv {

bool EnsureDefaultAccount(Store& store, const QString& defaultPassword) {
  if (store.Scalar(QStringLiteral("SELECT count(*) FROM Yhb")).toLongLong() > 0) return false;
  store.InsertRow(QStringLiteral("Yhb"),
                  {QStringLiteral("用户ID"), QStringLiteral("用户名称"), QStringLiteral("用户密码"),
                   QStringLiteral("用户类型")},
                  {QStringLiteral("1"), kDefaultUserName, HashPassword(defaultPassword), kDefaultUserType});
  return true;
}

}  // namespace kv
