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
  void msgKmsz();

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
  // True when `table` exists; otherwise msgKmsz.
  bool RequireTable(const QString& table);
  void CloseOtherWindows();
  void OpenForm2(bool modal);
  // The three kinds of export behind the menu "数据输出".
  void ExportTable(const QString& table, const QString& sheet, const QString& title);
  void ExportBySubject(const QString& table, const QString& title);
  void ExportSubjectTables(const QString& suffix);

  // setup 系统设置
  void OnReset();
  void OnUsersetup();
  void OnEditpass();
  void OnCopymdb();
  void OnBakcopymdb();
  void OnYsmdb();
  void OnRekey();
  // inputdata 数据录入
  void OnInputKmsetup();
  void OnFromexcelKmsetup();
  void OnCreateexcel();
  void OnEnter();
  void OnCfromexcel();
  void OnFenshuenter();
  void OnFromexcel();
  void OnDataanalysis();
  void OnDataquiry0();
  void OnCharts();
  // outputdata 数据输出
  void OnKmsetuptoexcel();
  void OnBjxxbtoexcel();
  void OnFszbtoexcel();
  void OnPllyftoexcel();
  void OnXllyftoexcel();
  void OnBllyftoexcel();
  void OnJllyftoexcel();
  void OnXzfsjfbtoexcel();
  void OnBzfsjfbtoexcel();
  void OnZfmcbtoexcel();
  void OnFdrsbtoexcel();
  void OnDkpmtoexcel();
  void OnBfdrsbtoexcel();
  void OnXzffdrstoexcel();
  void OnOnekeyoutalltb();
  // help 帮助
  void OnUsehelp();
  void OnAbout();
  void OnExit();

  AppContext& ctx_;
  QFrame* Line1;          // line under the menu
  QFrame* Frame1;         // borderless white frame holding the labels and pictures
  QLabel* Label1;         // "欢迎使用Kevomar！"
  QLabel* Label2;         // note on the help menu
  QLabel* Label3;         // kept empty: the bottom line says all there is about Excel
  QLabel* Label4;         // "1：系统初始化"
  QLabel* Label5;         // "2：考试科目设置"
  QLabel* Label6;         // "3：班级信息录入"
  QLabel* Label7;         // "4：成绩录入"
  QLabel* Label8;         // "5：统计分析"
  QLabel* Label9;         // "退 出"
  QLabel* Label10;        // bottom line
  QLabel* Guide;          // guided start: the six steps, each a link, done ones ticked
  QToolButton* Picture1;  // initialise
  QToolButton* Picture2;  // subject setup
  QToolButton* Picture3;  // class information
  QToolButton* Picture4;  // score entry
  QToolButton* Picture5;  // analysis
  QToolButton* Picture7;  // exit
};

}  // namespace kv
