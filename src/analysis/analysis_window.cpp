#include "analysis/analysis_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "analysis/band_settings.h"
#include "analysis/quality_settings.h"
#include "store/progress.h"
#include "ui/guard.h"
#include "ui/qt_worker.h"
#include "ui/wait_cursor.h"

namespace kv {
namespace {

template <class T>
T* Named(T* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QCheckBox* Box(const char* name, const QString& caption, const QString& tip = {}) {
  auto* b = Named(new QCheckBox(caption), name);
  if (!tip.isEmpty()) b->setToolTip(tip);
  return b;
}

const QString kSlowTip = QStringLiteral("此项统计比较费时！如不需要最好不要选择！");

}  // namespace

AnalysisWindow::AnalysisWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("数据分析设置"));

  Frame1 = Named(new QGroupBox(QStringLiteral("分析选项")), "Frame1");
  Option3 = Named(new QRadioButton(QStringLiteral("按学生基数分析")), "Option3");
  Option3->setToolTip(QStringLiteral("一般指的是入校时的学籍数。"));
  Option1 = Named(new QRadioButton(QStringLiteral("按参评人数分析")), "Option1");
  Option1->setToolTip(QStringLiteral("参加评比的人数，可以是学生基数按一定比例计算出来的。"));
  Option2 = Named(new QRadioButton(QStringLiteral("按参考人数分析")), "Option2");
  Option2->setToolTip(QStringLiteral("实际参加考试的人数"));
  auto* options = new QHBoxLayout(Frame1);
  options->addWidget(Option3);
  options->addWidget(Option1);
  options->addWidget(Option2);

  Frame2 = Named(new QGroupBox(QStringLiteral("请选择要分析的项目：")), "Frame2");
  Check8 = Box("Check8", QStringLiteral("分校统计总分生均分"));
  Check9 = Box("Check9", QStringLiteral("分班统计总分生均分"));
  Check10 =
      Box("Check10", QStringLiteral("分班分校统计总分各分数段人数  ( 要在右下角设置分段分数 )"));
  Check11 = Box("Check11", QStringLiteral("分片统计各科两率一分"));
  Check1 = Box("Check1", QStringLiteral("分校统计各科两率一分"),
               QStringLiteral("以学校为单位统计各科及格率，优秀率和平均分。"));
  Check2 = Box("Check2", QStringLiteral("分班统计各科两率一分"),
               QStringLiteral("以班为单位统计各科及格率，优秀率和平均分。"));
  Check3 = Box("Check3", QStringLiteral("分教师统计各科两率一分"),
               QStringLiteral("以每位教师所带同科所有班为单位统计各科及格率，优秀率和平均分。"));
  Check5 = Box("Check5", QStringLiteral("分班统计单科各分数段内人数  ( 要在右侧设置分段系数 )"),
               QStringLiteral("分段系数指的是科目满分百分比。"));
  Check7 = Box("Check7", QStringLiteral("学生单科分数班级名次、校内名次、片内名次"), kSlowTip);
  Check4 = Box("Check4", QStringLiteral("计算个人总分、班级名次、校内名次、片内名次"), kSlowTip);
  Check12 =
      Box("Check12",
          QStringLiteral("学科质量分析（最高分、最低分、标准差、中位数、良好率、低分率、超均率、"
                         "难度、区分度、标准分）"),
          QStringLiteral("良好系数和低分系数在右下角设置。"));
  Check6 = Box("Check6", QStringLiteral("以上项目全选"));
  Check6->setStyleSheet(QStringLiteral("color: red"));
  auto* checks = new QVBoxLayout(Frame2);
  for (QCheckBox* b : {Check8, Check9, Check10, Check11, Check1, Check2, Check3, Check5, Check7,
                       Check4, Check12, Check6})
    checks->addWidget(b);

