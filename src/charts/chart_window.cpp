/*
 * A top-level window that shows one chart chosen through five combo boxes and saves it to a file.
 * The constructor fills the boxes from the session's store and selects what the incoming request
 * names. It then wires the boxes so that each change builds a request, reads the chart content and
 * replaces the view's chart. The last content read is kept, so Save writes exactly what is shown,
 * and loading_ keeps Draw idle until the boxes are filled.
 */
#include "charts/chart_window.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "charts/chart_view.h"
#include "query/data_query.h"
#include "ui/guard.h"
#include "ui/wait_cursor.h"

namespace kv {
namespace {

const QString kChartTitle = QStringLiteral("图表");

QComboBox* MakeBox(const QString& name, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setMinimumContentsLength(8);
  return box;
}

// Leaves the current selection as it is when `text` is not in the box, so an unknown name in a
// request falls back to what the box already shows.
void Choose(QComboBox* box, const QString& text) {
  const int i = box->findText(text);
  if (i >= 0) box->setCurrentIndex(i);
}

// "全部" in a filter box means none chosen.
QString Chosen(const QComboBox* box) {
  const QString text = box->currentText();
  return text == kQueryAll ? QString() : text;
}

}  // namespace

ChartWindow::ChartWindow(AppContext& ctx, const ChartRequest& request, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(ctx) {
  setObjectName(QStringLiteral("ChartWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(kChartTitle);

  staleBanner_ = new StaleBannerWidget(ctx_, this);
  kindBox_ = MakeBox(QStringLiteral("kindBox"), this);
  subjectBox_ = MakeBox(QStringLiteral("subjectBox"), this);
  schoolBox_ = MakeBox(QStringLiteral("schoolBox"), this);
  classBox_ = MakeBox(QStringLiteral("classBox"), this);
  lineBox_ = MakeBox(QStringLiteral("lineBox"), this);
  chartView_ = new QChartView(this);
  chartView_->setObjectName(QStringLiteral("chartView"));
  chartView_->setRenderHint(QPainter::Antialiasing);
  saveButton_ = new QPushButton(QStringLiteral("保存图表"), this);
  saveButton_->setObjectName(QStringLiteral("saveButton"));
  closeButton_ = new QPushButton(QStringLiteral("关 闭"), this);
  closeButton_->setObjectName(QStringLiteral("closeButton"));

  auto* top = new QHBoxLayout;
  const QList<std::pair<QString, QComboBox*>> boxes = {{QStringLiteral("图表"), kindBox_},
                                                       {QStringLiteral("科目"), subjectBox_},
                                                       {QStringLiteral("学校"), schoolBox_},
                                                       {QStringLiteral("班级"), classBox_},
                                                       {QStringLiteral("档次"), lineBox_}};
  for (const auto& [caption, box] : boxes) {
    top->addWidget(new QLabel(caption, this));
    top->addWidget(box, 1);
  }
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(saveButton_);
  bottom->addWidget(closeButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(staleBanner_);
  layout->addLayout(top);
  layout->addWidget(chartView_, 1);
  layout->addLayout(bottom);
  resize(960, 680);

  for (ChartKind kind : AllChartKinds()) {
    kindBox_->addItem(ChartKindCaption(kind), int(kind));
  }
  // Finds the request's kind by the int stored as item data.
  kindBox_->setCurrentIndex(kindBox_->findData(int(request.kind)));
  Guarded(ctx_.prompter, [&] {
    ctx_.session.LoadSubjects();
    subjectBox_->addItems(ctx_.session.subjectNames());
    schoolBox_->addItems(SchoolList(ctx_.session.store()));
    // Skips the first of the analysed line names.
    lineBox_->addItems(AnalysedLineNames(ctx_.session.store()).mid(1));
  });
  // Runs before the request's subject is chosen, so that 总分 can be selected for the lines kind.
  FitSubjectsToKind();
  Choose(subjectBox_, request.subject);
  if (!request.line.isEmpty()) Choose(lineBox_, request.line);
  Choose(schoolBox_, request.school.isEmpty() ? kQueryAll : request.school);
  // Filled only after the school is chosen, because the class list depends on that school.
  FillClasses();
  Choose(classBox_, request.className.isEmpty() ? kQueryAll : request.className);

  connect(schoolBox_, &QComboBox::currentIndexChanged, this, [this] {
    FillClasses();
    Draw();
  });
  // Connected before the Draw connection in the loop below, so Qt runs it first and the subject
  // list already fits the new kind when the chart is read.
  connect(kindBox_, &QComboBox::currentIndexChanged, this, [this] { FitSubjectsToKind(); });
  for (QComboBox* box : {kindBox_, subjectBox_, classBox_, lineBox_}) {
    connect(box, &QComboBox::currentIndexChanged, this, [this] { Draw(); });
  }
  connect(saveButton_, &QPushButton::clicked, this, [this] { Save(); });
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
  // Until here Draw returns at once, so filling and selecting the boxes above reads nothing; the
  // call below draws once.
  loading_ = false;
  Draw();
}

ChartRequest ChartWindow::Request() const {
  ChartRequest r;
  r.kind = ChartKind(kindBox_->currentData().toInt());
  r.subject = subjectBox_->currentText();
  r.school = Chosen(schoolBox_);
  // A class counts only with a chosen school; with 全部 schools the class is dropped, whatever the
  // class box shows.
  r.className = r.school.isEmpty() ? QString() : Chosen(classBox_);
  r.line = lineBox_->currentText();
  return r;
}

void ChartWindow::FitSubjectsToKind() {
  const bool lines = ChartKind(kindBox_->currentData().toInt()) == ChartKind::Lines;
  const QString total = QStringLiteral("总分");
  const int at = subjectBox_->findText(total);
  // Blocked so inserting or removing 总分 does not start a Draw while the window is half updated.
  // Removing the selected total quietly moves the selection, and the kind change's own Draw then
  // reads it.
  const QSignalBlocker block(subjectBox_);
  if (lines && at < 0) subjectBox_->insertItem(0, total);
  if (!lines && at >= 0) subjectBox_->removeItem(at);
  lineBox_->setEnabled(lines);
}

void ChartWindow::FillClasses() {
  const QSignalBlocker block(classBox_);
  classBox_->clear();
  const QString school = Chosen(schoolBox_);
  if (school.isEmpty()) {
    classBox_->addItem(kQueryAll);
  } else {
    Guarded(ctx_.prompter, [&] { classBox_->addItems(ClassList(ctx_.session.store(), school)); });
  }
  // The class box can be used only when one school is chosen.
  classBox_->setEnabled(!school.isEmpty());
}

void ChartWindow::Draw() {
  if (loading_) return;
  // Cleared first, so after a refusal or a store error the view shows an empty chart and the save
  // button is disabled.
  content_.reset();
  try {
    WaitCursor wait;
    content_ = ReadChart(ctx_.session.store(), Request());
  } catch (const ChartError& e) {
    ctx_.prompter.Inform(e.text(), kChartTitle);
  } catch (const StoreError& e) {
    ctx_.prompter.Critical(e.text(), kStoreErrorTitle);
  }
  // The view owns its chart and deletes the one it showed before.
  QChart* old = chartView_->chart();
  chartView_->setChart(content_ ? BuildChart(*content_) : new QChart);
  // The previous chart is deleted only after the view has switched to the new one.
  delete old;
  saveButton_->setEnabled(content_.has_value());
}

void ChartWindow::Save() {
  if (!content_) return;
  const ChartRequest r = Request();
  // For example, a profile of school A and class 1 gives "A1" plus the profile caption plus
  // ".png". The lines kind joins line, school and subject, and other kinds use the subject alone.
  const QString name = QStringLiteral("%1%2.png")
                           .arg(r.kind == ChartKind::Profile ? r.school + r.className
                                : r.kind == ChartKind::Lines ? r.line + r.school + r.subject
                                                             : r.subject,
                                ChartKindCaption(r.kind));
  const QString path =
      ctx_.files.SaveFile(FilePurpose::Export, QStringLiteral("保存图表"), name,
                          QStringLiteral("PNG 图片 (*.png);;SVG 矢量图 (*.svg);;PDF 文档 (*.pdf)"));
  // An empty path saves nothing.
  if (path.isEmpty()) return;
  Guarded(ctx_.prompter, [&] {
    WaitCursor wait;
    SaveChart(*content_, path);
  });
}

void ChartWindow::showEvent(QShowEvent* event) {
  // Refreshed each time the window is shown, not only when it is created.
  staleBanner_->Refresh();
  QWidget::showEvent(event);
}

}  // namespace kv
