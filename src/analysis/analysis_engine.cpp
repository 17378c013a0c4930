#include "analysis/analysis_engine.h"

#include <algorithm>
#include <functional>
#include <future>
#include <map>
#include <numeric>
#include <thread>

#include "analysis/quality_settings.h"
#include "analysis/quality_stage.h"
#include "lines/score_lines.h"
#include "store/store.h"

namespace kv {
namespace {

// Sum as SQL's sum(): empty when every term is empty.
void Add(Count& sum, const Count& v) {
  if (v) sum = sum.value_or(0) + *v;
}

// round_half_even(n / d) as the stored figures always had it: sign(n) × the rounded quotient of
// |n| and d; empty when either is empty or d is 0.
Count HalfEvenDiv(const Count& n, const Count& d) {
  if (!n || !d || *d == 0) return std::nullopt;
  const qint64 a = *n < 0 ? -*n : *n;
  const qint64 q = a / *d;
  const qint64 r2 = 2 * (a % *d);
  const qint64 bump = (r2 > *d || (r2 == *d && (q & 1) == 1)) ? 1 : 0;
  const qint64 sign = *n > 0 ? 1 : (*n < 0 ? -1 : 0);
  return sign * (q + bump);
}

Count Times(const Count& v, qint64 k) { return v ? Count(*v * k) : std::nullopt; }

int CompareCounts(const Count& a, const Count& b) {
  if (!a || !b) return a ? 1 : (b ? -1 : 0);
  return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

qint64 ValueOf(const Count& v) { return v ? *v : kNoValue; }

// Class rows in the order of the class tables: 序号, 学校, 学生基数, 参评人数, 班级, the person
// column, stored order.
std::vector<int> ClassOrder(const ExamSnapshot& snap,
                            const std::function<int(const SnapshotClass&)>& person) {
  std::vector<int> order(snap.classes.size());
  std::iota(order.begin(), order.end(), 0);
  const TextPool& t = snap.texts;
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    const SnapshotClass& a = snap.classes[size_t(x)];
    const SnapshotClass& b = snap.classes[size_t(y)];
    if (int c = t.Compare(a.number, b.number)) return c < 0;
    if (int c = t.Compare(a.school, b.school)) return c < 0;
    if (int c = CompareCounts(a.enrolled, b.enrolled)) return c < 0;
    if (int c = CompareCounts(a.assessed, b.assessed)) return c < 0;
    if (int c = t.Compare(a.cls, b.cls)) return c < 0;
    return t.Compare(person(a), person(b)) < 0;
  });
  return order;
}

// Keys compared as the text columns they stand for.
struct KeyLess {
  const TextPool* pool;
  bool operator()(const std::vector<int>& a, const std::vector<int>& b) const {
    for (size_t i = 0; i < a.size(); ++i) {
      if (int c = pool->Compare(a[i], b[i])) return c < 0;
    }
    return false;
  }
};

QStringList BoundaryList(const QStringList& texts) { return texts; }

std::vector<qint64> Boundaries(const QStringList& texts) {
  std::vector<qint64> b;
  for (const QString& s : texts) b.push_back(s.toLongLong());
  return b;
}

// The band of a value for boundaries b0 > b1 > ... (in the value's unit): the first band holds
// b1..b0 both included, the others b(k+1) included up to b(k) excluded; -1 for none.
int BandOf(qint64 v, const std::vector<qint64>& b) {
  for (size_t k = 0; k + 1 < b.size(); ++k) {
    if (v >= b[k + 1] && (k == 0 ? v <= b[k] : v < b[k])) return int(k);
  }
  return -1;
}

// Per group, the counts of each band of `value` (kNoValue counts in none).
std::vector<std::vector<qint64>> GroupBands(const ScoreGroups& g, const std::vector<qint64>& value,
                                            const std::vector<qint64>& b) {
  std::vector<std::vector<qint64>> counts(g.school.size(),
                                          std::vector<qint64>(b.size() > 1 ? b.size() - 1 : 0));
  for (size_t s = 0; s < value.size(); ++s) {
    if (value[s] == kNoValue) continue;
    const int k = BandOf(value[s], b);
    if (k >= 0) ++counts[size_t(g.of[s])][size_t(k)];
  }
  return counts;
}

// One row per class row with students, in class order: 学校, 班级, person, 学生基数, 参评人数,
// 参考人数, then the band counts.
ResultTable ClassBands(const ExamSnapshot& snap, const ScoreGroups& g, const TableDef& def,
                       const std::vector<qint64>& value, const std::vector<qint64>& b,
                       const std::function<int(const SnapshotClass&)>& person) {
  const auto counts = GroupBands(g, value, b);
  ResultTable out{def, {}};
  for (int ci : ClassOrder(snap, person)) {
    const SnapshotClass& c = snap.classes[size_t(ci)];
    const int gi = g.Find(c.school, c.cls);
    if (gi < 0) continue;
    ResultRow row{Cell::Text(snap.texts, c.school),
                  Cell::Text(snap.texts, c.cls),
                  Cell::Text(snap.texts, person(c)),
                  Cell::Of(c.enrolled),
                  Cell::Of(c.assessed),
                  Cell::Of(g.named[size_t(gi)])};
    for (qint64 n : counts[size_t(gi)]) row.push_back(Cell::Of(n));
    out.rows.push_back(std::move(row));
  }
  return out;
}

}  // namespace

