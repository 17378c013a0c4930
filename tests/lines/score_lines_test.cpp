// Score lines: settings and their refusals, hand-checked figures of Sxfxb and Mcdfb, and a
// comparison with an independent computation on random exams.
#include "lines/score_lines.h"

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "analysis/analysis_fixture.h"
#include "analysis/analysis_run.h"
#include "lines/line_settings.h"
#include "store/column_type.h"

namespace kv::test {
namespace {

using Table = QList<QStringList>;

// Dump prints one row per text line with cells joined by " | ", so a failed EXPECT_EQ shows both
// tables as readable text.
std::string Dump(const Table& t) {
  std::string out;
  for (const QStringList& r : t) out += r.join(" | ").toStdString() + "\n";
  return out;
}

class ScoreLinesTest : public AnalysisFixture {
 protected:
  // Run always includes the lines item, and total ranking only when totals is true. The captions
  // of the items the run skipped are kept in skipped_.
  void Run(bool totals = true) {
    AnalysisItems items;
    items.totalRanks = totals;
    items.lines = true;
    skipped_ = RunStages(store(), session(), prompter, kBasisAssessed, items);
  }
  // Set makes one LineText per value, all with the same method. Without names, lines take
  // kDefaultLineNames by position (一档, 二档, …). It returns SetLines' verdict.
  bool Set(LineMethod method, const QStringList& values, const QStringList& names = {}) {
    std::vector<LineText> lines;
    for (int i = 0; i < values.size(); ++i)
      lines.push_back({names.isEmpty() ? kDefaultLineNames.value(i) : names[i], method, values[i]});
    return SetLines(store(), prompter, lines);
  }
  // 档次, 范围, 学校, 班级, 班主任, 任课教师, 科目 and the figures of the rows of Sxfxb that match.
  Table Lines(const QString& where) {
    // Rows are read in rowid order, which is insertion order, so the expected rows follow the
    // order the analysis writes them.
    return Select(
        "SELECT 档次, 分数线, 范围, 学校, 班级, 班主任, 任课教师, 科目, 有效分, 参考人数, "
        "上线人数, "
        "上线率, 双上线人数, 命中率, 贡献率, 跛腿人数 FROM Sxfxb WHERE " +
        where + " ORDER BY rowid");
  }
  QStringList skipped_;
};

// Ten students of one class with totals 300 290 280 280 280 270 260 250 240 230 (one subject).
TEST_F(ScoreLinesTest, AShareTakesEveryStudentTiedWithTheNthTotal) {
  CommitSubjects({{"语文", 300}});
  AddClasses({{"一中", "1班", 12, 12, {"张"}, "王"}});
  for (int t : {300, 290, 280, 280, 280, 270, 260, 250, 240, 230}) AddStudent("一中", "1班", {t});
  // 21% of 10 students is ⌈2.1⌉ = 3: the 3rd total, 280, which two more students share.
  ASSERT_TRUE(Set(LineMethod::Share, {"21", "70"}));
  Run();
  // With one subject, 有效分 equals the line. 5 students reach 280 (5/10 = 50%), and 70% of 10 is 7,
  // whose 7th total, 260, is held by no one else, giving 7 up.
  EXPECT_EQ(
      Dump(Lines("范围 = '全片' AND 科目 = '总分'")),
      Dump({{"一档", "280", "全片", "", "", "", "", "总分", "280", "10", "5", "50", "", "", "", ""},
            {"二档", "260", "全片", "", "", "", "", "总分", "260", "10", "7", "70", "", "", "",
             ""}}));
  // By count the same: the 4th total is 280 as well.
  ASSERT_TRUE(Set(LineMethod::Count, {"4", "6"}));
  Run();
  // 6 is untied: the 6th total, 270, puts exactly 6 students over.
  EXPECT_EQ(Dump(Select("SELECT 档次, 分数线, 上线人数 FROM Sxfxb WHERE 范围 = '全片' AND 科目 = "
                        "'总分' ORDER BY rowid")),
            Dump({{"一档", "280", "5"}, {"二档", "270", "6"}}));
}

// 有效分 = 150 × score / 200 for the one student over the line: 0.75 × score, at a half both times.
TEST_F(ScoreLinesTest, EffectiveScoreAtAnExactHalf) {
  CommitSubjects({{"语文", 150}, {"数学", 150}});
  AddClasses({{"一中", "1班", 5, 5, {"张", "李"}, "王"}});
  // Only the 200 student passes the 150 total line, so P = 200. The two half-way values round to
  // the even tenth, as HalfEven below does.
  AddStudent("一中", "1班", {50.2, 149.8});  // 总分 200: 37.65 → 37.6, 112.35 → 112.4
  AddStudent("一中", "1班", {37.6, 60});     // 总分 98: reaches only the rounded 37.6
  ASSERT_TRUE(Set(LineMethod::Score, {"150"}));
  Run();
  // 语文 counts both students ≥ 37.6 (2 up, 100%), 双上线 1, 命中率 1/2 = 50 and 贡献率 1/1 = 100. 数学 counts
  // only 149.8 ≥ 112.4 (1 up, 50%), and that student is also over the total line (命中率 100). 跛腿 is
  // total-line passers minus 双上线, 1 − 1 = 0 in both.
  EXPECT_EQ(Dump(Lines("范围 = '全片' AND 科目 <> '总分'")),
            Dump({{"一档", "150", "全片", "", "", "", "", "语文", "37.6", "2", "2", "100", "1",
                   "50", "100", "0"},
                  {"一档", "150", "全片", "", "", "", "", "数学", "112.4", "2", "1", "50", "1",
                   "100", "100", "0"}}));
}

// Two schools: 二中 has nobody over the line; a student of 一中 misses 数学 (no 总分).
TEST_F(ScoreLinesTest, GroupsWithoutStudentsOverTheLineAndAbsentScores) {
  CommitSubjects({{"语文", 100}, {"数学", 100}});
  AddClasses({{"一中", "1班", 5, 5, {"张", "李"}, "甲"},
              {"一中", "2班", 5, 5, {"张", "赵"}, "乙"},
              {"二中", "1班", 5, 5, {"孙", "周"}, "丙"}});
  AddStudent("一中", "1班", {90, 90});  // 180
  AddStudent("一中", "1班", {95, {}});  // no 总分; 语文 over its 有效分 alone
  AddStudent("一中", "2班", {70, 95});  // 165
  AddStudent("二中", "1班", {60, 60});  // 120
  AddStudent("二中", "1班", {91, 40});  // 131: 语文 over, 总分 not
  ASSERT_TRUE(Set(LineMethod::Score, {"160"}));
  Run();
  // P = {180, 165}: P1 = 172.5, 语文 S = 80 → 160 × 80 / 172.5 = 74.2; 数学 S = 92.5 → 85.8.
  EXPECT_EQ(Dump(Lines("范围 = '学校'")), Dump({{"一档", "160", "学校", "一中", "", "", "", "总分",
                                                 "160", "2", "2", "100", "", "", "", ""},
                                                {"一档", "160", "学校", "二中", "", "", "", "总分",
                                                 "160", "2", "0", "0", "", "", "", ""},
                                                {"一档", "160", "学校", "一中", "", "", "", "语文",
                                                 "74.2", "3", "2", "66.67", "1", "50", "50", "1"},
                                                {"一档", "160", "学校", "二中", "", "", "", "语文",
                                                 "74.2", "2", "1", "50", "0", "0", "", "0"},
                                                {"一档", "160", "学校", "一中", "", "", "", "数学",
                                                 "85.8", "2", "2", "100", "2", "100", "100", "0"},
                                                {"一档", "160", "学校", "二中", "", "", "", "数学",
                                                 "85.8", "2", "0", "0", "0", "", "", "0"}}));
  // A class row carries its 班主任 and, on a subject row, that subject's teacher; the teacher
  // 张 teaches 语文 in both classes of 一中 and forms one group.
  EXPECT_EQ(Dump(Select("SELECT 范围, 学校, 班级, 班主任, 任课教师, 科目, 参考人数, 上线人数 FROM "
                        "Sxfxb WHERE 范围 IN ('班级', '教师') AND 科目 IN ('总分', '语文') ORDER "
                        "BY rowid")),
            Dump({{"班级", "一中", "1班", "甲", "", "总分", "1", "1"},
                  {"班级", "一中", "2班", "乙", "", "总分", "1", "1"},
                  {"班级", "二中", "1班", "丙", "", "总分", "2", "0"},
                  {"班级", "一中", "1班", "甲", "张", "语文", "2", "2"},
                  {"班级", "一中", "2班", "乙", "张", "语文", "1", "0"},
                  {"班级", "二中", "1班", "丙", "孙", "语文", "2", "1"},
                  {"教师", "一中", "", "", "张", "语文", "3", "2"},
                  {"教师", "二中", "", "", "孙", "语文", "2", "1"}}));
}

TEST_F(ScoreLinesTest, RankCutoffsCountTiedRanksOnce) {
  CommitSubjects({{"语文", 300}});
  AddClasses({{"一中", "1班", 5, 5, {"张"}, "甲"}, {"二中", "1班", 5, 5, {"李"}, "乙"}});
  // Tied totals share a rank and the next rank is skipped, so no student holds rank 3.
  AddStudent("一中", "1班", {300});  // rank 1
  AddStudent("二中", "1班", {290});  // rank 2
  AddStudent("一中", "1班", {290});  // rank 2
  AddStudent("二中", "1班", {280});  // rank 4
  AddStudent("一中", "1班", {{}});   // no total, no rank
  // A line is set because the lines item refuses to run without one. Mcdfb needs only the
  // cut-offs.
  ASSERT_TRUE(Set(LineMethod::Count, {"1"}));
  ASSERT_TRUE(SetCutoffs(store(), prompter, {"1", "2", "3"}));
  Run();
  // Columns are 范围, 学校, 班级, 参考人数, then one count per cut-off. 一中 has two ranked students (1, 2);
  // the student without a total is neither present nor counted, giving 1, 2, 2. 二中 has ranks 2 and
  // 4, giving 0, 1, 1. There is no 全片 row.
  EXPECT_EQ(Dump(Rows("Mcdfb")), Dump({{"学校", "一中", "", "2", "1", "2", "2"},
                                       {"学校", "二中", "", "2", "0", "1", "1"},
                                       {"班级", "一中", "1班", "2", "1", "2", "2"},
                                       {"班级", "二中", "1班", "2", "0", "1", "1"}}));
  // Each cut-off N names a column 前N名.
  EXPECT_EQ(store().ColumnNames("Mcdfb"),
            QStringList({"范围", "学校", "班级", "参考人数", "前1名", "前2名", "前3名"}));
  // Without cut-offs the table goes.
  ASSERT_TRUE(SetCutoffs(store(), prompter, {}));
  Run();
  EXPECT_FALSE(store().TableExists("Mcdfb"));
}

TEST_F(ScoreLinesTest, RefusedSettingsAreToldAndChangeNothing) {
  CommitSubjects({{"语文", 300}});
  AddClasses({{"一中", "1班", 5, 5, {"张"}, "甲"}});
  for (int t : {250, 200, 150}) AddStudent("一中", "1班", {t});
  ASSERT_TRUE(Set(LineMethod::Score, {"220", "180"}));
  ASSERT_TRUE(SetCutoffs(store(), prompter, {"1", "2"}));
  // This snapshot of Sxszb must be left unchanged by every refusal below.
  const Table before = Rows("Sxszb");
  ASSERT_EQ(Dump(before), Dump({{"一档", "分数", "220"},
                                {"二档", "分数", "180"},
                                {"", "名次", "1"},
                                {"", "名次", "2"}}));
  struct Case {
    LineMethod method;
    QStringList values, names;
    QString message;
  };
  // The count pair 2, 1 is checked as the totals it picks, the 2nd total 200 and the 1st 250. So
  // its message quotes score lines with one decimal in the wrong order.
  const QList<Case> cases = {
      {LineMethod::Share,
       {"0"},
       {},
       "“一档”的比例“0”不对：比例必须大于0、不超过100，最多两位小数！"},
      {LineMethod::Share,
       {"100.01"},
       {},
       "“一档”的比例“100.01”不对：比例必须大于0、不超过100，最多两位小数！"},
      {LineMethod::Share,
       {"12.345"},
       {},
       "“一档”的比例“12.345”不对：比例必须大于0、不超过100，最多两位小数！"},
      {LineMethod::Count, {"4"}, {}, "“一档”要取前4名，但只有3名学生有总分！"},
      {LineMethod::Count, {"0"}, {}, "“一档”的人数“0”不对：人数必须是不小于1的整数！"},
      {LineMethod::Score,
       {"250.5"},
       {},
       "“一档”的分数线250.5分高于所有学生的总分（最高250分），没有学生能上线！"},
      {LineMethod::Score,
       {"200.25"},
       {},
       "“一档”的分数线“200.25”不对：分数线只能是不小于0的数，最多一位小数！"},
      {LineMethod::Score,
       {"200", "200"},
       {},
       "分数线必须依次从高到低：“一档”（200.0分）应高于“二档”（200.0分）！"},
      {LineMethod::Count,
       {"2", "1"},
       {},
       "分数线必须依次从高到低：“一档”（200.0分）应高于“二档”（250.0分）！"},
      {LineMethod::Score,
       {"240", "200"},
       {"重点", "重点"},
       "档次名称“重点”重复了，每一档的名称必须不同！"},
      {LineMethod::Score, {"240"}, {"一二三四五六七八九十一"}, "档次名称必须是 1 到 10 个字符！"},
      {LineMethod::Score, {"240", "200", "180", "160"}, {}, "分数线只能设置一到三档！"},
      {LineMethod::Score, {"240"}, {"A/B"}, "档次名称“A/B”不能含有 [ ] : * ? / \\ 这些字符！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values.join(' ').toStdString());
    prompter.Clear();
    EXPECT_FALSE(Set(c.method, c.values, c.names));
    // Each refusal gives exactly one message, titled 对不起！.
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.last().text, c.message);
    EXPECT_EQ(prompter.last().title, "对不起！");
    EXPECT_EQ(Dump(Rows("Sxszb")), Dump(before));
  }
  // In every case the last cut-off is the offending one (equal, decreasing, zero, fractional), so
  // the message quotes cutoffs.last().
  for (const QStringList& cutoffs :
       {QStringList{"2", "2"}, QStringList{"5", "3"}, QStringList{"0"}, QStringList{"1.5"}}) {
    prompter.Clear();
    EXPECT_FALSE(SetCutoffs(store(), prompter, cutoffs));
    EXPECT_EQ(prompter.last().text,
              QString("名次段“%1”不对：名次段必须是不小于1的整数，并且从小到大依次递增（如 50 100 "
                      "200 500）！")
                  .arg(cutoffs.last()));
    EXPECT_EQ(Dump(Rows("Sxszb")), Dump(before));
  }
  // A name of ten characters, counted as characters, and a share of two decimals are taken.
  EXPECT_TRUE(Set(LineMethod::Share, {"33.34"}, {"一二三四五六七八九十"}));
  // RuleText shows a share as 比例 followed by the value and a percent sign.
  EXPECT_EQ(RuleText(LoadLineSettings(store()).lines.at(0)), "比例 33.34%");
}

TEST_F(ScoreLinesTest, ARunSaysWhatIsNeededFirst) {
  CommitSubjects({{"语文", 300}});
  AddClasses({{"一中", "1班", 5, 5, {"张"}, "甲"}});
  AddStudent("一中", "1班", {250});
  // No lines: the item is skipped and named.
  Run(false);
  EXPECT_EQ(prompter.texts(), QStringList{"没有设置分数线，不能进行上线分析！请先进行上线设置。"});
  EXPECT_EQ(skipped_, QStringList{kLinesCaption});
  // Lines, but no ranked totals yet and none in this run.
  ASSERT_TRUE(Set(LineMethod::Score, {"200"}));
  prompter.Clear();
  Run(false);
  EXPECT_EQ(
      prompter.texts(),
      QStringList{"上线分析要用到学生的总分和片内名次，请先进行“计算个人总分、班级名次、校内名"
                  "次、片内名次”的统计分析！"});
  EXPECT_EQ(skipped_, QStringList{kLinesCaption});
  // A skipped lines item writes no Sxfxb at all.
  EXPECT_FALSE(store().TableExists("Sxfxb"));
  // In the same run as the totals, then alone once they are there.
  Run(true);
  prompter.Clear();
  Run(false);
  EXPECT_TRUE(prompter.texts().isEmpty());
  EXPECT_TRUE(skipped_.isEmpty());
  // 全片, 学校, 班级: 总分 and 语文; 教师: 语文.
  EXPECT_EQ(Rows("Sxfxb").size(), 7);
  // Scores changed so that the line is now above every total: the run says so and skips.
  store().Exec("UPDATE Fszb SET 语文 = 150");
  prompter.Clear();
  Run(false);
  EXPECT_EQ(
      prompter.texts(),
      QStringList{"“一档”的分数线200.0分高于所有学生的总分（最高150分），没有学生能上线！\r\n\r\n"
                  "请重新进行上线设置。"});
  EXPECT_EQ(skipped_, QStringList{kLinesCaption});
}

// ---- A random comparison with the definitions, computed here in plain loops.

struct Pupil {
  // Index into the classes vector, or −1 for a student whose class is not in the class list.
  int klass;
  // One score per subject in tenths of a mark, or nullopt when absent.
  std::vector<std::optional<int>> tenths;
};
struct Klass {
  // head is the 班主任. teachers holds one teacher per subject, in the subject order.
  QString school, cls, head;
  QStringList teachers;
};

// n / d rounded to nearest with ties to even, for n ≥ 0 and d > 0. For example 375 / 10 has
// remainder 5 with q = 37 odd, so it gives 38. 365 / 10 keeps 36.
qint64 HalfEven(qint64 n, qint64 d) {
  qint64 q = n / d, r = n % d;
  if (2 * r > d || (2 * r == d && q % 2 == 1)) ++q;
  return q;
}
// Shows a count of tenths as marks through the program's DisplayText, e.g. 1255 as 125.5.
QString Tenths(qint64 v) { return DisplayText(QVariant(double(v) / 10.0)); }
QString Rate(qint64 n, qint64 d) {
  // The percentage with two decimals: n × 10000 / d rounded half-even gives hundredths of a
  // percent. For 2/3 that is 20000/3 = 6666 r 2, giving 6667 and 66.67. A zero denominator gives
  // an empty text.
  return d == 0 ? QString() : DisplayText(QVariant(double(HalfEven(n * 10000, d)) / 100.0));
}

class ScoreLinesRandomTest : public ScoreLinesTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScoreLinesRandomTest, TablesMatchTheDefinitions) {
  // Seeding with the parameter makes each seed reproduce the same exam.
  std::mt19937 rng{unsigned(GetParam())};
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  const QStringList subjects{"语文", "数学", "英语"};
  CommitSubjects({{"语文", 150}, {"数学", 150}, {"英语", 100}});
  std::vector<Klass> classes;
  const QStringList schools{"二中", "一中", "三中"};
  const QStringList teachers{"张", "李", "王"};
  // One to three schools are taken in this list order, not text order. The expected groups are
  // sorted by UTF-8 bytes instead.
  for (const QString& s : schools.mid(0, 1 + pick(3))) {
    // Each school gets one to four classes named by a countdown, so names are unique within a
    // school. Each subject teacher is drawn from three names, so one teacher often covers several
    // classes.
    for (int c = 1 + pick(4); c > 0; --c) {
      Klass k{s, QString("%1班").arg(c), QString("班主任%1").arg(pick(3)), {}};
      for (int j = 0; j < 3; ++j) k.teachers << teachers[pick(3)];
      classes.push_back(k);
    }
  }
  QList<ClassRow> rows;
  for (const Klass& k : classes) rows << ClassRow{k.school, k.cls, 60, 60, k.teachers, k.head};
  AddClasses(rows);
  std::vector<Pupil> pupils;
  // Full marks in tenths: 150, 150 and 100.
  const int full[] = {1500, 1500, 1000};
  for (size_t c = 0; c < classes.size(); ++c) {
    // A class gets 0 to 24 pupils, so some classes have nobody and appear in no group. A score is
    // absent with chance 1/15. Otherwise a quarter of scores are any tenth up to full marks and
    // the rest are multiples of 5 marks, which makes tied totals common.
    for (int n = pick(25); n > 0; --n) {
      Pupil p{int(c), {}};
      for (int j = 0; j < 3; ++j) {
        if (pick(15) == 0)
          p.tenths.push_back(std::nullopt);
        else
          p.tenths.push_back(pick(4) == 0 ? pick(full[j] + 1) : pick(full[j] / 50 + 1) * 50);
      }
      pupils.push_back(p);
    }
  }
  // A student of a class not in the class list counts in no group but is ranked.
  pupils.push_back({-1, {1500, 1500, 1000}});
  for (const Pupil& p : pupils) {
    QVariantList scores;
    // Tenths are turned into marks, and an absent score is a null QVariant.
    for (const auto& t : p.tenths) scores << (t ? QVariant(*t / 10.0) : QVariant());
    if (p.klass < 0)
      AddStudent("外校", "1班", scores);
    else
      AddStudent(classes[size_t(p.klass)].school, classes[size_t(p.klass)].cls, scores);
  }
  // The expected total is the tenths sum rounded half-even to a whole mark. A single absent
  // subject means no total.
  auto totalOf = [](const Pupil& p) -> std::optional<qint64> {
    qint64 sum = 0;
    for (const auto& t : p.tenths) {
      if (!t) return std::nullopt;
      sum += *t;
    }
    return HalfEven(sum, 10);
  };
  std::vector<qint64> present;
  // Only totals of listed pupils decide the lines. They are then sorted from highest to lowest.
  for (const Pupil& p : pupils)
    if (p.klass >= 0 && totalOf(p)) present.push_back(*totalOf(p));
  if (present.size() < 5) GTEST_SKIP() << "too few totals";
  std::sort(present.rbegin(), present.rend());
  // Lines by each method in turn.
  const int method = GetParam() % 3;
  std::vector<qint64> lineTenths;
  if (method == 0) {
    // a sits half a mark above the total at index size/5, so it falls between whole-mark totals. b
    // is the median total. Since the first total is ≥ the second, a ≥ b + 5 tenths and the lines
    // strictly decrease.
    const qint64 a = present[present.size() / 5] * 10 + 5, b = present[present.size() / 2] * 10;
    ASSERT_TRUE(Set(LineMethod::Score, {Tenths(a), Tenths(b)}));
    lineTenths = {a, b};
  } else if (method == 1) {
    ASSERT_TRUE(Set(LineMethod::Share, {"12.5", "45", "80"}));
    for (qint64 p : {1250, 4500, 8000}) {
      // n = ⌈p × count / 10000⌉ with p in hundredths of a percent. For 12.5% of 17 totals, (1250 ×
      // 17 + 9999) / 10000 = 3, so the line is the 3rd total.
      const qint64 n = (p * qint64(present.size()) + 9999) / 10000;
      lineTenths.push_back(present[size_t(n - 1)] * 10);
    }
    // Equal lines would be refused as not decreasing, so such seeds are skipped.
    if (lineTenths[1] == lineTenths[0] || lineTenths[2] == lineTenths[1])
      GTEST_SKIP() << "lines not decreasing";
  } else {
    const qint64 n = qint64(present.size());
    // The top 1, the top half and everyone give the 1st, (n/2)th and last totals as lines.
    ASSERT_TRUE(Set(LineMethod::Count, {"1", QString::number(n / 2), QString::number(n)}));
    lineTenths = {present[0] * 10, present[size_t(n / 2 - 1)] * 10, present[size_t(n - 1)] * 10};
    if (lineTenths[1] == lineTenths[0] || lineTenths[2] == lineTenths[1])
      GTEST_SKIP() << "lines not decreasing";
  }
  ASSERT_TRUE(SetCutoffs(store(), prompter, {"1", "5", "20"}));
  Run();
  ASSERT_TRUE(skipped_.isEmpty()) << prompter.texts().join("\n").toStdString();

