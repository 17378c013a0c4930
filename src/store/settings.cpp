/*
 * Finds kevomar.ini in the folder of the store file's canonical path and reads the store key,
 * previous key and default password from it.
 */
#include "store/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "store/file_ops.h"

namespace kv {

QString StoreSettings::FileBeside(const QString& storePath) {
  return QFileInfo(CanonicalPath(storePath)).absoluteDir().filePath(QStringLiteral("kevomar.ini"));
}

StoreSettings StoreSettings::ReadBeside(const QString& storePath) {
  StoreSettings s;
  const QString file = FileBeside(storePath);
  // Without the file, the defaults are returned and no file is created.
  if (!QFileInfo::exists(file)) return s;
  QSettings ini(file, QSettings::IniFormat);
  s.key = ini.value(QStringLiteral("store/key"), s.key).toString();
  // No default here: an absent entry gives an empty string.
  s.previousKey = ini.value(QStringLiteral("store/previousKey")).toString();
  s.defaultPassword =
      ini.value(QStringLiteral("accounts/defaultPassword"), s.defaultPassword).toString();
  return s;
}

}  // namespace kv
