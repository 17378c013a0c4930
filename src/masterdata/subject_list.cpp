/*
 * Keeps the subject list under edit in the working table Kmszb0. Open or Resume fill it from Kmszb
 * when needed. Add, Modify and Delete change it through the row set rs_, which the window's grid
 * shows. Commit checks the whole list and writes it back to Kmszb in one transaction, and it can
 * also rebuild the per-subject tables. Every edit checks the boxes through CheckInput, which turns
 * the two percent factors into point thresholds with Threshold. SubjectListProblem applies the
 * same row checks to either table and returns the first problem as a sentence. A refusal is told
 * through the prompter, and nothing is written then.
 */
#include "masterdata/subject_list.h"

#include <QSet>
#include <algorithm>

#include "store/column_type.h"
#include "store/schema.h"
#include "store/session.h"

namespace kv {
namespace {

// These are the five columns copied in both directions between Kmszb and Kmszb0. New rowids follow
// the source's ORDER BY rowid, so the stored order survives each copy.
const QString kColumns = QStringLiteral("科目代码, 科目名称, 科目满分, 优秀分数, 及格分数");

// Fills Kmszb0 with the committed list in its stored order.
void CopyCommittedList(Store& store) {
  // The table creation and the copy run inside one transaction, and Commit is reached only when
  // the INSERT has not thrown.
  Transaction tx(store);
  // Kmszb0 gets Kmszb's definition under the working name, so the column copy below lines up.
  CreateTable(store, BaseTableDef(QStringLiteral("Kmszb")).Renamed(kSubjectWorkTable));
  store.Exec(
      QStringLiteral("INSERT INTO Kmszb0(%1) SELECT %1 FROM Kmszb ORDER BY rowid").arg(kColumns));
  tx.Commit();
}

// A whole number of at most `digits` digits, or nullopt.
std::optional<int> WholeNumber(const QString& text, int digits) {
  const QString t = text.trimmed();
  // An empty text, a text that is too long, a sign or a decimal point all give nullopt. For
  // example, "-5" and "1.5" are refused, while " 80 " reads as 80 after trimming.
  if (t.isEmpty() || t.size() > digits) return std::nullopt;
  for (QChar c : t) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  }
  // Callers pass at most three digits, so toInt cannot overflow.
  return t.toInt();
}

void Refuse(Prompter& prompter, const QString& text) {
  prompter.Ask({text, Message::Icon::Warning, Message::Buttons::Ok, QStringLiteral("对不起！")});
}

}  // namespace

std::optional<QString> SubjectListProblem(Store& store, const QString& table) {
  auto list = store.Query(
      QStringLiteral("SELECT 科目名称, 科目满分, 优秀分数, 及格分数 FROM %1 ORDER BY rowid")
          .arg(QuoteName(table)));
  if (list->RecordCount() == 0) return QStringLiteral("你没输入任何科目！");
  if (list->RecordCount() > kMaxSubjects)
    return QStringLiteral("最多只能设置 %1 个科目！").arg(kMaxSubjects);
  // Names are stored lowered here. Of two names that differ only in Latin case, the second one is
  // reported.
  QSet<QString> seen;
  for (int r = 0; r < list->RecordCount(); ++r) {
    const QString name = list->At(r, 0).toString();
    // The store compares names without regard to Latin case: ab and AB would be one column.
    if (seen.contains(name.toLower()))
      return QStringLiteral("科目名称“%1”重复，请修改后再确定！").arg(name);
    seen.insert(name.toLower());
    // A duplicate is reported before a bad name, and a bad name before bad marks. Only row
    // problems get the subject's name put in front.
    if (auto problem = SubjectNameProblem(name)) return *problem;
    if (auto problem = SubjectRowProblem(name, list->At(r, 1), list->At(r, 2), list->At(r, 3)))
      return QStringLiteral("“%1”：").arg(name) + *problem;
  }
  return std::nullopt;
}

// Rounding on the hundredths goes half to even. For example, 105 × 75 = 7875 splits into 78 rest
// 75, which gives 79. And 30 × 85 = 2550 splits into 25 rest 50, and since 25 is odd, it gives 26.
// Callers pass non-negative values of at most 999 × 99, so the product fits in an int.
int Threshold(int fullMark, int pct) {
  // Whole numbers, so the half is exact: 105 × 50% = 52.5 gives 52.
  const int product = fullMark * pct;
  int whole = product / 100;
  const int rest = product % 100;
  if (rest > 50 || (rest == 50 && whole % 2 != 0)) ++whole;
  return whole;
}

RowSetPtr SubjectWorkingCopy::Open() {
  CopyCommittedList(store_);
  // Open lists by code, while Resume and Add reopen without an order. So which row is at a given
  // position depends on which call made the row set.
  rs_ = store_.OpenTable(kSubjectWorkTable, QStringLiteral("ORDER BY 科目代码, rowid"));
  return rs_;
}

