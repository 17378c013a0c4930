#include "signin/user_admin_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>

#include "signin/accounts.h"
#include "ui/guard.h"

namespace kv {

UserAdminWindow::UserAdminWindow(AppContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      ctx_(ctx) {
  setObjectName(QStringLiteral("UserAdminWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("用户管理"));

  DataGrid1 = new DataGrid(this);
  DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
  Label1 = new QLabel(QStringLiteral("用户名称："), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  txtusername = new QLineEdit(this);
  txtusername->setObjectName(QStringLiteral("txtusername"));
  Label2 = new QLabel(QStringLiteral("用户密码："), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  txtuserpass = new QLineEdit(this);
  txtuserpass->setObjectName(QStringLiteral("txtuserpass"));
  Label3 = new QLabel(QStringLiteral("用户类型："), this);
  Label3->setObjectName(QStringLiteral("Label3"));
  Combusertype = new QComboBox(this);
  Combusertype->setObjectName(QStringLiteral("Combusertype"));
  Combusertype->setEditable(true);
  Combusertype->setInsertPolicy(QComboBox::NoInsert);
  Combusertype->addItems({QStringLiteral("sys"), QStringLiteral("admin"), QStringLiteral("user")});
  comdadduser = new QPushButton(QStringLiteral("添 加"), this);
  comdadduser->setObjectName(QStringLiteral("comdadduser"));
  comddeluser = new QPushButton(QStringLiteral("删 除"), this);
  comddeluser->setObjectName(QStringLiteral("comddeluser"));
  Command2 = new QPushButton(QStringLiteral("帮助"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  Command1 = new QPushButton(QStringLiteral("确定"), this);
  Command1->setObjectName(QStringLiteral("Command1"));

  auto* form = new QGridLayout();
  form->addWidget(Label1, 0, 0);
  form->addWidget(txtusername, 0, 1);
  form->addWidget(Label2, 1, 0);
  form->addWidget(txtuserpass, 1, 1);
  form->addWidget(Label3, 2, 0);
  form->addWidget(Combusertype, 2, 1);
  auto* buttons = new QGridLayout();
  buttons->addWidget(comdadduser, 0, 0);
  buttons->addWidget(comddeluser, 0, 1);
  buttons->addWidget(Command2, 1, 0);
  buttons->addWidget(Command1, 1, 1);
  form->addLayout(buttons, 3, 0, 1, 2);
  form->setRowStretch(4, 1);
  auto* outer = new QHBoxLayout(this);
  outer->addWidget(DataGrid1, 3);
  outer->addLayout(form, 2);

  txtusername->installEventFilter(this);
  txtuserpass->installEventFilter(this);
  connect(comdadduser, &QPushButton::clicked, this, &UserAdminWindow::OnAdd);
  connect(comddeluser, &QPushButton::clicked, this, &UserAdminWindow::OnDelete);
  connect(Command1, &QPushButton::clicked, this, &QWidget::close);

  Combusertype->setEditText(QStringLiteral("user"));
  Guarded(ctx_.prompter, [this] { rs_ = ctx_.session.store().OpenTable(QStringLiteral("Yhb")); });
  if (rs_) {
    comddeluser->setEnabled(rs_->RecordCount() > 0);
    DataGrid1->Bind(rs_);
    HideSecretColumns();
  } else {
    comdadduser->setEnabled(false);
    comddeluser->setEnabled(false);
  }
  resize(440, 200);  // 5475 x 2925 twips, widened so the grid's Chinese headers fit
  if (parent) move(parent->geometry().center() - rect().center());
}

void UserAdminWindow::HideSecretColumns() {
  DataGrid1->SetColumnHidden(QStringLiteral("用户ID"), true);
  DataGrid1->SetColumnHidden(QStringLiteral("用户密码"), true);
}

void UserAdminWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  txtusername->setFocus();
}

bool UserAdminWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == txtusername) {
        txtuserpass->setFocus();
        return true;
      }
      if (watched == txtuserpass) {
        Combusertype->setFocus();
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void UserAdminWindow::OnAdd() {
  if (!rs_) return;
  bool added = false;
  Guarded(ctx_.prompter, [&] {
    added = AddUser(*rs_, txtusername->text(), txtuserpass->text(), Combusertype->currentText(),
                    ctx_.prompter);
  });
  if (added) {
    comddeluser->setEnabled(true);
    HideSecretColumns();
    txtusername->clear();
    txtuserpass->clear();
    Combusertype->setEditText(QString());
  }
  txtusername->setFocus();
}

void UserAdminWindow::OnDelete() {
  if (!rs_) return;
  Guarded(ctx_.prompter, [&] { DeleteUser(*rs_, ctx_.prompter); });
}

}  // namespace kv
