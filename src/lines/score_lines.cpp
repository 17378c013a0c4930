/*
 * Counts, for each resolved score line, how many students of the analysed population reach it in
 * total and in each subject, by area, school, class and subject teacher, and builds a table of
 * students within the rank cut-offs. LineExamOf keeps only the students in a known class, with
 * their totals and area ranks. GroupsOf numbers the schools, classes and teachers of that
 * population, and LinesRows and CutoffsTable count over those groups. LinesReady checks before a
 * run that lines exist and resolve; WriteLines resolves them again on the snapshot and stores both
 * tables.
 */
#include "lines/score_lines.h"

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>

#include "analysis/quality.h"
#include "lines/line_settings.h"
#include "store/row_set.h"
#include "store/schema.h"
#include "store/session.h"
#include "store/store.h"
#include "ui/prompter.h"

namespace kv {
namespace {

const QString kTip = QStringLiteral("提示！");
constexpr int kAbsent = INT32_MIN;  // a count or figure that does not apply

Cell Tenths(qint64 v) { return Cell::Real(double(v) / 10.0); }
Cell Hundredths(qint64 v) { return Cell::Real(double(v) / 100.0); }

// n / d × 100 rounded half to even to a hundredth; empty for d = 0.
Cell Rate(qint64 n, qint64 d) {
  // The product goes through __int128 before rounding: 1 of 3 gives 10000 / 3 = 3333.33, which
  // rounds to 3333 and shows as 33.33.
  return d == 0 ? Cell{} : Hundredths(quality::RoundHalfEven(__int128(n) * 10000, d));
}

// The scope groups of the counted students, each in the order of its text columns: schools by
// 学校, classes by 学校 and 班级, a subject's teachers by 学校 and 任课教师. A group is named
// by a class row of it (its first in stored order).
struct Groups {
  std::vector<int> schools, classes;           // a class row of each group
  std::vector<std::vector<int>> teachers;      // per subject
  // Filled with -1 first; only class rows that hold a counted student get a group.
  std::vector<int> schoolOfRow, classOfRow;    // per class row: its group, -1 when unused
  std::vector<std::vector<int>> teacherOfRow;  // per subject, per class row
};

// Numbers the distinct keys of `rows` in the order of `less`; returns the group of each row
// through `groupOf` and a row naming each group.
template <class Less, class Equal>
std::vector<int> Number(std::vector<int> rows, Less less, Equal equal, std::vector<int>& groupOf) {
  // A stable sort of rows already in stored order keeps the earliest row first among equal keys,
  // and that row is the one pushed into `named`.
  std::stable_sort(rows.begin(), rows.end(), less);
  std::vector<int> named;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i == 0 || !equal(rows[i - 1], rows[i])) named.push_back(rows[i]);
    // Each row takes the index of the newest group, so equal keys must be adjacent after sorting.
    groupOf[size_t(rows[i])] = int(named.size()) - 1;
  }
  return named;
}

