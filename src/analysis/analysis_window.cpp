/*
 * Builds the analysis settings window and runs the analysis from it. The constructor creates and
 * lays out the controls and wires their signals, then Open() resets them and reloads the band
 * lists, quality coefficients and archived reference exams from the session's store. Store work
 * runs inside Guarded, so errors reach the prompter and never escape a slot. The 分析 button goes
 * RunClicked → CheckRun → PrepareRun → RunInBackground; that last step opens a separate Store on a
 * worker thread, reports each stage back through blocking queued calls and polls cancel_. The
 * ticked items are written to session.analysisTicks in the destructor and read back in the
 * constructor.
 */
#include "analysis/analysis_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "analysis/band_settings.h"
#include "analysis/quality_settings.h"
#include "history/exam_archive.h"
#include "lines/score_lines.h"
#include "store/progress.h"
#include "ui/guard.h"
#include "ui/qt_worker.h"
#include "ui/wait_cursor.h"

namespace kv {
namespace {

// Returns the same pointer with its static type kept, so a widget can be created, named and
// assigned to its typed member in one expression.
template <class T>
T* Named(T* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// A named checkbox. The tooltip is set only when a tip is given, so an empty tip leaves the box
// with none.
QCheckBox* Box(const char* name, const QString& caption, const QString& tip = {}) {
  auto* b = Named(new QCheckBox(caption), name);
  if (!tip.isEmpty()) b->setToolTip(tip);
  return b;
}

// Shared by the two rank items, which are the slow ones.
const QString kSlowTip = QStringLiteral("此项统计比较费时！如不需要最好不要选择！");

}  // namespace

// The order matters: widgets, layout, connections, then Open(), then the saved ticks. Open()
// clears every tick, so restoring the ticks before it would be lost.
AnalysisWindow::AnalysisWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
  // A top-level window with only a title and a close button. CustomizeWindowHint replaces the
  // default decorations with the hints listed.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // Closing deletes the window, so the destructor runs on every close and saves the ticks.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("数据分析设置"));

  basisGroup_ = Named(new QGroupBox(QStringLiteral("分析选项")), "basisGroup");
  basisEnrolledButton_ =
      Named(new QRadioButton(QStringLiteral("按学生基数分析")), "basisEnrolledButton");
  basisEnrolledButton_->setToolTip(QStringLiteral("一般指的是入校时的学籍数。"));
  basisAssessedButton_ =
      Named(new QRadioButton(QStringLiteral("按参评人数分析")), "basisAssessedButton");
  basisAssessedButton_->setToolTip(
      QStringLiteral("参加评比的人数，可以是学生基数按一定比例计算出来的。"));
  basisPresentButton_ =
      Named(new QRadioButton(QStringLiteral("按参考人数分析")), "basisPresentButton");
  basisPresentButton_->setToolTip(QStringLiteral("实际参加考试的人数"));
  auto* options = new QHBoxLayout(basisGroup_);
  options->addWidget(basisEnrolledButton_);
  options->addWidget(basisAssessedButton_);
  options->addWidget(basisPresentButton_);

