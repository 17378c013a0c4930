/*
 * Commands that change band settings and run the analysis from the command line. PrintingPrompter
 * stands in for dialog boxes: it prints each message and answers at once, so the shared setting
 * and run functions work unchanged. bands either replaces the coefficient or total-boundary list
 * inside one transaction or sets the quality coefficients. analyse parses its options, checks the
 * run, runs the chosen stages with per-stage timings and then records the analysed milestone.
 */
#include <QElapsedTimer>
#include <ctime>

#include "analysis/analysis_run.h"
#include "analysis/band_settings.h"
#include "analysis/quality_settings.h"
#include "cli/cli.h"
#include "store/progress.h"
#include "store/session.h"
#include "ui/prompter.h"

namespace kv {
namespace {

// Prints every message; answers each question with No (keep the chosen items, go on without the
// missing band settings).
class PrintingPrompter : public Prompter {
 public:
  explicit PrintingPrompter(QTextStream& out) : out_(out) {}
  Button Ask(const Message& m) override {
    QString text = m.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out_ << "【" << (m.title.isEmpty() ? QStringLiteral("Kevomar") : m.title) << "】" << text;
    // Questions get No; OkCancel messages get Cancel and all others get Ok.
    if (m.buttons == Message::Buttons::YesNo || m.buttons == Message::Buttons::YesNoCancel) {
      out_ << " → 否\n";
      return Button::No;
    }
    out_ << "\n";
    return m.buttons == Message::Buttons::OkCancel ? Button::Cancel : Button::Ok;
  }

