/*
 * Builds a fixed-layout window that lets the user pick a workbook, lists its sheets, and imports
 * the selected sheet into the table given at construction. OnBrowse fills the sheet list, and
 * OnImport (the button or a double click) hands the sheet to RunImport, which runs the import on a
 * worker thread over a store connection of its own. Progress comes back to the bar through queued
 * calls. SetRunning swaps 退出 for 取消 and disables the other controls; 取消 only raises cancel_, which
 * the worker polls. closeEvent refuses to close while running_ is set. A successful import reloads
 * the session's subjects, announces the change, tells the navigator and closes the window.
 */
#include "excel/import_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QScreen>

#include "excel/excel_error.h"
#include "excel/import.h"
#include "excel/workbook_reader.h"
#include "masterdata/subject_list.h"
#include "store/store.h"
#include "ui/guard.h"
#include "ui/qt_controls.h"
#include "ui/qt_worker.h"
#include "ui/wait_cursor.h"

namespace kv {

namespace {

// Creates a child widget owned by `parent` through Qt's parent–child ownership and gives it its
// name and fixed geometry in one call.
template <class W>
W* Make(QWidget* parent, const QString& name, const QRect& geometry) {
  auto* w = new W(parent);
  w->setObjectName(name);
  w->setGeometry(geometry);
  return w;
}

// What the user knows each importable table as, with its stored name for the workbook's header.
QString WindowTitleFor(const QString& table) {
  // Built once. A table missing from the map falls back to its own name, so "Xyz" gives "导入：Xyz
  // (Xyz)".
  static const QHash<QString, QString> kNames = {
      {QStringLiteral("Fszb"), QStringLiteral("学生成绩")},
      {QStringLiteral("Bjxxb"), QStringLiteral("班级信息")},
      {QStringLiteral("Kmszb"), QStringLiteral("科目设置")},
  };
  return QStringLiteral("导入：%1 (%2)").arg(kNames.value(table, table), table);
}

}  // namespace

ImportWindow::ImportWindow(AppContext& ctx, const QString& table, const QString& transferTitle,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(ctx), table_(table), transferTitle_(transferTitle) {
  setObjectName(QStringLiteral("ImportWindow"));
  // Qt deletes the window once a close is accepted; closeEvent keeps that from happening while a
  // worker still reports to it.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(WindowTitleFor(table_));
  setFixedSize(Tw(6330), Tw(4590));

  workbookLabel_ = Make<QLabel>(this, QStringLiteral("workbookLabel"), TwRect(240, 120, 5895, 255));
  workbookLabel_->setText(QStringLiteral("Excel工作簿："));
  workbookPathEdit_ =
      Make<QLineEdit>(this, QStringLiteral("workbookPathEdit"), TwRect(240, 480, 4575, 390));
  workbookPathEdit_->setText(QStringLiteral("Excel工作簿路径和名称"));
  workbookPathEdit_->setReadOnly(true);
  browseButton_ =
      Make<QPushButton>(this, QStringLiteral("browseButton"), TwRect(5040, 480, 1095, 375));
  browseButton_->setText(QStringLiteral("浏　览"));
  browseButton_->setToolTip(QStringLiteral("点击打开数据所在工作簿。"));
  sheetLabel_ = Make<QLabel>(this, QStringLiteral("sheetLabel"), TwRect(240, 1200, 1200, 255));
  sheetLabel_->setText(QStringLiteral("工作表："));
  sheetList_ = Make<QListWidget>(this, QStringLiteral("sheetList"), TwRect(240, 1440, 4575, 2280));
  blankAsAbsentBox_ =
      Make<QCheckBox>(this, QStringLiteral("blankAsAbsentBox"), TwRect(240, 3780, 4575, 330));
  blankAsAbsentBox_->setText(QStringLiteral("空白成绩按缺考（无成绩）导入"));
  blankAsAbsentBox_->setChecked(false);
  // Only the scores table offers the checkbox; RunImport also tests table_, so a checked box on
  // another table has no effect.
  blankAsAbsentBox_->setVisible(table_ == QLatin1String("Fszb"));
  importButton_ =
      Make<QPushButton>(this, QStringLiteral("importButton"), TwRect(5040, 3360, 1095, 375));
  importButton_->setText(QStringLiteral("导  入"));
  exitButton_ =
      Make<QPushButton>(this, QStringLiteral("exitButton"), TwRect(5040, 4080, 1095, 375));
  exitButton_->setText(QStringLiteral("退　出"));
  // Shares the exit button's geometry; SetRunning shows exactly one of the two.
  cancelButton_ =
      Make<QPushButton>(this, QStringLiteral("cancelButton"), TwRect(5040, 4080, 1095, 375));
  cancelButton_->setText(QStringLiteral("取　消"));
  cancelButton_->setVisible(false);
  progressBar_ =
      Make<QProgressBar>(this, QStringLiteral("progressBar"), TwRect(240, 4200, 4575, 255));
  progressBar_->setTextVisible(false);
  progressBar_->setVisible(false);

  connect(browseButton_, &QPushButton::clicked, this, &ImportWindow::OnBrowse);
  connect(importButton_, &QPushButton::clicked, this, &ImportWindow::OnImport);
  connect(sheetList_, &QListWidget::itemDoubleClicked, this, &ImportWindow::OnImport);
  connect(exitButton_, &QPushButton::clicked, this, &QWidget::close);
  // Only sets the atomic flag that options.cancelled reads on the worker. Disabling the button
  // keeps a second click from doing anything. SetRunning clears both the flag and the button state
  // on the next start or end.
  connect(cancelButton_, &QPushButton::clicked, this, [this] {
    cancel_ = true;
    cancelButton_->setEnabled(false);
  });

  // Centres on the owning window, else on the screen's available area, else on an assumed 1024×768
  // area when no screen is known.
  const QRect owner = parent ? parent->window()->geometry()
                             : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768));
  move(owner.center() - rect().center());
}