void Bind(Statement& st, int index, const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::Null:
      st.BindNull(index);
      break;
    case Cell::Kind::Int:
      st.BindInt(index, cell.i);
      break;
    case Cell::Kind::Real:
      st.BindReal(index, cell.r);
      break;
    case Cell::Kind::Text:
      st.BindUtf8(index, cell.text);
      break;
  }
}

QString InsertSql(const TableDef& def) {
  QStringList cols, params;
  for (const QString& c : def.ColumnNames()) {
    cols << QuoteName(c);
    params << QStringLiteral("?%1").arg(params.size() + 1);
  }
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
      .arg(QuoteName(def.name), cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

void BindText(Statement& st, int index, const TextPool& pool, int id) {
  if (id)
    st.BindUtf8(index, pool.Utf8(id));
  else
    st.BindNull(index);
}

void BindStudent(Statement& st, const ExamSnapshot& snap, size_t s) {
  const SnapshotStudents& students = snap.students;
  BindText(st, 1, snap.texts, students.school[s]);
  BindText(st, 2, snap.texts, students.cls[s]);
  BindText(st, 3, snap.texts, students.examNo[s]);
  BindText(st, 4, snap.texts, students.name[s]);
}

void BindTenths(Statement& st, int index, int32_t tenths) {
  if (tenths == kNoScore)
    st.BindNull(index);
  else
    st.BindReal(index, double(tenths) / 10.0);
}

void BindRank(Statement& st, int index, qint64 rank) {
  if (rank > 0)
    st.BindInt(index, rank);
  else
    st.BindNull(index);
}

namespace {

// Dense ids of the students' schools (a null school is one scope, as in a grouping).
std::vector<int> SchoolScopes(const ExamSnapshot& snap, int* count) {
  std::map<int, int> ids;
  std::vector<int> scopes;
  scopes.reserve(snap.students.size());
  for (int s : snap.students.school) {
    const auto [it, added] = ids.emplace(s, int(ids.size()));
    scopes.push_back(it->second);
  }
  *count = int(ids.size());
  return scopes;
}

StudentRanks RankStudents(const ExamSnapshot& snap, const ScoreGroups& g,
                          const std::vector<qint64>& value) {
  int schools = 0;
  const std::vector<int> schoolScopes = SchoolScopes(snap, &schools);
  auto narrow = [](const std::vector<qint64>& ranks) {
    return std::vector<int32_t>(ranks.begin(), ranks.end());
  };
  return {narrow(CompetitionRanks(value, g.of, int(g.school.size()))),
          narrow(CompetitionRanks(value, schoolScopes, schools)),
          narrow(CompetitionRanks(value, {}, 1))};
}

}  // namespace

Basis ParseBasis(const QString& basis) {
  if (basis == QStringLiteral("学生基数")) return Basis::Enrolled;
  if (basis == QStringLiteral("参评人数")) return Basis::Assessed;
  if (basis == QStringLiteral("参考人数")) return Basis::Present;
  throw StoreError(
      QStringLiteral("分析基数只能是“学生基数”、“参评人数”或“参考人数”，不能是“%1”。").arg(basis));
}

int ScoreGroups::Find(int s, int c) const {
  if (s == 0 || c == 0) return -1;
  const auto it =
      std::lower_bound(index.begin(), index.end(), std::make_pair(std::make_pair(s, c), -1));
  if (it == index.end() || it->first != std::make_pair(s, c)) return -1;
  return it->second;
}

ScoreGroups GroupScores(const ExamSnapshot& snap) {
  ScoreGroups g;
  const SnapshotStudents& st = snap.students;
  const size_t subjects = snap.subjects.size();
  std::map<std::pair<int, int>, int> ids;
  g.of.reserve(st.size());
  for (size_t s = 0; s < st.size(); ++s) {
    const auto [it, added] = ids.emplace(std::make_pair(st.school[s], st.cls[s]), int(ids.size()));
    if (added) {
      g.school.push_back(st.school[s]);
      g.cls.push_back(st.cls[s]);
    }
    g.of.push_back(it->second);
  }
  const size_t groups = g.school.size();
  g.named.assign(groups, 0);
  g.sum.assign(subjects, std::vector<Count>(groups));
  g.excellent.assign(subjects, std::vector<qint64>(groups, 0));
  g.pass.assign(subjects, std::vector<qint64>(groups, 0));
  for (size_t s = 0; s < st.size(); ++s) g.named[size_t(g.of[s])] += st.name[s] != 0;
  for (size_t j = 0; j < subjects; ++j) {
    const qint64 excellent = snap.subjects[j].excellentTenths;
    const qint64 pass = snap.subjects[j].passTenths;
    const std::vector<int32_t>& tenths = st.tenths[j];
    for (size_t s = 0; s < st.size(); ++s) {
      const int32_t v = tenths[s];
      if (v == kNoScore) continue;
      const size_t gi = size_t(g.of[s]);
      g.sum[j][gi] = g.sum[j][gi].value_or(0) + v;
      g.excellent[j][gi] += v >= excellent;
      g.pass[j][gi] += v >= pass;
    }
  }
  for (const auto& [key, id] : ids) g.index.emplace_back(key, id);
  return g;
}

std::vector<int> ClassRowOfStudents(const ExamSnapshot& snap) {
  std::map<std::pair<int, int>, int> first;
  for (size_t i = 0; i < snap.classes.size(); ++i) {
    const SnapshotClass& c = snap.classes[i];
    if (c.school && c.cls) first.emplace(std::make_pair(c.school, c.cls), int(i));
  }
  std::vector<int> rows(snap.students.size(), -1);
  for (size_t s = 0; s < rows.size(); ++s) {
    const auto it = first.find({snap.students.school[s], snap.students.cls[s]});
    if (it != first.end()) rows[s] = it->second;
  }
  return rows;
}

std::vector<qint64> CompetitionRanks(const std::vector<qint64>& values,
                                     const std::vector<int>& scopes, int scopeCount) {
  const size_t n = values.size();
  std::vector<qint64> ranks(n, 0);
  std::vector<int> order;
  order.reserve(n);
  qint64 lo = INT64_MAX, hi = INT64_MIN;
  for (size_t i = 0; i < n; ++i) {
    if (values[i] == kNoValue) continue;
    order.push_back(int(i));
    lo = std::min(lo, values[i]);
    hi = std::max(hi, values[i]);
  }
  if (order.empty()) return ranks;
  if (hi - lo < (qint64(1) << 22)) {
    // Counting sort, highest value first, stored order within a value.
    std::vector<int> start(size_t(hi - lo) + 2, 0);
    for (int i : order) ++start[size_t(hi - values[size_t(i)]) + 1];
    for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    std::vector<int> sorted(order.size());
    for (int i : order) sorted[size_t(start[size_t(hi - values[size_t(i)])]++)] = i;
    order.swap(sorted);
  } else {
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return values[size_t(a)] > values[size_t(b)]; });
  }
  std::vector<qint64> seen(size_t(scopeCount), 0), lastRank(size_t(scopeCount), 0),
      lastValue(size_t(scopeCount), kNoValue);
  for (int i : order) {
    const size_t s = scopes.empty() ? 0 : size_t(scopes[size_t(i)]);
    const qint64 v = values[size_t(i)];
    const qint64 r = (seen[s] > 0 && lastValue[s] == v) ? lastRank[s] : seen[s] + 1;
    ranks[size_t(i)] = r;
    lastRank[s] = r;
    lastValue[s] = v;
    ++seen[s];
  }
  return ranks;
}

