// SubjectWindow lives in subject_window.h: the file is named by the window's role.
#include "masterdata/subject_window.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include "ui/guard.h"
#include "ui/qt_controls.h"

namespace kv {
namespace {

// Both the main Return key and the keypad Enter key count.
bool IsEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// maxLength limits both typed and pasted text: 2 for the name, 3 for the full mark and 2 for each
// percent.
QLineEdit* MakeBox(QWidget* parent, const char* name, const QString& text, int maxLength, QRect r) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(QLatin1String(name));
  e->setMaxLength(maxLength);
  e->setGeometry(r);
  return e;
}

}  // namespace

// Builds every control at a fixed twip geometry, wires the buttons and the grid, then opens the
// working copy.
SubjectWindow::SubjectWindow(AppContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      ctx_(ctx),
      list_(ctx.session.store()) {
  // Closing the window frees it, so each opening builds a new SubjectWorkingCopy and runs Open
  // again.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("SubjectWindow"));
  setWindowTitle(QStringLiteral("科目设置"));
  setFixedSize(Tw(8130), Tw(4935));

  subjectGroup_ = new QGroupBox(this);
  subjectGroup_->setObjectName(QStringLiteral("subjectGroup"));
  subjectGroup_->setGeometry(TwRect(120, 120, 2535, 2415));
  nameLabel_ = MakeLabel(subjectGroup_, QStringLiteral("nameLabel"), QStringLiteral("科目名称："),
                         TwRect(120, 555, 0, 0));
  nameEdit_ = MakeBox(subjectGroup_, "nameEdit", QString(), 2, TwRect(1200, 480, 975, 330));
  fullMarkLabel_ = MakeLabel(subjectGroup_, QStringLiteral("fullMarkLabel"),
                             QStringLiteral("满分分数："), TwRect(120, 1155, 0, 0));
  fullMarkEdit_ =
      MakeBox(subjectGroup_, "fullMarkEdit", QString(), 3, TwRect(1200, 1080, 975, 330));
  addButton_ =
      MakeButton(subjectGroup_, "addButton", QStringLiteral("添加"), TwRect(100, 1920, 570, 330));
  modifyButton_ = MakeButton(subjectGroup_, "modifyButton", QStringLiteral("修改"),
                             TwRect(683, 1920, 570, 330));
  deleteButton_ = MakeButton(subjectGroup_, "deleteButton", QStringLiteral("删除"),
                             TwRect(1266, 1920, 570, 330));
  clearButton_ = MakeButton(subjectGroup_, "clearButton", QStringLiteral("重输"),
                            TwRect(1850, 1920, 570, 330));

  factorGroup_ = new QGroupBox(QStringLiteral("等级系数设置"), this);
  factorGroup_->setObjectName(QStringLiteral("factorGroup"));
  factorGroup_->setGeometry(TwRect(120, 2640, 2535, 1695));
  excellentLabel_ = MakeLabel(factorGroup_, QStringLiteral("excellentLabel"),
                              QStringLiteral("优秀＝科目满分×　　　 ％"), TwRect(120, 525, 0, 0));
  // The percent boxes start at 80 and 60, the same defaults that SubjectInput carries.
  excellentPercentEdit_ = MakeBox(factorGroup_, "excellentPercentEdit", QStringLiteral("80"), 2,
                                  TwRect(1680, 480, 375, 270));
  passLabel_ = MakeLabel(factorGroup_, QStringLiteral("passLabel"),
                         QStringLiteral("及格＝科目满分×　　　 ％"), TwRect(120, 1080, 0, 0));
  passPercentEdit_ = MakeBox(factorGroup_, "passPercentEdit", QStringLiteral("60"), 2,
                             TwRect(1680, 1072, 375, 270));

  listGroup_ = new QGroupBox(this);
  listGroup_->setObjectName(QStringLiteral("listGroup"));
  listGroup_->setGeometry(TwRect(2880, 120, 5175, 4215));
  grid_ = new DataGrid(listGroup_);
  grid_->setObjectName(QStringLiteral("grid"));
  grid_->setGeometry(TwRect(38, 120, 5100, 4050));

  importButton_ = MakeButton(this, "importButton", QStringLiteral("从Excel中导入"),
                             TwRect(4320, 4440, 1455, 375));
  confirmButton_ =
      MakeButton(this, "confirmButton", QStringLiteral("确 定"), TwRect(6000, 4440, 735, 375));
  cancelButton_ =
      MakeButton(this, "cancelButton", QStringLiteral("取 消"), TwRect(6840, 4440, 735, 375));

  // Digits only, also for pasted text; the key filter below discards other typed keys.
  const QRegularExpression digits(QStringLiteral("[0-9]*"));
  // Each validator has its box as parent, so it is freed with the box.
  for (QLineEdit* e : {fullMarkEdit_, excellentPercentEdit_, passPercentEdit_})
    e->setValidator(new QRegularExpressionValidator(digits, e));
  // The name box is filtered only so that Enter moves focus. The other three boxes are also
  // filtered for keys.
  for (QLineEdit* e : {nameEdit_, fullMarkEdit_, excellentPercentEdit_, passPercentEdit_})
    e->installEventFilter(this);

  connect(addButton_, &QPushButton::clicked, this, &SubjectWindow::OnAdd);
  connect(modifyButton_, &QPushButton::clicked, this, &SubjectWindow::OnModify);
  connect(deleteButton_, &QPushButton::clicked, this, &SubjectWindow::OnDelete);
  connect(clearButton_, &QPushButton::clicked, this, &SubjectWindow::OnReset);
  connect(confirmButton_, &QPushButton::clicked, this, &SubjectWindow::OnConfirm);
  connect(cancelButton_, &QPushButton::clicked, this, &QWidget::close);
  connect(importButton_, &QPushButton::clicked, this, &SubjectWindow::OnImport);
  // Each move in the grid copies the row's name and full mark into the boxes. The percent boxes
  // keep what was typed, because the list stores points, not factors.
  connect(grid_, &DataGrid::RowColChange, this, &SubjectWindow::ShowCurrentSubject);

  if (parent) move(parent->geometry().center() - rect().center());

  // Open replaces Kmszb0 with the committed list, so edits an earlier window left uncommitted are
  // discarded. With an empty list only Add stays enabled.
  Guarded(ctx_.prompter, [this] {
    auto rs = list_.Open();
    if (rs->RecordCount() == 0) {
      deleteButton_->setEnabled(false);
      modifyButton_->setEnabled(false);
    }
    grid_->Bind(rs);
    grid_->SetCountCaption(QStringLiteral("共有："), QStringLiteral(" 个科目！"));
    ShowCurrentSubject();
  });
}

bool SubjectWindow::NameIsListed() {
  bool repeated = false;
  // repeated starts false and is set only when the lookup returns a result.
  Guarded(ctx_.prompter, [&] { repeated = list_.HasSubject(nameEdit_->text()); });
  return repeated;
}

void SubjectWindow::ShowCurrentSubject() {
  const RowSetPtr& rs = list_.rows();
  // With no current row the boxes are left as they are. After the last row is deleted, they
  // therefore stay cleared by OnDelete.
  if (!rs || !rs->HasCurrent()) return;
  nameEdit_->setText(rs->Value(QStringLiteral("科目名称")).toString());
  fullMarkEdit_->setText(DisplayText(rs->Value(QStringLiteral("科目满分"))));
}

SubjectInput SubjectWindow::Input() const {
  return SubjectInput{nameEdit_->text(), fullMarkEdit_->text(), excellentPercentEdit_->text(),
                      passPercentEdit_->text()};
}

void SubjectWindow::OnAdd() {
  Guarded(ctx_.prompter, [this] {
    // On success Add has replaced list_.rows() with a new row set, so the grid is bound again. The
    // percent boxes keep their values for the next subject.
    if (!list_.Add(Input(), ctx_.prompter)) return;
    grid_->Bind(list_.rows());
    deleteButton_->setEnabled(true);
    modifyButton_->setEnabled(true);
    nameEdit_->clear();
    fullMarkEdit_->clear();
    nameEdit_->setFocus();
  });
}

void SubjectWindow::OnModify() {
  // Modify keeps the same row set object, so the grid is not bound again.
  Guarded(ctx_.prompter, [this] { list_.Modify(Input(), ctx_.prompter); });
}

void SubjectWindow::OnDelete() {
  Guarded(ctx_.prompter, [this] {
    // The boxes are cleared and then refilled from the row that Delete made current. When no row
    // is left, they stay empty.
    if (list_.Delete(ctx_.prompter)) {
      nameEdit_->clear();
      fullMarkEdit_->clear();
      ShowCurrentSubject();
    }
  });
}

void SubjectWindow::OnReset() {
  nameEdit_->clear();
  fullMarkEdit_->clear();
}

void SubjectWindow::OnConfirm() {
  bool committed = false;
  bool rebuilt = false;
  // committed and rebuilt are read after Guarded. If Commit refuses or throws, the window stays
  // open with its list.
  Guarded(ctx_.prompter, [&] {
    committed = list_.Commit(ctx_.prompter, SubjectWorkingCopy::Rebuild::Ask, &rebuilt);
    if (committed) ctx_.session.LoadSubjects();
  });
  if (!committed) return;
  // Only a rebuild dropped and recreated Fszb, Bjxxb and the ranking tables, so the session is
  // notified only then. The subject list is reloaded after any commit.
  if (rebuilt) ctx_.session.NotifyStoreChanged();
  close();
}

void SubjectWindow::OnImport() {
  // Kmszb0 is not dropped here. A new SubjectWindow's Open would replace it with Kmszb.
  ctx_.navigator.OpenImport(QStringLiteral("Kmszb"));
  close();
}

// Enter moves focus from the name box to the full mark box, and from there to the Add button. In
// the three digit boxes, Backspace passes, any other printable key except a single digit is
// swallowed, and Enter in a percent box is swallowed.
bool SubjectWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* k = static_cast<QKeyEvent*>(event);
  if (watched == nameEdit_ && IsEnter(k)) {
    fullMarkEdit_->setFocus();
    return true;
  }
  if (watched == fullMarkEdit_ && IsEnter(k)) {
    addButton_->setFocus();
    return true;
  }
  if (watched == fullMarkEdit_ || watched == excellentPercentEdit_ || watched == passPercentEdit_) {
    // Returning false lets the box itself handle Backspace.
    if (k->key() == Qt::Key_Backspace) return false;
    // Keys that type a character: only digits get through. Moving keys (arrows, Tab) stay.
    const QString t = k->text();
    if (!t.isEmpty() && t.at(0).isPrint()) {
      // A single digit such as "7" returns false, and the box takes it. "a", or a printable text
      // of more than one character, returns true and is dropped.
      return !(t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9'));
    }
    // Only the percent boxes reach this point with Enter, since the full mark box handled Enter
    // above.
    if (IsEnter(k)) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void SubjectWindow::changeEvent(QEvent* event) {
  // Whenever the window becomes active again, focus goes back to the name box.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) nameEdit_->setFocus();
  QWidget::changeEvent(event);
}

}  // namespace kv
