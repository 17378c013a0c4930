/*
 * Builds the account administration window: a grid bound to an editable result over Yhb, beside a
 * form for name, password and type. Adding passes the form to AddUser, which validates, hashes and
 * shows any refusal; deleting passes the grid's result to DeleteUser. The window keeps the result
 * set for its whole life. When opening it fails, the add and delete buttons are disabled and both
 * handlers return at once. Enter in the name and password boxes moves focus forward instead of
 * submitting.
 */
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

  grid_ = new DataGrid(this);
  grid_->setObjectName(QStringLiteral("grid"));
  userNameLabel_ = new QLabel(QStringLiteral("用户名称："), this);
  userNameLabel_->setObjectName(QStringLiteral("userNameLabel"));
  userNameEdit_ = new QLineEdit(this);
  userNameEdit_->setObjectName(QStringLiteral("userNameEdit"));
  passwordLabel_ = new QLabel(QStringLiteral("用户密码："), this);
  passwordLabel_->setObjectName(QStringLiteral("passwordLabel"));
  passwordEdit_ = new QLineEdit(this);
  passwordEdit_->setObjectName(QStringLiteral("passwordEdit"));
  userTypeLabel_ = new QLabel(QStringLiteral("用户类型："), this);
  userTypeLabel_->setObjectName(QStringLiteral("userTypeLabel"));
  userTypeBox_ = new QComboBox(this);
  userTypeBox_->setObjectName(QStringLiteral("userTypeBox"));
  // Editable, so a type outside the list can be typed; NoInsert keeps such text out of the list.
  userTypeBox_->setEditable(true);
  userTypeBox_->setInsertPolicy(QComboBox::NoInsert);
  // Shown in words; what is stored (and what the rights compare) stays sys, admin or user.
  userTypeBox_->addItem(QStringLiteral("系统管理员"), QStringLiteral("sys"));
  userTypeBox_->addItem(QStringLiteral("管理员"), QStringLiteral("admin"));
  userTypeBox_->addItem(QStringLiteral("普通用户"), QStringLiteral("user"));
  addButton_ = new QPushButton(QStringLiteral("添 加"), this);
  addButton_->setObjectName(QStringLiteral("addButton"));
  deleteButton_ = new QPushButton(QStringLiteral("删 除"), this);
  deleteButton_->setObjectName(QStringLiteral("deleteButton"));
  helpButton_ = new QPushButton(QStringLiteral("帮助"), this);
  helpButton_->setObjectName(QStringLiteral("helpButton"));
  okButton_ = new QPushButton(QStringLiteral("确定"), this);
  okButton_->setObjectName(QStringLiteral("okButton"));

  auto* form = new QGridLayout();
  form->addWidget(userNameLabel_, 0, 0);
  form->addWidget(userNameEdit_, 0, 1);
  form->addWidget(passwordLabel_, 1, 0);
  form->addWidget(passwordEdit_, 1, 1);
  form->addWidget(userTypeLabel_, 2, 0);
  form->addWidget(userTypeBox_, 2, 1);
  auto* buttons = new QGridLayout();
  buttons->addWidget(addButton_, 0, 0);
  buttons->addWidget(deleteButton_, 0, 1);
  buttons->addWidget(helpButton_, 1, 0);
  buttons->addWidget(okButton_, 1, 1);
  form->addLayout(buttons, 3, 0, 1, 2);
  form->setRowStretch(4, 1);
  auto* outer = new QHBoxLayout(this);
  outer->addWidget(grid_, 3);
  outer->addLayout(form, 2);

  userNameEdit_->installEventFilter(this);
  passwordEdit_->installEventFilter(this);
  connect(addButton_, &QPushButton::clicked, this, &UserAdminWindow::OnAdd);
  connect(deleteButton_, &QPushButton::clicked, this, &UserAdminWindow::OnDelete);
  connect(okButton_, &QPushButton::clicked, this, &QWidget::close);

  // Starts on the 普通用户 text, which OnAdd maps to the code user.
  userTypeBox_->setEditText(QStringLiteral("普通用户"));
  // rs_ stays null when opening Yhb fails, and that disables both buttons below.
  Guarded(ctx_.prompter, [this] { rs_ = ctx_.session.store().OpenTable(QStringLiteral("Yhb")); });
  if (rs_) {
    // Nothing to delete in an empty table.
    deleteButton_->setEnabled(rs_->RecordCount() > 0);
    grid_->Bind(rs_);
    // Hidden after Bind, on the columns the grid now shows.
    HideSecretColumns();
  } else {
    addButton_->setEnabled(false);
    deleteButton_->setEnabled(false);
  }
  resize(440, 200);  // 5475 x 2925 twips, widened so the grid's Chinese headers fit
  if (parent) move(parent->geometry().center() - rect().center());
}

void UserAdminWindow::HideSecretColumns() {
  grid_->SetColumnHidden(QStringLiteral("用户ID"), true);
  grid_->SetColumnHidden(QStringLiteral("用户密码"), true);
  grid_->SetColumnHidden(QStringLiteral("密码保存"), true);  // a flag for the sign-in only
}

void UserAdminWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  userNameEdit_->setFocus();
}

// Enter moves focus from the name box to the password box, and from there to the type box, and is
// consumed there. All other keys go on to QWidget.
bool UserAdminWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == userNameEdit_) {
        passwordEdit_->setFocus();
        return true;
      }
      if (watched == passwordEdit_) {
        userTypeBox_->setFocus();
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
    // A type picked from the list is stored by its code; a typed one as typed.
    const int picked = userTypeBox_->findText(userTypeBox_->currentText());
    const QString type =
        picked >= 0 ? userTypeBox_->itemData(picked).toString() : userTypeBox_->currentText();
    added = AddUser(*rs_, userNameEdit_->text(), passwordEdit_->text(), type, ctx_.prompter);
  });
  // On success the form is cleared and deleting is enabled; the secret columns are hidden again
  // because the bound result changed.
  if (added) {
    deleteButton_->setEnabled(true);
    HideSecretColumns();
    userNameEdit_->clear();
    passwordEdit_->clear();
    userTypeBox_->setEditText(QString());
  }
  // Focus returns to the name box after a refusal as well.
  userNameEdit_->setFocus();
}

void UserAdminWindow::OnDelete() {
  if (!rs_) return;
  Guarded(ctx_.prompter, [&] { DeleteUser(*rs_, ctx_.prompter); });
}

}  // namespace kv
