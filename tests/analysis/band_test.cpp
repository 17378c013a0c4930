/*
 * Checks how band boundaries are rounded, how the coefficient and total boundary editors accept or
 * refuse entries, and how the subject and total band tables are built and filled. Coefficients are
 * percentages of each subject's full mark and boundaries are total scores; both are entered from
 * large to small and must be applied before counting. Applying turns coefficients into Fdb and one
 * band table per subject, and boundaries into the class and school total band tables. Band columns
 * are named from a higher and a lower boundary, the first band inclusive at both ends and each
 * later band only at its lower end.
 */
#include "analysis/band_counts.h"
#include "analysis/band_settings.h"
#include "analysis_fixture.h"

namespace kv::test {
namespace {

// Helpers that assert each value is added without a refusal.
class BandTest : public AnalysisFixture {
 protected:
  void Coefficients(const QStringList& values) {
    for (const QString& v : values)
      ASSERT_EQ(AddCoefficient(store(), prompter, v), AddResult::Added) << v.toStdString();
  }
  void Boundaries(const QStringList& values) {
    for (const QString& v : values)
      ASSERT_EQ(AddTotalBoundary(store(), prompter, v), AddResult::Added) << v.toStdString();
  }
};

TEST(BandBoundaryTest, RoundsHalfToEven) {
  struct Case {
    int coefficient, fullMark, boundary;
  };
  // The boundary is coefficient × full mark / 100 with halves rounded to even: 85 of 150 is 127.5
  // → 128, 75 of 150 is 112.5 → 112, 15 of 10 is 1.5 → 2 and 25 of 10 is 2.5 → 2.
  for (const auto& c : QList<Case>{{85, 150, 128},
                                   {75, 150, 112},
                                   {65, 150, 98},
                                   {100, 150, 150},
                                   {90, 150, 135},
                                   {0, 150, 0},
                                   {95, 10, 10},
                                   {85, 10, 8},
                                   {15, 10, 2},
                                   {25, 10, 2}}) {
    EXPECT_EQ(BandBoundary(c.coefficient, c.fullMark), c.boundary)
        << c.coefficient << " of " << c.fullMark;
  }
}

TEST_F(BandTest, ApplyingCoefficientsBuildsFdbAndTheBandTables) {
  CommitSubjects({{"语文", 150}, {"数学", 100}});
  // Five coefficients give five boundaries per subject and four bands, e.g. 150, 135, 120, 105 and
  // 90 for 语文.
  Coefficients({"100", "90", "80", "70", "60"});
  ASSERT_TRUE(ApplyCoefficients(store(), session(), prompter));
  EXPECT_EQ(store().ColumnNames("Fdb"),
            (QStringList{"科目", "100％", "90％", "80％", "70％", "60％"}));
  EXPECT_EQ(Rows("Fdb"), (QList<QStringList>{{"语文", "150", "135", "120", "105", "90"},
                                             {"数学", "100", "90", "80", "70", "60"}}));
  EXPECT_EQ(store().ColumnNames("语文单科分段人数表"),
            (QStringList{"学校", "班级", "任课教师", "学生基数", "参评人数", "参考人数",
                         "含150—135含", "135—120含", "120—105含", "105—90含"}));
  // One boundary list for each committed subject.
  EXPECT_EQ(session().subjectBandBoundaries.size(), 2u);
  EXPECT_TRUE(SubjectBandsProblem(store(), session()).isEmpty());
  EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(BandTest, CoefficientEditorRefusals) {
  CommitSubjects({{"语文", 10}});
  struct Case {
    QString text;
    AddResult result;
    QString message;  // empty: added silently
  };
  // Full mark 10, so each coefficient maps to a boundary out of 10, as the comments give.
  const QList<Case> cases = {
      {"", AddResult::Empty, "分段系数不能为空！"},
      {"101", AddResult::Refused, "分段系数只能是 0 到 100 之间的数！"},
      {"100", AddResult::Added, ""},  // 10
      {"100", AddResult::Refused, "分段系数只能由大到小输入！"},
      {"94", AddResult::Added, ""},  // 9
      {"96", AddResult::Refused, "分段系数只能由大到小输入！"},
      {"90", AddResult::Added, ""},  // 9: 含10—9含, 9—9含
      {"86", AddResult::Refused,
       "分段系数太接近，会使某个科目出现两个同名的分数段！"},  // 9—9含 twice
      {"84", AddResult::Added, ""},                            // 8
  };
  // Each case runs against the rows left by the cases before it.
  for (const auto& c : cases) {
    prompter.Clear();
    EXPECT_EQ(AddCoefficient(store(), prompter, c.text), c.result) << c.text.toStdString();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(prompter.messages.isEmpty()) << c.text.toStdString();
    } else {
      ASSERT_EQ(prompter.messages.size(), 1) << c.text.toStdString();
      EXPECT_EQ(prompter.last(),
                (Message{c.message, Message::Icon::Information, Message::Buttons::Ok, "对不起！"}));
    }
  }
  EXPECT_EQ(Rows("Fdxsb"),
            (QList<QStringList>{{"1", "100"}, {"2", "94"}, {"3", "90"}, {"4", "84"}}));
}

TEST_F(BandTest, ZeroIsAcceptedBelowAPositiveCoefficientAndNumbersFollowTheLastRow) {
  CommitSubjects({{"语文", 150}});
  Coefficients({"100", "50"});
  // Deleting the last row leaves {1, 100}; 60 is accepted below 100 and numbered 2, after the
  // remaining row.
  store().Exec("DELETE FROM Fdxsb WHERE 分段号 = 2");
  Coefficients({"60", "0"});
  // 0 is taken as the lowest coefficient and numbered 3.
  EXPECT_EQ(Rows("Fdxsb"), (QList<QStringList>{{"1", "100"}, {"2", "60"}, {"3", "0"}}));
}

TEST_F(BandTest, ApplyingRefusesFewerThanTwoEntries) {
  CommitSubjects({{"语文", 150}});
  Coefficients({"100"});
  // A single coefficient makes no band, so applying refuses and creates no Fdb; a single total
  // boundary is refused the same way.
  EXPECT_FALSE(ApplyCoefficients(store(), session(), prompter));
  EXPECT_EQ(prompter.last().text, "至少要设置两个分段系数才能分段！");
  EXPECT_FALSE(store().TableExists("Fdb"));
  Boundaries({"100"});
  EXPECT_FALSE(ApplyTotalBoundaries(store(), session(), prompter));
  EXPECT_EQ(prompter.last().text, "至少要设置两个分段分数才能分段！");
  EXPECT_FALSE(store().TableExists("Zffdfstjb"));
}

TEST_F(BandTest, TotalBoundaryEditor) {
  prompter.Clear();
  // Without committed subjects there is no total to check against, so the editor stops with its
  // own title.
  EXPECT_EQ(AddTotalBoundary(store(), prompter, "500"), AddResult::Stopped);
  EXPECT_EQ(prompter.last(), (Message{"你还没有输入考试科目！", Message::Icon::Information,
                                      Message::Buttons::Ok, "分段分数设置提示"}));
  // Two subjects of 150 make the limit 300.
  CommitSubjects({{"语文", 150}, {"数学", 150}});
  const QString tooHigh = "分段分数最大不能大于总分：300分，\r\n\r\n而且只能由大到小输入！";
  struct Case {
    QString text;
    AddResult result;
    QString message;
  };
  // A repeat of the last boundary gets the same text as one above the total, and so does a number
  // far beyond int range, with no separate overflow message.
  for (const auto& c : QList<Case>{{"", AddResult::Empty, "分段分数不能为空！"},
                                   {"301", AddResult::Refused, tooHigh},
                                   {"300", AddResult::Added, ""},
                                   {"300", AddResult::Refused, tooHigh},
                                   {"99999999999999999999", AddResult::Refused, tooHigh},
                                   {"200", AddResult::Added, ""}}) {
    prompter.Clear();
    EXPECT_EQ(AddTotalBoundary(store(), prompter, c.text), c.result) << c.text.toStdString();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(prompter.messages.isEmpty());
    } else {
      EXPECT_EQ(prompter.last(),
                (Message{c.message, Message::Icon::Information, Message::Buttons::Ok, "对不起！"}));
    }
  }
  ASSERT_TRUE(ApplyTotalBoundaries(store(), session(), prompter));
  // The two boundaries 300 and 200 make one band, inclusive at both ends.
  EXPECT_EQ(store().ColumnNames("XZffdfstjb"),
            (QStringList{"学校", "学生基数", "参评人数", "参考人数", "含300—200含"}));
}

TEST_F(BandTest, SubjectBandEdgesAndEmptyScores) {
  CommitSubjects({{"语文", 150}});
  Coefficients({"100", "90", "80", "70"});  // 150, 135, 120, 105
  ASSERT_TRUE(ApplyCoefficients(store(), session(), prompter));
  AddClasses({{"一中", "1班", 9, 8, {"张"}, "王"}, {"一中", "2班", 9, 8, {"李"}, "王"}});
  // Subject scores are compared unrounded: 150 and 135 land in the first band, 134.5 and 120 in
  // 135—120含, 119.5 and 105 in 120—105含, 104.9 and the empty score in none, giving 2, 2, 2.
  for (const QVariant& v : {QVariant(150), QVariant(135), QVariant(134.5), QVariant(120),
                            QVariant(119.5), QVariant(105), QVariant(104.9), QVariant()})
    AddStudent("一中", "1班", {v});
  CountSubjectBands(store(), session(), prompter);
  EXPECT_TRUE(prompter.messages.isEmpty());
  // 参考人数 is 8, counting the student without a score as well.
  EXPECT_EQ(Rows("语文单科分段人数表"),
            (QList<QStringList>{{"一中", "1班", "张", "9", "8", "8", "2", "2", "2"}}));
}

TEST_F(BandTest, CoefficientsBelowHundredLeaveTopScoresOutside) {
  CommitSubjects({{"语文", 150}});
  Coefficients({"90", "80"});  // 135, 120
  ASSERT_TRUE(ApplyCoefficients(store(), session(), prompter));
  AddClasses({{"一中", "1班", 9, 8, {"张"}, "王"}});
  // 140 is above the top boundary of 135, so it counts toward 参考人数 but falls in no band.
  AddStudent("一中", "1班", {140});
  AddStudent("一中", "1班", {135});
  CountSubjectBands(store(), session(), prompter);
  EXPECT_EQ(Rows("语文单科分段人数表"),
            (QList<QStringList>{{"一中", "1班", "张", "9", "8", "2", "1"}}));
}

TEST_F(BandTest, TotalBandsPerClassAndSchool) {
  CommitSubjects({{"语文", 400}, {"数学", 400}});
  // Boundaries 600, 500 and 400 make the bands 含600—500含 and 500—400含.
  Boundaries({"600", "500", "400"});
  ASSERT_TRUE(ApplyTotalBoundaries(store(), session(), prompter));
  AddClasses({{"一中", "1班", 10, 9, {}, "王"},
              {"一中", "2班", 20, 19, {}, "李"},
              {"二中", "1班", 5, 5, {}, "赵"}});
  AddStudent("一中", "1班", {300, 200});         // 500: first band
  AddStudent("一中", "1班", {299, 200});         // 499: second band
  AddStudent("一中", "2班", {300, 300});         // 600: first band
  AddStudent("一中", "2班", {300, 300.5});       // 600.5 → 600 (half to even)
  AddStudent("一中", "2班", {QVariant(), 300});  // counted, in no band
  AddStudent("二中", "1班", {399.5, 0});         // 399.5 → 400: second band
  CountTotalBands(store(), session(), prompter);
  EXPECT_TRUE(prompter.messages.isEmpty());
  // Each class row gives 参考人数 and then the band counts, e.g. 一中 2班: three students, two at 600,
  // the missing total in none.
  EXPECT_EQ(Rows("Zffdfstjb"),
            (QList<QStringList>{{"一中", "1班", "王", "10", "9", "2", "1", "1"},
                                {"一中", "2班", "李", "20", "19", "3", "2", "0"},
                                {"二中", "1班", "赵", "5", "5", "1", "0", "1"}}));
  // School rows add up their classes: 一中 has 10+20 students, 9+19 assessed, 2+3 sitting, 1+2 and
  // 1+0 in the bands.
  EXPECT_EQ(Rows("XZffdfstjb"), (QList<QStringList>{{"一中", "30", "28", "5", "3", "1"},
                                                    {"二中", "5", "5", "1", "0", "1"}}));
}

TEST_F(BandTest, MissingOrStaleSettingsAreToldAndLeaveTheTablesAlone) {
  CommitSubjects({{"语文", 150}});
  AddClasses({{"一中", "1班", 9, 8, {"张"}, "王"}});
  AddStudent("一中", "1班", {100});
  // With no coefficients and no boundaries the messages carry no icon and no title.
  CountSubjectBands(store(), session(), prompter);
  EXPECT_EQ(prompter.last(), (Message{"没有设置分段系数，不能进行此项统计分析！",
                                      Message::Icon::None, Message::Buttons::Ok, ""}));
  CountTotalBands(store(), session(), prompter);
  EXPECT_EQ(prompter.last(), (Message{"没有设置总分分段分数，不能进行此项统计分析！",
                                      Message::Icon::None, Message::Buttons::Ok, ""}));
  Boundaries({"150", "100"});
  // Boundaries entered but not applied are refused with a warning.
  CountTotalBands(store(), session(), prompter);
  EXPECT_EQ(prompter.last(), (Message{"设置完总分分段分数后要确定！", Message::Icon::Warning,
                                      Message::Buttons::Ok, "提示"}));
  ASSERT_TRUE(ApplyTotalBoundaries(store(), session(), prompter));
  Boundaries({"50"});  // changed, not applied: refused the same way, never a store error
  prompter.Clear();
  CountTotalBands(store(), session(), prompter);
  EXPECT_EQ(prompter.texts(), QStringList{"设置完总分分段分数后要确定！"});

  Coefficients({"100", "80"});
  ASSERT_TRUE(ApplyCoefficients(store(), session(), prompter));
  // A new subject list without applying the coefficients again.
  CommitSubjects({{"语文", 150}, {"英语", 100}});
  AddClasses({{"一中", "1班", 9, 8, {"张", "刘"}, "王"}});
  AddStudent("一中", "1班", {100, 100});
  prompter.Clear();
  CountSubjectBands(store(), session(), prompter);
  EXPECT_EQ(prompter.last(), (Message{"科目设置已改变请单击“确定”按钮以生成新的分段分数！",
                                      Message::Icon::Information, Message::Buttons::Ok, "提示！"}));
  // The refusal leaves the 语文 band table without rows.
  EXPECT_EQ(Rows("语文单科分段人数表").size(), 0);
}

}  // namespace
}  // namespace kv::test
