/*
 * Reads the analysis result tables through Store into the plain structures that each chart kind
 * draws from. The readers resolve the subject and check any school and class they use, then query
 * with bound parameters. They throw ChartError with a ready sentence when a name is unknown or
 * when a result table is missing or holds nothing usable. Scores are rounded to whole tenths
 * before banding. ReadChart picks the reader by the request's kind, and the kKinds table drives
 * the conversion of kinds to and from text names and captions.
 */
#include "charts/chart_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "analysis/band_settings.h"
#include "store/row_set.h"
#include "store/schema.h"
#include "store/session.h"
#include "store/store.h"

namespace kv {
namespace {

// Each row pairs a kind with the text name used by ParseChartKind and ChartKindName, and with the
// caption.
struct KindName {
  ChartKind kind;
  const char* name;
  const char* caption;
};

// The order of the rows is the order AllChartKinds returns.
const KindName kKinds[] = {
    {ChartKind::Distribution, "distribution", "分数段分布"},
    {ChartKind::Schools, "schools", "学校比较"},
    {ChartKind::Boxplot, "boxplot", "箱线图"},
    {ChartKind::Profile, "profile", "学科超均率"},
    {ChartKind::Trend, "trend", "历次考试走势"},
    {ChartKind::Lines, "lines", "上线分析"},
};

// Because Refuse is [[noreturn]], a function returning a value may end on a Refuse call, as
// ResolveSubject does.
[[noreturn]] void Refuse(const QString& text) { throw ChartError(text); }

// An empty name picks the first subject in LoadSubjects order. An unknown name is refused rather
// than defaulted.
Subject ResolveSubject(Store& store, const QString& name) {
  const std::vector<Subject> subjects = LoadSubjects(store);
  if (subjects.empty()) Refuse(kAnalyseFirst);
  if (name.isEmpty()) return subjects.front();
  for (const Subject& s : subjects) {
    if (s.name == name) return s;
  }
  Refuse(QStringLiteral("科目“%1”不存在。").arg(name));
}

// A class without its school is refused. A school is checked in Bjxxb, and then the class within
// that school. An empty school returns before Bjxxb is touched, so such a request passes even when
// Bjxxb is absent.
void CheckSchoolAndClass(Store& store, const ChartRequest& request) {
  if (!request.className.isEmpty() && request.school.isEmpty()) {
    Refuse(QStringLiteral("请同时指定班级“%1”所在的学校。").arg(request.className));
  }
  if (request.school.isEmpty()) return;
  // A missing Bjxxb table reads as the school not existing.
  if (!store.TableExists(QStringLiteral("Bjxxb")) ||
      store.Scalar(QStringLiteral("SELECT count(*) FROM Bjxxb WHERE 学校 = ?1"), {request.school})
              .toInt() == 0) {
    Refuse(QStringLiteral("学校“%1”不存在。").arg(request.school));
  }
  if (request.className.isEmpty()) return;
  if (store
          .Scalar(QStringLiteral("SELECT count(*) FROM Bjxxb WHERE 学校 = ?1 AND 班级 = ?2"),
                  {request.school, request.className})
          .toInt() == 0) {
    Refuse(QStringLiteral("学校“%1”没有班级“%2”。").arg(request.school, request.className));
  }
}

// The analysed scores of one subject, as whole tenths: each student of a class of Bjxxb with a
// score. Results that were never computed say so instead of drawing nothing.
struct ScoreRow {
  QString school;
  QString className;
  int tenths;
};

// Results count as missing when the subject's ranking table is absent or empty. Of its rows, only
// those with a non-null score whose school and class pair is listed in Bjxxb are kept.
std::vector<ScoreRow> ReadScores(Store& store, const Subject& subject) {
  const QString table = SubjectRankingTable(subject.name);
  if (!store.TableExists(table) ||
      store.Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QuoteName(table))).toInt() == 0) {
    Refuse(kAnalyseFirst);
  }
  std::vector<ScoreRow> rows;
  Statement st(store, QStringLiteral("SELECT r.学校, r.班级, r.%1 FROM %2 r WHERE r.%1 IS NOT NULL "
                                     "AND EXISTS (SELECT 1 FROM Bjxxb b WHERE b.学校 = r.学校 "
                                     "AND b.班级 = r.班级)")
                          .arg(QuoteName(subject.name), QuoteName(table)));
  while (st.Step()) {
    // A score is kept to one decimal: for example, 87.46 × 10 = 874.6, which llround makes 875,
    // and that reads back as 87.5.
    rows.push_back({st.Column(0).toString(), st.Column(1).toString(),
                    int(std::llround(st.Column(2).toDouble() * 10))});
  }
  // The table may hold rows and still have no score of this subject in any listed class.
  if (rows.empty()) Refuse(QStringLiteral("科目“%1”没有成绩。").arg(subject.name));
  return rows;
}

