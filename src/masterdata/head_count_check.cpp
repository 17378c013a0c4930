/*
 * Checks class head counts against the score table in stages that each stop with their own outcome
 * and message. It first needs at least one score row, then needs both tables to name the same
 * schools, and only then recounts entrants. Counting and syncing run together in one transaction,
 * so a school mismatch returns before anything is written. After the recount, classes still
 * lacking a count are named, and classes whose counts break 学生基数 >= 参评人数 >= 参考人数 are handed to
 * `showListing` and kept in the result. Only a clean pass records the milestone.
 */
#include "masterdata/head_count_check.h"

#include <algorithm>

#include "masterdata/class_editor.h"
#include "masterdata/entrants.h"
#include "store/progress.h"
#include "store/session.h"

namespace kv {
namespace {

// Puts a blank line between the paragraphs of every message built here.
const QString kCrLf2 = QStringLiteral("\r\n\r\n");
const QString kResultTitle = QStringLiteral("验证结果提示");
const QString kErrorTitle = QStringLiteral("错误提醒！");

}  // namespace

// Compares by exact string with a linear `contains`, so names differing only in spaces count as
// different. Example: Bjxxb {A, B} and Fszb {B, C} give "[A] [C]  ".
QString SchoolNameCheck(Store& store) {
  const QStringList classes = SchoolNames(store, QStringLiteral("Bjxxb"));
  const QStringList scores = SchoolNames(store, QStringLiteral("Fszb"));
  QString text;
  for (const QString& s : classes) {
    if (!scores.contains(s)) text += QStringLiteral("[") + s + QStringLiteral("] ");
  }
  for (const QString& s : scores) {
    if (!classes.contains(s)) text += QStringLiteral("[") + s + QStringLiteral("]  ");
  }
  return text;
}

// A class still NULL here had no score rows counted for it in the recount; rowid order keeps the
// table's stored order.
RowSetPtr ClassesWithoutEntrants(Store& store) {
  return store.OpenTable(QStringLiteral("Bjxxb"),
                         QStringLiteral("WHERE 参考人数 IS NULL ORDER BY rowid"));
}

// Comparisons with a NULL count are not true in SQL, so a class with an empty count never appears
// here; those are caught earlier by ClassesWithoutEntrants.
RowSetPtr InconsistentClasses(Store& store) {
  return store.OpenTable(
      QStringLiteral("Bjxxb"),
      QStringLiteral("WHERE 参考人数 > 参评人数 OR 参评人数 > 学生基数 ORDER BY rowid"));
}

HeadCountResult ValidateHeadCounts(Store& store, Prompter& prompter,
                                   const std::function<void(const RowSetPtr&)>& showListing) {
  HeadCountResult result;
  // A probe of one row: a null scalar means Fszb has no rows at all.
  if (store.Scalar(QStringLiteral("SELECT 1 FROM Fszb LIMIT 1")).isNull()) {
    result.outcome = HeadCountOutcome::NoScores;
    result.openScores = prompter.AskYesNo(QStringLiteral("没有任何分数，无法得到实际参考人数！") +
                                              kCrLf2 + QStringLiteral("现在要导入分数吗！"),
                                          QStringLiteral("温馨提示"), Message::Icon::Warning);
    return result;
  }
  // Runs before any write, so the SchoolsDiffer outcome leaves both tables as they were.
  const QString mismatch = SchoolNameCheck(store);
  if (!mismatch.isEmpty()) {
    prompter.Critical(QStringLiteral("下面这些学校名称在 [班级信息表] 和 [分数总表] 中不一致！") +
                          kCrLf2 + mismatch + kCrLf2 + QStringLiteral("请修改后重新导入数据！"),
                      kErrorTitle);
    result.outcome = HeadCountOutcome::SchoolsDiffer;
    return result;
  }
  {
    // Commit is reached only after both the count and the sync have returned.
    Transaction tx(store);
    CountEntrants(store);
    SyncEntrantCounts(store);
    tx.Commit();
  }
  const RowSetPtr missing = ClassesWithoutEntrants(store);
  if (missing->RecordCount() > 0) {
    // Named, so the user knows which classes to look for in the score table; a long list is cut
    // to keep the message on the screen.
    constexpr int kNamed = 20;
    const int school = missing->ColumnIndex(QStringLiteral("学校"));
    const int cls = missing->ColumnIndex(QStringLiteral("班级"));
    QString names;
    // The names are capped at kNamed while the count in the message stays the full number.
    // Example: 25 missing classes name the first 20, add "……", and report 25.
    for (int i = 0; i < std::min(missing->RecordCount(), kNamed); ++i) {
      names += QStringLiteral("[%1 %2] ")
                   .arg(missing->At(i, school).toString(), missing->At(i, cls).toString());
    }
    if (missing->RecordCount() > kNamed) names += QStringLiteral("……");
    prompter.Critical(
        QStringLiteral("有未获取到 (参考人数) 的学校！") + kCrLf2 +
            QStringLiteral("可能是 [ 班级信息表 ]中的学校名称和 [ 分数表 ] 中的学校名称不一至，") +
            kCrLf2 + QStringLiteral("请修改其中一个表中的学校名称，然后重新导入该表！") + kCrLf2 +
            QStringLiteral("分数总表中没有成绩的班级共 %1 个：").arg(missing->RecordCount()) +
            kCrLf2 + names.trimmed(),
        kErrorTitle);
    result.outcome = HeadCountOutcome::MissingEntrants;
    return result;
  }
  auto listing = InconsistentClasses(store);
  if (listing->RecordCount() > 0) {
    result.outcome = HeadCountOutcome::Inconsistent;
    result.listing = listing;
    // Stored in the result as well, so the caller keeps the rows after the message closes.
    if (showListing) showListing(listing);
    const QStringList parts{
        QStringLiteral("有 ") + QString::number(listing->RecordCount()) +
            QStringLiteral(" 个班的人数逻辑关系不正确，"),
        QStringLiteral("正确的关系应该是："),
        QStringLiteral("学生基数>=参评人数>=参考人数，"),
        QStringLiteral("1：你可以在当前窗口中修改学生基数或参评人数，"),
        QStringLiteral("2：也可以在分数总表中删除参考名单。"),
        QStringLiteral("在分数录入窗口中按学校、班级和排序条件"),
        QStringLiteral("查找对应班级学生，然后删除。"),
        QStringLiteral("请确定后点击下面：[ 删除多余参考名单 ] 按钮进入操作。")};
    prompter.Warn(parts.join(kCrLf2), kResultTitle);
    return result;
  }
  // Reached only when no class is missing a count and none is inconsistent.
  RecordMilestone(store, Milestone::HeadCountsChecked);
  prompter.Inform(QStringLiteral("恭喜你！人数逻辑关系正确！可以行统计分析了。"), kResultTitle);
  result.outcome = HeadCountOutcome::Consistent;
  return result;
}

}  // namespace kv