RowSetPtr SubjectWorkingCopy::Resume() {
  // When Kmszb0 already exists, its edits are kept rather than copied over.
  if (!store_.TableExists(kSubjectWorkTable)) CopyCommittedList(store_);
  rs_ = store_.OpenTable(kSubjectWorkTable);
  return rs_;
}

int SubjectWorkingCopy::Count() {
  return store_.Scalar(QStringLiteral("SELECT count(*) FROM Kmszb0")).toInt();
}

bool SubjectWorkingCopy::HasSubject(const QString& name) {
  // Exact comparison of the whole texts: SQLite's = on text is binary.
  return store_.Scalar(QStringLiteral("SELECT 1 FROM Kmszb0 WHERE 科目名称 = ?1 LIMIT 1"), {name})
      .isValid();
}

// The checks run in this order: name, full mark, then factors. Only the first failure is shown,
// and the outputs are written only on success. A full mark of 0 passes the digit check, so it is
// refused separately with its own text.
bool SubjectWorkingCopy::CheckInput(const SubjectInput& in, Prompter& prompter, int* full, int* exc,
                                    int* pass) {
  if (auto problem = SubjectNameProblem(in.name)) {
    Refuse(prompter, *problem);
    return false;
  }
  const auto f = WholeNumber(in.fullMark, 3);
  if (!f) {
    Refuse(prompter, QStringLiteral("科目满分必须是 0 到 999 之间的整数！"));
    return false;
  }
  if (*f == 0) {
    Refuse(prompter, kZeroFullMarkText);
    return false;
  }
  const auto e = WholeNumber(in.excellentPct, 2);
  const auto p = WholeNumber(in.passPct, 2);
  if (!e || !p) {
    Refuse(prompter, QStringLiteral("优秀和及格的系数必须是 0 到 99 之间的整数！"));
    return false;
  }
  *full = *f;
  *exc = Threshold(*f, *e);
  *pass = Threshold(*f, *p);
  return true;
}

bool SubjectWorkingCopy::Add(const SubjectInput& in, Prompter& prompter) {
  // The duplicate lookup runs before the empty check and is skipped when the list is empty. The
  // limit of kMaxSubjects is checked only after both.
  const int count = Count();
  if (count > 0 && HasSubject(in.name)) {
    prompter.Ask({QStringLiteral("科目名称不能重复！"), Message::Icon::None, Message::Buttons::Ok,
                  QString()});
    return false;
  }
  if (in.name.isEmpty() || in.fullMark.isEmpty()) {
    prompter.Ask({QStringLiteral("科目名称或科目满分不能为空！"), Message::Icon::Information,
                  Message::Buttons::Ok, QStringLiteral("对不起！")});
    return false;
  }
  if (count >= kMaxSubjects) {
    Refuse(prompter, QStringLiteral("最多只能设置 %1 个科目！").arg(kMaxSubjects));
    return false;
  }
  int full = 0, exc = 0, pass = 0;
  if (!CheckInput(in, prompter, &full, &exc, &pass)) return false;
  // The new code is one above the largest code, or 1 for an empty list. For example, codes 1, 2, 3
  // give 4.
  const int code =
      store_.Scalar(QStringLiteral("SELECT coalesce(max(科目代码), 0) + 1 FROM Kmszb0")).toInt();
  // rs_ is reopened so that the row set handed to the grid after Add reflects the table as it is
  // now.
  rs_ = store_.OpenTable(kSubjectWorkTable);
  rs_->AddNew({{QStringLiteral("科目代码"), code},
               {QStringLiteral("科目名称"), in.name},
               {QStringLiteral("科目满分"), full},
               {QStringLiteral("优秀分数"), exc},
               {QStringLiteral("及格分数"), pass}});
  return true;
}

bool SubjectWorkingCopy::Modify(const SubjectInput& in, Prompter& prompter) {
  if (Count() == 0) {
    prompter.Ask({QStringLiteral("没有可修改的科目！"), Message::Icon::None, Message::Buttons::Ok,
                  QString()});
    return false;
  }
  // With no row set or no current row, Modify returns false without a message.
  if (!rs_ || !rs_->HasCurrent()) return false;
  if (in.name.isEmpty() || in.fullMark.isEmpty()) {
    prompter.Ask({QStringLiteral("请选择一个科目才能改！"), Message::Icon::None,
                  Message::Buttons::Ok, QString()});
    return false;
  }
  int full = 0, exc = 0, pass = 0;
  if (!CheckInput(in, prompter, &full, &exc, &pass)) return false;
  // 科目代码 is not touched, so the row keeps its number.
  rs_->UpdateCurrent({{QStringLiteral("科目名称"), in.name},
                      {QStringLiteral("科目满分"), full},
                      {QStringLiteral("优秀分数"), exc},
                      {QStringLiteral("及格分数"), pass}});
  return true;
}

