// The comparison with a reference exam: hand-checked tables, then one random comparison against
// a computation written here from the definitions.
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "history_fixture.h"

namespace kv::test {
namespace {

using TextRows = QList<QStringList>;

// Columns 科目 … 名次变化 of Jtbxsb (the T分 columns are checked on their own).
TextRows RankColumns(const ResultTable& t) {
  TextRows rows;
  for (const QStringList& r : ResultTexts(t)) rows << r.mid(4, 6);
  return rows;
}

class ProgressTest : public HistoryFixture {
 protected:
  // The reference exam 期中: two subjects, a repeated 考号 (D01), an absent 数学 score.
  void ReferenceExam() {
    NewExam({"语文", "数学"});
    AddClasses({{"甲校", "1班", 10, 10, {"张", "李"}, "班一"},
                {"甲校", "2班", 10, 10, {"王", "李"}, "班二"},
                {"乙校", "1班", 10, 10, {"赵", "钱"}, "班三"}});
    AddStudent("甲校", "1班", {80, 90}, "甲一", "A01");
    AddStudent("甲校", "1班", {70, QVariant()}, "甲二", "A02");
    AddStudent("甲校", "2班", {80, 60}, "甲三", "A03");
    AddStudent("乙校", "1班", {60, 70}, "乙一", "B01");
    AddStudent("甲校", "1班", {50, 50}, "重复", "D01");
    AddStudent("甲校", "2班", {55, 55}, "重复二", "D01");
    SaveArchive(store(), "期中", QDate(2026, 11, 5), false);
  }
  // The current exam: a third subject, a new school (丙校), a new 数学 teacher (周), B01 moved.
  void CurrentExam() {
    NewExam({"语文", "数学", "英语"});
    AddClasses({{"甲校", "1班", 10, 10, {"张", "李", "孙"}, "班一"},
                {"甲校", "2班", 10, 10, {"王", "周", "孙"}, "班二"},
                {"丙校", "1班", 10, 10, {"吴", "郑", "冯"}, "班四"}});
    AddStudent("甲校", "1班", {85, 80, 90}, "甲一", "A01");
    AddStudent("甲校", "1班", {70, 75, 60}, "甲二", "A02");
    AddStudent("甲校", "2班", {90, QVariant(), 70}, "甲三", "A03");
    AddStudent("丙校", "1班", {60, 70, 80}, "丙一", "C01");
    AddStudent("甲校", "2班", {50, 50, 50}, "重复", "D01");
    AddStudent("丙校", "1班", {65, 65, 65}, "乙一", "B01");
    SetCurrentExamTitle(store(), "期末", QDate(2026, 12, 20));
  }
  QStringList GroupRow(const ProgressTables& t, const QString& scope, const QString& school,
                       const QString& cls, const QString& teacher, const QString& subject) {
    for (const QStringList& r : ResultTexts(t.groups)) {
      if (r[0] == scope && r[1] == school && r[2] == cls && r[3] == teacher && r[4] == subject)
        return r.mid(5);
    }
    ADD_FAILURE() << "no row " << scope.toStdString() << school.toStdString() << cls.toStdString()
                  << teacher.toStdString() << subject.toStdString();
    return {};
  }
};

TEST_F(ProgressTest, RanksTiesAbsentScoresAndRepeatedNumbers) {
  ReferenceExam();
  CurrentExam();
  const ProgressTables t = Compare("期中", MatchBy::ExamNumber);
  // D01 is repeated in 期中: nobody matches it; C01 is new. Ties share a rank (A01 and A03 in
  // 期中 语文); an absent score has no rank and no change; 英语 is not in 期中.
  const TextRows expected{
      {"语文", "80", "85", "1", "2", "-1"},  {"数学", "90", "80", "1", "1", "0"},
      {"总分", "170", "255", "1", "1", "0"}, {"语文", "70", "70", "3", "3", "0"},
      {"数学", "", "75", "", "2", ""},       {"总分", "", "205", "", "3", ""},
      {"语文", "80", "90", "1", "1", "0"},   {"数学", "60", "", "3", "", ""},
      {"总分", "140", "", "2", "", ""},      {"语文", "60", "65", "4", "4", "0"},
      {"数学", "70", "65", "2", "4", "-2"},  {"总分", "130", "195", "3", "4", "-1"}};
  TextRows got;
  for (const QStringList& r : RankColumns(t.students)) got << r;
  EXPECT_EQ(got, expected);
  const TextRows all = ResultTexts(t.students);
  EXPECT_EQ((QStringList{all[0][0], all[0][1], all[0][2], all[0][3]}),
            (QStringList{"甲校", "1班", "A01", "甲一"}));
  EXPECT_EQ(all[9].mid(0, 4), (QStringList{"丙校", "1班", "B01", "乙一"}));
  EXPECT_EQ(t.summary.currentStudents, 6);
  EXPECT_EQ(t.summary.referenceStudents, 6);
  EXPECT_EQ(t.summary.matched, 4);
  EXPECT_EQ(t.summary.repeatedKeys, 1);
  EXPECT_EQ(
      ProgressSummaryText(t.summary, MatchBy::ExamNumber),
      "进退步分析：本次考试6人，参照考试6人，按考号匹配4人；有1个考号重复，这些学生未参加对比。");
}

// Jtbxsb is kept as one row per student and shown through a view: it must read exactly as the
// rows written one per student and subject would, with Jtbxsb's columns and declared types.
TEST_F(ProgressTest, StoredStudentTableReadsAsTheComparedRows) {
  ReferenceExam();
  CurrentExam();
  for (MatchBy by : {MatchBy::ExamNumber, MatchBy::SchoolAndName}) {
    const ProgressTables t = Compare("期中", by);
    ResultTable expected = t.students;
    expected.def = expected.def.Renamed("Expected");
    Transaction tx(store());
    WriteProgress(store(), ReadExamSnapshot(store()), {"期中", by});
    WriteTable(store(), expected);
    tx.Commit();
    EXPECT_EQ(Rows("Jtbxsb"), Rows("Expected"));
    EXPECT_EQ(
        store()
            .Scalar("SELECT count(*) FROM (SELECT typeof(a.前次分数) || typeof(a.名次变化) || "
                    "typeof(a.T分变化) FROM Jtbxsb AS a EXCEPT SELECT typeof(前次分数) || "
                    "typeof(名次变化) || typeof(T分变化) FROM Expected)")
            .toInt(),
        0);
    const std::vector<ColumnInfo> shown = store().Columns("Jtbxsb");
    ASSERT_EQ(int(shown.size()), JtbxsbDef().columns.size());
    for (size_t c = 0; c < shown.size(); ++c) {
      EXPECT_EQ(shown[c].name, JtbxsbDef().columns[int(c)].name);
      EXPECT_EQ(shown[c].declared.toLower(), JtbxsbDef().columns[int(c)].type.toLower());
    }
  }
  // Another exam with fewer subjects replaces the view and the rows under it.
  NewExam({"语文"});
  AddClasses({{"甲校", "1班", 10, 10, {"张"}, "班一"}});
  AddStudent("甲校", "1班", {88}, "甲一", "A01");
  {
    Transaction tx(store());
    WriteProgress(store(), ReadExamSnapshot(store()), {"期中", MatchBy::ExamNumber});
    tx.Commit();
  }
  const QList<QStringList> rows = Rows("Jtbxsb");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].mid(2, 5), (QStringList{"A01", "甲一", "语文", "80", "88"}));
  EXPECT_EQ(rows[1][4], "总分");
  // Loading an archive clears the comparison with the other results.
  LoadArchive(store(), "期中");
  for (const char* table : {"Jtbxsb", "Jtbryb", "Jtbkmb", "Jtbtjb"})
    EXPECT_FALSE(store().TableExists(table)) << table;
}

