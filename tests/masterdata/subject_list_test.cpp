/*
 * Exercises SubjectWorkingCopy, which stages subject edits in table Kmszb0 and on Commit moves
 * them into Kmszb. On request, Commit also rebuilds Fszb, Bjxxb and the per-subject ranking
 * tables. Each test gets a fresh store from StoreFixture and calls Open (or Resume) before
 * editing. It then drives Add, Modify, Delete and Commit with the fixture's prompter, which
 * records every message and returns scripted Yes/No answers. Checks cover the stored rows, the
 * current row of the working copy and the exact last message, including its icon, buttons and
 * title.
 */
#include "masterdata/subject_list.h"

#include <gtest/gtest.h>

#include "support/store_fixture.h"

namespace kv::test {
namespace {

using Table = QList<QStringList>;

class SubjectListTest : public StoreFixture {
 protected:
  // Builds a SubjectInput from strings, so tests can pass non-numeric or empty text. The default
  // excellence and pass factors, 80 and 60, are percentages of the full score.
  SubjectInput In(const QString& name, const QString& full, const QString& exc = "80",
                  const QString& pass = "60") {
    return SubjectInput{name, full, exc, pass};
  }
  // The notice form used for plain refusals: no icon, only an OK button, empty title.
  Message Plain(const QString& text) {
    return Message{text, Message::Icon::None, Message::Buttons::Ok, QString()};
  }
};

// Codes count from 1 in the order of adding. Thresholds are full × factor ÷ 100: 150 gives 120 and
// 90, and 120 gives 96 and 72.
TEST_F(SubjectListTest, TwoSubjectsGetCodesAndThresholds) {
  SubjectWorkingCopy list(store());
  EXPECT_EQ(list.Open()->RecordCount(), 0);
  ASSERT_TRUE(list.Add(In("语文", "150"), prompter));
  ASSERT_TRUE(list.Add(In("数学", "120"), prompter));
  EXPECT_TRUE(prompter.messages.isEmpty());
  EXPECT_EQ(Rows("Kmszb0"),
            (Table{{"1", "语文", "150", "120", "90"}, {"2", "数学", "120", "96", "72"}}));
  EXPECT_EQ(list.rows()->RecordCount(), 2);
  // The row just added becomes current, so after two adds the position is the second row, index 1.
  EXPECT_EQ(list.rows()->Position(), 1);
}

TEST_F(SubjectListTest, ThresholdsRoundHalfToEven) {
  struct Case {
    int full, pct, want;
  };
  // Halves go to the even neighbour: 105×50% = 52.5 → 52, 107×50% = 53.5 → 54 and 101×50% = 50.5 →
  // 50. Other values round to nearest: 99×99% = 98.01 → 98 and 999×99% = 989.01 → 989. A zero full
  // score gives 0.
  const Case cases[] = {{150, 80, 120}, {120, 80, 96}, {105, 50, 52}, {107, 50, 54},
                        {101, 50, 50},  {99, 99, 98},  {0, 80, 0},    {999, 99, 989}};
  for (const auto& c : cases) EXPECT_EQ(Threshold(c.full, c.pct), c.want) << c.full << "×" << c.pct;
}

TEST_F(SubjectListTest, RepeatedNameIsReportedBeforeEmptyBoxes) {
  SubjectWorkingCopy list(store());
  list.Open();
  ASSERT_TRUE(list.Add(In("语文", "150"), prompter));
  // The full score is empty here, yet the duplicate-name message is the one shown, so the name
  // check runs before the empty-field check.
  EXPECT_FALSE(list.Add(In("语文", ""), prompter));
  EXPECT_EQ(prompter.last(), Plain("科目名称不能重复！"));
  EXPECT_FALSE(list.Add(In("数学", ""), prompter));
  // The empty-field refusal has an Information icon and a title, unlike the plain duplicate
  // notice.
  EXPECT_EQ(prompter.last(), (Message{"科目名称或科目满分不能为空！", Message::Icon::Information,
                                      Message::Buttons::Ok, "对不起！"}));
  EXPECT_EQ(Rows("Kmszb0").size(), 1);
}

TEST_F(SubjectListTest, EmptyListSkipsDuplicateCheckAndStartsAtOne) {
  SubjectWorkingCopy list(store());
  list.Open();
  // With no rows yet, an empty name falls straight through to the empty-field message.
  EXPECT_FALSE(list.Add(In("", "100"), prompter));
  EXPECT_EQ(prompter.last().text, "科目名称或科目满分不能为空！");
  ASSERT_TRUE(list.Add(In("英语", "100"), prompter));
  EXPECT_EQ(Rows("Kmszb0"), (Table{{"1", "英语", "100", "80", "60"}}));
}

// Each refusal names its rule with a Warning icon. Reserved column names and names containing
// quotes, dots, spaces or brackets are refused. Full scores must be integers from 0 to 999, and
// factors integers from 0 to 99, where an empty factor counts as invalid. No refused case leaves a
// row behind.
TEST_F(SubjectListTest, UnusableNamesAndNumbersAreRefusedWithTheRule) {
  struct Case {
    SubjectInput in;
    QString says;
  };
  const Case cases[] = {
      {In("学校", "100"), "“学校”是固定的列名，不能作科目名称。"},
      {In("总分", "100"), "“总分”是固定的列名，不能作科目名称。"},
      {In("语\"", "100"), "科目名称不能含有引号、括号、点、空格或控制字符。"},
      {In("a.", "100"), "科目名称不能含有引号、括号、点、空格或控制字符。"},
      {In("语 ", "100"), "科目名称不能含有引号、括号、点、空格或控制字符。"},
      {In("[a", "100"), "科目名称不能含有引号、括号、点、空格或控制字符。"},
      {In("语文", "abc"), "科目满分必须是 0 到 999 之间的整数！"},
      {In("语文", "1000"), "科目满分必须是 0 到 999 之间的整数！"},
      {In("语文", "100", ""), "优秀和及格的系数必须是 0 到 99 之间的整数！"},
      {In("语文", "100", "80", "x"), "优秀和及格的系数必须是 0 到 99 之间的整数！"},
  };
  SubjectWorkingCopy list(store());
  list.Open();
  for (const auto& c : cases) {
    EXPECT_FALSE(list.Add(c.in, prompter)) << c.in.name.toStdString();
    EXPECT_EQ(prompter.last(),
              (Message{c.says, Message::Icon::Warning, Message::Buttons::Ok, "对不起！"}));
  }
  EXPECT_TRUE(Rows("Kmszb0").isEmpty());
}

// Length is counted in characters, not UTF-16 units. "a😀b" is three characters (four units) and is
// refused, while "a😀" is two characters and is stored whole. Modify applies the same limit and
// leaves the current row as it was.
TEST_F(SubjectListTest, NamesAreCountedInCharactersAndLongOnesRefusedNotCut) {
  SubjectWorkingCopy list(store());
  list.Open();
  const Message tooLong{"科目名称最多两个字。", Message::Icon::Warning, Message::Buttons::Ok,
                        "对不起！"};
  EXPECT_FALSE(list.Add(In("物理化学", "100"), prompter));
  EXPECT_EQ(prompter.last(), tooLong);
  EXPECT_FALSE(list.Add(In("a😀b", "100"), prompter));
  EXPECT_EQ(prompter.last(), tooLong);
  EXPECT_TRUE(Rows("Kmszb0").isEmpty());
  // Two characters, three UTF-16 units: kept whole.
  ASSERT_TRUE(list.Add(In("a😀", "100"), prompter));
  EXPECT_EQ(Rows("Kmszb0")[0][1], "a😀");
  EXPECT_FALSE(list.Modify(In("语文课", "100"), prompter));
  EXPECT_EQ(prompter.last(), tooLong);
  EXPECT_EQ(Rows("Kmszb0")[0][1], "a😀");
}

TEST_F(SubjectListTest, SeventeenthSubjectIsRefused) {
  SubjectWorkingCopy list(store());
  list.Open();
  for (int i = 0; i < kMaxSubjects; ++i)
    ASSERT_TRUE(list.Add(In(QString("科%1").arg(QChar('A' + i)), "100"), prompter));
  EXPECT_FALSE(list.Add(In("多余", "100"), prompter));
  EXPECT_EQ(prompter.last().text, "最多只能设置 16 个科目！");
  EXPECT_EQ(Rows("Kmszb0").size(), 16);
}

// Modify keeps the current row's code and recomputes thresholds from the factors now given: 100 at
// 90% and 50% gives 90 and 50. It does not keep the factors the row was first built with.
TEST_F(SubjectListTest, ModifyKeepsCodeAndUsesTheFactorsOfNow) {
  SubjectWorkingCopy list(store());
  list.Open();
  list.Add(In("语文", "150"), prompter);
  list.Add(In("数学", "120"), prompter);
  list.rows()->SetPosition(0);
  ASSERT_TRUE(list.Modify(In("政治", "100", "90", "50"), prompter));
  EXPECT_EQ(Rows("Kmszb0"),
            (Table{{"1", "政治", "100", "90", "50"}, {"2", "数学", "120", "96", "72"}}));
  EXPECT_TRUE(prompter.messages.isEmpty());
  // An empty name while a row is current gets the select-a-subject notice, not the empty-field
  // warning Add would give.
  EXPECT_FALSE(list.Modify(In("", "100"), prompter));
  EXPECT_EQ(prompter.last(), Plain("请选择一个科目才能改！"));
  // No current row: nothing happens, nothing is said.
  list.rows()->SetPosition(-1);
  prompter.Clear();
  EXPECT_FALSE(list.Modify(In("物理", "100"), prompter));
  EXPECT_TRUE(prompter.messages.isEmpty());
}

// On an empty list Modify, Delete and Commit each refuse with their own plain notice. A refused
// Commit keeps the staging table Kmszb0.
TEST_F(SubjectListTest, EmptyListMessages) {
  SubjectWorkingCopy list(store());
  list.Open();
  EXPECT_FALSE(list.Modify(In("语文", "100"), prompter));
  EXPECT_EQ(prompter.last(), Plain("没有可修改的科目！"));
  EXPECT_FALSE(list.Delete(prompter));
  EXPECT_EQ(prompter.last(), Plain("没有可修删除的科目！"));
  EXPECT_FALSE(list.Commit(prompter));
  EXPECT_EQ(prompter.last(), Plain("你没输入任何科目！"));
  EXPECT_TRUE(store().TableExists("Kmszb0"));
}

TEST_F(SubjectListTest, DeleteRenumbersAfterEitherAnswer) {
  SubjectWorkingCopy list(store());
  list.Open();
  for (auto [n, f] : {std::pair{"语文", "150"}, {"数学", "150"}, {"英语", "120"}})
    list.Add(In(n, f), prompter);
  list.rows()->SetPosition(1);
  prompter.Answer(Button::No);
  // Answering No returns false and keeps all three rows. The confirmation is a YesNo question
  // titled with an Information icon.
  EXPECT_FALSE(list.Delete(prompter));
  EXPECT_EQ(prompter.last(), (Message{"你确定要删除此科目吗？", Message::Icon::Information,
                                      Message::Buttons::YesNo, "提示！", true}));
  EXPECT_EQ(Rows("Kmszb0").size(), 3);
  list.rows()->SetPosition(1);
  prompter.Answer(Button::Yes);
  EXPECT_TRUE(list.Delete(prompter));
  // After a Yes the survivors are renumbered consecutively, so the former code 3 becomes 2 and
  // keeps its thresholds.
  EXPECT_EQ(Rows("Kmszb0"),
            (Table{{"1", "语文", "150", "120", "90"}, {"2", "英语", "120", "96", "72"}}));
  EXPECT_EQ(list.rows()->RecordCount(), 2);
  EXPECT_EQ(list.rows()->Value("科目代码").toInt(),
            2);  // the next row took the deleted one's place
}

TEST_F(SubjectListTest, OpenCopiesTheCommittedListAndDropsEdits) {
  CommitSubjects({{"语文", 150}, {"数学", 120}});
  SubjectWorkingCopy list(store());
  // Open copies the committed list into staging. A second Open throws away the first copy's added
  // row, while Resume keeps what is staged.
  EXPECT_EQ(list.Open()->RecordCount(), 2);
  list.Add(In("英语", "100"), prompter);
  SubjectWorkingCopy again(store());
  EXPECT_EQ(again.Open()->RecordCount(), 2);
  // Resume keeps what is staged.
  again.Add(In("英语", "100"), prompter);
  EXPECT_EQ(SubjectWorkingCopy(store()).Resume()->RecordCount(), 3);
}

// With Rebuild::Ask and a No answer, Commit still succeeds. It writes the new list to Kmszb and
// drops Kmszb0, but keeps the rows of Bjxxb and Fszb and creates no ranking table for the added
// subject. It reports rebuilt = false.
TEST_F(SubjectListTest, CommitThenNoKeepsClassesAndScores) {
  CommitSubjects({{"语文", 150}});
  Fill("Bjxxb", {"序号", "学校", "班级"}, {{"1", "一中", "1"}});
  Fill("Fszb", {"学校", "班级", "姓名", "语文"}, {{"一中", "1", "张三", 90}});
  SubjectWorkingCopy list(store());
  list.Open();
  list.Add(In("数学", "120"), prompter);
  prompter.Answer(Button::No);
  bool rebuilt = true;
  ASSERT_TRUE(list.Commit(prompter, SubjectWorkingCopy::Rebuild::Ask, &rebuilt));
  EXPECT_FALSE(rebuilt);
  EXPECT_FALSE(store().TableExists("Kmszb0"));
  EXPECT_EQ(Rows("Kmszb"),
            (Table{{"1", "语文", "150", "120", "90"}, {"2", "数学", "120", "96", "72"}}));
  EXPECT_EQ(prompter.last(),
            (Message{"这样会删除原有班级信息和分数记录，你确定要这样操作吗?",
                     Message::Icon::Question, Message::Buttons::YesNo, "温馨提示", true}));
  EXPECT_EQ(Rows("Bjxxb").size(), 1);
  EXPECT_EQ(Rows("Fszb").size(), 1);
  EXPECT_FALSE(store().TableExists("数学单科排名表"));
}

// A Yes rebuilds Fszb with its four fixed columns plus one column per subject in list order, and
// leaves it empty. Bjxxb gets one teacher column per subject, and each new subject gets a ranking
// table. A deleted subject's ranking table is left in place.
TEST_F(SubjectListTest, CommitThenYesRebuildsAndLeavesOldRankingTables) {
  CommitSubjects({{"物理", 100}});
  Fill("Fszb", {"学校", "班级", "姓名", "物理"}, {{"一中", "1", "张三", 90}});
  SubjectWorkingCopy list(store());
  list.Open();
  list.rows()->SetPosition(0);
  prompter.Answer(Button::Yes);
  list.Delete(prompter);
  list.Add(In("语文", "150"), prompter);
  list.Add(In("数学", "120"), prompter);
  prompter.Answer(Button::Yes);
  bool rebuilt = false;
  ASSERT_TRUE(list.Commit(prompter, SubjectWorkingCopy::Rebuild::Ask, &rebuilt));
  EXPECT_TRUE(rebuilt);
  EXPECT_EQ(store().ColumnNames("Fszb"),
            (QStringList{"学校", "班级", "考号", "姓名", "语文", "数学"}));
  EXPECT_EQ(store().ColumnNames("Bjxxb"),
            (QStringList{"序号", "学校", "班级", "学生基数", "参评人数", "参考人数", "语文教师",
                         "数学教师", "班主任"}));
  EXPECT_EQ(store().ColumnNames("语文单科排名表"),
            (QStringList{"学校", "班级", "考号", "姓名", "语文", "班名次", "校名次", "片名次",
                         "任课教师"}));
  EXPECT_TRUE(Rows("Fszb").isEmpty());
  EXPECT_TRUE(store().TableExists("数学单科排名表"));
  EXPECT_TRUE(store().TableExists("物理单科排名表"));
}

// Modify does not check for duplicates, so it can make two rows with one name. Commit finds the
// duplicate, names it in the warning, keeps the staged list and leaves Kmszb empty.
TEST_F(SubjectListTest, CommitRefusesDuplicateNamesMadeByModify) {
  SubjectWorkingCopy list(store());
  list.Open();
  list.Add(In("语文", "150"), prompter);
  list.Add(In("数学", "120"), prompter);
  ASSERT_TRUE(list.Modify(In("语文", "120"), prompter));
  EXPECT_FALSE(list.Commit(prompter));
  EXPECT_EQ(prompter.last(), (Message{"科目名称“语文”重复，请修改后再确定！",
                                      Message::Icon::Warning, Message::Buttons::Ok, "对不起！"}));
  EXPECT_TRUE(store().TableExists("Kmszb0"));
  EXPECT_TRUE(Rows("Kmszb").isEmpty());
}

// The duplicate check at commit ignores Latin case, and the message names the later of the two
// rows.
TEST_F(SubjectListTest, CommitRefusesNamesThatDifferOnlyInLatinCase) {
  SubjectWorkingCopy list(store());
  list.Open();
  ASSERT_TRUE(list.Add(In("ab", "100"), prompter));
  ASSERT_TRUE(list.Add(In("AB", "100"), prompter));
  EXPECT_FALSE(list.Commit(prompter));
  EXPECT_EQ(prompter.last().text, "科目名称“AB”重复，请修改后再确定！");
}

// Names shaped like QString::arg placeholders must reach column and table names literally.
// Otherwise "%1" and "%2" would be replaced by other names or values.
TEST_F(SubjectListTest, NamesThatLookLikePlaceholdersBuildTheirTables) {
  SubjectWorkingCopy list(store());
  list.Open();
  for (const char* name : {"%1", "%2", "a%", "%3"})
    ASSERT_TRUE(list.Add(In(name, "100"), prompter));
  ASSERT_TRUE(list.Commit(prompter, SubjectWorkingCopy::Rebuild::Always));
  EXPECT_EQ(store().ColumnNames("Fszb"),
            (QStringList{"学校", "班级", "考号", "姓名", "%1", "%2", "a%", "%3"}));
  EXPECT_TRUE(store().TableExists("%2单科排名表"));
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "%2"}, {{"一中", "1", "1", "张三", 99.5}});
  // A score of 1000.5 into column %2 is refused with StoreError, while 99.5 is stored.
  EXPECT_THROW(Fill("Fszb", {"%2"}, {{1000.5}}), StoreError);
  auto rs = store().OpenTable("Fszb");
  rs->UpdateCurrent({{"%2", "88"}, {"%3", "77"}});
  // mid(4) skips the four fixed columns. Only the %2 and %3 columns were set by UpdateCurrent; the
  // other two stay empty.
  EXPECT_EQ(Rows("Fszb")[0].mid(4), (QStringList{"", "88", "", "77"}));
}

