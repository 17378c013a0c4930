#include "signin/signin_window.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/guard.h"

namespace kv {

const QString SignInWindow::kMask = QStringLiteral("********");

SignInWindow::SignInWindow(AppContext& ctx, const QString& defaultPassword,
                           const QString& rememberFile, std::function<void()> onSignedIn,
                           QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      ctx_(ctx),
      onSignedIn_(std::move(onSignedIn)) {
  setObjectName(QStringLiteral("SignInWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("用户登陆"));

  Picture1 = new QLabel(this);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->setPixmap(QPixmap(QStringLiteral(":/icons/banner.png")));
  Picture1->setAlignment(Qt::AlignCenter);
  Picture2 = new QLabel(this);
  Picture2->setObjectName(QStringLiteral("Picture2"));
  Picture2->setPixmap(QPixmap(QStringLiteral(":/icons/signin.png")));
  Label5 = new QLabel(QStringLiteral("用户名："), this);
  Label5->setObjectName(QStringLiteral("Label5"));
  Combusername = new QComboBox(this);
  Combusername->setObjectName(QStringLiteral("Combusername"));
  Combusername->setEditable(true);
  Combusername->setInsertPolicy(QComboBox::NoInsert);
  Label6 = new QLabel(QStringLiteral("密  码："), this);
  Label6->setObjectName(QStringLiteral("Label6"));
  txtPassword = new QLineEdit(this);
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  txtPassword->setEchoMode(QLineEdit::Password);
  txtPassword->installEventFilter(this);
  Check1 = new QCheckBox(QStringLiteral("记住密码"), this);
  Check1->setObjectName(QStringLiteral("Check1"));
  Command1 = new QPushButton(QStringLiteral("确 定"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command2 = new QPushButton(QStringLiteral("退 出"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setStyleSheet(QStringLiteral("color: #b00000;"));
  Label2->setWordWrap(true);
  Label2->hide();
  Label3 = new QLabel(QStringLiteral("您的尝试机会还有"), this);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->hide();
  Label4 = new QLabel(this);
  Label4->setObjectName(QStringLiteral("Label4"));

  auto* inputs = new QGridLayout();
  inputs->addWidget(Label5, 0, 0);
  inputs->addWidget(Combusername, 0, 1);
  inputs->addWidget(Label6, 1, 0);
  inputs->addWidget(txtPassword, 1, 1);
  inputs->addWidget(Check1, 2, 1);
  auto* tries = new QHBoxLayout();
  tries->addWidget(Label3);
  tries->addWidget(Label4);
  tries->addStretch();
  inputs->addLayout(tries, 3, 0, 1, 2);
  auto* middle = new QHBoxLayout();
  middle->addWidget(Picture2, 0, Qt::AlignTop);
  middle->addLayout(inputs, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(Picture1);
  outer->addLayout(middle);
  outer->addWidget(Label2);
  outer->addLayout(buttons);

  connect(Combusername, &QComboBox::activated, this, &SignInWindow::OnPick);
  connect(txtPassword, &QLineEdit::textEdited, this, [this] { maskShown_ = false; });
  connect(Command1, &QPushButton::clicked, this, &SignInWindow::OnCommand1);
  connect(Command2, &QPushButton::clicked, this, &QWidget::close);

  Guarded(ctx_.prompter, [&] {
    signIn_ = std::make_unique<SignIn>(ctx_.session.store(), defaultPassword, rememberFile);
  });
  if (signIn_) {
    if (!signIn_->Hint().isEmpty()) {
      Label2->setText(signIn_->Hint());
      Label2->show();
    }
    Combusername->addItems(signIn_->Names());
  }
  Combusername->setCurrentIndex(-1);
  Combusername->setEditText(QString());

  setMinimumSize(390, 258);  // 5850 x 3870 twips
  adjustSize();
  setFixedSize(sizeHint().expandedTo(minimumSize()));
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void SignInWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  txtPassword->setFocus();
}

bool SignInWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtPassword && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OnCommand1();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SignInWindow::OnPick(int index) {
  if (!signIn_ || index < 0) return;
  bool remembered = false;
  Guarded(ctx_.prompter, [&] { remembered = signIn_->Pick(Combusername->itemText(index)); });
  txtPassword->setText(remembered ? kMask : QString());
  maskShown_ = remembered;
  Check1->setChecked(remembered);
}

void SignInWindow::OnCommand1() {
  if (!signIn_) {
    close();
    return;
  }
  SignIn::Result result = SignIn::Result::Empty;
  const bool ok = Guarded(ctx_.prompter, [&] {
    result = signIn_->Attempt(Combusername->currentText(), txtPassword->text(), Check1->isChecked(),
                              maskShown_, ctx_.prompter);
  });
  if (!ok) return;
  switch (result) {
    case SignIn::Result::Exhausted:
      close();
      break;
    case SignIn::Result::Empty:
      break;
    case SignIn::Result::Success:
      ctx_.session.userName = signIn_->userName();
      ctx_.session.userType = signIn_->userType();
      // The main window is shown before this one closes, so the program does not end between.
      if (onSignedIn_) onSignedIn_();
      close();
      break;
    case SignIn::Result::Wrong:
      Label2->hide();
      txtPassword->clear();
      maskShown_ = false;
      txtPassword->setFocus();
      Label3->show();
      Label4->setText(QString::number(signIn_->triesLeft()) + QStringLiteral("次！"));
      break;
  }
}

}  // namespace kv
