/*
 * Keeps the band settings in the store and rebuilds the tables derived from them. Coefficients in
 * Fdxsb and total-score boundaries in Zffdfsb are appended one at a time through the Add
 * functions, and each new value must be strictly below the last stored one, so both lists run from
 * high to low by 分段号. Applying the coefficients turns each one into a boundary score per subject
 * (coefficient times full mark over 100, rounded half to even), writes these to Fdb and re-creates
 * each subject's band table from Fdb. Applying the total boundaries re-creates Zffdfstjb and
 * XZffdfstjb. The builders, the Apply functions and SubjectBandsProblem reload the session lists
 * from the store first, while TotalBandTablesMatch uses whatever the session already holds.
 */
#include "analysis/band_settings.h"

#include <QSet>

#include "store/row_set.h"
#include "store/schema.h"
#include "store/session.h"
#include "store/store.h"
#include "ui/prompter.h"

namespace kv {
namespace {

const QString kSorry = QStringLiteral("对不起！");

// Runs the query and collects one column of every result row as text, in the order the query
// returns.
QStringList ColumnTexts(Store& store, const QString& sql, int column) {
  QStringList values;
  Statement st(store, sql);
  while (st.Step()) values << st.Column(column).toString();
  return values;
}

// Last row of an ordered list: its number and value, or nothing.
bool LastRow(Store& store, const QString& table, const QString& valueColumn, int* number,
             qint64* value) {
  // Sorting by 分段号 ascending makes the last record the highest number, which is the newest entry
  // because the Add functions number each new row one above it. On an empty table the outputs are
  // left untouched and the caller uses its own defaults.
  auto rs = store.Query(
      QStringLiteral("SELECT 分段号, %1 FROM %2 ORDER BY 分段号 ASC").arg(valueColumn, table));
  if (rs->RecordCount() == 0) return false;
  *number = rs->At(rs->RecordCount() - 1, 0).toInt();
  *value = rs->At(rs->RecordCount() - 1, 1).toLongLong();
  return true;
}

// Accepts only the ASCII digits 0 to 9, so signs, spaces and decimal points are rejected, and an
// empty string does not count as digits.
bool AllDigits(const QString& s) {
  if (s.isEmpty()) return false;
  for (QChar c : s) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  }
  return true;
}

// True when some subject's boundaries would give two band columns of one name.
bool HasDuplicateBandNames(Store& store, const QStringList& coefficients) {
  for (const auto& s : LoadSubjects(store)) {
    // Recomputes the boundaries each subject would get, and the set comes out smaller than the
    // list when two column names coincide. For example, with full mark 10 the coefficients 85 and
    // 84 both give boundary 8: 850/100 leaves remainder 50 on the even quotient 8, and 840/100
    // leaves remainder 40.
    const QStringList cols = BandColumns(BoundaryTexts(coefficients, s.fullMark));
    if (QSet<QString>(cols.begin(), cols.end()).size() != cols.size()) return true;
  }
  return false;
}

const QString kDuplicateNames =
    QStringLiteral("分段系数太接近，会使某个科目出现两个同名的分数段！");

}  // namespace

void LoadBandCoefficients(Store& store, Session& session) {
  session.bandCoefficients =
      ColumnTexts(store, QStringLiteral("SELECT 分段系数 FROM Fdxsb ORDER BY rowid"), 0);
}

void LoadTotalBands(Store& store, Session& session) {
  session.totalBandBoundaries =
      ColumnTexts(store, QStringLiteral("SELECT 分段分数 FROM Zffdfsb ORDER BY rowid"), 0);
}

