/*
 * Builds each test's store in the fixture's temporary folder: SetUp creates it with the test key
 * and base tables and hands it to a Session, which every later helper reaches through store() and
 * session(). CommitSubjects and Fill write rows and Rows reads a table back as text, so SetUp must
 * have run before any of them.
 */
#include "support/store_fixture.h"

#include <cmath>

#include "store/row_set.h"

namespace kv::test {

void StoreFixture::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  auto s = CreateStore(StorePath(), kTestKey);
  CreateBaseTables(*s);
  session_ = std::make_unique<Session>(std::move(s));
}

void StoreFixture::CommitSubjects(const QList<QPair<QString, int>>& subjects) {
  // Clearing Kmszb first makes each call replace the previous subjects, with codes numbered again
  // from 1.
  store().Exec(QStringLiteral("DELETE FROM Kmszb"));
  QStringList names;
  int code = 1;
  for (const auto& [name, full] : subjects) {
    // The thresholds are derived from the full mark: a subject worth 150 gets 120 as its excellent
    // score and 90 as its pass score.
    store().InsertRow(
        QStringLiteral("Kmszb"),
        {QStringLiteral("科目代码"), QStringLiteral("科目名称"), QStringLiteral("科目满分"),
         QStringLiteral("优秀分数"), QStringLiteral("及格分数")},
        {code++, name, full, full * 0.8, full * 0.6});
    names << name;
  }
  BuildSubjectTables(store(), names);
  session().LoadSubjects();
}

void StoreFixture::Fill(const QString& table, const QStringList& columns,
                        const QList<QVariantList>& rows) {
  RowInserter ins(store(), table, columns);
  for (const auto& r : rows) ins.Insert(r);
}

QList<QStringList> StoreFixture::Rows(const QString& table, const QString& orderBy) {
  // What is stored, password hashes included (listings leave those empty); a view in its order.
  const bool stored = orderBy == QStringLiteral("rowid");
  auto rs = store().Query(
      stored && store().IsView(table)
          ? store().StoredOrderSelect(table)
          : QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(QuoteName(table), orderBy));
  QList<QStringList> rows;
  for (int r = 0; r < rs->RecordCount(); ++r) {
    QStringList row;
    for (int c = 0; c < rs->ColumnCount(); ++c) row << rs->Text(r, c);
    rows << row;
  }
  return rows;
}

}  // namespace kv::test
