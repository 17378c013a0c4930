/*
 * Implements the subjects and check commands. New subjects are staged in a working table through
 * SubjectWorkingCopy. commit then fixes the list and rebuilds the score table, the class table and
 * each subject's ranking table. check needs scores and consistent school names. It recounts
 * entrants in one transaction, then reports classes without entrants or with illogical counts,
 * exiting 1 at the first problem found.
 */
#include "cli/cli.h"
#include "masterdata/entrants.h"
#include "masterdata/head_count_check.h"
#include "masterdata/subject_list.h"
#include "store/row_set.h"
#include "store/schema.h"
#include "store/session.h"

namespace kv {
namespace {

// Prints every message to the error stream and answers as given (the command line asks nothing).
class PrintingPrompter : public Prompter {
 public:
  explicit PrintingPrompter(QTextStream& err) : err_(err) {}
  Button Ask(const Message& m) override {
    // \r\n becomes \n before printing. A question of any other button set gets No, and a plain
    // message returns Ok.
    err_ << QString(m.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << "\n";
    return m.buttons == Message::Buttons::Ok ? Button::Ok : Button::No;
  }

 private:
  QTextStream& err_;
};

int Usage(CliContext& ctx) {
  ctx.err << "用法 / usage: subjects | subjects add NAME FULL [--excellent PCT] [--pass PCT] | "
             "subjects commit\n";
  return 2;
}

// --excellent and --pass take a value each, passed on as text. An unknown option, or either flag
// without a value, gives the usage message.
int Add(CliContext& ctx, QStringList args) {
  SubjectInput in;
  QStringList plain;
  while (!args.isEmpty()) {
    const QString a = args.takeFirst();
    if ((a == QLatin1String("--excellent") || a == QLatin1String("--pass")) && !args.isEmpty()) {
      (a == QLatin1String("--excellent") ? in.excellentPct : in.passPct) = args.takeFirst();
    } else if (a.startsWith(QLatin1String("--"))) {
      return Usage(ctx);
    } else {
      plain << a;
    }
  }
  if (plain.size() != 2) return Usage(ctx);
  in.name = plain[0];
  in.fullMark = plain[1];
  auto store = ctx.OpenStore();
  // A refused subject leaves the store as it was, without a working copy made for it.
  Transaction tx(*store);
  SubjectWorkingCopy list(*store);
  // Resume is called before Add, and the transaction is committed only if Add succeeds.
  list.Resume();
  PrintingPrompter prompter(ctx.err);
  if (!list.Add(in, prompter)) return 1;
  tx.Commit();
  ctx.out << "已加入待确定的科目列表（" << kSubjectWorkTable << "）：\n";
  // Shows the row whose rowid was inserted last, without a header.
  auto rs = store->Query(QStringLiteral("SELECT * FROM Kmszb0 WHERE rowid = ?1"),
                         {store->LastInsertRowid()});
  PrintTable(ctx.out, *rs, false);
  return 0;
}

int Commit(CliContext& ctx) {
  auto store = ctx.OpenStore();
  SubjectWorkingCopy list(*store);
  // With nothing staged, the list in Kmszb (for example an imported one) is committed.
  const bool staged = store->TableExists(kSubjectWorkTable);
  list.Resume();
  PrintingPrompter prompter(ctx.err);
  // Rebuild::Always rebuilds the dependent tables on every commit, which empties the class data
  // and scores, as the message below states.
  if (!list.Commit(prompter, SubjectWorkingCopy::Rebuild::Always)) {
    if (!staged) store->DropTableIfExists(kSubjectWorkTable);
    return 1;
  }
  const QStringList names = SubjectNames(LoadSubjects(*store));
  ctx.out << "已确定 " << names.size() << " 个科目：" << names.join(QStringLiteral("、")) << "\n";
  ctx.out << "已重建 Fszb、Bjxxb";
  for (const QString& n : names) ctx.out << "、" << SubjectRankingTable(n);
  ctx.out << "（原有班级信息和分数已清空）\n";
  return 0;
}

int Subjects(CliContext& ctx, const QStringList& args) {
  // With no arguments, Kmszb is listed with a header, followed by any staged list without one.
  if (args.isEmpty()) {
    auto store = ctx.OpenStore();
    auto rs = store->Query(QStringLiteral("SELECT * FROM Kmszb ORDER BY rowid"));
    PrintTable(ctx.out, *rs);
    if (store->TableExists(kSubjectWorkTable)) {
      auto work = store->Query(QStringLiteral("SELECT * FROM Kmszb0 ORDER BY rowid"));
      ctx.out << "\n待确定（" << kSubjectWorkTable << "）：\n";
      PrintTable(ctx.out, *work, false);
    }
    return 0;
  }
  if (args[0] == QLatin1String("add")) return Add(ctx, args.mid(1));
  if (args[0] == QLatin1String("commit") && args.size() == 1) return Commit(ctx);
  return Usage(ctx);
}

int Check(CliContext& ctx, const QStringList& args) {
  if (!args.isEmpty()) {
    ctx.err << "用法 / usage: check\n";
    return 2;
  }
  auto store = ctx.OpenStore();
  // A null scalar means Fszb has no rows, so there are no entrant counts to work from.
  if (store->Scalar(QStringLiteral("SELECT 1 FROM Fszb LIMIT 1")).isNull()) {
    ctx.out << "没有任何分数，无法得到实际参考人数！\n";
    return 1;
  }
  const QString mismatch = SchoolNameCheck(*store);
  if (!mismatch.isEmpty()) {
    ctx.out << "下面这些学校名称在 [班级信息表] 和 [分数总表] 中不一致：" << mismatch << "\n";
    return 1;
  }
  {
    // Counting and syncing commit together before the checks below read the results.
    Transaction tx(*store);
    CountEntrants(*store);
    SyncEntrantCounts(*store);
    tx.Commit();
  }
  // Each check lists its offending rows and exits 1; the inconsistency check runs only when every
  // class has entrants.
  auto missing = ClassesWithoutEntrants(*store);
  if (missing->RecordCount() > 0) {
    ctx.out << "没有获取到参考人数的班级共 " << missing->RecordCount() << " 个：\n";
    PrintTable(ctx.out, *missing);
    return 1;
  }
  auto wrong = InconsistentClasses(*store);
  if (wrong->RecordCount() > 0) {
    ctx.out << "人数不符合逻辑的记录共有：" << wrong->RecordCount()
            << " 条（应为 学生基数>=参评人数>=参考人数）\n";
    PrintTable(ctx.out, *wrong);
    return 1;
  }
  ctx.out << "人数逻辑关系正确。\n";
  return 0;
}

}  // namespace

void RegisterMasterdataCommands(CommandTable& table) {
  table.insert(QStringLiteral("subjects"),
               {QStringLiteral("subjects [add NAME FULL [--excellent PCT --pass PCT] | commit]"),
                QStringLiteral("列出科目；加入待确定的科目；确定科目并重建分数表、班级表和排名表"),
                Subjects});
  table.insert(QStringLiteral("check"),
               {QStringLiteral("check"),
                QStringLiteral("验证各班人数逻辑关系（有问题时退出码非零）"), Check});
}

}  // namespace kv