Groups GroupsOf(const LineExam& exam) {
  const ExamSnapshot& snap = *exam.snap;
  const TextPool& t = snap.texts;
  const size_t rowCount = snap.classes.size();
  // Only class rows holding at least one counted student are grouped, so an empty class produces
  // no rows.
  std::vector<char> used(rowCount, 0);
  for (int row : exam.classRow) used[size_t(row)] = 1;
  std::vector<int> rows;
  for (size_t r = 0; r < rowCount; ++r)
    if (used[r]) rows.push_back(int(r));
  auto cls = [&](int r) -> const SnapshotClass& { return snap.classes[size_t(r)]; };

  Groups g;
  g.schoolOfRow.assign(rowCount, -1);
  g.classOfRow.assign(rowCount, -1);
  g.schools = Number(
      rows, [&](int a, int b) { return t.Compare(cls(a).school, cls(b).school) < 0; },
      [&](int a, int b) { return cls(a).school == cls(b).school; }, g.schoolOfRow);
  g.classes = Number(
      rows,
      [&](int a, int b) {
        // Classes sort by school first and then by class text, so a school's classes stay
        // together.
        if (int c = t.Compare(cls(a).school, cls(b).school)) return c < 0;
        return t.Compare(cls(a).cls, cls(b).cls) < 0;
      },
      [&](int a, int b) { return cls(a).school == cls(b).school && cls(a).cls == cls(b).cls; },
      g.classOfRow);
  // Teachers are grouped per subject within their school, so the same teacher text in two schools
  // makes two groups.
  for (size_t j = 0; j < snap.subjects.size(); ++j) {
    std::vector<int> of(rowCount, -1);
    g.teachers.push_back(Number(
        rows,
        [&](int a, int b) {
          if (int c = t.Compare(cls(a).school, cls(b).school)) return c < 0;
          return t.Compare(cls(a).teachers[j], cls(b).teachers[j]) < 0;
        },
        [&](int a, int b) {
          return cls(a).school == cls(b).school && cls(a).teachers[j] == cls(b).teachers[j];
        },
        of));
    g.teacherOfRow.push_back(std::move(of));
  }
  return g;
}

// Counts of one group for one line.
struct Tally {
  qint64 present = 0, over = 0, both = 0;
};

}  // namespace

std::vector<qint64> LineExam::PresentTotals() const {
  std::vector<qint64> out;
  for (qint64 v : total)
    if (v != kNoValue) out.push_back(v);
  return out;
}

LineExam LineExamOf(const ExamSnapshot& snap) {
  LineExam exam;
  exam.snap = &snap;
  const std::vector<int> classRow = ClassRowOfStudents(snap);
  const std::vector<qint64> totals = StudentTotals(snap);
  // Ranks are computed on the totals of every snapshot student, before the loop below drops those
  // outside a class.
  const std::vector<qint64> ranks = CompetitionRanks(totals, {}, 1);
  for (size_t s = 0; s < classRow.size(); ++s) {
    // A negative class row marks a student outside the class table, and that student is left out
    // of the exam.
    if (classRow[s] < 0) continue;
    exam.students.push_back(s);
    exam.classRow.push_back(classRow[s]);
    exam.total.push_back(totals[s]);
    exam.areaRank.push_back(ranks[s]);
  }
  return exam;
}

