/*
 * Checks the data behind the charts: Summarize's five-number summary, BandsFor and BandIndex score
 * bands, and the round trip of chart kind names. ChartFixture's analysed store then feeds
 * ReadDistribution, ReadSchools, ReadBoxplot, ReadProfile and ReadLines, each taking a
 * ChartRequest of kind, subject, school, class, line and one last field. ReadChart dispatches on
 * the kind and reports bad requests or a store not yet analysed by throwing ChartError with a
 * user-facing text.
 */
#include "charts/chart_data.h"

#include <gtest/gtest.h>

#include "charts/chart_fixture.h"

namespace kv::test {
namespace {

using Doubles = std::vector<double>;

// ASSERT stops before indexing when the sizes differ; shares such as 200/7 are compared to within
// 1e-9 and the index is printed on failure.
void ExpectShares(const Doubles& actual, const Doubles& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
}

// Quartiles are the medians of the lower and upper halves: for {1, 2, 3, 4, 5} the 3 is left out,
// so q1 is the median of {1, 2} = 1.5 and q3 of {4, 5} = 4.5.
TEST(Quartiles, MedianOfEachHalfWithTheMiddleLeftOutForAnOddCount) {
  struct Case {
    Doubles sorted;
    double min, q1, median, q3, max;
  };
  const Case cases[] = {
      {{7}, 7, 7, 7, 7, 7},
      {{30, 60}, 30, 30, 45, 60, 60},
      {{1, 2, 3}, 1, 1, 2, 3, 3},
      {{1, 2, 3, 4}, 1, 1.5, 2.5, 3.5, 4},
      {{1, 2, 3, 4, 5}, 1, 1.5, 3, 4.5, 5},
      {{1, 2, 3, 4, 5, 6, 7}, 1, 2, 4, 6, 7},
      {{90.5, 100, 120, 140, 150}, 90.5, 95.25, 120, 145, 150},
      {{5, 5, 5, 9}, 5, 5, 5, 7, 9},
  };
  for (const Case& c : cases) {
    const FiveNumbers f = Summarize(c.sorted);
    SCOPED_TRACE(testing::PrintToString(c.sorted));
    EXPECT_DOUBLE_EQ(f.min, c.min);
    EXPECT_DOUBLE_EQ(f.q1, c.q1);
    EXPECT_DOUBLE_EQ(f.median, c.median);
    EXPECT_DOUBLE_EQ(f.q3, c.q3);
    EXPECT_DOUBLE_EQ(f.max, c.max);
  }
}

TEST(ScoreBandsTest, BoundariesOrTenEqualBandsAndEveryScoreInOneBand) {
  // Boundaries go from high to low and give one more band than boundaries; 含 marks an included
  // end.
  const ScoreBands set = BandsFor({"120", "100"}, 150);
  EXPECT_EQ(set.labels, (QStringList{"高于120", "含120—100含", "低于100"}));
  const ScoreBands tens = BandsFor({}, 100);
  ASSERT_EQ(tens.labels.size(), 10);
  EXPECT_EQ(tens.labels.front(), QStringLiteral("含100—90含"));
  EXPECT_EQ(tens.labels.back(), QStringLiteral("10—0含"));
  // Ten equal bands of an odd full mark round each boundary half to even, as the band settings do.
  EXPECT_EQ(BandsFor({}, 55).labels[0], QStringLiteral("含55—50含"));

  struct Case {
    const ScoreBands* bands;
    double score;
    int band;
  };
  // A set boundary falls in the band below it (120 and 100 both in band 1); in ten equal bands
  // only the top band includes its upper end, so 90 is band 0 and 10 is band 8.
  const Case cases[] = {
      {&set, 150, 0},   {&set, 120.1, 0}, {&set, 120, 1},  {&set, 100, 1},
      {&set, 99.9, 2},  {&set, 0, 2},     {&tens, 100, 0}, {&tens, 90, 0},
      {&tens, 89.9, 1}, {&tens, 10, 8},   {&tens, 9.9, 9}, {&tens, 0, 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BandIndex(*c.bands, c.score), c.band) << c.score;
  }
}

TEST(ChartKinds, NamesReadBack) {
  // Parsing is exact: an unknown name or a differently cased one gives nullopt.
  for (ChartKind k : AllChartKinds()) EXPECT_EQ(ParseChartKind(ChartKindName(k)), k);
  EXPECT_EQ(ParseChartKind(QStringLiteral("pie")), std::nullopt);
  EXPECT_EQ(ParseChartKind(QStringLiteral("Boxplot")), std::nullopt);
}

// Gives the tests ChartFixture's store and its Analyse step.
class ChartDataTest : public ChartFixture {};

TEST_F(ChartDataTest, DistributionSharesForTheAreaAndTheChosenSchoolOrClass) {
  Analyse();
  ChartRequest r{ChartKind::Distribution, QStringLiteral("语文"), {}, {}, {}, {}};
  DistributionData d = ReadDistribution(store(), r);
  EXPECT_EQ(d.bands, (QStringList{"含150—135含", "135—120含", "120—90含", "低于90"}));
  // Seven scores in the classes of Bjxxb: the absent one and the unknown class do not count.
  EXPECT_EQ(d.areaCount, 7);
  // Area shares are percentages of those seven scores: 2, 1, 2 and 2 per band.
  ExpectShares(d.areaShares, {200.0 / 7, 100.0 / 7, 200.0 / 7, 200.0 / 7});
  EXPECT_TRUE(d.otherName.isEmpty());

  r.school = QStringLiteral("一中");
  d = ReadDistribution(store(), r);
  EXPECT_EQ(d.otherName, QStringLiteral("一中"));
  // Naming a school adds a second series beside the area: 2, 1, 2 and 0 of its 5 scores.
  EXPECT_EQ(d.otherCount, 5);
  ExpectShares(d.otherShares, {40, 20, 40, 0});

  r.className = QStringLiteral("2");
  d = ReadDistribution(store(), r);
  // A class is labelled by its school and class name joined with a space.
  EXPECT_EQ(d.otherName, QStringLiteral("一中 2"));
  ExpectShares(d.otherShares, {0, 0, 100, 0});

  // No bands set for 数学: ten equal bands of its full mark; an empty subject is the first one.
  d = ReadDistribution(store(), {ChartKind::Distribution, QStringLiteral("数学"), {}, {}, {}, {}});
  ASSERT_EQ(d.bands.size(), 10);
  // Four 数学 scores, one in each of four bands, give 25% each.
  ExpectShares(d.areaShares, {25, 25, 0, 0, 0, 0, 0, 0, 25, 25});
  EXPECT_EQ(ReadDistribution(store(), {}).subject, QStringLiteral("语文"));
}

TEST_F(ChartDataTest, SchoolsByMeanHighToLowWithTheAreaMean) {
  Analyse();
  const SchoolsData d =
      ReadSchools(store(), {ChartKind::Schools, QStringLiteral("语文"), {}, {}, {}, {}});
  // Schools are ordered by mean from high to low.
  ASSERT_EQ(d.schools.size(), 2u);  // a school without a mean has no bar
  EXPECT_EQ(d.schools[0].school, QStringLiteral("一中"));
  EXPECT_DOUBLE_EQ(d.schools[0].mean, 120.1);
  EXPECT_DOUBLE_EQ(d.schools[0].excellentRate, 40);
  EXPECT_DOUBLE_EQ(d.schools[0].passRate, 80);
  EXPECT_EQ(d.schools[1].school, QStringLiteral("二中"));
  ASSERT_TRUE(d.areaMean.has_value());
  EXPECT_DOUBLE_EQ(*d.areaMean, 98.64);
}

TEST_F(ChartDataTest, BoxPerSchoolByMedian) {
  Analyse();
  BoxplotData d =
      ReadBoxplot(store(), {ChartKind::Boxplot, QStringLiteral("语文"), {}, {}, {}, {}});
  // One box per school, ordered by median from high to low; 一中's five scores give the same q1 and
  // q3 as the {90.5, 100, 120, 140, 150} quartile case.
  ASSERT_EQ(d.schools.size(), 2u);
  EXPECT_EQ(d.schools[0].school, QStringLiteral("一中"));
  EXPECT_EQ(d.schools[0].count, 5);
  EXPECT_DOUBLE_EQ(d.schools[0].box.q1, 95.25);
  EXPECT_DOUBLE_EQ(d.schools[0].box.median, 120);
  EXPECT_DOUBLE_EQ(d.schools[0].box.q3, 145);
  EXPECT_EQ(d.schools[1].school, QStringLiteral("二中"));
  EXPECT_DOUBLE_EQ(d.schools[1].box.median, 45);

  // 数学: one school of three scores (median 89.9, minimum 0) and one of a single score.
  d = ReadBoxplot(store(), {ChartKind::Boxplot, QStringLiteral("数学"), {}, {}, {}, {}});
  ASSERT_EQ(d.schools.size(), 2u);
  EXPECT_DOUBLE_EQ(d.schools[0].box.median, 89.9);
  EXPECT_DOUBLE_EQ(d.schools[0].box.min, 0);
  // A school with a single score has all five numbers equal to it.
  EXPECT_DOUBLE_EQ(d.schools[1].box.max, 10);
}

TEST_F(ChartDataTest, ProfileKeepsTheSignOfEachSubjectsAboveMeanRate) {
  Analyse();
  ProfileData d =
      ReadProfile(store(), {ChartKind::Profile, {}, QStringLiteral("一中"), {}, {}, {}});
  EXPECT_EQ(d.scope, QStringLiteral("一中"));
  ASSERT_EQ(d.subjects.size(), 2u);
  EXPECT_EQ(d.subjects[0].subject, QStringLiteral("语文"));
  // The above-mean figure keeps its sign, so a subject below the mean shows negative; nullopt
  // means no figure for that scope.
  EXPECT_EQ(d.subjects[0].aboveMean, 21.75);
  EXPECT_EQ(d.subjects[1].aboveMean, -3.25);

  d = ReadProfile(store(),
                  {ChartKind::Profile, {}, QStringLiteral("一中"), QStringLiteral("1"), {}, {}});
  EXPECT_EQ(d.scope, QStringLiteral("一中 1"));
  EXPECT_EQ(d.subjects[0].aboveMean, 30.5);
  EXPECT_EQ(d.subjects[1].aboveMean, std::nullopt);

  d = ReadProfile(store(), {ChartKind::Profile, {}, QStringLiteral("二中"), {}, {}, {}});
  EXPECT_EQ(d.subjects[0].aboveMean, -54.38);
  EXPECT_EQ(d.subjects[1].aboveMean, std::nullopt);
}

TEST_F(ChartDataTest, UnknownNamesAreNamedInTheRefusal) {
  Analyse();
  struct Case {
    ChartRequest request;
    QString text;
  };
  const Case cases[] = {
      {{ChartKind::Distribution, "物理", {}, {}, {}, {}}, "科目“物理”不存在。"},
      {{ChartKind::Schools, "物理", {}, {}, {}, {}}, "科目“物理”不存在。"},
      {{ChartKind::Boxplot, "物理", {}, {}, {}, {}}, "科目“物理”不存在。"},
      {{ChartKind::Distribution, "语文", "九中", {}, {}, {}}, "学校“九中”不存在。"},
      {{ChartKind::Distribution, "语文", "一中", "9", {}, {}}, "学校“一中”没有班级“9”。"},
      {{ChartKind::Distribution, "语文", {}, "1", {}, {}}, "请同时指定班级“1”所在的学校。"},
      {{ChartKind::Profile, {}, "九中", {}, {}, {}}, "学校“九中”不存在。"},
      {{ChartKind::Profile, {}, "二中", "2", {}, {}}, "学校“二中”没有班级“2”。"},
      {{ChartKind::Profile, {}, {}, {}, {}, {}}, "请选择学校或班级。"},
  };
  // ADD_FAILURE only runs when ReadChart returns instead of throwing; each refusal names the value
  // that was not found.
  for (const Case& c : cases) {
    try {
      ReadChart(store(), c.request);
      ADD_FAILURE() << c.text.toStdString();
    } catch (const ChartError& e) {
      EXPECT_EQ(e.text(), c.text);
    }
  }
}

TEST_F(ChartDataTest, LinesGiveRatesPerSchoolOrCountsPerClass) {
  Analyse();
  // With no line named, the first line 一档 is used; with no subject the result is a total of rates
  // per school.
  const LinesData total = ReadLines(store(), {ChartKind::Lines, {}, {}, {}, {}, {}});
  EXPECT_EQ(total.line, "一档");
  EXPECT_TRUE(total.Total());
  ASSERT_EQ(total.bars.size(), 2u);
  EXPECT_EQ(total.bars[0].name, "一中");
  EXPECT_EQ(total.bars[0].rate, 40);
  EXPECT_EQ(total.bars[1].rate, 0);
  // 一中's classes in 语文: 双上线, 跛腿, and over the subject's 有效分 alone (上线 − 双上线).
  const LinesData subject = ReadLines(
      store(), {ChartKind::Lines, QStringLiteral("语文"), QStringLiteral("一中"), {}, {}, {}});
  ASSERT_EQ(subject.bars.size(), 2u);
  EXPECT_EQ(subject.bars[0].name, "1");
  EXPECT_EQ((std::vector<qint64>{subject.bars[0].both, subject.bars[0].lame,
                                 subject.bars[0].subjectOnly}),
            (std::vector<qint64>{2, 0, 1}));
  EXPECT_EQ((std::vector<qint64>{subject.bars[1].both, subject.bars[1].lame,
                                 subject.bars[1].subjectOnly}),
            (std::vector<qint64>{0, 1, 1}));
  try {
    // A line name not set up is refused with its name.
    ReadLines(store(), {ChartKind::Lines, {}, {}, {}, QStringLiteral("二档"), {}});
    ADD_FAILURE();
  } catch (const ChartError& e) {
    EXPECT_EQ(e.text(), "没有“二档”这一档分数线。");
  }
}

TEST_F(ChartDataTest, EveryKindAsksForTheAnalysisBeforeItRan) {
  // Fresh subject tables: the ranking tables are empty and no result table is filled.
  for (ChartKind kind : AllChartKinds()) {
    // The trend is computed from the exams' scores, not from the result tables (tests/history).
    if (kind == ChartKind::Trend) continue;
    try {
      // Naming 一中 gives Profile the school it otherwise refuses to go without, so every kind fails
      // only on the missing analysis.
      ReadChart(store(), {kind, {}, QStringLiteral("一中"), {}, {}, {}});
      ADD_FAILURE() << ChartKindName(kind).toStdString();
    } catch (const ChartError& e) {
      EXPECT_EQ(e.text(), QStringLiteral("请先进行数据分析")) << ChartKindName(kind).toStdString();
    }
  }
}

}  // namespace
}  // namespace kv::test
