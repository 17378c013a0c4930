#include "mainwindow/key_window.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "mainwindow/maintenance.h"
#include "ui/guard.h"

namespace kv {

namespace {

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

  Label1 = new QLabel(QStringLiteral("新密钥："), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Text1 = KeyBox(this, QStringLiteral("Text1"));
  Label2 = new QLabel(QStringLiteral("确　认："), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Text2 = KeyBox(this, QStringLiteral("Text2"));
  Command1 = new QPushButton(QStringLiteral("确　定"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command2 = new QPushButton(QStringLiteral("取　消"), this);
  Command2->setObjectName(QStringLiteral("Command2"));

  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(Text1, 0, 1);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(Text2, 1, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  grid->addLayout(buttons, 2, 0, 1, 2);

  connect(Command1, &QPushButton::clicked, this, &KeyWindow::OnCommand1);
  connect(Command2, &QPushButton::clicked, this, &QWidget::close);
  resize(280, 130);
  if (parent) move(parent->geometry().center() - rect().center());
}

void KeyWindow::OnCommand1() {
  bool changed = false;
  Guarded(ctx_.prompter, [&] {
    changed = ChangeStoreKey(ctx_.session, ctx_.prompter, Text1->text(), Text2->text());
  });
  if (changed) close();
}

}  // namespace kv