  // The class row of a student: the first of its school and class.
  Table expected;
  for (size_t l = 0; l < lineTenths.size(); ++l) {
    const qint64 t0 = lineTenths[l];
    const QString name = kDefaultLineNames[int(l)];
    // The comparison is made in tenths: the whole-mark total × 10 against t0.
    auto over = [&](const Pupil& p) { return totalOf(p) && *totalOf(p) * 10 >= t0; };
    qint64 count = 0, sumTotal = 0;
    std::vector<qint64> sum(3, 0), n(3, 0);
    // P is the listed pupils over the line. Being over needs a total, so every subject score of
    // these pupils is present and n[j] equals count.
    for (const Pupil& p : pupils) {
      if (p.klass < 0 || !over(p)) continue;
      ++count;
      sumTotal += *totalOf(p);
      for (int j = 0; j < 3; ++j) sum[size_t(j)] += *p.tenths[size_t(j)], ++n[size_t(j)];
    }
    std::vector<qint64> eff(3);
    for (int j = 0; j < 3; ++j)
      eff[size_t(j)] = HalfEven(t0 * sum[size_t(j)] * count, 10 * n[size_t(j)] * sumTotal);
    // Groups as key lists, members picked by a predicate; std::set orders them as text does.
    struct Key {
      QStringList texts;
      // Compares element by element as UTF-8 bytes. Keys within one set always have the same
      // length.
      bool operator<(const Key& o) const {
        for (int i = 0; i < texts.size(); ++i) {
          const QByteArray a = texts[i].toUtf8(), b = o.texts[i].toUtf8();
          if (a != b) return a < b;
        }
        return false;
      }
    };
    // subject −1 builds the 总分 row: pupils with a total and those over the line, with the last
    // four figures empty. For a subject, present counts pupils with that score and single those at
    // or above its 有效分. totalUp counts group members over the total line whatever that score,
    // giving 贡献率 = both / totalUp and 跛腿 = totalUp − both.
    auto addRow = [&](const QString& scope, const QStringList& cells, int subject,
                      const std::function<bool(const Pupil&)>& in) {
      qint64 present = 0, up = 0, both = 0, totalUp = 0;
      for (const Pupil& p : pupils) {
        if (p.klass < 0 || !in(p)) continue;
        totalUp += over(p);
        if (subject < 0) {
          present += totalOf(p).has_value();
          up += over(p);
          continue;
        }
        const auto& v = p.tenths[size_t(subject)];
        if (!v) continue;
        ++present;
        const bool single = *v >= eff[size_t(subject)];
        up += single;
        both += single && over(p);
      }
      QStringList row{name, Tenths(t0), scope};
      row << cells;
      if (subject < 0) {
        row << "总分" << Tenths(t0) << QString::number(present) << QString::number(up)
            << Rate(up, present) << ""
            << ""
            << ""
            << "";
      } else {
        row << subjects[subject] << Tenths(eff[size_t(subject)]) << QString::number(present)
            << QString::number(up) << Rate(up, present) << QString::number(both) << Rate(both, up)
            << Rate(both, totalUp) << QString::number(totalUp - both);
      }
      expected << row;
    };
    // Keys come only from listed pupils, so a class without pupils gets no row.
    std::set<Key> schoolKeys, classKeys;
    for (const Pupil& p : pupils) {
      if (p.klass < 0) continue;
      const Klass& k = classes[size_t(p.klass)];
      schoolKeys.insert({{k.school}});
      classKeys.insert({{k.school, k.cls}});
    }
    // Keys are built from existing classes, so the empty Klass fallback is never returned here.
    auto headOf = [&](const QString& s, const QString& c) {
      for (const Klass& k : classes)
        if (k.school == s && k.cls == c) return k;
      return Klass{};
    };
    // Within each line, rows go by scope (全片, 学校, 班级, 教师), and within a scope subject-major with
    // 总分 first. This matches the rowid order of Sxfxb.
    for (int j = -1; j < 3; ++j)
      addRow("全片", {"", "", "", ""}, j, [](const Pupil&) { return true; });
    for (int j = -1; j < 3; ++j) {
      for (const Key& s : schoolKeys)
        addRow("学校", {s.texts[0], "", "", ""}, j,
               [&](const Pupil& p) { return classes[size_t(p.klass)].school == s.texts[0]; });
    }
    for (int j = -1; j < 3; ++j) {
      for (const Key& c : classKeys) {
        const Klass k = headOf(c.texts[0], c.texts[1]);
        // A class row carries its head, and on subject rows only, that subject's teacher.
        addRow("班级", {k.school, k.cls, k.head, j < 0 ? "" : k.teachers[j]}, j,
               [&](const Pupil& p) {
                 return classes[size_t(p.klass)].school == k.school &&
                        classes[size_t(p.klass)].cls == k.cls;
               });
      }
    }
    // Teachers form one group per school and teacher name for each subject. The same name in two
    // schools makes two groups, and teachers have no 总分 rows.
    for (int j = 0; j < 3; ++j) {
      std::set<Key> teacherKeys;
      for (const Pupil& p : pupils)
        if (p.klass >= 0)
          teacherKeys.insert(
              {{classes[size_t(p.klass)].school, classes[size_t(p.klass)].teachers[j]}});
      for (const Key& t : teacherKeys)
        addRow("教师", {t.texts[0], "", "", t.texts[1]}, j, [&](const Pupil& p) {
          return classes[size_t(p.klass)].school == t.texts[0] &&
                 classes[size_t(p.klass)].teachers[j] == t.texts[1];
        });
    }
  }
  EXPECT_EQ(Dump(Rows("Sxfxb")), Dump(expected));

