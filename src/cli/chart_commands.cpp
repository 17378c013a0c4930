/*
 * The chart command parses a kind, a target file and option pairs into a ChartRequest and a size.
 * It checks the extension and the target, then reads the chart from the store and saves it.
 */
#include "charts/chart_data.h"
#include "charts/chart_view.h"
#include "cli/cli.h"

namespace kv {
namespace {

int Usage(CliContext& ctx) {
  ctx.err
      << "用法 / usage: chart KIND FILE [--subject S] [--school S] [--class C] "
         "[--student 考号] [--line L] "
         "[--width W --height H] [--force]\n"
      << "KIND: distribution, schools, boxplot, profile, trend, lines; FILE: .png, .svg, .pdf\n";
  return 2;
}

int Chart(CliContext& ctx, QStringList args) {
  // Taken out first, so --force may stand anywhere among the arguments.
  const bool force = TakeForce(args);
  if (args.size() < 2) return Usage(ctx);
  const std::optional<ChartKind> kind = ParseChartKind(args[0]);
  if (!kind) {
    ctx.err << "未知的图表类型 / unknown chart kind: " << args[0] << "\n";
    return Usage(ctx);
  }
  ChartRequest request;
  request.kind = *kind;
  const QString path = args[1];
  QSize size = kDefaultChartSize;
  // Options come in name and value pairs from the third argument on; a name without a value, or an
  // unknown name, prints the usage and exits with 2.
  for (int i = 2; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return Usage(ctx);
    const QString& option = args[i];
    const QString& value = args[i + 1];
    if (option == QStringLiteral("--subject")) {
      request.subject = value;
    } else if (option == QStringLiteral("--school")) {
      request.school = value;
    } else if (option == QStringLiteral("--class")) {
      request.className = value;
    } else if (option == QStringLiteral("--student")) {
      request.student = value;
    } else if (option == QStringLiteral("--line")) {
      request.line = value;
    } else if (option == QStringLiteral("--width") || option == QStringLiteral("--height")) {
      bool ok = false;
      const int n = value.toInt(&ok);
      if (!ok) return Usage(ctx);
      (option == QStringLiteral("--width") ? size.rwidth() : size.rheight()) = n;
    } else {
      return Usage(ctx);
    }
  }
  ChartFormatOf(path);  // an unknown extension is refused before the store is opened
  // An existing file without --force exits with 1 before the store is opened.
  if (!TargetWritable(ctx, path, force)) return 1;
  auto store = ctx.OpenStore();
  // Refusals from ReadChart and failures from SaveChart leave this function as exceptions.
  SaveChart(ReadChart(*store, request), path, size);
  ctx.out << "已保存图表 / chart saved: " << path << "\n";
  return 0;
}

}  // namespace

void RegisterChartCommands(CommandTable& table) {
  table.insert(
      QStringLiteral("chart"),
      {QStringLiteral("chart KIND FILE [--subject S] [--school S] [--class C] "
                      "[--student 考号] [--line L] [--width W --height H] [--force]"),
       QStringLiteral("把图表（distribution、schools、boxplot、profile、trend、lines）保存为 "
                      "PNG、SVG "
                      "或 PDF，默认 1200×750；已有的文件只在给出 --force 时覆盖"),
       Chart, StoreAccess::Read});
}

}  // namespace kv
