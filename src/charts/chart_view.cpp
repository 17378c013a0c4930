/*
 * Turns chart data into Qt Charts objects and saves them as files. BuildChart visits the
 * ChartContent variant and hands each alternative to its builder. Each builder makes a parentless
 * QChart with the shared title style, its series and its axes, so the caller owns the result.
 * SaveChart checks the suffix and size, builds the chart inside a scene laid out at the asked
 * size, and renders it into an in-memory buffer as PNG, SVG or PDF. Only after that are the bytes
 * written through AtomicFile.
 */
#include "charts/chart_view.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxPlotSeries>
#include <QBoxSet>
#include <QBuffer>
#include <QChart>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace kv {
namespace {

// Animation is off so that a chart rendered at once is drawn in its final state. The title is bold
// and 1.5 times the default size, but at least 14 pt.
QChart* NewChart(const QString& title) {
  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setTitle(title);
  QFont font = chart->titleFont();
  font.setPointSizeF(std::max(14.0, font.pointSizeF() * 1.5));
  font.setBold(true);
  chart->setTitleFont(font);
  chart->legend()->setAlignment(Qt::AlignBottom);
  return chart;
}

QBarCategoryAxis* CategoryAxis(const QStringList& categories, const QString& title) {
  auto* axis = new QBarCategoryAxis;
  axis->append(categories);
  axis->setTitleText(title);
  return axis;
}

// applyNiceNumbers may widen the range to round tick values, so the max passed in is the least
// that will be shown.
QValueAxis* ValueAxis(const QString& title, double min, double max, const QString& format) {
  auto* axis = new QValueAxis;
  axis->setTitleText(title);
  axis->setRange(min, max);
  axis->setLabelFormat(format);
  axis->applyNiceNumbers();
  return axis;
}

// The chart's only series on a category axis below and a value axis on the left.
void PutOnAxes(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
}

// Each value becomes one bar, in order, so values must line up index by index with the category
// axis.
QBarSet* Set(const QString& name, const std::vector<double>& values) {
  auto* set = new QBarSet(name);
  for (double v : values) set->append(v);
  return set;
}

// The y axis reaches 10% above the highest share, and at least 1, so all-zero shares still get an
// axis. For example, a top share of 32 gives 35.2 before nice numbers.
QChart* Distribution(const DistributionData& d) {
  QChart* chart = NewChart(QStringLiteral("%1 分数段分布").arg(d.subject));
  auto* series = new QBarSeries;
  series->append(Set(QStringLiteral("全片（%1人）").arg(d.areaCount), d.areaShares));
  double top = *std::max_element(d.areaShares.begin(), d.areaShares.end());
  if (!d.otherName.isEmpty()) {
    series->append(
        Set(QStringLiteral("%1（%2人）").arg(d.otherName).arg(d.otherCount), d.otherShares));
    top = std::max(top, *std::max_element(d.otherShares.begin(), d.otherShares.end()));
  }
  chart->addSeries(series);
  auto* x = CategoryAxis(d.bands, QStringLiteral("分数段"));
  auto* y = ValueAxis(QStringLiteral("人数占比（%）"), 0, std::max(1.0, top * 1.1),
                      QStringLiteral("%.0f"));
  PutOnAxes(chart, series, x, y);
  return chart;
}

// Mean bars use the left axis, and the two rate lines use a right axis fixed at 0–100. Both share
// the school categories, where the line point at x = i sits on the i-th category.
QChart* Schools(const SchoolsData& d) {
  QChart* chart = NewChart(QStringLiteral("%1 各校平均分、优秀率与及格率").arg(d.subject));
  QStringList names;
  std::vector<double> means;
  auto* excellent = new QLineSeries;
  excellent->setName(QStringLiteral("优秀率"));
  auto* pass = new QLineSeries;
  pass->setName(QStringLiteral("及格率"));
  // Starting from the area mean keeps its dashed line inside the left axis even when every school
  // is below it.
  double top = d.areaMean.value_or(0);
  for (size_t i = 0; i < d.schools.size(); ++i) {
    const SchoolBar& s = d.schools[i];
    names << s.school;
    means.push_back(s.mean);
    top = std::max(top, s.mean);
    excellent->append(double(i), s.excellentRate);
    pass->append(double(i), s.passRate);
  }
  auto* bars = new QBarSeries;
  bars->append(Set(QStringLiteral("平均分"), means));
  chart->addSeries(bars);
  auto* x = CategoryAxis(names, QStringLiteral("学校"));
  auto* y =
      ValueAxis(QStringLiteral("平均分"), 0, std::max(1.0, top * 1.1), QStringLiteral("%.0f"));
  auto* rates = ValueAxis(QStringLiteral("优秀率、及格率（%）"), 0, 100, QStringLiteral("%.0f"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  chart->addAxis(rates, Qt::AlignRight);
  bars->attachAxis(x);
  bars->attachAxis(y);
  // The rate lines get fixed colours and thick pens so they read apart from the bars.
  for (auto [line, colour] : {std::pair{excellent, QColor(0xef, 0x6c, 0x00)},
                              std::pair{pass, QColor(0x2e, 0x7d, 0x32)}}) {
    line->setPointsVisible(true);
    QPen pen(colour);
    pen.setWidth(3);
    line->setPen(pen);
    line->setColor(colour);
    chart->addSeries(line);
    line->attachAxis(x);
    line->attachAxis(rates);
  }
  if (d.areaMean) {
    auto* mean = new QLineSeries;
    mean->setName(QStringLiteral("全片平均分 %1").arg(*d.areaMean, 0, 'f', 2));
    // Running from −0.5 to n − 0.5 spans the category axis edge to edge for n schools.
    mean->append(-0.5, *d.areaMean);
    mean->append(double(d.schools.size()) - 0.5, *d.areaMean);
    QPen pen(Qt::darkRed);
    pen.setWidth(2);
    pen.setStyle(Qt::DashLine);
    mean->setPen(pen);
    chart->addSeries(mean);
    mean->attachAxis(x);
    mean->attachAxis(y);
  }
  return chart;
}

// The value axis runs from 0 to the larger of the full mark and the highest school maximum, so a
// score above the full mark still fits. top starts at 1 for an empty chart.
QChart* Boxplot(const BoxplotData& d) {
  QChart* chart = NewChart(QStringLiteral("%1 各校成绩箱线图").arg(d.subject));
  auto* series = new QBoxPlotSeries;
  series->setName(QStringLiteral("最低分、下四分位数、中位数、上四分位数、最高分"));
  QStringList names;
  double top = 1;
  for (const SchoolBox& s : d.schools) {
    names << s.school;
    series->append(new QBoxSet(s.box.min, s.box.q1, s.box.median, s.box.q3, s.box.max, s.school));
    top = std::max(top, s.box.max);
  }
  chart->addSeries(series);
  auto* x = CategoryAxis(names, QStringLiteral("学校（按中位数由高到低）"));
  auto* y = ValueAxis(QStringLiteral("分数"), 0, std::max(top, double(d.fullMark)),
                      QStringLiteral("%.0f"));
  PutOnAxes(chart, series, x, y);
  return chart;
}

// Each subject's value goes into exactly one of the two stacked sets, and the other set gets 0; a
// missing value draws as 0. The axis is symmetric about 0: values 12 and −5 give extent 12 and a
// range of ±13.8.
QChart* Profile(const ProfileData& d) {
  QChart* chart = NewChart(QStringLiteral("%1 各学科超均率").arg(d.scope));
  QStringList names;
  std::vector<double> above, below;
  double extent = 1;
  for (const ProfileBar& b : d.subjects) {
    names << b.subject;
    const double v = b.aboveMean.value_or(0);
    above.push_back(std::max(v, 0.0));
    below.push_back(std::min(v, 0.0));
    extent = std::max(extent, std::fabs(v));
  }
  // Two sets, so that subjects above and below the area's mean read apart by colour.
  auto* series = new QStackedBarSeries;
  QBarSet* up = Set(QStringLiteral("高于全片平均"), above);
  up->setColor(QColor(0x2e, 0x7d, 0x32));
  QBarSet* down = Set(QStringLiteral("低于全片平均"), below);
  down->setColor(QColor(0xc6, 0x28, 0x28));
  series->append(up);
  series->append(down);
  chart->addSeries(series);
  auto* x = CategoryAxis(names, QStringLiteral("学科"));
  auto* y = ValueAxis(QStringLiteral("超均率（%）"), -extent * 1.15, extent * 1.15,
                      QStringLiteral("%.0f"));
  PutOnAxes(chart, series, x, y);
  return chart;
}

QChart* Trend(const TrendData& d) {
  QChart* chart = NewChart(
      QStringLiteral("%1 %2 %3走势")
          .arg(d.scope, d.subject, d.student ? QStringLiteral("T分") : QStringLiteral("超均率")));
  QStringList names;
  auto* line = new QLineSeries;
  line->setName(d.student ? QStringLiteral("T分") : QStringLiteral("超均率（%）"));
  line->setPointsVisible(true);
  double lo = 0, hi = 0;
  bool first = true;
  for (size_t i = 0; i < d.points.size(); ++i) {
    const TrendPoint& p = d.points[i];
    // Every exam gets a category whether or not it has a value, so the x position i stays aligned
    // with its label.
    names << p.exam + QStringLiteral("\n") + p.date;
    // An exam without a value leaves a gap in the line's points, not a zero.
    if (!p.value) continue;
    line->append(double(i), *p.value);
    lo = first ? *p.value : std::min(lo, *p.value);
    hi = first ? *p.value : std::max(hi, *p.value);
    first = false;
  }
  chart->addSeries(line);
  auto* x = CategoryAxis(names, QStringLiteral("考试"));
  // The padding is 15% of the value span, but at least 1.
  const double pad = std::max(1.0, (hi - lo) * 0.15);
  // T scores always show at least 40 to 60, and 超均率 always includes 0 with the padding beyond. For
  // example, 超均率 values 2 to 8 give a pad of 1 and a range of −1 to 9, while T scores 45 to 55
  // give a pad of 1.5 and a range of 40 to 60.
  auto* y = ValueAxis(d.student ? QStringLiteral("T分") : QStringLiteral("超均率（%）"),
                      d.student ? std::min(lo - pad, 40.0) : std::min(lo - pad, -pad),
                      d.student ? std::max(hi + pad, 60.0) : std::max(hi + pad, pad),
                      QStringLiteral("%.1f"));
  PutOnAxes(chart, line, x, y);
  return chart;
}

// The category axis is made once before the branch, and either layout uses it.
QChart* Lines(const LinesData& d) {
  const QString where =
      d.school.isEmpty() ? QStringLiteral("各校") : d.school + QStringLiteral("各班");
  QStringList names;
  for (const LinesBar& b : d.bars) names << b.name;
  auto* x =
      CategoryAxis(names, d.school.isEmpty() ? QStringLiteral("学校") : QStringLiteral("班级"));
  // For 总分 there is one 上线率 bar per school or class on a 0–100 axis, and a missing rate draws as
  // 0.
  if (d.Total()) {
    QChart* chart = NewChart(QStringLiteral("%1 %2总分上线率").arg(d.line, where));
    std::vector<double> rates;
    for (const LinesBar& b : d.bars) rates.push_back(b.rate.value_or(0));
    auto* series = new QBarSeries;
    series->append(Set(QStringLiteral("上线率"), rates));
    chart->addSeries(series);
    PutOnAxes(chart, series, x,
              ValueAxis(QStringLiteral("上线率（%）"), 0, 100, QStringLiteral("%.0f")));
    return chart;
  }
  // For a subject there are three stacked counts per bar, and the largest sum sets the top of the
  // axis.
  QChart* chart = NewChart(QStringLiteral("%1 %2%3上线情况").arg(d.line, where, d.subject));
  std::vector<double> both, lame, only;
  // top starts at 1, so all-zero counts still give the axis a range.
  double top = 1;
  for (const LinesBar& b : d.bars) {
    both.push_back(double(b.both));
    lame.push_back(double(b.lame));
    only.push_back(double(b.subjectOnly));
    top = std::max(top, double(b.both + b.lame + b.subjectOnly));
  }
  auto* series = new QStackedBarSeries;
  QBarSet* bothSet = Set(QStringLiteral("双上线"), both);
  bothSet->setColor(QColor(0x2e, 0x7d, 0x32));
  QBarSet* lameSet = Set(QStringLiteral("跛腿"), lame);
  lameSet->setColor(QColor(0xc6, 0x28, 0x28));
  QBarSet* onlySet = Set(QStringLiteral("单科上线总分未上"), only);
  onlySet->setColor(QColor(0xf9, 0xa8, 0x25));
  series->append(bothSet);
  series->append(lameSet);
  series->append(onlySet);
  chart->addSeries(series);
  PutOnAxes(chart, series, x,
            ValueAxis(QStringLiteral("人数"), 0, top * 1.1, QStringLiteral("%.0f")));
  return chart;
}

[[noreturn]] void Fail(const QString& path, const QString& why) {
  throw ChartError(QStringLiteral("无法保存图表“%1”：%2").arg(path, why));
}

}  // namespace

// Each alternative of ChartContent needs its own branch here, since the lambda has no return after
// them.
QChart* BuildChart(const ChartContent& content) {
  return std::visit(
      [](const auto& d) -> QChart* {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, DistributionData>) return Distribution(d);
        if constexpr (std::is_same_v<T, SchoolsData>) return Schools(d);
        if constexpr (std::is_same_v<T, BoxplotData>) return Boxplot(d);
        if constexpr (std::is_same_v<T, ProfileData>) return Profile(d);
        if constexpr (std::is_same_v<T, TrendData>) return Trend(d);
        if constexpr (std::is_same_v<T, LinesData>) return Lines(d);
      },
      content);
}

// The suffix is compared case-insensitively, so "a.PNG" gives Png. Any other suffix throws.
ChartFormat ChartFormatOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("png")) return ChartFormat::Png;
  if (suffix == QLatin1String("svg")) return ChartFormat::Svg;
  if (suffix == QLatin1String("pdf")) return ChartFormat::Pdf;
  Fail(path, QStringLiteral("只能保存为 .png、.svg 或 .pdf 文件。"));
}

