/*
 * Tests two parts of the store layer: the session's store-changed listeners, including one that
 * removes itself while being notified, and the row set's check that refuses to update or delete a
 * row whose stored content changed after it was read.
 */
#include "store/session.h"

#include <gtest/gtest.h>

#include "store/row_set.h"
#include "support/store_fixture.h"

namespace kv::test {
namespace {

using SessionTest = StoreFixture;

TEST_F(SessionTest, StoreChangedReachesEveryListenerUntilRemoved) {
  QStringList heard;
  // The returned id is what RemoveStoreChangedListener takes.
  const int a = session().AddStoreChangedListener([&] { heard << "a"; });
  int b = 0;
  // A listener that closes its window removes itself while being told.
  b = session().AddStoreChangedListener([&] {
    heard << "b";
    session().RemoveStoreChangedListener(b);
  });
  session().AddStoreChangedListener([&] { heard << "c"; });
  session().NotifyStoreChanged();
  // Removing b during the notification does not skip c.
  EXPECT_EQ(heard, QStringList({"a", "b", "c"}));
  heard.clear();
  session().RemoveStoreChangedListener(a);
  session().NotifyStoreChanged();
  // a was removed by hand and b removed itself, so only c is left.
  EXPECT_EQ(heard, QStringList({"c"}));
}

// A write goes to the row that was read, or nowhere: a replaced table reuses rowids.
TEST_F(SessionTest, RowSetRefusesToWriteARowThatChangedSinceItWasRead) {
  const QStringList cols{"分段号", "分段系数"};
  struct Case {
    const char* what;
    QList<QVariantList> replacement;  // rows of Fdxsb after it was read
    bool del;
  };
  // Two replacement rows put a different row back at rowid 2; one replacement row leaves rowid 2
  // missing.
  const Case cases[] = {
      {"update of a replaced row", {{7, "70"}, {8, "80"}}, false},
      {"delete of a replaced row", {{7, "70"}, {8, "80"}}, true},
      {"update of a vanished row", {{7, "70"}}, false},
      {"delete of a vanished row", {{7, "70"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Recreating the table gives each case a fresh one.
    CreateTable(store(), BaseTableDef("Fdxsb"));
    Fill("Fdxsb", cols, {{1, "90"}, {2, "60"}});
    auto rs = store().OpenTable("Fdxsb");
    // The current row is now the second one, (2, "60").
    rs->MoveLast();
    // The table is replaced after the read, so its new rows take the same rowids again.
    CreateTable(store(), BaseTableDef("Fdxsb"));
    Fill("Fdxsb", cols, c.replacement);
    const auto before = Rows("Fdxsb");
    try {
      if (c.del) {
        rs->DeleteCurrent();
      } else {
        rs->UpdateCurrent({{"分段系数", "55"}});
      }
      ADD_FAILURE() << "the write was not refused";
    } catch (const StaleRowError& e) {
      EXPECT_EQ(e.text(), "数据已被改变，请重新查询后再修改！");
    }
    // After a refused write the table is exactly as the replacement left it.
    EXPECT_EQ(Rows("Fdxsb"), before);
    // Read again: what the store now holds.
    ASSERT_EQ(rs->RecordCount(), c.replacement.size());
    EXPECT_EQ(rs->Text(0, 1), "70");
  }
}

TEST_F(SessionTest, RowSetStillWritesItsOwnRowAfterItsOwnChanges) {
  Fill("Fdxsb", {"分段号", "分段系数"}, {{1, "90"}, {2, "60"}});
  auto rs = store().OpenTable("Fdxsb");
  // The row set keeps track of its own writes, so the second update and the delete still go
  // through. Row 1 ends as (3, "85") and row 2 is deleted.
  rs->UpdateCurrent({{"分段系数", "85"}});
  rs->UpdateCurrent({{"分段号", 3}});
  rs->MoveLast();
  rs->DeleteCurrent();
  EXPECT_EQ(Rows("Fdxsb"), QList<QStringList>({{"3", "85"}}));
}

}  // namespace
}  // namespace kv::test
