// Shared engine helpers: score groups, half-even division, competition ranks, class order.
#include "analysis/engine_common.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "store/store.h"

namespace kv {

// A missing value leaves the sum as it is, and the first present value turns a missing sum into
// that value. A sum therefore stays missing only when every addend is missing.
void Add(Count& sum, const Count& v) {
  if (v) sum = sum.value_or(0) + *v;
}

Count HalfEvenDiv(const Count& n, const Count& d) {
  // Divides the magnitude and restores the sign afterwards, rounding a remainder of exactly half
  // toward the even quotient: 125/10 gives 12, 135/10 gives 14 and -135/10 gives -14. A missing
  // operand or a zero divisor gives a missing result.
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
  // A missing count orders below any present one, and two missing counts compare equal.
  if (!a || !b) return a ? 1 : (b ? -1 : 0);
  return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

qint64 ValueOf(const Count& v) { return v ? *v : kNoValue; }

std::vector<int> ClassOrder(const ExamSnapshot& snap,
                            const std::function<int(const SnapshotClass&)>& person) {
  std::vector<int> order(snap.classes.size());
  std::iota(order.begin(), order.end(), 0);
  const TextPool& t = snap.texts;
  // Compares by number, then school, enrolled, assessed, class, and finally the person from the
  // callback. The stable sort keeps index order when all keys tie.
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

Basis ParseBasis(const QString& basis) {
  if (basis == QStringLiteral("学生基数")) return Basis::Enrolled;
  if (basis == QStringLiteral("参评人数")) return Basis::Assessed;
  if (basis == QStringLiteral("参考人数")) return Basis::Present;
  // Any other basis text is thrown to the caller as an error rather than mapped to a default.
  throw StoreError(
      QStringLiteral("分析基数只能是“学生基数”、“参评人数”或“参考人数”，不能是“%1”。").arg(basis));
}

int ScoreGroups::Find(int s, int c) const {
  // A school or class of 0 never matches. The search uses lower_bound with id -1, which sorts
  // before every real id, so it lands on the key's entry when that key is present; this requires
  // index to stay sorted by key, as GroupScores builds it.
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
    // Group ids are given in order of first appearance among students, and school and cls record
    // each group's key at that id.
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
  // Counts only the students whose name is nonzero.
  for (size_t s = 0; s < st.size(); ++s) g.named[size_t(g.of[s])] += st.name[s] != 0;
  for (size_t j = 0; j < subjects; ++j) {
    const qint64 excellent = snap.subjects[j].excellentTenths;
    const qint64 pass = snap.subjects[j].passTenths;
    const std::vector<int32_t>& tenths = st.tenths[j];
    for (size_t s = 0; s < st.size(); ++s) {
      const int32_t v = tenths[s];
      // Missing scores are skipped, so a group's sum stays missing until the group has a score.
      // The excellent and pass counts take scores at or above their thresholds, both in tenths.
      if (v == kNoScore) continue;
      const size_t gi = size_t(g.of[s]);
      g.sum[j][gi] = g.sum[j][gi].value_or(0) + v;
      g.excellent[j][gi] += v >= excellent;
      g.pass[j][gi] += v >= pass;
    }
  }
  // Iterating the map yields keys in ascending order, which Find's binary search requires.
  for (const auto& [key, id] : ids) g.index.emplace_back(key, id);
  return g;
}

std::vector<int> ClassRowOfStudents(const ExamSnapshot& snap) {
  std::map<std::pair<int, int>, int> first;
  for (size_t i = 0; i < snap.classes.size(); ++i) {
    const SnapshotClass& c = snap.classes[i];
    // Classes with a school or class of 0 are skipped, and emplace keeps the first class row when
    // a key repeats.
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
  // Entries equal to kNoValue keep rank 0 and take no part in the ordering.
  qint64 lo = INT64_MAX, hi = INT64_MIN;
  for (size_t i = 0; i < n; ++i) {
    if (values[i] == kNoValue) continue;
    order.push_back(int(i));
    lo = std::min(lo, values[i]);
    hi = std::max(hi, values[i]);
  }
  if (order.empty()) return ranks;
  // When the value range is below 2^22, a counting sort keyed on hi - value puts the highest value
  // in bucket 0 and keeps stored order within a value. Wider ranges fall back to a stable sort
  // that gives the same order.
  if (hi - lo < (qint64(1) << 22)) {
    // Counting sort, highest value first, stored order within a value.
    std::vector<int> start(size_t(hi - lo) + 2, 0);
    // Counts are stored one bucket ahead so that the prefix sums below give each bucket's start.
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
    // Uses competition ranking within each scope: a value equal to the previous one in its scope
    // shares that rank, and otherwise the rank is the count seen so far plus one, so 90, 85, 85,
    // 70 rank 1, 2, 2, 4. Without scopes every entry is in scope 0, and scopeCount must exceed
    // every scope id.
    const qint64 r = (seen[s] > 0 && lastValue[s] == v) ? lastRank[s] : seen[s] + 1;
    ranks[size_t(i)] = r;
    lastRank[s] = r;
    lastValue[s] = v;
    ++seen[s];
  }
  return ranks;
}

std::vector<qint64> StudentTotals(const ExamSnapshot& snap) {
  const size_t n = snap.students.size();
  std::vector<qint64> totals(n, kNoValue);
  // With no subjects every total stays kNoValue.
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
    // Only students with every subject scored get a total. The sum in tenths is rounded half to
    // even to whole points, so 725 + 640 = 1365 tenths gives 136.
    if (complete) totals[s] = *HalfEvenDiv(t, 10);
  }
  return totals;
}

}  // namespace kv