ResultTable ClassSumsTable(const ExamSnapshot& snap, const ScoreGroups& g, bool withClass) {
  ResultTable out{BaseTableDef(withClass ? QStringLiteral("BBllyfb") : QStringLiteral("JJllyfb")),
                  {}};
  const TextPool& t = snap.texts;
  for (size_t j = 0; j < snap.subjects.size(); ++j) {
    const auto teacher = [j](const SnapshotClass& c) { return c.teachers[j]; };
    for (int ci : ClassOrder(snap, teacher)) {
      const SnapshotClass& c = snap.classes[size_t(ci)];
      const int gi = g.Find(c.school, c.cls);
      if (gi < 0) continue;
      const Count sum = g.sum[j][size_t(gi)];
      ResultRow row{Cell::Text(t, c.school), Cell::Text(t, snap.subjects[j].nameId),
                    Cell::Text(t, c.teachers[j])};
      if (withClass) row.push_back(Cell::Text(t, c.cls));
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
    m2.push_back(HalfEvenDiv(HalfEvenDiv(Times(a.t, 100000), a.d), 10000));
    e2.push_back(HalfEvenDiv(HalfEvenDiv(a.e * 1000000, a.d), 100));
    q2.push_back(HalfEvenDiv(HalfEvenDiv(a.q * 1000000, a.d), 100));
    partition.push_back(scope == RateScope::Area ? 0 : int(a.subject));
  }
  const int scopes = scope == RateScope::Area ? 1 : int(snap.subjects.size());
  auto ranks = [&](const std::vector<Count>& v) {
    std::vector<qint64> values;
    for (const Count& c : v) values.push_back(ValueOf(c));
    return CompetitionRanks(values, partition, std::max(scopes, 1));
  };
  const auto mr = ranks(m2), er = ranks(e2), qr = ranks(q2);
  size_t i = 0;
  for (const auto& [key, a] : groups) {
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
    auto rank = [](qint64 r) { return r > 0 ? Cell::Of(r) : Cell{}; };
    row.insert(row.end(), {Cell::Of(a.a), Cell::Of(a.p), Cell::Of(a.r), Cell::Hundredths(m2[i]),
                           Cell::Hundredths(e2[i]), Cell::Hundredths(q2[i]), rank(mr[i]),
                           rank(er[i]), rank(qr[i])});
    out.rows.push_back(std::move(row));
    ++i;
  }
  return out;
}

ResultTable SchoolHeadCountsTable(const ExamSnapshot& snap) {
  struct Agg {
    Count a, p;
  };
  std::map<std::vector<int>, Agg, KeyLess> schools(KeyLess{&snap.texts});
  for (const SnapshotClass& c : snap.classes) {
    Agg& a = schools[{c.school}];
    Add(a.a, c.enrolled);
    Add(a.p, c.assessed);
  }
  ResultTable out{BaseTableDef(QStringLiteral("Xcprsb")), {}};
  for (const auto& [key, a] : schools)
    out.rows.push_back({Cell::Text(snap.texts, key[0]), Cell::Of(a.a), Cell::Of(a.p)});
  return out;
}

namespace {

// 学生基数 and 参评人数 summed per (学校, 班级, 班主任), in the order of those texts.
struct HeadCounts {
  Count a, p;
};
std::map<std::vector<int>, HeadCounts, KeyLess> ClassHeadCounts(const ExamSnapshot& snap) {
  std::map<std::vector<int>, HeadCounts, KeyLess> classes(KeyLess{&snap.texts});
  for (const SnapshotClass& c : snap.classes) {
    HeadCounts& a = classes[{c.school, c.cls, c.head}];
    Add(a.a, c.enrolled);
    Add(a.p, c.assessed);
  }
  return classes;
}

}  // namespace

ResultTable ClassHeadCountsTable(const ExamSnapshot& snap) {
  ResultTable out{BaseTableDef(QStringLiteral("Bcprsb")), {}};
  for (const auto& [key, a] : ClassHeadCounts(snap)) {
    out.rows.push_back({Cell::Text(snap.texts, key[0]), Cell::Text(snap.texts, key[1]),
                        Cell::Text(snap.texts, key[2]), Cell::Of(a.a), Cell::Of(a.p)});
  }
  return out;
}

namespace {

// Total of the subjects' sums: empty when one is empty or there is no subject.
Count TotalOf(const std::vector<Count>& sums) {
  if (sums.empty()) return std::nullopt;
  qint64 t = 0;
  for (const Count& s : sums) {
    if (!s) return std::nullopt;
    t += *s;
  }
  return t;
}

std::vector<ResultRow> RankMeans(std::vector<ResultRow> rows, const std::vector<Count>& m2) {
  std::vector<qint64> values;
  for (const Count& m : m2) values.push_back(ValueOf(m));
  const auto ranks = CompetitionRanks(values, {}, 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].push_back(Cell::Hundredths(m2[i]));
    rows[i].push_back(ranks[i] > 0 ? Cell::Of(ranks[i]) : Cell{});
  }
  return rows;
}

}  // namespace

