#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "ui/app_context.h"

namespace kv {

// The line over a page that shows analysis results, seen only while those results are older than
// the last change of subjects, classes or scores. Its 重新分析 button opens the analysis page.
class StaleBannerWidget : public QFrame {
 public:
  explicit StaleBannerWidget(AppContext& ctx, QWidget* parent = nullptr);
  ~StaleBannerWidget() override;

  // Shows or hides the line as the store now stands; the page calls it whenever it is shown.
  void Refresh();

 private:
  AppContext& ctx_;
  QLabel* messageLabel_;          // "分析结果早于最近一次数据改动，请重新分析"
  QPushButton* reanalyseButton_;  // "重新分析"
  int storeListener_;
};

}  // namespace kv