void LinesRows(const LineExam& exam, const std::vector<ResolvedLine>& lines,
               const std::function<void(const ResultRow&)>& sink) {
  const ExamSnapshot& snap = *exam.snap;
  const TextPool& t = snap.texts;
  const size_t n = exam.students.size();
  const size_t subjects = snap.subjects.size();
  const Groups g = GroupsOf(exam);
  // Area, schools and classes share one numbering; teachers are numbered per subject.
  const size_t schoolBase = 1, classBase = 1 + g.schools.size(),
               groupCount = classBase + g.classes.size();
  // Each counted student's group ids are worked out once, outside the loop over lines. With 2
  // schools and 5 classes, the school ids are 1–2, the class ids are 3–7 and groupCount is 8.
  std::vector<size_t> schoolOf(n), classOf(n);
  std::vector<std::vector<int>> teacherOf(subjects, std::vector<int>(n));
  for (size_t i = 0; i < n; ++i) {
    const size_t row = size_t(exam.classRow[i]);
    schoolOf[i] = schoolBase + size_t(g.schoolOfRow[row]);
    classOf[i] = classBase + size_t(g.classOfRow[row]);
    for (size_t j = 0; j < subjects; ++j) teacherOf[j][i] = g.teacherOfRow[j][row];
  }
  std::vector<const int32_t*> score(subjects);
  // Score columns are indexed by snapshot student, so `exam.students[i]` maps a counted student to
  // its scores.
  for (size_t j = 0; j < subjects; ++j) score[j] = snap.students.tenths[j].data();

  // Text id 0 becomes an empty cell.
  auto text = [&](int id) { return Cell::Text(id ? t.Utf8(id) : QByteArray("")); };
  const Cell none = Cell::Text(QByteArray(""));
  const Cell totalName = Cell::Text(QByteArrayLiteral("总分"));
  const Cell scopeCells[] = {
      Cell::Text(QByteArrayLiteral("全片")), Cell::Text(QByteArrayLiteral("学校")),
      Cell::Text(QByteArrayLiteral("班级")), Cell::Text(QByteArrayLiteral("教师"))};
  std::vector<Cell> subjectNames;
  for (const SnapshotSubject& subject : snap.subjects)
    subjectNames.push_back(Cell::Text(subject.name.toUtf8()));
  const size_t columnCount = size_t(SxfxbDef().columns.size());
  for (const ResolvedLine& line : lines) {
    const qint64 t0 = line.tenths;
    // Totals are in whole points and the line is in tenths: with t0 = 5205 (520.5), a total of 521
    // (5210) reaches the line and 520 does not.
    auto reaches = [&](size_t i) { return exam.total[i] != kNoValue && exam.total[i] * 10 >= t0; };

    // The students over the line: their mean total and each subject's mean score.
    qint64 over = 0, overTotal = 0;
    std::vector<qint64> overSum(subjects, 0), overCount(subjects, 0);
    for (size_t i = 0; i < n; ++i) {
      if (!reaches(i)) continue;
      ++over;
      overTotal += exam.total[i];
      const size_t s = exam.students[i];
      for (size_t j = 0; j < subjects; ++j) {
        // A missing subject score is left out of that subject's mean only; the student still
        // counts in `over` and `overTotal`.
        if (score[j][s] == kNoScore) continue;
        overSum[j] += score[j][s];
        ++overCount[j];
      }
    }
    // 有效分 in tenths = T0 · (sum_j / count_j) / (total / over), half to even.
    std::vector<qint64> effective(subjects, kAbsent);
    for (size_t j = 0; j < subjects; ++j) {
      // Skipped when nobody over the line has this score, or when the over-line totals sum to 0;
      // the subject then has no 有效分.
      if (overCount[j] == 0 || overTotal == 0) continue;
      // For example, t0 = 5000, over = 2, overTotal = 1100 and overSum = 2400 tenths from 2 scores
      // give 5000·2400·2 / (10·2·1100) = 1090.9, so 1091, which is 109.1.
      effective[j] = quality::RoundHalfEven(__int128(t0) * overSum[j] * over,
                                            __int128(10) * overCount[j] * overTotal);
    }

    std::vector<Tally> totals(groupCount);
    std::vector<std::vector<Tally>> bySubject(subjects, std::vector<Tally>(groupCount));
    std::vector<std::vector<Tally>> byTeacher(subjects);
    std::vector<std::vector<qint64>> teacherOver(subjects);
    for (size_t j = 0; j < subjects; ++j) {
      byTeacher[j].resize(g.teachers[j].size());
      teacherOver[j].assign(g.teachers[j].size(), 0);
    }
    for (size_t i = 0; i < n; ++i) {
      // Index 0 is the area, followed by the student's school id and class id in the shared
      // numbering.
      const size_t ids[3] = {0, schoolOf[i], classOf[i]};
      const bool hasTotal = exam.total[i] != kNoValue;
      const bool up = reaches(i);
      for (size_t id : ids) {
        // Total rows count only students with a total, while the subject rows below count each
        // student who has that subject's score.
        totals[id].present += hasTotal;
        totals[id].over += up;
      }
      const size_t s = exam.students[i];
      for (size_t j = 0; j < subjects; ++j) {
        const int32_t v = score[j][s];
        const int tg = teacherOf[j][i];
        // A teacher's over-line count includes students with no score in the subject, because it
        // is taken before the kNoScore check.
        teacherOver[j][size_t(tg)] += up;
        if (v == kNoScore) continue;
        // A subject without an 有效分 counts nobody as reaching it.
        const bool single = effective[j] != kAbsent && v >= effective[j];
        for (size_t id : ids) {
          Tally& a = bySubject[j][id];
          ++a.present;
          a.over += single;
          a.both += single && up;
        }
        Tally& a = byTeacher[j][size_t(tg)];
        ++a.present;
        a.over += single;
        a.both += single && up;
      }
    }

    // One row buffer, refilled for each row: a large exam has tens of thousands of rows.
    ResultRow buffer(columnCount);
    // Cells 0 and 1 are set once per line and kept in every row of it. The sink receives the same
    // buffer each time, so it must use the row before returning.
    buffer[0] = Cell::Text(line.name.toUtf8());
    buffer[1] = Tenths(t0);
    auto totalRow = [&](int scope, const Cell& school, const Cell& cls, const Cell& head,
                        const Tally& a) {
      buffer[2] = scopeCells[scope];
      buffer[3] = school;
      buffer[4] = cls;
      buffer[5] = head;
      buffer[6] = none;
      buffer[7] = totalName;
      buffer[8] = Tenths(t0);
      buffer[9] = Cell::Of(a.present);
      buffer[10] = Cell::Of(a.over);
      buffer[11] = Rate(a.over, a.present);
      for (size_t c = 12; c < columnCount; ++c) buffer[c] = Cell{};
      sink(buffer);
    };
    auto subjectRow = [&](int scope, size_t j, const Cell& school, const Cell& cls,
                          const Cell& head, const Cell& teacher, const Tally& a, qint64 groupOver) {
      buffer[2] = scopeCells[scope];
      buffer[3] = school;
      buffer[4] = cls;
      buffer[5] = head;
      buffer[6] = teacher;
      buffer[7] = subjectNames[j];
      buffer[9] = Cell::Of(a.present);
      // Without an 有效分, only the present count is kept and every later figure is cleared.
      if (effective[j] == kAbsent) {
        buffer[8] = Cell{};
        for (size_t c = 10; c < columnCount; ++c) buffer[c] = Cell{};
      } else {
        buffer[8] = Tenths(effective[j]);
        buffer[10] = Cell::Of(a.over);
        buffer[11] = Rate(a.over, a.present);
        buffer[12] = Cell::Of(a.both);
        buffer[13] = Rate(a.both, a.over);
        // The base is the group's own over-line students: if 30 of 40 over the line reach the 有效分,
        // this gives 75.00 and the next column gives 10.
        buffer[14] = Rate(a.both, groupOver);
        buffer[15] = Cell::Of(groupOver - a.both);
      }
      sink(buffer);
    };
    auto schoolCell = [&](int row) { return text(snap.classes[size_t(row)].school); };
    auto classCell = [&](int row) { return text(snap.classes[size_t(row)].cls); };
    auto headCell = [&](int row) { return text(snap.classes[size_t(row)].head); };

    // Area rows are written only when someone is counted; with no students, the school and class
    // loops below have no groups to write.
    if (n > 0) {
      totalRow(0, none, none, none, totals[0]);
      for (size_t j = 0; j < subjects; ++j)
        subjectRow(0, j, none, none, none, none, bySubject[j][0], totals[0].over);
    }
    // Order of output: total rows for all schools, then each subject's school rows, then classes
    // in the same way, then teachers per subject.
    for (size_t k = 0; k < g.schools.size(); ++k)
      totalRow(1, schoolCell(g.schools[k]), none, none, totals[schoolBase + k]);
    for (size_t j = 0; j < subjects; ++j) {
      for (size_t k = 0; k < g.schools.size(); ++k)
        subjectRow(1, j, schoolCell(g.schools[k]), none, none, none, bySubject[j][schoolBase + k],
                   totals[schoolBase + k].over);
    }
    for (size_t k = 0; k < g.classes.size(); ++k) {
      const int row = g.classes[k];
      totalRow(2, schoolCell(row), classCell(row), headCell(row), totals[classBase + k]);
    }
    for (size_t j = 0; j < subjects; ++j) {
      for (size_t k = 0; k < g.classes.size(); ++k) {
        const int row = g.classes[k];
        subjectRow(2, j, schoolCell(row), classCell(row), headCell(row),
                   text(snap.classes[size_t(row)].teachers[j]), bySubject[j][classBase + k],
                   totals[classBase + k].over);
      }
    }
    for (size_t j = 0; j < subjects; ++j) {
      for (size_t k = 0; k < g.teachers[j].size(); ++k) {
        const int row = g.teachers[j][k];
        // Teacher rows carry the school and teacher of the group's naming class row, but no class
        // or head teacher.
        subjectRow(3, j, schoolCell(row), none, none, text(snap.classes[size_t(row)].teachers[j]),
                   byTeacher[j][k], teacherOver[j][k]);
      }
    }
  }
}