// The schools of Bjxxb in the order they first appear.
QStringList Schools(Store& store) {
  QStringList schools;
  // GROUP BY gives each school once, and ORDER BY MIN(rowid) sorts them by their earliest row.
  // Null schools are skipped.
  Statement st(store, QStringLiteral("SELECT 学校 FROM Bjxxb WHERE 学校 IS NOT NULL GROUP BY 学校 "
                                     "ORDER BY MIN(rowid)"));
  while (st.Step()) schools << st.Column(0).toString();
  return schools;
}

// Each count becomes a per cent of total, for example counts {3, 1} of 4 give {75, 25}. A zero
// total gives all zeros instead of dividing by zero.
std::vector<double> Shares(const std::vector<int>& counts, int total) {
  std::vector<double> shares;
  for (int c : counts) shares.push_back(total == 0 ? 0.0 : 100.0 * c / total);
  return shares;
}

// The result is the school alone, or the school and class joined by one space.
QString ScopeName(const ChartRequest& request) {
  return request.className.isEmpty() ? request.school
                                     : request.school + QLatin1Char(' ') + request.className;
}

}  // namespace

// Each name in kKinds is compared exactly and case-sensitively.
std::optional<ChartKind> ParseChartKind(const QString& text) {
  for (const KindName& k : kKinds) {
    if (text == QLatin1String(k.name)) return k.kind;
  }
  return std::nullopt;
}

// An empty string is returned only for a value not listed in kKinds.
QString ChartKindName(ChartKind kind) {
  for (const KindName& k : kKinds) {
    if (k.kind == kind) return QLatin1String(k.name);
  }
  return {};
}

QString ChartKindCaption(ChartKind kind) {
  for (const KindName& k : kKinds) {
    if (k.kind == kind) return QString::fromUtf8(k.caption);
  }
  return {};
}

QList<ChartKind> AllChartKinds() {
  QList<ChartKind> kinds;
  for (const KindName& k : kKinds) kinds << k.kind;
  return kinds;
}