TEST_F(ProgressTest, MatchBySchoolAndName) {
  ReferenceExam();
  CurrentExam();
  const ProgressTables t = Compare("期中", MatchBy::SchoolAndName);
  // 乙一 moved school and is not found; 甲校 重复 is one student by name in both exams.
  QStringList matched;
  for (const QStringList& r : ResultTexts(t.students)) {
    if (r[4] == "总分") matched << r[3];
  }
  EXPECT_EQ(matched, (QStringList{"甲一", "甲二", "甲三", "重复"}));
  EXPECT_EQ(t.summary.matched, 4);
  EXPECT_EQ(t.summary.repeatedKeys, 0);
}

TEST_F(ProgressTest, GroupsWithAndWithoutCounterpart) {
  ReferenceExam();
  CurrentExam();
  const ProgressTables t = Compare("期中", MatchBy::ExamNumber);
  // Columns from 前次平均分: 前次/本次平均分, 前次/本次超均率, 超均率变化, 前次/本次位次, 位次变化,
  // 对比人数, 平均T分变化, 进步人数, 退步人数, 进步率.
  // 甲校 语文: 期中 335/5 = 67 against 395/6 (超均率 700/395 = 1.77); now 295/4 = 73.75 against 70.
  const QStringList school = GroupRow(t, "学校", "甲校", "", "", "语文");
  EXPECT_EQ(school.mid(0, 9),
            (QStringList{"67", "73.75", "1.77", "5.36", "3.59", "1", "1", "0", "3"}));
  // 丙校 is new: nothing of 期中, but its matched student (B01) still counts.
  const QStringList newSchool = GroupRow(t, "学校", "丙校", "", "", "语文");
  EXPECT_EQ(newSchool.mid(0, 9), (QStringList{"", "62.5", "", "-10.71", "", "", "2", "", "1"}));
  // 周 is a new 数学 teacher: no counterpart; A03 has no 数学 score now and D01 matches nobody,
  // so nobody is compared. 数学 now: 340 / 5 = 68 over the area, 50 for 周 (3rd of 3).
  const QStringList teacher = GroupRow(t, "教师", "甲校", "", "周", "数学");
  EXPECT_EQ(teacher, (QStringList{"", "50", "", "-26.47", "", "", "3", "", "0", "", "0", "0", ""}));
  // A class row names its teacher of the subject; its 总分 row none; 教师 rows have no 总分.
  // 甲校 2班: only A03 is compared (D01 matches nobody), but D01 counts in the means: 期中 总分
  // (140 + 110) / 2.
  EXPECT_EQ(GroupRow(t, "班级", "甲校", "2班", "王", "语文").value(8), "1");
  EXPECT_EQ(GroupRow(t, "班级", "甲校", "2班", "", "总分").value(0), "125");
  for (const QStringList& r : ResultTexts(t.groups)) EXPECT_FALSE(r[0] == "教师" && r[4] == "总分");
  // Row order: scope, subject, then 学校, 班级, 任课教师.
  QStringList order;
  for (const QStringList& r : ResultTexts(t.groups)) {
    if (r[4] == "语文") order << r[0] + r[1] + r[2] + r[3];
  }
  EXPECT_EQ(order, (QStringList{"全片", "学校丙校", "学校甲校", "班级丙校1班吴", "班级甲校1班张",
                                "班级甲校2班王", "教师丙校吴", "教师甲校张", "教师甲校王"}));
}

