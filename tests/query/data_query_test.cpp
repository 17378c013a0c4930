/*
 * Tests RunSubjectQuery and RunTotalQuery, which turn a chosen item plus a subject, or a school
 * and class, into a QueryOutcome. The outcome carries rows to show, a caption, an optional message
 * and an effect on the export button. Each Case row describes one run, and Check always compares
 * the message and export effect. When keys are expected, Check also compares the ordered key
 * columns, the caption's count and whether the first column is hidden. QueryFixture supplies a
 * store with filled result tables; the total-item suite calls RankTotals first, because total
 * items show nothing until that ranking has run. The school and class list helpers and the fixed
 * item lists are tested as well.
 */
#include "query/data_query.h"

#include <gtest/gtest.h>

#include "query/query_fixture.h"

namespace kv::test {
namespace {

// The no-data notice: plain, no icon, no title.
const Message kNoData{QStringLiteral("没有数据！"), Message::Icon::None, Message::Buttons::Ok, {}};
// Said when "全部" is chosen for an item that exists per subject.
const Message kRefuseAll{QStringLiteral("请选择具体科目后再查询！"), Message::Icon::Warning,
                         Message::Buttons::Ok, QStringLiteral("提示")};

// One item run. With `keys` the result is shown (its `columns` joined by "/", in order);
// without, `message` is what the user is told (none for an outcome that changes nothing).
struct Case {
  QString subject;  // or the school, for the total items
  QString item;
  QString clazz;
  QStringList columns;
  QStringList keys;
  std::optional<Message> message;
  ExportEffect effect;
};

// Lets googletest print a failing parameter as item|subject|class instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << (c.item + QLatin1Char('|') + c.subject + QLatin1Char('|') + c.clazz).toStdString();
}

// The caption is the key count followed by ending, so two keys with "条。" give "共有记录：2条。". When
// rows are shown the expected message is empty, because c.message is default for those cases.
void Check(const QueryOutcome& out, const Case& c, bool rateItem, const QString& ending) {
  EXPECT_EQ(out.message, c.message);
  EXPECT_EQ(out.exportEffect, c.effect);
  if (c.keys.isEmpty()) {
    EXPECT_FALSE(out.Shown());
    return;
  }
  ASSERT_TRUE(out.Shown());
  EXPECT_EQ(Keys(*out.rows, c.columns), c.keys);
  EXPECT_EQ(out.caption, QStringLiteral("共有记录：%1%2").arg(c.keys.size()).arg(ending));
  EXPECT_EQ(out.hideFirstColumn, rateItem);
}

class SubjectItems : public QueryFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(SubjectItems, ShowOrderedRowsOrSayWhy) {
  const Case& c = GetParam();
  const QueryOutcome out = RunSubjectQuery(store(), c.subject, c.item);
  // Rate items are recognised by their suffix. Only they expect the first column hidden.
  Check(out, c, c.item.endsWith(QStringLiteral("两率一分")), QStringLiteral("条。"));
}

const QStringList kSchoolSubject{"学校", "科目"};
const QStringList kRank{"学校", "考号"};
// Shorthand for the three export-button effects: enable, disable, leave unchanged.
const auto kShown = ExportEffect::Enable;
const auto kEmpty = ExportEffect::Disable;
const auto kKept = ExportEffect::Keep;

// Keys give the exact row order returned. A subject that is no subject, quoted or not, gives no
// data. Ranking and band items keep the export button as it was, while rate items disable it. The
// placeholder prompts for subject and item each get their own notice. An item that is not in the
// list returns no rows and no message.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubjectItems,
    ::testing::Values(
        Case{"全部", "片内两率一分", {}, {"科目"}, {"数学", "语文"}, {}, kShown},
        Case{"语文", "片内两率一分", {}, {"科目"}, {"语文"}, {}, kShown},
        Case{"全部",
             "学校两率一分",
             {},
             kSchoolSubject,
             {"二中/语文", "一中/数学", "一中/语文", "二中/数学", "育'才/语文"},
             {},
             kShown},
        Case{"语文",
             "学校两率一分",
             {},
             kSchoolSubject,
             {"二中/语文", "一中/语文", "育'才/语文"},
             {},
             kShown},
        Case{"全部",
             "班级两率一分",
             {},
             {"科目", "班级"},
             {"语文/3", "数学/1", "语文/1"},
             {},
             kShown},
        Case{"数学", "班级两率一分", {}, {"科目", "班级"}, {"数学/1"}, {}, kShown},
        Case{"全部", "教师两率一分", {}, {"任课教师"}, {"张三", "李四"}, {}, kShown},
        Case{"数学", "教师两率一分", {}, {"任课教师"}, {"李四"}, {}, kShown},
        Case{"语文", "学生单科排名", {}, kRank, {"二中/003", "一中/001"}, {}, kShown},
        Case{"语文", "单科分段人数", {}, {"学校", "班级"}, {"一中/1", "一中/3"}, {}, kShown},
        // A subject whose ranking never ran: the table exists and is empty.
        Case{"数学", "学生单科排名", {}, {}, {}, kNoData, kEmpty},
        // No band table for the subject: the export button stays as it was.
        Case{"数学", "单科分段人数", {}, {}, {}, kNoData, kKept},
        Case{"全部", "学生单科排名", {}, {}, {}, kRefuseAll, kKept},
        Case{"全部", "单科分段人数", {}, {}, {}, kRefuseAll, kKept},
        // Typed names that are no subject, quotes included, change no statement.
        Case{"物理", "学校两率一分", {}, {}, {}, kNoData, kEmpty},
        Case{"语'文", "班级两率一分", {}, {}, {}, kNoData, kEmpty},
        Case{"物理", "学生单科排名", {}, {}, {}, kNoData, kKept},
        Case{"语\"文", "学生单科排名", {}, {}, {}, kNoData, kKept},
        Case{"物理", "单科分段人数", {}, {}, {}, kNoData, kKept},
        Case{"", "片内两率一分", {}, {}, {}, kNoData, kEmpty},
        Case{"请选择科目",
             "学校两率一分",
             {},
             {},
             {},
             Message{"请选择科目！", Message::Icon::None, Message::Buttons::Ok, {}},
             kKept},
        Case{"语文",
             "请选择查询项目",
             {},
             {},
             {},
             Message{"请选择查询项目！", Message::Icon::None, Message::Buttons::Ok, {}},
             kKept},
        Case{"语文", "别的项目", {}, {}, {}, std::nullopt, kKept}));

