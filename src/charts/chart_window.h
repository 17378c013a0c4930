#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QWidget>
#include <optional>

#include "charts/chart_data.h"
#include "ui/app_context.h"

class QChartView;

namespace kv {

// The chart window: one chart at a time, chosen by kind, subject, school and class, drawn from
// the analysis results and saved as PNG, SVG or PDF. It only reads the store.
class ChartWindow : public QWidget {
  Q_OBJECT
 public:
  ChartWindow(AppContext& ctx, const ChartRequest& request, QWidget* parent = nullptr);

  // The request the boxes describe now.
  ChartRequest Request() const;
  // True when a chart is shown (nothing is shown after a refusal).
  bool HasChart() const { return content_.has_value(); }

 private:
  void FillClasses();
  void Draw();
  void Save();

  AppContext& ctx_;

  QComboBox* kindBox_;        // the four kinds
  QComboBox* subjectBox_;     // the subjects
  QComboBox* schoolBox_;      // "全部" and the schools
  QComboBox* classBox_;       // "全部" and the classes of the chosen school
  QChartView* chartView_;     // the chart
  QPushButton* saveButton_;   // "保存图表"
  QPushButton* closeButton_;  // "关 闭"

  std::optional<ChartContent> content_;
  bool loading_ = true;
};

}  // namespace kv
