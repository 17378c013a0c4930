#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "store/row_set.h"
#include "store/store.h"
#include "ui/prompter.h"

namespace kv {

// What the score boxes hold, untrimmed: 学校, 班级, 考号, 姓名, then one score per subject.
struct ScoreInput {
  QString school;
  QString cls;
  QString examNumber;
  QString name;
  QStringList scores;
};

// The sort choices of the score window.
inline const QString kSortDefault = QStringLiteral("默认");
inline const QString kSortAscending = QStringLiteral("按总分升序");
inline const QString kSortDescending = QStringLiteral("按总分降序");

// The sum of the subject columns taken as whole tenths (so it is exact), null when one is null.
// NULL without subjects.
QString TotalExpression(const QStringList& subjects);

// Why a score cannot be a subject's score (negative, above the full mark, not a number, or more
// than one decimal), in the words shown to the user; nullopt for a fit score or an empty one.
std::optional<QString> ScoreProblem(const QString& subject, const QVariant& value, int fullMark);

// All score rows with 总分, ordered by 考号. Editable: 总分 is read, never written.
RowSetPtr ListScores(Store& store, const QStringList& subjects);
// The plain rows with this trimmed exam number.
RowSetPtr FindByExamNumber(Store& store, const QString& examNumber);
// Rows of one school (class, name); "全部" or empty means no condition, and a class or name
// without a school is ignored. `order` is one of the sort choices; any other text gives none.
RowSetPtr FindScores(Store& store, const QStringList& subjects, const QString& school,
                     const QString& cls, const QString& name, const QString& order);
// 姓名 of the score rows of one school and class, trimmed, in stored order.
QStringList StudentNames(Store& store, const QString& school, const QString& cls);

// Appends a row to `rs` (whatever listing it holds); a message and false when a box is empty, a
// value is refused or the school and class are not in Bjxxb. A 考号 that Fszb already has is
// asked about (default 否), as the import asks.
bool AddScore(Store& store, RowSet& rs, const QStringList& subjects, const ScoreInput& in,
              Prompter& prompter);
// Rewrites the current row from the boxes (an empty box gives an empty value) and says so; the
// same class check, and the question when the 考号 changes to one that Fszb already has.
bool ModifyScore(Store& store, RowSet& rs, const QStringList& subjects, const ScoreInput& in,
                 Prompter& prompter);
// With rows: asks, and on Yes deletes the current row and says so. True when deleted.
bool DeleteScore(RowSet& rs, Prompter& prompter);

}  // namespace kv