ResultTable SchoolMeansTable(const ExamSnapshot& snap, const ScoreGroups& g, Basis basis) {
  const size_t subjects = snap.subjects.size();
  struct Agg {
    qint64 n = 0;
    std::vector<Count> sums;
  };
  std::map<int, Agg> bySchool;
  for (size_t gi = 0; gi < g.school.size(); ++gi) {
    Agg& a = bySchool[g.school[gi]];
    a.sums.resize(subjects);
    a.n += g.named[gi];
    for (size_t j = 0; j < subjects; ++j) Add(a.sums[j], g.sum[j][gi]);
  }
  const ResultTable heads = SchoolHeadCountsTable(snap);
  ResultTable out{BaseTableDef(QStringLiteral("Xzfsjfb")), {}};
  std::vector<ResultRow> rows;
  std::vector<Count> m2;
  std::map<QByteArray, int> idOf;
  for (size_t gi = 0; gi < g.school.size(); ++gi)
    if (g.school[gi]) idOf[snap.texts.Utf8(g.school[gi])] = g.school[gi];
  for (const ResultRow& h : heads.rows) {
    if (h[0].kind == Cell::Kind::Null) continue;
    const auto id = idOf.find(h[0].text);
    if (id == idOf.end()) continue;
    const Agg& a = bySchool[id->second];
    const Count enrolled = h[1].kind == Cell::Kind::Int ? Count(h[1].i) : std::nullopt;
    const Count assessed = h[2].kind == Cell::Kind::Int ? Count(h[2].i) : std::nullopt;
    const Count d = basis == Basis::Present    ? Count(a.n)
                    : basis == Basis::Enrolled ? enrolled
                                               : assessed;
    rows.push_back({h[0], h[1], h[2], Cell::Of(a.n)});
    m2.push_back(HalfEvenDiv(Times(TotalOf(a.sums), 10), d));
  }
  out.rows = RankMeans(std::move(rows), m2);
  return out;
}

