#include "cli/cli.h"
#include "query/data_query.h"
#include "store/row_set.h"
#include "store/session.h"

namespace kv {
namespace {

int Usage(CliContext& ctx) {
  ctx.err << "用法 / usage: query ITEM [--subject S] [--school S] [--class C]\n"
          << "ITEM: " << (SubjectQueryItems() + TotalQueryItems()).join(QStringLiteral("、"))
          << "\n";
  return 2;
}

int Query(CliContext& ctx, const QStringList& args) {
  if (args.isEmpty()) return Usage(ctx);
  const QString item = args[0];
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
  ctx.out << rs.Columns().join(QLatin1Char('\t')) << "\n";
  for (int r = 0; r < rs.RecordCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < rs.ColumnCount(); ++c) cells << rs.Text(r, c);
    ctx.out << cells.join(QLatin1Char('\t')) << "\n";
  }
  return 0;
}

}  // namespace

void RegisterQueryCommands(CommandTable& table) {
  table.insert(
      QStringLiteral("query"),
      {QStringLiteral("query ITEM [--subject S] [--school S] [--class C]"),
       QStringLiteral("按数据查询窗口的项目输出分析结果（制表符分隔，首行为列名）"), Query, false});
}

}  // namespace kv
