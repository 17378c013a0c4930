// Total-score means per school and per class, with the head counts they divide by.
#include "analysis/total_means.h"

#include <map>

#include "analysis/analysis_engine.h"

namespace kv {

ResultTable SchoolHeadCountsTable(const ExamSnapshot& snap) {
  struct Agg {
    Count a, p;
  };
  // Keyed by the school's text id and ordered by KeyLess over the text pool, so the rows come out
  // in school-text order.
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
    // Class rows with the same school, class and head merge into one entry with summed counts.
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
  // If any subject's sum is empty, the total is empty. For example, {1200, nullopt} gives nullopt,
  // and {1200, 800} gives 2000.
  if (sums.empty()) return std::nullopt;
  qint64 t = 0;
  for (const Count& s : sums) {
    if (!s) return std::nullopt;
    t += *s;
  }
  return t;
}

// m2 is parallel to rows. Each row gets its mean in hundredths, then its area-wide rank; a
// non-positive rank leaves the cell empty.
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
  // Groups are folded per school id: the named head counts add up, and so do each subject's sums.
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
  // The head-count rows carry only school text, so this maps the UTF-8 text back to the id. Id 0
  // is not mapped.
  for (size_t gi = 0; gi < g.school.size(); ++gi)
    if (g.school[gi]) idOf[snap.texts.Utf8(g.school[gi])] = g.school[gi];
  for (const ResultRow& h : heads.rows) {
    // Head-count rows with a null school, or whose school has no group, produce no mean row.
    if (h[0].kind == Cell::Kind::Null) continue;
    const auto id = idOf.find(h[0].text);
    if (id == idOf.end()) continue;
    const Agg& a = bySchool[id->second];
    const Count enrolled = h[1].kind == Cell::Kind::Int ? Count(h[1].i) : std::nullopt;
    const Count assessed = h[2].kind == Cell::Kind::Int ? Count(h[2].i) : std::nullopt;
    // Present divides by the students named in the groups; Enrolled and Assessed divide by the
    // head-count table's figures.
    const Count d = basis == Basis::Present    ? Count(a.n)
                    : basis == Basis::Enrolled ? enrolled
                                               : assessed;
    rows.push_back({h[0], h[1], h[2], Cell::Of(a.n)});
    // The sums are in tenths, so multiplying by 10 before dividing gives hundredths. A total of
    // 12345 tenths over 10 students is 123450/10 = 12345, shown as 123.45.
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
    // A class row with no matching group is left out of the table.
    const int gi = g.Find(key[0], key[1]);
    if (gi < 0) continue;
    std::vector<Count> sums;
    for (size_t j = 0; j < subjects; ++j) sums.push_back(g.sum[j][size_t(gi)]);
    const Count n = g.named[size_t(gi)];
    // Enrolled and Assessed use the merged head counts of this key; Present uses the group's named
    // count.
    const Count d = basis == Basis::Present ? n : basis == Basis::Enrolled ? a.a : a.p;
    rows.push_back({Cell::Text(snap.texts, key[0]), Cell::Text(snap.texts, key[1]),
                    Cell::Text(snap.texts, key[2]), Cell::Of(a.a), Cell::Of(a.p), Cell::Of(n)});
    m2.push_back(HalfEvenDiv(Times(TotalOf(sums), 10), d));
  }
  out.rows = RankMeans(std::move(rows), m2);
  return out;
}

void SchoolTotalMeans(Store& store, const QString& basis) { RunStagesAlone(store, basis, {5}); }
void ClassTotalMeans(Store& store, const QString& basis) { RunStagesAlone(store, basis, {6}); }

}  // namespace kv
