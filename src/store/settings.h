#pragma once

#include <QString>

namespace kv {

// Settings read from kevomar.ini beside the store file (its real folder, links resolved); absent
// entries take their defaults.
struct StoreSettings {
  QString key = QStringLiteral("vorbintu");  // store/key
  // store/previousKey: kept by a key change until the store is under the new key, so that a
  // change cut short at any step leaves a store that one of the two keys opens.
  QString previousKey;
  QString defaultPassword = QStringLiteral("pelto");  // accounts/defaultPassword
  static StoreSettings ReadBeside(const QString& storePath);
  static QString FileBeside(const QString& storePath);
};

}  // namespace kv
