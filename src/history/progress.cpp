/*
 * Compares a current exam with a reference exam, student by student and group by group, for
 * progress ("进退步") analysis. ComputeProgress builds an Exam for each snapshot, which holds the
 * population and its school, class and teacher groups, and keeps the subjects both exams share
 * plus 总分. It matches students by a key that exactly one student holds in each exam, and builds a
 * Column per exam and compared column with values, T分, ranks and per-group sums. The matched
 * students' T分 changes and each group's means, above-mean ratios and ranks then become the group
 * table. StudentRows turns the matched pairs into per-student rows.
 */
#include "history/progress.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <map>
#include <numeric>

#include "analysis/quality.h"
#include "store/store_error.h"

namespace kv {
namespace {

using i128 = __int128;
using quality::RoundHalfEven;
using TextPair = std::pair<QByteArray, QByteArray>;

// Text id 0 gives empty bytes instead of a pool lookup, so a missing school, class or teacher
// becomes an empty key.
QByteArray Bytes(const TextPool& pool, int id) { return id ? pool.Utf8(id) : QByteArray(); }

// Sums and counts of one column's values per group.
struct Sums {
  std::vector<qint64> sum, count;
  explicit Sums(size_t groups = 0) : sum(groups, 0), count(groups, 0) {}
  void Add(int group, qint64 v) {
    sum[size_t(group)] += v;
    ++count[size_t(group)];
  }
};

// Groups keyed by text, numbered in the binary order of their keys, as the stored tables order
// text. `ofRow` gives each class row's group; `used` marks the groups with students.
template <class Key>
struct Grouping {
  std::map<Key, int> ids;
  std::vector<Key> keys;  // by id
  std::vector<int> ofRow;
  std::vector<int> rep;  // per group: the first class row with students, else -1
  // std::map orders QByteArray keys bytewise and pairs field by field, so ids follow that order;
  // emplace ignores repeated keys, so class rows that share a key share one group.
  void Build(const std::vector<Key>& rowKeys, const std::vector<char>& rowUsed) {
    for (const Key& k : rowKeys) ids.emplace(k, 0);
    int next = 0;
    for (auto& [k, id] : ids) {
      id = next++;
      keys.push_back(k);
    }
    rep.assign(keys.size(), -1);
    for (size_t r = 0; r < rowKeys.size(); ++r) {
      const int id = ids[rowKeys[r]];
      ofRow.push_back(id);
      // rep records the first class row that holds students, which the class scope later uses to
      // pick the teacher shown for the group.
      if (rowUsed[r] && rep[size_t(id)] < 0) rep[size_t(id)] = int(r);
    }
  }
  int Find(const Key& k) const {
    const auto it = ids.find(k);
    return it == ids.end() ? -1 : it->second;
  }
};

// One exam: its population and its school, class and teacher groups.
struct Exam {
  const ExamSnapshot& snap;
  std::vector<int> classRow;  // per student; -1 outside the population
  Grouping<QByteArray> schools;
  Grouping<TextPair> classes;
  std::vector<Grouping<TextPair>> teachers;  // per subject of this exam
  qint64 population = 0;

  // Only class rows with at least one population student count as used, so groups made only of
  // empty rows get rep -1 and produce no output row.
  explicit Exam(const ExamSnapshot& s) : snap(s), classRow(ClassRowOfStudents(s)) {
    const TextPool& t = snap.texts;
    std::vector<char> used(snap.classes.size(), 0);
    for (int r : classRow) {
      if (r >= 0) {
        used[size_t(r)] = 1;
        ++population;
      }
    }
    std::vector<QByteArray> schoolKeys;
    std::vector<TextPair> classKeys;
    for (const SnapshotClass& c : snap.classes) {
      schoolKeys.push_back(Bytes(t, c.school));
      classKeys.emplace_back(Bytes(t, c.school), Bytes(t, c.cls));
    }
    schools.Build(schoolKeys, used);
    classes.Build(classKeys, used);
    teachers.resize(snap.subjects.size());
    for (size_t j = 0; j < snap.subjects.size(); ++j) {
      std::vector<TextPair> keys;
      for (const SnapshotClass& c : snap.classes)
        keys.emplace_back(Bytes(t, c.school), Bytes(t, c.teachers[j]));
      teachers[j].Build(keys, used);
    }
  }

