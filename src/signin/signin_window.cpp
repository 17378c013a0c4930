/*
 * Builds the sign-in window around a SignIn object and turns its results into window changes. The
 * constructor creates SignIn, shows its hint, lists its names and picks the last user. Picking a
 * name asks SignIn whether it is remembered; if so, the password box gets kMask and 记住密码 is
 * ticked. maskShown_ tracks whether that mask is still untouched: any edit clears it, so the typed
 * text is tested as a password instead. 确 定, or Enter in the password box, runs one Attempt and
 * acts on its result.
 */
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
  setWindowTitle(QStringLiteral("用户登录"));

  bannerPicture_ = new QLabel(this);
  bannerPicture_->setObjectName(QStringLiteral("bannerPicture"));
  bannerPicture_->setPixmap(QPixmap(QStringLiteral(":/icons/banner.png")));
  bannerPicture_->setAlignment(Qt::AlignCenter);
  signInPicture_ = new QLabel(this);
  signInPicture_->setObjectName(QStringLiteral("signInPicture"));
  signInPicture_->setPixmap(QPixmap(QStringLiteral(":/icons/signin.png")));
  userLabel_ = new QLabel(QStringLiteral("用户名："), this);
  userLabel_->setObjectName(QStringLiteral("userLabel"));
  userBox_ = new QComboBox(this);
  userBox_->setObjectName(QStringLiteral("userBox"));
  userBox_->setEditable(true);
  // Typed names are not added to the list; the edit text alone is what Attempt receives.
  userBox_->setInsertPolicy(QComboBox::NoInsert);
  passwordLabel_ = new QLabel(QStringLiteral("密  码："), this);
  passwordLabel_->setObjectName(QStringLiteral("passwordLabel"));
  passwordEdit_ = new QLineEdit(this);
  passwordEdit_->setObjectName(QStringLiteral("passwordEdit"));
  passwordEdit_->setEchoMode(QLineEdit::Password);
  // Lets Enter in the password box submit; see eventFilter.
  passwordEdit_->installEventFilter(this);
  rememberCheckBox_ = new QCheckBox(QStringLiteral("记住密码"), this);
  rememberCheckBox_->setObjectName(QStringLiteral("rememberCheckBox"));
  okButton_ = new QPushButton(QStringLiteral("确 定"), this);
  okButton_->setObjectName(QStringLiteral("okButton"));
  exitButton_ = new QPushButton(QStringLiteral("退 出"), this);
  exitButton_->setObjectName(QStringLiteral("exitButton"));
  hintLabel_ = new QLabel(this);
  hintLabel_->setObjectName(QStringLiteral("hintLabel"));
  hintLabel_->setStyleSheet(QStringLiteral("color: #b00000;"));
  hintLabel_->setWordWrap(true);
  hintLabel_->hide();
  triesLabel_ = new QLabel(QStringLiteral("您的尝试机会还有"), this);
  triesLabel_->setObjectName(QStringLiteral("triesLabel"));
  // The tries caption stays hidden until the first wrong attempt; the count label beside it stays
  // empty until then.
  triesLabel_->hide();
  triesLeftLabel_ = new QLabel(this);
  triesLeftLabel_->setObjectName(QStringLiteral("triesLeftLabel"));

  auto* inputs = new QGridLayout();
  inputs->addWidget(userLabel_, 0, 0);
  inputs->addWidget(userBox_, 0, 1);
  inputs->addWidget(passwordLabel_, 1, 0);
  inputs->addWidget(passwordEdit_, 1, 1);
  inputs->addWidget(rememberCheckBox_, 2, 1);
  auto* tries = new QHBoxLayout();
  tries->addWidget(triesLabel_);
  tries->addWidget(triesLeftLabel_);
  tries->addStretch();
  inputs->addLayout(tries, 3, 0, 1, 2);
  auto* middle = new QHBoxLayout();
  middle->addWidget(signInPicture_, 0, Qt::AlignTop);
  middle->addLayout(inputs, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(okButton_);
  buttons->addWidget(exitButton_);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(bannerPicture_);
  outer->addLayout(middle);
  outer->addWidget(hintLabel_);
  outer->addLayout(buttons);

  // activated fires only for a user's choice, not for setCurrentIndex, which is why the
  // constructor calls OnPick itself below.
  connect(userBox_, &QComboBox::activated, this, &SignInWindow::OnPick);
  // textEdited is not emitted by setText, so OnPick can place the mask without clearing
  // maskShown_, while a keystroke does clear it.
  connect(passwordEdit_, &QLineEdit::textEdited, this, [this] { maskShown_ = false; });
  connect(okButton_, &QPushButton::clicked, this, &SignInWindow::OnOk);
  connect(exitButton_, &QPushButton::clicked, this, &QWidget::close);

  Guarded(ctx_.prompter, [&] {
    signIn_ = std::make_unique<SignIn>(ctx_.session.store(), defaultPassword, rememberFile);
  });
  // signIn_ stays null when its guarded construction fails. The window still opens, with an empty
  // list, and 确 定 then only closes it.
  if (signIn_) {
    if (!signIn_->Hint().isEmpty()) {
      hintLabel_->setText(signIn_->Hint());
      hintLabel_->show();
    }
    userBox_->addItems(signIn_->Names());
  }
  // Starts with nothing selected and an empty name, so no name is offered unless LastUser finds
  // one.
  userBox_->setCurrentIndex(-1);
  userBox_->setEditText(QString());
  okButton_->setDefault(true);
  // The last user (or the only one) is picked already: most days only the password is typed.
  if (signIn_) {
    const int last = userBox_->findText(signIn_->LastUser());
    if (last >= 0) {
      userBox_->setCurrentIndex(last);
      OnPick(last);
    }
  }

  setMinimumSize(390, 258);  // 5850 x 3870 twips
  adjustSize();
  // Fixed at the laid-out size, and never smaller than the minimum.
  setFixedSize(sizeHint().expandedTo(minimumSize()));
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void SignInWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  passwordEdit_->setFocus();
}

// Return or Enter in the password box runs OnOk and is consumed, so it is not passed on; every
// other event takes the normal path.
bool SignInWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == passwordEdit_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OnOk();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SignInWindow::OnPick(int index) {
  // A negative index carries no name to pick.
  if (!signIn_ || index < 0) return;
  bool remembered = false;
  Guarded(ctx_.prompter, [&] { remembered = signIn_->Pick(userBox_->itemText(index)); });
  passwordEdit_->setText(remembered ? kMask : QString());
  maskShown_ = remembered;
  rememberCheckBox_->setChecked(remembered);
}

void SignInWindow::OnOk() {
  if (!signIn_) {
    close();
    return;
  }
  SignIn::Result result = SignIn::Result::Empty;
  const bool ok = Guarded(ctx_.prompter, [&] {
    result = signIn_->Attempt(userBox_->currentText(), passwordEdit_->text(),
                              rememberCheckBox_->isChecked(), maskShown_, ctx_.prompter);
  });
  // When Guarded returns false, nothing in the window changes.
  if (!ok) return;
  switch (result) {
    // No message here: the window just closes.
    case SignIn::Result::Exhausted:
      close();
      break;
    // Attempt has already shown the message, and no try was used.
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
      // The wrong password and any mask are cleared so the next press tests freshly typed text.
      // After the first wrong password, for example, the count reads 4次！.
      hintLabel_->hide();
      passwordEdit_->clear();
      maskShown_ = false;
      passwordEdit_->setFocus();
      triesLabel_->show();
      triesLeftLabel_->setText(QString::number(signIn_->triesLeft()) + QStringLiteral("次！"));
      break;
  }
}

}  // namespace kv