// Scores 50 ± 0.1, 0.3, 0.6, 14.5, 42.3: mean 50, σ exactly 20, so T = 50 + (x − 50)/2 and
// five of the ten fall exactly on a half of the last place.
TEST_F(ProgressTest, TScoresRoundHalfToEvenAtTheHalf) {
  NewExam({"语文"});
  AddClasses({{"甲校", "1班", 20, 20, {"张"}, "班一"}});
  const QList<double> scores{50.1, 49.9, 50.3, 49.7, 50.6, 49.4, 64.5, 35.5, 92.3, 7.7};
  for (int i = 0; i < scores.size(); ++i)
    AddStudent("甲校", "1班", {scores[i]}, QStringLiteral("生%1").arg(i), QString::number(i));
  SaveArchive(store(), "前次", QDate(2026, 1, 1), false);
  // The current exam: the same students, all with 50 but one, so σ is not 0.
  NewExam({"语文"});
  AddClasses({{"甲校", "1班", 20, 20, {"张"}, "班一"}});
  for (int i = 0; i < scores.size(); ++i)
    AddStudent("甲校", "1班", {i == 0 ? 60 : 50}, QStringLiteral("生%1").arg(i),
               QString::number(i));
  const ProgressTables t = Compare("前次", MatchBy::ExamNumber);
  QStringList before;
  for (const QStringList& r : ResultTexts(t.students)) {
    if (r[4] == "语文") before << r[10];
  }
  EXPECT_EQ(before, (QStringList{"50", "50", "50.2", "49.8", "50.3", "49.7", "57.2", "42.8", "71.2",
                                 "28.8"}));
}

