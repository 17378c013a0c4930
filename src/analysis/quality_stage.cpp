#include "analysis/quality_stage.h"

#include <QHash>
#include <cmath>

#include "analysis/quality_settings.h"
#include "store/schema.h"
#include "store/session.h"
#include "store/store.h"

namespace kv {
namespace {

QVariant Value(const quality::Fixed& v, double scale) {
  // units / scale is the double nearest the decimal value, as the store keeps decimals.
  return v ? QVariant(double(*v) / scale) : QVariant();
}

void WriteRows(Store& store, const TableDef& def, const std::vector<QVariantList>& rows) {
  // Only this stage writes these tables, and its tests check their values.
  CreateTable(store, def, false);
  QStringList marks;
  for (int i = 1; i <= def.columns.size(); ++i) marks << QStringLiteral("?%1").arg(i);
  QStringList cols;
  for (const QString& c : def.ColumnNames()) cols << QuoteName(c);
  Statement insert(store, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(QuoteName(def.name), cols.join(QLatin1Char(',')),
                                   marks.join(QLatin1Char(','))));
  for (const QVariantList& row : rows) {
    insert.BindAll(row);
    insert.Step();
    insert.Reset();
  }
}

}  // namespace

QualityExam ReadQualityExam(Store& store) {
  QualityExam q;
  const auto subjects = LoadSubjects(store);
  QStringList scoreCols, teacherCols;
  for (const Subject& s : subjects) {
    q.exam.subjects.push_back(
        {s.name, s.fullMark, int(std::lround(s.excellent)), int(std::lround(s.pass))});
    scoreCols << QuoteName(s.name);
    teacherCols << QuoteName(TeacherColumn(s.name));
  }
  QHash<QPair<QString, QString>, int> classIndex;
  {
    Statement st(store, QStringLiteral("SELECT 学校, 班级%1 FROM Bjxxb ORDER BY rowid")
                            .arg(teacherCols.isEmpty() ? QString()
                                                       : QLatin1Char(',') + teacherCols.join(',')));
    while (st.Step()) {
      quality::Class c{st.Column(0).toString(), st.Column(1).toString(), {}};
      for (int j = 0; j < teacherCols.size(); ++j) c.teachers << st.Column(2 + j).toString();
      // A class listed twice is one class, as its students are.
      const auto key = qMakePair(c.school, c.cls);
      if (st.Column(0).isNull() || st.Column(1).isNull() || classIndex.contains(key)) continue;
      classIndex.insert(key, int(q.exam.classes.size()));
      q.exam.classes.push_back(std::move(c));
    }
  }
  Statement st(store,
               QStringLiteral("SELECT 学校, 班级, 考号, 姓名%1 FROM Fszb ORDER BY rowid")
                   .arg(scoreCols.isEmpty() ? QString() : QLatin1Char(',') + scoreCols.join(',')));
  while (st.Step()) {
    const auto it =
        classIndex.constFind(qMakePair(st.Column(0).toString(), st.Column(1).toString()));
    if (st.Column(0).isNull() || st.Column(1).isNull() || it == classIndex.constEnd()) continue;
    quality::Student student;
    student.classIndex = *it;
    student.tenths.reserve(size_t(scoreCols.size()));
    for (int j = 0; j < scoreCols.size(); ++j) {
      const QVariant v = st.Column(4 + j);
      // Scores are stored with one decimal: ten times the value is a whole number.
      student.tenths.push_back(v.isNull() ? quality::kAbsent
                                          : int(std::llround(v.toDouble() * 10.0)));
    }
    q.exam.students.push_back(std::move(student));
    q.names.push_back({st.Column(0), st.Column(1), st.Column(2), st.Column(3)});
  }
  return q;
}

void AnalyseQuality(Store& store) {
  const QualityExam q = ReadQualityExam(store);
  const quality::Coefficients coefficients = LoadQualityCoefficients(store);
  const std::vector<quality::Row> rows = quality::QualityRows(q.exam, coefficients);
  const std::vector<quality::StudentValues> students = quality::StudentStandardScores(q.exam);

  std::vector<QVariantList> table;
  table.reserve(rows.size());
  for (const quality::Row& r : rows) {
    // Text columns hold empty text where the scope has none.
    auto text = [](const QString& t) { return t.isNull() ? QStringLiteral("") : t; };
    table.push_back({r.scope, text(r.school), text(r.cls), text(r.teacher), r.subject, r.count,
                     Value(r.highest, 10), Value(r.lowest, 10), Value(r.mean, 100),
                     Value(r.deviation, 100), Value(r.median, 100), Value(r.excellentRate, 100),
                     Value(r.goodRate, 100), Value(r.passRate, 100), Value(r.lowRate, 100),
                     Value(r.aboveMean, 100), Value(r.difficulty, 100),
                     Value(r.discrimination, 100)});
  }
  QStringList names;
  for (const auto& s : q.exam.subjects) names << s.name;
  std::vector<QVariantList> perStudent;
  perStudent.reserve(students.size());
  for (size_t i = 0; i < students.size(); ++i) {
    QVariantList row = q.names[i];
    for (size_t j = 0; j < q.exam.subjects.size(); ++j)
      row << Value(students[i].standard[j], 100) << Value(students[i].percentile[j], 10);
    perStudent.push_back(std::move(row));
  }
  Transaction tx(store);
  WriteRows(store, KmzlfxbDef(), table);
  WriteRows(store, XsbzfbDef(names), perStudent);
  tx.Commit();
}

}  // namespace kv
