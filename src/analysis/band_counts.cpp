#include "analysis/band_counts.h"

#include "analysis/band_settings.h"
#include "analysis/rankings.h"
#include "store/schema.h"
#include "store/session.h"
#include "store/store.h"
#include "ui/prompter.h"

namespace kv {
namespace {

// ", sum(CASE ... END) AS c0, ..." over `value` for the boundaries bound from ?1 on.
QString BandSums(const QString& value, const QStringList& boundaries, QVariantList* params) {
  QString sql;
  for (int k = 0; k + 1 < boundaries.size(); ++k) {
    params->append(boundaries[k].toLongLong());
    const int upper = int(params->size());
    params->append(boundaries[k + 1].toLongLong());
    const int lower = int(params->size());
    sql +=
        QStringLiteral(", sum(CASE WHEN %1 >= ?%2 AND %1 %3 ?%4 THEN 1 ELSE 0 END) AS c%5")
            .arg(value, QString::number(lower), k == 0 ? QStringLiteral("<=") : QStringLiteral("<"),
                 QString::number(upper), QString::number(k));
  }
  return sql;
}

QString CountColumns(int bands, const QString& alias) {
  QStringList cols;
  for (int k = 0; k < bands; ++k) cols << QStringLiteral("%1.c%2").arg(alias).arg(k);
  return cols.isEmpty() ? QString() : QStringLiteral(", ") + cols.join(QStringLiteral(", "));
}

QString QuotedList(const QStringList& names) {
  QStringList q;
  for (const QString& n : names) q << QuoteName(n);
  return q.join(QStringLiteral(", "));
}

// One row per class of Bjxxb with rows in `source`: the leading columns, then the band counts.
void FillClassBands(Store& store, const TableDef& def, const QString& source, const QString& value,
                    const QStringList& boundaries, const QString& personColumn) {
  QVariantList params;
  const QString sums = BandSums(value, boundaries, &params);
  store.Exec(QStringLiteral("DELETE FROM %1").arg(QuoteName(def.name)));
  store.Exec(
      QStringLiteral(
          "INSERT INTO %1 (%2) SELECT b.学校, b.班级, b.%3, b.学生基数, b.参评人数, k.n%4 "
          "FROM Bjxxb b JOIN (SELECT 学校, 班级, count(姓名) AS n%5 FROM %6 GROUP BY 学校, 班级) k "
          "ON k.学校 = b.学校 AND k.班级 = b.班级 "
          "ORDER BY b.序号, b.学校, b.学生基数, b.参评人数, b.班级, b.%3, b.rowid")
          .arg(QuoteName(def.name), QuotedList(def.ColumnNames()), QuoteName(personColumn),
               CountColumns(int(boundaries.size()) - 1, QStringLiteral("k")), sums, source),
      params);
}

}  // namespace

void CountSubjectBands(Store& store, Session& session, Prompter& prompter) {
  const auto subjects = LoadSubjects(store);
  if (subjects.empty()) {
    prompter.Ask({QStringLiteral("没有任何科目，不能进行此项统计分析！"),
                  Message::Icon::None,
                  Message::Buttons::Ok,
                  {}});
    return;
  }
  LoadBandCoefficients(store, session);
  if (session.fdxsValue.isEmpty()) {
    prompter.Ask({QStringLiteral("没有设置分段系数，不能进行此项统计分析！"),
                  Message::Icon::None,
                  Message::Buttons::Ok,
                  {}});
    return;
  }
  LoadSubjectBands(store, session);
  if (session.fdbValue.empty() || session.fdbValue[0].isEmpty() ||
      session.fdbValue[0][0].isEmpty()) {
    prompter.Ask({QStringLiteral(
                      "没有分段分数，设置完分段系数后要按“确定”按钮以生成相应的各科各分数段分数！"),
                  Message::Icon::Question, Message::Buttons::Ok, QStringLiteral("提示")});
    return;
  }
  // Fdb and the band tables must describe the committed subjects and the coefficients.
  if (const QString problem = SubjectBandsProblem(store, session); !problem.isEmpty()) {
    prompter.Inform(problem, QStringLiteral("提示！"));
    return;
  }
  const auto fdb = ReadFdb(store);
  Transaction tx(store);
  for (size_t i = 0; i < subjects.size(); ++i) {
    const QString& s = subjects[i].name;
    FillClassBands(store, SubjectBandDef(s, fdb[i].second), QStringLiteral("Fszb"), QuoteName(s),
                   fdb[i].second, TeacherColumn(s));
  }
  tx.Commit();
}

void CountTotalBands(Store& store, Session& session, Prompter& prompter) {
  BuildTotalScores(store);
  LoadTotalBands(store, session);
  if (session.zffdValue.isEmpty()) {
    prompter.Ask({QStringLiteral("没有设置总分分段分数，不能进行此项统计分析！"),
                  Message::Icon::None,
                  Message::Buttons::Ok,
                  {}});
    return;
  }
  if (session.zffdValue[0].isEmpty()) {
    prompter.Ask({QStringLiteral("没有分段分数，设置完分段分段分数后再进行此操！"),
                  Message::Icon::Question, Message::Buttons::Ok, QStringLiteral("提示")});
    return;
  }
  // Also when the boundaries were changed but not applied: the tables' columns would not match.
  if (!TotalBandTablesMatch(store, session)) {
    prompter.Ask({QStringLiteral("设置完总分分段分数后要确定！"), Message::Icon::Warning,
                  Message::Buttons::Ok, QStringLiteral("提示")});
    return;
  }
  const QStringList& z = session.zffdValue;
  const TableDef perClass = ZffdfstjbDef(z);
  const TableDef perSchool = XZffdfstjbDef(z);
  Transaction tx(store);
  FillClassBands(store, perClass, QStringLiteral("Zfmcb"), QStringLiteral("总分"), z,
                 QStringLiteral("班主任"));
  QStringList sums;
  for (const QString& c : perSchool.ColumnNames().mid(1))
    sums << QStringLiteral("sum(%1)").arg(QuoteName(c));
  store.Exec(QStringLiteral("DELETE FROM XZffdfstjb"));
  store.Exec(
      QStringLiteral(
          "INSERT INTO XZffdfstjb (%1) SELECT 学校, %2 FROM Zffdfstjb GROUP BY 学校 ORDER BY 学校")
          .arg(QuotedList(perSchool.ColumnNames()), sums.join(QStringLiteral(", "))));
  tx.Commit();
}

}  // namespace kv
