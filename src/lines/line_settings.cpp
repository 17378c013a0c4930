/*
 * Turns the typed score lines and rank cut-offs into exact rules, checks them and keeps them in
 * the Sxszb table. ParseLines and ParseCutoffs check the text and return the first problem as a
 * sentence for the user. ResolveLines turns each line into a score in tenths against the current
 * totals and requires the scores to fall strictly. The Set functions parse the text, reload what
 * is stored, replace their own part and write the result. Lines are resolved before anything is
 * written, cut-offs on their own are written unresolved, and each write deletes and reinserts the
 * whole table inside one transaction.
 */
#include "lines/line_settings.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>

#include "lines/score_lines.h"
#include "store/row_set.h"
#include "store/schema.h"
#include "store/store.h"
#include "ui/prompter.h"

namespace kv {
namespace {

const QString kSorry = QStringLiteral("对不起！");
const QString kCutoffMethod = QStringLiteral("名次");

// Digits, then at most `decimals` decimals, in hundredths; nullopt for any other form.
std::optional<qint64> Hundredths(const QString& text, int wholeDigits, int decimals) {
  // The pattern is built on each call from the digit limits: with wholeDigits 4 and decimals 1 it
  // accepts "520" and "520.5" but not "520.55", "-1" or "1e3". Surrounding spaces are trimmed
  // first.
  const QRegularExpression form(
      decimals > 0
          ? QStringLiteral("^(\\d{1,%1})(?:\\.(\\d{1,%2}))?$").arg(wholeDigits).arg(decimals)
          : QStringLiteral("^(\\d{1,%1})$").arg(wholeDigits));
  const auto m = form.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  // The fraction is padded to two digits, so "520.5" gives 520·100 + 50 = 52050 and "15.05" gives
  // 1505; with no fraction, "00" makes it 0.
  const QString fraction = (m.captured(2) + QStringLiteral("00")).left(2);
  return m.captured(1).toLongLong() * 100 + fraction.toLongLong();
}

// A figure in hundredths as the user wrote it: no trailing zeros.
QString Figure(qint64 hundredths) {
  QString s = QString::number(hundredths / 100);
  const qint64 f = hundredths % 100;
  // A fraction of 50 prints as ".5" and one of 5 as ".05", so 52050 reads "520.5" and 1505 reads
  // "15.05".
  if (f != 0)
    s += QLatin1Char('.') + (f % 10 == 0 ? QString::number(f / 10)
                                         : QStringLiteral("%1").arg(f, 2, 10, QLatin1Char('0')));
  return s;
}

// The result always has one decimal: 5205 reads "520.5" and 6000 reads "600.0".
QString Tenths(qint64 tenths) { return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10); }

// Counts code points, so a character outside the basic plane counts once even though it takes two
// UTF-16 units.
int Characters(const QString& s) { return int(s.toUcs4().size()); }

void Write(Store& store, const LineSettings& settings) {
  const TableDef def = SxszbDef();
  Transaction tx(store);
  if (!store.TableExists(def.name)) store.Exec(CreateTableSql(def));
  // Every row is removed and written again, so the stored rowid order is `lines` followed by
  // `cutoffs`, which is the order LoadLineSettings reads back.
  store.Exec(QStringLiteral("DELETE FROM Sxszb"));
  for (const LineRule& r : settings.lines)
    store.InsertRow(def.name, def.ColumnNames(),
                    {r.name, MethodName(r.method), double(r.value) / 100.0});
  for (qint64 n : settings.cutoffs)
    store.InsertRow(def.name, def.ColumnNames(), {QVariant(), kCutoffMethod, n});
  tx.Commit();
}

// Checks and resolves on the current scores; the problem is told and nothing is stored.
bool Save(Store& store, Prompter& prompter, const LineSettings& settings) {
  // With no lines there is nothing to resolve, so only the cut-offs are written.
  if (!settings.lines.empty()) {
    const ResolvedLines resolved = ResolveLines(settings.lines, CurrentTotals(store));
    if (!resolved.problem.isEmpty()) {
      prompter.Inform(resolved.problem, kSorry);
      return false;
    }
  }
  Write(store, settings);
  return true;
}

}  // namespace

QString MethodName(LineMethod method) {
  switch (method) {
    case LineMethod::Score:
      return QStringLiteral("分数");
    case LineMethod::Share:
      return QStringLiteral("比例");
    case LineMethod::Count:
      return QStringLiteral("人数");
  }
  return {};
}

QString RuleText(const LineRule& rule) {
  const QString v = Figure(rule.value);
  return MethodName(rule.method) + QLatin1Char(' ') +
         (rule.method == LineMethod::Share ? v + QLatin1Char('%') : v);
}

