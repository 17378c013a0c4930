/*
 * Turns an exam snapshot into the quality analysis's input and computes the per-scope figures and
 * the per-student standard scores. These are written to Kmzlfxb and Xsbzfb. QualityExamOf keeps
 * only students that have a class row and records each one's snapshot index. WriteQuality uses
 * those indices to bind the student's own columns next to the computed values. ComputeQuality
 * reads only the snapshot; the writers need the store. AnalyseQuality reads first, then writes and
 * drops replaced tables inside one transaction.
 */
#include "analysis/quality_stage.h"

#include "analysis/analysis_engine.h"
#include "analysis/quality_settings.h"
#include "store/schema.h"
#include "store/store.h"

namespace kv {
namespace {

// Lines are whole points; a stored line with a half rounds away from zero.
int WholeLine(qint64 tenths) {
  // Tenths are turned into whole points: 605 gives (605+5)/10 = 61, 604 gives 60, and -605 gives
  // -61.
  return int(tenths >= 0 ? (tenths + 5) / 10 : -((-tenths + 5) / 10));
}

// units / scale is the double nearest the decimal value, as the store keeps decimals.
Cell Value(const quality::Fixed& v, double scale) {
  // An empty Fixed becomes a null cell. The scale is 10 for values kept in tenths and 100 for
  // those in hundredths.
  return v ? Cell::Real(double(*v) / scale) : Cell{};
}

void BindValue(Statement& st, int index, int32_t v, double scale) {
  // The kNone sentinel is stored as NULL instead of a number.
  if (v != quality::StandardScoreColumns::kNone)
    st.BindReal(index, double(v) / scale);
  else
    st.BindNull(index);
}

}  // namespace

QualityExam QualityExamOf(const ExamSnapshot& snap) {
  QualityExam q;
  const TextPool& t = snap.texts;
  for (const SnapshotSubject& s : snap.subjects)
    q.exam.subjects.push_back(
        {s.name, s.fullMark, WholeLine(s.excellentTenths), WholeLine(s.passTenths)});
  // Every class row is listed; a student belongs to the first row of its class, so a row listed
  // again has no students and forms no group.
  for (const SnapshotClass& c : snap.classes) {
    // The teachers list starts empty and is filled on the next line, in the class's stored teacher
    // order.
    quality::Class cl{t.Text(c.school), t.Text(c.cls), {}};
    for (int id : c.teachers) cl.teachers << t.Text(id);
    q.exam.classes.push_back(std::move(cl));
  }
  // classRow gives each student's index into snap.classes, or a negative value when there is none.
  // Such students are skipped, so q.exam.students and q.students stay parallel.
  const std::vector<int> classRow = ClassRowOfStudents(snap);
  const size_t subjects = snap.subjects.size();
  for (size_t s = 0; s < snap.students.size(); ++s) {
    if (classRow[s] < 0) continue;
    quality::Student student;
    student.classIndex = classRow[s];
    student.tenths.resize(subjects);
    for (size_t j = 0; j < subjects; ++j) {
      const int32_t v = snap.students.tenths[j][s];
      // The snapshot's kNoScore is translated into the analysis's own kAbsent marker.
      student.tenths[j] = v == kNoScore ? quality::kAbsent : v;
    }
    q.exam.students.push_back(std::move(student));
    q.students.push_back(s);
  }
  return q;
}

QualityResults ComputeQuality(const ExamSnapshot& snap, const quality::Coefficients& coefficients) {
  QualityResults r;
  QualityExam q = QualityExamOf(snap);
  r.rows = quality::QualityRows(q.exam, coefficients);
  r.values = quality::StudentStandardScoreColumns(q.exam);
  r.students = std::move(q.students);
  return r;
}

void WriteQuality(Store& store, const ExamSnapshot& snap) {
  // The coefficients are read from the store at write time, not taken from the caller.
  WriteQuality(store, snap, ComputeQuality(snap, LoadQualityCoefficients(store)));
}

void WriteQuality(Store& store, const ExamSnapshot& snap, const QualityResults& results) {
  ResultTable table{KmzlfxbDef(), {}};
  for (const quality::Row& r : results.rows) {
    // Text columns hold empty text where the scope has none.
    auto text = [](const QString& s) { return Cell::Text(s.toUtf8()); };
    // Cells follow KmzlfxbDef's column order. Highest and lowest are in tenths (scale 10); the
    // mean and the later figures are in hundredths (scale 100).
    table.rows.push_back({text(r.scope), text(r.school), text(r.cls), text(r.teacher),
                          text(r.subject), Cell::Of(qint64(r.count)), Value(r.highest, 10),
                          Value(r.lowest, 10), Value(r.mean, 100), Value(r.deviation, 100),
                          Value(r.median, 100), Value(r.excellentRate, 100), Value(r.goodRate, 100),
                          Value(r.passRate, 100), Value(r.lowRate, 100), Value(r.aboveMean, 100),
                          Value(r.difficulty, 100), Value(r.discrimination, 100)});
  }
  WriteTable(store, table);

  QStringList names;
  for (const SnapshotSubject& s : snap.subjects) names << s.name;
  const TableDef def = XsbzfbDef(names);
  // The column set depends on the subject names, so the table is rebuilt for the current subjects.
  CreateResultTable(store, def);
  const size_t subjects = size_t(names.size());
  Statement ins(store, InsertSql(def));
  for (size_t i = 0; i < results.students.size(); ++i) {
    const size_t s = results.students[i];
    BindStudent(ins, snap, s);
    for (size_t j = 0; j < subjects; ++j) {
      // values is laid out per subject, one entry per kept student, so subject j of the i-th kept
      // student sits at j*students+i. With 3 students, subject 1 of student 2 is at 5.
      const size_t at = j * results.values.students + i;
      // From parameter 5 on, each subject takes two parameters: the standard score (hundredths) at
      // 5+2j and the percentile (tenths) at 6+2j.
      BindValue(ins, int(5 + 2 * j), results.values.standard[at], 100);
      BindValue(ins, int(6 + 2 * j), results.values.percentile[at], 10);
    }
    ins.Run();
  }
}

void AnalyseQuality(Store& store) {
  const ExamSnapshot snap = ReadExamSnapshot(store);
  // The snapshot is read before the transaction begins; the writes and DropReplacedTables commit
  // together.
  Transaction tx(store);
  WriteQuality(store, snap);
  DropReplacedTables(store);
  tx.Commit();
}

}  // namespace kv
