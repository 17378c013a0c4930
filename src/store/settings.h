#pragma once

#include <QString>

namespace kv {

// Settings read from kevomar.ini beside the store file; absent entries take their defaults.
struct StoreSettings {
  QString key = QStringLiteral("vorbintu");           // store/key
  QString defaultPassword = QStringLiteral("pelto");  // accounts/defaultPassword
  static StoreSettings ReadBeside(const QString& storePath);
  static QString FileBeside(const QString& storePath);
};

}  // namespace kv
