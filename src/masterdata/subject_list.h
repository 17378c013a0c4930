#pragma once

#include <QString>
#include <optional>

#include "store/row_set.h"
#include "store/schema.h"
#include "store/store.h"
#include "ui/prompter.h"

namespace kv {

// The subject list under edit lives in Kmszb0 until it is committed to Kmszb.
inline const QString kSubjectWorkTable = QStringLiteral("Kmszb0");
// The most subjects a list may hold.
inline constexpr int kMaxSubjects = 16;

// What the subject boxes hold: name, full mark and the two factors in percent.
struct SubjectInput {
  QString name;
  QString fullMark;
  QString excellentPct = QStringLiteral("80");
  QString passPct = QStringLiteral("60");
};

// What makes the list in `table` (Kmszb or Kmszb0) unusable, as a sentence for the user: the
// checks a subject gets when it is added, applied to every row, and the list's size and
// uniqueness; nullopt when the list may be committed.
std::optional<QString> SubjectListProblem(Store& store, const QString& table);

// full × pct / 100 rounded to a whole number, an exact half to the even neighbour.
int Threshold(int fullMark, int pct);

// The working copy of the subject list. Every refusal is told through the prompter with the
// message the window shows; nothing is written then.
class SubjectWorkingCopy {
 public:
  explicit SubjectWorkingCopy(Store& store) : store_(store) {}

  // Replaces Kmszb0 with a copy of Kmszb and lists it by 科目代码.
  RowSetPtr Open();
  // Keeps Kmszb0 as it is (made from Kmszb when missing) and lists it in stored order.
  RowSetPtr Resume();
  const RowSetPtr& rows() const { return rs_; }
  int Count();

  // True when a row of the working list has exactly this name.
  bool HasSubject(const QString& name);

  // Appends a subject with the next code. On success rs() is the unordered listing of Kmszb0
  // with the new row current.
  bool Add(const SubjectInput& in, Prompter& prompter);
  // Rewrites name, full mark and thresholds of the current row; with no current row nothing
  // happens.
  bool Modify(const SubjectInput& in, Prompter& prompter);
  // Asks, deletes the current row on Yes, then renumbers 1..n and lists again with the next row
  // (or the new last) current. True when deleted.
  bool Delete(Prompter& prompter);
  // Numbers the rows of Kmszb0 1..n in stored order.
  void RenumberSubjects();

  enum class Rebuild { Ask, Always };
  // Checks the whole list, then (Ask: after the question "这样会删除原有班级信息和分数记录…",
  // Always: without one) copies Kmszb0 into Kmszb, drops Kmszb0 and, unless the answer was No,
  // drops and creates Fszb, Bjxxb and one ranking table per subject, all empty: all in one
  // transaction. False (with a message) for an empty or unusable list; nothing is written then.
  // `rebuilt` tells whether the tables were rebuilt.
  bool Commit(Prompter& prompter, Rebuild rebuild = Rebuild::Ask, bool* rebuilt = nullptr);

 private:
  bool CheckInput(const SubjectInput& in, Prompter& prompter, int* full, int* exc, int* pass);

  Store& store_;
  RowSetPtr rs_;
};

}  // namespace kv