  itemsGroup_ = Named(new QGroupBox(QStringLiteral("请选择要分析的项目：")), "itemsGroup");
  schoolMeansBox_ = Box("schoolMeansBox", QStringLiteral("分校统计总分生均分"));
  classMeansBox_ = Box("classMeansBox", QStringLiteral("分班统计总分生均分"));
  totalBandsBox_ = Box("totalBandsBox",
                       QStringLiteral("分班分校统计总分各分数段人数  ( 要在右下角设置分段分数 )"));
  areaRatesBox_ = Box("areaRatesBox", QStringLiteral("分片统计各科两率一分"));
  schoolRatesBox_ = Box("schoolRatesBox", QStringLiteral("分校统计各科两率一分"),
                        QStringLiteral("以学校为单位统计各科及格率，优秀率和平均分。"));
  classRatesBox_ = Box("classRatesBox", QStringLiteral("分班统计各科两率一分"),
                       QStringLiteral("以班为单位统计各科及格率，优秀率和平均分。"));
  teacherRatesBox_ =
      Box("teacherRatesBox", QStringLiteral("分教师统计各科两率一分"),
          QStringLiteral("以每位教师所带同科所有班为单位统计各科及格率，优秀率和平均分。"));
  subjectBandsBox_ =
      Box("subjectBandsBox", QStringLiteral("分班统计单科各分数段内人数  ( 要在右侧设置分段系数 )"),
          QStringLiteral("分段系数指的是科目满分百分比。"));
  subjectRanksBox_ =
      Box("subjectRanksBox", QStringLiteral("学生单科分数班级名次、校内名次、片内名次"), kSlowTip);
  totalRanksBox_ =
      Box("totalRanksBox", QStringLiteral("计算个人总分、班级名次、校内名次、片内名次"), kSlowTip);
  qualityBox_ =
      Box("qualityBox",
          QStringLiteral("学科质量分析（最高分、最低分、标准差、中位数、良好率、低分率、超均率、"
                         "难度、区分度、标准分）"),
          QStringLiteral("良好系数和低分系数在右下角设置。"));
  progressBox_ = Box("progressBox", QStringLiteral("进退步分析（参照考试：…）"),
                     QStringLiteral("与一次已存档的考试比较：学生的名次和T分变化，各组的超均率、"
                                    "位次和进步率。"));
  // Each entry's data is the archive name alone. The shown text adds the date, and the data is
  // what the caption and the settings use.
  referenceBox_ = Named(new QComboBox, "referenceBox");
  matchBox_ = Named(new QComboBox, "matchBox");
  // The item data is MatchByText's text. RunClicked turns it back with ParseMatchBy, and
  // ShowReferences relies on this add order (index 1 = SchoolAndName).
  matchBox_->addItem(QStringLiteral("按考号匹配学生"), MatchByText(MatchBy::ExamNumber));
  matchBox_->addItem(QStringLiteral("按学校和姓名匹配学生"), MatchByText(MatchBy::SchoolAndName));
  linesBox_ =
      Box("linesBox", kLinesCaption, QStringLiteral("分数线和名次段用右边的“上线设置”按钮设置。"));
  lineSettingsButton_ = Named(new QPushButton(QStringLiteral("上线设置")), "lineSettingsButton");
  // Wired through clicked, not toggled, below. setChecked calls from Open() and
  // ReopenKeepingItems() therefore never re-tick or clear the items.
  selectAllBox_ = Box("selectAllBox", QStringLiteral("以上项目全选"));
  selectAllBox_->setStyleSheet(QStringLiteral("color: red"));
  auto* checks = new QVBoxLayout(itemsGroup_);
  // The list order is the order on screen.
  for (QCheckBox* b : {schoolMeansBox_, classMeansBox_, totalBandsBox_, areaRatesBox_,
                       schoolRatesBox_, classRatesBox_, teacherRatesBox_, subjectBandsBox_,
                       subjectRanksBox_, totalRanksBox_, qualityBox_})
    checks->addWidget(b);
  // The comparison needs a reference exam of its own, so 全选 leaves it as it is.
  checks->addWidget(progressBox_);
  auto* reference = new QHBoxLayout;
  reference->addSpacing(20);
  reference->addWidget(referenceBox_, 1);
  reference->addWidget(matchBox_);
  checks->addLayout(reference);
  // Also fires while ShowReferences clears and refills the box, so the caption follows each
  // refill.
  connect(referenceBox_, &QComboBox::currentIndexChanged, this,
          &AnalysisWindow::UpdateProgressCaption);
  auto* linesRow = new QHBoxLayout;
  linesRow->addWidget(linesBox_);
  linesRow->addWidget(lineSettingsButton_);
  linesRow->addStretch();
  checks->addLayout(linesRow);
  checks->addWidget(selectAllBox_);

  // Puts an entry row and a button row in a column to the left of the grid. The grid column takes
  // all extra width.
  auto editorColumn = [](QGroupBox* frame, QLabel* label, QLineEdit* text, QPushButton* add,
                         QPushButton* del, QPushButton* ok, DataGrid* grid) {
    // Two short rows beside the grid keep the frame low enough for a laptop screen.
    auto* frameLayout = new QGridLayout(frame);
    auto* column = new QVBoxLayout;
    auto* entry = new QHBoxLayout;
    entry->addWidget(label);
    entry->addWidget(text);
    entry->addStretch();
    column->addLayout(entry);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{add, del, ok}) buttons->addWidget(w);
    column->addLayout(buttons);
    column->addStretch();
    frameLayout->addLayout(column, 0, 0);
    frameLayout->addWidget(grid, 0, 1);
    frameLayout->setColumnStretch(1, 1);
    // Fixed width so the entry row does not widen the frame.
    text->setFixedWidth(80);
  };

