/*
 * Builds the 生成报告 window and runs one batch of reports from it. The constructor lays out the kind
 * boxes, a school list that is enabled only while 全部学校 is unchecked, a folder row and the buttons,
 * then fills the list from the store. Generate first refuses bad choices with a warning and
 * returns 0. It then builds a ReportSource and plans jobs under a wait cursor, and runs
 * WriteReports on a worker while a ProgressWindow steps and can cancel. Chart drawing is handed
 * back to the GUI thread, and the counts are shown in the status label and a closing question.
 */
#include "reports/report_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QThread>
#include <QVBoxLayout>

#include "charts/chart_view.h"
#include "query/data_query.h"
#include "reports/report_batch.h"
#include "reports/report_renderer.h"
#include "ui/guard.h"
#include "ui/qt_worker.h"
#include "ui/wait_cursor.h"

namespace kv {
namespace {

// Sets the object name and hands the same pointer back, so each widget is created and named in one
// expression and can later be looked up by that name.
template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// Serves as the window title and as the title of every warning, the progress window and the
// closing question.
const QString kTitle = QStringLiteral("生成报告");

}  // namespace

ReportWindow::ReportWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
  // Qt deletes the window once it is closed, so the 关闭 button's close() also destroys it.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(kTitle);

  areaCheck_ = Named(new QCheckBox(QStringLiteral("全片报告（教育局）")), "areaCheck");
  schoolCheck_ = Named(new QCheckBox(QStringLiteral("学校报告（每校一份）")), "schoolCheck");
  classCheck_ = Named(new QCheckBox(QStringLiteral("班级报告（每班一份）")), "classCheck");
  teacherCheck_ =
      Named(new QCheckBox(QStringLiteral("教师报告（每位教师每科一份）")), "teacherCheck");
  cardsCheck_ = Named(new QCheckBox(QStringLiteral("学生成绩单（每班一份）")), "cardsCheck");
  hideRanksCheck_ =
      Named(new QCheckBox(QStringLiteral("成绩单不显示名次（改为等级）")), "hideRanksCheck");
  // Every report kind starts checked; hideRanksCheck_ is left out, so ranks are shown unless the
  // user asks otherwise.
  for (QCheckBox* box : {areaCheck_, schoolCheck_, classCheck_, teacherCheck_, cardsCheck_})
    box->setChecked(true);

  auto* kinds = new QGroupBox(QStringLiteral("报告种类"));
  auto* kindsLayout = new QVBoxLayout(kinds);
  for (QCheckBox* box :
       {areaCheck_, schoolCheck_, classCheck_, teacherCheck_, cardsCheck_, hideRanksCheck_})
    kindsLayout->addWidget(box);

  allSchoolsCheck_ = Named(new QCheckBox(QStringLiteral("全部学校")), "allSchoolsCheck");
  allSchoolsCheck_->setChecked(true);
  schoolList_ = Named(new QListWidget, "schoolList");
  // Starts disabled to match allSchoolsCheck_ starting checked; the toggled handler then keeps
  // enabled equal to !all.
  schoolList_->setEnabled(false);
  auto* schools = new QGroupBox(QStringLiteral("学校"));
  auto* schoolsLayout = new QVBoxLayout(schools);
  schoolsLayout->addWidget(allSchoolsCheck_);
  schoolsLayout->addWidget(schoolList_);
  connect(allSchoolsCheck_, &QCheckBox::toggled, this,
          [this](bool all) { schoolList_->setEnabled(!all); });

  folderEdit_ = Named(new QLineEdit, "folderEdit");
  browseButton_ = Named(new QPushButton(QStringLiteral("浏览…")), "browseButton");
  replaceCheck_ = Named(new QCheckBox(QStringLiteral("覆盖已有的同名文件")), "replaceCheck");
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(new QLabel(QStringLiteral("保存到文件夹：")));
  folderRow->addWidget(folderEdit_, 1);
  folderRow->addWidget(browseButton_);

  generateButton_ = Named(new QPushButton(QStringLiteral("生成报告")), "generateButton");
  openFolderButton_ = Named(new QPushButton(QStringLiteral("打开文件夹")), "openFolderButton");
  // Stays disabled until a Generate run gets past the worker.
  openFolderButton_->setEnabled(false);
  closeButton_ = Named(new QPushButton(QStringLiteral("关　闭")), "closeButton");
  statusLabel_ = Named(new QLabel, "statusLabel");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(statusLabel_, 1);
  buttons->addWidget(generateButton_);
  buttons->addWidget(openFolderButton_);
  buttons->addWidget(closeButton_);