  int SubjectIndex(const QString& name) const {
    for (size_t j = 0; j < snap.subjects.size(); ++j) {
      if (snap.subjects[j].name == name) return int(j);
    }
    return -1;
  }
};

// One compared column in one exam: values, T分, ranks and the sums of each scope's groups.
struct Column {
  std::vector<qint64> values, t, ranks;
  Sums area{1}, schools, classes, teachers;
};

// PopulationValues over class rows already found.
std::vector<qint64> ValuesOf(const ExamSnapshot& snap, const std::vector<int>& classRow,
                             const std::vector<qint64>& totals, int subject) {
  // Students outside the population, and students without a score, keep kNoValue and are left out
  // of every sum, T分 and rank.
  std::vector<qint64> values(snap.students.size(), kNoValue);
  // A negative subject selects the total; `totals` is only read on this path.
  if (subject < 0) {
    for (size_t s = 0; s < values.size(); ++s) {
      if (classRow[s] >= 0 && totals[s] != kNoValue) values[s] = totals[s] * 10;
    }
    return values;
  }
  const std::vector<int32_t>& tenths = snap.students.tenths[size_t(subject)];
  for (size_t s = 0; s < values.size(); ++s) {
    if (classRow[s] >= 0 && tenths[s] != kNoScore) values[s] = tenths[s];
  }
  return values;
}

Column ColumnOf(const Exam& e, const std::vector<qint64>& totals, int subject) {
  Column c;
  c.values = ValuesOf(e.snap, e.classRow, totals, subject);
  c.t = TScores(c.values);
  c.ranks = AreaRanks(c.values);
  c.schools = Sums(e.schools.keys.size());
  c.classes = Sums(e.classes.keys.size());
  // The 总分 column has no teacher grouping, so its teacher sums stay empty.
  if (subject >= 0) c.teachers = Sums(e.teachers[size_t(subject)].keys.size());
  for (size_t s = 0; s < c.values.size(); ++s) {
    const qint64 v = c.values[s];
    if (v == kNoValue) continue;
    // A value other than kNoValue is only set for students with a class row of 0 or more, so `row`
    // is a valid index here.
    const int row = e.classRow[s];
    c.area.Add(0, v);
    c.schools.Add(e.schools.ofRow[size_t(row)], v);
    c.classes.Add(e.classes.ofRow[size_t(row)], v);
    if (subject >= 0) c.teachers.Add(e.teachers[size_t(subject)].ofRow[size_t(row)], v);
  }
  return c;
}

std::optional<qint64> MeanHundredths(const Sums& s, int g) {
  if (g < 0 || s.count[size_t(g)] == 0) return std::nullopt;
  // Values are in tenths, so multiplying by 10 gives a mean in hundredths: a sum of 1705 over 2
  // gives 8525, shown as 85.25.
  return RoundHalfEven(i128(s.sum[size_t(g)]) * 10, s.count[size_t(g)]);
}

// Returns (group mean / area mean − 1) × 10000, so Hundredths shows a percentage: a group mean of
// 88 against an area mean of 80 gives 1000, shown as 10.00; an unknown group, an empty group or a
// zero area sum gives nullopt.
std::optional<qint64> AboveMeanOf(const Sums& s, int g, const Sums& area) {
  if (g < 0) return std::nullopt;
  const qint64 n = s.count[size_t(g)], total = area.count[0], all = area.sum[0];
  if (n == 0 || total == 0 || all == 0) return std::nullopt;
  i128 num = (i128(s.sum[size_t(g)]) * total - i128(all) * n) * 10000;
  i128 den = i128(all) * n;
  // Flipping both signs keeps the denominator positive when the area sum is negative, and the
  // quotient does not change.
  if (den < 0) num = -num, den = -den;
  return RoundHalfEven(num, den);
}

// Competition ranks of the groups' exact means, highest first; 0 for a group without a value.
std::vector<qint64> GroupRanks(const Sums& s) {
  std::vector<int> order;
  for (size_t g = 0; g < s.count.size(); ++g) {
    if (s.count[g] > 0) order.push_back(int(g));
  }
  // Means are compared by cross-multiplying sums and counts in 128 bits, so no division or
  // rounding decides an order.
  auto higher = [&](int a, int b) {
    return i128(s.sum[size_t(a)]) * s.count[size_t(b)] >
           i128(s.sum[size_t(b)]) * s.count[size_t(a)];
  };
  std::sort(order.begin(), order.end(), higher);
  std::vector<qint64> ranks(s.count.size(), 0);
  for (size_t i = 0; i < order.size(); ++i) {
    ranks[size_t(order[i])] =
        (i > 0 && !higher(order[i - 1], order[i])) ? ranks[size_t(order[i - 1])] : qint64(i) + 1;
  }
  return ranks;
}

Cell Tenths(qint64 v) { return v == kNoValue ? Cell{} : Cell::Real(double(v) / 10.0); }
Cell Hundredths(const std::optional<qint64>& v) {
  return v ? Cell::Real(double(*v) / 100.0) : Cell{};
}
Cell Rank(qint64 r) { return r > 0 ? Cell::Of(r) : Cell{}; }
Cell Text(const QByteArray& utf8) { return Cell::Text(utf8); }

// Match keys of the population: 考号, or 学校 and 姓名; empty where a part is empty.
std::vector<QByteArray> MatchKeys(const Exam& e, MatchBy by) {
  const SnapshotStudents& st = e.snap.students;
  const TextPool& t = e.snap.texts;
  std::vector<QByteArray> keys(st.size());
  for (size_t s = 0; s < st.size(); ++s) {
    if (e.classRow[s] < 0) continue;
    if (by == MatchBy::ExamNumber) {
      if (st.examNo[s]) keys[s] = t.Utf8(st.examNo[s]);
    } else if (st.school[s] && st.name[s]) {
      // The zero byte separates the two parts, so school "AB" with name "C" and school "A" with
      // name "BC" give different keys.
      keys[s] = t.Utf8(st.school[s]) + '\0' + t.Utf8(st.name[s]);
    }
  }
  return keys;
}

// Per key: the student holding it, or -1 when more than one does.
QHash<QByteArray, qint64> KeyOwners(const std::vector<QByteArray>& keys) {
  QHash<QByteArray, qint64> owners;
  owners.reserve(qsizetype(keys.size()));
  for (size_t s = 0; s < keys.size(); ++s) {
    if (keys[s].isEmpty()) continue;
    auto it = owners.find(keys[s]);
    if (it == owners.end())
      owners.insert(keys[s], qint64(s));
    else
      it.value() = -1;
  }
  return owners;
}

// The T分 changes of the matched students, summed per group of one scope.
struct Changes {
  std::vector<qint64> sum, count, up, down;
  explicit Changes(size_t groups = 0)
      : sum(groups, 0), count(groups, 0), up(groups, 0), down(groups, 0) {}
  void Add(int g, qint64 d) {
    sum[size_t(g)] += d;
    ++count[size_t(g)];
    // Only strictly positive changes count as up and only strictly negative ones as down; a zero
    // change counts in neither.
    up[size_t(g)] += d > 0;
    down[size_t(g)] += d < 0;
  }
};

}  // namespace

// Reads the text that MatchByText writes; any other text gives nullopt.
std::optional<MatchBy> ParseMatchBy(const QString& text) {
  if (text == QLatin1String("number")) return MatchBy::ExamNumber;
  if (text == QLatin1String("name")) return MatchBy::SchoolAndName;
  return std::nullopt;
}

QString MatchByText(MatchBy by) {
  return by == MatchBy::ExamNumber ? QStringLiteral("number") : QStringLiteral("name");
}

std::vector<qint64> PopulationValues(const ExamSnapshot& snap, int subject) {
  // Totals are only computed for the 总分 column; for a subject an empty vector is passed and never
  // read.
  return ValuesOf(snap, ClassRowOfStudents(snap),
                  subject < 0 ? StudentTotals(snap) : std::vector<qint64>(), subject);
}

std::vector<qint64> TScores(const std::vector<qint64>& values) {
  i128 n = 0, sum = 0, squares = 0;
  for (qint64 v : values) {
    if (v == kNoValue) continue;
    ++n;
    sum += v;
    squares += i128(v) * v;
  }
  std::vector<qint64> t(values.size(), kNoValue);
  // d equals n·Σx² − (Σx)², which is n²σ²; it is 0 or less when at most one value exists or all
  // values are equal, and then every T分 stays kNoValue.
  const i128 d = n * squares - sum * sum;  // n² σ²
  if (d <= 0) return t;
  for (size_t s = 0; s < values.size(); ++s) {
    // 10·(x − μ)/σ in tenths is 100·(n·x − Σx)/√d; 500 is even, so rounding the sum and rounding
    // that part agree.
    if (values[s] != kNoValue) t[s] = 500 + quality::RoundedOverRoot(n * values[s] - sum, 100, d);
  }
  return t;
}

std::vector<qint64> AreaRanks(const std::vector<qint64>& values) {
  return CompetitionRanks(values, {}, 1);
}

// `inGroup` must have one entry per value; students without a value are outside both the group and
// the area.
std::optional<qint64> AboveMean(const std::vector<qint64>& values,
                                const std::vector<char>& inGroup) {
  Sums group(1), area(1);
  for (size_t s = 0; s < values.size(); ++s) {
    if (values[s] == kNoValue) continue;
    area.Add(0, values[s]);
    if (inGroup[s]) group.Add(0, values[s]);
  }
  return AboveMeanOf(group, 0, area);
}

ProgressResult ComputeProgress(const ExamSnapshot& currentSnap, const ExamSnapshot& referenceSnap,
                               MatchBy by) {
  const Exam cur(currentSnap), ref(referenceSnap);
  // Compared columns: the subjects of both, in the current order, then 总分 (-1 in both).
  std::vector<std::pair<int, int>> compared;
  for (size_t j = 0; j < currentSnap.subjects.size(); ++j) {
    const int k = ref.SubjectIndex(currentSnap.subjects[j].name);
    if (k >= 0) compared.emplace_back(int(j), k);
  }
  // Refused before anything is built when no subject name appears in both exams.
  if (compared.empty())
    throw StoreError(QStringLiteral("参照考试与本次考试没有相同的科目，不能进行进退步分析！"));
  // The total always comes last, after the shared subjects.
  compared.emplace_back(-1, -1);

  ProgressResult out{{}, {}, {JtbtjbDef(), {}}, {}};
  ProgressSummary& summary = out.summary;
  summary.currentStudents = cur.population;
  summary.referenceStudents = ref.population;

  const std::vector<QByteArray> curKeys = MatchKeys(cur, by), refKeys = MatchKeys(ref, by);
  const QHash<QByteArray, qint64> curOwners = KeyOwners(curKeys), refOwners = KeyOwners(refKeys);
  QSet<QByteArray> repeated;
  // A key repeated in both exams enters the set once, so repeatedKeys counts distinct keys.
  for (auto it = curOwners.begin(); it != curOwners.end(); ++it)
    if (it.value() < 0) repeated.insert(it.key());
  for (auto it = refOwners.begin(); it != refOwners.end(); ++it)
    if (it.value() < 0) repeated.insert(it.key());
  summary.repeatedKeys = repeated.size();
  std::vector<qint64> match(curKeys.size(), -1);  // per current student: the reference student
  for (size_t s = 0; s < curKeys.size(); ++s) {
    // A key held twice in the current exam is skipped here; one held twice in the reference has
    // owner -1 there and fails the test below, so repeated keys never match.
    if (curKeys[s].isEmpty() || curOwners.value(curKeys[s]) < 0) continue;
    const qint64 r = refOwners.value(curKeys[s], -1);
    if (r >= 0) {
      match[s] = r;
      out.matched.emplace_back(int32_t(s), int32_t(r));
    }
  }
  // matched lists pairs in current student order, which StudentRows keeps.
  summary.matched = qint64(out.matched.size());

  const std::vector<qint64> curTotals = StudentTotals(currentSnap),
                            refTotals = StudentTotals(referenceSnap);
  std::vector<Column> curColumns, refColumns;
  for (const auto& [j, k] : compared) {
    curColumns.push_back(ColumnOf(cur, curTotals, j));
    refColumns.push_back(ColumnOf(ref, refTotals, k));
  }
  auto subjectName = [&](size_t c) {
    return compared[c].first < 0 ? QByteArray("总分")
                                 : currentSnap.subjects[size_t(compared[c].first)].name.toUtf8();
  };
  const SnapshotStudents& st = currentSnap.students;
  const TextPool& pool = currentSnap.texts;

  // Jtbtjb. The T分 changes of the matched students, per current group.
  enum Scope { kArea, kSchool, kClass, kTeacher };
  // One set of Changes per compared column and scope; the teacher slot of 总分 has zero groups and
  // is never filled.
  std::vector<std::array<Changes, 4>> changes;
  for (size_t c = 0; c < compared.size(); ++c) {
    const int j = compared[c].first;
    changes.push_back({Changes(1), Changes(cur.schools.keys.size()),
                       Changes(cur.classes.keys.size()),
                       Changes(j >= 0 ? cur.teachers[size_t(j)].keys.size() : 0)});
    for (size_t s = 0; s < st.size(); ++s) {
      const qint64 r = match[s];
      if (r < 0) continue;
      const qint64 tA = refColumns[c].t[size_t(r)], tB = curColumns[c].t[s];
      // A matched student is left out of a column when either exam lacks their T分 there, so counts
      // can differ between columns.
      if (tA == kNoValue || tB == kNoValue) continue;
      const size_t row = size_t(cur.classRow[s]);
      changes[c][kArea].Add(0, tB - tA);
      changes[c][kSchool].Add(cur.schools.ofRow[row], tB - tA);
      changes[c][kClass].Add(cur.classes.ofRow[row], tB - tA);
      if (j >= 0) changes[c][kTeacher].Add(cur.teachers[size_t(j)].ofRow[row], tB - tA);
    }
  }

  const char* scopeNames[] = {"全片", "学校", "班级", "教师"};
  // Rows come out scope by scope: every column's area rows first, then schools, classes and
  // teachers.
  for (int scope = kArea; scope <= kTeacher; ++scope) {
    for (size_t c = 0; c < compared.size(); ++c) {
      const auto [j, k] = compared[c];
      if (scope == kTeacher && j < 0) continue;
      const Column& a = refColumns[c];
      const Column& b = curColumns[c];
      const Sums *sumsA = &a.area, *sumsB = &b.area;
      if (scope == kSchool) sumsA = &a.schools, sumsB = &b.schools;
      if (scope == kClass) sumsA = &a.classes, sumsB = &b.classes;
      if (scope == kTeacher) sumsA = &a.teachers, sumsB = &b.teachers;
      const std::vector<qint64> ranksA = GroupRanks(*sumsA), ranksB = GroupRanks(*sumsB);
      const Changes& ch = changes[c][size_t(scope)];

      auto addRow = [&](int g, int gRef, const QByteArray& school, const QByteArray& cls,
                        const QByteArray& teacher) {
        // gRef is -1 when the current group's key is missing from the reference, which leaves
        // every reference cell of the row empty.
        const std::optional<qint64> aboveA = AboveMeanOf(*sumsA, gRef, a.area);
        const std::optional<qint64> aboveB = AboveMeanOf(*sumsB, g, b.area);
        const qint64 rankA = scope == kArea || gRef < 0 ? 0 : ranksA[size_t(gRef)];
        // A group without values in this column has rank 0 in GroupRanks, which shows as an empty
        // cell.
        const qint64 rankB = scope == kArea ? 0 : ranksB[size_t(g)];
        const qint64 n = ch.count[size_t(g)];
        ResultRow row{Text(scopeNames[scope]),
                      Text(school),
                      Text(cls),
                      Text(teacher),
                      Text(subjectName(c)),
                      Hundredths(MeanHundredths(*sumsA, gRef)),
                      Hundredths(MeanHundredths(*sumsB, g)),
                      Hundredths(aboveA),
                      Hundredths(aboveB),
                      aboveA && aboveB ? Hundredths(*aboveB - *aboveA) : Cell{},
                      Rank(rankA),
                      Rank(rankB),
                      rankA > 0 && rankB > 0 ? Cell::Of(rankA - rankB) : Cell{},
                      Cell::Of(n)};
        if (n > 0) {
          // T分 are in tenths, so ×10 over n gives the mean change in hundredths; the up share is
          // up × 10000 / n, and 3 up of 4 gives 7500, shown as 75.00.
          row.push_back(Hundredths(RoundHalfEven(i128(ch.sum[size_t(g)]) * 10, n)));
          row.push_back(Cell::Of(ch.up[size_t(g)]));
          row.push_back(Cell::Of(ch.down[size_t(g)]));
          row.push_back(Hundredths(RoundHalfEven(i128(ch.up[size_t(g)]) * 10000, n)));
        } else {
          // Without matched changes the mean and the share stay empty while the up and down counts
          // show 0.
          row.insert(row.end(), {Cell{}, Cell::Of(qint64(0)), Cell::Of(qint64(0)), Cell{}});
        }
        out.groups.rows.push_back(std::move(row));
      };

      if (scope == kArea) {
        // The area row is written only when the current exam has a population.
        if (cur.population > 0) addRow(0, 0, {}, {}, {});
      } else if (scope == kSchool) {
        for (size_t g = 0; g < cur.schools.keys.size(); ++g) {
          if (cur.schools.rep[g] < 0) continue;
          const QByteArray& key = cur.schools.keys[g];
          addRow(int(g), ref.schools.Find(key), key, {}, {});
        }
      } else if (scope == kClass) {
        for (size_t g = 0; g < cur.classes.keys.size(); ++g) {
          const int rep = cur.classes.rep[g];
          if (rep < 0) continue;
          const TextPair& key = cur.classes.keys[g];
          // When several class rows share a school and class, the teacher comes from the first row
          // with students.
          const QByteArray teacher =
              j >= 0 ? Bytes(pool, currentSnap.classes[size_t(rep)].teachers[size_t(j)])
                     : QByteArray();
          addRow(int(g), ref.classes.Find(key), key.first, key.second, teacher);
        }
      } else {
        const Grouping<TextPair>& groups = cur.teachers[size_t(j)];
        for (size_t g = 0; g < groups.keys.size(); ++g) {
          if (groups.rep[g] < 0) continue;
          const TextPair& key = groups.keys[g];
          // The reference teacher group is looked up in the reference's own subject order, through
          // index k.
          addRow(int(g), ref.teachers[size_t(k)].Find(key), key.first, {}, key.second);
        }
      }
    }
  }
  // The vectors are moved out only after the group rows are built, since the loops above still
  // read them.
  for (size_t c = 0; c < compared.size(); ++c) {
    out.columns.push_back({subjectName(c), std::move(refColumns[c].values),
                           std::move(curColumns[c].values), std::move(refColumns[c].ranks),
                           std::move(curColumns[c].ranks), std::move(refColumns[c].t),
                           std::move(curColumns[c].t)});
  }
  return out;
}

ResultTable StudentRows(const ExamSnapshot& current, const ProgressResult& result) {
  ResultTable out{JtbxsbDef(), {}};
  const SnapshotStudents& st = current.students;
  const TextPool& pool = current.texts;
  for (const auto& [s, r] : result.matched) {
    for (const ProgressColumn& c : result.columns) {
      // Reference values are indexed by the reference student r and current values by s; each
      // matched pair gives one row per compared column, with 总分 last.
      const qint64 rankA = c.rankBefore[size_t(r)], rankB = c.rankNow[size_t(s)];
      const qint64 tA = c.tBefore[size_t(r)], tB = c.tNow[size_t(s)];
      out.rows.push_back(
          {Cell::Text(pool, st.school[size_t(s)]), Cell::Text(pool, st.cls[size_t(s)]),
           Cell::Text(pool, st.examNo[size_t(s)]), Cell::Text(pool, st.name[size_t(s)]),
           Text(c.subject), Tenths(c.before[size_t(r)]), Tenths(c.now[size_t(s)]), Rank(rankA),
           Rank(rankB), rankA > 0 && rankB > 0 ? Cell::Of(rankA - rankB) : Cell{}, Tenths(tA),
           Tenths(tB), tA != kNoValue && tB != kNoValue ? Tenths(tB - tA) : Cell{}});
    }
  }
  return out;
}

ProgressTables CompareExams(const ExamSnapshot& current, const ExamSnapshot& reference,
                            MatchBy by) {
  ProgressResult result = ComputeProgress(current, reference, by);
  // The braced list is evaluated left to right, so StudentRows reads `result` before its groups
  // are moved out.
  return {StudentRows(current, result), std::move(result.groups), result.summary};
}

QString ProgressSummaryText(const ProgressSummary& s, MatchBy by) {
  QString text =
      QStringLiteral("进退步分析：本次考试%1人，参照考试%2人，按%3匹配%4人")
          .arg(s.currentStudents)
          .arg(s.referenceStudents)
          .arg(by == MatchBy::ExamNumber ? QStringLiteral("考号") : QStringLiteral("学校和姓名"))
          .arg(s.matched);
  // The repeated-key clause is added only when some key was held twice.
  if (s.repeatedKeys > 0) {
    text +=
        QStringLiteral("；有%1个%2重复，这些学生未参加对比")
            .arg(s.repeatedKeys)
            .arg(by == MatchBy::ExamNumber ? QStringLiteral("考号") : QStringLiteral("学校和姓名"));
  }
  return text + QStringLiteral("。");
}

}  // namespace kv