TEST_F(ProgressTest, ZeroDivisorsGiveEmptyValues) {
  NewExam({"体育", "语文"});
  AddClasses({{"甲校", "1班", 10, 10, {"张", "李"}, "班一"},
              {"乙校", "1班", 10, 10, {"王", "赵"}, "班二"}});
  AddStudent("甲校", "1班", {0, 60}, "甲", "1");
  AddStudent("乙校", "1班", {0, 80}, "乙", "2");
  SaveArchive(store(), "前次", QDate(2026, 1, 1), false);
  const ProgressTables t = [&] {
    SetCurrentExamTitle(store(), "本次", QDate(2026, 2, 1));
    return Compare("前次", MatchBy::ExamNumber);
  }();
  // 体育 sums to 0: no 超均率 anywhere and no T分 (σ = 0), so nobody is compared.
  const QStringList area = GroupRow(t, "全片", "", "", "", "体育");
  EXPECT_EQ(area, (QStringList{"0", "0", "", "", "", "", "", "", "0", "", "0", "0", ""}));
  const QStringList school = GroupRow(t, "学校", "甲校", "", "", "体育");
  EXPECT_EQ(school.mid(2, 3), (QStringList{"", "", ""}));
  EXPECT_EQ(school.mid(5, 3), (QStringList{"1", "1", "0"}));  // equal means share rank 1
  // 语文: 全片 is 0 against itself.
  EXPECT_EQ(GroupRow(t, "全片", "", "", "", "语文").mid(2, 3), (QStringList{"0", "0", "0"}));
}

TEST_F(ProgressTest, NoSharedSubjectIsRefused) {
  NewExam({"物理"});
  AddClasses({{"甲校", "1班", 10, 10, {"张"}, "班一"}});
  AddStudent("甲校", "1班", {50}, "甲", "1");
  SaveArchive(store(), "前次", QDate(2026, 1, 1), false);
  NewExam({"语文"});
  AddClasses({{"甲校", "1班", 10, 10, {"张"}, "班一"}});
  AddStudent("甲校", "1班", {50}, "甲", "1");
  SetCurrentExamTitle(store(), "本次", QDate(2026, 2, 1));
  try {
    CheckReference(store(), "前次");
    ADD_FAILURE() << "not refused";
  } catch (const StoreError& e) {
    EXPECT_EQ(e.text(), "参照考试“前次”与本次考试没有相同的科目，不能进行进退步分析！");
  }
}

TEST_F(ProgressTest, ReferenceChecks) {
  ReferenceExam();
  CurrentExam();
  struct Case {
    QString reference, message;
  };
  SetCurrentExamTitle(store(), "期中", QDate(2026, 12, 20));
  for (const Case& c : {
           Case{"", "没有选择参照考试，不能进行进退步分析！请先选择一次已存档的考试。"},
           Case{"月考", "参照考试“月考”已不在考试档案中，请重新选择参照考试！"},
           Case{"期中", "参照考试“期中”就是本次考试，不能和自己比较！请选择另一次考试。"},
       }) {
    try {
      CheckReference(store(), c.reference);
      ADD_FAILURE() << c.reference.toStdString();
    } catch (const StoreError& e) {
      EXPECT_EQ(e.text(), c.message);
    }
  }
}

// ---- One random comparison against a computation written here.

using i128 = __int128;
using Opt = std::optional<qint64>;

qint64 HalfEven(i128 n, i128 d) {  // d > 0
  const bool neg = n < 0;
  if (neg) n = -n;
  i128 q = n / d, r = n % d;
  if (2 * r > d || (2 * r == d && q % 2 == 1)) ++q;
  return qint64(neg ? -q : q);
}
QString Fixed(Opt v, int scale) {
  if (!v) return {};
  return DisplayText(QVariant(double(*v) / (scale == 1 ? 10.0 : 100.0)));
}
QString Num(Opt v) { return v ? QString::number(*v) : QString(); }

struct Pupil {
  QString school, cls, number, name;
  std::vector<Opt> tenths;  // per subject
};
struct Sitting {
  QStringList subjects;
  std::vector<std::pair<QString, QString>> classes;  // school, class
  std::vector<QStringList> teachers;                 // per class, per subject
  std::vector<Pupil> pupils;
};

