#include "analysis/two_rates.h"

#include "analysis/analysis_sql.h"
#include "store/schema.h"
#include "store/session.h"
#include "store/store.h"

namespace kv {
namespace {

using namespace analysis_sql;

const QString kClassScores = QStringLiteral("temp.kv_class_scores");

// Sums per class and subject into BBllyfb (withClass) or JJllyfb, from kv_class_scores.
void FillSums(Store& store, bool withClass) {
  const QString table = withClass ? QStringLiteral("BBllyfb") : QStringLiteral("JJllyfb");
  const auto subjects = LoadSubjects(store);
  Transaction tx(store);
  store.Exec(QStringLiteral("DELETE FROM %1").arg(table));
  MakeClassScores(store);
  for (size_t i = 0; i < subjects.size(); ++i) {
    const QString teacher = QStringLiteral("b.") + QuoteName(TeacherColumn(subjects[i].name));
    const QString cols =
        withClass
            ? QStringLiteral(
                  "学校,科目,任课教师,班级,学生基数,参评人数,参考人数,分数和,优秀人数,及格人数")
            : QStringLiteral(
                  "学校,科目,任课教师,学生基数,参评人数,参考人数,分数和,优秀人数,及格人数");
    const QString cls = withClass ? QStringLiteral("b.班级,") : QString();
    // Row order follows the class list: 序号, then the other grouping columns.
    store.Exec(QStringLiteral(
                   "INSERT INTO %1 (%2) SELECT b.学校, ?1, %3, %4b.学生基数, b.参评人数, k.n, "
                   "k.s%5/10.0, k.e%5, k.p%5 FROM Bjxxb b JOIN %6 k ON k.学校 = b.学校 AND "
                   "k.班级 = b.班级 ORDER BY b.序号, b.学校, b.学生基数, b.参评人数, b.班级, %3, "
                   "b.rowid")
                   .arg(table, cols, teacher, cls, QString::number(i), kClassScores),
               {subjects[i].name});
  }
  DropClassScores(store);
  tx.Commit();
}

// One result table from the per-class sums: grouped, six-decimal quotients, two-decimal values,
// ranks within `partition`.
void Analyse(Store& store, const QString& basis, const QString& table, const QString& source,
             const QString& keys, const QString& groupOrder, const QString& insertKeys,
             const QString& selectKeys, const QString& partition) {
  const QString d = BasisColumn(basis);
  const QString sql =
      QStringLiteral(
          "WITH g AS (SELECT %1, sum(学生基数) AS a, sum(参评人数) AS p, sum(参考人数) AS r, "
          "sum(%2) AS t, sum(优秀人数) AS e, sum(及格人数) AS q, sum(%3) AS d FROM %4 GROUP BY "
          "%1), "
          "s AS (SELECT *, %5 AS m6, %6 AS e6, %7 AS q6 FROM g), "
          "m AS (SELECT *, %8 AS m2, %9 AS e2, %10 AS q2 FROM s) "
          "INSERT INTO %11 (序号, %12, 学生基数, 参评人数, 参考人数, 平均分, 优秀率, 及格率, "
          "平均分排名, "
          "优秀率排名, 及格率排名) "
          "SELECT row_number() OVER (ORDER BY %13), %14, a, p, r, m2/100.0, e2/100.0, q2/100.0, "
          "%15, %16, "
          "%17 FROM m ORDER BY %13")
          .arg(keys, Tenths(QStringLiteral("分数和")), d, source,
               HalfEvenDiv(QStringLiteral("(t*100000)"), QStringLiteral("d")),
               HalfEvenDiv(QStringLiteral("(e*1000000)"), QStringLiteral("d")),
               HalfEvenDiv(QStringLiteral("(q*1000000)"), QStringLiteral("d")),
               HalfEvenDiv(QStringLiteral("m6"), QStringLiteral("10000")),
               HalfEvenDiv(QStringLiteral("e6"), QStringLiteral("100")))
          .arg(HalfEvenDiv(QStringLiteral("q6"), QStringLiteral("100")), table, insertKeys,
               groupOrder, selectKeys, RankOf(QStringLiteral("m2"), partition),
               RankOf(QStringLiteral("e2"), partition), RankOf(QStringLiteral("q2"), partition));
  store.Exec(QStringLiteral("DELETE FROM %1").arg(table));
  store.Exec(sql);
}

}  // namespace

void MakeClassScores(Store& store) {
  const auto subjects = LoadSubjects(store);
  QStringList cols{QStringLiteral("学校"), QStringLiteral("班级"),
                   QStringLiteral("count(姓名) AS n")};
  QVariantList params;
  for (size_t i = 0; i < subjects.size(); ++i) {
    const QString s = QuoteName(subjects[i].name);
    params << subjects[i].excellent << subjects[i].pass;
    const QString n = QString::number(i);
    cols << QStringLiteral("sum(%1) AS s%2").arg(Tenths(s), n)
         << QStringLiteral("sum(CASE WHEN %1 >= ?%2 THEN 1 ELSE 0 END) AS e%3")
                .arg(s, QString::number(params.size() - 1), n)
         << QStringLiteral("sum(CASE WHEN %1 >= ?%2 THEN 1 ELSE 0 END) AS p%3")
                .arg(s, QString::number(params.size()), n);
  }
  DropClassScores(store);
  store.Exec(
      QStringLiteral("CREATE TEMP TABLE kv_class_scores AS SELECT %1 FROM Fszb GROUP BY 学校, 班级")
          .arg(cols.join(QStringLiteral(", "))),
      params);
}

void DropClassScores(Store& store) {
  store.Exec(QStringLiteral("DROP TABLE IF EXISTS temp.kv_class_scores"));
}

void BuildClassSums(Store& store) { FillSums(store, true); }
void BuildTeacherSums(Store& store) { FillSums(store, false); }

void AnalyseArea(Store& store, const QString& basis) {
  Transaction tx(store);
  BuildClassSums(store);
  Analyse(store, basis, QStringLiteral("Pllyfb"), QStringLiteral("BBllyfb"), QStringLiteral("科目"),
          QStringLiteral("科目"), QStringLiteral("科目"), QStringLiteral("科目"), {});
  tx.Commit();
}

void AnalyseSchools(Store& store, const QString& basis) {
  Transaction tx(store);
  BuildClassSums(store);
  Analyse(store, basis, QStringLiteral("Xllyfb"), QStringLiteral("BBllyfb"),
          QStringLiteral("学校, 科目"), QStringLiteral("学校, 科目"), QStringLiteral("学校, 科目"),
          QStringLiteral("学校, 科目"), QStringLiteral("科目"));
  tx.Commit();
}

void AnalyseClasses(Store& store, const QString& basis) {
  Transaction tx(store);
  BuildClassSums(store);
  Analyse(store, basis, QStringLiteral("Bllyfb"), QStringLiteral("BBllyfb"),
          QStringLiteral("学校, 科目, 班级, 任课教师"),
          QStringLiteral("学校, 科目, 班级, 任课教师"),
          QStringLiteral("学校, 科目, 任课教师, 班级"),
          QStringLiteral("学校, 科目, 任课教师, 班级"), QStringLiteral("科目"));
  tx.Commit();
}

void AnalyseTeachers(Store& store, const QString& basis) {
  Transaction tx(store);
  BuildTeacherSums(store);
  Analyse(store, basis, QStringLiteral("Jllyfb"), QStringLiteral("JJllyfb"),
          QStringLiteral("学校, 科目, 任课教师"), QStringLiteral("学校, 科目, 任课教师"),
          QStringLiteral("学校, 科目, 任课教师"), QStringLiteral("学校, 科目, 任课教师"),
          QStringLiteral("科目"));
  FillTeacherClasses(store);
  tx.Commit();
}

void FillTeacherClasses(Store& store) {
  const auto subjects = LoadSubjects(store);
  Transaction tx(store);
  for (const auto& s : subjects) {
    const QString teacher = QuoteName(TeacherColumn(s.name));
    // Classes in stored order of Bjxxb; a class without scores is named too.
    store.Exec(
        QStringLiteral("UPDATE Jllyfb SET 班级 = CASE WHEN length(l.list) > 50 THEN "
                       "substr(l.list, 1, 49) || ']' ELSE l.list END "
                       "FROM (SELECT 学校, %1 AS t, group_concat('[' || 班级 || ']', '' ORDER BY "
                       "rowid) AS list "
                       "FROM Bjxxb WHERE 学校 IS NOT NULL AND %1 IS NOT NULL GROUP BY 学校, %1) l "
                       "WHERE Jllyfb.科目 = ?1 AND Jllyfb.学校 = l.学校 AND Jllyfb.任课教师 = l.t")
            .arg(teacher),
        {s.name});
  }
  tx.Commit();
}

}  // namespace kv
