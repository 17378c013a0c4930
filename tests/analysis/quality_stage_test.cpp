/*
 * Tests the stage that writes the per-scope quality table Kmzlfxb and the per-student table Xsbzfb
 * from subjects, classes and scores put in the store by the AnalysisFixture helpers. SmallExam
 * fills the store, and AnalyseQuality computes over whatever it finds there.
 * SetQualityCoefficients stores the good and low percentages in Zlxsb, where a later
 * AnalyseQuality run and LoadQualityCoefficients read them back. The tests cover declared column
 * types, row order and values, refused coefficients, and a failed run that leaves the earlier
 * tables in place.
 */
#include "analysis/quality_stage.h"

#include "analysis/quality_settings.h"
#include "analysis_fixture.h"

namespace kv::test {
namespace {

class QualityStageTest : public AnalysisFixture {
 protected:
  // The exam of the computation tests, through the store; a student of a class that is not in
  // the class list is not a student of the exam.
  void SmallExam() {
    // Full marks 100 and 55; every score below is in whole or half marks of these.
    CommitSubjects({{"数学", 100}, {"语文", 55}});
    AddClasses({{"一中", "1班", 5, 5, {"张", "赵"}, "甲"},
                {"一中", "2班", 5, 5, {"张", "钱"}, "乙"},
                {"二中", "1班", 5, 5, {"李", "孙"}, "丙"},
                {"二中", "2班", 5, 5, {"王", "孙"}, "丁"}});
    AddStudent("一中", "1班", {90, 50}, "甲一");
    AddStudent("一中", "1班", {85.5, 38.5}, "甲二");
    // Its class is not in the class list, so this student is in no row: seven 数学 scores are
    // entered, but the area row counts 6.
    AddStudent("三中", "1班", {0, 0}, "外校");
    AddStudent("一中", "1班", {70, 22}, "甲三");
    AddStudent("一中", "2班", {60, 38}, "乙一");
    // An empty QVariant is an absent score: 乙二 counts for 数学 only.
    AddStudent("一中", "2班", {39.5, QVariant()}, "乙二");
    AddStudent("二中", "1班", {100, 21.5}, "丙一");
    // 二中 2班 has no 数学 score at all, so its class and teacher rows for 数学 keep a count of 0 and
    // empty statistics (rows[9]).
    AddStudent("二中", "2班", {QVariant(), 30}, "丁一");
    AddStudent("二中", "2班", {QVariant(), 55}, "丁二");
  }
};

TEST_F(QualityStageTest, WritesBothTablesWithTheirColumnsAndOrder) {
  SmallExam();
  AnalyseQuality(store());
  std::vector<QString> declared;
  // Each entry is the name and the declared type, so the check covers both the column order and
  // the numeric precision of each column.
  for (const auto& c : store().Columns("Kmzlfxb")) declared.push_back(c.name + " " + c.declared);
  EXPECT_EQ(declared, (std::vector<QString>{
                          "范围 varchar(4)", "学校 varchar(30)", "班级 varchar(10)",
                          "任课教师 varchar(20)", "科目 varchar(10)", "参考人数 INTEGER",
                          "最高分 NUMERIC(4,1)", "最低分 NUMERIC(4,1)", "平均分 NUMERIC(6,2)",
                          "标准差 NUMERIC(6,2)", "中位数 NUMERIC(6,2)", "优秀率 NUMERIC(5,2)",
                          "良好率 NUMERIC(5,2)", "及格率 NUMERIC(5,2)", "低分率 NUMERIC(5,2)",
                          "超均率 NUMERIC(7,2)", "难度 NUMERIC(4,2)", "区分度 NUMERIC(4,2)"}));
  const auto rows = Rows("Kmzlfxb");
  // 20 rows: 2 area rows, 4 school rows (two schools, two subjects), 8 class rows, and 6 teacher
  // rows (张, 李, 王 for 数学; 赵, 钱, 孙 for 语文, with 孙 covering both 二中 classes).
  ASSERT_EQ(rows.size(), 20);
  // The stored numbers lose trailing zeros ("100", not "100.0"); 74.17 is 445 / 6 over the six
  // counted 数学 scores.
  EXPECT_EQ(rows[0], (QStringList{"全片", "", "", "", "数学", "6", "100", "39.5", "74.17", "20.27",
                                  "77.75", "50", "66.67", "83.33", "16.67", "0", "0.74", "0.45"}));
  EXPECT_EQ(rows[9], (QStringList{"班级", "二中", "2班", "王", "数学", "0", "", "", "", "", "", "",
                                  "", "", "", "", "", ""}));
  // The teacher row merges 孙's two 二中 classes: 21.5, 30 and 55, mean 106.5 / 3 = 35.5.
  EXPECT_EQ(rows[19],
            (QStringList{"教师", "二中", "", "孙", "语文", "3", "55", "21.5", "35.5", "14.22", "30",
                         "33.33", "33.33", "33.33", "33.33", "-2.55", "0.65", "0.61"}));
  // Scopes without a class or teacher hold empty text, not nothing.
  EXPECT_EQ(store()
                .Scalar("SELECT count(*) FROM Kmzlfxb WHERE 班级 IS NULL OR 任课教师 IS NULL "
                        "OR 学校 IS NULL")
                .toInt(),
            0);

  EXPECT_EQ(store().ColumnNames("Xsbzfb"),
            (QStringList{"学校", "班级", "考号", "姓名", "数学标准分", "数学百分等级", "语文标准分",
                         "语文百分等级"}));
  QList<QStringList> students;
  // Keeps school, class and name plus the score columns, leaving out 考号; the eight rows show that
  // the student of the unlisted class gets no row here either.
  for (const QStringList& r : Rows("Xsbzfb"))
    students << (QStringList{r[0], r[1], r[3]} + r.mid(4));
  EXPECT_EQ(students, (QList<QStringList>{
                          {"一中", "1班", "甲一", "0.78", "75", "1.13", "78.6"},
                          {"一中", "1班", "甲二", "0.56", "58.3", "0.17", "64.3"},
                          {"一中", "1班", "甲三", "-0.21", "41.7", "-1.2", "21.4"},
                          {"一中", "2班", "乙一", "-0.7", "25", "0.13", "50"},
                          {"一中", "2班", "乙二", "-1.71", "8.3", "", ""},
                          {"二中", "1班", "丙一", "1.27", "91.7", "-1.24", "7.1"},
                          {"二中", "2班", "丁一", "", "", "-0.54", "35.7"},
                          {"二中", "2班", "丁二", "", "", "1.55", "92.9"},
                      }));
}

TEST_F(QualityStageTest, StoredCoefficientsSetTheGoodAndLowLines) {
  SmallExam();
  // 75% of 55 = 41.25 → 41: only 50 and 55 of seven 语文 scores; 30% → 16.5 → 16: none low.
  ASSERT_TRUE(SetQualityCoefficients(store(), prompter, "75", "30"));
  AnalyseQuality(store());
  // Only 50 and 55 of the seven present 语文 scores reach the line of 41: 2 / 7 = 28.57%.
  EXPECT_EQ(Select("SELECT 良好率, 低分率 FROM Kmzlfxb WHERE 范围 = '全片' AND 科目 = '语文'"),
            (QList<QStringList>{{"28.57", "0"}}));
  EXPECT_EQ(LoadQualityCoefficients(store()).good, 75);
  EXPECT_EQ(LoadQualityCoefficients(store()).low, 30);
}

TEST_F(QualityStageTest, RefusedCoefficientsChangeNothing) {
  // The first, accepted pair is the one every refused pair must leave in Zlxsb.
  ASSERT_TRUE(SetQualityCoefficients(store(), prompter, "80", "50"));
  prompter.Clear();
  for (const auto& [good, low] : QList<QPair<QString, QString>>{
           {"0", "10"}, {"99", "100"}, {"", "40"}, {"-5", "3"}, {"50", "50"}, {"40", "60"}}) {
    EXPECT_FALSE(SetQualityCoefficients(store(), prompter, good, low));
  }
  // One message per refused pair, six in all.
  EXPECT_EQ(prompter.messages.size(), 6);
  EXPECT_EQ(Rows("Zlxsb"), (QList<QStringList>{{"80", "50"}}));
}

TEST_F(QualityStageTest, AFailedWriteLeavesTheEarlierResults) {
  SmallExam();
  AnalyseQuality(store());
  const auto before = Rows("Kmzlfxb");
  // A second table that cannot be written (an index holds its name) fails the whole stage.
  AddStudent("二中", "1班", {99.5, 50});
  store().Exec("DROP TABLE Xsbzfb");
  // The index takes the name Xsbzfb, so writing a table of that name must fail with StoreError.
  store().Exec("CREATE INDEX Xsbzfb ON Fszb(考号)");
  EXPECT_THROW(AnalyseQuality(store()), StoreError);
  EXPECT_EQ(Rows("Kmzlfxb"), before);
}

}  // namespace
}  // namespace kv::test