  auto* top = new QHBoxLayout;
  top->addWidget(kinds);
  top->addWidget(schools, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(folderRow);
  layout->addWidget(replaceCheck_);
  layout->addLayout(buttons);
  resize(640, 420);

  connect(browseButton_, &QPushButton::clicked, this, &ReportWindow::ChooseFolder);
  connect(generateButton_, &QPushButton::clicked, this, [this] { Generate(); });
  // Opens whatever the edit holds at click time, which can differ from the folder just written if
  // the text was changed since.
  connect(openFolderButton_, &QPushButton::clicked, this,
          [this] { ctx_.opener.Open(folderEdit_->text().trimmed()); });
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
  // Called last, once schoolList_ exists to receive the items.
  FillSchools();
}

void ReportWindow::FillSchools() {
  Guarded(ctx_.prompter, [&] {
    // Each school after the first entry of SchoolList becomes a checkable, unchecked item, so an
    // explicit selection starts empty.
    for (const QString& school : SchoolList(ctx_.session.store()).mid(1)) {
      auto* item = new QListWidgetItem(school, schoolList_);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
  });
}

void ReportWindow::ChooseFolder() {
  const QString folder =
      ctx_.files.Folder(FilePurpose::Export, QStringLiteral("选择保存报告的文件夹"));
  // An empty result leaves the current folder text as it was.
  if (!folder.isEmpty()) folderEdit_->setText(folder);
}

int ReportWindow::Generate() {
  QList<ReportKind> kinds;
  // The order of this array sets the order of kinds handed to PlanReports, with Area first.
  const std::pair<QCheckBox*, ReportKind> boxes[] = {{areaCheck_, ReportKind::Area},
                                                     {schoolCheck_, ReportKind::School},
                                                     {classCheck_, ReportKind::Class},
                                                     {teacherCheck_, ReportKind::Teacher},
                                                     {cardsCheck_, ReportKind::Cards}};
  for (const auto& [box, kind] : boxes) {
    if (box->isChecked()) kinds << kind;
  }
  // Every refusal returns 0 before the store is read.
  if (kinds.isEmpty()) {
    ctx_.prompter.Warn(QStringLiteral("请选择要生成的报告种类！"), kTitle);
    return 0;
  }
  QStringList schools;
  // With 全部学校 checked, schools stays empty and is passed to PlanReports that way.
  if (!allSchoolsCheck_->isChecked()) {
    for (int i = 0; i < schoolList_->count(); ++i) {
      if (schoolList_->item(i)->checkState() == Qt::Checked)
        schools << schoolList_->item(i)->text();
    }
    if (schools.isEmpty()) {
      ctx_.prompter.Warn(QStringLiteral("请选择学校，或勾选“全部学校”！"), kTitle);
      return 0;
    }
    // Because kinds follows the array order, this equality holds only when Area is the sole kind
    // checked; Area plus any other kind goes ahead.
    if (kinds == QList<ReportKind>{ReportKind::Area}) {
      ctx_.prompter.Warn(QStringLiteral("全片报告只在选择“全部学校”时生成！"), kTitle);
      return 0;
    }
  }
  const QString folder = folderEdit_->text().trimmed();
  // isDir is false both for a missing path and for a file, and both get the 不存在 message.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    ctx_.prompter.Warn(folder.isEmpty() ? QStringLiteral("请选择保存报告的文件夹！")
                                        : QStringLiteral("文件夹“%1”不存在！").arg(folder),
                       kTitle);
    return 0;
  }

  int written = 0;
  Guarded(ctx_.prompter, [&] {
    std::unique_ptr<ReportSource> source;
    std::vector<ReportJob> jobs;
    {
      // The wait cursor lives only for loading and planning, so it is gone before the progress
      // window appears.
      WaitCursor wait;
      source =
          std::make_unique<ReportSource>(ctx_.session.store(), kinds.contains(ReportKind::Area));
      jobs = PlanReports(*source, kinds, schools);
    }
    // Picks the report font here on the GUI thread, before the worker starts drawing, as the
    // renderer requires.
    ReportFontFamily();
    ProgressWindow progress(this, kTitle, int(jobs.size()));
    progress.show();
    BatchOptions options;
    options.folder = folder;
    options.storePath = ctx_.session.store().path();
    options.force = replaceCheck_->isChecked();
    options.showRanks = !hideRanksCheck_->isChecked();
    // Only the path is used; it is shown relative to the chosen folder.
    options.progress = [&](int, int, const QString& path) {
      progress.Step(QDir(folder).relativeFilePath(path));
    };
    options.cancelled = [&] { return progress.Cancelled(); };
    // Qt Charts draw on the event thread only: the worker hands each chart over and waits.
    QObject* home = qApp;
    const ChartRecorder charts = [home](const ChartContent& content, QSizeF size) {
      QByteArray picture;
      auto draw = [&] { picture = ChartPictureData(content, size.toSize()); };
      // A blocking queued call into the thread that is already running would never return, so on
      // the GUI thread the chart is drawn directly.
      if (QThread::currentThread() == home->thread()) {
        draw();
      } else {
        // The caller waits until the GUI thread has drawn, so picture, captured by reference, is
        // still alive when it is filled.
        QMetaObject::invokeMethod(home, draw, Qt::BlockingQueuedConnection);
      }
      return picture;
    };
    BatchResult result;
    // result is read only after RunOnWorker returns; the blocking chart calls need the GUI thread
    // to handle queued calls while it waits.
    RunOnWorker([&] { result = WriteReports(*source, jobs, options, charts); });
    // written stays 0 unless the guarded block gets this far.
    written = result.written;
    openFolderButton_->setEnabled(true);
    // For example 12 written, 3 skipped and cancelled gives "已取消，已生成 12 份报告，3 份已经存在而未覆盖".
    QString text = QStringLiteral("已生成 %1 份报告").arg(result.written);
    if (result.skipped > 0) text += QStringLiteral("，%1 份已经存在而未覆盖").arg(result.skipped);
    if (result.cancelled) text = QStringLiteral("已取消，") + text;
    statusLabel_->setText(text);
    if (ctx_.prompter.Ask({text + QStringLiteral("。\n是否打开报告所在的文件夹？"),
                           Message::Icon::Information, Message::Buttons::YesNo, kTitle}) ==
        Button::Yes) {
      ctx_.opener.Open(folder);
    }
  });
  return written;
}

}  // namespace kv