ResultTable CutoffsTable(const LineExam& exam, const std::vector<qint64>& cutoffs) {
  const ExamSnapshot& snap = *exam.snap;
  const Groups g = GroupsOf(exam);
  const size_t k = cutoffs.size();
  // Per school, then per class: the students with a total, then those within each cut-off.
  std::vector<std::vector<qint64>> counts(g.schools.size() + g.classes.size(),
                                          std::vector<qint64>(k + 1, 0));
  for (size_t i = 0; i < exam.students.size(); ++i) {
    if (exam.total[i] == kNoValue) continue;
    const size_t row = size_t(exam.classRow[i]);
    // Each student adds to its school's counts and to its class's counts, with class entries
    // placed after all schools.
    for (size_t id : {size_t(g.schoolOfRow[row]), g.schools.size() + size_t(g.classOfRow[row])}) {
      std::vector<qint64>& c = counts[id];
      ++c[0];
      const qint64 rank = exam.areaRank[i];
      // Cut-offs count cumulatively, not as bands: with cut-offs 50 and 100, an area rank of 40
      // adds to both and a rank of 73 adds only to the 100 column; a rank of 0 adds to none.
      for (size_t m = 0; m < k; ++m) c[m + 1] += rank > 0 && rank <= cutoffs[m];
    }
  }
  QList<qint64> columns(cutoffs.begin(), cutoffs.end());
  ResultTable out{McdfbDef(columns), {}};
  auto text = [&](int id) { return Cell::Text(id ? snap.texts.Utf8(id) : QByteArray("")); };
  // School rows leave the class cell empty.
  auto add = [&](const char* scope, int row, bool withClass, const std::vector<qint64>& c) {
    const SnapshotClass& cl = snap.classes[size_t(row)];
    ResultRow r{Cell::Text(QByteArray(scope)), text(cl.school),
                withClass ? text(cl.cls) : Cell::Text(QByteArray(""))};
    for (qint64 v : c) r.push_back(Cell::Of(v));
    out.rows.push_back(std::move(r));
  };
  for (size_t s = 0; s < g.schools.size(); ++s) add("学校", g.schools[s], false, counts[s]);
  for (size_t c = 0; c < g.classes.size(); ++c)
    add("班级", g.classes[c], true, counts[g.schools.size() + c]);
  return out;
}

