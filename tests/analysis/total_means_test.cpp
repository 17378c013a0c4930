/*
 * Checks that ClassTotalMeans and SchoolTotalMeans write mean total scores, area-wide ranks and
 * three head counts into Bzfsjfb and Xzfsjfb, dividing by whichever count column is passed as the
 * basis. Each test commits subjects, adds classes with two counts, adds students' scores, runs an
 * analysis and reads rows back as strings.
 */
#include "analysis/total_means.h"

#include "analysis_fixture.h"

namespace kv::test {
namespace {

class TotalMeansTest : public AnalysisFixture {
 protected:
  // One school, two classes of 45 enrolled (45 assessed) and 50 enrolled (48 assessed); 45
  // students each, 600 points each over three subjects: 54000 points, 90 present.
  void NinetyStudents() {
    CommitSubjects({{"语文", 200}, {"数学", 200}, {"思想品德", 200}});
    AddClasses({{"一中", "1班", 45, 45, {}, "王"}, {"一中", "2班", 50, 48, {}, "李"}});
    for (int i = 0; i < 45; ++i) AddStudent("一中", "1班", {200, 150.5, 249.5});
    for (int i = 0; i < 45; ++i) AddStudent("一中", "2班", {200, 200, 200});
  }
};

// Only the divisor changes between cases: the same 54000 points over 95, 93 or 90.
TEST_F(TotalMeansTest, SchoolMeansForEachBasis) {
  NinetyStudents();
  struct Case {
    QString basis, mean;
  };
  // 54000/95 = 568.421… ; 54000/93 = 580.645… ; 54000/90 = 600.
  for (const auto& c :
       QList<Case>{{"学生基数", "568.42"}, {"参评人数", "580.65"}, {"参考人数", "600"}}) {
    SchoolTotalMeans(store(), c.basis);
    EXPECT_EQ(
        Select("SELECT 学校, 学生基数, 参评人数, 参考人数, 总分平均分, 平均分排名 FROM Xzfsjfb"),
        (QList<QStringList>{{"一中", "95", "93", "90", c.mean, "1"}}))
        << c.basis.toStdString();
  }
  // Checked once after the loop; it holds each school's summed 学生基数 and 参评人数.
  EXPECT_EQ(Select("SELECT * FROM Xcprsb"), (QList<QStringList>{{"一中", "95", "93"}}));
}

TEST_F(TotalMeansTest, ClassMeansRankOverTheWholeAreaWithTies) {
  CommitSubjects({{"语文", 999}});
  AddClasses(
      {{"一中", "1班", 2, 2, {}, "王"},
       {"一中", "2班", 2, 2, {}, "李"},
       {"二中", "1班", 2, 2, {}, "赵"},
       {"二中", "2班", 2, 2, {}, "钱"},  // no scores: no row, but its head counts reach Xcprsb
       {"三中", "1班", 2, 2, {}, "孙"}});
  AddStudent("一中", "1班", {610.5});
  AddStudent("一中", "1班", {610.5});
  AddStudent("一中", "2班", {600});
  AddStudent("一中", "2班", {600});
  AddStudent("二中", "1班", {610});
  AddStudent("二中", "1班", {611});
  AddStudent("三中", "1班", {QVariant()});  // a subject without any score: empty mean, no rank
  // Ranks run over every school: two classes at 610.5 (二中 1班 is 1221/2) share rank 1 and 600 skips
  // to 3. Rows come in binary 学校 order, so 三中 precedes 二中.
  ClassTotalMeans(store(), "参考人数");
  EXPECT_EQ(Select("SELECT 学校, 班级, 班主任, 学生基数, 参评人数, 参考人数, 总分平均分, "
                   "平均分排名 FROM Bzfsjfb"),
            (QList<QStringList>{{"一中", "1班", "王", "2", "2", "2", "610.5", "1"},
                                {"一中", "2班", "李", "2", "2", "2", "600", "3"},
                                {"三中", "1班", "孙", "2", "2", "1", "", ""},
                                {"二中", "1班", "赵", "2", "2", "2", "610.5", "1"}}));
  // 二中 2班 has no scores yet its 学生基数 counts: 1221/4 = 305.25, while 一中 is 2421/4 = 605.25.
  SchoolTotalMeans(store(), "学生基数");
  EXPECT_EQ(
      Select("SELECT 学校, 学生基数, 总分平均分, 平均分排名 FROM Xzfsjfb"),
      (QList<QStringList>{
          {"一中", "4", "605.25", "1"}, {"三中", "2", "", ""}, {"二中", "4", "305.25", "2"}}));
}

TEST_F(TotalMeansTest, MissingScoresCountInTheDenominatorAndMeansAbove1000Fit) {
  CommitSubjects({{"语文", 999}, {"数学", 999}});
  AddClasses({{"一中", "1班", 2, 2, {}, "王"}});
  AddStudent("一中", "1班", {900, 900});
  AddStudent("一中", "1班", {QVariant(), 500});
  // (900 + 900 + 500) / 2 = 1150: the empty score adds nothing but its student stays in the
  // denominator.
  ClassTotalMeans(store(), "参考人数");
  EXPECT_EQ(Select("SELECT 总分平均分 FROM Bzfsjfb"), QList<QStringList>{{"1150"}});
}

}  // namespace
}  // namespace kv::test
