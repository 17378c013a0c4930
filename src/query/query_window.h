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

 private:
  void Load();
  void RefillClassBox();
  void TotalItemChosen();
  void SubjectQueryClicked();
  void TotalQueryClicked();
  void ExportClicked();
  void QualityQueryClicked();
  void ChartClicked();
  void Apply(const QueryOutcome& outcome);

  AppContext& ctx_;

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
  DataGrid* resultGrid_;             // the result, captioned with its row count
  QPushButton* exportButton_;        // "导出查询结果到Excel"
  QPushButton* chartButton_;         // "图表": the chart of the chosen subject, school and class
  QPushButton* exitButton_;          // "退 出"
};

}  // namespace kv