namespace {

std::vector<ResolvedLine> Resolve(const std::vector<LineRule>& rules, const LineExam& exam) {
  const ResolvedLines resolved = ResolveLines(rules, exam.PresentTotals());
  // A line that does not resolve on this snapshot stops the write, with its message raised as a
  // StoreError.
  if (!resolved.problem.isEmpty()) throw StoreError(resolved.problem);
  std::vector<ResolvedLine> lines;
  for (size_t i = 0; i < rules.size(); ++i) lines.push_back({rules[i].name, resolved.tenths[i]});
  return lines;
}

const QString kNoLines = QStringLiteral("没有设置分数线，不能进行上线分析！请先进行上线设置。");

}  // namespace

bool LinesReady(Store& store, Prompter& prompter, bool totalsInRun) {
  const LineSettings settings = LoadLineSettings(store);
  if (settings.lines.empty()) {
    prompter.Ask({kNoLines, Message::Icon::None, Message::Buttons::Ok, {}});
    return false;
  }
  if (!totalsInRun) {
    // Without any total there is nothing to rank: the lines' own check says so below.
    const bool ranked =
        store.TableExists(QStringLiteral("Zfmcb")) &&
        store
                .Scalar(QStringLiteral(
                    "SELECT EXISTS (SELECT 1 FROM Zfmcb WHERE 片名次 IS NOT NULL) OR NOT EXISTS "
                    "(SELECT 1 FROM Zfmcb WHERE 总分 IS NOT NULL)"))
                .toLongLong() != 0;
    if (!ranked) {
      prompter.Inform(QStringLiteral("上线分析要用到学生的总分和片内名次，请先进行“计算个人总分、"
                                     "班级名次、校内名次、片内名次”的统计分析！"),
                      kTip);
      return false;
    }
  }
  // Resolving against the stored scores catches a line set earlier that no longer fits the current
  // totals, before the run starts.
  const ResolvedLines resolved = ResolveLines(settings.lines, CurrentTotals(store));
  if (!resolved.problem.isEmpty()) {
    prompter.Inform(resolved.problem + QStringLiteral("\r\n\r\n请重新进行上线设置。"), kTip);
    return false;
  }
  return true;
}

