/*
 * Decides which menu entries and picture buttons a user type may use. DeniedEntries holds the only
 * per-type rules, EntryAllowed checks one entry against them, and PictureAllowed checks every
 * entry a picture button needs, which PictureEntries lists.
 */
#include "mainwindow/rights.h"

namespace kv {

// Only the exact texts "admin" and "user" lose entries. "user" loses everything "admin" loses and
// six more entries.
QStringList DeniedEntries(const QString& userType) {
  if (userType == QLatin1String("admin")) {
    return {QStringLiteral("users"), QStringLiteral("reset"), QStringLiteral("restore"),
            QStringLiteral("rekey")};
  }
  if (userType == QLatin1String("user")) {
    return {QStringLiteral("users"),   QStringLiteral("subjects"),  QStringLiteral("backup"),
            QStringLiteral("restore"), QStringLiteral("compact"),   QStringLiteral("blankWorkbook"),
            QStringLiteral("reset"),   QStringLiteral("dataEntry"), QStringLiteral("analysis"),
            QStringLiteral("rekey")};
  }
  return {};
}

bool EntryAllowed(const QString& userType, const QString& entry) {
  return !DeniedEntries(userType).contains(entry);
}

// Picture 7 and any other number need no entry, so PictureAllowed is true for them under every
// type.
QStringList PictureEntries(int picture) {
  switch (picture) {
    case 1:
      return {QStringLiteral("reset")};
    case 2:
    case 3:
    case 4:
      return {QStringLiteral("subjects"), QStringLiteral("dataEntry")};
    case 5:
      return {QStringLiteral("analysis")};
    default:
      return {};
  }
}

// A picture is refused if any one of its entries is denied. For example, user type "user" with
// picture 2 needs subjects and dataEntry; subjects is denied, so the result is false. For "admin"
// with picture 5, analysis is not denied, so the result is true.
bool PictureAllowed(const QString& userType, int picture) {
  const QStringList denied = DeniedEntries(userType);
  for (const QString& e : PictureEntries(picture)) {
    if (denied.contains(e)) return false;
  }
  return true;
}

}  // namespace kv
