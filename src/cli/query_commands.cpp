/*
 * Parses the arguments of the "query" command into one of several query structures and prints the
 * result as a tab-separated table. Query picks the handler by the first argument: progress items
 * go to Progress, score-line items and the score-line borderline form go to Lines, quality items
 * and the other borderline forms go to Quality, and subject and total items are parsed in Query
 * itself. Each handler reads its options in pairs and opens the store only after they all parse.
 * It then runs the matching Run*Query and hands the outcome to PrintOutcome. The exit code is 2
 * for a malformed command line, 1 for a refused query and 0 for printed rows.
 */
#include "cli/cli.h"
#include "query/data_query.h"
#include "store/progress.h"
#include "store/row_set.h"
#include "store/session.h"

namespace kv {
namespace {

// The results are printed anyway (a script may want them), with the warning beside them.
// The rows of a query on standard output, or its refusal on standard error (exit 1).
int PrintOutcome(CliContext& ctx, const QueryOutcome& outcome) {
  // A refused outcome may carry no message; the exit code is 1 either way, and nothing is written
  // to standard output.
  if (!outcome.Shown()) {
    if (outcome.message) ctx.err << outcome.message->text << "\n";
    return 1;
  }
  // rows is dereferenced only after Shown() held.
  PrintTable(ctx.out, *outcome.rows);
  return 0;
}

// The warning goes to standard error only, so standard output still holds nothing but the table.
// Quality and the subject and total items call this; Lines and Progress do not.
void WarnIfStale(CliContext& ctx, Store& store) {
  if (ResultsStale(store)) ctx.err << kStaleResultsText << "\n";
}

// Exit code 2 marks a malformed command line, distinct from the 1 of a query the data refused. The
// ITEM list joins all five item lists.
int Usage(CliContext& ctx) {
  ctx.err << "用法 / usage: query ITEM [--subject S] [--school S] [--class C] [--scope R]\n"
          << "       query borderline --subject S [--line excellent|pass] [--margin 5] "
             "[--school S] [--class C]\n"
          << "       query 学生进退步|进退步统计|进步最大|退步最大 [--subject S] [--school S] "
             "[--class C] [--scope R] [--sort 名次变化|T分变化]\n"
          << "       query 上线分析 [--line 一档] [--scope 学校] [--school S] [--class C] "
             "[--subject S] | query 名次段分布 [--school S] [--class C]\n"
          << "       query borderline --line 一档 [--margin 10] [--school S] [--class C]   "
             "(上线临界生)\n"
          << "ITEM: "
          << (SubjectQueryItems() + TotalQueryItems() + QualityQueryItems() + ProgressQueryItems() +
              LinesQueryItems())
                 .join(QStringLiteral("、"))
          << "\n";
  return 2;
}

// The score-line items, and the borderline list of a score line ("borderline --line 一档").
int Lines(CliContext& ctx, const QStringList& args) {
  LinesQuery q;
  // Lines is reached with "borderline" only when ScoreLineBorderline held, and the word maps to
  // the last score-line item.
  q.item = args[0] == QLatin1String("borderline") ? LinesQueryItems().last() : args[0];
  // Options come in pairs, so i steps by 2 and args[i + 1] is the value of args[i].
  for (int i = 1; i < args.size(); i += 2) {
    // A trailing option without a value is a usage error: for {"上线分析", "--line"}, i = 1 and i + 1
    // = 2 reaches the size.
    if (i + 1 >= args.size()) return Usage(ctx);
    const QString& opt = args[i];
    const QString& value = args[i + 1];
    if (opt == QLatin1String("--line"))
      q.line = value;
    else if (opt == QLatin1String("--scope"))
      q.scope = value;
    else if (opt == QLatin1String("--school"))
      q.school = value;
    else if (opt == QLatin1String("--class"))
      q.cls = value;
    else if (opt == QLatin1String("--subject"))
      q.subject = value;
    else if (opt == QLatin1String("--margin"))
      q.margin = value;
    else
      return Usage(ctx);
  }
  // Opened only after parsing, so a usage error never touches the store.
  auto store = ctx.OpenStore();
  const QueryOutcome outcome = RunLinesQuery(*store, q);
  return PrintOutcome(ctx, outcome);
}

// The borderline list of a score line: no subject, and a line that is not excellent or pass.
bool ScoreLineBorderline(const QStringList& args) {
  // Any --subject sends a borderline query to Quality instead.
  if (args.value(0) != QLatin1String("borderline") || args.contains(QStringLiteral("--subject")))
    return false;
  // When --line is absent, indexOf gives -1 and args.value(0) is "borderline" itself, which the
  // check at > 0 rejects. For {"borderline", "--line", "一档"}: at = 1, the line is "一档", and the
  // result is true. For "--line pass" it is false, so the query goes to Quality.
  const qsizetype at = args.indexOf(QStringLiteral("--line"));
  const QString line = args.value(at + 1);
  return at > 0 && line != QLatin1String("excellent") && line != QLatin1String("pass");
}

// The quality items and the borderline list (item "borderline" or "临界生名单").
int Quality(CliContext& ctx, const QStringList& args) {
  QualityQuery q;
  // "borderline" maps to the last quality item, the same as naming that item.
  q.item = args[0] == QLatin1String("borderline") ? QualityQueryItems().last() : args[0];
  bool subjectGiven = false;
  for (int i = 1; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return Usage(ctx);
    const QString& opt = args[i];
    const QString& value = args[i + 1];
    if (opt == QLatin1String("--subject")) {
      q.subject = value;
      subjectGiven = true;
    } else if (opt == QLatin1String("--school")) {
      q.school = value;
    } else if (opt == QLatin1String("--class")) {
      q.cls = value;
    } else if (opt == QLatin1String("--scope")) {
      q.scope = value;
    } else if (opt == QLatin1String("--margin")) {
      q.margin = value;
    } else if (opt == QLatin1String("--line") &&
               (value == QLatin1String("excellent") || value == QLatin1String("pass"))) {
      // Only excellent and pass are taken here: pass picks index 1 of BorderlineLines and
      // excellent picks index 0. Any other line is a usage error, because score lines were routed
      // to Lines earlier.
      q.line = BorderlineLines().value(value == QLatin1String("pass") ? 1 : 0);
    } else {
      return Usage(ctx);
    }
  }
  auto store = ctx.OpenStore();
  // A subject that is not in the list would give an empty list that looks like an answer.
  if (subjectGiven && !SubjectNames(LoadSubjects(*store)).contains(q.subject)) {
    ctx.err << "没有名为“" << q.subject << "”的科目。\n";
    return 1;
  }
  // Warned only after the subject check, so a refused subject prints just its own message.
  WarnIfStale(ctx, *store);
  const QueryOutcome outcome = RunQualityQuery(*store, q);
  return PrintOutcome(ctx, outcome);
}

// The progress items: 学生进退步, 进退步统计, 进步最大, 退步最大.
int Progress(CliContext& ctx, const QStringList& args) {
  ProgressQuery q;
  q.item = args[0];
  for (int i = 1; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return Usage(ctx);
    const QString& opt = args[i];
    const QString& value = args[i + 1];
    if (opt == QLatin1String("--subject")) {
      q.subject = value;
    } else if (opt == QLatin1String("--school")) {
      q.school = value;
    } else if (opt == QLatin1String("--class")) {
      q.cls = value;
    } else if (opt == QLatin1String("--scope")) {
      q.scope = value;
    } else if (opt == QLatin1String("--sort") && ProgressSortOrders().contains(value)) {
      q.sort = value;
    } else {
      return Usage(ctx);
    }
  }
  auto store = ctx.OpenStore();
  const QueryOutcome outcome = RunProgressQuery(*store, q);
  return PrintOutcome(ctx, outcome);
}

int Query(CliContext& ctx, const QStringList& args) {
  if (args.isEmpty()) return Usage(ctx);
  const QString item = args[0];
  // The order matters: progress items first, then score lines, which also take "borderline --line
  // 一档" before the general borderline test below can claim it.
  if (ProgressQueryItems().contains(item)) return Progress(ctx, args);
  if (LinesQueryItems().contains(item) || ScoreLineBorderline(args)) return Lines(ctx, args);
  if (item == QLatin1String("borderline") || QualityQueryItems().contains(item))
    return Quality(ctx, args);
  // The same texts the window's boxes start with.
  QString subject = kChooseSubject;
  QString school = kQueryAll;
  QString clazz = kQueryAll;
  // This path accepts only --subject, --school and --class; any other option gives usage.
  for (int i = 1; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return Usage(ctx);
    if (args[i] == QStringLiteral("--subject")) {
      subject = args[i + 1];
    } else if (args[i] == QStringLiteral("--school")) {
      school = args[i + 1];
    } else if (args[i] == QStringLiteral("--class")) {
      clazz = args[i + 1];
    } else {
      return Usage(ctx);
    }
  }
  const bool subjectItem = SubjectQueryItems().contains(item);
  // The item is checked only after the options, so an unknown item with bad options still ends in
  // usage.
  if (!subjectItem && !TotalQueryItems().contains(item)) return Usage(ctx);

  auto store = ctx.OpenStore();
  WarnIfStale(ctx, *store);
  // Subject items use only the subject. Total items use school, class and the number of loaded
  // subjects instead.
  const QueryOutcome outcome =
      subjectItem ? RunSubjectQuery(*store, subject, item)
                  : RunTotalQuery(*store, int(LoadSubjects(*store).size()), item, school, clazz);
  return PrintOutcome(ctx, outcome);
}

}  // namespace

void RegisterQueryCommands(CommandTable& table) {
  table.insert(
      QStringLiteral("query"),
      {QStringLiteral(
           "query ITEM [--subject S] [--school S] [--class C] [--scope R] | query "
           "borderline --subject S [--line excellent|pass] [--margin M] | query borderline "
           "--line 一档 [--margin M]"),
       QStringLiteral("按数据查询窗口的项目输出分析结果（制表符分隔，首行为列名）"), Query,
       StoreAccess::None});
}

}  // namespace kv
