#include "cli/cli.h"
#include "query/data_query.h"
#include "store/row_set.h"
#include "store/session.h"

namespace kv {
namespace {

int Usage(CliContext& ctx) {
  ctx.err
      << "用法 / usage: query ITEM [--subject S] [--school S] [--class C] [--scope R]\n"
      << "       query borderline --subject S [--line excellent|pass] [--margin 5] "
         "[--school S] [--class C]\n"
      << "ITEM: "
      << (SubjectQueryItems() + TotalQueryItems() + QualityQueryItems()).join(QStringLiteral("、"))
      << "\n";
  return 2;
}

// The quality items and the borderline list (item "borderline" or "临界生名单").
int Quality(CliContext& ctx, const QStringList& args) {
  QualityQuery q;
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
  const QueryOutcome outcome = RunQualityQuery(*store, q);
  if (!outcome.Shown()) {
    if (outcome.message) ctx.err << outcome.message->text << "\n";
    return 1;
  }
  PrintTable(ctx.out, *outcome.rows);
  return 0;
}

int Query(CliContext& ctx, const QStringList& args) {
  if (args.isEmpty()) return Usage(ctx);
  const QString item = args[0];
  if (item == QLatin1String("borderline") || QualityQueryItems().contains(item))
    return Quality(ctx, args);
  // The same texts the window's boxes start with.
  QString subject = kChooseSubject;
  QString school = kQueryAll;
  QString clazz = kQueryAll;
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
  if (!subjectItem && !TotalQueryItems().contains(item)) return Usage(ctx);

  auto store = ctx.OpenStore();
  const QueryOutcome outcome =
      subjectItem ? RunSubjectQuery(*store, subject, item)
                  : RunTotalQuery(*store, int(LoadSubjects(*store).size()), item, school, clazz);
  if (!outcome.Shown()) {
    if (outcome.message) ctx.err << outcome.message->text << "\n";
    return 1;
  }
  const RowSet& rs = *outcome.rows;
  PrintTable(ctx.out, rs);
  return 0;
}

}  // namespace

void RegisterQueryCommands(CommandTable& table) {
  table.insert(
      QStringLiteral("query"),
      {QStringLiteral("query ITEM [--subject S] [--school S] [--class C] [--scope R] | query "
                      "borderline --subject S [--line excellent|pass] [--margin M]"),
       QStringLiteral("按数据查询窗口的项目输出分析结果（制表符分隔，首行为列名）"), Query,
       StoreAccess::None});
}

}  // namespace kv