  auto editorColumn = [](QGroupBox* frame, QLabel* label, QLineEdit* text, QPushButton* add,
                         QPushButton* del, QPushButton* ok, DataGrid* grid) {
    auto* grid_ = new QGridLayout(frame);
    auto* column = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{label, text, add, del, ok})
      column->addWidget(w);
    column->addStretch();
    grid_->addLayout(column, 0, 0);
    grid_->addWidget(grid, 0, 1);
    grid_->setColumnStretch(1, 1);
    text->setFixedWidth(80);
  };

  Frame3 = Named(new QGroupBox(QStringLiteral("单科分段系数设置：")), "Frame3");
  Label2 = Named(new QLabel(QStringLiteral("分段系数")), "Label2");
  Text2 = Named(new QLineEdit, "Text2");
  Text2->setMaxLength(3);
  Text2->setStyleSheet(QStringLiteral("background-color: #FFFFC0"));
  Text2->setToolTip(
      QStringLiteral("满分的百分比，如100、90、80、70 等。不要百分号！要按从大到小的顺序输入！！"));
  Command2 = Named(new QPushButton(QStringLiteral("添　加")), "Command2");
  Command2->setToolTip(QStringLiteral("所有分段系数添加完成后要按确定按钮！"));
  Command3 = Named(new QPushButton(QStringLiteral("删　除")), "Command3");
  Command1 = Named(new QPushButton(QStringLiteral("确　定")), "Command1");
  DataGrid1 = Named(new DataGrid, "DataGrid1");
  editorColumn(Frame3, Label2, Text2, Command2, Command3, Command1, DataGrid1);

  Frame4 = Named(new QGroupBox(QStringLiteral("单科分段分数显示")), "Frame4");
  DataGrid2 = Named(new DataGrid, "DataGrid2");
  (new QVBoxLayout(Frame4))->addWidget(DataGrid2);

  Frame5 = Named(new QGroupBox(QStringLiteral("总分分段分数设置")), "Frame5");
  Label1 = Named(new QLabel(QStringLiteral("分段分数")), "Label1");
  Text1 = Named(new QLineEdit, "Text1");
  Text1->setStyleSheet(QStringLiteral("background-color: #C0FFC0"));
  Command6 = Named(new QPushButton(QStringLiteral("添加")), "Command6");
  Command6->setToolTip(QStringLiteral("所有分段分数添加完成后要按确定按钮！"));
  Command7 = Named(new QPushButton(QStringLiteral("删除")), "Command7");
  Command8 = Named(new QPushButton(QStringLiteral("确定")), "Command8");
  DataGrid3 = Named(new DataGrid, "DataGrid3");
  editorColumn(Frame5, Label1, Text1, Command6, Command7, Command8, DataGrid3);

  // The good and the low line of the quality analysis, per cent of the full mark.
  Frame6 = Named(new QGroupBox(QStringLiteral("学科质量分析系数")), "Frame6");
  Text3 = Named(new QLineEdit, "Text3");
  Text4 = Named(new QLineEdit, "Text4");
  for (QLineEdit* t : {Text3, Text4}) {
    t->setMaxLength(2);
    t->setFixedWidth(50);
    t->setToolTip(QStringLiteral("满分的百分比，1 到 99 之间的整数，低分系数要小于良好系数。"));
  }
  Command10 = Named(new QPushButton(QStringLiteral("保存系数")), "Command10");
  auto* quality = new QHBoxLayout(Frame6);
  quality->addWidget(new QLabel(QStringLiteral("良好系数")));
  quality->addWidget(Text3);
  quality->addWidget(new QLabel(QStringLiteral("低分系数")));
  quality->addWidget(Text4);
  quality->addWidget(Command10);
  quality->addStretch();

  Picture1 = Named(new QWidget, "Picture1");
  Picture1->setAutoFillBackground(true);
  Picture1->setBackgroundRole(QPalette::Window);
  Label3 = Named(new QLabel(QStringLiteral("系统正在统计分析，请稍候......")), "Label3");
  QFont bold(QStringLiteral("宋体"));
  bold.setPointSize(9);
  bold.setBold(true);
  Label3->setFont(bold);
  Label3->setForegroundRole(QPalette::WindowText);
  ProgressBar1 = Named(new QProgressBar, "ProgressBar1");
  Command9 = Named(new QPushButton(QStringLiteral("取消")), "Command9");
  auto* strip = new QHBoxLayout(Picture1);
  strip->addWidget(Label3, 1);
  strip->addWidget(ProgressBar1);
  strip->addWidget(Command9);
  connect(Command9, &QPushButton::clicked, this, [this] {
    cancel_ = true;
    Command9->setEnabled(false);
  });
  Command4 = Named(new QPushButton(QStringLiteral("分　析")), "Command4");
  Command5 = Named(new QPushButton(QStringLiteral("退　出")), "Command5");

  auto* layout = new QGridLayout(this);
  layout->addWidget(Frame1, 0, 0);
  layout->addWidget(Frame2, 1, 0);
  layout->addWidget(Frame4, 2, 0, 2, 1);
  layout->addWidget(Frame3, 0, 1, 2, 1);
  layout->addWidget(Frame5, 2, 1);
  layout->addWidget(Frame6, 3, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Picture1, 1);
  bottom->addWidget(Command4);
  bottom->addWidget(Command5);
  layout->addLayout(bottom, 4, 0, 1, 2);

  // Option1 comes first in the tab order: it takes the focus and with it the selection.
  setTabOrder(Option1, Option3);
  setTabOrder(Option3, Option2);

  Text1->installEventFilter(this);
  Text2->installEventFilter(this);
  Text3->installEventFilter(this);
  Text4->installEventFilter(this);
  connect(Check5, &QCheckBox::toggled, this, &AnalysisWindow::SetSubjectBandControls);
  connect(Check10, &QCheckBox::toggled, this, &AnalysisWindow::SetTotalBandControls);
  connect(Check6, &QCheckBox::clicked, this, [this](bool on) {
    AnalysisItems items;
    if (on) items = AnalysisItems::All();
    SetCheckedItems(items);
  });
  connect(Command2, &QPushButton::clicked, this, &AnalysisWindow::AddCoefficientClicked);
  connect(Command3, &QPushButton::clicked, this, &AnalysisWindow::DeleteCoefficientClicked);
  connect(Command1, &QPushButton::clicked, this, [this] {
    bool applied = false;
    Guarded(ctx_.prompter, [&] {
      applied = ApplyCoefficients(ctx_.session.store(), ctx_.session, ctx_.prompter);
    });
    if (applied) ReopenKeepingItems();
  });
  connect(Command6, &QPushButton::clicked, this, &AnalysisWindow::AddBoundaryClicked);
  connect(Command7, &QPushButton::clicked, this, &AnalysisWindow::DeleteBoundaryClicked);
  connect(Command8, &QPushButton::clicked, this, [this] {
    bool applied = false;
    Guarded(ctx_.prompter, [&] {
      applied = ApplyTotalBoundaries(ctx_.session.store(), ctx_.session, ctx_.prompter);
    });
    if (applied) ReopenKeepingItems();
  });
  connect(Command10, &QPushButton::clicked, this, &AnalysisWindow::SaveQualityCoefficientsClicked);
  connect(Command4, &QPushButton::clicked, this, &AnalysisWindow::RunClicked);
  connect(Command5, &QPushButton::clicked, this, &QWidget::close);

  Open();
  // Fixed size: 9300 × 9300 twips, or larger where the captions need it.
  const QSize hint = sizeHint().expandedTo(QSize(620, 620));
  setFixedSize(hint);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

