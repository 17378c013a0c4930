#include "analysis/rankings.h"

#include "analysis/analysis_sql.h"
#include "store/schema.h"
#include "store/session.h"
#include "store/store.h"

namespace kv {
namespace {

using namespace analysis_sql;

// One row per 学校 and 班级 of Bjxxb (the first in stored order when a class is listed twice),
// so that joining it never repeats a student.
QString ClassRows(const QString& column) {
  return QStringLiteral("(SELECT 学校, 班级, %1 AS v, min(rowid) FROM Bjxxb GROUP BY 学校, 班级)")
      .arg(column);
}

}  // namespace

void BuildTotalScores(Store& store) {
  const QStringList subjects = SubjectNames(LoadSubjects(store));
  const TableDef def = ZfmcbDef(subjects);
  QStringList copied, tenths;
  for (const QString& c : FszbDef(subjects).ColumnNames()) copied << QuoteName(c);
  for (const QString& s : subjects) tenths << Tenths(QuoteName(s));
  const QString total = tenths.isEmpty() ? QStringLiteral("NULL")
                                         : HalfEvenDiv(QStringLiteral("(") + tenths.join('+') + ")",
                                                       QStringLiteral("10"));
  Transaction tx(store);
  CreateTable(store, def);
  store.Exec(QStringLiteral("INSERT INTO Zfmcb (%1, 总分) SELECT %1, %2 FROM Fszb ORDER BY rowid")
                 .arg(copied.join(QStringLiteral(", ")), total));
  tx.Commit();
}

void RankTotalScores(Store& store) {
  Transaction tx(store);
  store.Exec(
      QStringLiteral("UPDATE Zfmcb SET 片名次 = r.a, 校名次 = r.s, 班名次 = r.c, 班主任 = r.t "
                     "FROM (SELECT f.rowid AS id, %1 AS a, %2 AS s, %3 AS c, h.v AS t "
                     "FROM Zfmcb f LEFT JOIN %4 h ON h.学校 = f.学校 AND h.班级 = f.班级) r "
                     "WHERE Zfmcb.rowid = r.id")
          .arg(RankOf(QStringLiteral("f.总分")),
               RankOf(QStringLiteral("f.总分"), QStringLiteral("f.学校")),
               RankOf(QStringLiteral("f.总分"), QStringLiteral("f.学校, f.班级")),
               ClassRows(QStringLiteral("班主任"))));
  tx.Commit();
}

void RankSubjects(Store& store) {
  const QStringList subjects = SubjectNames(LoadSubjects(store));
  Transaction tx(store);
  for (const QString& s : subjects) {
    const TableDef def = SubjectRankingDef(s, true);
    const QString score = QStringLiteral("f.") + QuoteName(s);
    CreateTable(store, def);
    // The ranks are taken over a narrow copy (the sorts carry four values, not whole rows) and
    // joined back by rowid, which also keeps duplicate or empty exam numbers apart.
    store.Exec(
        QStringLiteral(
            "INSERT INTO %1 (学校, 班级, 考号, 姓名, %2, 片名次, 校名次, 班名次, 任课教师) "
            "SELECT f.学校, f.班级, f.考号, f.姓名, f.%2, r.a, r.s, r.c, h.v FROM Fszb f "
            "JOIN (SELECT id, %3 AS a, %4 AS s, %5 AS c FROM "
            "(SELECT rowid AS id, 学校 AS sc, 班级 AS cl, %2 AS v FROM Fszb)) r ON r.id = f.rowid "
            "LEFT JOIN %6 h ON h.学校 = f.学校 AND h.班级 = f.班级 ORDER BY f.rowid")
            .arg(QuoteName(def.name), QuoteName(s), RankOf(QStringLiteral("v")),
                 RankOf(QStringLiteral("v"), QStringLiteral("sc")),
                 RankOf(QStringLiteral("v"), QStringLiteral("sc, cl")),
                 ClassRows(QuoteName(TeacherColumn(s)))));
  }
  tx.Commit();
}

}  // namespace kv
