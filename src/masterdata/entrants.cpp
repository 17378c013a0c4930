#include "masterdata/entrants.h"

#include "store/store.h"

namespace kv {

void CountEntrants(Store& store) {
  Transaction tx(store);
  store.Exec(QStringLiteral("DELETE FROM BBjxxb"));
  // The named students of each class row that has scores, grouped by the row's 序号, 学校 and
  // 班级 in that order, as the listing of BBjxxb is read in that order. The scores are counted
  // per class first, so the class rows join a thousand counts rather than every score.
  store.Exec(QStringLiteral(
      "INSERT INTO BBjxxb(序号, 学校, 班级, 参考人数) "
      "SELECT Bjxxb.序号, Bjxxb.学校, Bjxxb.班级, sum(f.n) "
      "FROM (SELECT 学校, 班级, count(姓名) AS n FROM Fszb GROUP BY 学校, 班级) AS f "
      "INNER JOIN Bjxxb ON f.班级 = Bjxxb.班级 AND f.学校 = Bjxxb.学校 "
      "GROUP BY Bjxxb.序号, Bjxxb.学校, Bjxxb.班级 ORDER BY Bjxxb.序号, Bjxxb.学校, Bjxxb.班级"));
  tx.Commit();
}

}  // namespace kv