// Per pupil: the value of `subject` (-1: 总分 as a whole number, in tenths).
std::vector<Opt> ValuesOf(const Sitting& s, int subject) {
  std::vector<Opt> v;
  for (const Pupil& p : s.pupils) {
    if (subject >= 0) {
      v.push_back(p.tenths[size_t(subject)]);
      continue;
    }
    qint64 sum = 0;
    bool all = !p.tenths.empty();
    for (const Opt& x : p.tenths) {
      if (!x)
        all = false;
      else
        sum += *x;
    }
    v.push_back(all ? Opt(HalfEven(sum, 10) * 10) : Opt());
  }
  return v;
}
// Sign of 2·num − m·√d, decided on squares.
int CompareHalf(i128 num, i128 m, i128 d) {
  const i128 lhs = 2 * num;
  if ((lhs >= 0) != (m >= 0)) return lhs >= 0 ? 1 : -1;
  const i128 a = lhs * lhs, b = m * m * d;
  const int bySize = a > b ? 1 : (a < b ? -1 : 0);
  return lhs >= 0 ? bySize : -bySize;
}
// T分 in tenths: 500 + the integer nearest to 100·(n·x − S)/√D, D = n·Σx² − S², ties to even.
std::vector<Opt> TOf(const std::vector<Opt>& v) {
  i128 n = 0, s = 0, q = 0;
  for (const Opt& x : v) {
    if (x) ++n, s += *x, q += i128(*x) * *x;
  }
  const i128 d = n * q - s * s;
  std::vector<Opt> t(v.size());
  if (d == 0) return t;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i]) continue;
    const i128 num = 100 * (n * *v[i] - s);
    i128 k = i128(std::llround(double(num) / std::sqrt(double(d))));
    while (CompareHalf(num, 2 * k + 1, d) > 0) ++k;
    while (CompareHalf(num, 2 * k - 1, d) < 0) --k;
    if (CompareHalf(num, 2 * k + 1, d) == 0 && k % 2 != 0) ++k;
    if (CompareHalf(num, 2 * k - 1, d) == 0 && k % 2 != 0) --k;
    t[i] = 500 + qint64(k);
  }
  return t;
}
std::vector<Opt> RanksOf(const std::vector<Opt>& v) {
  std::vector<Opt> r(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i]) continue;
    qint64 k = 1;
    for (const Opt& o : v) k += (o && *o > *v[i]) ? 1 : 0;
    r[i] = k;
  }
  return r;
}

Sitting RandomSitting(std::mt19937& rng, const QStringList& subjects, int students) {
  Sitting s;
  s.subjects = subjects;
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  for (int sc = 0; sc < 3; ++sc) {
    for (int c = 0; c < 1 + pick(3); ++c) {
      s.classes.emplace_back(QStringLiteral("学校%1").arg(sc), QStringLiteral("%1班").arg(c));
      QStringList t;
      for (int j = 0; j < subjects.size(); ++j) t << QStringLiteral("师%1").arg(pick(4));
      s.teachers.push_back(t);
    }
  }
  for (int i = 0; i < students; ++i) {
    Pupil p;
    const auto& [school, cls] = s.classes[size_t(pick(int(s.classes.size())))];
    p.school = school;
    p.cls = pick(25) == 0 ? QStringLiteral("外班") : cls;                  // outside the population
    p.number = QStringLiteral("N%1").arg(pick(students + students / 10));  // some repeated
    p.name = QStringLiteral("名%1").arg(pick(students));
    for (int j = 0; j < subjects.size(); ++j)
      p.tenths.push_back(pick(15) == 0 ? Opt() : Opt(pick(21) * 50 + pick(3)));
    s.pupils.push_back(p);
  }
  return s;
}