ResultTable ClassMeansTable(const ExamSnapshot& snap, const ScoreGroups& g, Basis basis) {
  const size_t subjects = snap.subjects.size();
  ResultTable out{BaseTableDef(QStringLiteral("Bzfsjfb")), {}};
  std::vector<ResultRow> rows;
  std::vector<Count> m2;
  for (const auto& [key, a] : ClassHeadCounts(snap)) {
    const int gi = g.Find(key[0], key[1]);
    if (gi < 0) continue;
    std::vector<Count> sums;
    for (size_t j = 0; j < subjects; ++j) sums.push_back(g.sum[j][size_t(gi)]);
    const Count n = g.named[size_t(gi)];
    const Count d = basis == Basis::Present ? n : basis == Basis::Enrolled ? a.a : a.p;
    rows.push_back({Cell::Text(snap.texts, key[0]), Cell::Text(snap.texts, key[1]),
                    Cell::Text(snap.texts, key[2]), Cell::Of(a.a), Cell::Of(a.p), Cell::Of(n)});
    m2.push_back(HalfEvenDiv(Times(TotalOf(sums), 10), d));
  }
  out.rows = RankMeans(std::move(rows), m2);
  return out;
}

ResultTable SubjectBandsTable(const ExamSnapshot& snap, const ScoreGroups& g, size_t subject) {
  const QStringList texts = snap.bands.fdb.at(subject).second;
  std::vector<qint64> b = Boundaries(texts);
  for (qint64& v : b) v *= 10;  // compared with scores in tenths
  std::vector<qint64> value;
  value.reserve(snap.students.size());
  for (int32_t v : snap.students.tenths[subject]) value.push_back(v == kNoScore ? kNoValue : v);
  return ClassBands(snap, g, SubjectBandDef(snap.subjects[subject].name, BoundaryList(texts)),
                    value, b, [subject](const SnapshotClass& c) { return c.teachers[subject]; });
}

