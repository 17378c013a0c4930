// The class report: one class, its students, borderline students and progress.
#include <algorithm>

#include "query/data_query.h"
#include "reports/report_content.h"
#include "reports/report_parts.h"
#include "store/row_set.h"
#include "store/schema.h"

namespace kv {

using namespace report_parts;

// Builds the class report for one school and class as a sequence of headed sections. The first
// compares each subject's class figures with the school and the area. The second lists the
// students by class rank, with standard scores when that table is loaded. The third lists
// borderline students per subject, the fourth lists students just below each area-wide total-score
// line, and the last lists the largest total-score progress and regress. The line and progress
// sections write a note instead when their table is absent, and record whether they used data so
// the closing rules line can mention them.
ReportDocument ClassReport(const ReportSource& source, const QString& school, const QString& cls) {
  ReportDocument doc =
      Start(source, QStringLiteral("班级报告"), school + QStringLiteral(" ") + cls);
  // Passed to Rules at the end, so the rules line names lines and progress only when those
  // sections actually used their tables.
  bool usedLines = false, usedProgress = false;
  const LoadedTable& z = source.totalRanks;
  // Only adds a notice paragraph; the sections below are still built and simply come out empty.
  if (z.OfClass(school, cls).empty()) NoStudents(doc);

  doc.Heading(QStringLiteral("一、本班与本校、全片"));
  {
    ReportTable table;
    table.header = {QStringLiteral("科目"),       QStringLiteral("任课教师"),
                    QStringLiteral("本班平均分"), QStringLiteral("本校平均分"),
                    QStringLiteral("全片平均分"), QStringLiteral("本班优秀率"),
                    QStringLiteral("全片优秀率"), QStringLiteral("本班及格率"),
                    QStringLiteral("全片及格率"), QStringLiteral("超均率")};
    table.alignRight = std::vector<bool>(10, true);
    // Subject and teacher are text, so only the eight figure columns align right.
    table.alignRight[0] = table.alignRight[1] = false;
    const LoadedTable& b = source.classRates;
    const LoadedTable& x = source.schoolRates;
    const LoadedTable& p = source.area;
    for (const Subject& s : source.subjects) {
      const int r = Find(b, b.OfClass(school, cls), QStringLiteral("科目"), s.name);
      // A subject without a class rate row is left out; missing school or area rows only blank
      // their cells.
      if (r < 0) continue;
      const int xr = Find(x, x.OfSchool(school), QStringLiteral("科目"), s.name);
      // The area table has no per-school split, so every row is searched for the subject.
      const int pr = Find(p, AllRows(p), QStringLiteral("科目"), s.name);
      table.rows.push_back({s.name, b.Text(r, QStringLiteral("任课教师")),
                            b.Text(r, QStringLiteral("平均分")),
                            xr < 0 ? QString() : x.Text(xr, QStringLiteral("平均分")),
                            pr < 0 ? QString() : p.Text(pr, QStringLiteral("平均分")),
                            b.Text(r, QStringLiteral("优秀率")),
                            pr < 0 ? QString() : p.Text(pr, QStringLiteral("优秀率")),
                            b.Text(r, QStringLiteral("及格率")),
                            pr < 0 ? QString() : p.Text(pr, QStringLiteral("及格率")),
                            QualityText(source, QStringLiteral("班级"), school, cls, {}, s.name,
                                        QStringLiteral("超均率"))});
    }
    table.caption = QStringLiteral("各科成绩");
    doc.Table(table);
  }

  doc.Heading(QStringLiteral("二、学生成绩（按总分由高到低）"));
  {
    std::vector<int> rows = z.OfClass(school, cls);
    const int rankC = z.Column(QStringLiteral("班名次"));
    // Ranked students come first in ascending rank, and unranked ones last. Nulls compare equal,
    // so stable_sort keeps their OfClass order; ranks 3, null, 1 come out as 1, 3, null.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
      const QVariant ra = z.rows->At(a, rankC), rb = z.rows->At(b, rankC);
      if (ra.isNull() != rb.isNull()) return rb.isNull();
      return !ra.isNull() && ra.toLongLong() < rb.toLongLong();
    });
    QStringList columns{QStringLiteral("考号"), QStringLiteral("姓名")};
    for (const Subject& s : source.subjects) columns << s.name;
    columns << QStringLiteral("总分") << QStringLiteral("班名次") << QStringLiteral("校名次")
            << QStringLiteral("片名次");
    ReportTable table = TableOf(z, rows, columns);
    table.caption = QStringLiteral("学生成绩与总分名次");
    doc.Table(table);
    // The stored column names from StandardScoreColumn are read, but the headers show plain
    // subject names.
    if (source.standardScores.Present()) {
      const LoadedTable& s = source.standardScores;
      QStringList sc{QStringLiteral("考号"), QStringLiteral("姓名")};
      QStringList headers = sc;
      for (const Subject& subject : source.subjects) {
        sc << StandardScoreColumn(subject.name);
        headers << subject.name;
      }
      ReportTable st = TableOf(s, s.OfClass(school, cls), sc, headers);
      st.caption = QStringLiteral("各科标准分");
      doc.Table(st);
    }
  }

  doc.Heading(QStringLiteral("三、临界生"));
  {
    ReportTable table;
    table.header = {QStringLiteral("科目"), QStringLiteral("分数线"), QStringLiteral("考号"),
                    QStringLiteral("姓名"), QStringLiteral("分数"),   QStringLiteral("差距")};
    table.alignRight = {false, true, false, false, true, true};
    for (size_t i = 0; i < source.subjects.size(); ++i) {
      const QString name = source.subjects[i].name;
      // Each subject has a pair of borderline lists, built in ReportSource from the first and
      // second BorderlineLines entries. The index i lines up with subjects because both vectors
      // are filled in the same loop.
      for (const LoadedTable* t : {&source.borderline[i].first, &source.borderline[i].second}) {
        for (int r : t->OfClass(school, cls)) {
          const QStringList& cols = t->rows->Columns();
          // The query result's fifth and sixth columns are read by position and shown under 分数 and
          // 分数线. The first two characters of the sixth column's header are appended to the subject
          // name to label the row.
          table.rows.push_back({name + cols.value(5).left(2), t->rows->Text(r, 5),
                                t->Text(r, QStringLiteral("考号")),
                                t->Text(r, QStringLiteral("姓名")), t->rows->Text(r, 4),
                                t->Text(r, QStringLiteral("差距"))});
        }
      }
    }
    // With no borderline student at all, a sentence replaces the table.
    if (table.rows.empty()) {
      doc.Paragraph(
          QStringLiteral("本班没有低于优秀线或及格线%1分以内的学生。").arg(kDefaultMargin));
    } else {
      table.caption = QStringLiteral("低于优秀线、及格线%1分以内的学生").arg(kDefaultMargin);
      doc.Table(table);
    }
  }

  doc.Heading(QStringLiteral("上线情况"));
  if (!source.lines.Present()) {
    doc.Note(kNoLines);
  } else {
    usedLines = true;
    const LoadedTable& l = source.lines;
    // Only area-wide lines on 总分 are used, so each 档次 line is tested against this class's totals.
    std::vector<int> rows =
        WithValue(l, AllRows(l), QStringLiteral("范围"), QStringLiteral("全片"));
    rows = WithValue(l, rows, QStringLiteral("科目"), QStringLiteral("总分"));
    ReportTable table;
    table.header = {QStringLiteral("档次"), QStringLiteral("分数线"), QStringLiteral("考号"),
                    QStringLiteral("姓名"), QStringLiteral("总分"),   QStringLiteral("差距")};
    table.alignRight = {false, true, false, false, true, true};
    const int totalC = z.Column(QStringLiteral("总分"));
    for (int r : rows) {
      const double line = l.rows->At(r, l.Column(QStringLiteral("分数线"))).toDouble();
      for (int s : z.OfClass(school, cls)) {
        const QVariant total = z.rows->At(s, totalC);
        // Students without a total cannot be measured against a line and are skipped.
        if (total.isNull()) continue;
        const double gap = line - total.toDouble();
        // Only students strictly below the line by at most 10 are listed. With a line of 500, a
        // total of 492 gives gap 8.0 and is listed; 500 gives 0 and 489 gives 11, so neither is.
        if (gap > 0 && gap <= 10) {
          table.rows.push_back(
              {l.Text(r, QStringLiteral("档次")), l.Text(r, QStringLiteral("分数线")),
               z.Text(s, QStringLiteral("考号")), z.Text(s, QStringLiteral("姓名")),
               z.Text(s, QStringLiteral("总分")), QString::number(gap, 'f', 1)});
        }
      }
    }
    table.caption = QStringLiteral("总分低于各档分数线10分以内的学生");
    if (table.rows.empty()) {
      doc.Paragraph(QStringLiteral("本班没有总分低于分数线10分以内的学生。"));
    } else {
      doc.Table(table);
    }
  }

  doc.Heading(QStringLiteral("进退步"));
  if (!source.progressStudents.Present()) {
    doc.Note(kNoProgress);
  } else {
    usedProgress = true;
    const LoadedTable& t = source.progressStudents;
    std::vector<int> rows =
        WithValue(t, t.OfClass(school, cls), QStringLiteral("科目"), QStringLiteral("总分"));
    const int change = t.Column(QStringLiteral("T分变化"));
    // Rows without a T-score change would sort arbitrarily, so they are dropped first.
    rows = Where(rows, [&](int r) { return !t.rows->At(r, change).isNull(); });
    // Sorts largest gain first; stable, so equal changes keep their table order.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
      return t.rows->At(a, change).toDouble() > t.rows->At(b, change).toDouble();
    });
    const QStringList columns{QStringLiteral("考号"),     QStringLiteral("姓名"),
                              QStringLiteral("前次名次"), QStringLiteral("本次名次"),
                              QStringLiteral("名次变化"), QStringLiteral("前次T分"),
                              QStringLiteral("本次T分"),  QStringLiteral("T分变化")};
    // Each list holds at most 10 students. With 15 rows, the top list is rows 0–9 and the bottom
    // list is rows 14 down to 5, so the biggest drop comes first. With fewer than 20 rows the two
    // lists share students.
    const size_t n = std::min<size_t>(10, rows.size());
    ReportTable up = TableOf(t, std::vector<int>(rows.begin(), rows.begin() + long(n)), columns);
    up.caption = QStringLiteral("总分进步最大的学生");
    doc.Table(up);
    std::vector<int> down(rows.rbegin(), rows.rbegin() + long(n));
    ReportTable back = TableOf(t, down, columns);
    back.caption = QStringLiteral("总分退步最大的学生");
    doc.Table(back);
  }
  // The flags set above decide which extra rules sentences appear.
  doc.rulesLine = Rules(source, usedLines, usedProgress);
  return doc;
}

}  // namespace kv
