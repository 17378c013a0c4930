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

// The edit windows' one confirmation before a row is deleted.
bool ConfirmRowDelete(Prompter& prompter);

}  // namespace kv
