/*
 * Tests the pure quality computation: QualityRows turns an Exam (subjects with full, excellent and
 * pass marks, classes with one teacher per subject, students with scores in tenths) into one Row
 * per area, school, class and teacher scope and subject. StudentStandardScores gives each student
 * a standard score and a percentile per subject, and the rounding helpers work on exact integers.
 * Results are optional fixed-point integers, which Text formats. Hand-checked cases come first,
 * then edge cases, then a randomised run compared with CheckScope, a second exact-integer
 * computation written from the definitions.
 */
#include "analysis/quality.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace kv::quality {
namespace {

// Short name for the absent-score marker in the tenths lists below.
constexpr int A = kAbsent;

// Formats an optional fixed-point integer with 1 or 2 decimals, or empty text when there is no
// value; the sign is written apart from the magnitude, so -5 at 2 decimals gives a = 5, 5 / 100 =
// 0 and 5 % 100 padded to "05": "-0.05".
QString Text(const Fixed& v, int decimals) {
  if (!v) return QString();
  const long long scale = decimals == 1 ? 10 : 100;
  const long long a = *v < 0 ? -*v : *v;
  return QStringLiteral("%1%2.%3")
      .arg(*v < 0 ? "-" : "")
      .arg(a / scale)
      .arg(a % scale, decimals, 10, QLatin1Char('0'));
}

// Puts a Row in the order of the stored table's columns; highest and lowest carry one decimal
// (tenths), every other figure two (hundredths).
QStringList Texts(const Row& r) {
  return {r.scope,
          r.school,
          r.cls,
          r.teacher,
          r.subject,
          QString::number(r.count),
          Text(r.highest, 1),
          Text(r.lowest, 1),
          Text(r.mean, 2),
          Text(r.deviation, 2),
          Text(r.median, 2),
          Text(r.excellentRate, 2),
          Text(r.goodRate, 2),
          Text(r.passRate, 2),
          Text(r.lowRate, 2),
          Text(r.aboveMean, 2),
          Text(r.difficulty, 2),
          Text(r.discrimination, 2)};
}

// 数学 (100; 80, 60) and 语文 (55; 44, 33) in four classes; 二中 2班 has no 数学 score at all.
Exam SmallExam() {
  // The same exam as the store-based test, with scores in tenths (900 is 90.0) and each student
  // holding a class index into classes.
  Exam e;
  e.subjects = {{"数学", 100, 80, 60}, {"语文", 55, 44, 33}};
  e.classes = {{"一中", "1班", {"张", "赵"}},
               {"一中", "2班", {"张", "钱"}},
               {"二中", "1班", {"李", "孙"}},
               {"二中", "2班", {"王", "孙"}}};
  // The first number is the class index, the list the tenths per subject in the order of subjects.
  e.students = {{0, {900, 500}}, {0, {855, 385}},  {0, {700, 220}}, {1, {600, 380}},
                {1, {395, A}},   {2, {1000, 215}}, {3, {A, 300}},   {3, {A, 550}}};
  return e;
}

// Line rounds coefficient × full / 100 half to even: 70% of 55 = 38.5 gives 38, 30% = 16.5 gives
// 16, 90% of 5 = 4.5 gives 4, and 10% of 5 = 0.5 gives 0.
TEST(QualityLines, RoundHalfToEvenOnTheFullMark) {
  struct Case {
    int coefficient, full, line;
  };
  for (const Case& c : {Case{70, 55, 38}, Case{40, 55, 22}, Case{75, 55, 41}, Case{30, 55, 16},
                        Case{70, 150, 105}, Case{90, 5, 4}, Case{10, 5, 0}}) {
    SCOPED_TRACE(testing::Message() << c.coefficient << "% of " << c.full);
    EXPECT_EQ(Line(c.coefficient, c.full), c.line);
  }
}

TEST(QualityRowsTest, EveryScopeOfTheSmallExam) {
  const std::vector<Row> rows = QualityRows(SmallExam(), {});
  QList<QStringList> got;
  for (const Row& r : rows) got << Texts(r);
  // Hand-checked: 数学 area 445/6 = 74.1666…; 语文 good line 38.5 → 38 (38 counts as good),
  // low line 22 (22 is not low, 21.5 is); 区分度 is empty where k = 0 (one score).
  const QList<QStringList> want = {
      {"全片", "", "", "", "数学", "6", "100.0", "39.5", "74.17", "20.27", "77.75", "50.00",
       "66.67", "83.33", "16.67", "0.00", "0.74", "0.45"},
      {"全片", "", "", "", "语文", "7", "55.0", "21.5", "36.43", "12.00", "38.00", "28.57", "57.14",
       "57.14", "14.29", "0.00", "0.66", "0.56"},
      {"学校", "一中", "", "", "数学", "5", "90.0", "39.5", "69.00", "18.25", "70.00", "40.00",
       "60.00", "80.00", "20.00", "-6.97", "0.69", "0.50"},
      {"学校", "二中", "", "", "数学", "1", "100.0", "100.0", "100.00", "0.00", "100.00", "100.00",
       "100.00", "100.00", "0.00", "34.83", "1.00", ""},
      {"学校", "一中", "", "", "语文", "4", "50.0", "22.0", "37.12", "9.96", "38.25", "25.00",
       "75.00", "75.00", "0.00", "1.91", "0.68", "0.51"},
      {"学校", "二中", "", "", "语文", "3", "55.0", "21.5", "35.50", "14.22", "30.00", "33.33",
       "33.33", "33.33", "33.33", "-2.55", "0.65", "0.61"},
      {"班级", "一中", "1班", "张", "数学", "3", "90.0", "70.0", "81.83", "8.57", "85.50", "66.67",
       "100.00", "100.00", "0.00", "10.34", "0.82", "0.20"},
      {"班级", "一中", "2班", "张", "数学", "2", "60.0", "39.5", "49.75", "10.25", "49.75", "0.00",
       "0.00", "50.00", "50.00", "-32.92", "0.50", "0.20"},
      {"班级", "二中", "1班", "李", "数学", "1", "100.0", "100.0", "100.00", "0.00", "100.00",
       "100.00", "100.00", "100.00", "0.00", "34.83", "1.00", ""},
      {"班级", "二中", "2班", "王", "数学", "0", "", "", "", "", "", "", "", "", "", "", "", ""},
      {"班级", "一中", "1班", "赵", "语文", "3", "50.0", "22.0", "36.83", "11.49", "38.50", "33.33",
       "66.67", "66.67", "0.00", "1.11", "0.67", "0.51"},
      {"班级", "一中", "2班", "钱", "语文", "1", "38.0", "38.0", "38.00", "0.00", "38.00", "0.00",
       "100.00", "100.00", "0.00", "4.31", "0.69", ""},
      {"班级", "二中", "1班", "孙", "语文", "1", "21.5", "21.5", "21.50", "0.00", "21.50", "0.00",
       "0.00", "0.00", "100.00", "-40.98", "0.39", ""},
      {"班级", "二中", "2班", "孙", "语文", "2", "55.0", "30.0", "42.50", "12.50", "42.50", "50.00",
       "50.00", "50.00", "0.00", "16.67", "0.77", "0.45"},
      {"教师", "一中", "", "张", "数学", "5", "90.0", "39.5", "69.00", "18.25", "70.00", "40.00",
       "60.00", "80.00", "20.00", "-6.97", "0.69", "0.50"},
      {"教师", "二中", "", "李", "数学", "1", "100.0", "100.0", "100.00", "0.00", "100.00",
       "100.00", "100.00", "100.00", "0.00", "34.83", "1.00", ""},
      {"教师", "二中", "", "王", "数学", "0", "", "", "", "", "", "", "", "", "", "", "", ""},
      {"教师", "一中", "", "赵", "语文", "3", "50.0", "22.0", "36.83", "11.49", "38.50", "33.33",
       "66.67", "66.67", "0.00", "1.11", "0.67", "0.51"},
      {"教师", "一中", "", "钱", "语文", "1", "38.0", "38.0", "38.00", "0.00", "38.00", "0.00",
       "100.00", "100.00", "0.00", "4.31", "0.69", ""},
      {"教师", "二中", "", "孙", "语文", "3", "55.0", "21.5", "35.50", "14.22", "30.00", "33.33",
       "33.33", "33.33", "33.33", "-2.55", "0.65", "0.61"},
  };
  // Checked row by row, so a failure names the row instead of dumping both lists.
  ASSERT_EQ(got.size(), want.size());
  for (int i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "row " << i;
}

TEST(QualityRowsTest, OtherCoefficientsMoveTheGoodAndLowLines) {
  // 75% of 55 = 41.25 → 41; 30% of 55 = 16.5 → 16.
  Exam e;
  e.subjects = {{"语文", 55, 44, 33}};
  e.classes = {{"一中", "1班", {"赵"}}};
  // The lines are 41 and 16: only 410 reaches 41.0, so 1 of 4 is good (25%); 160 is not below 16,
  // so none is low.
  e.students = {{0, {410}}, {0, {409}}, {0, {165}}, {0, {160}}};
  const Row area = QualityRows(e, {75, 30}).front();
  EXPECT_EQ(Text(area.goodRate, 2), "25.00");
  EXPECT_EQ(Text(area.lowRate, 2), "0.00");
  e.students.push_back({0, {159}});
  // 159 falls below 16.0: 1 of 5 is low, 20%.
  EXPECT_EQ(Text(QualityRows(e, {75, 30}).front().lowRate, 2), "20.00");
}

// One class, one subject of 100: the area row of these scores.
Row AreaOf(const std::vector<int>& tenths) {
  // One class and a full mark of 100, with excellent and pass marks 80 and 60; front() is the area
  // row.
  Exam e;
  e.subjects = {{"数学", 100, 80, 60}};
  e.classes = {{"一中", "1班", {"张"}}};
  for (int t : tenths) e.students.push_back({0, {t}});
  return QualityRows(e, {}).front();
}

// Discrimination takes k = round(27% of n) top and bottom scores, (top sum − bottom sum) / (k ×
// full mark). For {70, 10, 30}: k = (81 + 50) / 100 = 1, so (70 − 10) / 100 = 0.60. For the ten
// scores: (90 + 80 + 70 − 0 − 10 − 20) / 300 = 0.70.
TEST(QualityRowsTest, MedianMeanAndDiscriminationCases) {
  struct Case {
    const char* what;
    std::vector<int> tenths;
    QString mean, median, discrimination;
  };
  const std::vector<Case> cases = {
      {"odd count", {700, 100, 300}, "36.67", "30.00", "0.60"},
      {"even count", {400, 100, 300, 200}, "25.00", "25.00", "0.30"},
      {"one score: k = 0", {555}, "55.50", "55.50", ""},
      {"two scores: k = 1", {500, 905}, "70.25", "70.25", "0.40"},
      // k = 1 and the bottom cut falls inside a tie of three 60s.
      {"ties at the cut", {600, 600, 600, 700}, "62.50", "60.00", "0.10"},
      // ten scores: k = ⌊320/100⌋ = 3
      {"k = 3", {0, 100, 200, 300, 400, 500, 600, 700, 800, 900}, "45.00", "45.00", "0.70"},
      // 2403 / 40 = 60.075 exactly: half to even gives 60.08 (the double 60.075 lies below).
      {"mean half to even", {600, 600, 601, 602}, "60.08", "60.05", "0.00"},
      // 2401 / 40 = 60.025 → 60.02
      {"mean half to even, down", {600, 600, 600, 601}, "60.02", "60.00", "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Row r = AreaOf(c.tenths);
    EXPECT_EQ(Text(r.mean, 2), c.mean);
    EXPECT_EQ(Text(r.median, 2), c.median);
    EXPECT_EQ(Text(r.discrimination, 2), c.discrimination);
  }
}

TEST(QualityRowsTest, AScopeWithOnlyAbsentScoresHasOnlyItsCount) {
  // With only absent scores the scope keeps its row, with count 0 and every statistic empty.
  const Row r = AreaOf({A, A});
  EXPECT_EQ(Texts(r), (QStringList{"全片", "", "", "", "数学", "0", "", "", "", "", "", "", "", "",
                                   "", "", "", ""}));
}

// The above-mean rate divides by the area mean, so with a zero area mean no row has it, the area
// row included.
TEST(QualityRowsTest, AboveMeanIsEmptyWhenTheAreaMeanIsZero) {
  Exam e;
  e.subjects = {{"数学", 100, 80, 60}};
  e.classes = {{"一中", "1班", {"张"}}, {"二中", "1班", {"李"}}};
  e.students = {{0, {0}}, {1, {0}}};
  for (const Row& r : QualityRows(e, {})) EXPECT_FALSE(r.aboveMean) << r.scope.toStdString();
}

TEST(QualityStandardScores, StandardScoresAndPercentilesWithTies) {
  Exam e;
  e.subjects = {{"数学", 100, 80, 60}};
  e.classes = {{"一中", "1班", {"张"}}};
  // Mean 60, deviation √50 = 7.0710…; the two 60s share their percentile.
  for (int t : {500, 600, 600, 700, A}) e.students.push_back({0, {t}});
  const auto v = StudentStandardScores(e);
  QStringList standard, percentile;
  for (const auto& s : v) {
    standard << Text(s.standard[0], 2);
    percentile << Text(s.percentile[0], 1);
  }
  EXPECT_EQ(standard, (QStringList{"-1.41", "0.00", "0.00", "1.41", ""}));
  EXPECT_EQ(percentile, (QStringList{"12.5", "50.0", "50.0", "87.5", ""}));

  // One score of eight below all others: (0 + ½) / 8 = 6.25 % → 6.2 (half to even).
  e.students.clear();
  e.students.push_back({0, {100}});
  for (int i = 0; i < 7; ++i) e.students.push_back({0, {900}});
  EXPECT_EQ(Text(StudentStandardScores(e)[0].percentile[0], 1), "6.2");
  // Everyone equal: no deviation, so no standard score.
  e.students = {{0, {800}}, {0, {800}}};
  // Two equal scores: below 0, equal 2 gives (0 + 1) / 2 = 50%.
  EXPECT_FALSE(StudentStandardScores(e)[0].standard[0]);
  EXPECT_EQ(Text(StudentStandardScores(e)[0].percentile[0], 1), "50.0");
}

TEST(QualityRounding, SquareRootsRoundOnTheExactValue) {
  // √(x) × scale / den, half to even; the ties are exact squares.
  EXPECT_EQ(RoundedRootOver(25, 1, 2), 2);     // 2.5 → 2
  EXPECT_EQ(RoundedRootOver(49, 1, 2), 4);     // 3.5 → 4
  EXPECT_EQ(RoundedRootOver(2, 100, 1), 141);  // 1.41421…
  EXPECT_EQ(RoundedRootOver(0, 100, 7), 0);
  // RoundedOverRoot is n × scale / √x, half to even: −5 / √4 = −2.5 gives −2.
  EXPECT_EQ(RoundedOverRoot(-5, 1, 4), -2);   // -2.5 → -2
  EXPECT_EQ(RoundedOverRoot(7, 1, 4), 4);     // 3.5 → 4
  EXPECT_EQ(RoundedOverRoot(1, 100, 3), 58);  // 0.57735…
  // Negative halves also go to even: −2.5 gives −2, 3.5 gives 4.
  EXPECT_EQ(RoundHalfEven(-25, 10), -2);
  EXPECT_EQ(RoundHalfEven(35, 10), 4);
}

// ---- A second computation, written independently: plain sorting per scope, fractions rounded
// by comparing twice the remainder, the deviation by a long double root checked against ties.

using Big = __int128;

// Works for any signs: the sign moves onto num, the quotient is made a floor, and twice the
// remainder decides. Round(−25, 10): q = −2, rem = −5, so q = −3, rem = 5; 10 == 10 and q is odd,
// so −2.
long long Round(Big num, Big den) {
  if (den < 0) num = -num, den = -den;
  Big q = num / den, rem = num % den;
  if (rem < 0) q -= 1, rem += den;  // floor
  if (rem * 2 > den || (rem * 2 == den && (q & 1))) q += 1;
  return static_cast<long long>(q);
}

// Nearest hundredth of √(num/den); nullopt when the exact value is too close to a half to tell.
std::optional<long long> RootHundredths(Big num, Big den) {
  // Rounds through long double and gives up within 1e-9 of a half, where llround (half away from
  // zero) could disagree with half to even; callers then skip the check.
  const long double x = std::sqrt(static_cast<long double>(num) / static_cast<long double>(den));
  const long double h = x * 100;
  const long double frac = h - std::floor(h);
  if (std::fabs(frac - 0.5L) < 1e-9L) return std::nullopt;
  return static_cast<long long>(std::llround(h));
}

// v arrives by value, so sorting it leaves the caller's scope lists as they were; every figure is
// compared in the Row's own units (tenths or hundredths).
void CheckScope(const Row& r, std::vector<int> v, const Subject& s, const Coefficients& c,
                long long areaSum, long long areaN) {
  std::sort(v.begin(), v.end());
  const long long n = static_cast<long long>(v.size());
  ASSERT_EQ(r.count, n);
  if (n == 0) {
    // An empty scope carries its count and nothing else.
    EXPECT_FALSE(r.mean || r.highest || r.deviation || r.aboveMean || r.discrimination);
    return;
  }
  long long sum = 0;
  for (int x : v) sum += x;
  EXPECT_EQ(*r.highest, v.back());
  EXPECT_EQ(*r.lowest, v.front());
  // sum is in tenths, so sum × 10 / n is the mean in hundredths: 4450 × 10 / 6 = 7416.7, rounded
  // 7417 = 74.17.
  EXPECT_EQ(*r.mean, Round(Big(sum) * 10, n));
  Big var = 0;  // n² × variance, in tenths²
  // Each term is n² (x − mean)², so the total stays an exact integer with no division.
  for (int x : v) var += (Big(x) * n - sum) * (Big(x) * n - sum);
  // deviation (points) = √(var / n³) / 10, so in hundredths 100 × √(var / (100 n³))
  if (auto sd = RootHundredths(var, Big(n) * n * n * 100)) {
    EXPECT_EQ(*r.deviation, *sd);
  }
  // Twice the median in tenths, so × 5 gives hundredths: 700 and 855 give 1555 × 5 = 7775 = 77.75.
  const Big twice = n % 2 ? Big(v[n / 2]) * 2 : Big(v[n / 2 - 1]) + v[n / 2];
  EXPECT_EQ(*r.median, static_cast<long long>(twice * 5));
  auto count = [&](auto pred) { return std::count_if(v.begin(), v.end(), pred); };
  // The good and low lines are whole marks, rounded half to even like Line, so scores compare
  // against line × 10.
  const int good = int(Round(Big(c.good) * s.fullMark, 100));
  const int low = int(Round(Big(c.low) * s.fullMark, 100));
  // Rates are in hundredths of a percent: 3 of 6 gives 30000 / 6 = 5000 = 50.00.
  EXPECT_EQ(*r.excellentRate,
            Round(count([&](int x) { return x >= s.excellent * 10; }) * 10000, n));
  EXPECT_EQ(*r.goodRate, Round(count([&](int x) { return x >= good * 10; }) * 10000, n));
  EXPECT_EQ(*r.passRate, Round(count([&](int x) { return x >= s.pass * 10; }) * 10000, n));
  // Low is strictly below the line; the other rates count scores at or above theirs.
  EXPECT_EQ(*r.lowRate, Round(count([&](int x) { return x < low * 10; }) * 10000, n));
  if (areaSum == 0) {
    EXPECT_FALSE(r.aboveMean);
  } else if (r.scope == QStringLiteral("全片")) {
    EXPECT_EQ(*r.aboveMean, 0);
  } else {
    // (sum/n − areaSum/areaN) / (areaSum/areaN) × 100, in hundredths
    EXPECT_EQ(*r.aboveMean, Round((Big(sum) * areaN - Big(areaSum) * n) * 10000, Big(areaSum) * n));
  }
  // Mean over full mark in hundredths: 4450 × 10 / (6 × 100) = 74.2, rounded 74 = 0.74.
  EXPECT_EQ(*r.difficulty, Round(Big(sum) * 10, Big(n) * s.fullMark));
  // 27% of n rounded half up: n = 1 gives 0, n = 2 gives 1.
  const long long k = (27 * n + 50) / 100;
  if (k == 0) {
    EXPECT_FALSE(r.discrimination);
  } else {
    long long top = 0, bottom = 0;
    for (long long i = 0; i < k; ++i) top += v[n - 1 - i], bottom += v[i];
    EXPECT_EQ(*r.discrimination, Round(Big(top - bottom) * 10, Big(k) * s.fullMark));
  }
}

TEST(QualityRandomised, AgreesWithASecondComputation) {
  // A fixed seed keeps the six rounds reproducible.
  QRandomGenerator rng(20261213);
  for (int round = 0; round < 6; ++round) {
    Exam e;
    e.subjects = {{"语文", 120, 96, 72}, {"数学", 55, 44, 33}, {"英语", 100, 85, 60}};
    const int schools = 1 + rng.bounded(4);
    for (int s = 0; s < schools; ++s) {
      const int classes = 1 + rng.bounded(4);
      for (int c = 0; c < classes; ++c) {
        QStringList teachers;
        // Few teachers, so that one teaches several classes of a school.
        for (int j = 0; j < 3; ++j) teachers << QStringLiteral("师%1").arg(rng.bounded(3));
        e.classes.push_back(
            {QStringLiteral("校%1").arg(s), QStringLiteral("%1班").arg(c), teachers});
      }
    }
    const int students = 1 + rng.bounded(300);
    for (int i = 0; i < students; ++i) {
      Student st{int(rng.bounded(int(e.classes.size()))), {}};
      for (const Subject& s : e.subjects) {
        // Coarse scores make ties; some are absent.
        const int x = rng.bounded(10) == 0 ? A
                      : rng.bounded(2)     ? int(rng.bounded(s.fullMark + 1)) * 10
                                           : int(rng.bounded(s.fullMark * 10 + 1));
        st.tenths.push_back(x);
      }
      e.students.push_back(st);
    }
    // Good between 50 and 89 and low between 10 and 49, so the good line always lies above the low
    // one.
    const Coefficients c{int(50 + rng.bounded(40)), int(10 + rng.bounded(40))};
    const std::vector<Row> rows = QualityRows(e, c);

    // Scores of each scope by its key, kept apart per subject.
    using Key = std::tuple<QString, QString, QString, QString, QString>;
    // operator[] creates a key for every scope a student belongs to, even with an absent score,
    // matching the count-0 rows QualityRows writes.
    std::map<Key, std::vector<int>> scopes;
    std::vector<long long> areaSum(e.subjects.size()), areaN(e.subjects.size());
    for (const Student& st : e.students) {
      const Class& cl = e.classes[size_t(st.classIndex)];
      for (size_t j = 0; j < e.subjects.size(); ++j) {
        const QString& subject = e.subjects[j].name;
        const QString& t = cl.teachers[int(j)];
        const std::vector<Key> keys = {{"全片", "", "", "", subject},
                                       {"学校", cl.school, "", "", subject},
                                       {"班级", cl.school, cl.cls, t, subject},
                                       {"教师", cl.school, "", t, subject}};
        for (const Key& k : keys) {
          auto& v = scopes[k];
          if (st.tenths[j] != A) v.push_back(st.tenths[j]);
        }
        // Area totals per subject, needed by the above-mean check.
        if (st.tenths[j] != A) areaSum[j] += st.tenths[j], ++areaN[j];
      }
    }
    // Equal sizes plus every row found among the keys means no scope is missing or repeated.
    ASSERT_EQ(rows.size(), scopes.size());
    for (const Row& r : rows) {
      const Key key{r.scope, r.school, r.cls, r.teacher, r.subject};
      ASSERT_TRUE(scopes.count(key)) << r.scope.toStdString() << r.school.toStdString();
      size_t j = 0;
      while (e.subjects[j].name != r.subject) ++j;
      SCOPED_TRACE(testing::Message() << "round " << round << " " << r.scope.toStdString() << " "
                                      << r.school.toStdString() << r.cls.toStdString());
      CheckScope(r, scopes[key], e.subjects[j], c, areaSum[j], areaN[j]);
    }

    // Per student: the standard score by long double (away from ties), the percentile exactly.
    const auto values = StudentStandardScores(e);
    for (size_t j = 0; j < e.subjects.size(); ++j) {
      std::vector<int> all;
      for (const Student& st : e.students)
        if (st.tenths[j] != A) all.push_back(st.tenths[j]);
      const long double n = all.size(), mean = areaSum[j] / n;
      long double var = 0;
      for (int x : all) var += (x - mean) * (x - mean);
      const long double sd = std::sqrt(var / n);
      for (size_t i = 0; i < e.students.size(); ++i) {
        const int x = e.students[i].tenths[j];
        if (x == A) {
          EXPECT_FALSE(values[i].standard[j] || values[i].percentile[j]);
          continue;
        }
        const long long below = std::count_if(all.begin(), all.end(), [&](int y) { return y < x; });
        const long long equal = std::count(all.begin(), all.end(), x);
        // (below + equal / 2) / n × 1000 in tenths of a percent, kept exact by doubling numerator
        // and denominator.
        EXPECT_EQ(*values[i].percentile[j],
                  Round(Big(2 * below + equal) * 1000, Big(2) * all.size()));
        if (sd == 0) {
          EXPECT_FALSE(values[i].standard[j]);
        } else {
          const long double h = (x - mean) / sd * 100;
          // Skips values within 1e-6 of a half, where the long double result cannot settle the
          // rounding.
          if (std::fabs(h - std::floor(h) - 0.5L) > 1e-6L) {
            EXPECT_EQ(*values[i].standard[j], std::llround(h));
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kv::quality
