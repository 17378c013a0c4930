#include "signin/password_window.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "signin/accounts.h"
#include "ui/guard.h"

namespace kv {

namespace {

// Masked line edit with the given object name; all three password boxes of the window come from
// here.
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
  Label4 = label(QStringLiteral("Label4"), QStringLiteral("用户名："));
  Text1 = new QLineEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setEnabled(false);
  Label1 = label(QStringLiteral("Label1"), QStringLiteral("旧密码："));
  Text2 = PasswordBox(this, QStringLiteral("Text2"));
  Label2 = label(QStringLiteral("Label2"), QStringLiteral("新密码："));
  Text3 = PasswordBox(this, QStringLiteral("Text3"));
  Label3 = label(QStringLiteral("Label3"), QStringLiteral("确　认："));
  Text4 = PasswordBox(this, QStringLiteral("Text4"));
  Command1 = new QPushButton(QStringLiteral("确　定"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command2 = new QPushButton(QStringLiteral("取　消"), this);
  Command2->setObjectName(QStringLiteral("Command2"));

  auto* grid = new QGridLayout(this);
  grid->addWidget(Label4, 0, 0);
  grid->addWidget(Text1, 0, 1);
  grid->addWidget(Label1, 1, 0);
  grid->addWidget(Text2, 1, 1);
  grid->addWidget(Label2, 2, 0);
  grid->addWidget(Text3, 2, 1);
  grid->addWidget(Label3, 3, 0);
  grid->addWidget(Text4, 3, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  grid->addLayout(buttons, 4, 0, 1, 2);

  connect(Command1, &QPushButton::clicked, this, &PasswordWindow::OnCommand1);
  connect(Command2, &QPushButton::clicked, this, &QWidget::close);

  resize(257, 193);  // 3855 x 2895 twips
  // Centred over the parent's geometry; without a parent the window manager places it.
  if (parent) move(parent->geometry().center() - rect().center());

  bool found = false;
  Guarded(ctx_.prompter, [&] {
    found = CanChangePassword(ctx_.session.store(), ctx_.session.userName, ctx_.prompter);
  });
  if (found) {
    Text1->setText(ctx_.session.userName);
  } else {
    Command1->setEnabled(false);
  }
}

void PasswordWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Text2->setFocus();
}

void PasswordWindow::OnCommand1() {
  bool changed = false;
  Guarded(ctx_.prompter, [&] {
    changed = ChangePassword(ctx_.session.store(), ctx_.session.userName, Text2->text(),
                             Text3->text(), Text4->text(), ctx_.prompter);
  });
  // On a refusal the window stays open with the typed text, so the user can correct it and press
  // again.
  if (changed) close();
}

}  // namespace kv