QString AnalysisWindow::Basis() const {
  if (Option3->isChecked()) return kBasisEnrolled;
  if (Option2->isChecked()) return kBasisPresent;
  return kBasisAssessed;
}

void AnalysisWindow::Open() {
  SetSubjectBandControls(false);
  SetTotalBandControls(false);
  Text1->clear();
  Text2->clear();
  SetCheckedItems({});
  Check6->setChecked(false);
  Option1->setChecked(true);
  Option1->setFocus();
  Picture1->hide();
  setWindowTitle(QStringLiteral("数据分析设置"));
  Guarded(ctx_.prompter, [&] {
    Store& store = ctx_.session.store();
    RefreshEntrantCounts(store);
    ShowCoefficients();
    PrepareSubjectBands(store, ctx_.session);
    DataGrid2->Bind(OpenFdb(store));
    ShowBoundaries();
    ShowQualityCoefficients();
  });
}

void AnalysisWindow::ShowQualityCoefficients() {
  const quality::Coefficients c = LoadQualityCoefficients(ctx_.session.store());
  Text3->setText(QString::number(c.good));
  Text4->setText(QString::number(c.low));
}

void AnalysisWindow::SaveQualityCoefficientsClicked() {
  Guarded(ctx_.prompter, [&] {
    if (SetQualityCoefficients(ctx_.session.store(), ctx_.prompter, Text3->text(), Text4->text()))
      return;
    // Refused: show again what is stored.
    ShowQualityCoefficients();
  });
}

