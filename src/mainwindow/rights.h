#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// Menu entries (objectNames) that a user type loses. Types compare exactly: only "admin" and
// "user" lose entries; "sys", "Admin", "guest" or any other stored text keeps every right.
QStringList DeniedEntries(const QString& userType);
bool EntryAllowed(const QString& userType, const QString& entry);

// The picture buttons 1 to 5 and 7 and the entries each of them needs.
QStringList PictureEntries(int picture);
bool PictureAllowed(const QString& userType, int picture);

}  // namespace kv