ResultTable TotalBandsTable(const ExamSnapshot& snap, const ScoreGroups& g) {
  const QStringList& z = snap.bands.totalBoundaries;
  return ClassBands(snap, g, ZffdfstjbDef(z), StudentTotals(snap), Boundaries(z),
                    [](const SnapshotClass& c) { return c.head; });
}

ResultTable SchoolTotalBandsTable(const ResultTable& perClass, const ExamSnapshot& snap) {
  const TableDef def = XZffdfstjbDef(snap.bands.totalBoundaries);
  const size_t width = def.columns.size() - 1;
  // Grouped by 学校 (text order, null first), each count summed.
  std::map<QByteArray, std::vector<Count>> schools;
  std::vector<Count> nullSchool;
  bool hasNull = false;
  for (const ResultRow& r : perClass.rows) {
    std::vector<Count>* sums = nullptr;
    if (r[0].kind == Cell::Kind::Null) {
      sums = &nullSchool;
      hasNull = true;
    } else {
      sums = &schools[r[0].text];
    }
    sums->resize(width);
    for (size_t k = 0; k < width; ++k) {
      const Cell& c = r[k + 3];
      if (c.kind == Cell::Kind::Int) Add((*sums)[k], c.i);
    }
  }
  ResultTable out{def, {}};
  auto add = [&](const Cell& school, const std::vector<Count>& sums) {
    ResultRow row{school};
    for (const Count& s : sums) row.push_back(Cell::Of(s));
    out.rows.push_back(std::move(row));
  };
  if (hasNull) add(Cell{}, nullSchool);
  for (const auto& [school, sums] : schools) add(Cell::Text(school), sums);
  return out;
}

std::vector<qint64> StudentTotals(const ExamSnapshot& snap) {
  const size_t n = snap.students.size();
  std::vector<qint64> totals(n, kNoValue);
  if (snap.subjects.empty()) return totals;
  for (size_t s = 0; s < n; ++s) {
    qint64 t = 0;
    bool complete = true;
    for (const auto& column : snap.students.tenths) {
      if (column[s] == kNoScore) {
        complete = false;
        break;
      }
      t += column[s];
    }
    if (complete) totals[s] = *HalfEvenDiv(t, 10);
  }
  return totals;
}

void WriteTable(Store& store, const ResultTable& table) {
  CreateTable(store, table.def, false);
  Statement st(store, InsertSql(table.def));
  for (const ResultRow& row : table.rows) {
    for (size_t i = 0; i < row.size(); ++i) Bind(st, int(i + 1), row[i]);
    st.Run();
  }
}

StudentRanks TotalRanks(const ExamSnapshot& snap, const ScoreGroups& g) {
  return RankStudents(snap, g, StudentTotals(snap));
}

std::vector<StudentRanks> SubjectRanks(const ExamSnapshot& snap, const ScoreGroups& g) {
  const SnapshotStudents& st = snap.students;
  std::vector<StudentRanks> ranks(snap.subjects.size());
  std::vector<qint64> values(st.size());
  for (size_t j = 0; j < ranks.size(); ++j) {
    const std::vector<int32_t>& tenths = st.tenths[j];
    for (size_t s = 0; s < st.size(); ++s) values[s] = tenths[s] == kNoScore ? kNoValue : tenths[s];
    ranks[j] = RankStudents(snap, g, values);
  }
  return ranks;
}

