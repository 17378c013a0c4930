#include "signin/password_window.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "signin/accounts.h"
#include "ui/guard.h"

namespace kv {

namespace {

QLineEdit* PasswordBox(QWidget* parent, const QString& name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setEchoMode(QLineEdit::Password);
  return e;
}

}  // namespace

PasswordWindow::PasswordWindow(AppContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(ctx) {
  setObjectName(QStringLiteral("PasswordWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("用户密码修改"));

  auto label = [this](const QString& name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    return l;
  };
  userLabel_ = label(QStringLiteral("userLabel"), QStringLiteral("用户名："));
  userEdit_ = new QLineEdit(this);
  userEdit_->setObjectName(QStringLiteral("userEdit"));
  userEdit_->setEnabled(false);
  oldPasswordLabel_ = label(QStringLiteral("oldPasswordLabel"), QStringLiteral("旧密码："));
  oldPasswordEdit_ = PasswordBox(this, QStringLiteral("oldPasswordEdit"));
  newPasswordLabel_ = label(QStringLiteral("newPasswordLabel"), QStringLiteral("新密码："));
  newPasswordEdit_ = PasswordBox(this, QStringLiteral("newPasswordEdit"));
  confirmLabel_ = label(QStringLiteral("confirmLabel"), QStringLiteral("确　认："));
  confirmPasswordEdit_ = PasswordBox(this, QStringLiteral("confirmPasswordEdit"));
  okButton_ = new QPushButton(QStringLiteral("确　定"), this);
  okButton_->setObjectName(QStringLiteral("okButton"));
  cancelButton_ = new QPushButton(QStringLiteral("取　消"), this);
  cancelButton_->setObjectName(QStringLiteral("cancelButton"));

  auto* grid = new QGridLayout(this);
  grid->addWidget(userLabel_, 0, 0);
  grid->addWidget(userEdit_, 0, 1);
  grid->addWidget(oldPasswordLabel_, 1, 0);
  grid->addWidget(oldPasswordEdit_, 1, 1);
  grid->addWidget(newPasswordLabel_, 2, 0);
  grid->addWidget(newPasswordEdit_, 2, 1);
  grid->addWidget(confirmLabel_, 3, 0);
  grid->addWidget(confirmPasswordEdit_, 3, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  grid->addLayout(buttons, 4, 0, 1, 2);

  connect(okButton_, &QPushButton::clicked, this, &PasswordWindow::OnOk);
  connect(cancelButton_, &QPushButton::clicked, this, &QWidget::close);

  resize(257, 193);  // 3855 x 2895 twips
  if (parent) move(parent->geometry().center() - rect().center());

  bool found = false;
  Guarded(ctx_.prompter, [&] {
    found = CanChangePassword(ctx_.session.store(), ctx_.session.userName, ctx_.prompter);
  });
  if (found) {
    userEdit_->setText(ctx_.session.userName);
  } else {
    okButton_->setEnabled(false);
  }
}

void PasswordWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  oldPasswordEdit_->setFocus();
}

void PasswordWindow::OnOk() {
  bool changed = false;
  Guarded(ctx_.prompter, [&] {
    changed = ChangePassword(ctx_.session.store(), ctx_.session.userName, oldPasswordEdit_->text(),
                             newPasswordEdit_->text(), confirmPasswordEdit_->text(), ctx_.prompter);
  });
  if (changed) close();
}

}  // namespace kv
