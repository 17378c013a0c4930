// ImportWindow lives here because its role, the import, names it better than its number.
#include "excel/import_window.h"

#include <QApplication>
#include <QCloseEvent>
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

template <class W>
W* Make(QWidget* parent, const QString& name, const QRect& geometry) {
  auto* w = new W(parent);
  w->setObjectName(name);
  w->setGeometry(geometry);
  return w;
}

}  // namespace

ImportWindow::ImportWindow(AppContext& ctx, const QString& table, const QString& transferTitle,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(ctx), table_(table), transferTitle_(transferTitle) {
  setObjectName(QStringLiteral("ImportWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Excel数据导入"));
  setFixedSize(Tw(6330), Tw(4590));

  Label1 = Make<QLabel>(this, QStringLiteral("Label1"), TwRect(240, 120, 5895, 255));
  Label1->setText(QStringLiteral("Excel工作簿："));
  Text1 = Make<QLineEdit>(this, QStringLiteral("Text1"), TwRect(240, 480, 4575, 390));
  Text1->setText(QStringLiteral("Excel工作簿路径和名称"));
  Text1->setReadOnly(true);
  Command1 = Make<QPushButton>(this, QStringLiteral("Command1"), TwRect(5040, 480, 1095, 375));
  Command1->setText(QStringLiteral("浏　览"));
  Command1->setToolTip(QStringLiteral("点击打开数据所在工作簿。"));
  Label2 = Make<QLabel>(this, QStringLiteral("Label2"), TwRect(240, 1200, 1200, 255));
  Label2->setText(QStringLiteral("工作表："));
  List1 = Make<QListWidget>(this, QStringLiteral("List1"), TwRect(240, 1440, 4575, 2280));
  Check1 = Make<QCheckBox>(this, QStringLiteral("Check1"), TwRect(240, 3780, 4575, 330));
  Check1->setText(QStringLiteral("空白成绩按缺考（无成绩）导入"));
  Check1->setChecked(false);
  Check1->setVisible(table_ == QLatin1String("Fszb"));
  Command2 = Make<QPushButton>(this, QStringLiteral("Command2"), TwRect(5040, 3360, 1095, 375));
  Command2->setText(QStringLiteral("导  入"));
  Command3 = Make<QPushButton>(this, QStringLiteral("Command3"), TwRect(5040, 4080, 1095, 375));
  Command3->setText(QStringLiteral("退　出"));
  Command4 = Make<QPushButton>(this, QStringLiteral("Command4"), TwRect(5040, 4080, 1095, 375));
  Command4->setText(QStringLiteral("取　消"));
  Command4->setVisible(false);
  ProgressBar1 =
      Make<QProgressBar>(this, QStringLiteral("ProgressBar1"), TwRect(240, 4200, 4575, 255));
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setVisible(false);

  connect(Command1, &QPushButton::clicked, this, &ImportWindow::OnBrowse);
  connect(Command2, &QPushButton::clicked, this, &ImportWindow::OnImport);
  connect(List1, &QListWidget::itemDoubleClicked, this, &ImportWindow::OnImport);
  connect(Command3, &QPushButton::clicked, this, &QWidget::close);
  connect(Command4, &QPushButton::clicked, this, [this] {
    cancel_ = true;
    Command4->setEnabled(false);
  });

  const QRect owner = parent ? parent->window()->geometry()
                             : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768));
  move(owner.center() - rect().center());
}

void ImportWindow::OnBrowse() {
  const QString path =
      ctx_.files.OpenFile(QStringLiteral("请选择要导入的Excel文件！"),
                          transferTitle_ + QStringLiteral(".xlsx"), kOpenWorkbookFilter);
  if (path.isEmpty()) return;
  workbookPath_ = path;
  Text1->setText(path);
  Guarded(ctx_.prompter, [&] {
    WaitCursor wait;
    const QStringList sheets = WorkbookReader::Open(path)->SheetNames();
    List1->clear();
    List1->addItems(sheets);
  });
}

void ImportWindow::OnImport() {
  if (running_) return;
  const QListWidgetItem* item = List1->currentItem();
  const QString sheet = item && item->isSelected() ? item->text() : QString();
  bool imported = false;
  Guarded(ctx_.prompter, [&] {
    const ImportResult result = RunImport(sheet);
    switch (result.outcome) {
      case ImportOutcome::Imported:
        imported = true;
        Command2->setEnabled(false);
        ProgressBar1->setVisible(false);
        break;
      case ImportOutcome::Cancelled:
        close();
        break;
      case ImportOutcome::CellRejected:
      case ImportOutcome::DuplicatesRefused:
      case ImportOutcome::Failed:
      case ImportOutcome::Stopped:
        ProgressBar1->setValue(0);
        break;
      default:
        break;
    }
  });
  if (imported) {
    ctx_.session.LoadSubjects();
    ctx_.session.NotifyStoreChanged();  // open windows show rows the import replaced
    ctx_.navigator.Imported(table_);
    close();
  }
}

ImportResult ImportWindow::RunImport(const QString& sheet) {
  ImportOptions options;
  options.absentScores = table_ == QLatin1String("Fszb") && Check1->isChecked();
  if (table_ == QLatin1String("Kmszb")) {
    options.checkTable = [](Store& store) {
      return SubjectListProblem(store, QStringLiteral("Kmszb"));
    };
  }
  options.cancelled = [this] { return cancel_.load(); };
  const QString path = ctx_.session.store().path();
  const QString key = ctx_.session.store().key();
  WorkerPrompter prompter(ctx_.prompter);
  ImportResult result;
  SetRunning(true);
  try {
    RunOnWorker([&] {
      std::unique_ptr<Store> own = Store::Open(path, key);
      result = ImportWorkbookSheet(
          *own, prompter, table_, workbookPath_, sheet,
          [this](int done, int total) {
            QMetaObject::invokeMethod(
                this,
                [this, done, total] {
                  ProgressBar1->setMaximum(std::max(total, 1));
                  ProgressBar1->setVisible(true);
                  ProgressBar1->setValue(done);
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
  cancel_ = false;
  for (QWidget* w : std::initializer_list<QWidget*>{Command1, Command2, Command3, List1, Check1})
    w->setEnabled(!on);
  Command3->setVisible(!on);
  Command4->setEnabled(on);
  Command4->setVisible(on);
}

void ImportWindow::closeEvent(QCloseEvent* event) {
  if (running_) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

}  // namespace kv
