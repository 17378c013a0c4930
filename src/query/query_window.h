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

  QGroupBox* Frame2;         // "单科查询"
  QComboBox* Combo1;         // subject: "全部" and the subjects
  QComboBox* Combo4;         // single-subject item
  QPushButton* Command10;    // "查 询"
  QGroupBox* Frame1;         // "学校班级个人查询"
  QLabel* SchoolLabel;       // "学校：", labels Combo2
  QComboBox* Combo2;         // school; its list widens to the longest name
  QLabel* ClassLabel;        // "班级：", labels Combo3
  QComboBox* Combo3;         // class, listed when it gets the focus
  QComboBox* Combo5;         // school, class or student item
  QPushButton* Command4;     // "查询"
  QGroupBox* Frame3;         // "学科质量查询": uses the subject, school and class boxes above
  QComboBox* Combo6;         // scope of 学科质量分析
  QComboBox* Combo7;         // quality item
  QComboBox* Combo8;         // line of 临界生名单: 优秀 or 及格
  QLineEdit* Text1;          // margin of 临界生名单, points
  QPushButton* Command11;    // "查询"
  DataGrid* DataGrid1;       // the result, captioned with its row count
  QPushButton* Command5;     // "导出查询结果到Excel"
  QPushButton* chartButton;  // "图表": the chart of the chosen subject, school and class
  QPushButton* Command8;     // "退 出"

 signals:
  // "图表" was clicked, with the subject, school and class now chosen (empty where a box holds
  // "全部" or its prompt); whoever opened this window opens the chart.
  void ChartRequested(const QString& subject, const QString& school, const QString& className);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Load();
  void Combo3GotFocus();
  void Combo5Click();
  void Command10Click();
  void Command4Click();
  void Command5Click();
  void Command11Click();
  void ChartClick();
  void Apply(const QueryOutcome& outcome);

  AppContext& ctx_;
};

}  // namespace kv