void ImportWindow::OnBrowse() {
  const QString path =
      ctx_.files.OpenFile(FilePurpose::Import, QStringLiteral("请选择要导入的Excel文件！"),
                          transferTitle_ + QStringLiteral(".xlsx"), kOpenWorkbookFilter);
  // An empty path means the dialog was dismissed; the previous workbook and its sheet list stay as
  // they were.
  if (path.isEmpty()) return;
  workbookPath_ = path;
  workbookPathEdit_->setText(path);
  // The old workbook's sheets go even when the new one cannot be read.
  sheetList_->clear();
  // If Open or SheetNames throws, addItems is never reached, so the list stays empty beside the
  // new path.
  Guarded(ctx_.prompter, [&] {
    WaitCursor wait;
    sheetList_->addItems(WorkbookReader::Open(path)->SheetNames());
  });
}

void ImportWindow::OnImport() {
  // Keeps a second import from starting if a click or double click arrives while one is already
  // running.
  if (running_) return;
  const QListWidgetItem* item = sheetList_->currentItem();
  // Only a current item that is also selected counts; otherwise an empty sheet name is passed on.
  const QString sheet = item && item->isSelected() ? item->text() : QString();
  // Set inside the guarded lambda so that the follow-up steps run outside it, after the prompter
  // has handled any error.
  bool imported = false;
  Guarded(ctx_.prompter, [&] {
    const ImportResult result = RunImport(sheet);
    switch (result.outcome) {
      case ImportOutcome::Imported:
        imported = true;
        importButton_->setEnabled(false);
        progressBar_->setVisible(false);
        break;
      case ImportOutcome::Cancelled:
        close();
        break;
      // These outcomes leave the window open with the bar reset to 0, so the user can choose
      // another sheet and try again.
      case ImportOutcome::CellRejected:
      case ImportOutcome::DuplicatesRefused:
      case ImportOutcome::Failed:
      case ImportOutcome::Stopped:
        progressBar_->setValue(0);
        break;
      default:
        break;
    }
  });
  // The subjects are reloaded before the change is announced and before the navigator hears of the
  // import.
  if (imported) {
    ctx_.session.LoadSubjects();
    ctx_.session.NotifyStoreChanged();  // open windows show rows the import replaced
    ctx_.navigator.Imported(table_);
    close();
  }
}

ImportResult ImportWindow::RunImport(const QString& sheet) {
  ImportOptions options;
  // Tests the table as well as the box, because the box stays created, though hidden, for other
  // tables.
  options.absentScores = table_ == QLatin1String("Fszb") && blankAsAbsentBox_->isChecked();
  // Quotes the checkbox's own text, so the hint always names the control as the user sees it.
  options.blankScoreHint =
      QStringLiteral("若空白表示缺考，请勾选“%1”后再导入。").arg(blankAsAbsentBox_->text());
  if (table_ == QLatin1String("Kmszb")) {
    // Only the subject-settings table gets the extra check, and it runs against the worker's own
    // store.
    options.checkTable = [](Store& store) {
      return SubjectListProblem(store, QStringLiteral("Kmszb"));
    };
  }
  // cancel_ is atomic because the UI thread writes it while the worker reads it.
  options.cancelled = [this] { return cancel_.load(); };
  // Read on the UI thread; the worker opens its own Store from them, since a store connection
  // serves one thread.
  const QString path = ctx_.session.store().path();
  const QString key = ctx_.session.store().key();
  WorkerPrompter prompter(ctx_.prompter);
  ImportResult result;
  // Controls are locked before the worker starts. The catch unlocks them and rethrows, so the
  // Guarded call in OnImport still sees the error.
  SetRunning(true);
  try {
    RunOnWorker([&] {
      std::unique_ptr<Store> own = Store::Open(path, key);
      result = ImportWorkbookSheet(
          *own, prompter, table_, workbookPath_, sheet,
          [this](int done, int total) {
            // Runs on the worker, so the widget update is queued to the window's thread. With
            // total 0, a maximum of 1 keeps the bar from turning into Qt's busy indicator.
            QMetaObject::invokeMethod(
                this,
                [this, done, total] {
                  progressBar_->setMaximum(std::max(total, 1));
                  progressBar_->setVisible(true);
                  progressBar_->setValue(done);
                },
                Qt::QueuedConnection);
          },
          options);
    });
  } catch (...) {
    SetRunning(false);
    throw;
  }
  SetRunning(false);
  return result;
}

void ImportWindow::SetRunning(bool on) {
  running_ = on;
  // Cleared on both entry and exit, so a 取消 from one run never stops the next.
  cancel_ = false;
  for (QWidget* w : std::initializer_list<QWidget*>{browseButton_, importButton_, exitButton_,
                                                    sheetList_, blankAsAbsentBox_})
    w->setEnabled(!on);
  exitButton_->setVisible(!on);
  cancelButton_->setEnabled(on);
  cancelButton_->setVisible(on);
}

// Ignoring the close keeps the window, and `this` in the queued progress calls, alive until the
// worker finishes.
void ImportWindow::closeEvent(QCloseEvent* event) {
  if (running_) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

}  // namespace kv
