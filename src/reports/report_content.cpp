#include "reports/report_content.h"

#include <QMetaType>
#include <algorithm>
#include <cmath>

#include "analysis/band_settings.h"
#include "analysis/quality_settings.h"
#include "query/data_query.h"
#include "store/progress.h"
#include "store/row_set.h"
#include "store/schema.h"
#include "store/session.h"
#include "ui/natural_order.h"

namespace kv {
namespace {

const std::vector<int> kNoRows;
// Drawn at about the page's width in points, so the chart's own fonts print at their size.
const QSizeF kChartSize(760, 456);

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

bool IsNumber(const QVariant& v) {
  const int t = v.typeId();
  return t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::Int;
}

// The rows of `t` for which `keep` holds.
template <typename Keep>
std::vector<int> Where(const std::vector<int>& rows, Keep keep) {
  std::vector<int> out;
  for (int r : rows) {
    if (keep(r)) out.push_back(r);
  }
  return out;
}

std::vector<int> AllRows(const LoadedTable& t) {
  std::vector<int> rows(size_t(t.Count()));
  for (int i = 0; i < t.Count(); ++i) rows[size_t(i)] = i;
  return rows;
}

// A report table of the chosen rows and columns; `headers` renames them where given.
ReportTable TableOf(const LoadedTable& t, const std::vector<int>& rows, const QStringList& columns,
                    const QStringList& headers = {}) {
  ReportTable out;
  out.header = headers.isEmpty() ? columns : headers;
  out.alignRight.assign(size_t(columns.size()), false);
  for (int r : rows) {
    QStringList cells;
    for (int c = 0; c < columns.size(); ++c) {
      const int index = t.Column(columns[c]);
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
    if (t.rows->At(r, c).toString() == value) return r;
  }
  return -1;
}

std::vector<int> WithValue(const LoadedTable& t, const std::vector<int>& rows,
                           const QString& column, const QString& value) {
  const int c = t.Column(column);
  if (c < 0) return {};
  return Where(rows, [&](int r) { return t.rows->At(r, c).toString() == value; });
}

QString DateText(const QDate& d) {
  return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
}

ReportDocument Start(const ReportSource& source, const QString& title, const QString& scope) {
  ReportDocument doc;
  doc.title = title;
  doc.scope = scope;
  doc.examLine = source.exam.name + QStringLiteral("　") + DateText(source.exam.date);
  doc.titleLines << QStringLiteral("计算依据：%1")
                        .arg(source.basis.isEmpty() ? QStringLiteral("未记录") : source.basis);
  return doc;
}

// The closing line: the rules every figure of the report follows.
QString Rules(const ReportSource& source, bool usedLines, bool usedProgress) {
  QStringList subjects;
  for (const Subject& s : source.subjects) {
    subjects << QStringLiteral("%1 满分%2 优秀%3 良好%4 及格%5 低分%6")
                    .arg(s.name)
                    .arg(s.fullMark)
                    .arg(s.excellent)
                    .arg(quality::Line(source.coefficients.good, s.fullMark))
                    .arg(s.pass)
                    .arg(quality::Line(source.coefficients.low, s.fullMark));
  }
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
  if (!charts) return;
  doc.Chart(charts(content, kChartSize), kChartSize);
}

// The distribution of one subject's scores of the students in `members` against the area, banded
// as the distribution chart bands them.
DistributionData Distribution(const ReportSource& source, int subject, const QString& name,
                              const std::function<bool(int row)>& member) {
  const Subject& s = source.subjects[size_t(subject)];
  const LoadedTable& t = source.subjectRanks[size_t(subject)];
  const ScoreBands bands = BandsFor(source.bandBoundaries[size_t(subject)], s.fullMark);
  DistributionData d;
  d.subject = s.name;
  d.bands = bands.labels;
  d.otherName = name;
  std::vector<int> area(size_t(bands.labels.size())), other(size_t(bands.labels.size()));
  const int column = t.Column(s.name);
  for (int r = 0; r < t.Count() && column >= 0; ++r) {
    const QVariant v = t.rows->At(r, column);
    if (v.isNull()) continue;
    const int tenths = int(std::llround(v.toDouble() * 10));
    const int band = BandIndex(bands, tenths / 10.0);
    ++area[size_t(band)];
    ++d.areaCount;
    if (member(r)) {
      ++other[size_t(band)];
      ++d.otherCount;
    }
  }
  for (int c : area) d.areaShares.push_back(d.areaCount ? 100.0 * c / d.areaCount : 0.0);
  for (int c : other) d.otherShares.push_back(d.otherCount ? 100.0 * c / d.otherCount : 0.0);
  return d;
}

// 1 + the number of rows whose 平均分 is strictly higher: the position among `rows`.
QStringList Positions(const LoadedTable& t, const std::vector<int>& rows) {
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
  const std::vector<int>& rows = school.isEmpty() ? AllRows(q) : q.OfSchool(school);
  const int scopeC = q.Column(QStringLiteral("范围"));
  const int schoolC = q.Column(QStringLiteral("学校"));
  const int classC = q.Column(QStringLiteral("班级"));
  const int teacherC = q.Column(QStringLiteral("任课教师"));
  const int subjectC = q.Column(QStringLiteral("科目"));
  for (int r : rows) {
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
  used = true;
  std::vector<int> rows = school.isEmpty() ? AllRows(t) : t.OfSchool(school);
  rows = WithValue(t, rows, QStringLiteral("范围"), scope);
  rows = WithValue(t, rows, QStringLiteral("科目"), QStringLiteral("总分"));
  QStringList columns{QStringLiteral("档次"), QStringLiteral("分数线"), QStringLiteral("学校")};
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

}  // namespace

QString ClassKey(const QString& school, const QString& cls) { return school + QChar(0x1f) + cls; }

int LoadedTable::Count() const { return rows ? rows->RecordCount() : 0; }
int LoadedTable::Column(const QString& name) const { return rows ? rows->ColumnIndex(name) : -1; }
QString LoadedTable::Text(int row, const QString& column) const {
  const int c = Column(column);
  return c < 0 ? QString() : rows->Text(row, c);
}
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
  if (subjects.empty() || !MilestoneHolds(store, Milestone::Analysed) ||
      !store.TableExists(QStringLiteral("Pllyfb"))) {
    throw ReportError(kAnalyseFirst);
  }
  exam = CurrentExamInfo(store);
  basis = RecordedAnalysisBasis(store);
  coefficients = LoadQualityCoefficients(store);

  classTable = Load(store, QStringLiteral("Bjxxb"));
  for (const QString& school : SchoolList(store).mid(1)) {
    schools << school;
    classes[school] = ClassList(store, school).mid(1);
  }
  area = Load(store, QStringLiteral("Pllyfb"));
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
    for (const auto& [name, values] : fdb) {
      if (name == s.name) boundaries = values;
    }
    bandBoundaries.push_back(boundaries);
    QualityQuery q;
    q.item = QualityQueryItems().last();
    q.subject = s.name;
    q.line = BorderlineLines().value(0);
    LoadedTable excellent = FromOutcome(RunQualityQuery(store, q));
    q.line = BorderlineLines().value(1);
    LoadedTable pass = FromOutcome(RunQualityQuery(store, q));
    borderline.emplace_back(std::move(excellent), std::move(pass));

    ChartRequest request;
    request.subject = s.name;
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

QString GradeOf(const Subject& subject, const quality::Coefficients& coefficients, int tenths) {
  if (tenths >= int(std::llround(subject.excellent * 10))) return QStringLiteral("优秀");
  if (tenths >= quality::Line(coefficients.good, subject.fullMark) * 10)
    return QStringLiteral("良好");
  if (tenths >= int(std::llround(subject.pass * 10))) return QStringLiteral("及格");
  return QStringLiteral("待及格");
}

ReportDocument AreaReport(const ReportSource& source, const ChartRecorder& charts) {
  ReportDocument doc = Start(source, QStringLiteral("全片报告"), QStringLiteral("全片"));
  bool usedLines = false, usedProgress = false;
  if (source.totalRanks.Count() == 0) NoStudents(doc);

  doc.Heading(QStringLiteral("一、全片各科成绩"));
  ReportTable rates =
      TableOf(source.area, AllRows(source.area),
              {QStringLiteral("科目"), QStringLiteral("学生基数"), QStringLiteral("参评人数"),
               QStringLiteral("参考人数"), QStringLiteral("平均分"), QStringLiteral("优秀率"),
               QStringLiteral("及格率"), QStringLiteral("平均分排名")});
  rates.caption = QStringLiteral("两率一分");
  doc.Table(rates);
  if (source.quality.Present()) {
    ReportTable q =
        TableOf(source.quality,
                WithValue(source.quality, AllRows(source.quality), QStringLiteral("范围"),
                          QStringLiteral("全片")),
                {QStringLiteral("科目"), QStringLiteral("参考人数"), QStringLiteral("最高分"),
                 QStringLiteral("最低分"), QStringLiteral("平均分"), QStringLiteral("标准差"),
                 QStringLiteral("中位数"), QStringLiteral("良好率"), QStringLiteral("低分率"),
                 QStringLiteral("难度"), QStringLiteral("区分度")});
    q.caption = QStringLiteral("学科质量");
    doc.Table(q);
  } else {
    doc.Note(QStringLiteral(
        "（未进行学科质量分析：在“数据分析”中勾选学科质量分析后，本节列出标准差、难度等。）"));
  }

  doc.Heading(QStringLiteral("二、各校比较"));
  for (size_t i = 0; i < source.subjects.size(); ++i) {
    const QString subject = source.subjects[i].name;
    doc.Subheading(subject);
    const LoadedTable& x = source.schoolRates;
    const std::vector<int> rows = WithValue(x, AllRows(x), QStringLiteral("科目"), subject);
    ReportTable table;
    table.header = {QStringLiteral("学校"),   QStringLiteral("参考人数"), QStringLiteral("平均分"),
                    QStringLiteral("优秀率"), QStringLiteral("及格率"),   QStringLiteral("超均率"),
                    QStringLiteral("位次")};
    table.alignRight = {false, true, true, true, true, true, true};
    for (int r : rows) {
      const QString school = x.Text(r, QStringLiteral("学校"));
      table.rows.push_back(
          RowTexts(x, r,
                   {QStringLiteral("学校"), QStringLiteral("参考人数"), QStringLiteral("平均分"),
                    QStringLiteral("优秀率"), QStringLiteral("及格率")})
          << QualityText(source, QStringLiteral("学校"), school, {}, {}, subject,
                         QStringLiteral("超均率"))
          << x.Text(r, QStringLiteral("平均分排名")));
    }
    table.caption = QStringLiteral("%1 各校成绩（按平均分排列）").arg(subject);
    doc.Table(table);
    if (!source.schoolCharts[i].schools.empty())
      AddChart(doc, charts, ChartContent(source.schoolCharts[i]));
    if (!source.boxplots[i].schools.empty())
      AddChart(doc, charts, ChartContent(source.boxplots[i]));
  }

  doc.Heading(QStringLiteral("三、各校总分平均分"));
  if (source.schoolTotals.Present()) {
    doc.Table(TableOf(source.schoolTotals, AllRows(source.schoolTotals),
                      source.schoolTotals.rows->Columns()));
  } else {
    doc.Note(QStringLiteral("（未统计校总分平均分。）"));
  }
  LinesSection(doc, source, QStringLiteral("学校"), {}, usedLines);
  ProgressSection(doc, source, {QStringLiteral("学校")}, {}, usedProgress);
  doc.rulesLine = Rules(source, usedLines, usedProgress);
  return doc;
}

ReportDocument SchoolReport(const ReportSource& source, const QString& school,
                            const ChartRecorder& charts) {
  ReportDocument doc = Start(source, QStringLiteral("学校报告"), school);
  bool usedLines = false, usedProgress = false;
  if (source.totalRanks.OfSchool(school).empty()) NoStudents(doc);

  doc.Heading(QStringLiteral("一、本校与全片"));
  {
    ReportTable table;
    table.header = {QStringLiteral("科目"),       QStringLiteral("参考人数"),
                    QStringLiteral("本校平均分"), QStringLiteral("全片平均分"),
                    QStringLiteral("本校优秀率"), QStringLiteral("全片优秀率"),
                    QStringLiteral("本校及格率"), QStringLiteral("全片及格率"),
                    QStringLiteral("超均率"),     QStringLiteral("位次")};
    table.alignRight = std::vector<bool>(10, true);
    table.alignRight[0] = false;
    const LoadedTable& x = source.schoolRates;
    const LoadedTable& p = source.area;
    for (const Subject& s : source.subjects) {
      const int r = Find(x, x.OfSchool(school), QStringLiteral("科目"), s.name);
      const int a = Find(p, AllRows(p), QStringLiteral("科目"), s.name);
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
  for (size_t i = 0; i < source.subjects.size(); ++i) {
    const QString subject = source.subjects[i].name;
    const LoadedTable& b = source.classRates;
    const std::vector<int> rows = WithValue(b, b.OfSchool(school), QStringLiteral("科目"), subject);
    if (rows.empty()) continue;
    doc.Subheading(subject);
    const QStringList positions = Positions(b, rows);
    ReportTable table;
    table.header = {
        QStringLiteral("班级"),   QStringLiteral("任课教师"), QStringLiteral("参考人数"),
        QStringLiteral("平均分"), QStringLiteral("优秀率"),   QStringLiteral("及格率"),
        QStringLiteral("良好率"), QStringLiteral("低分率"),   QStringLiteral("标准差"),
        QStringLiteral("超均率"), QStringLiteral("校内位次")};
    table.alignRight = std::vector<bool>(11, true);
    table.alignRight[0] = table.alignRight[1] = false;
    for (size_t k = 0; k < rows.size(); ++k) {
      const int r = rows[k];
      const QString cls = b.Text(r, QStringLiteral("班级"));
      QStringList cells =
          RowTexts(b, r,
                   {QStringLiteral("班级"), QStringLiteral("任课教师"), QStringLiteral("参考人数"),
                    QStringLiteral("平均分"), QStringLiteral("优秀率"), QStringLiteral("及格率")});
      for (const QString& column : {QStringLiteral("良好率"), QStringLiteral("低分率"),
                                    QStringLiteral("标准差"), QStringLiteral("超均率")}) {
        cells << QualityText(source, QStringLiteral("班级"), school, cls, {}, subject, column);
      }
      cells << positions[int(k)];
      table.rows.push_back(cells);
    }
    table.caption = QStringLiteral("%1 各班成绩").arg(subject);
    doc.Table(table);
    const int schoolC = source.subjectRanks[i].Column(QStringLiteral("学校"));
    AddChart(doc, charts, ChartContent(Distribution(source, int(i), school, [&](int r) {
               return source.subjectRanks[i].rows->At(r, schoolC).toString() == school;
             })));
  }

  doc.Heading(QStringLiteral("三、任课教师"));
  {
    const LoadedTable& j = source.teacherRates;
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
    for (const QString& cls : source.classes.value(school)) {
      QStringList cells{cls};
      for (size_t i = 0; i < source.subjects.size(); ++i) {
        cells << QStringLiteral("%1/%2")
                     .arg(source.borderline[i].first.OfClass(school, cls).size())
                     .arg(source.borderline[i].second.OfClass(school, cls).size());
      }
      table.rows.push_back(cells);
    }
    table.caption = QStringLiteral("各班临界生人数（优秀临界/及格临界）");
    doc.Table(table);
  }
  ProgressSection(doc, source, {QStringLiteral("班级"), QStringLiteral("教师")}, school,
                  usedProgress);
  doc.rulesLine = Rules(source, usedLines, usedProgress);
  return doc;
}

ReportDocument ClassReport(const ReportSource& source, const QString& school, const QString& cls) {
  ReportDocument doc =
      Start(source, QStringLiteral("班级报告"), school + QStringLiteral(" ") + cls);
  bool usedLines = false, usedProgress = false;
  const LoadedTable& z = source.totalRanks;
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
    table.alignRight[0] = table.alignRight[1] = false;
    const LoadedTable& b = source.classRates;
    const LoadedTable& x = source.schoolRates;
    const LoadedTable& p = source.area;
    for (const Subject& s : source.subjects) {
      const int r = Find(b, b.OfClass(school, cls), QStringLiteral("科目"), s.name);
      if (r < 0) continue;
      const int xr = Find(x, x.OfSchool(school), QStringLiteral("科目"), s.name);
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
      for (const LoadedTable* t : {&source.borderline[i].first, &source.borderline[i].second}) {
        for (int r : t->OfClass(school, cls)) {
          const QStringList& cols = t->rows->Columns();
          table.rows.push_back({name + cols.value(5).left(2), t->rows->Text(r, 5),
                                t->Text(r, QStringLiteral("考号")),
                                t->Text(r, QStringLiteral("姓名")), t->rows->Text(r, 4),
                                t->Text(r, QStringLiteral("差距"))});
        }
      }
    }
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
        if (total.isNull()) continue;
        const double gap = line - total.toDouble();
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
    rows = Where(rows, [&](int r) { return !t.rows->At(r, change).isNull(); });
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
      return t.rows->At(a, change).toDouble() > t.rows->At(b, change).toDouble();
    });
    const QStringList columns{QStringLiteral("考号"),     QStringLiteral("姓名"),
                              QStringLiteral("前次名次"), QStringLiteral("本次名次"),
                              QStringLiteral("名次变化"), QStringLiteral("前次T分"),
                              QStringLiteral("本次T分"),  QStringLiteral("T分变化")};
    const size_t n = std::min<size_t>(10, rows.size());
    ReportTable up = TableOf(t, std::vector<int>(rows.begin(), rows.begin() + long(n)), columns);
    up.caption = QStringLiteral("总分进步最大的学生");
    doc.Table(up);
    std::vector<int> down(rows.rbegin(), rows.rbegin() + long(n));
    ReportTable back = TableOf(t, down, columns);
    back.caption = QStringLiteral("总分退步最大的学生");
    doc.Table(back);
  }
  doc.rulesLine = Rules(source, usedLines, usedProgress);
  return doc;
}

ReportDocument TeacherReport(const ReportSource& source, const QString& school,
                             const QString& subject, const QString& teacher,
                             const ChartRecorder& charts) {
  ReportDocument doc = Start(source, QStringLiteral("教师报告"),
                             QStringLiteral("%1 %2 %3").arg(school, subject, teacher));
  const int index = source.SubjectIndex(subject);
  const LoadedTable& b = source.classRates;
  std::vector<int> rows = WithValue(b, b.OfSchool(school), QStringLiteral("科目"), subject);
  rows = WithValue(b, rows, QStringLiteral("任课教师"), teacher);
  QStringList classes;
  for (int r : rows) classes << b.Text(r, QStringLiteral("班级"));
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
    const QStringList rate = {QStringLiteral("参考人数"), QStringLiteral("平均分"),
                              QStringLiteral("优秀率"), QStringLiteral("及格率")};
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
    AddChart(doc, charts, ChartContent(Distribution(source, index, teacher, [&](int r) {
               return ranks.rows->At(r, schoolC).toString() == school &&
                      classes.contains(ranks.rows->At(r, classC).toString());
             })));

    doc.Heading(QStringLiteral("二、学生成绩"));
    std::vector<int> students;
    for (const QString& cls : classes) {
      std::vector<int> of = ranks.OfClass(school, cls);
      const int rankC = ranks.Column(QStringLiteral("班名次"));
      std::stable_sort(of.begin(), of.end(), [&](int a, int c) {
        const QVariant ra = ranks.rows->At(a, rankC), rc = ranks.rows->At(c, rankC);
        if (ra.isNull() != rc.isNull()) return rc.isNull();
        return !ra.isNull() && ra.toLongLong() < rc.toLongLong();
      });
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
    for (const LoadedTable* t :
         {&source.borderline[size_t(index)].first, &source.borderline[size_t(index)].second}) {
      for (const QString& cls : classes) {
        for (int r : t->OfClass(school, cls)) {
          border.rows.push_back({t->rows->Columns().value(5).left(2) + t->rows->Text(r, 5), cls,
                                 t->Text(r, QStringLiteral("考号")),
                                 t->Text(r, QStringLiteral("姓名")), t->rows->Text(r, 4),
                                 t->Text(r, QStringLiteral("差距"))});
        }
      }
    }
    if (border.rows.empty()) {
      doc.Paragraph(
          QStringLiteral("任教班级没有低于优秀线或及格线%1分以内的学生。").arg(kDefaultMargin));
    } else {
      border.caption = QStringLiteral("低于优秀线、及格线%1分以内的学生").arg(kDefaultMargin);
      doc.Table(border);
    }
  }
  doc.rulesLine = Rules(source, false, false);
  return doc;
}

ReportDocument ReportCards(const ReportSource& source, const QString& school, const QString& cls,
                           bool showRanks) {
  ReportDocument doc =
      Start(source, QStringLiteral("学生成绩单"), school + QStringLiteral(" ") + cls);
  const LoadedTable& z = source.totalRanks;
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
      if (!found.contains(key)) found.insert(key, r);
    }
    return found;
  };
  std::vector<QHash<QString, int>> rankRows;
  for (const LoadedTable& t : source.subjectRanks) rankRows.push_back(byNumber(t));
  QHash<QString, std::vector<int>> progressRows;
  if (withProgress) {
    const int c = progress.Column(QStringLiteral("考号"));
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
    if (!showRanks) table.alignRight[2] = false;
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
      const int rr = rankRows[i].value(number, -1);
      if (showRanks) {
        cells << (rr < 0 ? QString() : ranks.Text(rr, QStringLiteral("班名次")))
              << (rr < 0 ? QString() : ranks.Text(rr, QStringLiteral("校名次")))
              << (rr < 0 ? QString() : ranks.Text(rr, QStringLiteral("片名次")));
      } else {
        const QVariant v = z.rows->At(s, z.Column(subject.name));
        cells << (v.isNull() ? QString()
                             : GradeOf(subject, source.coefficients,
                                       int(std::llround(v.toDouble() * 10))));
      }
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
      total << QString();
    }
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
  doc.rulesLine = Rules(source, false, withProgress);
  return doc;
}

}  // namespace kv
