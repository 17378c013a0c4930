/*
 * Records markers that stay valid only while the tables Kmszb, Bjxxb and Fszb keep their content.
 * RecordMilestone stores a SHA-256 digest of those tables in a side table under one key per
 * milestone, creating the table on first use. MilestoneHolds recomputes the digest and compares it
 * with the stored one, so any change to those tables makes it false. The same side table keeps the
 * analysis basis text under the fixed key 'basis', so RecordAnalysisBasis does not depend on any
 * milestone having been recorded.
 */
#include "store/progress.h"

#include <QCryptographicHash>

#include "store/store.h"

namespace kv {

namespace {

// Kept apart from the exam's own tables; made on the first record.
const QString kTable = QStringLiteral("Kvjdb");

QString Key(Milestone milestone) {
  return milestone == Milestone::Analysed ? QStringLiteral("analysed")
                                          : QStringLiteral("headcounts");
}

}  // namespace

QByteArray ExamDigest(Store& store) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (const QString& table :
       {QStringLiteral("Kmszb"), QStringLiteral("Bjxxb"), QStringLiteral("Fszb")}) {
    hash.addData(table.toUtf8());
    // The table name is hashed before the existence check, so a missing table adds only its name
    // to the digest, and rows cannot pass for another table's rows.
    if (!store.TableExists(table)) continue;
    Statement st(store, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QuoteName(table)));
    while (st.Step()) {
      // A marker byte opens each row and another closes each value, so moving text between
      // neighbouring columns or rows still changes the digest.
      hash.addData(QByteArrayView("\x1e", 1));
      for (int i = 0; i < st.ColumnCount(); ++i) {
        const QVariant v = st.Column(i);
        // A null and an empty text differ; so do 1 and "1" only by type, which is enough.
        hash.addData(v.isNull() ? QByteArrayView("\x00", 1) : QByteArrayView("\x01", 1));
        hash.addData(v.toString().toUtf8());
        hash.addData(QByteArrayView("\x1f", 1));
      }
    }
  }
  return hash.result();
}

void RecordMilestone(Store& store, Milestone milestone) {
  store.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (项目 TEXT PRIMARY KEY, 摘要 BLOB)")
                 .arg(kTable));
  store.Exec(QStringLiteral("INSERT OR REPLACE INTO %1 (项目, 摘要) VALUES (?1, ?2)").arg(kTable),
             {Key(milestone), ExamDigest(store)});
}

bool MilestoneHolds(Store& store, Milestone milestone) {
  if (!store.TableExists(kTable)) return false;
  const QVariant recorded = store.Scalar(
      QStringLiteral("SELECT 摘要 FROM %1 WHERE 项目 = ?1").arg(kTable), {Key(milestone)});
  // A milestone that was never recorded has no row, reads as null, and gives false.
  return !recorded.isNull() && recorded.toByteArray() == ExamDigest(store);
}

void RecordAnalysisBasis(Store& store, const QString& basis) {
  store.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (项目 TEXT PRIMARY KEY, 摘要 BLOB)")
                 .arg(kTable));
  store.Exec(
      QStringLiteral("INSERT OR REPLACE INTO %1 (项目, 摘要) VALUES ('basis', ?1)").arg(kTable),
      {basis.toUtf8()});
}

QString RecordedAnalysisBasis(Store& store) {
  if (!store.TableExists(kTable)) return {};
  const QVariant v =
      store.Scalar(QStringLiteral("SELECT 摘要 FROM %1 WHERE 项目 = 'basis'").arg(kTable));
  return v.isNull() ? QString() : QString::fromUtf8(v.toByteArray());
}

}  // namespace kv
