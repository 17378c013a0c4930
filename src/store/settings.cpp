#include "store/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace kv {

QString StoreSettings::FileBeside(const QString& storePath) {
  return QFileInfo(storePath).absoluteDir().filePath(QStringLiteral("kevomar.ini"));
}

StoreSettings StoreSettings::ReadBeside(const QString& storePath) {
  StoreSettings s;
  const QString file = FileBeside(storePath);
  if (!QFileInfo::exists(file)) return s;
  QSettings ini(file, QSettings::IniFormat);
  s.key = ini.value(QStringLiteral("store/key"), s.key).toString();
  s.defaultPassword =
      ini.value(QStringLiteral("accounts/defaultPassword"), s.defaultPassword).toString();
  return s;
}

}  // namespace kv
