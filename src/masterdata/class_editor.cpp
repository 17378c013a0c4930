/*
 * Reads and writes the class rows of Bjxxb through Store. The lookups list schools and classes and
 * open listings ordered by 序号. The edits build a row from the trimmed boxes, pass it through
 * CheckedRow and write it only when it is accepted. Adding gives the row the next free 序号.
 * Deleting runs in one transaction that also renumbers every row, and then lists the rows again.
 */
#include "masterdata/class_editor.h"

#include <algorithm>

#include "masterdata/row_check.h"
#include "store/schema.h"
#include "ui/natural_order.h"

namespace kv {

namespace {

// 序号 is stored as text: 2 comes before 10 by its number; a 序号 that is no number, by its text.
const QString kNumberOrder = QStringLiteral("ORDER BY CAST(序号 AS INTEGER), 序号");

}  // namespace
namespace {

const QString kAll = QStringLiteral("全部");

// Empty text and "全部" both mean the box sets no condition.
bool Chosen(const QString& text) { return !text.isEmpty() && text != kAll; }

// The first box of the class left blank, by its column name; empty when all are filled.
QString BlankField(const QStringList& subjects, const ClassInput& in) {
  // The order of this list decides which blank box is reported first: the fixed boxes, then the
  // teachers in subject order.
  QList<QPair<QString, QString>> fields{{QStringLiteral("学校"), in.school},
                                        {QStringLiteral("班级"), in.cls},
                                        {QStringLiteral("学生基数"), in.enrolled},
                                        {QStringLiteral("参评人数"), in.assessed},
                                        {QStringLiteral("参考人数"), in.sat}};
  for (int i = 0; i < in.teachers.size(); ++i) {
    // A teacher box beyond the subject list has no subject to name it, so it is reported as the
    // generic 任课教师.
    fields.append({i < subjects.size() ? TeacherColumn(subjects[i]) : QStringLiteral("任课教师"),
                   in.teachers[i]});
  }
  return FirstBlankField(fields);
}

void TellBlank(Prompter& prompter, const QString& field, int row) {
  prompter.Ask({BlankFieldMessage(field, row), Message::Icon::None, Message::Buttons::Ok,
                QStringLiteral("提示！")});
}

}  // namespace

QStringList SchoolNames(Store& store, const QString& table) {
  // Grouping works on the stored text and trimming comes after it. Values that differ only by
  // surrounding spaces therefore give two entries that read the same.
  auto rs = store.Query(QStringLiteral("SELECT 学校 FROM %1 GROUP BY 学校 ORDER BY min(rowid)")
                            .arg(QuoteName(table)));
  QStringList names;
  for (int r = 0; r < rs->RecordCount(); ++r) names << rs->At(r, 0).toString().trimmed();
  return names;
}

QStringList ClassNames(Store& store, const QString& school) {
  auto rs = store.Query(
      QStringLiteral("SELECT 学校, 班级 FROM Bjxxb WHERE 学校 = ?1 ORDER BY rowid"), {school});
  QStringList names;
  for (int r = 0; r < rs->RecordCount(); ++r) names << rs->At(r, 1).toString().trimmed();
  SortNaturally(names);
  return names;
}

RowSetPtr ListClasses(Store& store) {
  return store.OpenTable(QStringLiteral("Bjxxb"), kNumberOrder);
}

RowSetPtr FindClasses(Store& store, const QString& school, const QString& cls) {
  QString where;
  QVariantList params;
  if (Chosen(school)) {
    where = QStringLiteral("WHERE 学校 = ?1 ");
    params << school;
    if (Chosen(cls)) {
      where += QStringLiteral("AND 班级 = ?2 ");
      params << cls;
    }
  }
  return store.OpenTable(QStringLiteral("Bjxxb"), where + kNumberOrder, params);
}

int NextClassNumber(Store& store) {
  // max over an empty table is NULL, which gives 1. For 序号 "1", "2" and "10", the result is 10 + 1
  // = 11.
  const QVariant max = store.Scalar(QStringLiteral("SELECT max(CAST(序号 AS INTEGER)) FROM Bjxxb"));
  return max.isNull() ? 1 : max.toInt() + 1;
}

QVariantMap ClassRow(const QStringList& subjects, const ClassInput& in) {
  // Nothing is cut: a text longer than its column is refused with the column's limit.
  QVariantMap row{{QStringLiteral("学校"), in.school.trimmed()},
                  {QStringLiteral("班级"), in.cls.trimmed()},
                  {QStringLiteral("学生基数"), in.enrolled.trimmed()},
                  {QStringLiteral("参评人数"), in.assessed.trimmed()},
                  {QStringLiteral("参考人数"), in.sat.trimmed()},
                  {QStringLiteral("班主任"), in.headTeacher.trimmed()}};
  for (int i = 0; i < subjects.size(); ++i) {
    // value(i) gives an empty string when there are fewer teacher boxes than subjects, so every
    // subject column still gets a value.
    row.insert(TeacherColumn(subjects[i]), in.teachers.value(i).trimmed());
  }
  return row;
}

RowSetPtr AddClass(Store& store, const QStringList& subjects, const ClassInput& in,
                   Prompter& prompter) {
  if (const QString blank = BlankField(subjects, in); !blank.isEmpty()) {
    // Row 0 is passed because a new class has no row number yet.
    TellBlank(prompter, blank, 0);
    return nullptr;
  }
  QVariantMap values = ClassRow(subjects, in);
  values.insert(QStringLiteral("序号"), QString::number(NextClassNumber(store)));
  bool ok = false;
  // Only the row CheckedRow returns is written, and only when it sets ok. It has already shown its
  // own message when it refuses.
  values = CheckedRow(store, QStringLiteral("Bjxxb"), values, prompter, &ok);
  if (!ok) return nullptr;
  // A fresh listing is opened so that AddNew leaves the new row current in what the window shows.
  auto rs = ListClasses(store);
  rs->AddNew(values);
  return rs;
}

bool ModifyClass(Store& store, RowSet& rs, const QStringList& subjects, const ClassInput& in,
                 Prompter& prompter) {
  if (const QString blank = BlankField(subjects, in); !blank.isEmpty()) {
    // The message names the row by its 1-based position, or 0 when there is no current row.
    TellBlank(prompter, blank, rs.HasCurrent() ? rs.Position() + 1 : 0);
    return false;
  }
  if (!rs.HasCurrent()) return false;
  bool ok = false;
  const QVariantMap values =
      CheckedRow(store, QStringLiteral("Bjxxb"), ClassRow(subjects, in), prompter, &ok);
  if (!ok) return false;
  rs.UpdateCurrent(values);
  prompter.Ask({QStringLiteral("修改成功！"), Message::Icon::None, Message::Buttons::Ok,
                QStringLiteral("提示！")});
  return true;
}

bool DeleteClass(Store& store, RowSet& rs, Prompter& prompter) {
  if (rs.RecordCount() == 0) return false;
  // The question comes before the transaction. The renumbering runs and commits even when the
  // answer is No.
  const bool yes = ConfirmRowDelete(prompter);
  bool deleted = false;
  try {
    Transaction tx(store);
    if (yes && rs.HasCurrent()) {
      rs.DeleteCurrent();
      deleted = true;
    }
    RenumberClasses(store);
    tx.Commit();
  } catch (const StaleRowError&) {
    throw;  // already read again
  } catch (const StoreError&) {
    // The catch sits outside the Transaction scope, so the transaction has already rolled back
    // when this line runs.
    rs.Requery();  // the rows shown must match the store after the rollback
    throw;
  }
  // The row after the deleted one stays current.
  const int position = rs.Position();
  rs.Requery();
  rs.SetPosition(std::min(position, rs.RecordCount() - 1));
  return deleted;
}

void RenumberClasses(Store& store) {
  // Numbers follow rowid, not the old 序号. Rows with rowid 1, 3 and 4 become 序号 1, 2 and 3.
  store.Exec(QStringLiteral(
      "UPDATE Bjxxb SET 序号 = CAST(n.number AS TEXT) FROM "
      "(SELECT rowid AS id, row_number() OVER (ORDER BY rowid) AS number FROM Bjxxb) AS n "
      "WHERE Bjxxb.rowid = n.id"));
}

}  // namespace kv
