// The school report: one school against the area, its classes and teachers.
#include "reports/report_content.h"
#include "reports/report_parts.h"
#include "store/row_set.h"

namespace kv {

using namespace report_parts;

// Adds sections in a fixed order: the school against the area, each subject's classes with a score
// chart, the teachers, the class totals, the lines, the borderline counts and progress. It
// finishes with the rules line.
ReportDocument SchoolReport(const ReportSource& source, const QString& school,
                            const ChartRecorder& charts) {
  ReportDocument doc = Start(source, QStringLiteral("学校报告"), school);
  // Set by LinesSection and ProgressSection through their references and then passed to Rules at
  // the end.
  bool usedLines = false, usedProgress = false;
  // A school with no rows in totalRanks gets the no-students notice, and every section still
  // follows.
  if (source.totalRanks.OfSchool(school).empty()) NoStudents(doc);

  doc.Heading(QStringLiteral("一、本校与全片"));
  {
    ReportTable table;
    table.header = {QStringLiteral("科目"),       QStringLiteral("参考人数"),
                    QStringLiteral("本校平均分"), QStringLiteral("全片平均分"),
                    QStringLiteral("本校优秀率"), QStringLiteral("全片优秀率"),
                    QStringLiteral("本校及格率"), QStringLiteral("全片及格率"),
                    QStringLiteral("超均率"),     QStringLiteral("位次")};
    // Every column is right-aligned except the subject name.
    table.alignRight = std::vector<bool>(10, true);
    table.alignRight[0] = false;
    const LoadedTable& x = source.schoolRates;
    const LoadedTable& p = source.area;
    for (const Subject& s : source.subjects) {
      // r is the school's row for this subject and a is the area's row for it.
      const int r = Find(x, x.OfSchool(school), QStringLiteral("科目"), s.name);
      const int a = Find(p, AllRows(p), QStringLiteral("科目"), s.name);
      // A subject the school has no row for is dropped, while a missing area row only blanks the
      // three area cells.
      if (r < 0) continue;
      table.rows.push_back({s.name, x.Text(r, QStringLiteral("参考人数")),
                            x.Text(r, QStringLiteral("平均分")),
                            a < 0 ? QString() : p.Text(a, QStringLiteral("平均分")),
                            x.Text(r, QStringLiteral("优秀率")),
                            a < 0 ? QString() : p.Text(a, QStringLiteral("优秀率")),
                            x.Text(r, QStringLiteral("及格率")),
                            a < 0 ? QString() : p.Text(a, QStringLiteral("及格率")),
                            QualityText(source, QStringLiteral("学校"), school, {}, {}, s.name,
                                        QStringLiteral("超均率")),
                            x.Text(r, QStringLiteral("平均分排名"))});
    }
    table.caption = QStringLiteral("各科两率一分（位次为本校平均分在各校中的名次）");
    doc.Table(table);
  }

  doc.Heading(QStringLiteral("二、各科班级"));
  // i indexes both subjects and subjectRanks, so the two must stay parallel.
  for (size_t i = 0; i < source.subjects.size(); ++i) {
    const QString subject = source.subjects[i].name;
    const LoadedTable& b = source.classRates;
    // These are this school's class rows for the subject; a subject with none gets neither a
    // subheading nor a table nor a chart.
    const std::vector<int> rows = WithValue(b, b.OfSchool(school), QStringLiteral("科目"), subject);
    if (rows.empty()) continue;
    doc.Subheading(subject);
    // positions is read by k, one entry for each of rows, in the same order.
    const QStringList positions = Positions(b, rows);
    ReportTable table;
    table.header = {
        QStringLiteral("班级"),   QStringLiteral("任课教师"), QStringLiteral("参考人数"),
        QStringLiteral("平均分"), QStringLiteral("优秀率"),   QStringLiteral("及格率"),
        QStringLiteral("良好率"), QStringLiteral("低分率"),   QStringLiteral("标准差"),
        QStringLiteral("超均率"), QStringLiteral("校内位次")};
    table.alignRight = std::vector<bool>(11, true);
    // Class and teacher are text and stay left-aligned.
    table.alignRight[0] = table.alignRight[1] = false;
    for (size_t k = 0; k < rows.size(); ++k) {
      const int r = rows[k];
      const QString cls = b.Text(r, QStringLiteral("班级"));
      QStringList cells =
          RowTexts(b, r,
                   {QStringLiteral("班级"), QStringLiteral("任课教师"), QStringLiteral("参考人数"),
                    QStringLiteral("平均分"), QStringLiteral("优秀率"), QStringLiteral("及格率")});
      // These four columns are worked out by QualityText at class scope and are not read from
      // classRates.
      for (const QString& column : {QStringLiteral("良好率"), QStringLiteral("低分率"),
                                    QStringLiteral("标准差"), QStringLiteral("超均率")}) {
        cells << QualityText(source, QStringLiteral("班级"), school, cls, {}, subject, column);
      }
      cells << positions[int(k)];
      table.rows.push_back(cells);
    }
    table.caption = QStringLiteral("%1 各班成绩").arg(subject);
    doc.Table(table);
    // The 学校 column is looked up once, outside the filter, which then keeps only this school's
    // students for the chart.
    const int schoolC = source.subjectRanks[i].Column(QStringLiteral("学校"));
    AddChart(doc, charts, ChartContent(Distribution(source, int(i), school, [&](int r) {
               return source.subjectRanks[i].rows->At(r, schoolC).toString() == school;
             })));
  }

  doc.Heading(QStringLiteral("三、任课教师"));
  {
    const LoadedTable& j = source.teacherRates;
    // Source columns come first and shown headers second, so 班级 prints as 任教班级.
    ReportTable table =
        TableOf(j, j.OfSchool(school),
                {QStringLiteral("科目"), QStringLiteral("任课教师"), QStringLiteral("班级"),
                 QStringLiteral("参考人数"), QStringLiteral("平均分"), QStringLiteral("优秀率"),
                 QStringLiteral("及格率"), QStringLiteral("平均分排名")},
                {QStringLiteral("科目"), QStringLiteral("任课教师"), QStringLiteral("任教班级"),
                 QStringLiteral("参考人数"), QStringLiteral("平均分"), QStringLiteral("优秀率"),
                 QStringLiteral("及格率"), QStringLiteral("平均分排名")});
    table.caption = QStringLiteral("教师两率一分");
    doc.Table(table);
  }

  doc.Heading(QStringLiteral("四、班级总分"));
  // Unlike the bands table below, a missing totals table leaves no note.
  if (source.classTotals.Present()) {
    ReportTable t = TableOf(source.classTotals, source.classTotals.OfSchool(school),
                            source.classTotals.rows->Columns());
    t.caption = QStringLiteral("班总分平均分");
    doc.Table(t);
  }
  if (source.classBands.Present()) {
    ReportTable t = TableOf(source.classBands, source.classBands.OfSchool(school),
                            source.classBands.rows->Columns());
    t.caption = QStringLiteral("班总分分数段人数");
    doc.Table(t);
  } else {
    doc.Note(QStringLiteral(
        "（未设置总分分段：在“分段设置”中设置总分分段并进行分析后，本节列出各班分数段人数。）"));
  }

  LinesSection(doc, source, QStringLiteral("班级"), school, usedLines);

  doc.Heading(QStringLiteral("临界生人数"));
  {
    ReportTable table;
    table.header << QStringLiteral("班级");
    for (const Subject& s : source.subjects) table.header << s.name;
    table.alignRight.assign(size_t(table.header.size()), true);
    table.alignRight[0] = false;
    // A school with no entry in classes gets a table with only its header.
    for (const QString& cls : source.classes.value(school)) {
      QStringList cells{cls};
      for (size_t i = 0; i < source.subjects.size(); ++i) {
        // The first count is the excellent borderline and the second the pass borderline: 3 and 5
        // students print as "3/5".
        cells << QStringLiteral("%1/%2")
                     .arg(source.borderline[i].first.OfClass(school, cls).size())
                     .arg(source.borderline[i].second.OfClass(school, cls).size());
      }
      table.rows.push_back(cells);
    }
    table.caption = QStringLiteral("各班临界生人数（优秀临界/及格临界）");
    doc.Table(table);
  }
  // Progress is shown at class and teacher scope for this school.
  ProgressSection(doc, source, {QStringLiteral("班级"), QStringLiteral("教师")}, school,
                  usedProgress);
  doc.rulesLine = Rules(source, usedLines, usedProgress);
  return doc;
}

}  // namespace kv