 private:
  QTextStream& out_;
};

// Replaces the list with `values` through the editor's own checks, then applies it (确定).
int SetBands(CliContext& ctx, const QStringList& values, bool coefficients) {
  Session session(ctx.OpenStore());
  Store& store = session.store();
  PrintingPrompter prompter(ctx.err);
  Transaction tx(store);
  // The whole list is cleared first, so the values given become the complete new list.
  store.Exec(coefficients ? QStringLiteral("DELETE FROM Fdxsb")
                          : QStringLiteral("DELETE FROM Zffdfsb"));
  for (const QString& v : values) {
    const AddResult r =
        coefficients ? AddCoefficient(store, prompter, v) : AddTotalBoundary(store, prompter, v);
    // Any value the add check refuses ends the command with 1 before Commit, so the deletion above
    // is not committed.
    if (r != AddResult::Added) return 1;
  }
  const bool applied = coefficients ? ApplyCoefficients(store, session, prompter)
                                    : ApplyTotalBoundaries(store, session, prompter);
  if (!applied) return 1;
  // Committed only after every value was added and the list was applied.
  tx.Commit();
  if (coefficients) {
    ctx.out << "分段系数：" << session.bandCoefficients.join(QStringLiteral(" ")) << "\n";
    for (const auto& [subject, values] : ReadFdb(store))
      ctx.out << subject << "：" << values.join(QStringLiteral(" ")) << "\n";
  } else {
    ctx.out << "总分分段分数：" << session.totalBandBoundaries.join(QStringLiteral(" ")) << "\n";
  }
  return 0;
}

// bands quality GOOD LOW: the good and the low coefficient of the quality analysis.
int QualityBands(CliContext& ctx, const QStringList& values) {
  if (values.size() != 2) {
    ctx.err
        << "用法 / usage: bands quality GOOD LOW   (良好系数 低分系数，如 bands quality 75 30)\n";
    return 2;
  }
  auto store = ctx.OpenStore();
  PrintingPrompter prompter(ctx.err);
  if (!SetQualityCoefficients(*store, prompter, values[0], values[1])) return 1;
  const quality::Coefficients c = LoadQualityCoefficients(*store);
  ctx.out << "良好系数：" << c.good << "  低分系数：" << c.low << "\n";
  return 0;
}

int Bands(CliContext& ctx, const QStringList& args) {
  // quality is checked first because it takes exactly two values, not one or more.
  if (!args.isEmpty() && args[0] == QLatin1String("quality")) return QualityBands(ctx, args.mid(1));
  if (args.size() < 2 ||
      (args[0] != QLatin1String("coefficients") && args[0] != QLatin1String("totals"))) {
    ctx.err << "用法 / usage: bands coefficients V1 V2 ... | bands totals V1 V2 ... | bands "
               "quality GOOD LOW\n";
    return 2;
  }
  return SetBands(ctx, args.mid(1), args[0] == QLatin1String("coefficients"));
}

int Analyse(CliContext& ctx, const QStringList& argsIn) {
  QStringList args = argsIn;
  QString basis = kBasisAssessed;
  bool quiet = false;
  AnalysisItems items;
  bool chosen = false;
  // Options are read from left to right; --basis and --items take the next argument, and either
  // one given without it is reported as incomplete.
  while (!args.isEmpty()) {
    const QString opt = args.takeFirst();
    if (opt == QLatin1String("--basis") && !args.isEmpty()) {
      basis = args.takeFirst();
      if (basis != kBasisEnrolled && basis != kBasisAssessed && basis != kBasisPresent) {
        ctx.err << "基数只能是 学生基数、参评人数 或 参考人数 / unknown basis: " << basis << "\n";
        return 2;
      }
    } else if (opt == QLatin1String("--quiet")) {
      quiet = true;
    } else if (opt == QLatin1String("--all")) {
      // --all replaces any items chosen before it; --items after --all only sets flags that are
      // already set.
      items = AnalysisItems::All();
      chosen = true;
    } else if (opt == QLatin1String("--items") && !args.isEmpty()) {
      for (const QString& name : args.takeFirst().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool known = false;
        for (const auto& stage : AnalysisStages()) {
          if (stage.cliName == name.trimmed()) {
            // Sets the AnalysisItems flag this stage points to; a name is known when any stage's
            // cliName equals it once trimmed.
            items.*stage.item = true;
            known = true;
          }
        }
        if (!known) {
          ctx.err << "未知的分析项目 / unknown item: " << name << "\n";
          return 2;
        }
      }
      chosen = true;
    } else {
      ctx.err << "未知或不完整的选项 / unknown or incomplete option: " << opt << "\n";
      return 2;
    }
  }
  if (!chosen) {
    ctx.err << "用法 / usage: analyse [--basis 参评人数] [--quiet] (--all | --items "
               "area,schools,...)\n";
    return 2;
  }
  Session session(ctx.OpenStore());
  Store& store = session.store();
  PrintingPrompter prompter(ctx.out);
  QElapsedTimer total;
  total.start();
  // Entrant counts are refreshed before CheckRun, so the check sees the current counts.
  RefreshEntrantCounts(store);
  // Any outcome other than Go exits with 1 before any stage runs.
  if (CheckRun(store, session, prompter, basis, items) != RunCheck::Go) return 1;
  ctx.out << "基数：" << basis << "\n";
  // Wall time and processor time of each stage (the machine may be busy with other work).
  std::clock_t cpu = 0;
  // The start callback stores the clock before each stage, and the done callback subtracts it.
  const std::clock_t cpuStart = std::clock();
  const QStringList skipped = RunStages(
      store, session, prompter, basis, items, [&](const AnalysisStage&) { cpu = std::clock(); },
      // One progress line per stage, once it is done, on the error stream.
      [&](const AnalysisStage& s, qint64 ms) {
        if (quiet) return;
        ctx.err << "[" << s.number << "] " << s.cliName << "  " << s.label << "  " << ms
                << " ms (cpu " << qint64(std::clock() - cpu) * 1000 / CLOCKS_PER_SEC << " ms)\n";
        ctx.err.flush();
      });
  ctx.out << "合计 / total: " << total.elapsed() << " ms (cpu "
          << qint64(std::clock() - cpuStart) * 1000 / CLOCKS_PER_SEC << " ms of the stages)\n";
  // The same mark the analysis window leaves: results now match the data (reports check it).
  RecordMilestone(store, Milestone::Analysed);
  ShowRunFinished(prompter, skipped);
  return 0;
}

}  // namespace

void RegisterAnalysisCommands(CommandTable& table) {
  table.insert(
      QStringLiteral("bands"),
      {QStringLiteral("bands coefficients V1 V2 ... | totals V1 V2 ... | quality GOOD LOW"),
       QStringLiteral("设置并确定单科分段系数、总分分段分数或良好系数和低分系数"), Bands});
  table.insert(
      QStringLiteral("analyse"),
      {QStringLiteral("analyse [--basis B] [--quiet] (--all | --items a,b,...)"),
       QStringLiteral("数据分析；items: area,schools,classes,teachers,school-means,class-means,"
                      "subject-bands,total-bands,total-ranks,subject-ranks,quality"),
       Analyse});
}

}  // namespace kv
