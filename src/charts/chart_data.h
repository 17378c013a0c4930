#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

#include "store/store_error.h"

namespace kv {

class Store;

// Chart data: plain functions of the analysis result tables, no widgets. Each reads only, with
// the subject, school and class as bound parameters. A name that does not exist, or results that
// are not there yet, throw ChartError with the sentence to show; nothing is drawn then.

class ChartError : public StoreError {
 public:
  using StoreError::StoreError;
};

enum class ChartKind { Distribution, Schools, Boxplot, Profile, Trend, Lines };

// "distribution", "schools", "boxplot", "profile", "lines" and back; nullopt for any other text.
std::optional<ChartKind> ParseChartKind(const QString& text);
QString ChartKindName(ChartKind kind);
// The Chinese caption of a kind ("分数段分布", ...), for lists and default file names.
QString ChartKindCaption(ChartKind kind);
QList<ChartKind> AllChartKinds();

inline const QString kAnalyseFirst = QStringLiteral("请先进行数据分析");

// What a chart is asked for. Empty school or class: none chosen. A class needs its school.
struct ChartRequest {
  ChartKind kind = ChartKind::Distribution;
  QString subject;  // empty: the first subject
  QString school;
  QString className;
  QString line;     // 档次 of the lines chart; empty: the first one
  QString student;  // a 考号: the trend of one student
};

// Five-number summary of a list of scores. The quartiles are the medians of the lower and upper
// halves; for an odd count the median itself belongs to neither half.
struct FiveNumbers {
  double min = 0;
  double q1 = 0;
  double median = 0;
  double q3 = 0;
  double max = 0;
};
// The median of `sorted` (ascending, not empty): the middle value or the mean of the two middle.
double Median(const std::vector<double>& sorted);
// `sorted` ascending and not empty.
FiveNumbers Summarize(const std::vector<double>& sorted);

struct DistributionData {
  QString subject;
  QStringList bands;                // highest band first
  std::vector<double> areaShares;   // per cent of the area's scored students in each band
  QString otherName;                // the chosen school or class; empty when none
  std::vector<double> otherShares;  // its shares, when chosen
  int areaCount = 0;
  int otherCount = 0;
};

struct SchoolBar {
  QString school;
  double mean = 0;
  double excellentRate = 0;
  double passRate = 0;
};

struct SchoolsData {
  QString subject;
  std::vector<SchoolBar> schools;  // by 平均分, high to low
  std::optional<double> areaMean;  // 全片 平均分 from Pllyfb
};

struct SchoolBox {
  QString school;
  int count = 0;
  FiveNumbers box;
};

struct BoxplotData {
  QString subject;
  int fullMark = 0;
  std::vector<SchoolBox> schools;  // by median, high to low
};

struct ProfileBar {
  QString subject;
  std::optional<double> aboveMean;  // 超均率; empty when the table has none
};

struct ProfileData {
  QString scope;                     // the school, or "school class"
  std::vector<ProfileBar> subjects;  // in subject order
};

// The trend of a school, a class or a student over the archived exams and the current one, in
// date order: the 超均率 of a subject (or 总分) for a group, the T分 for a student. An exam
// without the subject, the group or the student has no point.
struct TrendPoint {
  QString exam;  // 考试名称
  QString date;  // YYYY-MM-DD
  std::optional<double> value;
};
struct TrendData {
  QString scope;    // the school, "school class", or "name（考号）"
  QString subject;  // a subject or 总分
  bool student = false;
  std::vector<TrendPoint> points;
};
TrendData ReadTrend(Store& store, const ChartRequest& request);
// One bar of the lines chart: a school, or a class of the chosen school.
struct LinesBar {
  QString name;
  std::optional<double> rate;  // 上线率 (总分)
  qint64 both = 0;             // 双上线人数
  qint64 lame = 0;             // 跛腿人数: over the total's line, under the subject's
  qint64 subjectOnly = 0;      // over the subject's 有效分, under the total's line
};

struct LinesData {
  QString line;                // 档次
  QString subject;             // a subject, or 总分
  QString school;              // the chosen school; empty: bars per school
  std::vector<LinesBar> bars;  // in the order of Sxfxb
  bool Total() const { return subject == QStringLiteral("总分"); }
};

// The band labels and boundaries a distribution uses: the subject's Fdb boundaries when set,
// otherwise ten equal bands of the full mark. Scores below the lowest boundary get a band of
// their own, so the shares add up to 100.
struct ScoreBands {
  QStringList labels;
  std::vector<int> lower;   // each band's lowest score, highest band first
  int top = 0;              // the top boundary, which its band includes
  bool hasTopBand = false;  // a first band for the scores strictly above the top boundary
};
ScoreBands BandsFor(const QStringList& boundaries, int fullMark);
// The index of the band `score` falls in.
int BandIndex(const ScoreBands& bands, double score);

DistributionData ReadDistribution(Store& store, const ChartRequest& request);
SchoolsData ReadSchools(Store& store, const ChartRequest& request);
BoxplotData ReadBoxplot(Store& store, const ChartRequest& request);
ProfileData ReadProfile(Store& store, const ChartRequest& request);
// From Sxfxb: per school (or per class of the chosen school) the 上线率 of 总分 (no subject, or
// 总分), or for a subject its 双上线, 跛腿 and subject-only counts.
LinesData ReadLines(Store& store, const ChartRequest& request);

// Any one chart's data, and the reader of the kind asked for.
using ChartContent =
    std::variant<DistributionData, SchoolsData, BoxplotData, ProfileData, TrendData, LinesData>;
ChartContent ReadChart(Store& store, const ChartRequest& request);

}  // namespace kv
