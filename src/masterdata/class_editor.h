#pragma once

#include <QString>
#include <QStringList>

#include "store/row_set.h"
#include "store/store.h"
#include "ui/prompter.h"

namespace kv {

// What the class boxes hold, untrimmed: the five fixed boxes, one teacher per subject (in subject
// order) and the head teacher.
struct ClassInput {
  QString school;
  QString cls;
  QString enrolled;  // 学生基数
  QString assessed;  // 参评人数
  QString sat;       // 参考人数
  QStringList teachers;
  QString headTeacher;
};

// Distinct trimmed values of 学校 in `table` (Bjxxb or Fszb), in order of first appearance.
QStringList SchoolNames(Store& store, const QString& table);
// 班级 of the classes of one school, trimmed, in natural order (2班 before 10班; repeats kept).
QStringList ClassNames(Store& store, const QString& school);

// All classes ordered by 序号 (as text: 1, 10, 11, 2, ...).
RowSetPtr ListClasses(Store& store);
// Classes of one school (and class); "全部" or empty means no condition, and a class without a
// school is ignored.
RowSetPtr FindClasses(Store& store, const QString& school, const QString& cls);

// 1 for an empty table, else one more than the greatest 序号 taken as a number.
int NextClassNumber(Store& store);
// The row to write: school cut to 10, class to 2 and teachers to 4 characters of the trimmed text.
QVariantMap ClassRow(const QStringList& subjects, const ClassInput& in);

// Adds the class with the next 序号 to a fresh listing by 序号 and returns that listing with the
// new row current; null (after a message) when a box is empty or a value is refused.
RowSetPtr AddClass(Store& store, const QStringList& subjects, const ClassInput& in,
                   Prompter& prompter);
// Rewrites the current row (序号 kept) and says so; false with no current row or after a refusal.
bool ModifyClass(Store& store, RowSet& rs, const QStringList& subjects, const ClassInput& in,
                 Prompter& prompter);
// With rows: asks, deletes the current row on Yes, then renumbers all of Bjxxb and lists `rs`
// again whatever the answer. True when a row was deleted.
bool DeleteClass(Store& store, RowSet& rs, Prompter& prompter);
// Numbers all rows of Bjxxb 1..n in stored order.
void RenumberClasses(Store& store);

}  // namespace kv
