#pragma once

#include <QString>
#include <optional>

#include "store/row_set.h"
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

// The rule a subject name breaks, as a sentence for the user; nullopt when the name may serve as
// a column and table name (1-2 characters, no fixed column name, no quote, bracket, dot, blank
// or control character).
std::optional<QString> SubjectNameProblem(const QString& name);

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
  bool checkKm(const QString& name);

  // Appends a subject with the next code. On success rs() is the unordered listing of Kmszb0
  // with the new row current.
  bool Add(const SubjectInput& in, Prompter& prompter);
  // Rewrites name, full mark and thresholds of the current row; with no current row nothing
  // happens.
  bool Modify(const SubjectInput& in, Prompter& prompter);
  // Asks, deletes the current row on Yes, then renumbers 1..n and lists again. True when deleted.
  bool Delete(Prompter& prompter);
  // Numbers the rows of Kmszb0 1..n in stored order.
  void RenumberSubjects();

  // Checks the whole list, copies Kmszb0 into Kmszb and drops Kmszb0. False (with a message)
  // for an empty or unusable list; nothing is committed then.
  bool Commit(Prompter& prompter);

 private:
  bool CheckInput(const SubjectInput& in, Prompter& prompter, int* full, int* exc, int* pass);

  Store& store_;
  RowSetPtr rs_;
};

// Asks before rebuilding; on Yes drops and creates Fszb, Bjxxb and one ranking table per committed
// subject, all empty. Returns true when rebuilt.
bool RebuildSubjectTables(Store& store, Prompter& prompter);

}  // namespace kv