  coefficientGroup_ =
      Named(new QGroupBox(QStringLiteral("单科分段系数设置：")), "coefficientGroup");
  coefficientLabel_ = Named(new QLabel(QStringLiteral("分段系数")), "coefficientLabel");
  coefficientEdit_ = Named(new QLineEdit, "coefficientEdit");
  // Three characters are enough for a percentage up to 100.
  coefficientEdit_->setMaxLength(3);
  coefficientEdit_->setStyleSheet(QStringLiteral("background-color: #FFFFC0"));
  coefficientEdit_->setToolTip(
      QStringLiteral("满分的百分比，如100、90、80、70 等。不要百分号！要按从大到小的顺序输入！！"));
  addCoefficientButton_ = Named(new QPushButton(QStringLiteral("添　加")), "addCoefficientButton");
  addCoefficientButton_->setToolTip(QStringLiteral("所有分段系数添加完成后要按确定按钮！"));
  deleteCoefficientButton_ =
      Named(new QPushButton(QStringLiteral("删　除")), "deleteCoefficientButton");
  applyCoefficientsButton_ =
      Named(new QPushButton(QStringLiteral("确　定")), "applyCoefficientsButton");
  coefficientGrid_ = Named(new DataGrid, "coefficientGrid");
  editorColumn(coefficientGroup_, coefficientLabel_, coefficientEdit_, addCoefficientButton_,
               deleteCoefficientButton_, applyCoefficientsButton_, coefficientGrid_);

  subjectBandGroup_ = Named(new QGroupBox(QStringLiteral("单科分段分数显示")), "subjectBandGroup");
  subjectBandGrid_ = Named(new DataGrid, "subjectBandGrid");
  (new QVBoxLayout(subjectBandGroup_))->addWidget(subjectBandGrid_);

  boundaryGroup_ = Named(new QGroupBox(QStringLiteral("总分分段分数设置")), "boundaryGroup");
  boundaryLabel_ = Named(new QLabel(QStringLiteral("分段分数")), "boundaryLabel");
  boundaryEdit_ = Named(new QLineEdit, "boundaryEdit");
  boundaryEdit_->setStyleSheet(QStringLiteral("background-color: #C0FFC0"));
  addBoundaryButton_ = Named(new QPushButton(QStringLiteral("添加")), "addBoundaryButton");
  addBoundaryButton_->setToolTip(QStringLiteral("所有分段分数添加完成后要按确定按钮！"));
  deleteBoundaryButton_ = Named(new QPushButton(QStringLiteral("删除")), "deleteBoundaryButton");
  applyBoundariesButton_ = Named(new QPushButton(QStringLiteral("确定")), "applyBoundariesButton");
  boundaryGrid_ = Named(new DataGrid, "boundaryGrid");
  editorColumn(boundaryGroup_, boundaryLabel_, boundaryEdit_, addBoundaryButton_,
               deleteBoundaryButton_, applyBoundariesButton_, boundaryGrid_);

  // The good and the low line of the quality analysis, per cent of the full mark.
  qualityGroup_ = Named(new QGroupBox(QStringLiteral("学科质量分析系数")), "qualityGroup");
  goodCoefficientEdit_ = Named(new QLineEdit, "goodCoefficientEdit");
  lowCoefficientEdit_ = Named(new QLineEdit, "lowCoefficientEdit");
  for (QLineEdit* t : {goodCoefficientEdit_, lowCoefficientEdit_}) {
    // Two characters, matching the 1–99 range in the tooltip. Key filtering in eventFilter keeps
    // the input to digits.
    t->setMaxLength(2);
    t->setFixedWidth(50);
    t->setToolTip(QStringLiteral("满分的百分比，1 到 99 之间的整数，低分系数要小于良好系数。"));
  }
  saveQualityButton_ = Named(new QPushButton(QStringLiteral("保存系数")), "saveQualityButton");
  auto* quality = new QHBoxLayout(qualityGroup_);
  quality->addWidget(new QLabel(QStringLiteral("良好系数")));
  quality->addWidget(goodCoefficientEdit_);
  quality->addWidget(new QLabel(QStringLiteral("低分系数")));
  quality->addWidget(lowCoefficientEdit_);
  quality->addWidget(saveQualityButton_);
  quality->addStretch();