// A missing Fdb yields no rows rather than an error, so LoadSubjectBands leaves the session list
// empty.
std::vector<std::pair<QString, QStringList>> ReadFdb(Store& store) {
  std::vector<std::pair<QString, QStringList>> rows;
  if (!store.TableExists(QStringLiteral("Fdb"))) return rows;
  Statement st(store, QStringLiteral("SELECT * FROM Fdb ORDER BY rowid"));
  while (st.Step()) {
    QStringList values;
    // Column 0 is 科目, and the remaining columns hold the boundary scores, one per coefficient.
    for (int j = 1; j < st.ColumnCount(); ++j) values << DisplayText(st.Column(j));
    rows.emplace_back(st.Column(0).toString(), values);
  }
  return rows;
}

void LoadSubjectBands(Store& store, Session& session) {
  session.subjectBandBoundaries.clear();
  for (auto& [name, values] : ReadFdb(store)) session.subjectBandBoundaries.push_back(values);
}

int BandBoundary(int coefficient, int fullMark) {
  // Rounds the magnitude and then restores the sign, so negative products round symmetrically. For
  // example, 55 × 145 = 7975 gives q 79 and r 75, so the result is 80; 60 × 145 = 8700 gives
  // exactly 87.
  const qint64 n = qint64(coefficient) * fullMark;
  const qint64 a = n < 0 ? -n : n;
  qint64 q = a / 100;
  const qint64 r = a % 100;
  if (r > 50 || (r == 50 && q % 2 == 1)) ++q;
  return int(n < 0 ? -q : q);
}

QStringList BoundaryTexts(const QStringList& coefficients, int fullMark) {
  QStringList values;
  for (const QString& c : coefficients)
    values << QString::number(BandBoundary(c.toInt(), fullMark));
  return values;
}

void BuildSubjectBands(Store& store, Session& session) {
  LoadBandCoefficients(store, session);
  const auto subjects = LoadSubjects(store);
  Transaction tx(store);
  // Fdb is re-created with one boundary column per loaded coefficient.
  const TableDef def = FdbDef(session.bandCoefficients);
  CreateTable(store, def);
  RowInserter ins(store, def.name, def.ColumnNames());
  for (const auto& s : subjects) {
    QVariantList row{s.name};
    // Boundaries are stored as numbers, and ReadFdb reads them back as display text, which
    // SubjectBandsProblem compares with BoundaryTexts.
    for (const QString& c : session.bandCoefficients) row << BandBoundary(c.toInt(), s.fullMark);
    ins.Insert(row);
  }
  tx.Commit();
}

void BuildSubjectBandTables(Store& store, Session& session) {
  LoadSubjectBands(store, session);
  const auto fdb = ReadFdb(store);
  Transaction tx(store);
  for (const auto& s : LoadSubjects(store)) {
    QStringList boundaries;
    for (const auto& [name, values] : fdb) {
      // Subjects are matched to Fdb rows by name, and a subject missing from Fdb gets a table with
      // an empty boundary list.
      if (name == s.name) {
        boundaries = values;
        break;
      }
    }
    CreateTable(store, SubjectBandDef(s.name, boundaries));
  }
  tx.Commit();
}

void BuildTotalBandTables(Store& store, Session& session) {
  LoadTotalBands(store, session);
  Transaction tx(store);
  CreateTable(store, ZffdfstjbDef(session.totalBandBoundaries));
  CreateTable(store, XZffdfstjbDef(session.totalBandBoundaries));
  tx.Commit();
}

