/*
 * Tests head-count validation on a store built by the fixture: class rows go into Bjxxb, score
 * rows into Fszb, and ValidateHeadCounts, SchoolNameCheck and CountEntrants then run against them.
 * Each test checks the returned outcome, the last message the prompter recorded, the count written
 * back into each class row and, where relevant, the grouped BBjxxb rows or the HeadCountsChecked
 * milestone. The tests show that having no scores at all takes precedence over differing school
 * names, and that differing names take precedence over classes without scores.
 */
#include "masterdata/head_count_check.h"

#include <gtest/gtest.h>

#include "masterdata/entrants.h"
#include "store/progress.h"
#include "support/store_fixture.h"

namespace kv::test {
namespace {

// Every test starts with one subject, 语文, committed in the store; the helpers write the two input
// tables and read back the count column.
class HeadCountTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // The score rows written by Students carry a value in this subject's 语文 column.
    CommitSubjects({{"语文", 150}});
  }
  // Only Bjxxb's first five columns are filled; the sixth, read by Counts, is left for the check
  // to write.
  void Classes(const QList<QVariantList>& rows) {
    Fill("Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数"}, rows);
  }
  // `count` score rows of a class, named unless `named` is false.
  void Students(const QString& school, const QString& cls, int count, bool named = true) {
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i)
      rows << QVariantList{school, cls, named ? QVariant("生") : QVariant(), 80};
    // Every score row gets 80; an unnamed row differs only by a null 姓名.
    Transaction tx(store());
    Fill("Fszb", {"学校", "班级", "姓名", "语文"}, rows);
    tx.Commit();
  }
  QStringList Counts() {
    QStringList out;
    // Index 5 is the sixth field of each class row, the count written back by the check; an empty
    // string means the class got no count.
    for (const auto& r : Rows("Bjxxb")) out << r[5];
    return out;
  }
};

TEST_F(HeadCountTest, NoScoresAsksToEnterThem) {
  Classes({{"1", "一中", "1", 50, 48}});
  // Both answers get the same warning and the NoScores outcome; only openScores follows the
  // answer, and it is true for Yes.
  for (Button answer : {Button::Yes, Button::No}) {
    prompter.Answer(answer);
    const auto r = ValidateHeadCounts(store(), prompter);
    EXPECT_EQ(r.outcome, HeadCountOutcome::NoScores);
    EXPECT_EQ(r.openScores, answer == Button::Yes);
    EXPECT_EQ(prompter.last(),
              (Message{"没有任何分数，无法得到实际参考人数！\r\n\r\n现在要导入分数吗！",
                       Message::Icon::Warning, Message::Buttons::YesNo, "温馨提示"}));
  }
  // With no scores, nothing is written into the class row's count.
  EXPECT_EQ(Counts(), QStringList{""});
}

TEST_F(HeadCountTest, SchoolNamesThatDifferAreListedAndNothingIsCounted) {
  Classes({{"1", "一中", "1", 50, 48}, {"2", "二中", "1", 50, 48}});
  Students("一中", "1", 3);
  Students("三中", "1", 2);
  // 二中 has a class but no scores, and 三中 has scores but no class, so both are named, one bracketed
  // name per school.
  EXPECT_EQ(SchoolNameCheck(store()), "[二中] [三中]  ");
  const auto r = ValidateHeadCounts(store(), prompter);
  EXPECT_EQ(r.outcome, HeadCountOutcome::SchoolsDiffer);
  EXPECT_EQ(
      prompter.last(),
      (Message{
          "下面这些学校名称在 [班级信息表] 和 [分数总表] 中不一致！\r\n\r\n[二中] [三中]  \r\n\r\n"
          "请修改后重新导入数据！",
          Message::Icon::Critical, Message::Buttons::Ok, "错误提醒！"}));
  EXPECT_EQ(Counts(), (QStringList{"", ""}));
  // BBjxxb also stays empty, so differing names stop the check before any counting.
  EXPECT_TRUE(Rows("BBjxxb").isEmpty());
}

