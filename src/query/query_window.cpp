#include "query/query_window.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "excel/grid_export.h"
#include "query/data_query.h"
#include "ui/guard.h"
#include "ui/wait_cursor.h"

namespace kv {
namespace {

QComboBox* MakeCombo(const QString& name, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  // Every box takes typed text as well as a pick; typed text is never added to the list.
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMinimumContentsLength(8);
  return combo;
}

// A long school name is shown whole in the open list, however narrow the box itself is.
void WidenListToItems(QComboBox* combo) {
  const QFontMetrics metrics(combo->view()->font());
  int widest = 0;
  for (int i = 0; i < combo->count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
  const int frame = 2 * combo->view()->frameWidth() +
                    combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
  combo->view()->setMinimumWidth(widest + frame);
}

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

}  // namespace

QueryWindow::QueryWindow(AppContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(ctx) {
  setObjectName(QStringLiteral("QueryWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("数据查询"));

  subjectQueryGroup_ = new QGroupBox(QStringLiteral("单科查询"), this);
  subjectQueryGroup_->setObjectName(QStringLiteral("subjectQueryGroup"));
  subjectBox_ = MakeCombo(QStringLiteral("subjectBox"), subjectQueryGroup_);
  subjectItemBox_ = MakeCombo(QStringLiteral("subjectItemBox"), subjectQueryGroup_);
  subjectQueryButton_ =
      MakeButton(QStringLiteral("subjectQueryButton"), QStringLiteral("查 询"), subjectQueryGroup_);
  // The item boxes hold the longest texts and get the most room.
  auto* left = new QHBoxLayout(subjectQueryGroup_);
  left->addWidget(subjectBox_, 1);
  left->addWidget(subjectItemBox_, 2);
  left->addWidget(subjectQueryButton_);

  totalQueryGroup_ = new QGroupBox(QStringLiteral("学校班级个人查询"), this);
  totalQueryGroup_->setObjectName(QStringLiteral("totalQueryGroup"));
  schoolBox_ = MakeCombo(QStringLiteral("schoolBox"), totalQueryGroup_);
  classBox_ = MakeCombo(QStringLiteral("classBox"), totalQueryGroup_);
  totalItemBox_ = MakeCombo(QStringLiteral("totalItemBox"), totalQueryGroup_);
  totalQueryButton_ =
      MakeButton(QStringLiteral("totalQueryButton"), QStringLiteral("查询"), totalQueryGroup_);
  schoolLabel_ = new QLabel(QStringLiteral("学校："), totalQueryGroup_);
  schoolLabel_->setObjectName(QStringLiteral("schoolLabel"));
  schoolLabel_->setBuddy(schoolBox_);
  classLabel_ = new QLabel(QStringLiteral("班级："), totalQueryGroup_);
  classLabel_->setObjectName(QStringLiteral("classLabel"));
  classLabel_->setBuddy(classBox_);
  auto* right = new QHBoxLayout(totalQueryGroup_);
  right->addWidget(schoolLabel_);
  right->addWidget(schoolBox_, 1);
  right->addWidget(classLabel_);
  right->addWidget(classBox_, 1);
  right->addWidget(totalItemBox_, 2);
  right->addWidget(totalQueryButton_);

  // Quality items: the subject comes from the single-subject box, school and class from theirs.
  qualityQueryGroup_ = new QGroupBox(QStringLiteral("学科质量查询"), this);
  qualityQueryGroup_->setObjectName(QStringLiteral("qualityQueryGroup"));
  qualityScopeBox_ = MakeCombo(QStringLiteral("qualityScopeBox"), qualityQueryGroup_);
  qualityItemBox_ = MakeCombo(QStringLiteral("qualityItemBox"), qualityQueryGroup_);
  borderlineLineBox_ = MakeCombo(QStringLiteral("borderlineLineBox"), qualityQueryGroup_);
  for (QComboBox* c : {qualityScopeBox_, qualityItemBox_, borderlineLineBox_})
    c->setEditable(false);
  qualityScopeBox_->setToolTip(QStringLiteral("学科质量分析的统计范围"));
  borderlineLineBox_->setToolTip(QStringLiteral("临界生名单按优秀分数或及格分数"));
  marginEdit_ = new QLineEdit(kDefaultMargin, qualityQueryGroup_);
  marginEdit_->setObjectName(QStringLiteral("marginEdit"));
  marginEdit_->setFixedWidth(60);
  marginEdit_->setToolTip(QStringLiteral("临界分差：低于分数线不超过此分数的学生列入临界生名单"));
  qualityQueryButton_ =
      MakeButton(QStringLiteral("qualityQueryButton"), QStringLiteral("查询"), qualityQueryGroup_);
  auto* quality = new QHBoxLayout(qualityQueryGroup_);
  quality->addWidget(qualityItemBox_, 2);
  quality->addWidget(qualityScopeBox_, 1);
  quality->addWidget(borderlineLineBox_, 1);
  quality->addWidget(new QLabel(QStringLiteral("临界分差"), qualityQueryGroup_));
  quality->addWidget(marginEdit_);
  quality->addWidget(qualityQueryButton_);

  resultGrid_ = new DataGrid(this);
  resultGrid_->setObjectName(QStringLiteral("resultGrid"));

  exportButton_ =
      MakeButton(QStringLiteral("exportButton"), QStringLiteral("导出查询结果到Excel"), this);
  exportButton_->setToolTip(QStringLiteral("将查询结果导出到Excel"));
  exitButton_ = MakeButton(QStringLiteral("exitButton"), QStringLiteral("退 出"), this);
  chartButton_ = MakeButton(QStringLiteral("chartButton"), QStringLiteral("图表"), this);

  auto* top = new QHBoxLayout;
  top->addWidget(subjectQueryGroup_, 3);
  top->addWidget(totalQueryGroup_, 4);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(chartButton_);
  bottom->addWidget(exportButton_);
  bottom->addWidget(exitButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(qualityQueryGroup_);
  layout->addWidget(resultGrid_, 1);
  layout->addLayout(bottom);

  // 11850 by 9030 twips, centred on the screen.
  resize(790, 602);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }

  classBox_->installEventFilter(this);
  connect(totalItemBox_, &QComboBox::activated, this, [this] { TotalItemChosen(); });
  connect(subjectQueryButton_, &QPushButton::clicked, this, [this] { SubjectQueryClicked(); });
  connect(totalQueryButton_, &QPushButton::clicked, this, [this] { TotalQueryClicked(); });
  connect(exportButton_, &QPushButton::clicked, this, [this] { ExportClicked(); });
  connect(qualityQueryButton_, &QPushButton::clicked, this, [this] { QualityQueryClicked(); });
  connect(exitButton_, &QPushButton::clicked, this, &QWidget::close);
  connect(chartButton_, &QPushButton::clicked, this, [this] { ChartClicked(); });

  Load();
}

void QueryWindow::Load() {
  subjectItemBox_->addItems(SubjectQueryItems());
  subjectItemBox_->setCurrentIndex(-1);
  subjectItemBox_->setEditText(kChooseItem);
  totalItemBox_->addItems(TotalQueryItems());
  totalItemBox_->setCurrentIndex(-1);
  totalItemBox_->setEditText(kChooseItem);
  schoolBox_->setEditText(kQueryAll);
  classBox_->setEditText(kQueryAll);
  qualityScopeBox_->addItems(QualityScopes());
  qualityItemBox_->addItems(QualityQueryItems());
  borderlineLineBox_->addItems(BorderlineLines());
  subjectBox_->addItem(kQueryAll);
  Guarded(ctx_.prompter, [&] {
    ctx_.session.LoadSubjects();
    if (ctx_.session.subjectCount() == 0) return;
    subjectBox_->addItems(ctx_.session.subjectNames());
    schoolBox_->addItems(SchoolList(ctx_.session.store()));
  });
  WidenListToItems(schoolBox_);
  subjectBox_->setCurrentIndex(-1);
  subjectBox_->setEditText(kChooseSubject);
  schoolBox_->setEditText(kQueryAll);
}

bool QueryWindow::eventFilter(QObject* watched, QEvent* event) {
  // Coming back from the box's own list is not a new visit: refilling then would lose the pick.
  if (watched == classBox_ && event->type() == QEvent::FocusIn &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    RefillClassBox();
  }
  return QWidget::eventFilter(watched, event);
}

void QueryWindow::RefillClassBox() {
  // Refilling the list must not lose what the user typed into the box.
  const QString text = classBox_->currentText();
  Guarded(ctx_.prompter, [&] {
    const QStringList classes = ClassList(ctx_.session.store(), schoolBox_->currentText());
    classBox_->clear();
    classBox_->addItems(classes);
  });
  classBox_->setCurrentIndex(-1);
  classBox_->setEditText(text);
}

void QueryWindow::ChartClicked() {
  // The prompts and "全部" choose nothing; the chart window then takes its defaults.
  auto chosen = [](const QComboBox* box) {
    const QString text = box->currentText().trimmed();
    return text == kQueryAll || text == kChooseSubject ? QString() : text;
  };
  const QString school = chosen(schoolBox_);
  const QString className =
      school.isEmpty() || !classBox_->isEnabled() ? QString() : chosen(classBox_);
  emit ChartRequested(chosen(subjectBox_), school, className);
}

void QueryWindow::TotalItemChosen() {
  classBox_->setEnabled(!IsSchoolLevelItem(totalItemBox_->currentText()));
}

void QueryWindow::Apply(const QueryOutcome& outcome) {
  if (outcome.Shown()) {
    resultGrid_->Bind(outcome.rows);
    if (outcome.hideFirstColumn) resultGrid_->SetColumnHidden(0, true);
    resultGrid_->SetCaption(outcome.caption);
  }
  if (outcome.exportEffect != ExportEffect::Keep) {
    exportButton_->setEnabled(outcome.exportEffect == ExportEffect::Enable);
  }
  if (outcome.message) ctx_.prompter.Ask(*outcome.message);
}

void QueryWindow::SubjectQueryClicked() {
  Guarded(ctx_.prompter, [&] {
    QueryOutcome outcome;
    {
      WaitCursor wait;
      outcome = RunSubjectQuery(ctx_.session.store(), subjectBox_->currentText(),
                                subjectItemBox_->currentText());
    }
    Apply(outcome);
  });
}

void QueryWindow::TotalQueryClicked() {
  Guarded(ctx_.prompter, [&] {
    QueryOutcome outcome;
    {
      WaitCursor wait;
      outcome = RunTotalQuery(ctx_.session.store(), ctx_.session.subjectCount(),
                              totalItemBox_->currentText(), schoolBox_->currentText(),
                              classBox_->currentText());
    }
    Apply(outcome);
  });
}

void QueryWindow::QualityQueryClicked() {
  Guarded(ctx_.prompter, [&] {
    QualityQuery q;
    q.item = qualityItemBox_->currentText();
    q.subject = subjectBox_->currentText();
    q.scope = qualityScopeBox_->currentText();
    q.school = schoolBox_->currentText();
    q.cls = classBox_->currentText();
    q.line = borderlineLineBox_->currentText();
    q.margin = marginEdit_->text();
    QueryOutcome outcome;
    {
      WaitCursor wait;
      outcome = RunQualityQuery(ctx_.session.store(), q);
    }
    Apply(outcome);
  });
}

void QueryWindow::ExportClicked() {
  if (!resultGrid_->rowSet()) {
    ctx_.prompter.Ask({QStringLiteral("没有可以导出的数据！"), Message::Icon::None,
                       Message::Buttons::Ok, QString()});
    return;
  }
  QString path;
  const bool written = Guarded(ctx_.prompter, [&] {
    WaitCursor wait;
    path = WriteGridToTempWorkbook(resultGrid_->DisplayedHeaders(), resultGrid_->DisplayedValues(),
                                   QStringLiteral("查询结果.xlsx"));
  });
  if (written) HandWorkbookToDesktop(path, ctx_.prompter, ctx_.opener);
}

}  // namespace kv
