#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "signin/signin.h"
#include "ui/app_context.h"

namespace kv {

// The sign-in window. On success it records the user in the session, calls `onSignedIn` (which
// shows the main window) and closes itself; "退 出", the close box and exhausted attempts just
// close it.
class SignInWindow : public QWidget {
  Q_OBJECT
 public:
  // `rememberFile`: where remembered sign-ins are kept (RememberFile beside the store).
  SignInWindow(AppContext& ctx, const QString& defaultPassword, const QString& rememberFile,
               std::function<void()> onSignedIn, QWidget* parent = nullptr);

  // What the password box shows for a remembered user (never a password).
  static const QString kMask;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnPick(int index);
  void OnOk();

  AppContext& ctx_;
  std::function<void()> onSignedIn_;
  std::unique_ptr<SignIn> signIn_;
  bool maskShown_ = false;

  QLabel* bannerPicture_;        // banner
  QLabel* signInPicture_;        // picture left of the inputs
  QLabel* userLabel_;            // "用户名："
  QComboBox* userBox_;           // user names of Yhb, typing allowed
  QLabel* passwordLabel_;        // "密  码："
  QLineEdit* passwordEdit_;      // password, shown as "*"
  QCheckBox* rememberCheckBox_;  // "记住密码"
  QPushButton* okButton_;        // "确 定"
  QPushButton* exitButton_;      // "退 出"
  QLabel* hintLabel_;            // default-account hint
  QLabel* triesLabel_;           // "您的尝试机会还有"
  QLabel* triesLeftLabel_;       // attempts left + "次！"
};

}  // namespace kv
