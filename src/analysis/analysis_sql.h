#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kv {

class Store;

// SQL fragments for exact figures. Scores carry one decimal, so they are summed as whole tenths;
// quotients are rounded half to even in integer arithmetic, never on a binary double.
namespace analysis_sql {

// The score in whole tenths (exact for every value a one-decimal column holds); null stays null.
QString Tenths(const QString& quotedColumn);
// round_half_even(n / d) for whole numbers n and d > 0; null when either is null or d is 0.
// `n` and `d` should be plain column names or short expressions (they are repeated).
QString HalfEvenDiv(const QString& n, const QString& d);
// The rank rule "1 + number strictly greater" within `partition` (may be empty); an empty value
// gets no rank and, sorted last, never counts against others.
QString RankOf(const QString& value, const QString& partition = {});
// The head-count column a basis text names: "学生基数", "参评人数" or "参考人数". Throws
// StoreError for any other text.
QString BasisColumn(const QString& basis);

}  // namespace analysis_sql
}  // namespace kv
