// The report cards: each student's scores, ranks or grades, two cards a page.
#include <QHash>
#include <cmath>

#include "reports/report_content.h"
#include "reports/report_parts.h"
#include "store/row_set.h"

namespace kv {

using namespace report_parts;

// Builds one report card per student of the class, in the total-ranking table's order. Each card
// has a row per subject holding the score, then either three ranks or a grade, the class and area
// averages, and the T-score change when the progress table is loaded. A final row covers the total
// score. Each student's rows in the subject-ranking and progress tables are found through hashes
// keyed by 考号, built once before the cards. Each card heads with the school, class, number, name
// and exam line.
ReportDocument ReportCards(const ReportSource& source, const QString& school, const QString& cls,
                           bool showRanks) {
  ReportDocument doc =
      Start(source, QStringLiteral("学生成绩单"), school + QStringLiteral(" ") + cls);
  const LoadedTable& z = source.totalRanks;
  // A reference into the table's class index, empty when the class has no rows. NoStudents then
  // adds a notice and no cards follow.
  const std::vector<int>& students = z.OfClass(school, cls);
  if (students.empty()) NoStudents(doc);
  const LoadedTable& b = source.classRates;
  const LoadedTable& p = source.area;
  const LoadedTable& progress = source.progressStudents;
  const bool withProgress = progress.Present();

  // Each student's rows of the subject ranking tables and of the progress table, found by 考号.
  auto byNumber = [&](const LoadedTable& t) {
    QHash<QString, int> found;
    const int c = t.Column(QStringLiteral("考号"));
    for (int r : t.OfClass(school, cls)) {
      const QString key = t.rows->At(r, c).toString();
      // If a 考号 appears twice, its first row is kept.
      if (!found.contains(key)) found.insert(key, r);
    }
    return found;
  };
  std::vector<QHash<QString, int>> rankRows;
  // Indexed by subject position, since subjectRanks is filled in subject order.
  for (const LoadedTable& t : source.subjectRanks) rankRows.push_back(byNumber(t));
  QHash<QString, std::vector<int>> progressRows;
  if (withProgress) {
    const int c = progress.Column(QStringLiteral("考号"));
    // All of a student's progress rows are kept, one per subject plus one for 总分, and progressOf
    // picks among them.
    for (int r : progress.OfClass(school, cls))
      progressRows[progress.rows->At(r, c).toString()].push_back(r);
  }

  for (int s : students) {
    const QString number = z.Text(s, QStringLiteral("考号"));
    ReportTable table;
    table.header = {QStringLiteral("科目"), QStringLiteral("分数")};
    if (showRanks) {
      table.header << QStringLiteral("班名次") << QStringLiteral("校名次")
                   << QStringLiteral("片名次");
    } else {
      table.header << QStringLiteral("等级");
    }
    table.header << QStringLiteral("班平均分") << QStringLiteral("全片平均分");
    if (withProgress) table.header << QStringLiteral("T分变化");
    table.alignRight.assign(size_t(table.header.size()), true);
    table.alignRight[0] = false;
    // Without ranks, column 2 holds the grade text, which aligns left.
    if (!showRanks) table.alignRight[2] = false;
    // Searches the student's progress rows for the subject and returns its T分变化, or empty when
    // none matches.
    auto progressOf = [&](const QString& subject) {
      for (int r : progressRows.value(number)) {
        if (progress.Text(r, QStringLiteral("科目")) == subject)
          return progress.Text(r, QStringLiteral("T分变化"));
      }
      return QString();
    };
    for (size_t i = 0; i < source.subjects.size(); ++i) {
      const Subject& subject = source.subjects[i];
      QStringList cells{subject.name, z.Text(s, subject.name)};
      const LoadedTable& ranks = source.subjectRanks[i];
      // -1 when the student is missing from that subject's ranking, which leaves the three rank
      // cells empty.
      const int rr = rankRows[i].value(number, -1);
      if (showRanks) {
        cells << (rr < 0 ? QString() : ranks.Text(rr, QStringLiteral("班名次")))
              << (rr < 0 ? QString() : ranks.Text(rr, QStringLiteral("校名次")))
              << (rr < 0 ? QString() : ranks.Text(rr, QStringLiteral("片名次")));
      } else {
        // The score is rounded to tenths before grading; 89.95 becomes 900 tenths and is graded as
        // 90.0.
        const QVariant v = z.rows->At(s, z.Column(subject.name));
        cells << (v.isNull() ? QString()
                             : GradeOf(subject, source.coefficients,
                                       int(std::llround(v.toDouble() * 10))));
      }
      // Class and area averages are the same on every card of the class; they are looked up again
      // for each student.
      const int br = Find(b, b.OfClass(school, cls), QStringLiteral("科目"), subject.name);
      const int pr = Find(p, AllRows(p), QStringLiteral("科目"), subject.name);
      cells << (br < 0 ? QString() : b.Text(br, QStringLiteral("平均分")))
            << (pr < 0 ? QString() : p.Text(pr, QStringLiteral("平均分")));
      if (withProgress) cells << progressOf(subject.name);
      table.rows.push_back(cells);
    }
    QStringList total{QStringLiteral("总分"), z.Text(s, QStringLiteral("总分"))};
    if (showRanks) {
      total << z.Text(s, QStringLiteral("班名次")) << z.Text(s, QStringLiteral("校名次"))
            << z.Text(s, QStringLiteral("片名次"));
    } else {
      // The total row has no grade, so one empty cell fills the grade column.
      total << QString();
    }
    // Finds the class's total-score average by matching 班级 among its own rows; the area average
    // cell of this row stays empty.
    const int cr = Find(source.classTotals, source.classTotals.OfClass(school, cls),
                        QStringLiteral("班级"), cls);
    total << (cr < 0 ? QString() : source.classTotals.Text(cr, QStringLiteral("总分平均分")))
          << QString();
    if (withProgress) total << progressOf(QStringLiteral("总分"));
    table.rows.push_back(total);
    doc.Card(QStringLiteral("学生成绩单"),
             {QStringLiteral("%1　%2　考号：%3　姓名：%4")
                  .arg(school, cls, number, z.Text(s, QStringLiteral("姓名"))),
              doc.examLine},
             table);
  }
  // Report cards never show score lines, so only the progress flag can add a rules sentence.
  doc.rulesLine = Rules(source, false, withProgress);
  return doc;
}

}  // namespace kv