void AnalysisWindow::ReopenKeepingItems() {
  const AnalysisItems items = CheckedItems();
  const bool all = Check6->isChecked();
  Open();
  SetCheckedItems(items);
  Check6->setChecked(all);
}

void AnalysisWindow::ShowCoefficients() {
  coefficients_ = OpenCoefficientList(ctx_.session.store());
  DataGrid1->Bind(coefficients_);
}

void AnalysisWindow::ShowBoundaries() {
  boundaries_ = OpenBoundaryList(ctx_.session.store());
  DataGrid3->Bind(boundaries_);
}

void AnalysisWindow::SetSubjectBandControls(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{Frame3, Frame4, Command1, Command2, Command3})
    w->setEnabled(on);
}

void AnalysisWindow::SetTotalBandControls(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{Frame5, Command6, Command7, Command8})
    w->setEnabled(on);
}

AnalysisItems AnalysisWindow::CheckedItems() const {
  AnalysisItems items;
  items.area = Check11->isChecked();
  items.schools = Check1->isChecked();
  items.classes = Check2->isChecked();
  items.teachers = Check3->isChecked();
  items.schoolMeans = Check8->isChecked();
  items.classMeans = Check9->isChecked();
  items.subjectBands = Check5->isChecked();
  items.totalBands = Check10->isChecked();
  items.totalRanks = Check4->isChecked();
  items.subjectRanks = Check7->isChecked();
  items.quality = Check12->isChecked();
  return items;
}

void AnalysisWindow::SetCheckedItems(const AnalysisItems& items) {
  Check11->setChecked(items.area);
  Check1->setChecked(items.schools);
  Check2->setChecked(items.classes);
  Check3->setChecked(items.teachers);
  Check8->setChecked(items.schoolMeans);
  Check9->setChecked(items.classMeans);
  Check5->setChecked(items.subjectBands);
  Check10->setChecked(items.totalBands);
  Check4->setChecked(items.totalRanks);
  Check7->setChecked(items.subjectRanks);
  Check12->setChecked(items.quality);
}

bool AnalysisWindow::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == Text3 || watched == Text4) && event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (!text.isEmpty() && text[0].isPrint())
      return !(text.size() == 1 && text[0] >= u'0' && text[0] <= u'9');
  }
  if ((watched == Text1 || watched == Text2) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      (watched == Text2 ? Command2 : Command6)->setFocus();
      return true;
    }
    if (key->key() == Qt::Key_Backspace) return false;
    // Keys that type a character: digits only.
    const QString text = key->text();
    if (!text.isEmpty() && text[0].isPrint())
      return !(text.size() == 1 && text[0] >= u'0' && text[0] <= u'9');
  }
  return QWidget::eventFilter(watched, event);
}

void AnalysisWindow::AddCoefficientClicked() {
  Guarded(ctx_.prompter, [&] {
    switch (AddCoefficient(ctx_.session.store(), ctx_.prompter, Text2->text())) {
      case AddResult::Empty:
        Text2->setFocus();
        break;
      case AddResult::Refused:
        Text2->clear();
        break;
      case AddResult::Stopped:
        break;
      case AddResult::Added:
        ShowCoefficients();
        Text2->clear();
        Text2->setFocus();
        break;
    }
  });
}

void AnalysisWindow::DeleteCoefficientClicked() {
  if (!coefficients_ || coefficients_->RecordCount() == 0) return;
  if (!ctx_.prompter.AskToDestroy(QStringLiteral("你确定要删除此分段设置吗？"),
                                  QStringLiteral("提示！"), Message::Icon::Information))
    return;
  Guarded(ctx_.prompter, [&] { coefficients_->DeleteCurrent(); });
}

void AnalysisWindow::AddBoundaryClicked() {
  Guarded(ctx_.prompter, [&] {
    switch (AddTotalBoundary(ctx_.session.store(), ctx_.prompter, Text1->text())) {
      case AddResult::Empty:
        Text1->setFocus();
        break;
      case AddResult::Refused:
        Text1->clear();
        break;
      case AddResult::Stopped:
        break;
      case AddResult::Added:
        ShowBoundaries();
        Text1->clear();
        Text1->setFocus();
        break;
    }
  });
}