void SaveChart(const ChartContent& content, const QString& path, QSize size, FileOps& ops) {
  const ChartFormat format = ChartFormatOf(path);
  // Both checks run before any chart is built or any file is touched.
  if (size.width() < 100 || size.height() < 100 || size.width() > 10000 || size.height() > 10000) {
    Fail(path, QStringLiteral("图表的宽和高须在 100 到 10000 之间。"));
  }
  // The scene owns the chart and lays it out at the asked size.
  QGraphicsScene scene;
  QChart* chart = BuildChart(content);
  scene.addItem(chart);
  // The chart is laid out at the asked size before any render, and source is the same rectangle
  // for every format.
  chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
  const QRectF source(QPointF(0, 0), QSizeF(size));

  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  switch (format) {
    case ChartFormat::Png: {
      // A new ARGB32 image holds undefined pixels, so it is filled white first.
      QImage image(size, QImage::Format_ARGB32);
      image.fill(Qt::white);
      {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, source, source);
      }
      if (!image.save(&buffer, "PNG")) Fail(path, QStringLiteral("无法生成图片。"));
      break;
    }
    case ChartFormat::Svg: {
      QSvgGenerator svg;
      svg.setOutputDevice(&buffer);
      svg.setSize(size);
      svg.setViewBox(QRect(QPoint(0, 0), size));
      svg.setTitle(chart->title());
      // The painter ends at the case's closing brace, which finishes the SVG output before the
      // buffer closes.
      QPainter painter(&svg);
      scene.render(&painter, source, source);
      break;
    }
    case ChartFormat::Pdf: {
      QPdfWriter pdf(&buffer);
      pdf.setTitle(chart->title());
      pdf.setResolution(72);  // one point per pixel of the asked size
      pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      QPainter painter(&pdf);
      painter.setRenderHint(QPainter::Antialiasing);
      // The scene is mapped onto the whole page viewport, whatever units the PDF device uses.
      scene.render(&painter, QRectF(painter.viewport()), source);
      break;
    }
  }
  buffer.close();

  // Nothing reaches path before this point, so a failed render leaves any existing file as it was.
  AtomicFile file(path, ops);
  file.Write(bytes);
  file.Commit();
}

}  // namespace kv
