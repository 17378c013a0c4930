// Compares every result table with figures computed here independently: straight from the
// definitions, in plain loops with exact integer arithmetic, on random small exams.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <optional>
#include <random>

#include "analysis/analysis_run.h"
#include "analysis/band_settings.h"
#include "analysis_fixture.h"
#include "excel/import.h"
#include "excel/workbook_writer.h"

namespace kv::test {
namespace {

using Opt = std::optional<qint64>;
using Table = QList<QStringList>;

// round_half_even(n / d), n ≥ 0, d > 0.
qint64 HalfEven(qint64 n, qint64 d) {
  // Half to even for non-negative n: 25 / 10 gives q 2, r 5, and q is even, so 2; 35 / 10 gives 4.
  qint64 q = n / d, r = n % d;
  if (2 * r > d || (2 * r == d && q % 2 == 1)) ++q;
  return q;
}
// One line per row, so a failed comparison prints both tables readably.
std::string Dump(const Table& t) {
  std::string out;
  for (const QStringList& r : t) out += r.join(" | ").toStdString() + "\n";
  return out;
}
// A value in hundredths, divided by 100 and formatted by DisplayText; empty when there is none.
QString Hundredths(Opt h) { return h ? DisplayText(QVariant(double(*h) / 100.0)) : QString(); }
QString Num(Opt v) { return v ? QString::number(*v) : QString(); }
// 1 + number of values of the scope strictly greater; none for an empty value.
Opt Rank(Opt v, const std::vector<Opt>& scope) {
  if (!v) return std::nullopt;
  qint64 n = 1;
  for (const Opt& o : scope) n += (o && *o > *v) ? 1 : 0;
  return n;
}

// enrolled and assessed are the class-table counts; teachers holds one name per subject, in the
// order of subjects_.
struct Klass {
  QString school, cls;
  qint64 enrolled, assessed;
  QStringList teachers;  // empty text: no teacher
  QString head;
};
struct Student {
  QString school, cls;
  // Only named students count as present (参考人数), whether or not they have scores.
  bool named;
  std::vector<Opt> tenths;
};

// A generated exam: its seed and shape.
struct Shape {
  int seed;
  int schools;      // 1 to 4
  int maxClasses;   // per school
  int maxStudents;  // per class (one-student classes occur)
  bool coarse;      // scores from a few values only: many ties
  // The scores arrive in a workbook whose absent scores are blank cells, imported with the
  // absent option (every student then has a name, as the import requires).
  bool imported = false;
};
void PrintTo(const Shape& s, std::ostream* os) {
  *os << "seed " << s.seed << ", " << s.schools << " schools, " << s.maxClasses << " classes, "
      << s.maxStudents << " students" << (s.coarse ? ", coarse" : "")
      << (s.imported ? ", imported" : "");
}

class ReferenceCheckTest : public AnalysisFixture, public ::testing::WithParamInterface<Shape> {
 protected:
  const QStringList subjects_ = {"语文", "数学", "英语"};
  const std::vector<int> full_ = {150, 100, 100};
  std::vector<Klass> classes_;
  std::vector<Student> students_;