AddResult AddCoefficient(Store& store, Prompter& prompter, const QString& text) {
  if (text.isEmpty()) {
    prompter.Inform(QStringLiteral("分段系数不能为空！"), kSorry);
    return AddResult::Empty;
  }
  // Any non-digit text, or text longer than three digits, becomes 1000 so that the single range
  // check below rejects it. Thus "100" passes and "0100" is refused.
  const qint64 v = AllDigits(text) && text.size() <= 3 ? text.toLongLong() : 1000;
  if (v > 100) {
    prompter.Inform(QStringLiteral("分段系数只能是 0 到 100 之间的数！"), kSorry);
    return AddResult::Refused;
  }
  int number = 0;
  // With no stored coefficient, the limit 101 admits 100 as the first entry. After that each new
  // value must be strictly below the last one, so "80" after "85" passes but "85" again is
  // refused.
  qint64 limit = 101;
  if (!LastRow(store, QStringLiteral("Fdxsb"), QStringLiteral("分段系数"), &number, &limit)) {
    number = 0;
    limit = 101;
  }
  if (v >= limit) {
    prompter.Inform(QStringLiteral("分段系数只能由大到小输入！"), kSorry);
    return AddResult::Refused;
  }
  QStringList coefficients =
      ColumnTexts(store, QStringLiteral("SELECT 分段系数 FROM Fdxsb ORDER BY 分段号"), 0);
  // Checks the list as it would be with the new text appended, so a coefficient too close to an
  // existing one is refused before it is stored.
  if (HasDuplicateBandNames(store, coefficients << text)) {
    prompter.Inform(kDuplicateNames, kSorry);
    return AddResult::Refused;
  }
  // The new row takes the next 分段号 after the last one, which keeps LastRow pointing at the newest
  // entry. The text is stored as entered.
  store.InsertRow(QStringLiteral("Fdxsb"), {QStringLiteral("分段号"), QStringLiteral("分段系数")},
                  {number + 1, text});
  return AddResult::Added;
}

AddResult AddTotalBoundary(Store& store, Prompter& prompter, const QString& text) {
  // SQL sum over no rows is NULL, so an empty Kmszb stops the editor before any boundary is
  // checked.
  const QVariant sum = store.Scalar(QStringLiteral("SELECT sum(科目满分) FROM Kmszb"));
  if (sum.isNull()) {
    prompter.Inform(QStringLiteral("你还没有输入考试科目！"), QStringLiteral("分段分数设置提示"));
    return AddResult::Stopped;
  }
  const qint64 total = sum.toLongLong();
  if (text.isEmpty()) {
    prompter.Inform(QStringLiteral("分段分数不能为空！"), kSorry);
    return AddResult::Empty;
  }
  int number = 0;
  // The limit total + 1 lets the first boundary equal the full total, and later ones must fall
  // strictly below the previous boundary.
  qint64 limit = total + 1;
  if (!LastRow(store, QStringLiteral("Zffdfsb"), QStringLiteral("分段分数"), &number, &limit)) {
    number = 0;
    limit = total + 1;
  }
  // Digits only; a number too long to read is above any limit.
  bool ok = AllDigits(text);
  // toLongLong clears ok on overflow, so a very long digit string is refused together with
  // out-of-range values.
  const qint64 v = ok ? text.toLongLong(&ok) : 0;
  if (!ok || v >= limit) {
    prompter.Inform(QStringLiteral("分段分数最大不能大于总分：") + QString::number(total) +
                        QStringLiteral("分，\r\n\r\n而且只能由大到小输入！"),
                    kSorry);
    return AddResult::Refused;
  }
  store.InsertRow(QStringLiteral("Zffdfsb"), {QStringLiteral("分段号"), QStringLiteral("分段分数")},
                  {number + 1, text});
  return AddResult::Added;
}

bool ApplyCoefficients(Store& store, Session& session, Prompter& prompter) {
  LoadBandCoefficients(store, session);
  // A single coefficient gives only one boundary, and so no band lying between two boundaries.
  if (session.bandCoefficients.size() < 2) {
    prompter.Inform(QStringLiteral("至少要设置两个分段系数才能分段！"), kSorry);
    return false;
  }
  if (HasDuplicateBandNames(store, session.bandCoefficients)) {
    prompter.Inform(kDuplicateNames, kSorry);
    return false;
  }
  // The outer transaction spans both builds, so Fdb and the per-subject tables are committed
  // together.
  Transaction tx(store);
  BuildSubjectBands(store, session);
  BuildSubjectBandTables(store, session);
  tx.Commit();
  return true;
}

