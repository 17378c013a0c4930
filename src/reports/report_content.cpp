// Shared report pieces: result tables, title block, rules line, charts and positions.
#include "reports/report_content.h"

#include <QMetaType>
#include <algorithm>
#include <cmath>

#include "analysis/band_settings.h"
#include "analysis/quality_settings.h"
#include "query/data_query.h"
#include "reports/report_parts.h"
#include "store/progress.h"
#include "store/row_set.h"
#include "store/schema.h"
#include "store/session.h"
#include "ui/natural_order.h"

namespace kv {
namespace {

// Loads the stored result tables into LoadedTable values, each indexed by school and by
// school-plus-class. ReportSource gathers everything the reports read in one pass: the subjects,
// coefficients, exam, tables, per-subject rankings, band boundaries, borderline lists, charts and
// the teachers of each school and subject. A ReportSource must be built first, and the report
// functions then only read from it. The report_parts helpers select rows, turn them into report
// tables, look up single values and build the shared title block, rules line and the line and
// progress sections. Here, a shared empty vector returned by reference for a school or class with
// no rows.
const std::vector<int> kNoRows;
// Drawn at about the page's width in points, so the chart's own fonts print at their size.
const QSizeF kChartSize(760, 456);

// An absent table returns a LoadedTable with no row set, which counts as zero rows with no
// columns. Rows are indexed by school only when a 学校 column exists, and by class only when 班级 also
// exists.
LoadedTable Load(Store& store, const QString& table, const QString& order = {}) {
  LoadedTable t;
  if (!store.TableExists(table)) return t;
  t.rows = store.Query(store.StoredOrderSelect(table, {}, order));
  const int school = t.rows->ColumnIndex(QStringLiteral("学校"));
  const int cls = t.rows->ColumnIndex(QStringLiteral("班级"));
  for (int r = 0; r < t.rows->RecordCount(); ++r) {
    if (school < 0) break;
    const QString s = t.rows->At(r, school).toString();
    t.bySchool[s].push_back(r);
    if (cls >= 0) t.byClass[ClassKey(s, t.rows->At(r, cls).toString())].push_back(r);
  }
  return t;
}

// Both 学校 and 班级 columns are read without a check, so every row lands in both indexes.
LoadedTable FromOutcome(const QueryOutcome& outcome) {
  LoadedTable t;
  if (!outcome.rows) {
    // No candidate at all is an empty list, not a missing one.
    t.rows = std::make_shared<RowSet>(QStringList{}, std::vector<QVariantList>{});
    return t;
  }
  t.rows = outcome.rows;
  const int school = t.rows->ColumnIndex(QStringLiteral("学校"));
  const int cls = t.rows->ColumnIndex(QStringLiteral("班级"));
  for (int r = 0; r < t.rows->RecordCount(); ++r) {
    const QString s = t.rows->At(r, school).toString();
    t.bySchool[s].push_back(r);
    t.byClass[ClassKey(s, t.rows->At(r, cls).toString())].push_back(r);
  }
  return t;
}

// Only these three numeric types right-align a column; numbers stored as text do not.
bool IsNumber(const QVariant& v) {
  const int t = v.typeId();
  return t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::Int;
}

// Month and day are printed without zero padding.
QString DateText(const QDate& d) {
  return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
}

}  // namespace

namespace report_parts {

// The indexes 0 to Count−1; empty when the table is not loaded.
std::vector<int> AllRows(const LoadedTable& t) {
  std::vector<int> rows(size_t(t.Count()));
  for (int i = 0; i < t.Count(); ++i) rows[size_t(i)] = i;
  return rows;
}

// A report table of the chosen rows and columns; `headers` renames them where given.
ReportTable TableOf(const LoadedTable& t, const std::vector<int>& rows, const QStringList& columns,
                    const QStringList& headers) {
  ReportTable out;
  out.header = headers.isEmpty() ? columns : headers;
  out.alignRight.assign(size_t(columns.size()), false);
  for (int r : rows) {
    QStringList cells;
    for (int c = 0; c < columns.size(); ++c) {
      const int index = t.Column(columns[c]);
      // A column aligns right as soon as any chosen row holds a number in it. A column missing
      // from the table gives empty cells and stays left-aligned.
      if (index >= 0 && IsNumber(t.rows->At(r, index))) out.alignRight[size_t(c)] = true;
      cells << t.Text(r, columns[c]);
    }
    out.rows.push_back(cells);
  }
  return out;
}

// The first row of `rows` with `column` equal to `value`; -1 when none.
int Find(const LoadedTable& t, const std::vector<int>& rows, const QString& column,
         const QString& value) {
  const int c = t.Column(column);
  if (c < 0) return -1;
  for (int r : rows) {
    // Compared as text, so a numeric cell matches its printed form.
    if (t.rows->At(r, c).toString() == value) return r;
  }
  return -1;
}

std::vector<int> WithValue(const LoadedTable& t, const std::vector<int>& rows,
                           const QString& column, const QString& value) {
  const int c = t.Column(column);
  // A missing column yields no rows at all rather than all of them.
  if (c < 0) return {};
  return Where(rows, [&](int r) { return t.rows->At(r, c).toString() == value; });
}

ReportDocument Start(const ReportSource& source, const QString& title, const QString& scope) {
  ReportDocument doc;
  doc.title = title;
  doc.scope = scope;
  // Separated by a full-width space; the title block shows "未记录" when no analysis basis was
  // recorded.
  doc.examLine = source.exam.name + QStringLiteral("　") + DateText(source.exam.date);
  doc.titleLines << QStringLiteral("计算依据：%1")
                        .arg(source.basis.isEmpty() ? QStringLiteral("未记录") : source.basis);
  return doc;
}

// The closing line: the rules every figure of the report follows.
QString Rules(const ReportSource& source, bool usedLines, bool usedProgress) {
  QStringList subjects;
  for (const Subject& s : source.subjects) {
    // The good and low lines are not stored per subject; they are derived from the coefficients
    // and full mark through quality::Line.
    subjects << QStringLiteral("%1 满分%2 优秀%3 良好%4 及格%5 低分%6")
                    .arg(s.name)
                    .arg(s.fullMark)
                    .arg(s.excellent)
                    .arg(quality::Line(source.coefficients.good, s.fullMark))
                    .arg(s.pass)
                    .arg(quality::Line(source.coefficients.low, s.fullMark));
  }
  // Without a recorded basis, the denominator is described as the number chosen at analysis time.
  QString text =
      QStringLiteral(
          "统计规则：两率一分以%1为分母；各科分数线（优秀、良好、及格、低分）：%2；良好系数%3%%、"
          "低分系数%4%%（满分的百分数）；平均分与各率按四舍六入五成双保留两位小数，名次相同分数"
          "并列；临界生指低于优秀线或及格线不超过%5分的学生。")
          .arg(source.basis.isEmpty() ? QStringLiteral("分析时所选人数") : source.basis,
               subjects.join(QStringLiteral("；")))
          .arg(source.coefficients.good)
          .arg(source.coefficients.low)
          .arg(kDefaultMargin);
  if (usedLines) text += QStringLiteral("上线人数按“上线分析”所设分数线统计。");
  if (usedProgress) {
    // The reference exam is named only when CurrentExamInfo found one.
    text += source.exam.referenceName.isEmpty()
                ? QStringLiteral("进退步与参照考试比较。")
                : QStringLiteral("进退步与参照考试“%1”比较。").arg(source.exam.referenceName);
  }
  return text;
}

const QString kNoLines = QStringLiteral(
    "（未进行上线分析：在“数据分析”中设置分数线并进行上线分析后，本节列出上线人数。）");
const QString kNoProgress = QStringLiteral(
    "（未进行进退步分析：在“数据分析”中选择参照考试并进行进退步分析后，本节列出进退步。）");

void AddChart(ReportDocument& doc, const ChartRecorder& charts, const ChartContent& content) {
  // Without a recorder, the chart is silently left out.
  if (!charts) return;
  doc.Chart(charts(content, kChartSize), kChartSize);
}

// The distribution of one subject's scores of the students in `members` against the area, banded
// as the distribution chart bands them.
DistributionData Distribution(const ReportSource& source, int subject, const QString& name,
                              const std::function<bool(int row)>& member) {
  // The subject index must be valid for subjects, subjectRanks and bandBoundaries; the constructor
  // fills all three in one loop.
  const Subject& s = source.subjects[size_t(subject)];
  const LoadedTable& t = source.subjectRanks[size_t(subject)];
  const ScoreBands bands = BandsFor(source.bandBoundaries[size_t(subject)], s.fullMark);
  DistributionData d;
  d.subject = s.name;
  d.bands = bands.labels;
  d.otherName = name;
  std::vector<int> area(size_t(bands.labels.size())), other(size_t(bands.labels.size()));
  const int column = t.Column(s.name);
  // Every row of the subject ranking is the area group; member picks the compared group from the
  // same rows. Null scores are skipped in both.
  for (int r = 0; r < t.Count() && column >= 0; ++r) {
    const QVariant v = t.rows->At(r, column);
    if (v.isNull()) continue;
    // Rounded to tenths before banding, so 59.96 counts as 60.0.
    const int tenths = int(std::llround(v.toDouble() * 10));
    const int band = BandIndex(bands, tenths / 10.0);
    ++area[size_t(band)];
    ++d.areaCount;
    if (member(r)) {
      ++other[size_t(band)];
      ++d.otherCount;
    }
  }
  // Each band's share is a percentage of its group; an empty group gives 0 for every band.
  for (int c : area) d.areaShares.push_back(d.areaCount ? 100.0 * c / d.areaCount : 0.0);
  for (int c : other) d.otherShares.push_back(d.otherCount ? 100.0 * c / d.otherCount : 0.0);
  return d;
}

// 1 + the number of rows whose 平均分 is strictly higher: the position among `rows`.
QStringList Positions(const LoadedTable& t, const std::vector<int>& rows) {
  // Equal averages share a position: averages 90, 85, 85, 80 give 1, 2, 2, 4. A null average gets
  // an empty cell and never counts as higher.
  const int c = t.Column(QStringLiteral("平均分"));
  QStringList out;
  for (int r : rows) {
    const QVariant mine = t.rows->At(r, c);
    if (mine.isNull()) {
      out << QString();
      continue;
    }
    int higher = 0;
    for (int o : rows) {
      const QVariant other = t.rows->At(o, c);
      if (!other.isNull() && other.toDouble() > mine.toDouble()) ++higher;
    }
    out << QString::number(higher + 1);
  }
  return out;
}

QString QualityText(const ReportSource& source, const QString& scope, const QString& school,
                    const QString& cls, const QString& teacher, const QString& subject,
                    const QString& column) {
  const LoadedTable& q = source.quality;
  if (!q.Present()) return {};
  // With no school given, every quality row is searched.
  const std::vector<int>& rows = school.isEmpty() ? AllRows(q) : q.OfSchool(school);
  const int scopeC = q.Column(QStringLiteral("范围"));
  const int schoolC = q.Column(QStringLiteral("学校"));
  const int classC = q.Column(QStringLiteral("班级"));
  const int teacherC = q.Column(QStringLiteral("任课教师"));
  const int subjectC = q.Column(QStringLiteral("科目"));
  for (int r : rows) {
    // Scope and subject must match; an empty school, class or teacher matches any row. The first
    // matching row wins, and the result is empty when none matches.
    if (q.rows->At(r, scopeC).toString() != scope) continue;
    if (q.rows->At(r, subjectC).toString() != subject) continue;
    if (!school.isEmpty() && q.rows->At(r, schoolC).toString() != school) continue;
    if (!cls.isEmpty() && q.rows->At(r, classC).toString() != cls) continue;
    if (!teacher.isEmpty() && q.rows->At(r, teacherC).toString() != teacher) continue;
    return q.Text(r, column);
  }
  return {};
}

QStringList RowTexts(const LoadedTable& t, int row, const QStringList& columns) {
  QStringList out;
  // A missing row (−1) gives one empty cell per column, so table rows keep their width.
  for (const QString& c : columns) out << (row < 0 ? QString() : t.Text(row, c));
  return out;
}

void NoStudents(ReportDocument& doc) {
  doc.Paragraph(QStringLiteral("本范围没有学生成绩，没有可报告的数据。"));
}

// The 上线 rows of one 范围 and 总分, optionally of one school.
void LinesSection(ReportDocument& doc, const ReportSource& source, const QString& scope,
                  const QString& school, bool& used) {
  doc.Heading(QStringLiteral("上线情况"));
  const LoadedTable& t = source.lines;
  if (!t.Present()) {
    doc.Note(kNoLines);
    return;
  }
  // Set only when the table is loaded, for the caller's rules line.
  used = true;
  std::vector<int> rows = school.isEmpty() ? AllRows(t) : t.OfSchool(school);
  rows = WithValue(t, rows, QStringLiteral("范围"), scope);
  rows = WithValue(t, rows, QStringLiteral("科目"), QStringLiteral("总分"));
  QStringList columns{QStringLiteral("档次"), QStringLiteral("分数线"), QStringLiteral("学校")};
  // Only the class scope gets a 班级 column.
  if (scope == QStringLiteral("班级")) columns << QStringLiteral("班级");
  columns << QStringLiteral("参考人数") << QStringLiteral("上线人数") << QStringLiteral("上线率");
  ReportTable table = TableOf(t, rows, columns);
  table.caption = QStringLiteral("总分上线人数");
  doc.Table(table);
}

void ProgressSection(ReportDocument& doc, const ReportSource& source, const QStringList& scopes,
                     const QString& school, bool& used) {
  doc.Heading(QStringLiteral("进退步"));
  const LoadedTable& t = source.progressGroups;
  if (!t.Present()) {
    doc.Note(kNoProgress);
    return;
  }
  used = true;
  // One table per scope, in the order the caller lists them.
  for (const QString& scope : scopes) {
    std::vector<int> rows = school.isEmpty() ? AllRows(t) : t.OfSchool(school);
    rows = WithValue(t, rows, QStringLiteral("范围"), scope);
    QStringList columns{QStringLiteral("学校")};
    if (scope == QStringLiteral("班级")) columns << QStringLiteral("班级");
    if (scope == QStringLiteral("教师")) columns << QStringLiteral("任课教师");
    columns << QStringLiteral("科目") << QStringLiteral("前次平均分")
            << QStringLiteral("本次平均分") << QStringLiteral("超均率变化")
            << QStringLiteral("前次位次") << QStringLiteral("本次位次")
            << QStringLiteral("位次变化") << QStringLiteral("对比人数")
            << QStringLiteral("平均T分变化") << QStringLiteral("进步率");
    ReportTable table = TableOf(t, rows, columns);
    table.caption = QStringLiteral("%1进退步").arg(scope);
    doc.Table(table);
  }
}

}  // namespace report_parts

// Joined with U+001F, so ("a", "bc") and ("ab", "c") give different keys.
QString ClassKey(const QString& school, const QString& cls) { return school + QChar(0x1f) + cls; }

// With no row set, Count is 0, Column is −1 and Text is empty.
int LoadedTable::Count() const { return rows ? rows->RecordCount() : 0; }
int LoadedTable::Column(const QString& name) const { return rows ? rows->ColumnIndex(name) : -1; }
QString LoadedTable::Text(int row, const QString& column) const {
  const int c = Column(column);
  return c < 0 ? QString() : rows->Text(row, c);
}
// The returned reference stays valid while the LoadedTable is unchanged; a miss returns the shared
// empty vector.
const std::vector<int>& LoadedTable::OfSchool(const QString& school) const {
  auto it = bySchool.find(school);
  return it == bySchool.end() ? kNoRows : *it;
}
const std::vector<int>& LoadedTable::OfClass(const QString& school, const QString& cls) const {
  auto it = byClass.find(ClassKey(school, cls));
  return it == byClass.end() ? kNoRows : *it;
}

ReportSource::ReportSource(Store& store, bool areaCharts) {
  subjects = LoadSubjects(store);
  // Throws kAnalyseFirst when there are no subjects, the Analysed milestone does not hold, or
  // Pllyfb is absent.
  if (subjects.empty() || !MilestoneHolds(store, Milestone::Analysed) ||
      !store.TableExists(QStringLiteral("Pllyfb"))) {
    throw ReportError(kAnalyseFirst);
  }
  exam = CurrentExamInfo(store);
  basis = RecordedAnalysisBasis(store);
  coefficients = LoadQualityCoefficients(store);

  classTable = Load(store, QStringLiteral("Bjxxb"));
  // The first entry of SchoolList and of each ClassList is skipped.
  for (const QString& school : SchoolList(store).mid(1)) {
    schools << school;
    classes[school] = ClassList(store, school).mid(1);
  }
  area = Load(store, QStringLiteral("Pllyfb"));
  // These two tables, and the two total tables below, are read in 平均分排名 order.
  schoolRates = Load(store, QStringLiteral("Xllyfb"), QStringLiteral("平均分排名"));
  classRates = Load(store, QStringLiteral("Bllyfb"));
  teacherRates = Load(store, QStringLiteral("Jllyfb"));
  quality = Load(store, QStringLiteral("Kmzlfxb"));
  schoolTotals = Load(store, QStringLiteral("Xzfsjfb"), QStringLiteral("平均分排名"));
  classTotals = Load(store, QStringLiteral("Bzfsjfb"), QStringLiteral("平均分排名"));
  schoolBands = Load(store, QStringLiteral("XZffdfstjb"));
  classBands = Load(store, QStringLiteral("Zffdfstjb"));
  totalRanks = Load(store, QStringLiteral("Zfmcb"));
  standardScores = Load(store, QStringLiteral("Xsbzfb"));
  lines = Load(store, QStringLiteral("Sxfxb"));
  rankBands = Load(store, QStringLiteral("Mcdfb"));
  progressStudents = Load(store, QStringLiteral("Jtbxsb"));
  progressGroups = Load(store, QStringLiteral("Jtbtjb"));

  const auto fdb = ReadFdb(store);
  for (const Subject& s : subjects) {
    subjectRanks.push_back(Load(store, SubjectRankingTable(s.name)));
    QStringList boundaries;
    // Boundaries are matched by subject name, and the last match wins; with no match the list
    // stays empty.
    for (const auto& [name, values] : fdb) {
      if (name == s.name) boundaries = values;
    }
    bandBoundaries.push_back(boundaries);
    QualityQuery q;
    // Two queries per subject use the last query item with the first and second BorderlineLines
    // entries. They become the pair ClassReport reads as first and second.
    q.item = QualityQueryItems().last();
    q.subject = s.name;
    q.line = BorderlineLines().value(0);
    LoadedTable excellent = FromOutcome(RunQualityQuery(store, q));
    q.line = BorderlineLines().value(1);
    LoadedTable pass = FromOutcome(RunQualityQuery(store, q));
    borderline.emplace_back(std::move(excellent), std::move(pass));

    ChartRequest request;
    request.subject = s.name;
    // Empty placeholders keep schoolCharts and boxplots the same length as subjects.
    if (!areaCharts) {
      schoolCharts.push_back({});
      boxplots.push_back({});
      continue;
    }
    try {
      request.kind = ChartKind::Schools;
      schoolCharts.push_back(ReadSchools(store, request));
    } catch (const ChartError&) {
      schoolCharts.push_back({});
    }
    try {
      request.kind = ChartKind::Boxplot;
      boxplots.push_back(ReadBoxplot(store, request));
    } catch (const ChartError&) {
      boxplots.push_back({});
    }
  }

  const int schoolC = teacherRates.Column(QStringLiteral("学校"));
  const int subjectC = teacherRates.Column(QStringLiteral("科目"));
  const int teacherC = teacherRates.Column(QStringLiteral("任课教师"));
  for (int r = 0; r < teacherRates.Count(); ++r) {
    const QString teacher = teacherRates.rows->At(r, teacherC).toString();
    // Blank teacher names are skipped. Each teacher is listed once per school and subject, in
    // first-seen order.
    if (teacher.trimmed().isEmpty()) continue;
    QStringList& list = teachersOf[ClassKey(teacherRates.rows->At(r, schoolC).toString(),
                                            teacherRates.rows->At(r, subjectC).toString())];
    if (!list.contains(teacher)) list << teacher;
  }
}

bool ReportSource::HasSchool(const QString& school) const { return schools.contains(school); }
bool ReportSource::HasClass(const QString& school, const QString& cls) const {
  return classes.value(school).contains(cls);
}
int ReportSource::SubjectIndex(const QString& name) const {
  for (size_t i = 0; i < subjects.size(); ++i) {
    if (subjects[i].name == name) return int(i);
  }
  return -1;
}

// Compared in tenths against the excellent line, the good line and the pass line, each times 10.
// With an excellent line of 90, a score of 89.9 (899 tenths) is not 优秀.
QString GradeOf(const Subject& subject, const quality::Coefficients& coefficients, int tenths) {
  if (tenths >= int(std::llround(subject.excellent * 10))) return QStringLiteral("优秀");
  if (tenths >= quality::Line(coefficients.good, subject.fullMark) * 10)
    return QStringLiteral("良好");
  if (tenths >= int(std::llround(subject.pass * 10))) return QStringLiteral("及格");
  return QStringLiteral("待及格");
}
}  // namespace kv
