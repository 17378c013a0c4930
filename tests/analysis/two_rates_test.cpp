/*
 * Checks AnalyseClasses, AnalyseSchools, AnalyseArea and AnalyseTeachers, which write means,
 * excellent and pass rates as percentages and their ranks into Bllyfb, Xllyfb, Pllyfb and Jllyfb,
 * dividing by the chosen basis column. BBllyfb keeps the raw score sum and counts behind the class
 * figures. Excellent means at least 80% of the full mark and passing at least 60%; figures are
 * rounded to two decimals, halves to even, and printed without trailing zeros.
 */
#include "analysis/two_rates.h"

#include "analysis_fixture.h"

namespace kv::test {
namespace {

// Shared figure columns appended to each table's own key columns, so one expected list serves all
// four tables.
const QString kCols =
    "学生基数, 参评人数, 参考人数, 平均分, 优秀率, 及格率, 平均分排名, 优秀率排名, 及格率排名";

class TwoRatesTest : public AnalysisFixture {
 protected:
  // One class: 45 enrolled, 40 assessed, 40 present. 语文 (100; 80 excellent, 60 pass):
  // 10 × 100, 20 × 75, 9 × 50, 1 × 50.5 → sum 3000.5, 10 excellent, 30 passing.
  void FortyStudentClass() {
    CommitSubjects({{"语文", 100}});
    AddClasses({{"一中", "1班", 45, 40, {"张老师"}, "王"}});
    for (int i = 0; i < 10; ++i) AddStudent("一中", "1班", {100});
    for (int i = 0; i < 20; ++i) AddStudent("一中", "1班", {75});
    for (int i = 0; i < 9; ++i) AddStudent("一中", "1班", {50});
    AddStudent("一中", "1班", {50.5});
  }
};

// With a single class every level yields the same figures and every rank is 1.
TEST_F(TwoRatesTest, ClassFiguresForEachBasis) {
  FortyStudentClass();
  struct Case {
    QString basis;
    QStringList figures;
  };
  // 3000.5/40 = 75.0125; 10/40; 30/40. 3000.5/45 = 66.677777… → 66.677778 → 66.68;
  // 10/45 = 0.222222 → 22.2222 → 22.22; 30/45 = 0.666667 → 66.6667 → 66.67.
  const QList<Case> cases = {
      {"参评人数", {"45", "40", "40", "75.01", "25", "75", "1", "1", "1"}},
      {"参考人数", {"45", "40", "40", "75.01", "25", "75", "1", "1", "1"}},
      {"学生基数", {"45", "40", "40", "66.68", "22.22", "66.67", "1", "1", "1"}},
  };
  // Each pass leaves exactly one row per table, so rerunning with another basis replaces rows
  // instead of appending.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.basis.toStdString());
    AnalyseClasses(store(), c.basis);
    AnalyseSchools(store(), c.basis);
    AnalyseArea(store(), c.basis);
    AnalyseTeachers(store(), c.basis);
    EXPECT_EQ(Select("SELECT 序号, 学校, 科目, 任课教师, 班级, " + kCols + " FROM Bllyfb"),
              (QList<QStringList>{QStringList{"1", "一中", "语文", "张老师", "1班"} + c.figures}));
    EXPECT_EQ(Select("SELECT 序号, 学校, 科目, " + kCols + " FROM Xllyfb"),
              (QList<QStringList>{QStringList{"1", "一中", "语文"} + c.figures}));
    EXPECT_EQ(Select("SELECT 序号, 科目, " + kCols + " FROM Pllyfb"),
              (QList<QStringList>{QStringList{"1", "语文"} + c.figures}));
    // Jllyfb lists a teacher's classes in brackets rather than naming one class.
    EXPECT_EQ(
        Select("SELECT 序号, 学校, 科目, 任课教师, 班级, " + kCols + " FROM Jllyfb"),
        (QList<QStringList>{QStringList{"1", "一中", "语文", "张老师", "[1班]"} + c.figures}));
  }
  // Checked after the loop: the raw sum and counts do not depend on the basis.
  EXPECT_EQ(Select("SELECT 学校, 科目, 任课教师, 班级, 学生基数, 参评人数, 参考人数, 分数和, "
                   "优秀人数, 及格人数 "
                   "FROM BBllyfb"),
            (QList<QStringList>{
                {"一中", "语文", "张老师", "1班", "45", "40", "40", "3000.5", "10", "30"}}));
}

TEST_F(TwoRatesTest, ThresholdsAreReachedWhenEqualledAndEmptyScoresCountOnlyInTheBasis) {
  CommitSubjects({{"语文", 100}});  // excellent 80, pass 60
  AddClasses({{"一中", "1班", 5, 5, {"张"}, "王"}});
  // The empty score counts in 参考人数 (5) but adds nothing to the sum: 80 + 60 + 59.5 + 79.9 = 279.4;
  // 79.9 is below 80 yet passes.
  for (const QVariant& v : {QVariant(80), QVariant(60), QVariant(59.5), QVariant(79.9), QVariant()})
    AddStudent("一中", "1班", {v});
  AnalyseClasses(store(), "参考人数");
  // 279.4 / 5 = 55.88; 1 excellent of 5; 3 passing of 5 (80, 60, 79.9).
  EXPECT_EQ(Select("SELECT 参考人数, 平均分, 优秀率, 及格率 FROM Bllyfb"),
            (QList<QStringList>{{"5", "55.88", "20", "60"}}));
  EXPECT_EQ(Select("SELECT 分数和, 优秀人数, 及格人数 FROM BBllyfb"),
            (QList<QStringList>{{"279.4", "1", "3"}}));
}

TEST_F(TwoRatesTest, HalfwayValuesRoundToEvenOnTheExactQuotient) {
  CommitSubjects({{"语文", 100}});
  struct Case {
    QList<double> scores;
    int assessed;
    QString mean;
  };
  // 300.2/4 = 75.05 → 75.05; 3000.2/40 = 75.005 → 75.00; 3000.6/40 = 75.015 → 75.02;
  // 1/8 of 100: 12.5 → 12.50; 100.1/3 = 33.366666… → 33.366667 → 33.37.
  const QList<Case> cases = {
      {{75, 75, 75, 75.2}, 4, "75.05"},
      {{3000.2 - 39 * 75, 75}, 40, "75"},
      {{3000.6 - 39 * 75, 75}, 40, "75.02"},
      {{100.1}, 3, "33.37"},
  };
  for (const auto& c : cases) {
    // Both tables are cleared so each case starts with one class and only its own scores.
    store().Exec("DELETE FROM Bjxxb");
    store().Exec("DELETE FROM Fszb");
    AddClasses({{"一中", "1班", 100, c.assessed, {"张"}, "王"}});
    // The two-score cases stand for one odd score plus 39 copies of 75, e.g. 75.2 + 39 × 75 =
    // 3000.2.
    if (c.scores.size() == 2 && c.assessed == 40) {
      AddStudent("一中", "1班", {c.scores[0]});
      for (int i = 0; i < 39; ++i) AddStudent("一中", "1班", {c.scores[1]});
    } else {
      for (double s : c.scores) AddStudent("一中", "1班", {s});
    }
    // Under 参评人数 the divisor is c.assessed (4, 40, 40, 3), not the 100 enrolled.
    AnalyseClasses(store(), "参评人数");
    EXPECT_EQ(Select("SELECT 平均分 FROM Bllyfb"), QList<QStringList>{{c.mean}}) << c.assessed;
  }
}

TEST_F(TwoRatesTest, RanksShareTiesWithinSubjectsAndAcrossSubjectsForTheArea) {
  CommitSubjects({{"语文", 100}, {"数学", 100}});
  AddClasses({{"一中", "1班", 1, 1, {"甲", "乙"}, "王"},
              {"二中", "1班", 1, 1, {"丙", "丁"}, "李"},
              {"三中", "1班", 1, 1, {"戊", "己"}, "赵"}});
  AddStudent("一中", "1班", {90, 70});
  AddStudent("二中", "1班", {90, 95});
  AddStudent("三中", "1班", {80, QVariant()});
  // Ranks compare schools within one subject: in 语文 一中 and 二中 tie at 90 for rank 1 and 三中 takes 3;
  // 三中's empty 数学 score gives rate 0, tying 一中 for excellent rank 2.
  AnalyseSchools(store(), "参评人数");
  // Ordered by 学校, 科目 in binary order; 数学 of 三中 has no score: mean empty, no rank.
  EXPECT_EQ(Select("SELECT 序号, 学校, 科目, 平均分, 优秀率, 平均分排名, 优秀率排名, 及格率排名 "
                   "FROM Xllyfb ORDER BY 序号"),
            (QList<QStringList>{{"1", "一中", "数学", "70", "0", "2", "2", "1"},
                                {"2", "一中", "语文", "90", "100", "1", "1", "1"},
                                {"3", "三中", "数学", "", "0", "", "2", "3"},
                                {"4", "三中", "语文", "80", "100", "3", "1", "1"},
                                {"5", "二中", "数学", "95", "100", "1", "1", "1"},
                                {"6", "二中", "语文", "90", "100", "1", "1", "1"}}));
  // 三中's missing 数学 score counts as zero over 3 assessed: (70 + 95) / 3 = 55; one excellent of 3
  // is 33.33, two passing is 66.67.
  AnalyseArea(store(), "参评人数");
  // 数学: 165/3 = 55; 语文: 260/3 = 86.67; ranked against each other.
  EXPECT_EQ(Select("SELECT 序号, 科目, 平均分, 优秀率, 及格率, 平均分排名, 优秀率排名, 及格率排名 "
                   "FROM Pllyfb"),
            (QList<QStringList>{{"1", "数学", "55", "33.33", "66.67", "2", "2", "2"},
                                {"2", "语文", "86.67", "100", "100", "1", "1", "1"}}));
}

TEST_F(TwoRatesTest, TeachersAreGroupedPerSchoolWithTheirClassLists) {
  CommitSubjects({{"语文", 100}});
  AddClasses({{"一中", "1班", 2, 2, {"张"}, "王"},
              {"一中", "2班", 2, 2, {"李"}, "王"},
              {"一中", "3班", 2, 2, {"张"}, "王"},
              {"一中", "4班", 2, 2, {"张"}, "王"},  // no scores: named, adds nothing
              {"二中", "1班", 2, 2, {"张"}, "赵"}});
  AddStudent("一中", "1班", {90});
  AddStudent("一中", "1班", {70});
  AddStudent("一中", "2班", {60});
  AddStudent("一中", "3班", {50});
  AddStudent("二中", "1班", {100});
  // Rows are per school and teacher, and ranks run across schools: 52.5, 50, 30 rank 1, 3 and 2 by
  // row.
  AnalyseTeachers(store(), "参评人数");
  // 张 of 一中: 1班 and 3班 → 210 over 4 assessed = 52.5; 4班 has no score rows.
  EXPECT_EQ(Select("SELECT 序号, 学校, 任课教师, 班级, 学生基数, 参评人数, 参考人数, 平均分, "
                   "平均分排名 FROM Jllyfb"),
            (QList<QStringList>{{"1", "一中", "张", "[1班][3班][4班]", "4", "4", "3", "52.5", "1"},
                                {"2", "一中", "李", "[2班]", "2", "2", "1", "30", "3"},
                                {"3", "二中", "张", "[1班]", "2", "2", "1", "50", "2"}}));
  // Of 张's four assessed in 一中 only 90 is excellent (25%) and 90 and 70 pass (50%).
  EXPECT_EQ(Select("SELECT 优秀率, 及格率 FROM Jllyfb WHERE 序号 = 1"),
            (QList<QStringList>{{"25", "50"}}));
}

TEST_F(TwoRatesTest, LongClassListsAreCutTo49CharactersAndABracket) {
  CommitSubjects({{"语文", 100}});
  QList<ClassRow> classes;
  for (int i = 1; i <= 8; ++i)
    classes << ClassRow{"一中", QString("高一(%1)").arg(i), 1, 1, {"张"}, "王"};
  AddClasses(classes);
  AddStudent("一中", "高一(1)", {90});
  // Only one class has a score, yet every class taught is listed.
  AnalyseTeachers(store(), "参评人数");
  const QString full =
      "[高一(1)][高一(2)][高一(3)][高一(4)][高一(5)][高一(6)][高一(7)][高一(8)]";  // 56
  EXPECT_EQ(Select("SELECT 班级 FROM Jllyfb"), QList<QStringList>{{full.left(49) + "]"}});
  EXPECT_EQ((full.left(49) + "]").size(), 50);
}

TEST_F(TwoRatesTest, ClassesWithoutScoresHaveNoRowsAndLargeAreasFit) {
  CommitSubjects({{"语文", 100}});
  AddClasses({{"一中", "1班", 30000, 30000, {"张"}, "王"},
              {"一中", "2班", 30000, 20000, {"张"}, "王"},
              {"二中", "1班", 5, 5, {"李"}, "赵"}});
  AddStudent("一中", "1班", {90});
  AddStudent("一中", "2班", {80});
  AnalyseArea(store(), "学生基数");
  AnalyseClasses(store(), "学生基数");
  // 二中 1班 has no scores and adds nothing: 30000 + 30000 and 30000 + 20000 are written in full.
  EXPECT_EQ(Select("SELECT 学生基数, 参评人数, 参考人数 FROM Pllyfb"),
            (QList<QStringList>{{"60000", "50000", "2"}}));
  EXPECT_EQ(Select("SELECT count(*) FROM Bllyfb"), QList<QStringList>{{"2"}});
}

}  // namespace
}  // namespace kv::test