class TotalItems : public QueryFixture, public ::testing::WithParamInterface<Case> {};

// RankTotals runs before each case so that Zfmcb exists. The committed subject count is passed
// because a count of 0 means no data.
TEST_P(TotalItems, ShowFilteredRowsOrSayWhy) {
  RankTotals();
  const Case& c = GetParam();
  const QueryOutcome out =
      RunTotalQuery(store(), session().subjectCount(), c.item, c.subject, c.clazz);
  Check(out, c, false,
        c.item == QStringLiteral("个人总分名次") ? QStringLiteral("条！") : QStringLiteral("条。"));
}

// A class filters only together with a named school; with "全部" or an empty school, class "3" is
// ignored, and an empty class acts as "全部". School-level items ignore the class. Personal-rank
// captions end in "条！" instead of "条。". A personal-rank query that finds no rows still enables
// export, while the other items disable it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TotalItems,
    ::testing::Values(
        Case{"全部",
             "个人总分名次",
             "全部",
             kRank,
             {"一中/002", "一中/001", "二中/003", "育'才/004"},
             {},
             kShown},
        Case{"一中", "个人总分名次", "全部", kRank, {"一中/002", "一中/001"}, {}, kShown},
        Case{"一中", "个人总分名次", "3", kRank, {"一中/002"}, {}, kShown},
        Case{"一中", "个人总分名次", "", kRank, {"一中/002", "一中/001"}, {}, kShown},
        // A class counts only with a school.
        Case{"全部",
             "个人总分名次",
             "3",
             kRank,
             {"一中/002", "一中/001", "二中/003", "育'才/004"},
             {},
             kShown},
        Case{"",
             "个人总分名次",
             "3",
             kRank,
             {"一中/002", "一中/001", "二中/003", "育'才/004"},
             {},
             kShown},
        Case{"育'才", "个人总分名次", "全部", kRank, {"育'才/004"}, {}, kShown},
        // No rows: the grid keeps its content, the export button is enabled all the same.
        Case{"三中", "个人总分名次", "全部", {}, {}, kNoData, kShown},
        Case{"全部", "校总分生均分", "全部", {"学校"}, {"二中", "一中", "育'才"}, {}, kShown},
        // A school-level item never uses the class.
        Case{"一中", "校总分生均分", "3", {"学校"}, {"一中"}, {}, kShown},
        Case{"三中", "校总分生均分", "全部", {}, {}, kNoData, kEmpty},
        Case{"一中", "班总分生均分", "全部", {"学校", "班级"}, {"一中/3", "一中/1"}, {}, kShown},
        Case{"一中", "班总分生均分", "1", {"学校", "班级"}, {"一中/1"}, {}, kShown},
        Case{"二中", "班总分生均分", "1", {}, {}, kNoData, kEmpty},
        Case{"全部", "校总分分数段人数", "全部", {"学校"}, {"一中", "二中"}, {}, kShown},
        Case{"二中", "校总分分数段人数", "1", {"学校"}, {"二中"}, {}, kShown},
        Case{"全部",
             "班总分分数段人数",
             "全部",
             {"学校", "班级"},
             {"一中/1", "一中/3", "二中/2"},
             {},
             kShown},
        Case{"一中", "班总分分数段人数", "3", {"学校", "班级"}, {"一中/3"}, {}, kShown},
        Case{"育'才", "班总分分数段人数", "全部", {}, {}, kNoData, kEmpty},
        Case{"全部",
             "请选择查询项目",
             "全部",
             {},
             {},
             Message{"请选择查询项目！", Message::Icon::Information, Message::Buttons::Ok,
                     "查询提示"},
             kKept},
        Case{"全部", "别的项目", "全部", {}, {}, std::nullopt, kKept}));

