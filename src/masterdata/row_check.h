#pragma once

#include <QString>
#include <QVariantMap>

#include "store/store.h"
#include "ui/prompter.h"

namespace kv {

// Converts every value for its column of `table` before anything is written. A value the column
// cannot hold is told as the store words it (naming table, column and value), with a warning
// icon and the title "提示！"; returns the converted values, or an empty map after a refusal.
QVariantMap CheckedRow(Store& store, const QString& table, const QVariantMap& values,
                       Prompter& prompter, bool* ok);

// The first field left blank (only blanks typed) among (column, typed text) pairs, or empty.
QString FirstBlankField(const QList<QPair<QString, QString>>& fields);
// "有字段为空！" followed by which field of which row is blank: `row` counts the grid's rows from
// 1; 0 means the new record being added.
QString BlankFieldMessage(const QString& field, int row);

// The edit windows' one confirmation before a row is deleted.
bool ConfirmRowDelete(Prompter& prompter);

}  // namespace kv