LineSettings LoadLineSettings(Store& store) {
  LineSettings s;
  if (!store.TableExists(QStringLiteral("Sxszb"))) return s;
  auto rs = store.Query(QStringLiteral("SELECT 档次, 方式, 数值 FROM Sxszb ORDER BY rowid"));
  for (int r = 0; r < rs->RecordCount(); ++r) {
    const QString method = rs->At(r, 1).toString();
    // Two decimals at most (the column refuses more), so ×100 rounds to the exact value.
    const qint64 value = std::llround(rs->At(r, 2).toDouble() * 100);
    // A 名次 row holds a whole rank, so dividing the ×100 value by 100 gives it back exactly.
    if (method == kCutoffMethod) {
      s.cutoffs.push_back(value / 100);
      continue;
    }
    // A method text that matches none of the three names adds no line, so such a row is dropped.
    for (LineMethod m : {LineMethod::Score, LineMethod::Share, LineMethod::Count}) {
      if (MethodName(m) == method) s.lines.push_back({rs->At(r, 0).toString(), m, value});
    }
  }
  return s;
}

ParsedLines ParseLines(const std::vector<LineText>& lines) {
  ParsedLines out;
  // An empty list is refused as well, so a parsed set holds one to three rules.
  if (lines.empty() || lines.size() > 3) {
    out.problem = QStringLiteral("分数线只能设置一到三档！");
    return out;
  }
  QSet<QString> names;
  for (const LineText& t : lines) {
    // Names are trimmed before every check and stored trimmed, so " 一档" and "一档" count as the same
    // name.
    const QString name = t.name.trimmed();
    if (Characters(name) < 1 || Characters(name) > 10) {
      out.problem = QStringLiteral("档次名称必须是 1 到 10 个字符！");
      return out;
    }
    // A line names a sheet of the exported workbook, where these characters may not stand.
    static const QRegularExpression sheetUnsafe(QStringLiteral("[\\[\\]:*?/\\\\]"));
    if (name.contains(sheetUnsafe)) {
      out.problem = QStringLiteral("档次名称“%1”不能含有 [ ] : * ? / \\ 这些字符！").arg(name);
      return out;
    }
    if (names.contains(name)) {
      out.problem = QStringLiteral("档次名称“%1”重复了，每一档的名称必须不同！").arg(name);
      return out;
    }
    names.insert(name);
    std::optional<qint64> v;
    switch (t.method) {
      case LineMethod::Score:
        // A score allows up to four whole digits and one decimal; 0 is accepted.
        v = Hundredths(t.value, 4, 1);
        if (!v) {
          out.problem = QStringLiteral(
                            "“%1”的分数线“%2”不对：分数线只能是不小于0的数，"
                            "最多一位小数！")
                            .arg(name, t.value.trimmed());
          return out;
        }
        break;
      case LineMethod::Share:
        // A share is in hundredths of a per cent, so 15.25 is 1525 and the bound 10000 is 100 per
        // cent: "100" passes and "100.01" does not.
        v = Hundredths(t.value, 3, 2);
        if (!v || *v <= 0 || *v > 10000) {
          out.problem = QStringLiteral(
                            "“%1”的比例“%2”不对：比例必须大于0、不超过100，"
                            "最多两位小数！")
                            .arg(name, t.value.trimmed());
          return out;
        }
        break;
      case LineMethod::Count:
        // A count takes no decimals, so "500" is 50000 hundredths, and the check against 100 means
        // at least one student.
        v = Hundredths(t.value, 6, 0);
        if (!v || *v < 100) {
          out.problem = QStringLiteral("“%1”的人数“%2”不对：人数必须是不小于1的整数！")
                            .arg(name, t.value.trimmed());
          return out;
        }
        break;
    }
    // On the first problem the function returns with only the rules parsed so far, so callers
    // check `problem` before using `rules`.
    out.rules.push_back({name, t.method, *v});
  }
  return out;
}

ParsedCutoffs ParseCutoffs(const QStringList& values) {
  ParsedCutoffs out;
  for (const QString& text : values) {
    const std::optional<qint64> v = Hundredths(text, 6, 0);
    // Each value must be a whole number from 1 and greater than the one before it: "50 100 100"
    // fails on the second 100, and "100 50" fails on 50.
    if (!v || *v < 100 || (!out.cutoffs.empty() && *v / 100 <= out.cutoffs.back())) {
      out.problem = QStringLiteral(
                        "名次段“%1”不对：名次段必须是不小于1的整数，并且从小到大依次"
                        "递增（如 50 100 200 500）！")
                        .arg(text.trimmed());
      // A refusal leaves no cut-offs, so a caller never stores part of the list.
      out.cutoffs.clear();
      return out;
    }
    out.cutoffs.push_back(*v / 100);
  }
  return out;
}