  // Hidden by Open() and shown only while RunInBackground runs.
  progressStrip_ = Named(new QWidget, "progressStrip");
  progressStrip_->setAutoFillBackground(true);
  progressStrip_->setBackgroundRole(QPalette::Window);
  stageLabel_ = Named(new QLabel(QStringLiteral("系统正在统计分析，请稍候......")), "stageLabel");
  QFont bold(QStringLiteral("宋体"));
  bold.setPointSize(9);
  bold.setBold(true);
  stageLabel_->setFont(bold);
  stageLabel_->setForegroundRole(QPalette::WindowText);
  progressBar_ = Named(new QProgressBar, "progressBar");
  cancelButton_ = Named(new QPushButton(QStringLiteral("取消")), "cancelButton");
  auto* strip = new QHBoxLayout(progressStrip_);
  strip->addWidget(stageLabel_, 1);
  strip->addWidget(progressBar_);
  strip->addWidget(cancelButton_);
  // Only sets the atomic flag, which the worker reads through the predicate given to ExecuteRun.
  // The button is disabled so one run gets one request; RunInBackground enables it again for the
  // next run.
  connect(cancelButton_, &QPushButton::clicked, this, [this] {
    cancel_ = true;
    cancelButton_->setEnabled(false);
  });
  analyseButton_ = Named(new QPushButton(QStringLiteral("分　析")), "analyseButton");
  exitButton_ = Named(new QPushButton(QStringLiteral("退　出")), "exitButton");