bool SubjectWorkingCopy::Delete(Prompter& prompter) {
  if (Count() == 0) {
    prompter.Ask({QStringLiteral("没有可修删除的科目！"), Message::Icon::None, Message::Buttons::Ok,
                  QString()});
    return false;
  }
  // The question is asked before the transaction starts. Renumbering runs even when the answer is
  // No.
  const bool yes = prompter.AskToDestroy(QStringLiteral("你确定要删除此科目吗？"),
                                         QStringLiteral("提示！"), Message::Icon::Information);
  bool deleted = false;
  // The index is taken before the rows change so it can be restored below. For example, deleting
  // position 4 of 5 rows gives min(4, 3) = 3, the new last row. Deleting position 1 gives 1, the
  // row that followed.
  const int position = rs_ ? rs_->Position() : -1;
  try {
    Transaction tx(store_);
    if (yes && rs_ && rs_->HasCurrent()) {
      rs_->DeleteCurrent();
      deleted = true;
    }
    RenumberSubjects();
    tx.Commit();
  } catch (const StoreError&) {
    if (rs_) rs_->Requery();  // the rows shown must match the store after the rollback
    throw;
  }
  if (rs_) {
    rs_->Requery();
    // The row after the deleted one takes its place, or the new last row.
    if (deleted && rs_->RecordCount() > 0)
      rs_->SetPosition(std::min(position, rs_->RecordCount() - 1));
  }
  return deleted;
}

void SubjectWorkingCopy::RenumberSubjects() {
  // row_number over rowid numbers the rows in stored order. For example, codes 1, 3, 4 become 1,
  // 2, 3.
  store_.Exec(QStringLiteral(
      "UPDATE Kmszb0 SET 科目代码 = n.code FROM "
      "(SELECT rowid AS id, row_number() OVER (ORDER BY rowid) AS code FROM Kmszb0) AS n "
      "WHERE Kmszb0.rowid = n.id"));
}

bool SubjectWorkingCopy::Commit(Prompter& prompter, Rebuild rebuild, bool* rebuilt) {
  auto list = store_.Query(
      QStringLiteral("SELECT 科目名称, 科目满分, 优秀分数, 及格分数 FROM Kmszb0 ORDER BY rowid"));
  if (list->RecordCount() == 0) {
    prompter.Ask({QStringLiteral("你没输入任何科目！"), Message::Icon::None, Message::Buttons::Ok,
                  QString()});
    return false;
  }
  if (list->RecordCount() > kMaxSubjects) {
    Refuse(prompter, QStringLiteral("最多只能设置 %1 个科目！").arg(kMaxSubjects));
    return false;
  }
  // The names become column and table names at the rebuild, so each must be usable and unique.
  QSet<QString> seen;
  for (int r = 0; r < list->RecordCount(); ++r) {
    const QString name = list->At(r, 0).toString();
    // A list taken over from Kmszb may have been imported: check every row as the boxes would.
    if (auto problem = SubjectRowProblem(name, list->At(r, 1), list->At(r, 2), list->At(r, 3))) {
      Refuse(prompter, *problem);
      return false;
    }
    // The store compares names without regard to Latin case: ab and AB would be one column.
    if (seen.contains(name.toLower())) {
      Refuse(prompter, QStringLiteral("科目名称“%1”重复，请修改后再确定！").arg(name));
      return false;
    }
    seen.insert(name.toLower());
  }
  // Asked before anything is written, so no write waits on the user.
  const bool build =
      rebuild == Rebuild::Always ||
      prompter.AskToDestroy(QStringLiteral("这样会删除原有班级信息和分数记录，你确定要这样操作吗?"),
                            QStringLiteral("温馨提示"));
  QStringList names;
  for (int r = 0; r < list->RecordCount(); ++r) names << list->At(r, 0).toString();
  Transaction tx(store_);
  // Kmszb is created again and refilled from Kmszb0. Kmszb0 is then dropped, so a later Resume
  // starts from the committed list.
  CreateTable(store_, BaseTableDef(QStringLiteral("Kmszb")));
  store_.Exec(
      QStringLiteral("INSERT INTO Kmszb(%1) SELECT %1 FROM Kmszb0 ORDER BY rowid").arg(kColumns));
  store_.DropTableIfExists(kSubjectWorkTable);
  // The names are in stored order, which is the order the rebuilt tables are made in.
  if (build) BuildSubjectTables(store_, names);
  tx.Commit();
  // rs_ listed the dropped Kmszb0, so it is released here.
  rs_.reset();
  if (rebuilt) *rebuilt = build;
  return true;
}

}  // namespace kv
