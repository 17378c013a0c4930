#include "masterdata/row_check.h"

#include <algorithm>

namespace kv {

QVariantMap CheckedRow(Store& store, const QString& table, const QVariantMap& values,
                       Prompter& prompter, bool* ok) {
  *ok = false;
  const auto columns = store.Columns(table);
  QVariantMap out;
  try {
    for (auto it = values.begin(); it != values.end(); ++it) {
      auto info = std::find_if(columns.begin(), columns.end(),
                               [&](const ColumnInfo& c) { return c.name == it.key(); });
      if (info == columns.end()) {
        throw StoreError(QStringLiteral("数据表“%1”没有“%2”列。").arg(table, it.key()));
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

bool ConfirmRowDelete(Prompter& prompter) {
  return prompter.AskYesNo(QStringLiteral("确实要删除这条记录吗?"), QStringLiteral("温馨提示"));
}

}  // namespace kv
