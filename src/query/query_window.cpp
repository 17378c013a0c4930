/*
 * Builds the data query window: three query groups above one result grid, with each button sending
 * its boxes' texts to a query function in data_query and passing the QueryOutcome to Apply, which
 * fills the grid, sets the export button and shows any message. The subject, school and class
 * boxes are shared. The single-subject, school-class-student and quality queries all read them as
 * plain text at click time, so each query sees whatever is typed or picked at that moment. Load
 * fills the lists once, at the end of construction. The class list is rebuilt each time its box
 * gains focus from outside its own popup.
 */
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

// With NoInsert, pressing Enter on typed text leaves the list as it is, so the queries receive
// typed text only through currentText.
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
  // Items are measured in the list view's own font, and this runs after the schools are added; an
  // empty list leaves widest at zero, so the list is only as wide as the allowance.
  const QFontMetrics metrics(combo->view()->font());
  int widest = 0;
  for (int i = 0; i < combo->count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
  // The allowance covers the frame on both sides and a vertical scroll bar, so a scrolling list
  // does not clip the widest name; a 200-pixel name with a 1-pixel frame and a 17-pixel bar needs
  // 200 + 2 + 17 + 16 = 235.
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

// Widgets are created under their group boxes and laid out, then the window is sized, centred and
// connected, and Load comes last, so every box exists before any list is filled.
QueryWindow::QueryWindow(AppContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(ctx) {
  setObjectName(QStringLiteral("QueryWindow"));
  // The window deletes itself when closed, and the exit button is connected to close, so no holder
  // may keep a pointer to it past closing.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("数据查询"));

  Frame2 = new QGroupBox(QStringLiteral("单科查询"), this);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Combo1 = MakeCombo(QStringLiteral("Combo1"), Frame2);
  Combo4 = MakeCombo(QStringLiteral("Combo4"), Frame2);
  Command10 = MakeButton(QStringLiteral("Command10"), QStringLiteral("查 询"), Frame2);
  // The item boxes hold the longest texts and get the most room.
  auto* left = new QHBoxLayout(Frame2);
  left->addWidget(Combo1, 1);
  left->addWidget(Combo4, 2);
  left->addWidget(Command10);

  Frame1 = new QGroupBox(QStringLiteral("学校班级个人查询"), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Combo2 = MakeCombo(QStringLiteral("Combo2"), Frame1);
  Combo3 = MakeCombo(QStringLiteral("Combo3"), Frame1);
  Combo5 = MakeCombo(QStringLiteral("Combo5"), Frame1);
  Command4 = MakeButton(QStringLiteral("Command4"), QStringLiteral("查询"), Frame1);
  SchoolLabel = new QLabel(QStringLiteral("学校："), Frame1);
  SchoolLabel->setObjectName(QStringLiteral("SchoolLabel"));
  SchoolLabel->setBuddy(Combo2);
  ClassLabel = new QLabel(QStringLiteral("班级："), Frame1);
  ClassLabel->setObjectName(QStringLiteral("ClassLabel"));
  ClassLabel->setBuddy(Combo3);
  auto* right = new QHBoxLayout(Frame1);
  right->addWidget(SchoolLabel);
  right->addWidget(Combo2, 1);
  right->addWidget(ClassLabel);
  right->addWidget(Combo3, 1);
  right->addWidget(Combo5, 2);
  right->addWidget(Command4);

  // Quality items: the subject comes from the single-subject box, school and class from theirs.
  Frame3 = new QGroupBox(QStringLiteral("学科质量查询"), this);
  Frame3->setObjectName(QStringLiteral("Frame3"));
  Combo6 = MakeCombo(QStringLiteral("Combo6"), Frame3);
  Combo7 = MakeCombo(QStringLiteral("Combo7"), Frame3);
  Combo8 = MakeCombo(QStringLiteral("Combo8"), Frame3);
  // The scope, item and line boxes offer only fixed choices, so they are made non-editable, and
  // once filled they start on their first item.
  for (QComboBox* c : {Combo6, Combo7, Combo8}) c->setEditable(false);
  Combo6->setToolTip(QStringLiteral("学科质量分析的统计范围"));
  Combo8->setToolTip(QStringLiteral("临界生名单按优秀分数或及格分数"));
  // The margin starts at kDefaultMargin and is handed to RunQualityQuery as raw text; this window
  // does no checking of it.
  Text1 = new QLineEdit(kDefaultMargin, Frame3);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setFixedWidth(60);
  Text1->setToolTip(QStringLiteral("临界分差：低于分数线不超过此分数的学生列入临界生名单"));
  Command11 = MakeButton(QStringLiteral("Command11"), QStringLiteral("查询"), Frame3);
  auto* quality = new QHBoxLayout(Frame3);
  quality->addWidget(Combo7, 2);
  quality->addWidget(Combo6, 1);
  quality->addWidget(Combo8, 1);
  quality->addWidget(new QLabel(QStringLiteral("临界分差"), Frame3));
  quality->addWidget(Text1);
  quality->addWidget(Command11);

  DataGrid1 = new DataGrid(this);
  DataGrid1->setObjectName(QStringLiteral("DataGrid1"));

  Command5 = MakeButton(QStringLiteral("Command5"), QStringLiteral("导出查询结果到Excel"), this);
  Command5->setToolTip(QStringLiteral("将查询结果导出到Excel"));
  Command8 = MakeButton(QStringLiteral("Command8"), QStringLiteral("退 出"), this);
  chartButton = MakeButton(QStringLiteral("chartButton"), QStringLiteral("图表"), this);

  auto* top = new QHBoxLayout;
  top->addWidget(Frame2, 3);
  top->addWidget(Frame1, 4);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(chartButton);
  bottom->addWidget(Command5);
  bottom->addWidget(Command8);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Frame3);
  // Only the grid takes spare height, so the group rows and the button row keep their natural
  // heights as the window grows.
  layout->addWidget(DataGrid1, 1);
  layout->addLayout(bottom);

  // 11850 by 9030 twips, centred on the screen.
  resize(790, 602);
  // primaryScreen can be null when no screen exists; the move is then skipped.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }

  // Only the class box is watched, for focus-in, so its list always follows the school box's text
  // at the moment it is entered.
  Combo3->installEventFilter(this);
  // activated fires only on a user's pick, not on setEditText, so the prompts set in Load never
  // toggle the class box.
  connect(Combo5, &QComboBox::activated, this, [this] { Combo5Click(); });
  connect(Command10, &QPushButton::clicked, this, [this] { Command10Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5Click(); });
  connect(Command11, &QPushButton::clicked, this, [this] { Command11Click(); });
  connect(Command8, &QPushButton::clicked, this, &QWidget::close);
  connect(chartButton, &QPushButton::clicked, this, [this] { ChartClick(); });

  Load();
}

void QueryWindow::Load() {
  Combo4->addItems(SubjectQueryItems());
  // Adding items to an empty box makes the first one current, so the index is cleared afterwards
  // and the prompt, which is not a list item, is put in the edit field.
  Combo4->setCurrentIndex(-1);
  Combo4->setEditText(kChooseItem);
  Combo5->addItems(TotalQueryItems());
  Combo5->setCurrentIndex(-1);
  Combo5->setEditText(kChooseItem);
  Combo2->setEditText(kQueryAll);
  Combo3->setEditText(kQueryAll);
  Combo6->addItems(QualityScopes());
  Combo7->addItems(QualityQueryItems());
  Combo8->addItems(BorderlineLines());
  Combo1->addItem(kQueryAll);
  // When no subject is loaded the lambda returns early: Combo1 keeps only "全部" and Combo2 gets no
  // list, showing only the typed "全部".
  Guarded(ctx_.prompter, [&] {
    ctx_.session.LoadSubjects();
    if (ctx_.session.subjectCount() == 0) return;
    Combo1->addItems(ctx_.session.subjectNames());
    Combo2->addItems(SchoolList(ctx_.session.store()));
  });
  WidenListToItems(Combo2);
  // These resets follow the last add for the same reason as the item boxes; Combo2 had "全部" typed
  // before its list was added, and the add replaced it with the first school entry.
  Combo1->setCurrentIndex(-1);
  Combo1->setEditText(kChooseSubject);
  Combo2->setEditText(kQueryAll);
}

bool QueryWindow::eventFilter(QObject* watched, QEvent* event) {
  // Coming back from the box's own list is not a new visit: refilling then would lose the pick.
  if (watched == Combo3 && event->type() == QEvent::FocusIn &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    Combo3GotFocus();
  }
  // The event is passed on, not consumed, so the box still receives its focus.
  return QWidget::eventFilter(watched, event);
}

// The list is built from the school box's current text, so a school picked or typed since the last
// visit is reflected.
void QueryWindow::Combo3GotFocus() {
  // Refilling the list must not lose what the user typed into the box.
  const QString text = Combo3->currentText();
  Guarded(ctx_.prompter, [&] {
    const QStringList classes = ClassList(ctx_.session.store(), Combo2->currentText());
    // Clearing and adding makes the first class current and replaces the edit text, which is why
    // the saved text is restored afterwards with no index selected.
    Combo3->clear();
    Combo3->addItems(classes);
  });
  Combo3->setCurrentIndex(-1);
  Combo3->setEditText(text);
}

void QueryWindow::ChartClick() {
  // The prompts and "全部" choose nothing; the chart window then takes its defaults.
  auto chosen = [](const QComboBox* box) {
    const QString text = box->currentText().trimmed();
    return text == kQueryAll || text == kChooseSubject ? QString() : text;
  };
  const QString school = chosen(Combo2);
  // A class is sent only together with a school and only while the class box is enabled, so a
  // school-level item never charts a class; for example " 一中 " and "3班" with the box disabled send
  // "一中" and an empty class.
  const QString className = school.isEmpty() || !Combo3->isEnabled() ? QString() : chosen(Combo3);
  emit ChartRequested(chosen(Combo1), school, className);
}

// Disabling affects only the box and ChartClick; Command4Click still passes the class text, and
// RunTotalQuery decides whether it is used.
void QueryWindow::Combo5Click() { Combo3->setEnabled(!IsSchoolLevelItem(Combo5->currentText())); }

// A null row set leaves the grid untouched. Otherwise the new rows are bound before column 0 is
// hidden, so the hide applies to the new columns. The export button changes only on Enable or
// Disable.
void QueryWindow::Apply(const QueryOutcome& outcome) {
  if (outcome.Shown()) {
    DataGrid1->Bind(outcome.rows);
    if (outcome.hideFirstColumn) DataGrid1->SetColumnHidden(0, true);
    DataGrid1->SetCaption(outcome.caption);
  }
  if (outcome.exportEffect != ExportEffect::Keep) {
    Command5->setEnabled(outcome.exportEffect == ExportEffect::Enable);
  }
  if (outcome.message) ctx_.prompter.Ask(*outcome.message);
}

void QueryWindow::Command10Click() {
  Guarded(ctx_.prompter, [&] {
    QueryOutcome outcome;
    {
      // The WaitCursor is scoped to the query alone and destroyed at the brace, before Apply may
      // ask a message.
      WaitCursor wait;
      outcome = RunSubjectQuery(ctx_.session.store(), Combo1->currentText(), Combo4->currentText());
    }
    Apply(outcome);
  });
}

void QueryWindow::Command4Click() {
  Guarded(ctx_.prompter, [&] {
    QueryOutcome outcome;
    {
      WaitCursor wait;
      // The subject count comes from the session loaded in Load, not from the subject box's list.
      outcome = RunTotalQuery(ctx_.session.store(), ctx_.session.subjectCount(),
                              Combo5->currentText(), Combo2->currentText(), Combo3->currentText());
    }
    Apply(outcome);
  });
}

void QueryWindow::Command11Click() {
  Guarded(ctx_.prompter, [&] {
    // All seven texts are collected whatever the item is, and RunQualityQuery picks the ones it
    // uses; the subject may still be the "请选择科目" prompt, which it reads as every subject.
    QualityQuery q;
    q.item = Combo7->currentText();
    q.subject = Combo1->currentText();
    q.scope = Combo6->currentText();
    q.school = Combo2->currentText();
    q.cls = Combo3->currentText();
    q.line = Combo8->currentText();
    q.margin = Text1->text();
    QueryOutcome outcome;
    {
      WaitCursor wait;
      outcome = RunQualityQuery(ctx_.session.store(), q);
    }
    Apply(outcome);
  });
}

void QueryWindow::Command5Click() {
  // The check is on the grid's bound row set, so export stays possible after any shown result,
  // even an empty one.
  if (!DataGrid1->rowSet()) {
    ctx_.prompter.Ask({QStringLiteral("没有可以导出的数据！"), Message::Icon::None,
                       Message::Buttons::Ok, QString()});
    return;
  }
  QString path;
  // Guarded reports whether the write finished, and only then is the temporary workbook handed on;
  // on failure path is never used.
  const bool written = Guarded(ctx_.prompter, [&] {
    WaitCursor wait;
    path = WriteGridToTempWorkbook(DataGrid1->DisplayedHeaders(), DataGrid1->DisplayedValues(),
                                   QStringLiteral("查询结果.xlsx"));
  });
  if (written) HandWorkbookToDesktop(path, ctx_.prompter, ctx_.opener);
}

}  // namespace kv