  // Two columns over two rows; the bottom row spans both columns.
  auto* layout = new QGridLayout(this);
  // The choices on the left, the settings they need on the right, the buttons at the bottom.
  auto* left = new QVBoxLayout;
  left->addWidget(basisGroup_);
  left->addWidget(itemsGroup_);
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(coefficientGroup_, 1);
  right->addWidget(subjectBandGroup_, 1);
  right->addWidget(boundaryGroup_, 1);
  right->addWidget(qualityGroup_);
  layout->addLayout(left, 0, 0);
  layout->addLayout(right, 0, 1);
  layout->setColumnStretch(1, 1);
  layout->setRowStretch(0, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(progressStrip_, 1);
  bottom->addWidget(analyseButton_);
  bottom->addWidget(exitButton_);
  layout->addLayout(bottom, 1, 0, 1, 2);

  // 按参评人数分析 comes first in the tab order: it takes the focus and with it the selection.
  setTabOrder(basisAssessedButton_, basisEnrolledButton_);
  setTabOrder(basisEnrolledButton_, basisPresentButton_);

  // The four edits get their key handling from eventFilter: digit-only typing, and Enter to add in
  // the two band edits.
  boundaryEdit_->installEventFilter(this);
  coefficientEdit_->installEventFilter(this);
  goodCoefficientEdit_->installEventFilter(this);
  lowCoefficientEdit_->installEventFilter(this);
  // toggled also fires for programmatic setChecked. Open() and SetCheckedItems therefore keep the
  // settings groups enabled exactly when their item is ticked.
  connect(subjectBandsBox_, &QCheckBox::toggled, this, &AnalysisWindow::SetSubjectBandControls);
  connect(totalBandsBox_, &QCheckBox::toggled, this, &AnalysisWindow::SetTotalBandControls);
  // Unticking gives a default-constructed AnalysisItems. In both cases progress is copied from its
  // own box, so 全选 never changes it.
  connect(selectAllBox_, &QCheckBox::clicked, this, [this](bool on) {
    AnalysisItems items;
    if (on) items = AnalysisItems::All();
    items.progress = progressBox_->isChecked();
    SetCheckedItems(items);
  });
  connect(addCoefficientButton_, &QPushButton::clicked, this,
          &AnalysisWindow::AddCoefficientClicked);
  connect(deleteCoefficientButton_, &QPushButton::clicked, this,
          &AnalysisWindow::DeleteCoefficientClicked);
  // Guarded catches store errors. The window reopens only when ApplyCoefficients reports success,
  // which rebuilds the band display from the saved coefficients.
  connect(applyCoefficientsButton_, &QPushButton::clicked, this, [this] {
    bool applied = false;
    Guarded(ctx_.prompter, [&] {
      applied = ApplyCoefficients(ctx_.session.store(), ctx_.session, ctx_.prompter);
    });
    if (applied) ReopenKeepingItems();
  });
  connect(addBoundaryButton_, &QPushButton::clicked, this, &AnalysisWindow::AddBoundaryClicked);
  connect(deleteBoundaryButton_, &QPushButton::clicked, this,
          &AnalysisWindow::DeleteBoundaryClicked);
  connect(applyBoundariesButton_, &QPushButton::clicked, this, [this] {
    bool applied = false;
    Guarded(ctx_.prompter, [&] {
      applied = ApplyTotalBoundaries(ctx_.session.store(), ctx_.session, ctx_.prompter);
    });
    if (applied) ReopenKeepingItems();
  });
  connect(saveQualityButton_, &QPushButton::clicked, this,
          &AnalysisWindow::SaveQualityCoefficientsClicked);
  // Opens the separate line settings window through the navigator; nothing here waits for it.
  connect(lineSettingsButton_, &QPushButton::clicked, this,
          [this] { ctx_.navigator.Open(Navigator::Window::LineSettings); });
  connect(analyseButton_, &QPushButton::clicked, this, &AnalysisWindow::RunClicked);
  connect(exitButton_, &QPushButton::clicked, this, &QWidget::close);

  // Resets all controls and loads the lists before the ticks are restored.
  Open();
  // The ticks of the last analysis window of this run of the program.
  AnalysisItems kept;
  // stage.item is a pointer to an AnalysisItems member. Each stage whose cliName was saved sets
  // its member. For example, if only the quality stage's cliName was saved, only qualityBox_ ends
  // up ticked.
  for (const AnalysisStage& stage : AnalysisStages()) {
    if (ctx_.session.analysisTicks.contains(stage.cliName)) kept.*stage.item = true;
  }
  SetCheckedItems(kept);
  // 9300 × 9300 twips, or larger where the captions need it; as a page it follows the window.
  for (DataGrid* grid : {coefficientGrid_, subjectBandGrid_, boundaryGrid_})
    grid->setMinimumHeight(90);
  // At least 620×620, or the layout's preferred size where that is larger in either direction.
  resize(sizeHint().expandedTo(QSize(620, 620)));
  // Centres the window on the primary screen; when there is none the window stays where Qt put it.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// Saves the ticks as stage cliNames, the same keys the constructor looks up. Closing always
// deletes the window, so every close saves.
AnalysisWindow::~AnalysisWindow() {
  const AnalysisItems items = CheckedItems();
  QStringList ticks;
  for (const AnalysisStage& stage : AnalysisStages()) {
    if (items.*stage.item) ticks << stage.cliName;
  }
  ctx_.session.analysisTicks = ticks;
}

// 参评人数 is the fallback when neither other button is checked, matching the default set in Open().
QString AnalysisWindow::Basis() const {
  if (basisEnrolledButton_->isChecked()) return kBasisEnrolled;
  if (basisPresentButton_->isChecked()) return kBasisPresent;
  return kBasisAssessed;
}

// Band controls are disabled first. Unticking through SetCheckedItems toggles them off only when a
// box was ticked.
void AnalysisWindow::Open() {
  SetSubjectBandControls(false);
  SetTotalBandControls(false);
  boundaryEdit_->clear();
  coefficientEdit_->clear();
  SetCheckedItems({});
  selectAllBox_->setChecked(false);
  basisAssessedButton_->setChecked(true);
  basisAssessedButton_->setFocus();
  progressStrip_->hide();
  setWindowTitle(QStringLiteral("数据分析设置"));
  // One Guarded block: if any load throws, the loads after it are skipped and the prompter shows
  // the error.
  Guarded(ctx_.prompter, [&] {
    Store& store = ctx_.session.store();
    RefreshEntrantCounts(store);
    ShowCoefficients();
    PrepareSubjectBands(store, ctx_.session);
    subjectBandGrid_->Bind(OpenFdb(store));
    ShowBoundaries();
    ShowQualityCoefficients();
    ShowReferences();
  });
}

// Rebuilds the reference list from the archives. The current exam is left out by name, so an exam
// is never compared with itself.
void AnalysisWindow::ShowReferences() {
  Store& store = ctx_.session.store();
  const ProgressSettings settings = LoadProgressSettings(store);
  const QString current = CurrentExamTitle(store).name;
  referenceBox_->clear();
  for (const ArchivedExam& e : ListArchives(store)) {
    if (e.name != current)
      referenceBox_->addItem(e.name + QStringLiteral("（") + e.date + QStringLiteral("）"), e.name);
  }
  // findData gives -1 when the stored reference is no longer archived. The box then keeps the
  // first entry, selected when the refill added it.
  const int chosen = referenceBox_->findData(settings.reference);
  if (chosen >= 0) referenceBox_->setCurrentIndex(chosen);
  matchBox_->setCurrentIndex(settings.match == MatchBy::SchoolAndName ? 1 : 0);
  // With no archive to compare with, the whole progress item is disabled and unticked, and the
  // tooltip says why.
  const bool any = referenceBox_->count() > 0;
  progressBox_->setEnabled(any);
  referenceBox_->setEnabled(any);
  matchBox_->setEnabled(any);
  if (!any) progressBox_->setChecked(false);
  progressBox_->setToolTip(any ? QString()
                               : QStringLiteral("还没有可比较的考试档案：请先在“考试档案”中"
                                                "存档一次考试。"));
  UpdateProgressCaption();
}

// Uses the item data, the bare archive name. An empty box gives "…".
void AnalysisWindow::UpdateProgressCaption() {
  const QString name = referenceBox_->currentData().toString();
  progressBox_->setText(QStringLiteral("进退步分析（参照考试：%1）")
                            .arg(name.isEmpty() ? QStringLiteral("…") : name));
}

void AnalysisWindow::ShowQualityCoefficients() {
  const quality::Coefficients c = LoadQualityCoefficients(ctx_.session.store());
  goodCoefficientEdit_->setText(QString::number(c.good));
  lowCoefficientEdit_->setText(QString::number(c.low));
}

// SetQualityCoefficients returns false when it refuses the values. The edits are then reloaded
// from the store, so they never show unsaved numbers.
void AnalysisWindow::SaveQualityCoefficientsClicked() {
  Guarded(ctx_.prompter, [&] {
    if (SetQualityCoefficients(ctx_.session.store(), ctx_.prompter, goodCoefficientEdit_->text(),
                               lowCoefficientEdit_->text()))
      return;
    // Refused: show again what is stored.
    ShowQualityCoefficients();
  });
}

// The ticks and the 全选 state are read before Open(), because Open() clears both.
void AnalysisWindow::ReopenKeepingItems() {
  const AnalysisItems items = CheckedItems();
  const bool all = selectAllBox_->isChecked();
  Open();
  SetCheckedItems(items);
  selectAllBox_->setChecked(all);
}

// coefficients_ is kept as well as bound, so deleting acts on the grid's current row.
void AnalysisWindow::ShowCoefficients() {
  coefficients_ = OpenCoefficientList(ctx_.session.store());
  coefficientGrid_->Bind(coefficients_);
}

void AnalysisWindow::ShowBoundaries() {
  boundaries_ = OpenBoundaryList(ctx_.session.store());
  boundaryGrid_->Bind(boundaries_);
}

// Enables or disables the coefficient editor and the subject band display together.
void AnalysisWindow::SetSubjectBandControls(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{coefficientGroup_, subjectBandGroup_,
                                                    applyCoefficientsButton_, addCoefficientButton_,
                                                    deleteCoefficientButton_})
    w->setEnabled(on);
}

void AnalysisWindow::SetTotalBandControls(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{boundaryGroup_, addBoundaryButton_,
                                                    deleteBoundaryButton_, applyBoundariesButton_})
    w->setEnabled(on);
}

