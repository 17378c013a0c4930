// The Chinese sentence for a SQLite failure, shared by the files that call SQLite.
#pragma once

#include <sqlite3.h>

#include <QString>

namespace kv {

// A SQLite result code (extended) and the connection's message as a sentence fit for the user.
QString ErrorText(sqlite3* db, int rc);

}  // namespace kv
