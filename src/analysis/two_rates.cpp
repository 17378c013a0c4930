// Two rates and one score (及格率, 优秀率, 平均分) per area, school, class and teacher.
#include "analysis/two_rates.h"

#include <map>

#include "analysis/analysis_engine.h"

namespace kv {

ResultTable ClassSumsTable(const ExamSnapshot& snap, const ScoreGroups& g, bool withClass) {
  // withClass decides the table name here, and below it adds the class column after the teacher.
  ResultTable out{BaseTableDef(withClass ? QStringLiteral("BBllyfb") : QStringLiteral("JJllyfb")),
                  {}};
  const TextPool& t = snap.texts;
  for (size_t j = 0; j < snap.subjects.size(); ++j) {
    // ClassOrder is given each class's teacher of subject j, so the class order may differ from
    // subject to subject.
    const auto teacher = [j](const SnapshotClass& c) { return c.teachers[j]; };
    for (int ci : ClassOrder(snap, teacher)) {
      const SnapshotClass& c = snap.classes[size_t(ci)];
      const int gi = g.Find(c.school, c.cls);
      if (gi < 0) continue;
      const Count sum = g.sum[j][size_t(gi)];
      ResultRow row{Cell::Text(t, c.school), Cell::Text(t, snap.subjects[j].nameId),
                    Cell::Text(t, c.teachers[j])};
      if (withClass) row.push_back(Cell::Text(t, c.cls));
      // The sum in tenths is written as a real number of points, so 875 is written as 87.5.
      row.insert(row.end(),
                 {Cell::Of(c.enrolled), Cell::Of(c.assessed), Cell::Of(g.named[size_t(gi)]),
                  sum ? Cell::Real(double(*sum) / 10.0) : Cell{},
                  Cell::Of(g.excellent[j][size_t(gi)]), Cell::Of(g.pass[j][size_t(gi)])});
      out.rows.push_back(std::move(row));
    }
  }
  return out;
}

ResultTable RateTable(const ExamSnapshot& snap, const ScoreGroups& g, Basis basis,
                      RateScope scope) {
  struct Agg {
    size_t subject = 0;
    Count a, p, r, t, d;
    qint64 e = 0, q = 0;
  };
  const TextPool& pool = snap.texts;
  std::map<std::vector<int>, Agg, KeyLess> groups(KeyLess{&pool});
  for (size_t j = 0; j < snap.subjects.size(); ++j) {
    const int subject = snap.subjects[j].nameId;
    for (const SnapshotClass& c : snap.classes) {
      const int gi = g.Find(c.school, c.cls);
      if (gi < 0) continue;
      std::vector<int> key;
      // The key sets the grouping. Every scope includes the subject, so each group belongs to
      // exactly one subject. For Classes the key holds the class before the teacher, and the
      // output below swaps them.
      switch (scope) {
        case RateScope::Area:
          key = {subject};
          break;
        case RateScope::Schools:
          key = {c.school, subject};
          break;
        case RateScope::Classes:
          key = {c.school, subject, c.cls, c.teachers[j]};
          break;
        case RateScope::Teachers:
          key = {c.school, subject, c.teachers[j]};
          break;
      }
      Agg& a = groups[key];
      a.subject = j;
      const Count present = g.named[size_t(gi)];
      Add(a.a, c.enrolled);
      Add(a.p, c.assessed);
      Add(a.r, present);
      Add(a.t, g.sum[j][size_t(gi)]);
      // The denominator a.d adds up the head count the basis names, class by class.
      Add(a.d, basis == Basis::Enrolled   ? c.enrolled
               : basis == Basis::Assessed ? c.assessed
                                          : present);
      a.e += g.excellent[j][size_t(gi)];
      a.q += g.pass[j][size_t(gi)];
    }
  }
  const QString names[] = {QStringLiteral("Pllyfb"), QStringLiteral("Xllyfb"),
                           QStringLiteral("Bllyfb"), QStringLiteral("Jllyfb")};
  ResultTable out{BaseTableDef(names[int(scope)]), {}};
  std::vector<Count> m2, e2, q2;
  std::vector<int> partition;
  for (const auto& [key, a] : groups) {
    // The sum in tenths times 100000, divided by d, gives millionths of a point, which are then
    // rounded to hundredths. Sum 8755 over d 10 gives 87550000 and then 8755, that is 87.55.
    m2.push_back(HalfEvenDiv(HalfEvenDiv(Times(a.t, 100000), a.d), 10000));
    // The count times 1000000 over d is the fraction in millionths; dividing by 100 gives
    // hundredths of a per cent. 1 of 3 gives 333333, then 3333, that is 33.33.
    e2.push_back(HalfEvenDiv(HalfEvenDiv(a.e * 1000000, a.d), 100));
    q2.push_back(HalfEvenDiv(HalfEvenDiv(a.q * 1000000, a.d), 100));
    // Area groups are ranked together across subjects; every other scope is ranked within its
    // subject.
    partition.push_back(scope == RateScope::Area ? 0 : int(a.subject));
  }
  const int scopes = scope == RateScope::Area ? 1 : int(snap.subjects.size());
  auto ranks = [&](const std::vector<Count>& v) {
    std::vector<qint64> values;
    for (const Count& c : v) values.push_back(ValueOf(c));
    // std::max keeps at least one partition when there are no subjects.
    return CompetitionRanks(values, partition, std::max(scopes, 1));
  };
  const auto mr = ranks(m2), er = ranks(e2), qr = ranks(q2);
  size_t i = 0;
  for (const auto& [key, a] : groups) {
    // The first column is the group's 1-based position in key order.
    ResultRow row{Cell::Of(qint64(i + 1))};
    switch (scope) {
      case RateScope::Area:
        row.push_back(Cell::Text(pool, key[0]));
        break;
      case RateScope::Schools:
        row.insert(row.end(), {Cell::Text(pool, key[0]), Cell::Text(pool, key[1])});
        break;
      case RateScope::Classes:
        row.insert(row.end(), {Cell::Text(pool, key[0]), Cell::Text(pool, key[1]),
                               Cell::Text(pool, key[3]), Cell::Text(pool, key[2])});
        break;
      case RateScope::Teachers: {
        row.insert(row.end(),
                   {Cell::Text(pool, key[0]), Cell::Text(pool, key[1]), Cell::Text(pool, key[2])});
        // The teacher's classes of that school and subject, in stored order: "[1班][3班]".
        QByteArray list;
        // A list is built only when both school and teacher are set, and unnamed classes are
        // skipped.
        if (key[0] && key[2]) {
          for (const SnapshotClass& c : snap.classes) {
            if (c.school == key[0] && c.teachers[a.subject] == key[2] && c.cls)
              list += '[' + pool.Utf8(c.cls) + ']';
          }
        }
        if (list.isEmpty()) {
          row.push_back(Cell{});
        } else {
          const QList<uint> chars = QString::fromUtf8(list).toUcs4();
          // The length is counted in code points, not bytes. Over 50 keeps the first 49 and
          // appends "]".
          if (chars.size() > 50) {
            QString cut =
                QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), 49);
            list = (cut + QLatin1Char(']')).toUtf8();
          }
          row.push_back(Cell::Text(list));
        }
        break;
      }
    }
    // A non-positive rank gives an empty cell.
    auto rank = [](qint64 r) { return r > 0 ? Cell::Of(r) : Cell{}; };
    row.insert(row.end(), {Cell::Of(a.a), Cell::Of(a.p), Cell::Of(a.r), Cell::Hundredths(m2[i]),
                           Cell::Hundredths(e2[i]), Cell::Hundredths(q2[i]), rank(mr[i]),
                           rank(er[i]), rank(qr[i])});
    out.rows.push_back(std::move(row));
    ++i;
  }
  return out;
}

void AnalyseArea(Store& store, const QString& basis) { RunStagesAlone(store, basis, {1}); }
void AnalyseSchools(Store& store, const QString& basis) { RunStagesAlone(store, basis, {2}); }
void AnalyseClasses(Store& store, const QString& basis) { RunStagesAlone(store, basis, {3}); }
void AnalyseTeachers(Store& store, const QString& basis) { RunStagesAlone(store, basis, {4}); }

}  // namespace kv