// Reads every item box. SetCheckedItems must map the same members to the same boxes, or ticks
// would move between items on a round trip.
AnalysisItems AnalysisWindow::CheckedItems() const {
  AnalysisItems items;
  items.area = areaRatesBox_->isChecked();
  items.schools = schoolRatesBox_->isChecked();
  items.classes = classRatesBox_->isChecked();
  items.teachers = teacherRatesBox_->isChecked();
  items.schoolMeans = schoolMeansBox_->isChecked();
  items.classMeans = classMeansBox_->isChecked();
  items.subjectBands = subjectBandsBox_->isChecked();
  items.totalBands = totalBandsBox_->isChecked();
  items.totalRanks = totalRanksBox_->isChecked();
  items.subjectRanks = subjectRanksBox_->isChecked();
  items.quality = qualityBox_->isChecked();
  items.progress = progressBox_->isChecked();
  items.lines = linesBox_->isChecked();
  return items;
}

void AnalysisWindow::SetCheckedItems(const AnalysisItems& items) {
  areaRatesBox_->setChecked(items.area);
  schoolRatesBox_->setChecked(items.schools);
  classRatesBox_->setChecked(items.classes);
  teacherRatesBox_->setChecked(items.teachers);
  schoolMeansBox_->setChecked(items.schoolMeans);
  classMeansBox_->setChecked(items.classMeans);
  subjectBandsBox_->setChecked(items.subjectBands);
  totalBandsBox_->setChecked(items.totalBands);
  totalRanksBox_->setChecked(items.totalRanks);
  subjectRanksBox_->setChecked(items.subjectRanks);
  qualityBox_->setChecked(items.quality);
  progressBox_->setChecked(items.progress);
  linesBox_->setChecked(items.lines);
}

