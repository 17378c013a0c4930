/*
 * Builds one trend series for a school, class or student across the archived exams and the current
 * one. ReadTrend lists the exams, sorts them by date and reads a snapshot of each. TrendValue
 * gives that exam's number, or nothing where the subject, the student or the group has no result.
 */
#include <algorithm>

#include "charts/chart_data.h"
#include "history/exam_archive.h"
#include "store/store.h"

namespace kv {
namespace {

const QString kTotal = QStringLiteral("总分");

// The value of one exam: the group's 超均率 or the student's T分; nullopt where it has none.
std::optional<double> TrendValue(const ExamSnapshot& snap, const ChartRequest& r,
                                 const QString& subject) {
  // -1 selects the total; otherwise the column is the subject's position among the snapshot's
  // subjects.
  int column = -1;
  if (subject != kTotal) {
    const auto it = std::find_if(snap.subjects.begin(), snap.subjects.end(),
                                 [&](const SnapshotSubject& s) { return s.name == subject; });
    if (it == snap.subjects.end()) return std::nullopt;
    column = int(it - snap.subjects.begin());
  }
  const std::vector<qint64> values = PopulationValues(snap, column);
  const SnapshotStudents& st = snap.students;
  const TextPool& t = snap.texts;
  if (!r.student.isEmpty()) {
    // A repeated 考号 names nobody.
    const QByteArray number = r.student.toUtf8();
    qint64 found = -1;
    for (size_t s = 0; s < st.size(); ++s) {
      // found starts at -1, takes the first match's index and becomes -2 on any second match;
      // matches at 3 and 7 leave -2.
      if (st.examNo[s] && t.Utf8(st.examNo[s]) == number) found = found < 0 ? qint64(s) : -2;
    }
    if (found < 0) return std::nullopt;
    const qint64 v = TScores(values)[size_t(found)];
    if (v == kNoValue) return std::nullopt;
    // T scores are kept in tenths: 523 gives 52.3.
    return double(v) / 10.0;
  }
  const QByteArray school = r.school.toUtf8(), cls = r.className.toUtf8();
  std::vector<char> in(st.size(), 0);
  for (size_t s = 0; s < st.size(); ++s) {
    // A student must have a school text equal to the request's; the class is compared only when
    // one is requested.
    in[s] = st.school[s] && t.Utf8(st.school[s]) == school &&
            (cls.isEmpty() || (st.cls[s] && t.Utf8(st.cls[s]) == cls));
  }
  const std::optional<qint64> above = AboveMean(values, in);
  if (!above) return std::nullopt;
  // Kept in hundredths: 1234 gives 12.34.
  return double(*above) / 100.0;
}

}  // namespace

TrendData ReadTrend(Store& store, const ChartRequest& r) {
  if (r.student.isEmpty() && r.school.isEmpty())
    throw ChartError(QStringLiteral("请选择一所学校、一个班级或一名学生（考号）！"));
  TrendData d;
  d.student = !r.student.isEmpty();
  d.subject = r.subject.isEmpty() ? kTotal : r.subject;
  d.scope = d.student ? QStringLiteral("考号 %1").arg(r.student)
                      : (r.className.isEmpty() ? r.school : r.school + r.className);
  struct Exam {
    QString name, date;
    qint64 id;  // 0: the current exam
  };
  std::vector<Exam> exams;
  for (const ArchivedExam& a : ListArchives(store)) exams.push_back({a.name, a.date, a.id});
  const ExamTitle current = CurrentExamTitle(store);
  // The current exam, unless it is itself one of the archives (saved and not changed since).
  const bool archived = std::any_of(exams.begin(), exams.end(),
                                    [&](const Exam& e) { return e.name == current.name; });
  // The current exam gets id 0 and an ISO date text, so it is read from the live data and compared
  // as a string with the archive dates.
  if (!archived) exams.push_back({current.name, current.date.toString(Qt::ISODate), 0});
  // Stable, so exams with the same date keep the archives' listed order, with the current exam
  // last.
  std::stable_sort(exams.begin(), exams.end(),
                   [](const Exam& a, const Exam& b) { return a.date < b.date; });
  for (const Exam& e : exams) {
    const ExamSnapshot snap =
        ReadExamSnapshot(store, e.id ? SnapshotSource::Archived(e.id) : SnapshotSource::Current());
    d.points.push_back({e.name, e.date, TrendValue(snap, r, d.subject)});
  }
  // Exams without a value stay as empty points; only a series with no value at all is refused.
  if (std::none_of(d.points.begin(), d.points.end(),
                   [](const TrendPoint& p) { return p.value.has_value(); }))
    throw ChartError(
        QStringLiteral("所选的学校、班级或学生在各次考试中都没有“%1”的成绩！").arg(d.subject));
  return d;
}

}  // namespace kv
