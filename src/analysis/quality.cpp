/*
 * Computes quality indicators per subject for four scopes (the whole area, each school, each class
 * and each school-teacher pair) and each student's standard score and percentile, all in exact
 * integer arithmetic. QualityRows numbers groups by text key, sorts a subject's present scores
 * with a counting sort, and lays every group's scores out one after another in one flat array.
 * Fill therefore always receives an ascending slice. Quotients go through RoundHalfEven on 128-bit
 * integers, and square roots through HalfRootRounded, which corrects a floating estimate by exact
 * integer comparison. The standard-score pass reuses the same column and sort helpers and walks
 * runs of equal scores.
 */
#include "analysis/quality.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>

#include "analysis/band_settings.h"

namespace kv::quality {
namespace {

using i128 = __int128;

i128 Abs(i128 v) { return v < 0 ? -v : v; }

// round(sqrt(a / b) / 2), half to even, for a ≥ 0, b > 0. With f the largest whole number whose
// square times b is at most a: an even f gives f / 2; an odd f lies half-way unless the root is
// past it, and only an exact root is a tie.
long long HalfRootRounded(i128 a, i128 b) {
  // The long double root is only an estimate; the two loops settle f exactly. Examples with b = 1:
  // a = 36 gives f = 6, result 3. a = 25 gives f = 5, an exact tie at 2.5, result 2. a = 26 gives
  // f = 5 with the root above 5, so the half exceeds 2.5 and the result is 3.
  long long f = static_cast<long long>(
      std::floor(std::sqrt(static_cast<long double>(a) / static_cast<long double>(b))));
  if (f < 0) f = 0;
  while (f > 0 && i128(f) * f * b > a) --f;
  while (i128(f + 1) * (f + 1) * b <= a) ++f;
  if (f % 2 == 0) return f / 2;
  const long long k = (f - 1) / 2;
  if (i128(f) * f * b == a) return k % 2 == 0 ? k : k + 1;
  return k + 1;
}

// Text order of the store (binary, as SQLite compares UTF-8 text).
struct TextKey {
  QByteArray bytes;
  bool operator<(const TextKey& o) const { return bytes < o.bytes; }
};

// Members of each group, as offsets into one array (filled in score order).
struct Groups {
  // Group g occupies scores[start[g], start[g + 1]).
  std::vector<int> start;  // size groups + 1
  std::vector<int> scores;
  void Reset(const std::vector<int>& sizes) {
    start.assign(sizes.size() + 1, 0);
    // Sizes {2, 0, 3} give start {0, 2, 2, 5}.
    for (size_t g = 0; g < sizes.size(); ++g) start[g + 1] = start[g] + sizes[g];
    scores.assign(size_t(start.back()), 0);
  }
};

struct Lines {
  // Whole points; Fill multiplies them by 10 to compare them with scores in tenths.
  int full, excellent, good, pass, low;
};

struct Totals {
  long long sum = 0;
  long long count = 0;
};

// The values of one scope from its present scores in ascending order.
void Fill(Row& row, const int* v, int n, const Lines& lines, const Totals& area, bool isArea) {
  row.count = n;
  if (n == 0) return;
  long long s = 0;
  i128 q = 0;
  for (int i = 0; i < n; ++i) {
    s += v[i];
    q += i128(v[i]) * v[i];
  }
  row.highest = v[n - 1];
  row.lowest = v[0];
  // Scores 855 and 900 give s = 1755 and 1755 × 10 / 2 = 8775, that is 87.75.
  row.mean = RoundHalfEven(i128(s) * 10, n);
  // Population deviation in hundredths: sqrt(q·n − s²) / n is in tenths, so the scale is 10. For
  // the same scores, 3082050 − 3080025 = 2025, whose root is 45; 45 × 10 / 2 gives 225.
  row.deviation = RoundedRootOver(q * n - i128(s) * s, 10, n);
  // Both branches yield hundredths: for even n the two middle tenths are summed and then
  // multiplied by 5, e.g. 5 × 1755 = 8775.
  row.median = n % 2 ? 10LL * v[n / 2] : 5LL * (v[n / 2 - 1] + v[n / 2]);
  auto atOrAbove = [&](int line) { return n - int(std::lower_bound(v, v + n, line * 10) - v); };
  // A rate in hundredths of a per cent: 1 of 3 gives 3333.
  auto rate = [&](long long c) { return RoundHalfEven(i128(c) * 10000, n); };
  row.excellentRate = rate(atOrAbove(lines.excellent));
  row.goodRate = rate(atOrAbove(lines.good));
  row.passRate = rate(atOrAbove(lines.pass));
  // Low counts the scores strictly below the low line.
  row.lowRate = rate(n - atOrAbove(lines.low));
  // When the area's sum is 0, aboveMean stays empty; the area row itself is 0 by definition.
  if (area.sum != 0) {
    if (isArea) {
      row.aboveMean = 0;
    } else {
      // (s/n − A/C) / (A/C) × 10000 with the fractions cleared. The sign flip keeps the divisor
      // positive, as RoundHalfEven requires.
      i128 num = (i128(s) * area.count - i128(area.sum) * n) * 10000;
      i128 den = i128(area.sum) * n;
      if (den < 0) num = -num, den = -den;
      row.aboveMean = RoundHalfEven(num, den);
    }
  }
  if (lines.full > 0) {
    // Mean over full mark in hundredths: mean 87.75 of 100 gives 17550 / 200, which rounds to 88.
    row.difficulty = RoundHalfEven(i128(s) * 10, i128(n) * lines.full);
    // 27 % of n, rounded half up: n = 10 gives 3, n = 1 gives 0, and then no discrimination is
    // set.
    const int k = (27 * n + 50) / 100;
    if (k > 0) {
      long long top = 0, bottom = 0;
      for (int i = 0; i < k; ++i) {
        bottom += v[i];
        top += v[n - 1 - i];
      }
      row.discrimination = RoundHalfEven(i128(top - bottom) * 10, i128(k) * lines.full);
    }
  }
}

// The scores of one subject in student order: one pass over the students, so that the sorting
// and the runs of equal scores read a flat array instead of each student's own.
std::vector<int> ScoreColumn(const Exam& exam, size_t subject) {
  std::vector<int> column(exam.students.size());
  for (size_t i = 0; i < column.size(); ++i) column[i] = exam.students[i].tenths[subject];
  return column;
}

// Student indices with a score, ascending by score (counting sort, stable).
std::vector<int> SortedByScore(const std::vector<int>& column) {
  // When every score is absent, lo stays above hi and the result is empty.
  int lo = INT_MAX, hi = INT_MIN;
  for (const int x : column) {
    if (x == kAbsent) continue;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  std::vector<int> order;
  if (lo > hi) return order;
  std::vector<int> count(size_t(hi - lo) + 2, 0);
  for (const int x : column) {
    if (x != kAbsent) ++count[size_t(x - lo) + 1];
  }
  // After the prefix sums, count[x − lo] is the first output slot for value x. Visiting students
  // in index order keeps ties stable: {900, absent, 855, 900} gives {2, 0, 3}.
  for (size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
  order.resize(size_t(count.back()));
  for (size_t i = 0; i < column.size(); ++i) {
    const int x = column[i];
    if (x != kAbsent) order[size_t(count[size_t(x - lo)]++)] = int(i);
  }
  return order;
}

// Numbers groups by their keys in text order; returns each key's group number.
template <class Key>
std::vector<int> Number(const std::vector<Key>& keys, int* groupCount) {
  // std::map orders the keys, so group numbers follow byte order, and duplicate keys share one
  // number.
  std::map<Key, int> ids;
  for (const Key& k : keys) ids.emplace(k, 0);
  int next = 0;
  for (auto& [k, id] : ids) id = next++;
  *groupCount = next;
  std::vector<int> out;
  out.reserve(keys.size());
  for (const Key& k : keys) out.push_back(ids[k]);
  return out;
}

}  // namespace

long long RoundHalfEven(i128 num, i128 den) {
  const bool negative = num < 0;
  const i128 a = Abs(num);
  // The magnitude is rounded, and then the sign is put back: 5/2 gives 2, 7/2 gives 4 and −5/2
  // gives −2.
  i128 q = a / den;
  const i128 r = a % den;
  if (2 * r > den || (2 * r == den && q % 2 == 1)) ++q;
  return static_cast<long long>(negative ? -q : q);
}

long long RoundedRootOver(i128 radicand, long long scale, long long den) {
  // round(sqrt(4·scale²·radicand / den²) / 2) equals the rounded value of scale·sqrt(radicand) /
  // den.
  return HalfRootRounded(4 * i128(scale) * scale * radicand, i128(den) * den);
}

long long RoundedOverRoot(i128 numerator, long long scale, i128 radicand) {
  // Squaring 2·|numerator|·scale lets HalfRootRounded round |numerator|·scale / sqrt(radicand);
  // the sign is reapplied afterwards.
  const i128 a = Abs(numerator) * scale * 2;
  const long long v = HalfRootRounded(a * a, radicand);
  return numerator < 0 ? -v : v;
}

int Line(int coefficient, int fullMark) { return BandBoundary(coefficient, fullMark); }

std::vector<Row> QualityRows(const Exam& exam, const Coefficients& coefficients) {
  const size_t nClasses = exam.classes.size();
  // Only classes with students form groups.
  std::vector<char> used(nClasses, 0);
  // A class counts as used once any student points at it, even with no score; classIndex must
  // index exam.classes.
  for (const Student& st : exam.students) used[size_t(st.classIndex)] = 1;

  std::vector<TextKey> schoolKeys;
  std::vector<std::pair<TextKey, TextKey>> classKeys;
  for (const Class& c : exam.classes) {
    // Keys are UTF-8 bytes, so the group order matches the store's binary text order.
    schoolKeys.push_back({c.school.toUtf8()});
    classKeys.push_back({{c.school.toUtf8()}, {c.cls.toUtf8()}});
  }
  int schoolCount = 0, classCount = 0;
  std::vector<int> schoolOf = Number(schoolKeys, &schoolCount);
  // Classes of one key (duplicates of the class list) share one group.
  std::vector<int> classGroupOf = Number(classKeys, &classCount);
  // The first used class of each group supplies the labels of its row; a group with no used class
  // produces no row.
  std::vector<int> classRep(size_t(classCount), -1);
  for (size_t c = 0; c < nClasses; ++c) {
    if (used[c] && classRep[size_t(classGroupOf[c])] < 0)
      classRep[size_t(classGroupOf[c])] = int(c);
  }
  std::vector<int> schoolRep(size_t(schoolCount), -1);
  for (size_t c = 0; c < nClasses; ++c) {
    if (used[c] && schoolRep[size_t(schoolOf[c])] < 0) schoolRep[size_t(schoolOf[c])] = int(c);
  }

  std::vector<Row> area, schools, classes, teachers;
  Groups g;
  for (size_t j = 0; j < exam.subjects.size(); ++j) {
    const Subject& subject = exam.subjects[j];
    const Lines lines{subject.fullMark, subject.excellent,
                      Line(coefficients.good, subject.fullMark), subject.pass,
                      Line(coefficients.low, subject.fullMark)};
    // Teacher groups of this subject: school and teacher (no teacher counts as an empty name).
    std::vector<std::pair<TextKey, TextKey>> teacherKeys;
    for (size_t c = 0; c < nClasses; ++c)
      teacherKeys.push_back({schoolKeys[c], {exam.classes[c].teachers.value(int(j)).toUtf8()}});
    int teacherCount = 0;
    std::vector<int> teacherOf = Number(teacherKeys, &teacherCount);
    std::vector<int> teacherRep(size_t(teacherCount), -1);
    for (size_t c = 0; c < nClasses; ++c) {
      if (used[c] && teacherRep[size_t(teacherOf[c])] < 0)
        teacherRep[size_t(teacherOf[c])] = int(c);
    }

    // Groups laid out one after another: area, schools, classes, teachers.
    const int schoolBase = 1, classBase = schoolBase + schoolCount,
              teacherBase = classBase + classCount, total = teacherBase + teacherCount;
    auto groupsOf = [&](int classIndex, int out[4]) {
      out[0] = 0;
      out[1] = schoolBase + schoolOf[size_t(classIndex)];
      out[2] = classBase + classGroupOf[size_t(classIndex)];
      out[3] = teacherBase + teacherOf[size_t(classIndex)];
    };
    const std::vector<int> column = ScoreColumn(exam, j);
    const std::vector<int> order = SortedByScore(column);
    std::vector<int> sizes(size_t(total), 0);
    int ids[4];
    // Two passes: first count each group's size, then place each score. Because `order` is
    // ascending, every group's slice ends up ascending.
    for (int i : order) {
      groupsOf(exam.students[size_t(i)].classIndex, ids);
      for (int id : ids) ++sizes[size_t(id)];
    }
    g.Reset(sizes);
    // A write cursor per group, starting at its slice's first slot.
    std::vector<int> at(g.start.begin(), g.start.end() - 1);
    for (int i : order) {
      groupsOf(exam.students[size_t(i)].classIndex, ids);
      for (int id : ids) g.scores[size_t(at[size_t(id)]++)] = column[size_t(i)];
    }
    auto values = [&](int group) { return g.scores.data() + g.start[size_t(group)]; };
    auto size = [&](int group) { return g.start[size_t(group) + 1] - g.start[size_t(group)]; };

    Totals areaTotals;
    areaTotals.count = size(0);
    for (int i = 0; i < size(0); ++i) areaTotals.sum += values(0)[i];

    // The area row is written whenever there are students, even if none has a score; its count is
    // then 0 and its other values stay empty.
    if (!exam.students.empty()) {
      Row r;
      r.scope = QStringLiteral("全片");
      r.subject = subject.name;
      Fill(r, values(0), size(0), lines, areaTotals, true);
      area.push_back(std::move(r));
    }
    for (int s = 0; s < schoolCount; ++s) {
      if (schoolRep[size_t(s)] < 0) continue;
      Row r;
      r.scope = QStringLiteral("学校");
      r.school = exam.classes[size_t(schoolRep[size_t(s)])].school;
      r.subject = subject.name;
      Fill(r, values(schoolBase + s), size(schoolBase + s), lines, areaTotals, false);
      schools.push_back(std::move(r));
    }
    for (int c = 0; c < classCount; ++c) {
      if (classRep[size_t(c)] < 0) continue;
      const Class& cl = exam.classes[size_t(classRep[size_t(c)])];
      Row r;
      r.scope = QStringLiteral("班级");
      r.school = cl.school;
      r.cls = cl.cls;
      // The teacher comes from the representative class; other classes sharing the (学校, 班级) key
      // may list someone else.
      r.teacher = cl.teachers.value(int(j));
      r.subject = subject.name;
      Fill(r, values(classBase + c), size(classBase + c), lines, areaTotals, false);
      classes.push_back(std::move(r));
    }
    for (int t = 0; t < teacherCount; ++t) {
      if (teacherRep[size_t(t)] < 0) continue;
      const Class& cl = exam.classes[size_t(teacherRep[size_t(t)])];
      Row r;
      r.scope = QStringLiteral("教师");
      r.school = cl.school;
      r.teacher = cl.teachers.value(int(j));
      r.subject = subject.name;
      Fill(r, values(teacherBase + t), size(teacherBase + t), lines, areaTotals, false);
      teachers.push_back(std::move(r));
    }
  }
  std::vector<Row> rows;
  rows.reserve(area.size() + schools.size() + classes.size() + teachers.size());
  // Appending the parts in this order gives scope order, each part already in subject order and
  // then key order.
  for (auto* part : {&area, &schools, &classes, &teachers})
    std::move(part->begin(), part->end(), std::back_inserter(rows));
  return rows;
}

StandardScoreColumns StudentStandardScoreColumns(const Exam& exam) {
  const size_t nSubjects = exam.subjects.size();
  StandardScoreColumns out;
  out.students = exam.students.size();
  out.standard.assign(nSubjects * out.students, StandardScoreColumns::kNone);
  out.percentile.assign(nSubjects * out.students, StandardScoreColumns::kNone);
  for (size_t j = 0; j < nSubjects; ++j) {
    int32_t* standardOf = out.standard.data() + j * out.students;
    int32_t* percentileOf = out.percentile.data() + j * out.students;
    const std::vector<int> column = ScoreColumn(exam, j);
    const std::vector<int> order = SortedByScore(column);
    const long long n = static_cast<long long>(order.size());
    // A subject without scores leaves kNone for every student.
    if (n == 0) continue;
    long long s = 0;
    i128 q = 0;
    for (int i : order) {
      const int x = column[size_t(i)];
      s += x;
      q += i128(x) * x;
    }
    // d is n² times the variance in tenths squared; it is 0 when all scores are equal, and the
    // standard score is then empty.
    const i128 d = q * n - i128(s) * s;
    // Runs of equal scores: below = students before the run, equal = its length.
    size_t i = 0;
    while (i < order.size()) {
      const int x = column[size_t(order[i])];
      size_t e = i;
      while (e < order.size() && column[size_t(order[e])] == x) ++e;
      // Midpoint rank in tenths of a per cent: (below + equal/2) / n. With scores 700, 800, 800
      // and 900, the 800 run has i = 1 and e = 3, giving 4000 / 8 = 500.
      const auto percentile = int32_t(RoundHalfEven(i128(2 * i + (e - i)) * 1000, i128(2) * n));
      const int32_t standard =
          d == 0 ? StandardScoreColumns::kNone : int32_t(RoundedOverRoot(i128(x) * n - s, 100, d));
      for (size_t k = i; k < e; ++k) {
        percentileOf[order[k]] = percentile;
        standardOf[order[k]] = standard;
      }
      i = e;
    }
  }
  return out;
}

std::vector<StudentValues> StudentStandardScores(const Exam& exam) {
  const StandardScoreColumns columns = StudentStandardScoreColumns(exam);
  const size_t nSubjects = exam.subjects.size();
  // The flat columns are turned back into per-student vectors, and kNone becomes an empty Fixed.
  auto fixed = [](int32_t v) { return v == StandardScoreColumns::kNone ? Fixed() : Fixed(v); };
  std::vector<StudentValues> out(columns.students);
  for (size_t i = 0; i < out.size(); ++i) {
    for (size_t j = 0; j < nSubjects; ++j) {
      out[i].standard.push_back(fixed(columns.standard[j * columns.students + i]));
      out[i].percentile.push_back(fixed(columns.percentile[j * columns.students + i]));
    }
  }
  return out;
}

}  // namespace kv::quality