void WriteLines(Store& store, const ExamSnapshot& snap) {
  const LineSettings settings = LoadLineSettings(store);
  if (settings.lines.empty()) throw StoreError(kNoLines);
  const LineExam exam = LineExamOf(snap);
  const TableDef def = SxfxbDef();
  CreateTable(store, def, false);
  Statement insert(store, InsertSql(def));
  // Each row is bound and inserted as soon as it is produced, because the buffer it arrives in is
  // refilled for the next row.
  LinesRows(exam, Resolve(settings.lines, exam), [&](const ResultRow& row) {
    for (size_t i = 0; i < row.size(); ++i) Bind(insert, int(i + 1), row[i]);
    insert.Run();
  });
  // Without cut-offs the Mcdfb table is dropped, so no table from earlier cut-offs is left behind.
  if (settings.cutoffs.empty())
    store.DropTableIfExists(QStringLiteral("Mcdfb"));
  else
    WriteTable(store, CutoffsTable(exam, settings.cutoffs));
}

std::vector<QStringList> LinesOverview(Store& store) {
  const LineSettings settings = LoadLineSettings(store);
  const QStringList subjects = SubjectNames(LoadSubjects(store));
  std::vector<QStringList> out;
  out.push_back(QStringList{QStringLiteral("档次"), QStringLiteral("设定"),
                            QStringLiteral("分数线"), QStringLiteral("上线人数")} +
                subjects);
  // Before any analysis the figures stay blank, and only the names and settings are shown.
  const bool analysed = store.TableExists(QStringLiteral("Sxfxb"));
  for (const LineRule& rule : settings.lines) {
    QStringList row{rule.name, RuleText(rule)};
    // Holds 分数线 and 上线人数, then one 有效分 per subject, all starting as empty strings.
    QStringList figures(2 + subjects.size());
    if (analysed) {
      auto rs = store.Query(QStringLiteral("SELECT 科目, 分数线, 上线人数, 有效分 FROM Sxfxb "
                                           "WHERE 档次 = ?1 AND 范围 = '全片' ORDER BY rowid"),
                            {rule.name});
      for (int r = 0; r < rs->RecordCount(); ++r) {
        const QString subject = rs->At(r, 0).toString();
        // The 总分 row gives the line and the number of students over it; a subject row gives its
        // 有效分, and a subject not among the current ones is ignored.
        if (subject == QStringLiteral("总分")) {
          figures[0] = rs->Text(r, 1);
          figures[1] = rs->Text(r, 2);
        } else if (const int j = int(subjects.indexOf(subject)); j >= 0) {
          figures[2 + j] = rs->Text(r, 3);
        }
      }
    }
    out.push_back(row + figures);
  }
  return out;
}

}  // namespace kv
