// SubjectWindow lives in subject_window.h: the file is named by the window's role.
#include "masterdata/subject_window.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include "ui/guard.h"
#include "ui/qt_controls.h"

namespace kv {
namespace {

bool IsEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

QLineEdit* MakeBox(QWidget* parent, const char* name, const QString& text, int maxLength, QRect r) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(QLatin1String(name));
  e->setMaxLength(maxLength);
  e->setGeometry(r);
  return e;
}

}  // namespace

SubjectWindow::SubjectWindow(AppContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      ctx_(ctx),
      list_(ctx.session.store()) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("SubjectWindow"));
  setWindowTitle(QStringLiteral("科目设置"));
  setFixedSize(Tw(8130), Tw(4935));

  Frame3 = new QGroupBox(this);
  Frame3->setObjectName(QStringLiteral("Frame3"));
  Frame3->setGeometry(TwRect(120, 120, 2535, 2415));
  Label2 = MakeLabel(Frame3, QStringLiteral("Label2"), QStringLiteral("科目名称："),
                     TwRect(120, 555, 0, 0));
  Text1 = MakeBox(Frame3, "Text1", QString(), 2, TwRect(1200, 480, 975, 330));
  Label3 = MakeLabel(Frame3, QStringLiteral("Label3"), QStringLiteral("满分分数："),
                     TwRect(120, 1155, 0, 0));
  Text2 = MakeBox(Frame3, "Text2", QString(), 3, TwRect(1200, 1080, 975, 330));
  Command1 = MakeButton(Frame3, "Command1", QStringLiteral("添加"), TwRect(100, 1920, 570, 330));
  Command6 = MakeButton(Frame3, "Command6", QStringLiteral("修改"), TwRect(683, 1920, 570, 330));
  Command2 = MakeButton(Frame3, "Command2", QStringLiteral("删除"), TwRect(1266, 1920, 570, 330));
  Command4 = MakeButton(Frame3, "Command4", QStringLiteral("重输"), TwRect(1850, 1920, 570, 330));

  Frame1 = new QGroupBox(QStringLiteral("等级系数设置"), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setGeometry(TwRect(120, 2640, 2535, 1695));
  Label4 = MakeLabel(Frame1, QStringLiteral("Label4"), QStringLiteral("优秀＝科目满分×　　　 ％"),
                     TwRect(120, 525, 0, 0));
  Text3 = MakeBox(Frame1, "Text3", QStringLiteral("80"), 2, TwRect(1680, 480, 375, 270));
  Label5 = MakeLabel(Frame1, QStringLiteral("Label5"), QStringLiteral("及格＝科目满分×　　　 ％"),
                     TwRect(120, 1080, 0, 0));
  Text4 = MakeBox(Frame1, "Text4", QStringLiteral("60"), 2, TwRect(1680, 1072, 375, 270));

  Frame2 = new QGroupBox(this);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setGeometry(TwRect(2880, 120, 5175, 4215));
  DataGrid1 = new DataGrid(Frame2);
  DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
  DataGrid1->setGeometry(TwRect(38, 120, 5100, 4050));

  Command7 =
      MakeButton(this, "Command7", QStringLiteral("从Excel中导入"), TwRect(4320, 4440, 1455, 375));
  Command3 = MakeButton(this, "Command3", QStringLiteral("确 定"), TwRect(6000, 4440, 735, 375));
  Command5 = MakeButton(this, "Command5", QStringLiteral("取 消"), TwRect(6840, 4440, 735, 375));

  // Digits only, also for pasted text; the key filter below discards other typed keys.
  const QRegularExpression digits(QStringLiteral("[0-9]*"));
  for (QLineEdit* e : {Text2, Text3, Text4})
    e->setValidator(new QRegularExpressionValidator(digits, e));
  for (QLineEdit* e : {Text1, Text2, Text3, Text4}) e->installEventFilter(this);

  connect(Command1, &QPushButton::clicked, this, &SubjectWindow::OnAdd);
  connect(Command6, &QPushButton::clicked, this, &SubjectWindow::OnModify);
  connect(Command2, &QPushButton::clicked, this, &SubjectWindow::OnDelete);
  connect(Command4, &QPushButton::clicked, this, &SubjectWindow::OnReset);
  connect(Command3, &QPushButton::clicked, this, &SubjectWindow::OnConfirm);
  connect(Command5, &QPushButton::clicked, this, &QWidget::close);
  connect(Command7, &QPushButton::clicked, this, &SubjectWindow::OnImport);
  connect(DataGrid1, &DataGrid::RowColChange, this, &SubjectWindow::ShowCurrentSubject);

  if (parent) move(parent->geometry().center() - rect().center());

  Guarded(ctx_.prompter, [this] {
    auto rs = list_.Open();
    if (rs->RecordCount() == 0) {
      Command2->setEnabled(false);
      Command6->setEnabled(false);
    }
    DataGrid1->Bind(rs);
    DataGrid1->SetCountCaption(QStringLiteral("共有："), QStringLiteral(" 个科目！"));
    ShowCurrentSubject();
  });
}

