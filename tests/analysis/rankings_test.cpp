#include "analysis/rankings.h"

#include "analysis/analysis_engine.h"
#include "analysis_fixture.h"

namespace kv::test {
namespace {

using RankingsTest = AnalysisFixture;

// Competition ranks within scopes, by counting over a narrow range or by sorting a wide one.
TEST(CompetitionRanks, TiesShareAndMissingValuesHaveNoRank) {
  const qint64 none = kNoValue;
  struct Case {
    const char* what;
    std::vector<qint64> values;
    std::vector<int> scopes;
    int scopeCount;
    std::vector<qint64> ranks;
  };
  const std::vector<Case> cases = {
      {"one scope", {50, 70, none, 70, 10}, {}, 1, {3, 1, 0, 1, 4}},
      {"two scopes", {50, 70, 90, 70, 50}, {0, 1, 0, 1, 1}, 2, {2, 1, 1, 1, 3}},
      {"negative and zero", {0, -5, 0, none}, {}, 1, {1, 3, 1, 0}},
      {"wide range (sorted)",
       {qint64(1) << 40, 3, qint64(1) << 40, -(qint64(1) << 40)},
       {},
       1,
       {1, 3, 1, 4}},
      {"nothing to rank", {none, none}, {}, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CompetitionRanks(c.values, c.scopes, c.scopeCount), c.ranks);
  }
}

TEST_F(RankingsTest, TotalsRoundHalfToEvenAndEmptyScoresGiveNoTotal) {
  CommitSubjects({{"语文", 100}, {"数学", 100}});
  AddClasses({{"一中", "1班", 9, 9, {"甲", "乙"}, "王"}});
  AddStudent("一中", "1班", {80.5, 90});
  AddStudent("一中", "1班", {81.5, 90});
  AddStudent("一中", "1班", {QVariant(), 90});
  AddStudent("一中", "1班", {0.1, 0.3});
  BuildTotalScores(store());
  EXPECT_EQ(Select("SELECT 总分, 班名次, 校名次, 片名次, 班主任 FROM Zfmcb"),
            (QList<QStringList>{{"170", "", "", "", ""},
                                {"172", "", "", "", ""},
                                {"", "", "", "", ""},
                                {"0", "", "", "", ""}}));
  EXPECT_EQ(store().ColumnNames("Zfmcb"),
            (QStringList{"学校", "班级", "考号", "姓名", "语文", "数学", "总分", "班名次", "校名次",
                         "片名次", "班主任"}));
}

TEST_F(RankingsTest, TotalRanksWithinClassSchoolAndArea) {
  CommitSubjects({{"语文", 999}});
  AddClasses({{"一中", "1班", 9, 9, {"甲"}, "王"},
              {"一中", "2班", 9, 9, {"乙"}, "李"},
              {"二中", "1班", 9, 9, {"丙"}, "赵"}});
  AddStudent("一中", "1班", {600});
  AddStudent("一中", "1班", {600});
  AddStudent("一中", "1班", {590});
  AddStudent("一中", "2班", {595}, "甲", "X");        // beats its class, not its school
  AddStudent("二中", "1班", {700}, "乙", "X");        // same exam number: still its own ranks
  AddStudent("二中", "1班", {QVariant()});            // no total: no rank, counts against nobody
  AddStudent("三中", "1班", {650}, "丙", QString());  // class not in Bjxxb, empty exam number
  BuildTotalScores(store());
  RankTotalScores(store());
  EXPECT_EQ(Select("SELECT 学校, 班级, 总分, 班名次, 校名次, 片名次, 班主任 FROM Zfmcb"),
            (QList<QStringList>{{"一中", "1班", "600", "1", "1", "3", "王"},
                                {"一中", "1班", "600", "1", "1", "3", "王"},
                                {"一中", "1班", "590", "3", "4", "6", "王"},
                                {"一中", "2班", "595", "1", "3", "5", "李"},
                                {"二中", "1班", "700", "1", "1", "1", "赵"},
                                {"二中", "1班", "", "", "", "", "赵"},
                                {"三中", "1班", "650", "1", "1", "2", ""}}));
}

TEST_F(RankingsTest, SubjectRankingTablesRankEachSubjectAndNameTheTeacher) {
  CommitSubjects({{"语文", 100}, {"数学", 100}});
  AddClasses(
      {{"一中", "1班", 9, 9, {"甲", "乙"}, "王"}, {"二中", "1班", 9, 9, {"丙", "丁"}, "李"}});
  AddStudent("一中", "1班", {90, 50}, "A");
  AddStudent("一中", "1班", {90, QVariant()}, "B");
  AddStudent("一中", "1班", {80, 60}, "C");
  AddStudent("二中", "1班", {95, 60}, "D");
  RankSubjects(store());
  EXPECT_EQ(Select("SELECT * FROM 语文单科排名表"),
            (QList<QStringList>{{"一中", "1班", "1", "A", "90", "1", "1", "2", "甲"},
                                {"一中", "1班", "2", "B", "90", "1", "1", "2", "甲"},
                                {"一中", "1班", "3", "C", "80", "3", "3", "4", "甲"},
                                {"二中", "1班", "4", "D", "95", "1", "1", "1", "丙"}}));
  EXPECT_EQ(Select("SELECT 姓名, 数学, 班名次, 校名次, 片名次, 任课教师 FROM 数学单科排名表"),
            (QList<QStringList>{{"A", "50", "2", "2", "3", "乙"},
                                {"B", "", "", "", "", "乙"},
                                {"C", "60", "1", "1", "1", "乙"},
                                {"D", "60", "1", "1", "1", "丁"}}));
}

// The ranking tables are views over one row per student: `show`, the query and the exports see
// the columns, declared types and row order of a ranking table. A subject taken away keeps its
// last ranking; a subject's place in the list never mixes up two subjects' ranks.
TEST_F(RankingsTest, RankingTablesKeepTheirLayoutAndASubjectTakenAwayKeepsItsRanking) {
  CommitSubjects({{"语文", 100}, {"数学", 100}});
  AddClasses({{"一中", "1班", 9, 9, {"甲", "乙"}, "王"}});
  AddStudent("一中", "1班", {70, 50}, "A");
  AddStudent("一中", "1班", {90, 60}, "B");
  AddStudent("二中", "9班", {80, 70}, "C");  // no class row: no teacher
  RankSubjects(store());
  for (const QString s : {"语文", "数学"}) {
    SCOPED_TRACE(s.toStdString());
    const TableDef def = SubjectRankingDef(s, true);
    std::vector<ColumnInfo> columns = store().Columns(SubjectRankingTable(s));
    ASSERT_EQ(columns.size(), size_t(def.columns.size()));
    for (size_t i = 0; i < columns.size(); ++i) {
      EXPECT_EQ(columns[i].name, def.columns[int(i)].name);
      // A view spells a plain type in capitals ("INTEGER"); type names ignore case.
      EXPECT_EQ(columns[i].declared.toLower(), def.columns[int(i)].type.toLower());
    }
  }
  const QList<QStringList> chinese = {{"一中", "1班", "1", "A", "70", "2", "2", "3", "甲"},
                                      {"一中", "1班", "2", "B", "90", "1", "1", "1", "甲"},
                                      {"二中", "9班", "3", "C", "80", "1", "1", "2", ""}};
  EXPECT_EQ(Rows("语文单科排名表"), chinese);
  // Ties of the leading order keep the stored order.
  EXPECT_EQ(Select(store().StoredOrderSelect("语文单科排名表", {}, "学校 DESC")),
            (QList<QStringList>{chinese[2], chinese[0], chinese[1]}));
  EXPECT_EQ(Select(store().StoredOrderSelect("语文单科排名表", "学校 = '一中'")),
            (QList<QStringList>{chinese[0], chinese[1]}));

  // 语文 taken away, 数学 moved to the first place, 物理 added.
  CommitSubjects({{"数学", 100}, {"物理", 100}});
  AddClasses({{"一中", "1班", 9, 9, {"甲", "乙"}, "王"}});
  AddStudent("一中", "1班", {40, 30}, "D");
  RankSubjects(store());
  EXPECT_EQ(Rows("语文单科排名表"), chinese);
  EXPECT_FALSE(store().IsView("语文单科排名表"));
  EXPECT_EQ(Rows("数学单科排名表"),
            (QList<QStringList>{{"一中", "1班", "4", "D", "40", "1", "1", "1", "甲"}}));
  EXPECT_EQ(Select("SELECT 姓名, 物理, 任课教师 FROM 物理单科排名表"),
            (QList<QStringList>{{"D", "30", "乙"}}));
}

}  // namespace
}  // namespace kv::test