// For example, {1, 2, 3} gives 2, and {1, 2, 3, 4} gives (2 + 3) / 2 = 2.5.
double Median(const std::vector<double>& sorted) {
  const size_t n = sorted.size();
  return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

// For example, with {1, 2, 3, 4, 5}, half is 2, so q1 = median{1, 2} = 1.5, the median is 3, and
// q3 = median{4, 5} = 4.5. With {1, 2, 3, 4} the halves are {1, 2} and {3, 4}.
FiveNumbers Summarize(const std::vector<double>& sorted) {
  FiveNumbers f;
  const size_t n = sorted.size();
  f.min = sorted.front();
  f.max = sorted.back();
  f.median = Median(sorted);
  // A single value leaves both halves empty, so all five numbers are that value.
  if (n == 1) {
    f.q1 = f.q3 = f.median;
    return f;
  }
  const size_t half = n / 2;  // the middle value of an odd count is in neither half
  f.q1 = Median(std::vector<double>(sorted.begin(), sorted.begin() + half));
  f.q3 = Median(std::vector<double>(sorted.end() - half, sorted.end()));
  return f;
}

// b is taken as descending: front() is the top boundary and back() the lowest. The band between
// b[i-1] and b[i] gets b[i] as its lower bound, and each entry of lower pairs with the label at
// the same index.
ScoreBands BandsFor(const QStringList& boundaries, int fullMark) {
  std::vector<int> b;
  if (boundaries.size() >= 2) {
    // At least two Fdb boundaries are used as given. Texts that are not numbers become 0 through
    // toInt.
    for (const QString& t : boundaries) b.push_back(t.toInt());
  } else {
    // Otherwise eleven boundaries are made from 100, 90, … 0, each passed through BandBoundary
    // with the full mark, giving ten bands.
    for (int c = 100; c >= 0; c -= 10) b.push_back(BandBoundary(c, fullMark));
  }
  QStringList texts;
  for (int v : b) texts << QString::number(v);
  ScoreBands bands;
  // Scores above the top boundary and below the lowest one get bands of their own, so that every
  // student is counted once.
  if (b.front() < fullMark) {
    bands.labels << QStringLiteral("高于%1").arg(b.front());
    bands.lower.push_back(b.front());
  }
  bands.labels << BandColumns(texts);
  for (size_t i = 1; i < b.size(); ++i) bands.lower.push_back(b[i]);
  if (b.back() > 0) {
    bands.labels << QStringLiteral("低于%1").arg(b.back());
    // INT_MIN lets this last band take every score that fell through the others.
    bands.lower.push_back(std::numeric_limits<int>::min());
  }
  bands.top = b.front();
  bands.hasTopBand = b.front() < fullMark;
  return bands;
}

// For example, with lower {90, 60, INT_MIN} and a top band, 95 gives 0. 90 skips band 0 and gives
// 1, because 90 ≥ 60. 59.5 gives 2. Without a top band, a full mark of 100 falls in band 0.
int BandIndex(const ScoreBands& bands, double score) {
  // The first boundary band includes its top; a band above it takes only what is strictly above.
  for (size_t i = 0; i < bands.lower.size(); ++i) {
    if (bands.hasTopBand && i == 0) {
      if (score > bands.top) return 0;
      continue;
    }
    if (score >= bands.lower[i]) return int(i);
  }
  // This is reached only when no lower bound holds, for example a negative score with no low band;
  // such a score goes to the last band.
  return int(bands.lower.size()) - 1;
}

// Every scored student is counted into area, and those of the chosen school, and class if one is
// given, are also counted into other. Each group's shares are per cent of its own count.
DistributionData ReadDistribution(Store& store, const ChartRequest& request) {
  const Subject subject = ResolveSubject(store, request.subject);
  CheckSchoolAndClass(store, request);
  const std::vector<ScoreRow> scores = ReadScores(store, subject);

  QStringList boundaries;
  // If Fdb lists the subject more than once, the last entry wins. A subject not listed gets the
  // ten equal bands.
  for (const auto& [name, values] : ReadFdb(store)) {
    if (name == subject.name) boundaries = values;
  }
  const ScoreBands bands = BandsFor(boundaries, subject.fullMark);

  DistributionData d;
  d.subject = subject.name;
  d.bands = bands.labels;
  std::vector<int> area(bands.labels.size()), other(bands.labels.size());
  const bool chosen = !request.school.isEmpty();
  for (const ScoreRow& r : scores) {
    // Dividing by 10.0 turns the rounded tenths back into a one-decimal score before banding.
    const int band = BandIndex(bands, r.tenths / 10.0);
    ++area[band];
    ++d.areaCount;
    if (chosen && r.school == request.school &&
        (request.className.isEmpty() || r.className == request.className)) {
      ++other[band];
      ++d.otherCount;
    }
  }
  d.areaShares = Shares(area, d.areaCount);
  if (chosen) {
    d.otherName = ScopeName(request);
    d.otherShares = Shares(other, d.otherCount);
  }
  return d;
}

// This reader does no school or class check: every school Xllyfb has for the subject is read.
SchoolsData ReadSchools(Store& store, const ChartRequest& request) {
  const Subject subject = ResolveSubject(store, request.subject);
  SchoolsData d;
  d.subject = subject.name;
  if (!store.TableExists(QStringLiteral("Xllyfb"))) Refuse(kAnalyseFirst);
  Statement st(store, QStringLiteral("SELECT 学校, 平均分, 优秀率, 及格率 FROM Xllyfb "
                                     "WHERE 科目 = ?1 AND 平均分 IS NOT NULL"));
  st.Bind(1, subject.name);
  while (st.Step()) {
    d.schools.push_back({st.Column(0).toString(), st.Column(1).toDouble(), st.Column(2).toDouble(),
                         st.Column(3).toDouble()});
  }
  if (d.schools.empty()) Refuse(kAnalyseFirst);
  // Schools are ordered by highest mean first, with equal means ordered by school name, so the
  // order does not depend on how the rows were read.
  std::stable_sort(d.schools.begin(), d.schools.end(), [](const SchoolBar& a, const SchoolBar& b) {
    return a.mean != b.mean ? a.mean > b.mean : a.school < b.school;
  });
  const QVariant mean =
      store.Scalar(QStringLiteral("SELECT 平均分 FROM Pllyfb WHERE 科目 = ?1"), {subject.name});
  // A null result leaves areaMean empty, and the chart then draws no area line.
  if (!mean.isNull()) d.areaMean = mean.toDouble();
  return d;
}

// This groups the scores by school and walks the schools in Bjxxb first-appearance order, so
// schools without scores are left out. The stable sort by median keeps that order among equal
// medians. The request's school and class are not used.
BoxplotData ReadBoxplot(Store& store, const ChartRequest& request) {
  const Subject subject = ResolveSubject(store, request.subject);
  const std::vector<ScoreRow> scores = ReadScores(store, subject);
  std::map<QString, std::vector<double>> bySchool;
  for (const ScoreRow& r : scores) bySchool[r.school].push_back(r.tenths / 10.0);
  BoxplotData d;
  d.subject = subject.name;
  d.fullMark = subject.fullMark;
  for (const QString& school : Schools(store)) {
    auto it = bySchool.find(school);
    if (it == bySchool.end()) continue;
    std::sort(it->second.begin(), it->second.end());
    d.schools.push_back({school, int(it->second.size()), Summarize(it->second)});
  }
  std::stable_sort(d.schools.begin(), d.schools.end(), [](const SchoolBox& a, const SchoolBox& b) {
    return a.box.median > b.box.median;
  });
  return d;
}

ProfileData ReadProfile(Store& store, const ChartRequest& request) {
  // A school is required; asking for a class alone still fails in CheckSchoolAndClass.
  if (request.school.isEmpty()) Refuse(QStringLiteral("请选择学校或班级。"));
  const std::vector<Subject> subjects = LoadSubjects(store);
  if (subjects.empty()) Refuse(kAnalyseFirst);
  CheckSchoolAndClass(store, request);
  if (!store.TableExists(QStringLiteral("Kmzlfxb"))) Refuse(kAnalyseFirst);
  const bool byClass = !request.className.isEmpty();
  // A scope without a class may hold an empty text or nothing there.
  Statement st(store, QStringLiteral("SELECT 科目, 超均率 FROM Kmzlfxb WHERE 范围 = ?1 AND "
                                     "学校 = ?2 AND ifnull(班级, '') = ?3"));
  // A class scope looks for 范围 = 班级 with that class. A school scope looks for 范围 = 学校 with an
  // empty class, and ifnull makes that match a null 班级 as well.
  st.BindAll({byClass ? QStringLiteral("班级") : QStringLiteral("学校"), request.school,
              byClass ? request.className : QString(QLatin1String(""))});
  std::map<QString, QVariant> values;
  while (st.Step()) values[st.Column(0).toString()] = st.Column(1);
  // No rows at all means the results are not there yet. A subject that is missing from the rows,
  // or whose value is null, still gets a bar, only without a value.
  if (values.empty()) Refuse(kAnalyseFirst);
  ProfileData d;
  d.scope = ScopeName(request);
  // Bars follow LoadSubjects order, not the order of the query.
  for (const Subject& s : subjects) {
    ProfileBar bar{s.name, std::nullopt};
    auto it = values.find(s.name);
    if (it != values.end() && !it->second.isNull()) bar.aboveMean = it->second.toDouble();
    d.subjects.push_back(bar);
  }
  return d;
}

// An empty subject means 总分, which is not looked up as a subject; any other subject must exist. An
// empty line takes the first 档次 by rowid.
LinesData ReadLines(Store& store, const ChartRequest& request) {
  if (!store.TableExists(QStringLiteral("Sxfxb"))) Refuse(kAnalyseFirst);
  LinesData d;
  d.subject = request.subject.isEmpty() ? QStringLiteral("总分") : request.subject;
  if (!d.Total()) ResolveSubject(store, d.subject);
  d.line = request.line;
  if (d.line.isEmpty()) {
    d.line =
        store.Scalar(QStringLiteral("SELECT 档次 FROM Sxfxb ORDER BY rowid LIMIT 1")).toString();
  }
  d.school = request.school;
  // With a school, the rows are its classes (范围 班级) and bars are named by 班级. Without one, the
  // rows are per school and bars are named by 学校.
  const bool byClass = !d.school.isEmpty();
  Statement st(store, QStringLiteral("SELECT 学校, 班级, 上线率, 上线人数, 双上线人数, 跛腿人数 "
                                     "FROM Sxfxb WHERE 档次 = ?1 AND 科目 = ?2 AND 范围 = ?3 AND "
                                     "(?4 = '' OR 学校 = ?4) ORDER BY rowid"));
  // The school parameter is empty when none is chosen, so ?4 = '' turns the school filter off.
  st.BindAll({d.line, d.subject, byClass ? QStringLiteral("班级") : QStringLiteral("学校"),
              byClass ? d.school : QString(QLatin1String(""))});
  while (st.Step()) {
    LinesBar bar;
    bar.name = st.Column(byClass ? 1 : 0).toString();
    if (!st.IsNull(2)) bar.rate = st.Column(2).toDouble();
    bar.both = st.Column(4).toLongLong();
    bar.lame = st.Column(5).toLongLong();
    // subjectOnly is 上线人数 minus 双上线人数: for example, 30 and 22 give 8.
    bar.subjectOnly = st.Column(3).toLongLong() - bar.both;
    d.bars.push_back(bar);
  }
  // With no bars, an unknown school or class is reported first. Then a 档次 absent from Sxfxb gets
  // its own sentence, and anything else means the results are not there yet.
  if (d.bars.empty()) {
    if (byClass) CheckSchoolAndClass(store, request);
    Refuse(store.Scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Sxfxb WHERE 档次 = ?1)"),
                        {d.line})
                       .toLongLong() == 0
               ? QStringLiteral("没有“%1”这一档分数线。").arg(d.line)
               : kAnalyseFirst);
  }
  return d;
}

// Each kind has its own reader. The call after the switch covers a value outside the enum.
ChartContent ReadChart(Store& store, const ChartRequest& request) {
  switch (request.kind) {
    case ChartKind::Distribution:
      return ReadDistribution(store, request);
    case ChartKind::Schools:
      return ReadSchools(store, request);
    case ChartKind::Boxplot:
      return ReadBoxplot(store, request);
    case ChartKind::Profile:
      return ReadProfile(store, request);
    case ChartKind::Trend:
      return ReadTrend(store, request);
    case ChartKind::Lines:
      return ReadLines(store, request);
  }
  return ReadDistribution(store, request);
}

}  // namespace kv
