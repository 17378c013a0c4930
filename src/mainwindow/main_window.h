#pragma once

#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <functional>

#include "ui/app_context.h"

class QFrame;
class QScrollArea;

namespace kv {

// The main window, home of the work: the menu, a list of pages on the left and the chosen page
// on the right. The first page, 开始, holds the guided steps; the others are the working windows,
// which the navigator puts here by name (ShowPage, PutPage). Rights follow the signed-in user's
// type (mainwindow/rights.h) and are applied once, at construction. Each menu entry has its own
// handler named after the entry's objectName. Size, position and last page are kept in
// kevomar_window.ini beside the store.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(AppContext& ctx, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Offers the subject setup when no subjects are set; on Yes opens SubjectWindow (not modal).
  void OfferSubjectSetup();

  QAction* Entry(const QString& objectName) const;

  // Marks the steps of the guided start done or not from the store; hides it once all are done.
  void RefreshGuide();
  QMenu* Menu(const QString& objectName) const;

  // Adds an entry to the page list; choosing it runs `open`, which checks what the page needs
  // and ends in ShowPage or PutPage (or leaves the page shown as it was).
  void AddPage(const QString& name, const QString& caption, std::function<void()> open);
  // Shows the open page `name`, or the one `make` builds (it becomes a child of this window).
  QWidget* ShowPage(const QString& name, const std::function<QWidget*()>& make);
  // `page` takes the place of the page `name` (the page there, if another, is closed).
  void PutPage(const QString& name, QWidget* page);
  // The open page `name` or nullptr; "start" is the 开始 page.
  QWidget* Page(const QString& name) const;
  QString CurrentPage() const;
  // Opens the page shown when the window last closed (once the navigator puts pages here).
  void ShowLastPage();
  // Closes every page but 开始 at once, before the store changes under them.
  void ClosePages();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildMenu();
  void BuildFrame();
  void BuildStartPage();
  void BuildPages();
  void ApplyRights();
  // Runs a menu entry as its menu would, or says "没有操作权限！" when the user may not.
  void RunEntry(const QString& objectName);
  // A link of the guided start: "step1" … "step6".
  void OnGuideLink(const QString& link);
  void OnPageChosen(int row);
  // The list follows the page shown.
  void MarkPage(const QString& name);
  void RestoreWindowState();
  void SaveWindowState() const;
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
  QListWidget* pageList_;      // the pages, by caption
  QStackedWidget* pageStack_;  // the page shown
  QWidget* startPage_;         // 开始
  QLabel* welcomeLabel_;       // "欢迎使用Kevomar！"
  QLabel* helpNoteLabel_;      // note on the help menu
  QLabel* excelNoteLabel_;     // kept empty: the bottom line says all there is about Excel
  QLabel* bottomLineLabel_;    // bottom line
  QLabel* guide_;              // guided start: the six steps, each a link, done ones ticked
  struct PageSlot {
    QPointer<QWidget> page;
    QScrollArea* frame;  // scrolls the page where the window is smaller than the page
  };
  QHash<QString, PageSlot> pages_;
  QHash<QString, std::function<void()>> openers_;
};

}  // namespace kv
