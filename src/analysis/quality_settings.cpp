/*
 * Reads and writes the two quality-analysis coefficients kept in table Zlxsb. Loading falls back
 * to a default-constructed Coefficients when the table is missing, empty or holds a pair that
 * fails the range check. Setting validates both texts first and tells any refusal through the
 * prompter. It then creates the table if needed and replaces its content with a single row, all in
 * one transaction.
 */
#include "analysis/quality_settings.h"

#include "store/row_set.h"
#include "store/schema.h"
#include "store/store.h"
#include "ui/prompter.h"

namespace kv {
namespace {

const QString kSorry = QStringLiteral("对不起！");

// 1 to 99 written with digits only; 0 otherwise.
int Coefficient(const QString& text) {
  const QString t = text.trimmed();
  // The text is trimmed first, so " 7 " gives 7. Text longer than two characters, such as "100" or
  // "007", gives 0, and so do "0" and "00" because toInt yields 0 for them.
  if (t.isEmpty() || t.size() > 2) return 0;
  for (QChar c : t) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
  }
  return t.toInt();
}

}  // namespace

quality::Coefficients LoadQualityCoefficients(Store& store) {
  quality::Coefficients c;
  const TableDef def = ZlxsbDef();
  if (!store.TableExists(def.name)) return c;
  // Ordering by rowid with LIMIT 1 takes the earliest stored row, should several ever be present.
  auto rs =
      store.Query(QStringLiteral("SELECT 良好系数, 低分系数 FROM Zlxsb ORDER BY rowid LIMIT 1"));
  if (rs->RecordCount() == 0) return c;
  // A NULL or non-numeric cell reads as 0 and then fails the check below, so the defaults stay.
  const int good = rs->At(0, 0).toInt(), low = rs->At(0, 1).toInt();
  // A row changed behind the program's back does not make nonsense lines.
  if (low >= 1 && good <= 99 && low < good) {
    c.good = good;
    c.low = low;
  }
  return c;
}

bool SetQualityCoefficients(Store& store, Prompter& prompter, const QString& goodText,
                            const QString& lowText) {
  // Zero marks an unusable text, so one test covers both inputs.
  const int good = Coefficient(goodText), low = Coefficient(lowText);
  if (good == 0 || low == 0) {
    prompter.Inform(QStringLiteral("良好系数和低分系数只能是 1 到 99 之间的整数！"), kSorry);
    return false;
  }
  if (low >= good) {
    prompter.Inform(QStringLiteral("低分系数必须小于良好系数！"), kSorry);
    return false;
  }
  const TableDef def = ZlxsbDef();
  Transaction tx(store);
  // The table is created on first use and emptied before the insert, so after the commit it holds
  // exactly one row.
  if (!store.TableExists(def.name)) store.Exec(CreateTableSql(def));
  store.Exec(QStringLiteral("DELETE FROM Zlxsb"));
  store.InsertRow(def.name, def.ColumnNames(), {good, low});
  tx.Commit();
  return true;
}

}  // namespace kv
