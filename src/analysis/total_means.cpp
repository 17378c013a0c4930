#include "analysis/total_means.h"

#include "analysis/analysis_sql.h"
#include "analysis/two_rates.h"
#include "store/session.h"
#include "store/store.h"

namespace kv {
namespace {

using namespace analysis_sql;

// sum of tenths over all subjects: s0+s1+...; empty when any subject's sum is empty.
QString TotalTenths(Store& store) {
  const auto subjects = LoadSubjects(store);
  QStringList parts;
  for (size_t i = 0; i < subjects.size(); ++i) parts << QStringLiteral("k.s%1").arg(i);
  return parts.isEmpty() ? QStringLiteral("NULL")
                         : QStringLiteral("(") + parts.join('+') + QStringLiteral(")");
}

// The denominator by basis: the work table's head count, or the group's count of 姓名.
QString Denominator(const QString& basis, const QString& work) {
  BasisColumn(basis);  // refuses an unknown basis
  if (basis == QStringLiteral("参考人数")) return QStringLiteral("g.n");
  return work + QStringLiteral(".") + QuoteName(basis);
}

}  // namespace

void SchoolTotalMeans(Store& store, const QString& basis) {
  const QString d = Denominator(basis, QStringLiteral("x"));
  Transaction tx(store);
  store.Exec(QStringLiteral("DELETE FROM Xcprsb"));
  store.Exec(
      QStringLiteral("INSERT INTO Xcprsb (学校, 学生基数, 参评人数) SELECT 学校, sum(学生基数), "
                     "sum(参评人数) FROM Bjxxb GROUP BY 学校 ORDER BY 学校"));
  store.Exec(QStringLiteral("DELETE FROM Xzfsjfb"));
  MakeClassScores(store);
  const int count = int(LoadSubjects(store).size());
  QStringList parts;
  for (int i = 0; i < count; ++i) parts << QStringLiteral("sum(k.s%1)").arg(i);
  const QString total =
      parts.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("(") + parts.join('+') + ")";
  // Per school: each subject summed over the school's classes, then the subjects added.
  const QString schoolSql =
      QStringLiteral(
          "WITH g AS (SELECT k.学校 AS 学校, sum(k.n) AS n, %1 AS t FROM temp.kv_class_scores k "
          "GROUP BY k.学校), "
          "m AS (SELECT x.学校 AS 学校, x.学生基数 AS a, x.参评人数 AS p, g.n AS n, %2 AS m2 "
          "FROM g JOIN Xcprsb x ON x.学校 = g.学校) "
          "INSERT INTO Xzfsjfb (学校, 学生基数, 参评人数, 参考人数, 总分平均分, 平均分排名) "
          "SELECT 学校, a, p, n, m2/100.0, %3 FROM m ORDER BY 学校")
          .arg(total, HalfEvenDiv(QStringLiteral("(t*10)"), d), RankOf(QStringLiteral("m2")));
  store.Exec(schoolSql);
  DropClassScores(store);
  tx.Commit();
}

void ClassTotalMeans(Store& store, const QString& basis) {
  const QString d = Denominator(basis, QStringLiteral("c"));
  Transaction tx(store);
  store.Exec(QStringLiteral("DELETE FROM Bcprsb"));
  store.Exec(QStringLiteral(
      "INSERT INTO Bcprsb (学校, 班级, 班主任, 学生基数, 参评人数) SELECT 学校, 班级, 班主任, "
      "sum(学生基数), sum(参评人数) FROM Bjxxb GROUP BY 学校, 班级, 班主任 "
      "ORDER BY 学校, 班级, 班主任"));
  store.Exec(QStringLiteral("DELETE FROM Bzfsjfb"));
  MakeClassScores(store);
  const QString sql =
      QStringLiteral(
          "WITH g AS (SELECT k.学校 AS 学校, k.班级 AS 班级, k.n AS n, %1 AS t FROM "
          "temp.kv_class_scores k), "
          "m AS (SELECT c.学校 AS 学校, c.班级 AS 班级, c.班主任 AS 班主任, c.学生基数 AS a, "
          "c.参评人数 AS p, "
          "g.n AS n, %2 AS m2 FROM g JOIN Bcprsb c ON c.学校 = g.学校 AND c.班级 = g.班级) "
          "INSERT INTO Bzfsjfb (学校, 班级, 班主任, 学生基数, 参评人数, 参考人数, 总分平均分, "
          "平均分排名) "
          "SELECT 学校, 班级, 班主任, a, p, n, m2/100.0, %3 FROM m ORDER BY 学校, 班级, 班主任, a, "
          "p")
          .arg(TotalTenths(store), HalfEvenDiv(QStringLiteral("(t*10)"), d),
               RankOf(QStringLiteral("m2")));
  store.Exec(sql);
  DropClassScores(store);
  tx.Commit();
}

}  // namespace kv