bool SubjectWindow::checkKm() {
  bool repeated = false;
  Guarded(ctx_.prompter, [&] { repeated = list_.checkKm(Text1->text()); });
  return repeated;
}

void SubjectWindow::ShowCurrentSubject() {
  const RowSetPtr& rs = list_.rows();
  if (!rs || !rs->HasCurrent()) return;
  Text1->setText(rs->Value(QStringLiteral("科目名称")).toString());
  Text2->setText(DisplayText(rs->Value(QStringLiteral("科目满分"))));
}

SubjectInput SubjectWindow::Input() const {
  return SubjectInput{Text1->text(), Text2->text(), Text3->text(), Text4->text()};
}

void SubjectWindow::OnAdd() {
  Guarded(ctx_.prompter, [this] {
    if (!list_.Add(Input(), ctx_.prompter)) return;
    DataGrid1->Bind(list_.rows());
    Command2->setEnabled(true);
    Command6->setEnabled(true);
    Text1->clear();
    Text2->clear();
    Text1->setFocus();
  });
}

void SubjectWindow::OnModify() {
  Guarded(ctx_.prompter, [this] { list_.Modify(Input(), ctx_.prompter); });
}

void SubjectWindow::OnDelete() {
  Guarded(ctx_.prompter, [this] {
    if (list_.Delete(ctx_.prompter)) {
      Text1->clear();
      Text2->clear();
    }
  });
}

void SubjectWindow::OnReset() {
  Text1->clear();
  Text2->clear();
}

void SubjectWindow::OnConfirm() {
  bool committed = false;
  bool rebuilt = false;
  Guarded(ctx_.prompter, [&] {
    committed = list_.Commit(ctx_.prompter, SubjectWorkingCopy::Rebuild::Ask, &rebuilt);
    if (committed) ctx_.session.LoadSubjects();
  });
  if (!committed) return;
  if (rebuilt) ctx_.session.NotifyStoreChanged();
  close();
}

void SubjectWindow::OnImport() {
  ctx_.navigator.OpenImport(QStringLiteral("Kmszb"));
  close();
}

bool SubjectWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* k = static_cast<QKeyEvent*>(event);
  if (watched == Text1 && IsEnter(k)) {
    Text2->setFocus();
    return true;
  }
  if (watched == Text2 && IsEnter(k)) {
    Command1->setFocus();
    return true;
  }
  if (watched == Text2 || watched == Text3 || watched == Text4) {
    if (k->key() == Qt::Key_Backspace) return false;
    // Keys that type a character: only digits get through. Moving keys (arrows, Tab) stay.
    const QString t = k->text();
    if (!t.isEmpty() && t.at(0).isPrint()) {
      return !(t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9'));
    }
    if (IsEnter(k)) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void SubjectWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Text1->setFocus();
  QWidget::changeEvent(event);
}

}  // namespace kv
