#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "ui/app_context.h"

namespace kv {

// Changes the password of the signed-in user (Session::userName).
class PasswordWindow : public QWidget {
  Q_OBJECT
 public:
  explicit PasswordWindow(AppContext& ctx, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnCommand1();

  AppContext& ctx_;
  QLabel* Label4;         // "用户名："
  QLineEdit* Text1;       // the signed-in user's name, disabled
  QLabel* Label1;         // "旧密码："
  QLineEdit* Text2;       // current password
  QLabel* Label2;         // "新密码："
  QLineEdit* Text3;       // new password
  QLabel* Label3;         // "确　认："
  QLineEdit* Text4;       // new password again
  QPushButton* Command1;  // "确　定"
  QPushButton* Command2;  // "取　消"
};

}  // namespace kv
