/*
 * Row-editing helpers shared by the edit windows. They convert typed values for their columns
 * before a write, find the first blank field and word its message, and ask once before a delete.
 */
#include "masterdata/row_check.h"

#include <algorithm>

#include "store/table_title.h"

namespace kv {

QVariantMap CheckedRow(Store& store, const QString& table, const QVariantMap& values,
                       Prompter& prompter, bool* ok) {
  *ok = false;
  const auto columns = store.Columns(table);
  QVariantMap out;
  try {
    // Each key is looked up in the column list. An unknown column and a conversion failure both
    // end in the one handler, so the user sees one warning and no partly converted map is
    // returned.
    for (auto it = values.begin(); it != values.end(); ++it) {
      auto info = std::find_if(columns.begin(), columns.end(),
                               [&](const ColumnInfo& c) { return c.name == it.key(); });
      if (info == columns.end()) {
        throw StoreError(QStringLiteral("%1没有“%2”列。").arg(TableTitle(table), it.key()));
      }
      out.insert(it.key(), ConvertForColumn(info->type, it.value(), table, it.key()));
    }
  } catch (const StoreError& e) {
    prompter.Ask(
        {e.text(), Message::Icon::Warning, Message::Buttons::Ok, QStringLiteral("提示！")});
    return {};
  }
  *ok = true;
  return out;
}

QString FirstBlankField(const QList<QPair<QString, QString>>& fields) {
  for (const auto& [column, text] : fields) {
    if (text.trimmed().isEmpty()) return column;
  }
  return {};
}

QString BlankFieldMessage(const QString& field, int row) {
  // Example: row 3 gives "第3行记录", and row 0 gives "新记录".
  const QString where = row > 0 ? QStringLiteral("第%1行记录").arg(row) : QStringLiteral("新记录");
  return QStringLiteral("有字段为空！\n\n%1的“%2”没有填写。").arg(where, field);
}

bool ConfirmRowDelete(Prompter& prompter) {
  return prompter.AskToDestroy(QStringLiteral("确实要删除这条记录吗?"), QStringLiteral("温馨提示"));
}

}  // namespace kv
