#pragma once

#include <QCheckBox>
#include <QComboBox>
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
  // Keeps the ticks in the session for the next analysis window.
  ~AnalysisWindow() override;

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
  // Lists the archived exams as references, the stored choice selected.
  void ShowReferences();
  // The progress item names the chosen reference exam.
  void UpdateProgressCaption();

  AppContext& ctx_;

  QGroupBox* basisGroup_;              // 分析选项
  QRadioButton* basisEnrolledButton_;  // 按学生基数分析
  QRadioButton* basisAssessedButton_;  // 按参评人数分析
  QRadioButton* basisPresentButton_;   // 按参考人数分析
  QGroupBox* itemsGroup_;              // 请选择要分析的项目：
  QCheckBox* schoolMeansBox_;
  QCheckBox* classMeansBox_;
  QCheckBox* totalBandsBox_;
  QCheckBox* areaRatesBox_;
  QCheckBox* schoolRatesBox_;
  QCheckBox* classRatesBox_;
  QCheckBox* teacherRatesBox_;
  QCheckBox* subjectBandsBox_;
  QCheckBox* subjectRanksBox_;
  QCheckBox* totalRanksBox_;
  QCheckBox* qualityBox_;            // 学科质量分析
  QCheckBox* progressBox_;           // 进退步分析（参照考试：…）
  QComboBox* referenceBox_;          // the reference exam, from the archives
  QComboBox* matchBox_;              // 按考号匹配 / 按学校和姓名匹配
  QCheckBox* linesBox_;              // 上线分析
  QPushButton* lineSettingsButton_;  // 上线设置: the lines and rank cut-offs
  QCheckBox* selectAllBox_;          // 以上项目全选
  QGroupBox* coefficientGroup_;      // 单科分段系数设置：
  QLabel* coefficientLabel_;
  QLineEdit* coefficientEdit_;            // a coefficient
  QPushButton* addCoefficientButton_;     // 添　加
  QPushButton* deleteCoefficientButton_;  // 删　除
  QPushButton* applyCoefficientsButton_;  // 确　定
  DataGrid* coefficientGrid_;             // Fdxsb
  QGroupBox* subjectBandGroup_;           // 单科分段分数显示
  DataGrid* subjectBandGrid_;             // Fdb
  QGroupBox* boundaryGroup_;              // 总分分段分数设置
  QLabel* boundaryLabel_;
  QLineEdit* boundaryEdit_;             // a total-score boundary
  QPushButton* addBoundaryButton_;      // 添加
  QPushButton* deleteBoundaryButton_;   // 删除
  QPushButton* applyBoundariesButton_;  // 确定
  DataGrid* boundaryGrid_;              // Zffdfsb
  QGroupBox* qualityGroup_;             // 学科质量分析系数
  QLineEdit* goodCoefficientEdit_;      // 良好系数
  QLineEdit* lowCoefficientEdit_;       // 低分系数
  QPushButton* saveQualityButton_;      // 保存系数
  QWidget* progressStrip_;              // shown while a run goes
  QLabel* stageLabel_;
  QProgressBar* progressBar_;   // stages done of the run
  QPushButton* cancelButton_;   // 取消: ends a run, nothing changed
  QPushButton* analyseButton_;  // 分　析
  QPushButton* exitButton_;     // 退　出

  RowSetPtr coefficients_;
  RowSetPtr boundaries_;
  QString progressNote_;  // the comparison's closing line of the last run
  std::atomic<bool> cancel_{false};
  bool running_ = false;
};

}  // namespace kv