  // Each school gets 2 to maxClasses classes, and each class takes one of four teacher texts per
  // subject, the empty one meaning no teacher.
  void Generate(const Shape& shape) {
    std::mt19937 rng(shape.seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    CommitSubjects({{"语文", 150}, {"数学", 100}, {"英语", 100}});
    // The teachers' names recur across schools: one teacher has classes in two schools.
    const QStringList schools = QStringList{"一中", "二中", "三中", "四中"}.mid(0, shape.schools);
    const QStringList teachers = {"张", "李", "王", ""};
    for (const QString& s : schools) {
      const int count = 2 + pick(shape.maxClasses - 1);
      for (int c = 1; c <= count; ++c) {
        Klass k{s, QString("%1班").arg(c), 0, 0, {}, QString("班%1").arg(pick(5))};
        for (int i = 0; i < 3; ++i) k.teachers << teachers[pick(4)];
        classes_.push_back(k);
      }
    }
    for (Klass& k : classes_) {
      // 三中 1班 stays without students whenever there are three or more schools.
      const int n = k.cls == "1班" && k.school == "三中" ? 0  // one class without scores
                                                         : 1 + pick(shape.maxStudents);
      int named = 0;
      for (int i = 0; i < n; ++i) {
        Student st{k.school, k.cls, shape.imported || pick(10) != 0, {}};
        named += st.named;
        for (int j = 0; j < 3; ++j) {
          // Mostly halves and whole marks near the thresholds, some tenths, some empty.
          if (pick(12) == 0) {
            st.tenths.push_back(std::nullopt);
          } else {
            const int tenths = full_[size_t(j)] * 10;
            // Coarse scores are 0, ¼, ½, ¾ or all of the full mark in tenths.
            if (shape.coarse)
              st.tenths.push_back(qint64(pick(5)) * tenths / 4);
            else
              st.tenths.push_back(pick(3) == 0 ? qint64(pick(tenths + 1))
                                               : qint64(pick(full_[size_t(j)] * 2 + 1)) * 5);
          }
        }
        students_.push_back(st);
      }
      // assessed is the named count plus 0 to 2, and enrolled is assessed plus 0 to 2.
      k.assessed = named + pick(3);
      k.enrolled = k.assessed + pick(3);
    }
    QList<ClassRow> rows;
    for (const Klass& k : classes_)
      rows << ClassRow{k.school, k.cls, k.enrolled, k.assessed, k.teachers, k.head};
    AddClasses(rows);
    if (shape.imported) {
      ImportStudents();
      return;
    }
    for (const Student& s : students_) {
      QVariantList scores;
      for (const Opt& t : s.tenths) scores << (t ? QVariant(double(*t) / 10.0) : QVariant());
      // An unnamed student is stored with an empty name.
      AddStudent(s.school, s.cls, scores, s.named ? QVariant("某") : QVariant(QString()));
    }
  }

  // Writes every student to a temporary workbook, numbering the exam numbers and leaving blank
  // cells for absent scores, then imports it with the absent option; the import must report
  // exactly as many absent scores as were generated.
  void ImportStudents() {
    QTemporaryDir dir;
    const QString book = dir.filePath("分数.xlsx");
    WorkbookWriter writer(book);
    writer.AddSheet("分数总表", QStringList{"学校", "班级", "考号", "姓名"} + subjects_);
    int number = 0;
    for (const Student& s : students_) {
      QVariantList row{s.school, s.cls, QString::number(++number), "某"};
      for (const Opt& t : s.tenths) row << (t ? QVariant(double(*t) / 10.0) : QVariant());
      writer.WriteRow(row);
    }
    writer.Close();
    ImportOptions options;
    options.absentScores = true;
    const ImportResult r =
        ImportWorkbookSheet(store(), prompter, "Fszb", book, "分数总表", {}, options);
    ASSERT_EQ(r.outcome, ImportOutcome::Imported) << prompter.texts().join("|").toStdString();
    qint64 absent = 0;
    for (const Student& s : students_)
      absent += std::count(s.tenths.begin(), s.tenths.end(), std::nullopt);
    EXPECT_EQ(r.absent, absent);
    prompter.Clear();
  }

  // Students of one class in generation order, the order the tables are expected to keep.
  std::vector<const Student*> Of(const Klass& k) const {
    std::vector<const Student*> v;
    for (const Student& s : students_)
      if (s.school == k.school && s.cls == k.cls) v.push_back(&s);
    return v;
  }

  // Per-class sums of one subject (classes with score rows only).
  struct Sums {
    const Klass* k;
    int subject;
    qint64 present = 0, excellent = 0, pass = 0;
    Opt tenths = {};
  };
  // Runs subject by subject, then class by class; classes without students are skipped, so they
  // drop out of every rate table. tenths stays empty when every score of the class is absent.
  std::vector<Sums> ClassSums() const {
    std::vector<Sums> all;
    for (int j = 0; j < 3; ++j) {
      for (const Klass& k : classes_) {
        const auto st = Of(k);
        if (st.empty()) continue;
        Sums s{&k, j};
        for (const Student* p : st) {
          s.present += p->named;
          const Opt t = p->tenths[size_t(j)];
          if (!t) continue;
          s.tenths = s.tenths.value_or(0) + *t;
          // full × 8 tenths is 80% of the full mark in tenths (full × 10 × 0.8).
          s.excellent += *t >= full_[size_t(j)] * 8;  // thresholds 80% and 60% of the full mark
          s.pass += *t >= full_[size_t(j)] * 6;
        }
        all.push_back(s);
      }
    }
    return all;
  }

  // The rate tables: rows grouped by `key`, ranked within the subject (or across, for the area).
  Table RateTable(const QString& basis, const std::function<QStringList(const Sums&)>& key,
                  int subjectAt, bool teacherList) {
    std::map<QStringList, std::vector<Sums>> groups;
    // std::map orders the groups by their key list, which is the row order expected in the table.
    for (const Sums& s : ClassSums()) groups[key(s)].push_back(s);
    struct Row {
      QStringList key;
      qint64 a = 0, p = 0, r = 0;
      Opt mean = {}, exc = {}, pass = {};
      QString subject = {};
    };
    std::vector<Row> rows;
    for (const auto& [k, list] : groups) {
      Row row{k};
      qint64 e = 0, q = 0, d = 0;
      Opt t;
      for (const Sums& s : list) {
        row.a += s.k->enrolled;
        row.p += s.k->assessed;
        row.r += s.present;
        e += s.excellent;
        q += s.pass;
        if (s.tenths) t = t.value_or(0) + *s.tenths;
        // The basis picks the denominator: enrolled (学生基数), assessed (参评人数), or named students
        // present.
        d += basis == "学生基数" ? s.k->enrolled : basis == "参评人数" ? s.k->assessed : s.present;
        row.subject = subjects_[list.front().subject];
      }
      // A zero denominator leaves mean and both rates empty.
      if (d > 0) {
        // Two half-even steps: first to millionths of a mark (t × 100000 / d), then to hundredths.
        // The rates do the same through ten-thousandths of a percent.
        if (t) row.mean = HalfEven(HalfEven(*t * 100000, d), 10000);
        row.exc = HalfEven(HalfEven(e * 1000000, d), 100);
        row.pass = HalfEven(HalfEven(q * 1000000, d), 100);
      }
      rows.push_back(row);
    }
    Table out;
    int n = 0;
    for (const Row& row : rows) {
      std::vector<Opt> means, excs, passes;
      for (const Row& o : rows) {
        // With a subject column, a row ranks only against rows of its own subject; the area table
        // (-1) ranks all its rows together.
        if (subjectAt >= 0 && o.subject != row.subject) continue;
        means.push_back(o.mean);
        excs.push_back(o.exc);
        passes.push_back(o.pass);
      }
      QStringList cells{QString::number(++n)};
      cells << row.key;
      // For the teacher table the key is school, subject, teacher.
      if (teacherList) cells << ClassList(row.key[0], row.key[1], row.key[2]);
      cells << Num(row.a) << Num(row.p) << Num(row.r) << Hundredths(row.mean) << Hundredths(row.exc)
            << Hundredths(row.pass) << Num(Rank(row.mean, means)) << Num(Rank(row.exc, excs))
            << Num(Rank(row.pass, passes));
      out << cells;
    }
    return out;
  }

  // The teacher's classes of this school and subject as "[1班][2班]…"; longer than 50 characters,
  // the list is cut to 49 and closed with "]". An empty teacher lists nothing.
  QString ClassList(const QString& school, const QString& subject, const QString& teacher) const {
    if (teacher.isEmpty()) return {};
    const int j = int(subjects_.indexOf(subject));
    QString list;
    for (const Klass& k : classes_)
      if (k.school == school && k.teachers[j] == teacher) list += "[" + k.cls + "]";
    return list.size() > 50 ? list.left(49) + "]" : list;
  }

  // Mean total per school, or per class with its head teacher; groups whose classes have no
  // students make no row.
  Table MeanTable(const QString& basis, bool perClass) {
    std::map<QStringList, std::vector<const Klass*>> groups;  // by school (and class)
    for (const Klass& k : classes_)
      groups[perClass ? QStringList{k.school, k.cls, k.head} : QStringList{k.school}].push_back(&k);
    struct Row {
      QStringList key;
      qint64 a = 0, p = 0, r = 0;
      Opt mean = {};
      bool any = false;
    };
    std::vector<Row> rows;
    for (const auto& [key, ks] : groups) {
      Row row{key};
      std::vector<Opt> subjectSums(3);
      for (const Klass* k : ks) {
        row.a += k->enrolled;
        row.p += k->assessed;
        for (const Student* s : Of(*k)) {
          row.any = true;
          row.r += s->named;
          for (int j = 0; j < 3; ++j)
            if (s->tenths[size_t(j)])
              subjectSums[size_t(j)] = subjectSums[size_t(j)].value_or(0) + *s->tenths[size_t(j)];
        }
      }
      if (!row.any) continue;
      Opt total = 0;
      // The total is empty when any subject has no score at all in the group.
      for (const Opt& s : subjectSums) total = (total && s) ? Opt(*total + *s) : std::nullopt;
      const qint64 d = basis == "学生基数" ? row.a : basis == "参评人数" ? row.p : row.r;
      // Tenths × 10 / d gives hundredths of a mark.
      if (total && d > 0) row.mean = HalfEven(*total * 10, d);
      rows.push_back(row);
    }
    std::vector<Opt> means;
    // Means rank across every row of the table.
    for (const Row& r : rows) means.push_back(r.mean);
    Table out;
    for (const Row& r : rows)
      out << (r.key + QStringList{Num(r.a), Num(r.p), Num(r.r), Hundredths(r.mean),
                                  Num(Rank(r.mean, means))});
    return out;
  }

  const Klass* ClassOf(const Student& s) const {
    for (const Klass& k : classes_)
      if (k.school == s.school && k.cls == s.cls) return &k;
    return nullptr;
  }

  // Ranks of one value per student within area, school and class: 片, 校, 班.
  Table StudentRanks(const std::function<Opt(const Student&)>& value,
                     const std::function<QString(const Klass&)>& who) {
    Table out;
    for (const Student& s : students_) {
      std::vector<Opt> area, school, cls;
      for (const Student& o : students_) {
        area.push_back(value(o));
        if (o.school == s.school) school.push_back(value(o));
        if (o.school == s.school && o.cls == s.cls) cls.push_back(value(o));
      }
      const Opt v = value(s);
      out << QStringList{Num(v), Num(Rank(v, cls)), Num(Rank(v, school)), Num(Rank(v, area)),
                         who(*ClassOf(s))};
    }
    return out;
  }

  // Empty if any subject is absent; otherwise tenths rounded half to even to whole marks: 1705
  // gives 170, 1715 gives 172.
  Opt Total(const Student& s) const {
    qint64 t = 0;
    for (const Opt& v : s.tenths) {
      if (!v) return std::nullopt;
      t += *v;
    }
    return HalfEven(t, 10);
  }

  // Band counts of `value` per class with students, for boundaries b0 > b1 > ...
  Table BandTable(const std::vector<qint64>& b, const std::function<Opt(const Student&)>& tenths,
                  const std::function<QString(const Klass&)>& who) {
    // One row per class in the order of the grouping, which starts with the text 序号 ("10" < "2").
    std::vector<const Klass*> order;
    for (const Klass& k : classes_) order.push_back(&k);
    std::stable_sort(order.begin(), order.end(), [&](const Klass* a, const Klass* b) {
      return QString::number(a - classes_.data() + 1) < QString::number(b - classes_.data() + 1);
    });
    Table out;
    for (const Klass* kp : order) {
      const Klass& k = *kp;
      const auto st = Of(k);
      if (st.empty()) continue;
      qint64 present = 0;
      std::vector<qint64> counts(b.size() - 1);
      for (const Student* s : st) {
        present += s->named;
        const Opt v = tenths(*s);  // in tenths
        // The top band is closed at both ends, the others include only their lower bound; an empty
        // value counts in no band. With 100, 85, 60, 35, a score of 85.0 counts in the top band.
        for (size_t i = 0; v && i + 1 < b.size(); ++i) {
          const bool in = *v >= b[i + 1] * 10 && (i == 0 ? *v <= b[i] * 10 : *v < b[i] * 10);
          counts[i] += in;
        }
      }
      QStringList row{k.school, k.cls, who(k), Num(k.enrolled), Num(k.assessed), Num(present)};
      for (qint64 c : counts) row << Num(c);
      out << row;
    }
    return out;
  }
};

// Sets score bands 100/85/60/35 and total bands 350 to 100, then runs every stage but the score
// lines once per basis and compares each table with the reference figures.
TEST_P(ReferenceCheckTest, EveryResultTableMatchesTheDefinitions) {
  Generate(GetParam());
  for (const QString c : {"100", "85", "60", "35"})
    ASSERT_EQ(AddCoefficient(store(), prompter, c), AddResult::Added);
  ASSERT_TRUE(ApplyCoefficients(store(), session(), prompter));
  for (const QString b : {"350", "300", "250", "200", "100"})
    ASSERT_EQ(AddTotalBoundary(store(), prompter, b), AddResult::Added);
  ASSERT_TRUE(ApplyTotalBoundaries(store(), session(), prompter));
  RefreshEntrantCounts(store());

  const QString tail =
      "学生基数, 参评人数, 参考人数, 平均分, 优秀率, 及格率, 平均分排名, 优秀率排名, 及格率排名";
  for (const QString basis : {"学生基数", "参评人数", "参考人数"}) {
    SCOPED_TRACE(basis.toStdString());
    // Every item but the score lines, which have a reference check of their own.
    AnalysisItems items = AnalysisItems::All();
    items.lines = false;
    // Each run rewrites the tables, so the checks below see only this basis.
    RunStages(store(), session(), prompter, basis, items);
    EXPECT_EQ(
        Dump(Select("SELECT 序号, 科目, " + tail + " FROM Pllyfb ORDER BY rowid")),
        Dump(RateTable(
            basis, [&](const Sums& s) { return QStringList{subjects_[s.subject]}; }, -1, false)));
    EXPECT_EQ(Dump(Select("SELECT 序号, 学校, 科目, " + tail + " FROM Xllyfb ORDER BY rowid")),
              Dump(RateTable(
                  basis,
                  [&](const Sums& s) {
                    return QStringList{s.k->school, subjects_[s.subject]};
                  },
                  1, false)));
    // Bllyfb groups by 学校, 科目, 班级, 任课教师 and lists 任课教师 before 班级.
    Table classes = RateTable(
        basis,
        [&](const Sums& s) {
          return QStringList{s.k->school, subjects_[s.subject], s.k->cls, s.k->teachers[s.subject]};
        },
        1, false);
    // After 序号 the grouping puts 班级 at 3 and 任课教师 at 4; the table shows them the other way round.
    for (QStringList& r : classes) r.swapItemsAt(3, 4);
    EXPECT_EQ(Dump(Select("SELECT 序号, 学校, 科目, 任课教师, 班级, " + tail +
                          " FROM Bllyfb ORDER BY rowid")),
              Dump(classes));
    EXPECT_EQ(Dump(Select("SELECT 序号, 学校, 科目, 任课教师, 班级, " + tail +
                          " FROM Jllyfb ORDER BY rowid")),
              Dump(RateTable(
                  basis,
                  [&](const Sums& s) {
                    return QStringList{s.k->school, subjects_[s.subject], s.k->teachers[s.subject]};
                  },
                  1, true)));
    EXPECT_EQ(Dump(Rows("Xzfsjfb")), Dump(MeanTable(basis, false)));
    EXPECT_EQ(Dump(Rows("Bzfsjfb")), Dump(MeanTable(basis, true)));
  }
  EXPECT_EQ(Dump(Select("SELECT 总分, 班名次, 校名次, 片名次, 班主任 FROM Zfmcb ORDER BY rowid")),
            Dump(StudentRanks([&](const Student& s) { return Total(s); },
                              [](const Klass& k) { return k.head; })));
  for (int j = 0; j < 3; ++j) {
    SCOPED_TRACE(subjects_[j].toStdString());
    Table expected = StudentRanks([&](const Student& s) { return s.tenths[size_t(j)]; },
                                  [&](const Klass& k) { return k.teachers[j]; });
    for (QStringList& r : expected)
      r[0] = r[0].isEmpty() ? QString() : DisplayText(QVariant(r[0].toLongLong() / 10.0));
    // 学校, 班级, 考号, 姓名, then the score, the three ranks and the teacher.
    Table stored = Rows(SubjectRankingTable(subjects_[j]));
    // Drops 学校, 班级, 考号 and 姓名.
    for (QStringList& r : stored) r = r.mid(4);
    EXPECT_EQ(Dump(stored), Dump(expected));
    std::vector<qint64> bounds;
    // Bounds in whole marks, half to even: 85% of 150 = 127.5 gives 128, and 35% of 150 = 52.5
    // gives 52.
    for (int c : {100, 85, 60, 35}) bounds.push_back(HalfEven(qint64(c) * full_[size_t(j)], 100));
    EXPECT_EQ(Dump(Rows(SubjectBandTable(subjects_[j]))),
              Dump(BandTable(
                  bounds, [&](const Student& s) { return s.tenths[size_t(j)]; },
                  [&](const Klass& k) { return k.teachers[j]; })));
  }
  const Table perClass = BandTable(
      {350, 300, 250, 200, 100},
      [&](const Student& s) { return Total(s) ? Opt(*Total(s) * 10) : std::nullopt; },
      [](const Klass& k) { return k.head; });
  EXPECT_EQ(Dump(Rows("Zffdfstjb")), Dump(perClass));
  std::map<QString, std::vector<qint64>> schools;
  // Adds the per-class rows into their school: from column 3 on (enrolled, assessed, present, band
  // counts), dropping class and head; the map orders schools by name.
  for (const QStringList& r : perClass) {
    auto& sums = schools[r[0]];
    sums.resize(size_t(r.size() - 3));
    for (int i = 3; i < r.size(); ++i) sums[size_t(i - 3)] += r[i].toLongLong();
  }
  Table perSchool;
  for (const auto& [school, sums] : schools) {
    QStringList row{school};
    for (qint64 v : sums) row << QString::number(v);
    perSchool << row;
  }
  EXPECT_EQ(Dump(Rows("XZffdfstjb")), Dump(perSchool));
  // No step may have shown a message.
  EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join("|").toStdString();
}

// Eight seeds of the same shape: three schools, up to four classes, up to nine students per class.
INSTANTIATE_TEST_SUITE_P(Seeds, ReferenceCheckTest,
                         ::testing::Values(Shape{1, 3, 4, 9, false}, Shape{2, 3, 4, 9, false},
                                           Shape{3, 3, 4, 9, false}, Shape{4, 3, 4, 9, false},
                                           Shape{5, 3, 4, 9, false}, Shape{6, 3, 4, 9, false},
                                           Shape{7, 3, 4, 9, false}, Shape{8, 3, 4, 9, false}));
// Other sizes and shapes: one school, many classes; large classes; few score values (ties).
INSTANTIATE_TEST_SUITE_P(Shapes, ReferenceCheckTest,
                         ::testing::Values(Shape{11, 1, 12, 3, false}, Shape{12, 4, 6, 40, false},
                                           Shape{13, 3, 5, 30, true}, Shape{14, 2, 3, 1, false},
                                           Shape{15, 4, 8, 20, true}));
// The same exams arriving through a workbook with blank cells for absent students.
INSTANTIATE_TEST_SUITE_P(Imported, ReferenceCheckTest,
                         ::testing::Values(Shape{21, 3, 4, 9, false, true},
                                           Shape{22, 2, 5, 20, true, true}));

}  // namespace
}  // namespace kv::test