TEST_F(SubjectListTest, ACommitWhoseRebuildFailsLeavesTheOldListAndTheStagedOne) {
  CommitSubjects({{"语文", 150}});
  SubjectWorkingCopy list(store());
  list.Open();
  list.Add(In("数学", "120"), prompter);
  // Something in the way of a ranking table makes the rebuild fail halfway.
  store().Exec("CREATE INDEX 数学单科排名表 ON Yhb(用户ID)");
  EXPECT_THROW(list.Commit(prompter, SubjectWorkingCopy::Rebuild::Always), StoreError);
  // After the failure the old committed row, the two staged rows and the old Fszb columns are all
  // unchanged.
  EXPECT_EQ(Rows("Kmszb"), (Table{{"1", "语文", "150", "120", "90"}}));
  EXPECT_EQ(Rows("Kmszb0").size(), 2);
  EXPECT_EQ(store().ColumnNames("Fszb"), (QStringList{"学校", "班级", "考号", "姓名", "语文"}));
}

// HasSubject matches whole names only and treats a quote as part of the value: "语'" and the prefix
// "语" both miss.
TEST_F(SubjectListTest, NamesWithQuotesStayValues) {
  SubjectWorkingCopy list(store());
  list.Open();
  list.Add(In("语文", "150"), prompter);
  EXPECT_FALSE(list.HasSubject("语'"));
  EXPECT_TRUE(list.HasSubject("语文"));
  EXPECT_FALSE(list.HasSubject("语"));
}

}  // namespace
}  // namespace kv::test
