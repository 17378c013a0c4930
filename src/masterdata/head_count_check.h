#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "store/row_set.h"
#include "store/store.h"
#include "ui/prompter.h"

namespace kv {

// The school names of Bjxxb missing from Fszb as "[name] ", then those of Fszb missing from
// Bjxxb as "[name]  "; empty when both tables name the same schools.
QString SchoolNameCheck(Store& store);

// Classes whose 参考人数 is empty (no score rows counted for them).
RowSetPtr ClassesWithoutEntrants(Store& store);
// Classes where 参考人数 > 参评人数 or 参评人数 > 学生基数 (an empty count is never listed),
// editable, in stored order.
RowSetPtr InconsistentClasses(Store& store);

enum class HeadCountOutcome {
  NoScores,         // nothing counted; `openScores` tells whether the user wants to enter scores
  SchoolsDiffer,    // nothing changed
  MissingEntrants,  // counts written; some class has none
  Inconsistent,     // counts written; `listing` holds the classes
  Consistent,       // counts written
};

struct HeadCountResult {
  HeadCountOutcome outcome = HeadCountOutcome::NoScores;
  bool openScores = false;
  RowSetPtr listing;
};

// The head-count validation with all its messages. `showListing` is called with the inconsistent
// classes before their message, so the window shows them while the user reads it.
HeadCountResult ValidateHeadCounts(Store& store, Prompter& prompter,
                                   const std::function<void(const RowSetPtr&)>& showListing = {});

}  // namespace kv