TEST_F(HeadCountTest, AClassWithoutStudentsGetsNoCount) {
  Classes({{"1", "一中", "3", 50, 48}, {"2", "一中", "4", 50, 48}});
  // Class "03" in the scores does not match class "3" in Bjxxb, so class 3 is reported as having
  // no scores even though two students were written for it.
  Students("一中", "03", 2);
  Students("一中", "4", 2);
  const auto r = ValidateHeadCounts(store(), prompter);
  EXPECT_EQ(r.outcome, HeadCountOutcome::MissingEntrants);
  EXPECT_EQ(
      prompter.last(),
      (Message{
          "有未获取到 (参考人数) 的学校！\r\n\r\n可能是 [ 班级信息表 ]中的学校名称和 [ 分数表 ] "
          "中的学校名称不一至，\r\n\r\n请修改其中一个表中的学校名称，然后重新导入该表！"
          "\r\n\r\n分数总表中没有成绩的班级共 1 个：\r\n\r\n[一中 3]",
          Message::Icon::Critical, Message::Buttons::Ok, "错误提醒！"}));
  // Only the matched class 4 gets its count of 2; class 3 stays empty.
  EXPECT_EQ(Counts(), (QStringList{"", "2"}));
}

// Every class without scores is named, in stored order, up to twenty.
TEST_F(HeadCountTest, ClassesWithoutScoresAreNamed) {
  const struct {
    int classes;
    QString named;
  } cases[] = {
      {3, "共 2 个：\r\n\r\n[一中 2] [一中 3]"},
      {22,
       "共 21 个：\r\n\r\n[一中 2] [一中 3] [一中 4] [一中 5] [一中 6] [一中 7] [一中 8] "
       "[一中 9] [一中 10] [一中 11] [一中 12] [一中 13] [一中 14] [一中 15] [一中 16] [一中 17] "
       "[一中 18] [一中 19] [一中 20] [一中 21] ……"},
  };
  for (const auto& c : cases) {
    store().Exec("DELETE FROM Bjxxb");
    store().Exec("DELETE FROM Fszb");
    QList<QVariantList> rows;
    for (int i = 1; i <= c.classes; ++i)
      rows << QVariantList{i, "一中", QString::number(i), 50, 48};
    Classes(rows);
    Students("一中", "1", 2);
    prompter.Clear();
    EXPECT_EQ(ValidateHeadCounts(store(), prompter).outcome, HeadCountOutcome::MissingEntrants);
    // Past twenty names the list ends with an ellipsis, while the total still counts all 21.
    EXPECT_TRUE(prompter.last().text.endsWith("分数总表中没有成绩的班级" + c.named))
        << prompter.last().text.toStdString();
  }
}

// BBjxxb groups the join of scores and classes by the class row's 序号, 学校 and 班级, in that
// text order: a class row listed twice counts its students twice, a class listed under two 序号
// counts them under each, unnamed students make a count of 0, and classes without scores are left
// out.
TEST_F(HeadCountTest, EntrantCountsFollowTheJoinOfScoresAndClasses) {
  Classes({{"2", "一中", "1", 50, 48},
           {"10", "一中", "2", 50, 48},
           {"2", "一中", "1", 50, 48},
           {"3", "一中", "2", 50, 48},
           {"4", "一中", "3", 50, 48},
           {"5", "一中", "4", 50, 48}});
  Students("一中", "1", 3);
  Students("一中", "2", 2);
  Students("一中", "3", 2, false);
  // A row with a null school never joins any class, so class 1 still counts 3 per listing of it: 3
  // + 3 = 6.
  Fill("Fszb", {"学校", "班级", "姓名", "语文"}, {{QVariant(), "1", "生", 80}});
  CountEntrants(store());
  // 序号 sorts as text, so "10" comes before "2"; class 4 under 序号 5 has no scores and gets no row.
  EXPECT_EQ(Rows("BBjxxb"), (QList<QStringList>{{"10", "一中", "2", "2"},
                                                {"2", "一中", "1", "6"},
                                                {"3", "一中", "2", "2"},
                                                {"4", "一中", "3", "0"}}));
}

