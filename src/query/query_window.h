#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "query/data_query.h"
#include "ui/app_context.h"
#include "ui/data_grid.h"
#include "ui/stale_banner_widget.h"

namespace kv {

// QueryWindow, the data query window: shows one analysis result at a time in the grid, chosen by a
// single-subject item or by a school, class or student item, and hands the grid to a workbook.
// It only reads the store.
class QueryWindow : public QWidget {
  Q_OBJECT
 public:
  explicit QueryWindow(AppContext& ctx, QWidget* parent = nullptr);

 signals:
  // "图表" was clicked, with the subject, school and class now chosen (empty where a box holds
  // "全部" or its prompt); whoever opened this window opens the chart.
  void ChartRequested(const QString& subject, const QString& school, const QString& className);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Load();
  void RefillClassBox();
  void TotalItemChosen();
  void SubjectQueryClicked();
  void TotalQueryClicked();
  void ExportClicked();
  void QualityQueryClicked();
  void LinesQueryClicked();
  void ChartClicked();
  // Shows an outcome of `item`; `scope` ("数学", "一中 3") goes into the exported title.
  void Apply(const QueryOutcome& outcome, const QString& item, const QString& scope = {});

  AppContext& ctx_;

  StaleBannerWidget* staleBanner_;   // shown while the results are older than the data
  QGroupBox* subjectQueryGroup_;     // "单科查询"
  QComboBox* subjectBox_;            // subject: "全部" and the subjects
  QComboBox* subjectItemBox_;        // single-subject item
  QPushButton* subjectQueryButton_;  // "查 询"
  QGroupBox* totalQueryGroup_;       // "学校班级个人查询"
  QLabel* schoolLabel_;              // "学校：", labels schoolBox_
  QComboBox* schoolBox_;             // school; its list widens to the longest name
  QLabel* classLabel_;               // "班级：", labels classBox_
  QComboBox* classBox_;              // class, listed when it gets the focus
  QComboBox* totalItemBox_;          // school, class or student item
  QPushButton* totalQueryButton_;    // "查询"
  QGroupBox* qualityQueryGroup_;  // "学科质量查询": uses the subject, school and class boxes above
  QComboBox* qualityScopeBox_;       // scope of 学科质量分析
  QComboBox* qualityItemBox_;        // quality item
  QComboBox* borderlineLineBox_;     // line of 临界生名单: 优秀 or 及格
  QLineEdit* marginEdit_;            // margin of 临界生名单, points
  QPushButton* qualityQueryButton_;  // "查询"
  QGroupBox* linesQueryGroup_;  // "上线分析查询": uses the subject, school and class boxes above
  QComboBox* linesItemBox_;     // 上线分析, 名次段分布, 上线临界生
  QComboBox* lineBox_;          // 档次: "全部" and the lines of the last analysis
  QComboBox* linesScopeBox_;       // 范围 of 上线分析
  QLineEdit* linesMarginEdit_;     // margin of 上线临界生, points
  QPushButton* linesQueryButton_;  // "查询"
  QLabel* averageNoteLabel_;   // what the shown 平均分 divides by; hidden for the other items
  DataGrid* resultGrid_;       // the result, captioned with its row count
  QPushButton* exportButton_;  // "导出查询结果到Excel"
  QPushButton* chartButton_;   // "图表": the chart of the chosen subject, school and class
  QPushButton* exitButton_;    // "退 出"

  QString shownItem_;   // the item the grid shows: the proposed file name of the export
  QString shownTitle_;  // the title row of the exported sheet
};

}  // namespace kv
