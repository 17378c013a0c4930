#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QToolButton>

#include "ui/app_context.h"

class QFrame;

namespace kv {

// The main window: menu, five picture buttons for the steps of the work, exit picture. Rights
// follow the signed-in user's type (mainwindow/rights.h) and are applied once, at construction.
// Each menu entry has its own handler named after the entry's objectName.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(AppContext& ctx, QWidget* parent = nullptr);

  // Offers the subject setup when no subjects are set; on Yes opens SubjectWindow (not modal).
  void OfferSubjectSetup();

  QAction* Entry(const QString& objectName) const;

  // Marks the steps of the guided start done or not from the store; hides it once all are done.
  void RefreshGuide();
  QMenu* Menu(const QString& objectName) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildMenu();
  void BuildFrame();
  void ApplyRights();
  void OnPicture(int picture);
  // A link of the guided start: "step1" … "step6".
  void OnGuideLink(const QString& link);
  // True when `table` exists; otherwise OfferSubjectSetup.
  bool RequireTable(const QString& table);
  void CloseOtherWindows();
  void OpenSubjectWindow(bool modal);
  // The three kinds of export behind the menu "数据输出".
  void ExportTable(const QString& table, const QString& sheet, const QString& title);
  void ExportBySubject(const QString& table, const QString& title);
  void ExportSubjectTables(const QString& suffix);

  // 系统设置
  void OnReset();
  void OnUsers();
  void OnChangePassword();
  void OnBackup();
  void OnRestore();
  void OnCompact();
  void OnRekey();
  // 数据录入
  void OnEnterSubjects();
  void OnImportSubjects();
  void OnBlankWorkbook();
  void OnEnterClasses();
  void OnImportClasses();
  void OnEnterScores();
  void OnImportScores();
  void OnAnalysis();
  void OnArchive();
  void OnQuery();
  void OnCharts();
  // 数据输出
  void OnExportSubjects();
  void OnExportClasses();
  void OnExportScores();
  void OnExportAreaRates();
  void OnExportSchoolRates();
  void OnExportClassRates();
  void OnExportTeacherRates();
  void OnExportSchoolTotalMeans();
  void OnExportClassTotalMeans();
  void OnExportTotalRanks();
  void OnExportSubjectBands();
  void OnExportSubjectRanks();
  void OnExportClassTotalBands();
  void OnExportSchoolTotalBands();
  void OnExportAll();
  void OnReports();
  // 帮助
  void OnHelpContents();
  void OnAbout();
  void OnExit();

  AppContext& ctx_;
  QFrame* menuLine_;             // line under the menu
  QFrame* stepsFrame_;           // borderless white frame holding the labels and pictures
  QLabel* welcomeLabel_;         // "欢迎使用Kevomar！"
  QLabel* helpNoteLabel_;        // note on the help menu
  QLabel* excelNoteLabel_;       // kept empty: the bottom line says all there is about Excel
  QLabel* resetLabel_;           // "1：系统初始化"
  QLabel* subjectsLabel_;        // "2：考试科目设置"
  QLabel* classesLabel_;         // "3：班级信息录入"
  QLabel* scoresLabel_;          // "4：成绩录入"
  QLabel* analysisLabel_;        // "5：统计分析"
  QLabel* exitLabel_;            // "退 出"
  QLabel* bottomLineLabel_;      // bottom line
  QLabel* guide_;                // guided start: the six steps, each a link, done ones ticked
  QToolButton* resetButton_;     // initialise
  QToolButton* subjectsButton_;  // subject setup
  QToolButton* classesButton_;   // class information
  QToolButton* scoresButton_;    // score entry
  QToolButton* analysisButton_;  // analysis
  QToolButton* exitButton_;      // exit
};

}  // namespace kv
