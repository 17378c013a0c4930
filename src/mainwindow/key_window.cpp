/*
 * A window that takes a new store key typed twice in masked boxes and hands both texts to
 * ChangeStoreKey. 确定 closes the window only when that call reports the key changed, so a mismatch
 * or a failure leaves the typed keys in place for another try. 取消 closes without any call, and the
 * window deletes itself on close.
 */
#include "mainwindow/key_window.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "mainwindow/maintenance.h"
#include "ui/guard.h"

namespace kv {

namespace {

// Both key boxes echo as passwords, so the typed key is never shown on screen.
QLineEdit* KeyBox(QWidget* parent, const QString& name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setEchoMode(QLineEdit::Password);
  return e;
}

}  // namespace

KeyWindow::KeyWindow(AppContext& ctx, QWidget* parent) : QWidget(parent, Qt::Window), ctx_(ctx) {
  setObjectName(QStringLiteral("KeyWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("更改数据库密钥"));

  newKeyLabel_ = new QLabel(QStringLiteral("新密钥："), this);
  newKeyLabel_->setObjectName(QStringLiteral("newKeyLabel"));
  newKeyEdit_ = KeyBox(this, QStringLiteral("newKeyEdit"));
  confirmLabel_ = new QLabel(QStringLiteral("确　认："), this);
  confirmLabel_->setObjectName(QStringLiteral("confirmLabel"));
  confirmKeyEdit_ = KeyBox(this, QStringLiteral("confirmKeyEdit"));
  okButton_ = new QPushButton(QStringLiteral("确　定"), this);
  okButton_->setObjectName(QStringLiteral("okButton"));
  cancelButton_ = new QPushButton(QStringLiteral("取　消"), this);
  cancelButton_->setObjectName(QStringLiteral("cancelButton"));

  auto* grid = new QGridLayout(this);
  grid->addWidget(newKeyLabel_, 0, 0);
  grid->addWidget(newKeyEdit_, 0, 1);
  grid->addWidget(confirmLabel_, 1, 0);
  grid->addWidget(confirmKeyEdit_, 1, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  grid->addLayout(buttons, 2, 0, 1, 2);

  connect(okButton_, &QPushButton::clicked, this, &KeyWindow::OnOk);
  connect(cancelButton_, &QPushButton::clicked, this, &QWidget::close);
  resize(280, 130);
  if (parent) move(parent->geometry().center() - rect().center());
}

// changed starts false, so a change that Guarded cuts short leaves the window open with its texts.
void KeyWindow::OnOk() {
  bool changed = false;
  Guarded(ctx_.prompter, [&] {
    // The comparison of the two texts is left to ChangeStoreKey, which reports through the
    // prompter.
    changed =
        ChangeStoreKey(ctx_.session, ctx_.prompter, newKeyEdit_->text(), confirmKeyEdit_->text());
  });
  if (changed) close();
}

}  // namespace kv
