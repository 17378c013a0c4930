// The teacher report: one teacher's classes of one subject and their students.
#include <algorithm>

#include "query/data_query.h"
#include "reports/report_content.h"
#include "reports/report_parts.h"
#include "store/row_set.h"

namespace kv {

using namespace report_parts;

// The teacher's classes are the rows of classRates for this school and subject whose 任课教师 is this
// teacher. Every later section works only on those classes.
ReportDocument TeacherReport(const ReportSource& source, const QString& school,
                             const QString& subject, const QString& teacher,
                             const ChartRecorder& charts) {
  ReportDocument doc = Start(source, QStringLiteral("教师报告"),
                             QStringLiteral("%1 %2 %3").arg(school, subject, teacher));
  // A negative index makes the check further down skip the chart and sections two and three.
  const int index = source.SubjectIndex(subject);
  const LoadedTable& b = source.classRates;
  std::vector<int> rows = WithValue(b, b.OfSchool(school), QStringLiteral("科目"), subject);
  rows = WithValue(b, rows, QStringLiteral("任课教师"), teacher);
  QStringList classes;
  for (int r : rows) classes << b.Text(r, QStringLiteral("班级"));
  // With no classes, the report keeps only section one, which can still hold the 本校 and 全片 rows,
  // and the rules line.
  if (rows.empty()) NoStudents(doc);

  doc.Heading(QStringLiteral("一、任教班级与本校、全片"));
  {
    ReportTable table;
    table.header = {
        QStringLiteral("范围"),   QStringLiteral("参考人数"), QStringLiteral("平均分"),
        QStringLiteral("优秀率"), QStringLiteral("及格率"),   QStringLiteral("良好率"),
        QStringLiteral("低分率"), QStringLiteral("超均率"),   QStringLiteral("平均分排名")};
    table.alignRight = std::vector<bool>(9, true);
    table.alignRight[0] = false;
    // These four columns are shared by the class, 任教合计, 本校 and 全片 rows.
    const QStringList rate = {QStringLiteral("参考人数"), QStringLiteral("平均分"),
                              QStringLiteral("优秀率"), QStringLiteral("及格率")};
    // Returns the 良好率, 低分率 and 超均率 cells in header order, for a scope keyed by school, class and
    // teacher.
    auto quality = [&](const QString& scope, const QString& sc, const QString& c,
                       const QString& t) {
      return QStringList{QualityText(source, scope, sc, c, t, subject, QStringLiteral("良好率")),
                         QualityText(source, scope, sc, c, t, subject, QStringLiteral("低分率")),
                         QualityText(source, scope, sc, c, t, subject, QStringLiteral("超均率"))};
    };
    for (int r : rows) {
      const QString cls = b.Text(r, QStringLiteral("班级"));
      table.rows.push_back(QStringList{cls} + RowTexts(b, r, rate) +
                           quality(QStringLiteral("班级"), school, cls, {}) +
                           QStringList{b.Text(r, QStringLiteral("平均分排名"))});
    }
    const LoadedTable& j = source.teacherRates;
    // The rows are filtered by subject first, so Find by teacher returns this teacher's row for
    // this subject only.
    std::vector<int> mine = WithValue(j, j.OfSchool(school), QStringLiteral("科目"), subject);
    const int jr = Find(j, mine, QStringLiteral("任课教师"), teacher);
    if (jr >= 0) {
      table.rows.push_back(QStringList{QStringLiteral("任教合计")} + RowTexts(j, jr, rate) +
                           quality(QStringLiteral("教师"), school, {}, teacher) +
                           QStringList{j.Text(jr, QStringLiteral("平均分排名"))});
    }
    const LoadedTable& x = source.schoolRates;
    const int xr = Find(x, x.OfSchool(school), QStringLiteral("科目"), subject);
    if (xr >= 0) {
      table.rows.push_back(QStringList{QStringLiteral("本校")} + RowTexts(x, xr, rate) +
                           quality(QStringLiteral("学校"), school, {}, {}) +
                           QStringList{x.Text(xr, QStringLiteral("平均分排名"))});
    }
    const LoadedTable& p = source.area;
    const int pr = Find(p, AllRows(p), QStringLiteral("科目"), subject);
    if (pr >= 0) {
      // 全片 has no 平均分排名, so its last cell is left empty.
      table.rows.push_back(QStringList{QStringLiteral("全片")} + RowTexts(p, pr, rate) +
                           quality(QStringLiteral("全片"), {}, {}, {}) + QStringList{QString()});
    }
    table.caption = QStringLiteral("%1 两率一分与质量指标").arg(subject);
    doc.Table(table);
  }

  if (index >= 0 && !rows.empty()) {
    const LoadedTable& ranks = source.subjectRanks[size_t(index)];
    const int schoolC = ranks.Column(QStringLiteral("学校"));
    const int classC = ranks.Column(QStringLiteral("班级"));
    // Charts only the students of this school who sit in one of the teacher's classes, labelled
    // with the teacher's name.
    AddChart(doc, charts, ChartContent(Distribution(source, index, teacher, [&](int r) {
               return ranks.rows->At(r, schoolC).toString() == school &&
                      classes.contains(ranks.rows->At(r, classC).toString());
             })));

    doc.Heading(QStringLiteral("二、学生成绩"));
    std::vector<int> students;
    for (const QString& cls : classes) {
      std::vector<int> of = ranks.OfClass(school, cls);
      const int rankC = ranks.Column(QStringLiteral("班名次"));
      // Sorts by 班名次 in ascending order with empty ranks last; stable_sort keeps the stored order
      // on ties. For example ranks 2, empty, 1 become 1, 2, empty.
      std::stable_sort(of.begin(), of.end(), [&](int a, int c) {
        const QVariant ra = ranks.rows->At(a, rankC), rc = ranks.rows->At(c, rankC);
        if (ra.isNull() != rc.isNull()) return rc.isNull();
        return !ra.isNull() && ra.toLongLong() < rc.toLongLong();
      });
      // Classes follow in classRates row order, each already sorted.
      students.insert(students.end(), of.begin(), of.end());
    }
    ReportTable table =
        TableOf(ranks, students,
                {QStringLiteral("班级"), QStringLiteral("考号"), QStringLiteral("姓名"), subject,
                 QStringLiteral("班名次"), QStringLiteral("校名次"), QStringLiteral("片名次")});
    table.caption = QStringLiteral("任教班级学生 %1 成绩与名次").arg(subject);
    doc.Table(table);

    doc.Heading(QStringLiteral("三、临界生"));
    ReportTable border;
    border.header = {QStringLiteral("分数线"), QStringLiteral("班级"), QStringLiteral("考号"),
                     QStringLiteral("姓名"),   QStringLiteral("分数"), QStringLiteral("差距")};
    border.alignRight = {true, false, false, false, true, true};
    // The excellent-line table comes first and the pass-line table second, each walked class by
    // class.
    for (const LoadedTable* t :
         {&source.borderline[size_t(index)].first, &source.borderline[size_t(index)].second}) {
      for (const QString& cls : classes) {
        for (int r : t->OfClass(school, cls)) {
          // The 分数线 cell joins the first two characters of column 5's name with the row's column 5
          // value, and 分数 is taken from column 4.
          border.rows.push_back({t->rows->Columns().value(5).left(2) + t->rows->Text(r, 5), cls,
                                 t->Text(r, QStringLiteral("考号")),
                                 t->Text(r, QStringLiteral("姓名")), t->rows->Text(r, 4),
                                 t->Text(r, QStringLiteral("差距"))});
        }
      }
    }
    // When no student is near either line, a sentence replaces the empty table.
    if (border.rows.empty()) {
      doc.Paragraph(
          QStringLiteral("任教班级没有低于优秀线或及格线%1分以内的学生。").arg(kDefaultMargin));
    } else {
      border.caption = QStringLiteral("低于优秀线、及格线%1分以内的学生").arg(kDefaultMargin);
      doc.Table(border);
    }
  }
  // No lines or progress sections appear here, so both flags are false.
  doc.rulesLine = Rules(source, false, false);
  return doc;
}

}  // namespace kv
