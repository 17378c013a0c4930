// SQLite's failures as Chinese sentences.
#include "store/sqlite_error.h"

#include "store/store_error.h"
#include "store/table_title.h"

namespace kv {

QString ErrorText(sqlite3* db, int rc) {
  const QString msg =
      db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
  static const QString check = QStringLiteral("CHECK constraint failed: ");
  if (msg.startsWith(check)) {
    return QStringLiteral("数据库拒绝保存“%1”列的值：值超出该列的范围或类型不符。")
        .arg(msg.mid(check.size()));
  }
  static const QString noTable = QStringLiteral("no such table: ");
  if (msg.startsWith(noTable))
    return QStringLiteral("%1不存在。").arg(TableTitle(msg.mid(noTable.size())));
  static const QString noColumn = QStringLiteral("no such column: ");
  if (msg.startsWith(noColumn)) {
    // SQLite adds a hint for a quoted name it cannot find: "\"x\" - should this be a string...".
    QString column = msg.mid(noColumn.size()).section(QStringLiteral(" - "), 0, 0);
    if (column.size() >= 2 && column.startsWith(QLatin1Char('"')) &&
        column.endsWith(QLatin1Char('"'))) {
      column = column.mid(1, column.size() - 2);
    }
    return QStringLiteral("数据列“%1”不存在。").arg(column);
  }
  const int primary = rc & 0xff;
  if (primary == SQLITE_FULL) return QStringLiteral("磁盘已满，数据库无法写入。");
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return kStoreBusyText;
  // SQLite cannot create its journal in a folder it may not write: that is the folder, not
  // the store file.
  if (rc == SQLITE_READONLY_DIRECTORY || rc == SQLITE_CANTOPEN || (rc == SQLITE_READONLY_CANTINIT))
    return QStringLiteral("数据库所在的文件夹不可写入（没有权限或磁盘只读），无法写入。");
  if (primary == SQLITE_READONLY) return QStringLiteral("数据库文件只读，无法写入。");
  return QStringLiteral("数据库操作失败：%1").arg(msg);
}

}  // namespace kv