void WriteTotalRanking(Store& store, const ExamSnapshot& snap, const StudentRanks* ranks) {
  QStringList subjects;
  for (const SnapshotSubject& s : snap.subjects) subjects << s.name;
  const TableDef def = ZfmcbDef(subjects);
  CreateTable(store, def, false);
  const std::vector<qint64> totals = StudentTotals(snap);
  const bool ranked = ranks != nullptr;
  std::vector<int> classRow;
  if (ranked) classRow = ClassRowOfStudents(snap);
  const SnapshotStudents& st = snap.students;
  const TextPool& t = snap.texts;
  const int k = int(subjects.size());
  Statement ins(store, InsertSql(def));
  for (size_t s = 0; s < st.size(); ++s) {
    BindStudent(ins, snap, s);
    for (int j = 0; j < k; ++j) BindTenths(ins, 5 + j, st.tenths[size_t(j)][s]);
    if (totals[s] == kNoValue)
      ins.BindNull(5 + k);
    else
      ins.BindInt(5 + k, totals[s]);
    if (ranked) {
      BindRank(ins, 6 + k, ranks->cls[s]);
      BindRank(ins, 7 + k, ranks->school[s]);
      BindRank(ins, 8 + k, ranks->area[s]);
      BindText(ins, 9 + k, t, classRow[s] >= 0 ? snap.classes[size_t(classRow[s])].head : 0);
    } else {
      for (int c = 6; c <= 9; ++c) ins.BindNull(c + k);
    }
    ins.Run();
  }
}

void WriteSubjectRankings(Store& store, const ExamSnapshot& snap,
                          const std::vector<StudentRanks>& ranks,
                          const std::function<void()>& checkCancelled) {
  QStringList subjects;
  for (const SnapshotSubject& s : snap.subjects) subjects << s.name;
  KeepStaleRankingViews(store, subjects);
  const TableDef def = DkmcbDef(subjects);
  CreateTable(store, def, false);
  const TableDef teachers = DkjsbDef(subjects);
  CreateTable(store, teachers, false);
  for (const QString& s : subjects) {
    store.DropTableIfExists(SubjectRankingTable(s));
    store.Exec(SubjectRankingViewSql(s));
  }

  const SnapshotStudents& st = snap.students;
  const TextPool& t = snap.texts;
  const size_t k = subjects.size();
  if (checkCancelled) checkCancelled();

  {
    Statement ins(store, InsertSql(teachers));
    for (size_t c = 0; c < snap.classes.size(); ++c) {
      ins.BindInt(1, qint64(c) + 1);
      for (size_t j = 0; j < k; ++j) BindText(ins, int(2 + j), t, snap.classes[c].teachers[j]);
      ins.Run();
    }
  }
  const std::vector<int> classRow = ClassRowOfStudents(snap);
  Statement ins(store, InsertSql(def));
  for (size_t s = 0; s < st.size(); ++s) {
    BindStudent(ins, snap, s);
    if (classRow[s] >= 0)
      ins.BindInt(5, classRow[s] + 1);
    else
      ins.BindNull(5);
    for (size_t j = 0; j < k; ++j) {
      const int c = int(6 + 4 * j);
      BindTenths(ins, c, st.tenths[j][s]);
      BindRank(ins, c + 1, ranks[j].cls[s]);
      BindRank(ins, c + 2, ranks[j].school[s]);
      BindRank(ins, c + 3, ranks[j].area[s]);
    }
    ins.Run();
  }
}

}  // namespace kv

namespace kv {

// Figures of the heavy stages computed on a second thread; each future is valid when its stage was
// asked for.
struct EngineRun::Ahead {
  std::promise<StudentRanks> totalPromise;
  std::promise<std::vector<StudentRanks>> subjectPromise;
  std::promise<QualityResults> qualityPromise;
  std::future<StudentRanks> total;
  std::future<std::vector<StudentRanks>> subjects;
  std::future<QualityResults> quality;
  std::thread worker;