// In the quality edits, a printable key is swallowed unless it is a single digit. Non-printing
// keys such as arrows and Delete pass through. For example, "a" is blocked and "7" reaches the
// edit.
bool AnalysisWindow::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == goodCoefficientEdit_ || watched == lowCoefficientEdit_) &&
      event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (!text.isEmpty() && text[0].isPrint())
      return !(text.size() == 1 && text[0] >= u'0' && text[0] <= u'9');
  }
  // The two band edits add their value on Enter. Other keys follow the same digit-only rule as the
  // quality edits.
  if ((watched == boundaryEdit_ || watched == coefficientEdit_) &&
      event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter adds the value and leaves the focus in the box for the next one.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (watched == coefficientEdit_) {
        AddCoefficientClicked();
      } else {
        AddBoundaryClicked();
      }
      return true;
    }
    // Passed on before the text test, so Backspace always reaches the edit.
    if (key->key() == Qt::Key_Backspace) return false;
    // Keys that type a character: digits only.
    const QString text = key->text();
    if (!text.isEmpty() && text[0].isPrint())
      return !(text.size() == 1 && text[0] >= u'0' && text[0] <= u'9');
  }
  // Every other object and event gets the default handling.
  return QWidget::eventFilter(watched, event);
}

// Empty refocuses the edit and Refused clears the bad text. Added reloads the grid and clears the
// edit for the next value. Stopped leaves everything as it is.
void AnalysisWindow::AddCoefficientClicked() {
  Guarded(ctx_.prompter, [&] {
    switch (AddCoefficient(ctx_.session.store(), ctx_.prompter, coefficientEdit_->text())) {
      case AddResult::Empty:
        coefficientEdit_->setFocus();
        break;
      case AddResult::Refused:
        coefficientEdit_->clear();
        break;
      case AddResult::Stopped:
        break;
      case AddResult::Added:
        ShowCoefficients();
        coefficientEdit_->clear();
        coefficientEdit_->setFocus();
        break;
    }
  });
}

// Does nothing when no list is loaded or it has no rows. Otherwise it asks first, then deletes the
// row current in the bound grid.
void AnalysisWindow::DeleteCoefficientClicked() {
  if (!coefficients_ || coefficients_->RecordCount() == 0) return;
  if (!ctx_.prompter.AskToDestroy(QStringLiteral("你确定要删除此分段设置吗？"),
                                  QStringLiteral("提示！"), Message::Icon::Information))
    return;
  Guarded(ctx_.prompter, [&] { coefficients_->DeleteCurrent(); });
}

