#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kv {

class Prompter;
class Store;

// How a score line is set: a total score, the top per cent of the students with a total, or the
// top number of them.
enum class LineMethod { Score, Share, Count };

// One line as set. `value` is in hundredths (a score of 520.5 is 52050, a share of 15.25 per cent
// is 1525, a count of 500 is 50000), so every rule is exact.
struct LineRule {
  QString name;
  LineMethod method = LineMethod::Score;
  qint64 value = 0;
};

// The lines (one to three, highest first) and the rank cut-offs (increasing), as stored in Sxszb.
struct LineSettings {
  std::vector<LineRule> lines;
  std::vector<qint64> cutoffs;
};
LineSettings LoadLineSettings(Store& store);

// What a user typed for one line.
struct LineText {
  QString name;
  LineMethod method = LineMethod::Score;
  QString value;
};

inline const QStringList kDefaultLineNames = {QStringLiteral("一档"), QStringLiteral("二档"),
                                              QStringLiteral("三档")};
QString MethodName(LineMethod method);  // 分数, 比例, 人数
// "分数 600", "比例 15%", "人数 500".
QString RuleText(const LineRule& rule);

// The rule a set of typed lines breaks, as a sentence for the user; the parsed rules otherwise.
struct ParsedLines {
  std::vector<LineRule> rules;
  QString problem;  // empty when the lines are well formed
};
ParsedLines ParseLines(const std::vector<LineText>& lines);
// Cut-offs: whole numbers from 1, strictly increasing; none clears them.
struct ParsedCutoffs {
  std::vector<qint64> cutoffs;
  QString problem;
};
ParsedCutoffs ParseCutoffs(const QStringList& values);

// The score (in tenths) each line stands for, given the totals (whole points) of the students
// with a total: a count n takes the n-th highest total, a share p takes n = ⌈p·N / 100⌉.
struct ResolvedLines {
  std::vector<qint64> tenths;  // per line, in the order set
  QString problem;             // empty when every line resolves and they decrease strictly
};
ResolvedLines ResolveLines(const std::vector<LineRule>& rules, std::vector<qint64> totals);

// The totals of the students the analysis counts (in a class of Bjxxb, every score present), in
// whole points, read from the current scores.
std::vector<qint64> CurrentTotals(Store& store);

// Check the typed lines, resolve them on the current scores and store them (the cut-offs stay).
// A refusal is told through `prompter` and changes nothing. True when stored.
bool SetLines(Store& store, Prompter& prompter, const std::vector<LineText>& lines);
// The same for the cut-offs (the lines stay).
bool SetCutoffs(Store& store, Prompter& prompter, const QStringList& values);
// Both at once, checked in full before anything is stored (the settings dialog).
bool SetLineSettings(Store& store, Prompter& prompter, const std::vector<LineText>& lines,
                     const QStringList& cutoffs);

}  // namespace kv
