/*
 * Checks the class and score editors against a store set up by StoreFixture: the rows they write
 * to Bjxxb and Fszb, the row sets they return, and the messages they give the fake prompter.
 * Natural ordering and record navigation are also tested on their own. ClassScoreTest first
 * commits 语文 (full 150) and 数学 (full 120), so each ClassInput carries two teacher names and each
 * ScoreInput two scores, in that subject order. ScoreTest adds three classes and four score rows,
 * one of them with a NULL score, so empty totals can be tested. Questions are answered ahead of
 * the call with prompter.Answer, and prompter.last() is the newest message.
 */
#include <gtest/gtest.h>

#include "masterdata/class_editor.h"
#include "masterdata/record_navigation.h"
#include "masterdata/score_editor.h"
#include "support/store_fixture.h"
#include "ui/natural_order.h"

namespace kv::test {
namespace {

using Table = QList<QStringList>;

// "有字段为空！" naming the blank field and the row it is in.
Message EmptyField(const QString& where, const QString& field) {
  // `where` is "新记录" when an add is refused and "第N行记录" when a modify of row N is refused (see
  // ABlankBoxInAModifiedClassNamesItsRow); `field` is the box's caption, so a teacher box reads as
  // subject plus "教师".
  return {"有字段为空！\n\n" + where + "的“" + field + "”没有填写。", Message::Icon::None,
          Message::Buttons::Ok, "提示！"};
}
// Expected after every modify that succeeds, for classes and scores alike.
const Message kModified{"修改成功！", Message::Icon::None, Message::Buttons::Ok, "提示！"};
// Asked before each class or score delete, so each delete in these tests is preceded by
// prompter.Answer with Yes or No.
const Message kAskDelete{"确实要删除这条记录吗?", Message::Icon::Question, Message::Buttons::YesNo,
                         "温馨提示", true};

class ClassScoreTest : public StoreFixture {
 protected:
  // The subjects must be committed before `subjects` is read, because the editors take the subject
  // names as a parameter and size the teacher and score lists from them.
  void SetUp() override {
    StoreFixture::SetUp();
    CommitSubjects({{"语文", 150}, {"数学", 120}});
    subjects = session().subjectNames();
  }
  // Builds a ClassInput with counts as text, because the editors check the numbers themselves. The
  // defaults 50/48/47 fill 学生基数, 参评人数 and 参考人数, and the two teachers follow the 语文, 数学 order.
  ClassInput Class(const QString& school, const QString& cls, QString enrolled = "50",
                   QString assessed = "48", QString sat = "47") {
    return ClassInput{school, cls, enrolled, assessed, sat, {"王老师", "李老师"}, "赵老师"};
  }
  QStringList Column(const RowSetPtr& rs, const QString& name) {
    QStringList out;
    // Reads one named column of every row as text, so results can be compared as a whole list in
    // row order.
    for (int r = 0; r < rs->RecordCount(); ++r) out << rs->Text(r, rs->ColumnIndex(name));
    return out;
  }
  QStringList subjects;
};

TEST_F(ClassScoreTest, AddClassKeepsTextsWholeAndNumbersFromOne) {
  auto rs = AddClass(store(), subjects,
                     {" 第一中学实验学校分校区 ",
                      "高一3班",
                      "50",
                      "48",
                      "47",
                      {"王老师好人呀", "李四"},
                      "赵老师老师"},
                     prompter);
  // The school's surrounding spaces are trimmed, while long texts are stored whole; the first
  // class in an empty table gets 序号 1.
  ASSERT_TRUE(rs);
  EXPECT_EQ(Rows("Bjxxb"), (Table{{"1", "第一中学实验学校分校区", "高一3班", "50", "48", "47",
                                   "王老师好人呀", "李四", "赵老师老师"}}));
  // The returned row set is already positioned on the row just added.
  EXPECT_EQ(rs->Position(), 0);
  EXPECT_TRUE(prompter.messages.isEmpty());
  // Too long for its column: refused, not cut.
  EXPECT_FALSE(AddClass(store(), subjects,
                        {"一中", "高一（三）班实验班级甲", "50", "48", "47", {"王", "李"}, "赵"},
                        prompter));
  // The refusal comes as a Warning naming the 班级 field, and the table still holds only the first
  // row.
  EXPECT_EQ(prompter.last().icon, Message::Icon::Warning);
  EXPECT_TRUE(prompter.last().text.contains("班级")) << prompter.last().text.toStdString();
  EXPECT_EQ(Rows("Bjxxb").size(), 1);
}

TEST_F(ClassScoreTest, AddClassRefusesEmptyBoxesButNotAnEmptyHeadTeacher) {
  auto in = Class("一中", "1");
  // A box holding only spaces counts as empty, and the message names the teacher box as "数学教师".
  in.teachers[1] = "  ";
  EXPECT_FALSE(AddClass(store(), subjects, in, prompter));
  EXPECT_EQ(prompter.last(), EmptyField("新记录", "数学教师"));
  in = Class("一中", "1");
  in.sat = "";
  EXPECT_FALSE(AddClass(store(), subjects, in, prompter));
  EXPECT_EQ(prompter.last(), EmptyField("新记录", "参考人数"));
  in = Class("一中", "1");
  // 班主任 is the one box allowed to stay empty.
  in.headTeacher = "";
  EXPECT_TRUE(AddClass(store(), subjects, in, prompter));
  EXPECT_EQ(Rows("Bjxxb").size(), 1);
}

TEST_F(ClassScoreTest, HeadCountsThatAreNotNumbersAreRefusedNamingTheField) {
  // The third argument is 学生基数, so the non-number "五十" is refused; the message quotes both the
  // field and the value that was typed.
  auto in = Class("一中", "1", "五十");
  EXPECT_FALSE(AddClass(store(), subjects, in, prompter));
  EXPECT_EQ(prompter.last().icon, Message::Icon::Warning);
  EXPECT_EQ(prompter.last().title, "提示！");
  EXPECT_TRUE(prompter.last().text.contains("学生基数")) << prompter.last().text.toStdString();
  EXPECT_TRUE(prompter.last().text.contains("五十"));
  EXPECT_TRUE(Rows("Bjxxb").isEmpty());
}

// 序号 is text in the store, listed by its number (not 1, 10, 100, 2 …).
TEST_F(ClassScoreTest, SerialNumbersSortByTheirNumber) {
  // Twelve classes go in, so the next number is 13. Compared as text, the order would be 1, 10,
  // 11, 12, 13, 2, …, so the asserts below show the ordering is numeric.
  for (int i = 1; i <= 12; ++i)
    ASSERT_TRUE(AddClass(store(), subjects, Class("一中", QString::number(i)), prompter));
  EXPECT_EQ(NextClassNumber(store()), 13);
  auto rs = AddClass(store(), subjects, Class("一中", "13"), prompter);
  const QStringList natural = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"};
  EXPECT_EQ(Column(rs, "序号"), natural);
  // The returned set is positioned on the new row, which sorts last.
  EXPECT_EQ(rs->Value("序号").toString(), "13");
  EXPECT_EQ(Column(ListClasses(store()), "序号"), natural);
}

TEST_F(ClassScoreTest, DeleteRenumbersTheWholeTable) {
  // Classes 1–3 go to 一中 and classes 4–5 to 二中, numbered 1–5 in that order.
  for (int i = 1; i <= 5; ++i)
    AddClass(store(), subjects, Class(i < 4 ? "一中" : "二中", QString::number(i)), prompter);
  auto rs = FindClasses(store(), "一中", "全部");
  ASSERT_EQ(rs->RecordCount(), 3);
  // Position 2 of the 一中 listing is class "3", serial 3.
  rs->SetPosition(2);
  prompter.Answer(Button::Yes);
  EXPECT_TRUE(DeleteClass(store(), *rs, prompter));
  EXPECT_EQ(prompter.last(), kAskDelete);
  // After class "3" goes, serials are rewritten for the whole table: 二中's 4 and 5 become 3 and 4,
  // not only the rows in the listing.
  EXPECT_EQ(Rows("Bjxxb"),
            (Table{{"1", "一中", "1", "50", "48", "47", "王老师", "李老师", "赵老师"},
                   {"2", "一中", "2", "50", "48", "47", "王老师", "李老师", "赵老师"},
                   {"3", "二中", "4", "50", "48", "47", "王老师", "李老师", "赵老师"},
                   {"4", "二中", "5", "50", "48", "47", "王老师", "李老师", "赵老师"}}));
  // The caller's row set is reread and keeps its filter, so 2 of 一中's rows remain.
  EXPECT_EQ(rs->RecordCount(), 2);
  prompter.Answer(Button::No);
  // When the answer is No, nothing is deleted and false is returned.
  EXPECT_FALSE(DeleteClass(store(), *rs, prompter));
  EXPECT_EQ(Rows("Bjxxb").size(), 4);
}

TEST_F(ClassScoreTest, FindUsesValuesAsGivenAndIgnoresAClassWithoutSchool) {
  AddClass(store(), subjects, Class("一中", "1"), prompter);
  AddClass(store(), subjects, Class("一中", "3"), prompter);
  AddClass(store(), subjects, Class("O'中", "3"), prompter);
  // With 学校 "全部" the class value is ignored, so all three rows are found even though class "3"
  // matches only two.
  EXPECT_EQ(FindClasses(store(), "全部", "3")->RecordCount(), 3);
  EXPECT_EQ(FindClasses(store(), "", "")->RecordCount(), 3);
  EXPECT_EQ(FindClasses(store(), "一中", "3")->RecordCount(), 1);
  EXPECT_EQ(FindClasses(store(), "O'中", "全部")->RecordCount(), 1);
  // The text is matched as a literal school name, quotes included, so it finds nothing.
  EXPECT_EQ(FindClasses(store(), "一中' OR '1'='1", "")->RecordCount(), 0);
  // School names come back in the order their rows were written, not sorted.
  EXPECT_EQ(SchoolNames(store(), "Bjxxb"), (QStringList{"一中", "O'中"}));
  EXPECT_EQ(ClassNames(store(), "一中"), (QStringList{"1", "3"}));
  // "全部" is not a school, so it yields no classes.
  EXPECT_TRUE(ClassNames(store(), "全部").isEmpty());
}

// The class pick lists 2班 before 10班; the stored rows keep the order they were written in.
TEST_F(ClassScoreTest, ClassNamesSortNaturallyWhileRowsKeepTheirOrder) {
  // Fill writes the rows straight into the store in the order given, so the stored order below is
  // exactly this order.
  Fill("Bjxxb", {"序号", "学校", "班级"},
       {{"1", "一中", "10班"},
        {"2", "一中", "2班"},
        {"3", "一中", "100班"},
        {"4", "一中", "1班"},
        {"5", "一中", "02班"}});
  // Numbers inside the text decide first (1 < 2 < 10 < 100); when the numbers are equal, "02班"
  // sorts before "2班" only because NaturalLess puts the leading-zero form after the shorter one
  // ("01" < "1" is listed as false below, i.e. "1" < "02").
  EXPECT_EQ(ClassNames(store(), "一中"), (QStringList{"1班", "02班", "2班", "10班", "100班"}));
  QStringList stored;
  for (const QStringList& row : Rows("Bjxxb")) stored << row[2];
  EXPECT_EQ(stored, (QStringList{"10班", "2班", "100班", "1班", "02班"}));
}

TEST(NaturalOrder, NumbersInsideTextCompareAsNumbers) {
  // Each pair must compare strictly less in one direction and not less in the other. "初一9班" <
  // "初二1班" shows that text before a number decides before the number does, and "" < "1" puts the
  // empty string first.
  const std::pair<const char*, const char*> less[] = {
      {"2", "10"},
      {"9班", "10班"},
      {"10班", "100班"},
      {"初一2班", "初一10班"},
      {"初一9班", "初二1班"},
      {"1", "1a"},
      {"a", "b"},
      {"01", "1"},
      {"1班", "02班"},
      {"", "1"},
      {"甲1", "甲1班"},
  };
  for (const auto& [a, b] : less) {
    EXPECT_TRUE(NaturalLess(a, b)) << a << " < " << b;
    EXPECT_FALSE(NaturalLess(b, a)) << b << " !< " << a;
  }
  // Equal strings are not less than each other, which keeps the order strict.
  EXPECT_FALSE(NaturalLess("3班", "3班"));
}

TEST_F(ClassScoreTest, ABlankBoxInAModifiedClassNamesItsRow) {
  AddClass(store(), subjects, Class("一中", "1"), prompter);
  auto rs = AddClass(store(), subjects, Class("一中", "2"), prompter);
  ASSERT_TRUE(rs);
  // MoveLast puts the set on row index 1, which the message reports as "第2行记录", one-based.
  rs->MoveLast();
  EXPECT_FALSE(ModifyClass(store(), *rs, subjects, Class("一中", " "), prompter));
  EXPECT_EQ(prompter.last(), EmptyField("第2行记录", "班级"));
}

TEST_F(ClassScoreTest, ModifyClassKeepsNumberAndNeedsACurrentRow) {
  AddClass(store(), subjects, Class("一中", "1"), prompter);
  auto rs = ListClasses(store());
  // ListClasses starts at position 0, so the only class is modified. Every field is replaced
  // except 序号, which stays "1".
  ASSERT_TRUE(ModifyClass(store(), *rs, subjects, Class("二中", "2", "40", "40", "39"), prompter));
  EXPECT_EQ(prompter.last(), kModified);
  EXPECT_EQ(Rows("Bjxxb")[0],
            (QStringList{"1", "二中", "2", "40", "40", "39", "王老师", "李老师", "赵老师"}));
  auto none = FindClasses(store(), "三中", "");
  prompter.Clear();
  // A find with no match leaves no current row, so the modify returns false without any message.
  EXPECT_FALSE(ModifyClass(store(), *none, subjects, Class("三中", "1"), prompter));
  EXPECT_TRUE(prompter.messages.isEmpty());
}

class ScoreTest : public ClassScoreTest {
 protected:
  void SetUp() override {
    ClassScoreTest::SetUp();
    // Three classes exist. 一中 "3" and 二中 "3" take scores; 一中 "4" also has a student, but the score
    // tests use it only as a target class.
    Fill("Bjxxb", {"序号", "学校", "班级"}, {{1, "一中", "3"}, {2, "一中", "4"}, {3, "二中", "3"}});
    Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文", "数学"},
         {{"一中", "3", "003", "王五", 100, 90},
          {"一中", "3", "001", "张三", 120, QVariant()},
          {"一中", "4", "002", "李四", 80, 70},
          {"二中", "3", "004", "O'Neil", 130, 110}});
  }
  // Builds a score for 一中 class 3 (a class that exists) with the given 考号 and the 语文 and 数学 texts.
  ScoreInput Score(const QString& number, const QString& a, const QString& b) {
    return ScoreInput{"一中", "3", number, "新生", {a, b}};
  }
};

TEST_F(ScoreTest, ListingHasTotalsAndOrdersByNumber) {
  auto rs = ListScores(store(), subjects);
  EXPECT_EQ(rs->Columns(), (QStringList{"学校", "班级", "考号", "姓名", "语文", "数学", "总分"}));
  EXPECT_EQ(Column(rs, "考号"), (QStringList{"001", "002", "003", "004"}));
  // Totals by 考号: 001 has a NULL score so the total is "", 002 is 80+70=150, 003 is 100+90=190,
  // 004 is 130+110=240.
  EXPECT_EQ(Column(rs, "总分"), (QStringList{"", "150", "190", "240"}));
  // Each subject is rounded to tenths as an integer before it is divided back, so sums of tenths
  // stay exact; with no subjects the total column is NULL.
  EXPECT_EQ(TotalExpression({"语文"}), "((CAST(round(\"语文\" * 10) AS INTEGER)) / 10.0)");
  EXPECT_EQ(TotalExpression({}), "NULL");
}

TEST_F(ScoreTest, FindSortsByTotalAndBindsValues) {
  // 一中 class 3 holds 003 (190) and 001 (NULL). In descending order the NULL total comes last, and
  // in ascending order it comes first.
  EXPECT_EQ(Column(FindScores(store(), subjects, "一中", "3", "全部", "按总分降序"), "考号"),
            (QStringList{"003", "001"}));
  EXPECT_EQ(Column(FindScores(store(), subjects, "全部", "", "", "按总分降序"), "总分"),
            (QStringList{"240", "190", "150", ""}));
  EXPECT_EQ(Column(FindScores(store(), subjects, "全部", "", "", "按总分升序"), "总分"),
            (QStringList{"", "150", "190", "240"}));
  // A name chosen without a school lists every student.
  EXPECT_EQ(FindScores(store(), subjects, "全部", "3", "张三", "默认")->RecordCount(), 4);
  EXPECT_EQ(Column(FindScores(store(), subjects, "二中", "3", "O'Neil", "默认"), "姓名"),
            (QStringList{"O'Neil"}));
  // The quote and comment marks are taken as part of the school name, so no row matches.
  EXPECT_EQ(FindScores(store(), subjects, "一中' --", "", "", "默认")->RecordCount(), 0);
  // The exam number is trimmed before it is matched.
  EXPECT_EQ(FindByExamNumber(store(), " 002 ")->RecordCount(), 1);
  EXPECT_EQ(FindByExamNumber(store(), "999")->RecordCount(), 0);
  // Names come in stored row order (王五 was written before 张三), not by 考号.
  EXPECT_EQ(StudentNames(store(), "一中", "3"), (QStringList{"王五", "张三"}));
}

// The question the import asks about a 考号 that is there already; 否 by default.
Message RepeatedNumber(const QString& number) {
  return {"以下考号重复出现：\n\n考号“" + number +
              "”：与表中原有的数据\n\n重复的考号会被重复统计。是否仍然保存？",
          Message::Icon::Question, Message::Buttons::YesNo, "温馨提示", true};
}

TEST_F(ScoreTest, AddAppendsToTheListingEvenTwiceWhenTheRepeatedNumberIsAccepted) {
  auto rs = FindScores(store(), subjects, "一中", "3", "", "默认");
  // " 88.5 " is trimmed and accepted, and 005 is new, so no message appears.
  ASSERT_TRUE(AddScore(store(), *rs, subjects, Score("005", " 88.5 ", "77"), prompter));
  EXPECT_TRUE(prompter.messages.isEmpty());
  prompter.Answer(Button::No);
  // " 005" trims to the 005 just added, so the repeated-number question is asked. No refuses it,
  // and the store keeps 4+1 rows.
  EXPECT_FALSE(AddScore(store(), *rs, subjects, Score(" 005", "88.5", "77"), prompter));
  EXPECT_EQ(prompter.last(), RepeatedNumber("005"));
  EXPECT_EQ(Rows("Fszb").size(), 5);
  prompter.Answer(Button::Yes);
  // Yes stores the same 考号 a second time. The row is appended to the caller's filtered set (2 rows
  // + 2 adds = 4), even though the set is not reread.
  ASSERT_TRUE(AddScore(store(), *rs, subjects, Score("005", "88.5", "77"), prompter));
  EXPECT_EQ(rs->RecordCount(), 4);
  EXPECT_EQ(rs->Text(3, 4), "88.5");
  // Column 6 is 总分: 88.5 + 77 = 165.5.
  EXPECT_EQ(rs->Text(3, 6), "165.5");
  EXPECT_EQ(Rows("Fszb").size(), 6);
  // Unlike a modify, an add refuses an empty score and names the subject.
  EXPECT_FALSE(AddScore(store(), *rs, subjects, Score("006", "", "77"), prompter));
  EXPECT_EQ(prompter.last(), EmptyField("新记录", "语文"));
}

TEST_F(ScoreTest, AClassMissingFromTheClassTableIsRefusedByName) {
  struct Case {
    QString school, cls;
  };
  // Each pair is missing from Bjxxb: the school is unknown, the class is unknown in 一中, or 二中 has
  // no class "4". The add and the modify are each refused with the same single message.
  for (const Case& c : {Case{"三中", "3"}, Case{"一中", "9"}, Case{"二中", "4"}}) {
    SCOPED_TRACE((c.school + "/" + c.cls).toStdString());
    const Message refused{"班级信息表中没有“" + c.school + "”的“" + c.cls +
                              "”班！\r\n\r\n请先在班级信息中添加这个班级，或改正学校、班级。",
                          Message::Icon::Warning, Message::Buttons::Ok, "提示！"};
    auto rs = ListScores(store(), subjects);
    prompter.Clear();
    EXPECT_FALSE(AddScore(store(), *rs, subjects,
                          ScoreInput{c.school, c.cls, "009", "新生", {"1", "2"}}, prompter));
    EXPECT_EQ(prompter.messages, QList<Message>{refused});
    rs->SetPosition(0);
    prompter.Clear();
    EXPECT_FALSE(ModifyScore(store(), *rs, subjects,
                             ScoreInput{c.school, c.cls, "001", "张三", {"1", "2"}}, prompter));
    EXPECT_EQ(prompter.messages, QList<Message>{refused});
  }
  EXPECT_EQ(Rows("Fszb").size(), 4);
  // The stored rows are untouched: row 1 is still 一中's 张三.
  EXPECT_EQ(Rows("Fszb")[1][0], "一中");
}

TEST_F(ScoreTest, ModifyAsksOnlyWhenTheNumberChangesToOneThatIsThere) {
  auto rs = ListScores(store(), subjects);  // 001, 002, 003, 004
  rs->SetPosition(0);
  // Keeping row 0's own 考号 001 counts as no change, so only the success message appears.
  ASSERT_TRUE(ModifyScore(store(), *rs, subjects,
                          ScoreInput{"一中", "3", "001", "张三", {"1", "2"}}, prompter));
  EXPECT_EQ(prompter.messages, QList<Message>{kModified});
  prompter.Clear();
  prompter.Answer(Button::No);
  // Changing 001 to 002, which another row already has, asks the question; No leaves the row as it
  // was.
  EXPECT_FALSE(ModifyScore(store(), *rs, subjects,
                           ScoreInput{"一中", "3", "002", "张三", {"1", "2"}}, prompter));
  EXPECT_EQ(prompter.messages, QList<Message>{RepeatedNumber("002")});
  EXPECT_EQ(rs->Text(0, 2), "001");
}

TEST_F(ScoreTest, ScoresThatAreNotNumbersOrTooLargeAreRefused) {
  auto rs = ListScores(store(), subjects);
  // Each value is refused: "八十" is not a number, 1000 is above 语文's full mark of 150, and "12,5"
  // uses a comma.
  for (const QString& bad : {QString("八十"), QString("1000"), QString("12,5")}) {
    EXPECT_FALSE(AddScore(store(), *rs, subjects, Score("007", bad, "70"), prompter))
        << bad.toStdString();
    EXPECT_EQ(prompter.last().icon, Message::Icon::Warning);
    EXPECT_TRUE(prompter.last().text.contains("语文")) << prompter.last().text.toStdString();
  }
  rs->SetPosition(0);
  EXPECT_FALSE(ModifyScore(store(), *rs, subjects, Score("001", "abc", "1"), prompter));
  EXPECT_EQ(Rows("Fszb").size(), 4);
  // A refused modify leaves 张三's stored 语文 at 120.
  EXPECT_EQ(rs->Text(0, 4), "120");
}

TEST_F(ScoreTest, ModifyWritesEmptyScoresAsEmptyAndDeleteAsks) {
  auto rs = ListScores(store(), subjects);
  rs->SetPosition(1);
  // Row 1 is 李四 (考号 002). An empty 语文 is written as an empty value, which also empties 总分 (column
  // 6).
  ASSERT_TRUE(ModifyScore(store(), *rs, subjects,
                          ScoreInput{"一中", "4", "002", "李四", {"", "75"}}, prompter));
  EXPECT_EQ(prompter.last(), kModified);
  EXPECT_EQ(rs->Text(1, 4), "");
  EXPECT_EQ(rs->Text(1, 6), "");
  prompter.Answer(Button::No);
  // The delete asks first; No keeps the row and returns false.
  EXPECT_FALSE(DeleteScore(*rs, prompter));
  EXPECT_EQ(prompter.last(), kAskDelete);
  prompter.Answer(Button::Yes);
  EXPECT_TRUE(DeleteScore(*rs, prompter));
  // A delete that succeeds reports its own message and leaves 3 rows in Fszb.
  EXPECT_EQ(prompter.last(),
            (Message{"删除成功！", Message::Icon::None, Message::Buttons::Ok, "提示！"}));
  EXPECT_EQ(Rows("Fszb").size(), 3);
}

TEST(RecordNavigation, ButtonsMoveAndChangeEnablingAsTabled) {
  // Maps each button to its index in NavEffect's enable and disable arrays.
  enum {
    F = int(NavButton::First),
    P = int(NavButton::Previous),
    N = int(NavButton::Next),
    L = int(NavButton::Last)
  };
  struct Case {
    int rows, start;
    NavButton button;
    int end;
    QList<int> enabled, disabled;
  };
  // Each case gives the row count, the start position, the button, the expected end position, and
  // the buttons expected to be enabled and disabled. With 0 rows the position is -1 and nothing
  // changes.
  const Case cases[] = {
      {3, 1, NavButton::First, 0, {L}, {F}},       {3, 2, NavButton::Previous, 1, {N, L}, {}},
      {3, 0, NavButton::Previous, 0, {N, L}, {F}}, {3, 1, NavButton::Next, 2, {F, P}, {}},
      {3, 2, NavButton::Next, 2, {F, P}, {L}},     {3, 0, NavButton::Last, 2, {F}, {L}},
      {0, -1, NavButton::First, -1, {}, {}},       {0, -1, NavButton::Previous, -1, {}, {}},
      {0, -1, NavButton::Next, -1, {}, {}},        {0, -1, NavButton::Last, -1, {}, {}},
  };
  for (const auto& c : cases) {
    std::vector<QVariantList> rows;
    // Each row holds only its index, since navigation depends only on the row count.
    for (int i = 0; i < c.rows; ++i) rows.push_back({i});
    RowSet rs({"n"}, rows);
    rs.SetPosition(c.start);
    const NavEffect e = Navigate(rs, c.button);
    const std::string where = std::to_string(int(c.button)) + " from " + std::to_string(c.start);
    EXPECT_EQ(rs.Position(), c.end) << where;
    // moved is true whenever rows exist, even when the position stays put (Previous from 0, Next
    // from the last row).
    EXPECT_EQ(e.moved, c.rows > 0) << where;
    for (int b = 0; b < 4; ++b) {
      EXPECT_EQ(e.enable[b], c.enabled.contains(b)) << where << " enable " << b;
      EXPECT_EQ(e.disable[b], c.disabled.contains(b)) << where << " disable " << b;
    }
  }
}

}  // namespace
}  // namespace kv::test
