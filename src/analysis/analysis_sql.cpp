#include "analysis/analysis_sql.h"

#include "store/store.h"

namespace kv::analysis_sql {

QString Tenths(const QString& c) { return QStringLiteral("CAST(round(%1*10) AS INTEGER)").arg(c); }

QString HalfEvenDiv(const QString& n, const QString& d) {
  // q = |n| div d, r = |n| mod d; bump q when r is above half, or exactly half and q is odd.
  // Built by concatenation: the fragment holds '%' and is later passed through QString::arg.
  const QString a = QStringLiteral("abs(") + n + QStringLiteral(")");
  const QString dd = QStringLiteral("(") + d + QStringLiteral(")");
  const QString q = QStringLiteral("(") + a + QStringLiteral("/") + dd + QStringLiteral(")");
  const QString r2 = QStringLiteral("(2*(") + a + QStringLiteral("%") + dd + QStringLiteral("))");
  return QStringLiteral("(sign(") + n + QStringLiteral(")*(") + q + QStringLiteral("+(") + r2 +
         QStringLiteral(">") + dd + QStringLiteral(" OR (") + r2 + QStringLiteral("=") + dd +
         QStringLiteral(" AND (") + q + QStringLiteral(" & 1)=1))))");
}

QString RankOf(const QString& value, const QString& partition) {
  const QString over =
      partition.isEmpty()
          ? QStringLiteral("ORDER BY %1 DESC").arg(value)
          : QStringLiteral("PARTITION BY %1 ORDER BY %2 DESC").arg(partition, value);
  return QStringLiteral("CASE WHEN %1 IS NULL THEN NULL ELSE rank() OVER (%2) END")
      .arg(value, over);
}

QString BasisColumn(const QString& basis) {
  if (basis == QStringLiteral("学生基数") || basis == QStringLiteral("参评人数") ||
      basis == QStringLiteral("参考人数"))
    return QuoteName(basis);
  throw StoreError(
      QStringLiteral("分析基数只能是“学生基数”、“参评人数”或“参考人数”，不能是“%1”。").arg(basis));
}

}  // namespace kv::analysis_sql