// Both tables from the definitions, student by student and group by group.
struct Expected {
  TextRows students, groups;
};
Expected Compute(Sitting cur, Sitting ref, bool byName) {
  // Population only.
  for (Sitting* s : {&cur, &ref}) {
    std::vector<Pupil> in;
    for (const Pupil& p : s->pupils) {
      for (const auto& c : s->classes)
        if (c.first == p.school && c.second == p.cls) {
          in.push_back(p);
          break;
        }
    }
    s->pupils = in;
  }
  auto key = [&](const Pupil& p) { return byName ? p.school + "\t" + p.name : p.number; };
  auto owner = [&](const Sitting& s, const QString& k) {
    int found = -1, count = 0;
    for (size_t i = 0; i < s.pupils.size(); ++i)
      if (key(s.pupils[i]) == k) found = int(i), ++count;
    return count == 1 ? found : -1;
  };
  std::vector<int> match;
  for (const Pupil& p : cur.pupils)
    match.push_back(owner(cur, key(p)) >= 0 ? owner(ref, key(p)) : -1);
  std::vector<std::pair<int, int>> cols;
  for (int j = 0; j < cur.subjects.size(); ++j)
    if (ref.subjects.contains(cur.subjects[j]))
      cols.emplace_back(j, int(ref.subjects.indexOf(cur.subjects[j])));
  cols.emplace_back(-1, -1);
  auto name = [&](int c) {
    return cols[size_t(c)].first < 0 ? QStringLiteral("总分") : cur.subjects[cols[size_t(c)].first];
  };
  Expected e;
  std::vector<std::vector<Opt>> cv, rv, ct, rt, cr, rr;
  for (const auto& [j, k] : cols) {
    cv.push_back(ValuesOf(cur, j));
    rv.push_back(ValuesOf(ref, k));
    ct.push_back(TOf(cv.back()));
    rt.push_back(TOf(rv.back()));
    cr.push_back(RanksOf(cv.back()));
    rr.push_back(RanksOf(rv.back()));
  }
  for (size_t i = 0; i < cur.pupils.size(); ++i) {
    const int m = match[i];
    if (m < 0) continue;
    for (size_t c = 0; c < cols.size(); ++c) {
      const Opt a = rr[c][size_t(m)], b = cr[c][i], ta = rt[c][size_t(m)], tb = ct[c][i];
      e.students << QStringList{cur.pupils[i].school,
                                cur.pupils[i].cls,
                                cur.pupils[i].number,
                                cur.pupils[i].name,
                                name(int(c)),
                                Fixed(rv[c][size_t(m)], 1),
                                Fixed(cv[c][i], 1),
                                Num(a),
                                Num(b),
                                a && b ? Num(*a - *b) : QString(),
                                Fixed(ta, 1),
                                Fixed(tb, 1),
                                ta && tb ? Fixed(*tb - *ta, 1) : QString()};
    }
  }
  // Groups: scope, a member test per exam, and the key shown.
  const QStringList scopes{"全片", "学校", "班级", "教师"};
  for (int scope = 0; scope < 4; ++scope) {
    for (size_t c = 0; c < cols.size(); ++c) {
      const auto [j, k] = cols[c];
      if (scope == 3 && j < 0) continue;
      // Group keys of an exam's pupil: (学校, 班级, 教师) as the scope uses them.
      auto keyOf = [&](const Sitting& s, const Pupil& p, int subject) -> QStringList {
        if (scope == 0) return {"", "", ""};
        if (scope == 1) return {p.school, "", ""};
        if (scope == 2) return {p.school, p.cls, ""};
        for (size_t ci = 0; ci < s.classes.size(); ++ci)
          if (s.classes[ci].first == p.school && s.classes[ci].second == p.cls)
            return {p.school, "", s.teachers[ci][subject]};
        return {};
      };
      std::map<QStringList, int> groups;  // ordered by key: 学校, 班级, 教师
      for (const Pupil& p : cur.pupils) groups.emplace(keyOf(cur, p, j), 0);
      // Mean of a group (sum, count) per exam.
      auto stats = [&](const Sitting& s, const std::vector<Opt>& v, int subject,
                       const QStringList& g) {
        qint64 sum = 0, n = 0;
        for (size_t i = 0; i < s.pupils.size(); ++i)
          if (v[i] && keyOf(s, s.pupils[i], subject) == g) sum += *v[i], ++n;
        return std::pair(sum, n);
      };
      auto allStats = [&](const Sitting&, const std::vector<Opt>& v) {
        qint64 sum = 0, n = 0;
        for (const Opt& x : v)
          if (x) sum += *x, ++n;
        return std::pair(sum, n);
      };
      auto has = [&](const Sitting& s, int subject, const QStringList& g) {
        for (const Pupil& p : s.pupils)
          if (keyOf(s, p, subject) == g) return true;
        return false;
      };
      auto mean = [](std::pair<qint64, qint64> s) {
        return s.second ? Opt(HalfEven(i128(s.first) * 10, s.second)) : Opt();
      };
      auto above = [&](std::pair<qint64, qint64> g, std::pair<qint64, qint64> all) -> Opt {
        if (!g.second || !all.second || !all.first) return {};
        if (scope == 0) return 0;
        return HalfEven((i128(g.first) * all.second - i128(all.first) * g.second) * 10000,
                        i128(all.first) * g.second);
      };
      auto rank = [&](const Sitting& s, const std::vector<Opt>& v, int subject,
                      const QStringList& g) -> Opt {
        if (scope == 0) return {};
        const auto me = stats(s, v, subject, g);
        if (!me.second) return {};
        std::set<QStringList> others;
        for (const Pupil& p : s.pupils) others.insert(keyOf(s, p, subject));
        qint64 r = 1;
        for (const QStringList& o : others) {
          const auto st = stats(s, v, subject, o);
          if (st.second && i128(st.first) * me.second > i128(me.first) * st.second) ++r;
        }
        return r;
      };
      for (const auto& [g, unused] : groups) {
        const bool counterpart = has(ref, k, g);
        const auto b = stats(cur, cv[c], j, g);
        const auto a = counterpart ? stats(ref, rv[c], k, g) : std::pair<qint64, qint64>(0, 0);
        const Opt aboveA = counterpart ? above(a, allStats(ref, rv[c])) : Opt();
        const Opt aboveB = above(b, allStats(cur, cv[c]));
        const Opt rankA = counterpart ? rank(ref, rv[c], k, g) : Opt();
        const Opt rankB = rank(cur, cv[c], j, g);
        qint64 n = 0, sum = 0, up = 0, down = 0;
        for (size_t i = 0; i < cur.pupils.size(); ++i) {
          const int m = match[i];
          if (m < 0 || keyOf(cur, cur.pupils[i], j) != g) continue;
          const Opt ta = rt[c][size_t(m)], tb = ct[c][i];
          if (!ta || !tb) continue;
          ++n;
          sum += *tb - *ta;
          up += *tb > *ta;
          down += *tb < *ta;
        }
        QString teacher = g[2];
        if (scope == 2 && j >= 0) {
          for (size_t ci = 0; ci < cur.classes.size(); ++ci)
            if (cur.classes[ci].first == g[0] && cur.classes[ci].second == g[1]) {
              teacher = cur.teachers[ci][j];
              break;
            }
        }
        e.groups << QStringList{scopes[scope],
                                g[0],
                                g[1],
                                teacher,
                                name(int(c)),
                                Fixed(mean(a), 2),
                                Fixed(mean(b), 2),
                                Fixed(aboveA, 2),
                                Fixed(aboveB, 2),
                                aboveA && aboveB ? Fixed(*aboveB - *aboveA, 2) : QString(),
                                Num(rankA),
                                Num(rankB),
                                rankA && rankB ? Num(*rankA - *rankB) : QString(),
                                QString::number(n),
                                n ? Fixed(HalfEven(i128(sum) * 10, n), 2) : QString(),
                                QString::number(up),
                                QString::number(down),
                                n ? Fixed(HalfEven(i128(up) * 10000, n), 2) : QString()};
      }
    }
  }
  return e;
}