void AnalysisWindow::DeleteBoundaryClicked() {
  if (!boundaries_ || boundaries_->RecordCount() == 0) return;
  if (!ctx_.prompter.AskToDestroy(QStringLiteral("你确定要删除此分段分数吗？"),
                                  QStringLiteral("提示！"), Message::Icon::Information))
    return;
  Guarded(ctx_.prompter, [&] { boundaries_->DeleteCurrent(); });
}

void AnalysisWindow::RunClicked() {
  Store& store = ctx_.session.store();
  AnalysisItems items = CheckedItems();
  RunCheck check = RunCheck::Stop;
  if (!Guarded(ctx_.prompter,
               [&] { check = CheckRun(store, ctx_.session, ctx_.prompter, Basis(), items); }))
    return;
  SetCheckedItems(items);
  if (check == RunCheck::ShowCoefficients) {
    Guarded(ctx_.prompter, [&] { ShowCoefficients(); });
    return;
  }
  if (check == RunCheck::ShowBoundaries) {
    Guarded(ctx_.prompter, [&] { ShowBoundaries(); });
    return;
  }
  if (check != RunCheck::Go) return;

  QStringList skipped;
  if (!Guarded(ctx_.prompter,
               [&] { skipped = PrepareRun(store, ctx_.session, ctx_.prompter, items); }))
    return;
  RunInBackground(items, skipped);
}

void AnalysisWindow::closeEvent(QCloseEvent* event) {
  if (running_) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void AnalysisWindow::RunInBackground(const AnalysisItems& items, const QStringList& skipped) {
  int total = 0;
  for (const AnalysisStage& stage : AnalysisStages()) total += (items.*stage.item) ? 1 : 0;
  ProgressBar1->setRange(0, std::max(total, 1));
  ProgressBar1->setValue(0);
  cancel_ = false;
  Command9->setEnabled(true);
  Command4->setEnabled(false);
  Command5->setEnabled(false);
  Picture1->show();
  setWindowTitle(QStringLiteral("系统正在按你设置的参数进行分析统计，请稍候！"));

  enum class Outcome { Done, Cancelled, Failed };
  Outcome outcome = Outcome::Failed;
  QString error;
  running_ = true;
  const QString path = ctx_.session.store().path();
  const QString key = ctx_.session.store().key();
  const QString basis = Basis();
  int shown = 0;
  try {
    RunOnWorker([&] {
      std::unique_ptr<Store> own = Store::Open(path, key);
      ExecuteRun(
          *own, basis, items,
          [&](const AnalysisStage& stage) {
            // Shown before the stage runs; a 取消 clicked meanwhile is seen right after.
            QMetaObject::invokeMethod(
                this,
                [&] {
                  Label3->setText(stage.label);
                  ProgressBar1->setValue(shown++);
                  emit StageShown(stage.number);
                },
                Qt::BlockingQueuedConnection);
          },
          {}, [this] { return cancel_.load(); });
    });
    outcome = Outcome::Done;
  } catch (const RunCancelled&) {
    outcome = Outcome::Cancelled;
  } catch (const StoreError& e) {
    error = e.text();
  } catch (const std::bad_alloc&) {
    error = QStringLiteral("内存不足，分析没有完成，数据未改变。");
  }
  running_ = false;

  ProgressBar1->setValue(ProgressBar1->maximum());
  Picture1->hide();
  setWindowTitle(QStringLiteral("数据分析设置"));
  Command4->setEnabled(true);
  Command5->setEnabled(true);
  switch (outcome) {
    case Outcome::Done:
      Guarded(ctx_.prompter, [&] { RecordMilestone(ctx_.session.store(), Milestone::Analysed); });
      ShowRunFinished(ctx_.prompter, skipped);
      break;
    case Outcome::Cancelled:
      ctx_.prompter.Inform(kRunCancelled, QStringLiteral("提示！"));
      break;
    case Outcome::Failed:
      ctx_.prompter.Critical(error, kStoreErrorTitle);
      break;
  }
}

}  // namespace kv