bool ApplyTotalBoundaries(Store& store, Session& session, Prompter& prompter) {
  LoadTotalBands(store, session);
  if (session.totalBandBoundaries.size() < 2) {
    prompter.Inform(QStringLiteral("至少要设置两个分段分数才能分段！"), kSorry);
    return false;
  }
  BuildTotalBandTables(store, session);
  return true;
}

RowSetPtr OpenCoefficientList(Store& store) {
  return store.OpenTable(QStringLiteral("Fdxsb"), QStringLiteral("ORDER BY 分段号 ASC"));
}

RowSetPtr OpenBoundaryList(Store& store) {
  return store.OpenTable(QStringLiteral("Zffdfsb"), QStringLiteral("ORDER BY 分段号 ASC"));
}

RowSetPtr OpenFdb(Store& store) {
  if (!store.TableExists(QStringLiteral("Fdb")))
    return std::make_shared<RowSet>(QStringList{}, std::vector<QVariantList>{});
  return store.Query(QStringLiteral("SELECT * FROM Fdb ORDER BY rowid"));
}

void PrepareSubjectBands(Store& store, Session& session) {
  // Does nothing when there are no coefficients or when Fdb already exists, so a stale Fdb is left
  // for SubjectBandsProblem to report.
  if (store.Scalar(QStringLiteral("SELECT count(*) FROM Fdxsb")).toInt() == 0) return;
  if (store.TableExists(QStringLiteral("Fdb"))) return;
  Transaction tx(store);
  BuildSubjectBands(store, session);
  BuildSubjectBandTables(store, session);
  tx.Commit();
}

FdCheck CheckFd(Store& store) {
  FdCheck c;
  if (!store.TableExists(QStringLiteral("Fdb"))) return c;
  c.fdbExists = true;
  // Subtracts the 科目 column, leaving the number of boundary columns, which can be compared with
  // fdxsRows.
  c.fdbBandColumns = int(store.ColumnNames(QStringLiteral("Fdb")).size()) - 1;
  c.fdxsRows = store.Scalar(QStringLiteral("SELECT count(*) FROM Fdxsb")).toInt();
  return c;
}

QString SubjectBandsProblem(Store& store, Session& session) {
  LoadBandCoefficients(store, session);
  const QString changed = QStringLiteral("分段系数已改变请单击“确定”按钮以生成新的分段分数！");
  // A missing Fdb, or a column list that differs from one built from the current coefficients,
  // means the coefficients changed since the last 确定.
  if (!store.TableExists(QStringLiteral("Fdb")) ||
      store.ColumnNames(QStringLiteral("Fdb")) != FdbDef(session.bandCoefficients).ColumnNames())
    return changed;
  const auto subjects = LoadSubjects(store);
  const auto fdb = ReadFdb(store);
  bool same = fdb.size() == subjects.size();
  // Pairs Fdb rows with subjects by position, so a reordered subject list counts as changed even
  // when the names are the same. Each pair must match by name, by boundaries recomputed from the
  // coefficients and full mark, and by an existing band table with the expected columns.
  for (size_t i = 0; same && i < subjects.size(); ++i) {
    const TableDef def = SubjectBandDef(subjects[i].name, fdb[i].second);
    same = fdb[i].first == subjects[i].name &&
           fdb[i].second == BoundaryTexts(session.bandCoefficients, subjects[i].fullMark) &&
           store.TableExists(def.name) && store.ColumnNames(def.name) == def.ColumnNames();
  }
  if (!same) return QStringLiteral("科目设置已改变请单击“确定”按钮以生成新的分段分数！");
  return {};
}

bool TotalBandTablesMatch(Store& store, const Session& session) {
  // Reads the session's boundaries without reloading them, so callers must load them first, as
  // TotalBandsReady does.
  for (const TableDef& def :
       {ZffdfstjbDef(session.totalBandBoundaries), XZffdfstjbDef(session.totalBandBoundaries)}) {
    if (!store.TableExists(def.name) || store.ColumnNames(def.name) != def.ColumnNames())
      return false;
  }
  return true;
}

}  // namespace kv
