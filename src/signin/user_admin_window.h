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
  DataGrid* grid_;             // the accounts
  QLabel* userNameLabel_;      // "用户名称："
  QLineEdit* userNameEdit_;    // new user name
  QLabel* passwordLabel_;      // "用户密码："
  QLineEdit* passwordEdit_;    // new password, shown as typed
  QLabel* userTypeLabel_;      // "用户类型："
  QComboBox* userTypeBox_;     // "sys", "admin", "user"; typing allowed
  QPushButton* addButton_;     // "添 加"
  QPushButton* deleteButton_;  // "删 除"
  QPushButton* helpButton_;    // "帮助" (does nothing)
  QPushButton* okButton_;      // "确定": close
};

}  // namespace kv