TEST_F(HeadCountTest, CountsDecideConsistency) {
  struct Case {
    QVariant enrolled, assessed;
    int students;
    bool named;
    bool listed;
  };
  // A class is listed when 参考人数 exceeds 参评人数, or when 参评人数 exceeds 学生基数.
  const Case cases[] = {
      {50, 48, 49, true, true},           // 参考人数 49 > 参评人数 48
      {50, 48, 48, true, false},          // passes
      {47, 48, 40, true, true},           // 参评人数 48 > 学生基数 47
      {50, QVariant(), 60, true, false},  // an empty 参评人数 compares to nothing
      {50, 48, 49, false, false},         // unnamed rows are not counted: 0
  };
  for (const auto& c : cases) {
    store().Exec("DELETE FROM Bjxxb");
    store().Exec("DELETE FROM Fszb");
    Classes({{"1", "一中", "1", c.enrolled, c.assessed}});
    Students("一中", "1", c.students, c.named);
    if (!c.named) Students("一中", "1", 1);  // one named student, so the class has a count
    prompter.Clear();
    RowSetPtr shown;
    // The callback receives the listing only when the check fails, and it gets the same pointer
    // that is returned in r.listing.
    const auto r = ValidateHeadCounts(store(), prompter, [&](const RowSetPtr& rs) { shown = rs; });
    EXPECT_EQ(r.outcome, c.listed ? HeadCountOutcome::Inconsistent : HeadCountOutcome::Consistent)
        << c.students;
    // Only a passed check counts as done, and only until the data changes.
    EXPECT_EQ(MilestoneHolds(store(), Milestone::HeadCountsChecked), !c.listed) << c.students;
    // The count written back is the number of named students: c.students, or 1 in the unnamed
    // case, where only the extra named student counts.
    EXPECT_EQ(Counts(), QStringList{QString::number(c.named ? c.students : 1)});
    if (c.listed) {
      ASSERT_TRUE(shown);
      EXPECT_EQ(shown, r.listing);
      EXPECT_EQ(shown->RecordCount(), 1);
      EXPECT_EQ(prompter.last().icon, Message::Icon::Warning);
      EXPECT_EQ(prompter.last().title, "验证结果提示");
    } else {
      EXPECT_FALSE(shown);
      EXPECT_EQ(prompter.last(),
                (Message{"恭喜你！人数逻辑关系正确！可以行统计分析了。", Message::Icon::Information,
                         Message::Buttons::Ok, "验证结果提示"}));
    }
  }
}

TEST_F(HeadCountTest, APassedCheckHoldsUntilTheScoresChange) {
  Classes({{"1", "一中", "1", 50, 48}});
  Students("一中", "1", 40);
  ValidateHeadCounts(store(), prompter, [](const RowSetPtr&) {});
  ASSERT_TRUE(MilestoneHolds(store(), Milestone::HeadCountsChecked));
  // This check does not set the Analysed milestone.
  EXPECT_FALSE(MilestoneHolds(store(), Milestone::Analysed));
  // Changing one score clears the milestone, and restoring the value brings it back, so the
  // milestone follows the data's content rather than whether the data was touched.
  store().Exec("UPDATE Fszb SET 语文 = 81 WHERE rowid = 1");
  EXPECT_FALSE(MilestoneHolds(store(), Milestone::HeadCountsChecked));
  store().Exec("UPDATE Fszb SET 语文 = 80 WHERE rowid = 1");
  EXPECT_TRUE(MilestoneHolds(store(), Milestone::HeadCountsChecked));  // the same data again
  store().Exec("UPDATE Fszb SET 语文 = NULL WHERE rowid = 1");
  EXPECT_FALSE(MilestoneHolds(store(), Milestone::HeadCountsChecked));
}

TEST_F(HeadCountTest, InconsistentMessageCountsTheClasses) {
  Classes({{"1", "一中", "1", 50, 48}, {"2", "一中", "2", 50, 48}, {"3", "一中", "3", 50, 48}});
  // Classes 1 (49 > 48) and 3 (50 > 48) fail while class 2 (40) passes, so the listing holds two
  // classes and the message says 2.
  Students("一中", "1", 49);
  Students("一中", "2", 40);
  Students("一中", "3", 50);
  const auto r = ValidateHeadCounts(store(), prompter);
  ASSERT_EQ(r.outcome, HeadCountOutcome::Inconsistent);
  EXPECT_EQ(r.listing->RecordCount(), 2);
  EXPECT_TRUE(r.listing->IsEditable());
  EXPECT_EQ(prompter.last().text,
            "有 2 "
            "个班的人数逻辑关系不正确，\r\n\r\n正确的关系应该是：\r\n\r\n学生基数>=参评人数>="
            "参考人数，\r\n\r\n"
            "1：你可以在当前窗口中修改学生基数或参评人数，\r\n\r\n2：也可以在分数总表中删除参考名单"
            "。\r\n\r\n"
            "在分数录入窗口中按学校、班级和排序条件\r\n\r\n查找对应班级学生，然后删除。\r\n\r\n"
            "请确定后点击下面：[ 删除多余参考名单 ] 按钮进入操作。");
}

}  // namespace
}  // namespace kv::test