  ~Ahead() {
    if (worker.joinable()) worker.join();
  }
};

EngineRun::EngineRun(const ExamSnapshot& snap, Basis basis, std::function<bool()> cancelled)
    : snap_(snap), basis_(basis), cancelled_(std::move(cancelled)) {}

// The worker reads the snapshot and the groups: it ends before they do.
EngineRun::~EngineRun() { ahead_.reset(); }

void EngineRun::ComputeAhead(Store& store, const std::vector<int>& numbers) {
  if (ahead_) return;
  const ScoreGroups& g = Groups();
  auto asked = [&](int n) { return std::find(numbers.begin(), numbers.end(), n) != numbers.end(); };
  auto ahead = std::make_unique<Ahead>();
  const bool total = asked(9), subjects = asked(10), quality = asked(11);
  if (total) ahead->total = ahead->totalPromise.get_future();
  if (subjects) ahead->subjects = ahead->subjectPromise.get_future();
  quality::Coefficients coefficients;
  if (quality) {
    coefficients = LoadQualityCoefficients(store);
    ahead->quality = ahead->qualityPromise.get_future();
  }
  if (!total && !subjects && !quality) return;
  Ahead* a = ahead.get();
  ahead->worker = std::thread([this, a, &g, total, subjects, quality, coefficients] {
    auto fill = [](auto& promise, auto&& compute) {
      try {
        promise.set_value(compute());
      } catch (...) {
        promise.set_exception(std::current_exception());
      }
    };
    if (total) fill(a->totalPromise, [&] { return TotalRanks(snap_, g); });
    if (subjects) fill(a->subjectPromise, [&] { return SubjectRanks(snap_, g); });
    if (quality) fill(a->qualityPromise, [&] { return ComputeQuality(snap_, coefficients); });
  });
  ahead_ = std::move(ahead);
}

void EngineRun::CheckCancelled() const {
  if (cancelled_ && cancelled_()) throw RunCancelled{};
}

const ScoreGroups& EngineRun::Groups() {
  if (!groups_) groups_ = GroupScores(snap_);
  return *groups_;
}

void EngineRun::WriteStage(Store& store, int number, bool totalsRanked) {
  const ScoreGroups& g = Groups();
  auto classSums = [&] {
    if (classSumsWritten_) return;
    WriteTable(store, ClassSumsTable(snap_, g, true));
    classSumsWritten_ = true;
  };
  switch (number) {
    case 1:
      classSums();
      WriteTable(store, RateTable(snap_, g, basis_, RateScope::Area));
      break;
    case 2:
      classSums();
      WriteTable(store, RateTable(snap_, g, basis_, RateScope::Schools));
      break;
    case 3:
      classSums();
      WriteTable(store, RateTable(snap_, g, basis_, RateScope::Classes));
      break;
    case 4:
      WriteTable(store, ClassSumsTable(snap_, g, false));
      WriteTable(store, RateTable(snap_, g, basis_, RateScope::Teachers));
      break;
    case 5:
      WriteTable(store, SchoolHeadCountsTable(snap_));
      WriteTable(store, SchoolMeansTable(snap_, g, basis_));
      break;
    case 6:
      WriteTable(store, ClassHeadCountsTable(snap_));
      WriteTable(store, ClassMeansTable(snap_, g, basis_));
      break;
    case 7:
      for (size_t j = 0; j < snap_.subjects.size(); ++j) {
        CheckCancelled();
        WriteTable(store, SubjectBandsTable(snap_, g, j));
      }
      break;
    case 8: {
      // The totals the bands count are those of Zfmcb; the ranking stage rewrites it anyway.
      if (!totalsRanked) WriteTotalRanking(store, snap_, nullptr);
      const ResultTable perClass = TotalBandsTable(snap_, g);
      WriteTable(store, perClass);
      WriteTable(store, SchoolTotalBandsTable(perClass, snap_));
      break;
    }
    case 9: {
      const StudentRanks ranks =
          ahead_ && ahead_->total.valid() ? ahead_->total.get() : TotalRanks(snap_, g);
      CheckCancelled();
      WriteTotalRanking(store, snap_, &ranks);
      break;
    }
    case 10: {
      const std::vector<StudentRanks> ranks =
          ahead_ && ahead_->subjects.valid() ? ahead_->subjects.get() : SubjectRanks(snap_, g);
      WriteSubjectRankings(store, snap_, ranks, [this] { CheckCancelled(); });
      break;
    }
    case 11:
      if (ahead_ && ahead_->quality.valid())
        WriteQuality(store, snap_, ahead_->quality.get());
      else
        WriteQuality(store, snap_);
      break;
    case 12:
      WriteLines(store, snap_);
      break;
    default:
      break;
  }
}

void RunStagesAlone(Store& store, const QString& basis, const std::vector<int>& numbers) {
  const Basis b = ParseBasis(basis);
  const ExamSnapshot snap = ReadExamSnapshot(store);
  EngineRun run(snap, b);
  Transaction tx(store);
  for (int n : numbers) run.WriteStage(store, n, false);
  tx.Commit();
}

}  // namespace kv
