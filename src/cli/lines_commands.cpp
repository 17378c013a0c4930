/*
 * Implements the lines command, which sets the score lines for the pass-line analysis and the rank
 * cutoffs. set reads option/value pairs, builds one LineText per value and hands them to SetLines.
 * ranks passes its arguments unchanged to SetCutoffs. Both report problems through a
 * MessagePrinter on the error stream. After a change, the stored settings are read back and
 * printed, as show does.
 */
#include <QRegularExpression>
#include <optional>

#include "cli/cli.h"
#include "lines/line_settings.h"
#include "lines/score_lines.h"

namespace kv {
namespace {

int Usage(CliContext& ctx) {
  ctx.err << "用法 / usage: lines set [--names 一档,二档] (--score 600,520 | --share 15,40 | "
             "--count 500,2000) | lines ranks 50 100 200 ... | lines show\n";
  return 2;
}

// Splits on an ASCII comma, a full-width comma or 、 and trims each item; empty items are kept. For
// example, "600， 520" gives "600" and "520".
QStringList List(const QString& text) {
  QStringList items = text.split(QRegularExpression(QStringLiteral("[,，、]")));
  for (QString& s : items) s = s.trimmed();
  return items;
}

int Set(CliContext& ctx, QStringList args) {
  QStringList names, values;
  std::optional<LineMethod> method;
  // Arguments are taken in pairs, so an option without a value gives the usage message.
  while (!args.isEmpty()) {
    const QString opt = args.takeFirst();
    if (args.isEmpty()) return Usage(ctx);
    const QString value = args.takeFirst();
    if (opt == QLatin1String("--names")) {
      names = List(value);
      continue;
    }
    if (method) return Usage(ctx);  // one way for every line
    if (opt == QLatin1String("--score"))
      method = LineMethod::Score;
    else if (opt == QLatin1String("--share"))
      method = LineMethod::Share;
    else if (opt == QLatin1String("--count"))
      method = LineMethod::Count;
    else
      return Usage(ctx);
    values = List(value);
  }
  // One of --score, --share or --count is required; --names alone is not enough.
  if (!method) return Usage(ctx);
  MessagePrinter prompter(ctx.err);
  // When names are given, their count must equal the number of values. For example, "--names 一档,二档
  // --score 600" reports 2 against 1 and exits 1.
  if (!names.isEmpty() && names.size() != values.size()) {
    prompter.Inform(QStringLiteral("档次名称的个数（%1）与分数线的个数（%2）不一致！")
                        .arg(names.size())
                        .arg(values.size()));
    return 1;
  }
  std::vector<LineText> lines;
  for (qsizetype i = 0; i < values.size(); ++i)
    lines.push_back({names.isEmpty() ? kDefaultLineNames.value(i) : names[i], *method, values[i]});
  auto store = ctx.OpenStore();
  if (!SetLines(*store, prompter, lines)) return 1;
  // After setting, only the first two columns of each overview row are printed; show prints whole
  // rows.
  for (const QStringList& row : LinesOverview(*store)) ctx.out << row.mid(0, 2).join('\t') << "\n";
  return 0;
}

int Ranks(CliContext& ctx, const QStringList& args) {
  auto store = ctx.OpenStore();
  MessagePrinter prompter(ctx.err);
  // The cutoffs are reread from the store and printed, not echoed from the arguments.
  if (!SetCutoffs(*store, prompter, args)) return 1;
  const LineSettings settings = LoadLineSettings(*store);
  QStringList cutoffs;
  for (qint64 n : settings.cutoffs) cutoffs << QString::number(n);
  ctx.out << "名次段：" << (cutoffs.isEmpty() ? QStringLiteral("（无）") : cutoffs.join(' '))
          << "\n";
  return 0;
}

int Show(CliContext& ctx) {
  auto store = ctx.OpenStore();
  const LineSettings settings = LoadLineSettings(*store);
  if (settings.lines.empty()) {
    ctx.out << "没有设置分数线。\n";
  } else {
    for (const QStringList& row : LinesOverview(*store)) ctx.out << row.join('\t') << "\n";
  }
  QStringList cutoffs;
  for (qint64 n : settings.cutoffs) cutoffs << QString::number(n);
  ctx.out << "名次段：" << (cutoffs.isEmpty() ? QStringLiteral("（无）") : cutoffs.join(' '))
          << "\n";
  return 0;
}

int Lines(CliContext& ctx, const QStringList& args) {
  if (args.isEmpty()) return Usage(ctx);
  const QString sub = args[0];
  if (sub == QLatin1String("set")) return Set(ctx, args.mid(1));
  if (sub == QLatin1String("ranks")) return Ranks(ctx, args.mid(1));
  // show takes no further arguments; anything else gives the usage message.
  if (sub == QLatin1String("show") && args.size() == 1) return Show(ctx);
  return Usage(ctx);
}

}  // namespace

void RegisterLinesCommands(CommandTable& table) {
  table.insert(QStringLiteral("lines"),
               {QStringLiteral("lines set [--names N1,N2] (--score S1,S2 | --share P1,P2 | "
                               "--count C1,C2) | ranks R1 R2 ... | show"),
                QStringLiteral("上线分析的分数线（一到三档）与名次段；show 列出每档的设定、"
                               "分数线、上线人数和各科有效分"),
                Lines});
}

}  // namespace kv