// Without RankTotals, every total item gives no data and keeps the export button, even for tables
// that already hold rows.
TEST_F(QueryFixture, EveryTotalItemHasNoDataUntilTheTotalRankingRan) {
  // Xzfsjfb and Bzfsjfb have rows, yet nothing is trusted before Zfmcb exists.
  for (const QString& item : TotalQueryItems()) {
    const QueryOutcome out =
        RunTotalQuery(store(), session().subjectCount(), item, kQueryAll, kQueryAll);
    EXPECT_FALSE(out.Shown()) << item.toStdString();
    EXPECT_EQ(out.message, kNoData) << item.toStdString();
    EXPECT_EQ(out.exportEffect, ExportEffect::Keep) << item.toStdString();
  }
}

// With a subject count of 0, even a completed total ranking gives no data.
TEST_F(QueryFixture, TotalItemsHaveNoDataWithoutSubjects) {
  RankTotals();
  const QueryOutcome out =
      RunTotalQuery(store(), 0, QStringLiteral("个人总分名次"), kQueryAll, kQueryAll);
  EXPECT_FALSE(out.Shown());
  EXPECT_EQ(out.message, kNoData);
}

TEST_F(QueryFixture, TotalBandItemsHaveNoDataWhileTheirTablesWereNeverCreated) {
  // With false, the band tables are left uncreated, so both band items keep the export button
  // instead of disabling it.
  RankTotals(false);
  for (const QString& item :
       {QStringLiteral("校总分分数段人数"), QStringLiteral("班总分分数段人数")}) {
    const QueryOutcome out =
        RunTotalQuery(store(), session().subjectCount(), item, kQueryAll, kQueryAll);
    EXPECT_FALSE(out.Shown()) << item.toStdString();
    EXPECT_EQ(out.message, kNoData) << item.toStdString();
    EXPECT_EQ(out.exportEffect, ExportEffect::Keep) << item.toStdString();
  }
}

TEST_F(QueryFixture, SchoolListIsTrimmedInFirstAppearanceOrder) {
  // Each school appears once, trimmed, in the order it is first met, after the "全部" entry.
  EXPECT_EQ(SchoolList(store()), (QStringList{"全部", "一中", "育'才", "二中"}));
}

TEST_F(QueryFixture, ClassListFollowsTheSchool) {
  EXPECT_EQ(ClassList(store(), QStringLiteral("一中")), (QStringList{"全部", "1", "3"}));
  EXPECT_EQ(ClassList(store(), QStringLiteral("育'才")), (QStringList{"全部", "1"}));
  EXPECT_EQ(ClassList(store(), kQueryAll), QStringList{"全部"});
  Fill("Bjxxb", {"序号", "学校", "班级"},
       {{"7", "二中", "10"}, {"8", "二中", "9"}, {"9", "二中", "100"}});
  // Classes are ordered as numbers, so "10" and "100" follow "9". With "全部" as the school the list
  // holds only "全部".
  EXPECT_EQ(ClassList(store(), QStringLiteral("二中")),
            (QStringList{"全部", "2", "9", "10", "100"}));
}

// With no class rows yet, both lists hold only the "全部" entry.
TEST_F(StoreFixture, ListsHoldOnlyAllBeforeClassesExist) {
  EXPECT_EQ(SchoolList(store()), QStringList{"全部"});
  EXPECT_EQ(ClassList(store(), QStringLiteral("一中")), QStringList{"全部"});
}

TEST(QueryItems, ListsAndSchoolLevelItems) {
  EXPECT_EQ(SubjectQueryItems(), (QStringList{"片内两率一分", "学校两率一分", "班级两率一分",
                                              "教师两率一分", "学生单科排名", "单科分段人数"}));
  EXPECT_EQ(TotalQueryItems(), (QStringList{"个人总分名次", "校总分生均分", "班总分生均分",
                                            "校总分分数段人数", "班总分分数段人数"}));
  QStringList schoolLevel;
  for (const QString& item : TotalQueryItems()) {
    // Exactly the two school-level totals pass IsSchoolLevelItem.
    if (IsSchoolLevelItem(item)) schoolLevel << item;
  }
  EXPECT_EQ(schoolLevel, (QStringList{"校总分生均分", "校总分分数段人数"}));
}

}  // namespace
}  // namespace kv::test
