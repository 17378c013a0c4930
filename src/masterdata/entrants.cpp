#include "masterdata/entrants.h"

#include "store/store.h"

namespace kv {

void CountEntrants(Store& store) {
  Transaction tx(store);
  store.Exec(QStringLiteral("DELETE FROM BBjxxb"));
  // Grouped in the order of the grouping columns, as the listing of BBjxxb is read in that order.
  store.Exec(QStringLiteral(
      "INSERT INTO BBjxxb(序号, 学校, 班级, 参考人数) "
      "SELECT Bjxxb.序号, Bjxxb.学校, Bjxxb.班级, count(Fszb.姓名) "
      "FROM Fszb INNER JOIN Bjxxb ON Fszb.班级 = Bjxxb.班级 AND Fszb.学校 = Bjxxb.学校 "
      "GROUP BY Bjxxb.序号, Bjxxb.学校, Bjxxb.班级 ORDER BY Bjxxb.序号, Bjxxb.学校, Bjxxb.班级"));
  tx.Commit();
}

}  // namespace kv