// Same outcomes as AddCoefficientClicked, for the total-score boundary list.
void AnalysisWindow::AddBoundaryClicked() {
  Guarded(ctx_.prompter, [&] {
    switch (AddTotalBoundary(ctx_.session.store(), ctx_.prompter, boundaryEdit_->text())) {
      case AddResult::Empty:
        boundaryEdit_->setFocus();
        break;
      case AddResult::Refused:
        boundaryEdit_->clear();
        break;
      case AddResult::Stopped:
        break;
      case AddResult::Added:
        ShowBoundaries();
        boundaryEdit_->clear();
        boundaryEdit_->setFocus();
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

// Runs the checks in order; any failed or stopping step returns before the run, and the run itself
// starts only on RunCheck::Go.
void AnalysisWindow::RunClicked() {
  Store& store = ctx_.session.store();
  AnalysisItems items = CheckedItems();
  progressNote_.clear();
  // The reference and match choice are saved and the reference is checked first. If either throws,
  // nothing else runs.
  if (items.progress) {
    // The chosen reference is kept as a setting and checked before anything runs.
    const ProgressSettings settings{
        referenceBox_->currentData().toString(),
        ParseMatchBy(matchBox_->currentData().toString()).value_or(MatchBy::ExamNumber)};
    if (!Guarded(ctx_.prompter, [&] {
          SaveProgressSettings(store, settings);
          CheckReference(store, settings.reference);
        }))
      return;
    // Runs later on the worker with the worker's own store. settings is captured by value, and the
    // note is written through a pointer into this window, which stays open because closing is
    // refused during a run.
    items.writeProgress = [settings, note = &progressNote_](Store& own,
                                                            const ExamSnapshot& current) {
      *note = WriteProgress(own, current, settings);
    };
  }
  // Stop unless CheckRun says otherwise.
  RunCheck check = RunCheck::Stop;
  if (!Guarded(ctx_.prompter,
               [&] { check = CheckRun(store, ctx_.session, ctx_.prompter, Basis(), items); }))
    return;
  // The boxes are set from items as they stand after the check.
  SetCheckedItems(items);
  // These two results reload one band list so the user can see it, and end without running.
  if (check == RunCheck::ShowCoefficients) {
    Guarded(ctx_.prompter, [&] { ShowCoefficients(); });
    return;
  }
  if (check == RunCheck::ShowBoundaries) {
    Guarded(ctx_.prompter, [&] { ShowBoundaries(); });
    return;
  }
  if (check != RunCheck::Go) return;

  // The names PrepareRun reports as skipped are passed to the closing message.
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

// The bar counts ticked stages. max keeps the range from being 0–0 when none is ticked; for
// example, three ticked stages give a range of 0 to 3.
void AnalysisWindow::RunInBackground(const AnalysisItems& items, const QStringList& skipped) {
  int total = 0;
  for (const AnalysisStage& stage : AnalysisStages()) total += (items.*stage.item) ? 1 : 0;
  progressBar_->setRange(0, std::max(total, 1));
  progressBar_->setValue(0);
  cancel_ = false;
  cancelButton_->setEnabled(true);
  analyseButton_->setEnabled(false);
  exitButton_->setEnabled(false);
  progressStrip_->show();
  setWindowTitle(QStringLiteral("系统正在按你设置的参数进行分析统计，请稍候！"));

  enum class Outcome { Done, Cancelled, Failed };
  Outcome outcome = Outcome::Failed;
  QString error;
  // Set before the worker starts and cleared once the run returns or throws a caught error;
  // closeEvent refuses to close while it is set.
  running_ = true;
  // Only the path and key cross to the worker, which opens its own Store from them.
  const QString path = ctx_.session.store().path();
  const QString key = ctx_.session.store().key();
  const QString basis = Basis();
  // Incremented only on the GUI thread, inside the invoked lambda.
  int shown = 0;
  try {
    // The worker lambda refers to this function's locals by reference.
    RunOnWorker([&] {
      std::unique_ptr<Store> own = Store::Open(path, key);
      ExecuteRun(
          *own, basis, items,
          [&](const AnalysisStage& stage) {
            // Shown before the stage runs; a 取消 clicked meanwhile is seen right after.
            QMetaObject::invokeMethod(
                this,
                [&] {
                  stageLabel_->setText(stage.label);
                  // The bar shows the stages finished before this one. With three stages it shows
                  // 0, 1 and 2, and then the maximum once the run returns.
                  progressBar_->setValue(shown++);
                  emit StageShown(stage.number);
                },
                Qt::BlockingQueuedConnection);
          },
          {}, [this] { return cancel_.load(); });
    });
    // Done only when RunOnWorker returns without throwing.
    outcome = Outcome::Done;
  } catch (const RunCancelled&) {
    outcome = Outcome::Cancelled;
  } catch (const StoreError& e) {
    error = e.text();
  } catch (const std::bad_alloc&) {
    error = QStringLiteral("内存不足，分析没有完成，数据未改变。");
  }
  running_ = false;

  // The controls are restored before the message box, so the window is usable again when the
  // message shows.
  progressBar_->setValue(progressBar_->maximum());
  progressStrip_->hide();
  setWindowTitle(QStringLiteral("数据分析设置"));
  analyseButton_->setEnabled(true);
  exitButton_->setEnabled(true);
  // Done shows the skipped items and the progress note. The other two outcomes show the cancel
  // text or the error text.
  switch (outcome) {
    case Outcome::Done:
      ShowRunFinished(ctx_.prompter, skipped, progressNote_);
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