std::string Dump(const TextRows& rows) {
  std::string out;
  for (const QStringList& r : rows) out += r.join(" | ").toStdString() + "\n";
  return out;
}

TEST_F(ProgressTest, RandomExamsAgreeWithTheDefinitions) {
  std::mt19937 rng(20261213);
  const Sitting ref = RandomSitting(rng, {"语文", "数学", "物理"}, 300);
  Sitting cur = RandomSitting(rng, {"数学", "语文", "英语"}, 280);
  auto fill = [&](const Sitting& s) {
    NewExam(s.subjects);
    QList<ClassRow> rows;
    for (size_t c = 0; c < s.classes.size(); ++c)
      rows << ClassRow{s.classes[c].first, s.classes[c].second, 99, 99, s.teachers[c], "班主任"};
    AddClasses(rows);
    for (const Pupil& p : s.pupils) {
      QVariantList scores;
      for (const Opt& t : p.tenths) scores << (t ? QVariant(double(*t) / 10.0) : QVariant());
      AddStudent(p.school, p.cls, scores, p.name, p.number);
    }
  };
  fill(ref);
  SaveArchive(store(), "前次", QDate(2026, 1, 1), false);
  fill(cur);
  for (bool byName : {false, true}) {
    const ProgressTables t = Compare("前次", byName ? MatchBy::SchoolAndName : MatchBy::ExamNumber);
    const Expected e = Compute(cur, ref, byName);
    EXPECT_GT(e.students.size(), 80);
    EXPECT_EQ(Dump(ResultTexts(t.students)), Dump(e.students)) << "byName " << byName;
    EXPECT_EQ(Dump(ResultTexts(t.groups)), Dump(e.groups)) << "byName " << byName;
  }
}

}  // namespace
}  // namespace kv::test
