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
  void OnOk();

  AppContext& ctx_;
  QLabel* userLabel_;               // "用户名："
  QLineEdit* userEdit_;             // the signed-in user's name, disabled
  QLabel* oldPasswordLabel_;        // "旧密码："
  QLineEdit* oldPasswordEdit_;      // current password
  QLabel* newPasswordLabel_;        // "新密码："
  QLineEdit* newPasswordEdit_;      // new password
  QLabel* confirmLabel_;            // "确　认："
  QLineEdit* confirmPasswordEdit_;  // new password again
  QPushButton* okButton_;           // "确　定"
  QPushButton* cancelButton_;       // "取　消"
};

}  // namespace kv
