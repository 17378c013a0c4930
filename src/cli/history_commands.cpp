/*
 * Handles the exam command, which keeps named archives of past exams in the store. It saves the
 * current exam, lists, renames and deletes archives, loads one back as the current exam, and shows
 * or sets the current exam's name and date. Exam dispatches on the first word and passes the
 * remaining arguments to one handler. Each handler checks its argument count and returns Usage's
 * status 2 on a mismatch. delete and load share Destructive, which does nothing without --yes.
 */
#include "cli/cli.h"
#include "history/exam_archive.h"

namespace kv {
namespace {

int Usage(CliContext& ctx) {
  ctx.err << "用法 / usage: exam save NAME [--date YYYY-MM-DD] [--force]\n"
             "             exam list\n"
             "             exam rename NAME NEW_NAME\n"
             "             exam delete NAME --yes\n"
             "             exam load NAME --yes\n"
             "             exam current [NAME] [--date YYYY-MM-DD]\n";
  return 2;
}

// Takes `--date D` out of `args`: nullopt and a message for a malformed date.
bool TakeDate(CliContext& ctx, QStringList& args, std::optional<QDate>& date) {
  // Without --date the function returns true and leaves date untouched. A --date with no value
  // returns false with no message, and the caller exits 2.
  const int at = args.indexOf(QStringLiteral("--date"));
  if (at < 0) return true;
  if (at + 1 >= args.size()) return false;
  date = ParseExamDate(args[at + 1]);
  if (!date) {
    ctx.err << "考试日期应写成 YYYY-MM-DD，如 2026-11-05：" << args[at + 1] << "\n";
    return false;
  }
  // The option and its value are removed only on success, so the caller's count check then sees
  // positional arguments alone.
  args.remove(at, 2);
  return true;
}

// --force and --date are removed first; exactly one archive name must remain.
int Save(CliContext& ctx, QStringList args) {
  const bool force = TakeForce(args);
  std::optional<QDate> date;
  if (!TakeDate(ctx, args, date)) return 2;
  if (args.size() != 1) return Usage(ctx);
  auto store = ctx.OpenStore();
  // Without --force an existing name is refused. With it, SaveArchive receives force=true to
  // replace that archive.
  if (!force && FindArchive(*store, args[0])) {
    ctx.err
        << QStringLiteral("已有名为“%1”的考试档案；要用本次考试替换它，请加 --force。").arg(args[0])
        << "\n";
    return 1;
  }
  const ArchivedExam exam =
      SaveArchive(*store, args[0], date ? *date : CurrentExamTitle(*store).date, force);
  // arg(name, date) fills %1 and %2; each later single arg fills the lowest remaining placeholder,
  // %3 to %6 in order.
  ctx.out << QStringLiteral("本次考试已存档为“%1”（%2）：%3所学校，%4个班级，%5名学生，%6个科目。")
                 .arg(exam.name, exam.date)
                 .arg(exam.schools)
                 .arg(exam.classes)
                 .arg(exam.students)
                 .arg(exam.subjects)
          << "\n";
  return 0;
}

int List(CliContext& ctx, const QStringList& args) {
  if (!args.isEmpty()) return Usage(ctx);
  auto store = ctx.OpenStore();
  // The table goes to standard output; the current exam line goes to the error stream, so standard
  // output holds only tab-separated rows.
  ctx.out << "考试名称\t考试日期\t学校数\t班级数\t学生数\t科目数\t存档时间\n";
  for (const ArchivedExam& e : ListArchives(*store)) {
    ctx.out << e.name << '\t' << e.date << '\t' << e.schools << '\t' << e.classes << '\t'
            << e.students << '\t' << e.subjects << '\t' << e.savedAt << '\n';
  }
  const ExamTitle title = CurrentExamTitle(*store);
  ctx.err << "本次考试：" << title.name << "（" << title.date.toString(Qt::ISODate) << "）\n";
  return 0;
}

int Rename(CliContext& ctx, const QStringList& args) {
  if (args.size() != 2) return Usage(ctx);
  auto store = ctx.OpenStore();
  // The store is handed both names unchecked here; any refusal comes from RenameArchive.
  RenameArchive(*store, args[0], args[1]);
  ctx.out << QStringLiteral("考试档案“%1”已改名为“%2”。").arg(args[0], args[1]) << "\n";
  return 0;
}

// Destructive: without --yes the question is shown and answered 否.
int Destructive(CliContext& ctx, QStringList args, bool load) {
  const bool yes = args.removeAll(QStringLiteral("--yes")) > 0;
  if (args.size() != 1) return Usage(ctx);
  auto store = ctx.OpenStore();
  // The archive's existence is checked before --yes, so an unknown name is reported even when the
  // command would otherwise only warn.
  if (!FindArchive(*store, args[0])) {
    ctx.err << QStringLiteral("没有名为“%1”的考试档案！").arg(args[0]) << "\n";
    return 1;
  }
  // A missing --yes exits 1, not the usage status 2, after stating what the action would do.
  if (!yes) {
    ctx.err << (load ? QStringLiteral("调入考试“%1”将替换当前的科目、班级和分数，并清除已有的分析"
                                      "结果。确认请加 --yes。")
                     : QStringLiteral("删除考试档案“%1”后不能恢复。确认请加 --yes。"))
                   .arg(args[0])
            << "\n";
    return 1;
  }
  if (load) {
    LoadArchive(*store, args[0]);
    ctx.out
        << QStringLiteral("已调入考试“%1”，原有的分析结果已清除，请重新进行数据分析。").arg(args[0])
        << "\n";
  } else {
    DeleteArchive(*store, args[0]);
    ctx.out << QStringLiteral("考试档案“%1”已删除。").arg(args[0]) << "\n";
  }
  return 0;
}

int Current(CliContext& ctx, QStringList args) {
  std::optional<QDate> date;
  if (!TakeDate(ctx, args, date)) return 2;
  // Zero or one name is accepted.
  if (args.size() > 1) return Usage(ctx);
  auto store = ctx.OpenStore();
  ExamTitle title = CurrentExamTitle(*store);
  // With neither a name nor a date, nothing is written. With only one of them, the other keeps its
  // current value. The title is reread so the printed values are the stored ones.
  if (!args.isEmpty() || date) {
    SetCurrentExamTitle(*store, args.isEmpty() ? title.name : args[0], date ? *date : title.date);
    title = CurrentExamTitle(*store);
  }
  ctx.out << title.name << '\t' << title.date.toString(Qt::ISODate) << '\n';
  return 0;
}

int Exam(CliContext& ctx, const QStringList& args) {
  if (args.isEmpty()) return Usage(ctx);
  const QString verb = args[0];
  const QStringList rest = args.mid(1);
  if (verb == QLatin1String("save")) return Save(ctx, rest);
  if (verb == QLatin1String("list")) return List(ctx, rest);
  if (verb == QLatin1String("rename")) return Rename(ctx, rest);
  if (verb == QLatin1String("delete")) return Destructive(ctx, rest, false);
  if (verb == QLatin1String("load")) return Destructive(ctx, rest, true);
  if (verb == QLatin1String("current")) return Current(ctx, rest);
  return Usage(ctx);
}

}  // namespace

// The exam command is registered without a store-access argument.
void RegisterHistoryCommands(CommandTable& table) {
  table.insert(QStringLiteral("exam"),
               {QStringLiteral("exam save|list|rename|delete|load|current ..."),
                QStringLiteral("考试档案：存档本次考试、列出、改名、删除、调入为本次考试；"
                               "查看或设置本次考试的名称和日期"),
                Exam});
}

}  // namespace kv
