#pragma once

#include <QString>

namespace kv {

// Argon2id hash in libsodium's text form (about 100 characters, salt included).
QString HashPassword(const QString& password);
// True when `password` matches `hash`; false for anything that is not such a hash.
bool VerifyPassword(const QString& password, const QString& hash);

}  // namespace kv
