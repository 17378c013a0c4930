#include "mainwindow/rights.h"

namespace kv {

QStringList DeniedEntries(const QString& userType) {
  if (userType == QLatin1String("admin")) {
    return {QStringLiteral("usersetup"), QStringLiteral("Reset"), QStringLiteral("bakcopymdb"),
            QStringLiteral("rekey")};
  }
  if (userType == QLatin1String("user")) {
    return {QStringLiteral("usersetup"),    QStringLiteral("Kmsetup"),
            QStringLiteral("copymdb"),      QStringLiteral("bakcopymdb"),
            QStringLiteral("ysmdb"),        QStringLiteral("createexcel"),
            QStringLiteral("Reset"),        QStringLiteral("inputdata"),
            QStringLiteral("dataanalysis"), QStringLiteral("rekey")};
  }
  return {};
}

bool EntryAllowed(const QString& userType, const QString& entry) {
  return !DeniedEntries(userType).contains(entry);
}

QStringList PictureEntries(int picture) {
  switch (picture) {
    case 1:
      return {QStringLiteral("Reset")};
    case 2:
    case 3:
    case 4:
      return {QStringLiteral("Kmsetup"), QStringLiteral("inputdata")};
    case 5:
      return {QStringLiteral("dataanalysis")};
    default:
      return {};
  }
}

bool PictureAllowed(const QString& userType, int picture) {
  const QStringList denied = DeniedEntries(userType);
  for (const QString& e : PictureEntries(picture)) {
    if (denied.contains(e)) return false;
  }
  return true;
}

}  // namespace kv