ResolvedLines ResolveLines(const std::vector<LineRule>& rules, std::vector<qint64> totals) {
  ResolvedLines out;
  // Sorted highest first, so the k-th highest total is at index k − 1.
  std::sort(totals.begin(), totals.end(), std::greater<>());
  const qint64 n = qint64(totals.size());
  for (const LineRule& r : rules) {
    // When no student has a total, the first line reports the problem.
    if (n == 0) {
      out.problem = QStringLiteral(
                        "还没有学生有总分（各科成绩齐全），无法确定“%1”的分数线！"
                        "请先录入或导入分数。")
                        .arg(r.name);
      return out;
    }
    qint64 line = 0;
    if (r.method == LineMethod::Score) {
      // Converting hundredths to tenths is exact because a score has at most one decimal: 52050
      // becomes 5205, which is 520.5.
      line = r.value / 10;
      // Totals are whole points, so they are scaled by 10 before the comparison; a line equal to
      // the highest total still resolves.
      if (line > totals.front() * 10) {
        out.problem = QStringLiteral(
                          "“%1”的分数线%2分高于所有学生的总分（最高%3分），没有学生"
                          "能上线！")
                          .arg(r.name, Tenths(line))
                          .arg(totals.front());
        return out;
      }
    } else {
      // ⌈p·N / 100⌉ with p in hundredths of a per cent.
      const qint64 k = r.method == LineMethod::Count ? r.value / 100 : (r.value * n + 9999) / 10000;
      if (k > n) {
        out.problem =
            QStringLiteral("“%1”要取前%2名，但只有%3名学生有总分！").arg(r.name).arg(k).arg(n);
        return out;
      }
      // The line is the k-th highest total itself, so students tied with that total are on the
      // line too.
      line = totals[size_t(k - 1)] * 10;
    }
    out.tenths.push_back(line);
  }
  // Lines must fall strictly in the order they were set; a later line equal to or above an earlier
  // one is refused, and no tenths are returned.
  for (size_t i = 1; i < out.tenths.size(); ++i) {
    if (out.tenths[i] >= out.tenths[i - 1]) {
      out.problem = QStringLiteral("分数线必须依次从高到低：“%1”（%2分）应高于“%3”（%4分）！")
                        .arg(rules[i - 1].name, Tenths(out.tenths[i - 1]), rules[i].name,
                             Tenths(out.tenths[i]));
      out.tenths.clear();
      return out;
    }
  }
  return out;
}

std::vector<qint64> CurrentTotals(Store& store) {
  return LineExamOf(ReadExamSnapshot(store)).PresentTotals();
}

bool SetLines(Store& store, Prompter& prompter, const std::vector<LineText>& lines) {
  const ParsedLines parsed = ParseLines(lines);
  if (!parsed.problem.isEmpty()) {
    prompter.Inform(parsed.problem, kSorry);
    return false;
  }
  // The stored settings are reloaded so the cut-offs already kept survive when the lines are
  // replaced.
  LineSettings settings = LoadLineSettings(store);
  settings.lines = parsed.rules;
  return Save(store, prompter, settings);
}

bool SetCutoffs(Store& store, Prompter& prompter, const QStringList& values) {
  const ParsedCutoffs parsed = ParseCutoffs(values);
  if (!parsed.problem.isEmpty()) {
    prompter.Inform(parsed.problem, kSorry);
    return false;
  }
  LineSettings settings = LoadLineSettings(store);
  settings.cutoffs = parsed.cutoffs;
  // Cut-offs do not depend on the totals, so they are written without the check that Save makes on
  // the lines.
  Write(store, settings);
  return true;
}

bool SetLineSettings(Store& store, Prompter& prompter, const std::vector<LineText>& lines,
                     const QStringList& cutoffs) {
  const ParsedLines parsedLines = ParseLines(lines);
  if (!parsedLines.problem.isEmpty()) {
    prompter.Inform(parsedLines.problem, kSorry);
    return false;
  }
  // Both parts are checked before Save resolves and writes, so a bad cut-off after good lines
  // stores nothing.
  const ParsedCutoffs parsedCutoffs = ParseCutoffs(cutoffs);
  if (!parsedCutoffs.problem.isEmpty()) {
    prompter.Inform(parsedCutoffs.problem, kSorry);
    return false;
  }
  return Save(store, prompter, {parsedLines.rules, parsedCutoffs.cutoffs});
}

}  // namespace kv