  // 名次段 from the area ranks of every student, those outside the class list included.
  Table cutoffRows;
  // 1 plus the number of students with a strictly higher total, counting the unlisted student too.
  // So 300, 290, 290, 280 rank 1, 2, 2, 4. It is called only for pupils with a total.
  auto rankOf = [&](const Pupil& p) {
    qint64 r = 1;
    for (const Pupil& o : pupils) r += totalOf(o) && *totalOf(o) > *totalOf(p);
    return r;
  };
  // 参考人数 counts group members with a total, then how many rank within 1, 5 and 20. An empty cls
  // makes the group the whole school.
  auto countRow = [&](const QString& scope, const QString& school, const QString& cls) {
    QStringList row{scope, school, cls};
    qint64 present = 0, within[3] = {0, 0, 0};
    for (const Pupil& p : pupils) {
      if (p.klass < 0 || !totalOf(p)) continue;
      const Klass& k = classes[size_t(p.klass)];
      if (k.school != school || (!cls.isEmpty() && k.cls != cls)) continue;
      ++present;
      const qint64 r = rankOf(p);
      within[0] += r <= 1, within[1] += r <= 5, within[2] += r <= 20;
    }
    row << QString::number(present);
    for (qint64 w : within) row << QString::number(w);
    cutoffRows << row;
  };
  // Sets of UTF-8 bytes give the same order as the program's rows: every school, then every class.
  std::set<QByteArray> schoolsSeen;
  std::set<std::pair<QByteArray, QByteArray>> classesSeen;
  for (const Pupil& p : pupils) {
    if (p.klass < 0) continue;
    schoolsSeen.insert(classes[size_t(p.klass)].school.toUtf8());
    classesSeen.insert(
        {classes[size_t(p.klass)].school.toUtf8(), classes[size_t(p.klass)].cls.toUtf8()});
  }
  for (const QByteArray& s : schoolsSeen) countRow("学校", QString::fromUtf8(s), "");
  for (const auto& [s, c] : classesSeen)
    countRow("班级", QString::fromUtf8(s), QString::fromUtf8(c));
  EXPECT_EQ(Dump(Rows("Mcdfb")), Dump(cutoffRows));
}

// Seeds 1 to 12. GetParam() % 3 gives each line method four seeds.
INSTANTIATE_TEST_SUITE_P(Seeds, ScoreLinesRandomTest, ::testing::Range(1, 13));

}  // namespace
}  // namespace kv::test
