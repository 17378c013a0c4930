#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "store/row_set.h"
#include "ui/app_context.h"
#include "ui/data_grid.h"

namespace kv {

// User administration: lists Yhb (id and password hash hidden), adds and deletes accounts.
class UserAdminWindow : public QWidget {
  Q_OBJECT
 public:
  explicit UserAdminWindow(AppContext& ctx, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HideSecretColumns();
  void OnAdd();
  void OnDelete();

  AppContext& ctx_;
  RowSetPtr rs_;
  DataGrid* DataGrid1;       // the accounts
  QLabel* Label1;            // "用户名称："
  QLineEdit* txtusername;    // new user name
  QLabel* Label2;            // "用户密码："
  QLineEdit* txtuserpass;    // new password, shown as typed
  QLabel* Label3;            // "用户类型："
  QComboBox* Combusertype;   // "sys", "admin", "user"; typing allowed
  QPushButton* comdadduser;  // "添 加"
  QPushButton* comddeluser;  // "删 除"
  QPushButton* Command2;     // "帮助" (does nothing)
  QPushButton* Command1;     // "确定": close
};

}  // namespace kv
