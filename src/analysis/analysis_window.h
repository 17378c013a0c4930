#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <atomic>

#include "analysis/analysis_run.h"
#include "store/row_set.h"
#include "ui/app_context.h"
#include "ui/data_grid.h"

namespace kv {

// AnalysisWindow "数据分析设置": the analysis window. Picks the analyses and the basis, edits the
// band coefficients and the total-score boundaries, and runs the analysis with its checks.
class AnalysisWindow : public QWidget {
  Q_OBJECT
 public:
  explicit AnalysisWindow(AppContext& ctx, QWidget* parent = nullptr);

  QGroupBox* Frame1;      // 分析选项
  QRadioButton* Option3;  // 按学生基数分析
  QRadioButton* Option1;  // 按参评人数分析
  QRadioButton* Option2;  // 按参考人数分析
  QGroupBox* Frame2;      // 请选择要分析的项目：
  QCheckBox* Check8;
  QCheckBox* Check9;
  QCheckBox* Check10;
  QCheckBox* Check11;
  QCheckBox* Check1;
  QCheckBox* Check2;
  QCheckBox* Check3;
  QCheckBox* Check5;
  QCheckBox* Check7;
  QCheckBox* Check4;
  QCheckBox* Check12;  // 学科质量分析
  QCheckBox* Check6;   // 以上项目全选
  QGroupBox* Frame3;   // 单科分段系数设置：
  QLabel* Label2;
  QLineEdit* Text2;       // a coefficient
  QPushButton* Command2;  // 添　加
  QPushButton* Command3;  // 删　除
  QPushButton* Command1;  // 确　定
  DataGrid* DataGrid1;    // Fdxsb
  QGroupBox* Frame4;      // 单科分段分数显示
  DataGrid* DataGrid2;    // Fdb
  QGroupBox* Frame5;      // 总分分段分数设置
  QLabel* Label1;
  QLineEdit* Text1;        // a total-score boundary
  QPushButton* Command6;   // 添加
  QPushButton* Command7;   // 删除
  QPushButton* Command8;   // 确定
  DataGrid* DataGrid3;     // Zffdfsb
  QGroupBox* Frame6;       // 学科质量分析系数
  QLineEdit* Text3;        // 良好系数
  QLineEdit* Text4;        // 低分系数
  QPushButton* Command10;  // 保存系数
  QWidget* Picture1;       // the progress strip
  QLabel* Label3;
  QProgressBar* ProgressBar1;  // stages done of the run
  QPushButton* Command9;       // 取消: ends a run, nothing changed
  QPushButton* Command4;       // 分　析
  QPushButton* Command5;       // 退　出

  // The basis text of the chosen option.
  QString Basis() const;

 signals:
  // A stage of a run is shown; the run goes on once every slot has returned.
  void StageShown(int number);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Refused while a run is going: the run's worker uses the window.
  void closeEvent(QCloseEvent* event) override;

 private:
  // The opening sequence; also run again by the two 确定 buttons.
  void Open();
  // Open() after a band setting was saved; the ticked items stay as the user left them.
  void ReopenKeepingItems();
  void ShowCoefficients();
  void ShowBoundaries();
  void SetSubjectBandControls(bool on);
  void SetTotalBandControls(bool on);
  AnalysisItems CheckedItems() const;
  void SetCheckedItems(const AnalysisItems& items);
  void AddCoefficientClicked();
  void DeleteCoefficientClicked();
  void AddBoundaryClicked();
  void DeleteBoundaryClicked();
  void RunClicked();
  void ShowQualityCoefficients();
  void SaveQualityCoefficientsClicked();
  // Runs the checked items on a worker thread with its own store connection; the window stays
  // responsive and 取消 rolls the run back.
  void RunInBackground(const AnalysisItems& items, const QStringList& skipped);

  AppContext& ctx_;
  RowSetPtr coefficients_;
  RowSetPtr boundaries_;
  std::atomic<bool> cancel_{false};
  bool running_ = false;
};

}  // namespace kv
