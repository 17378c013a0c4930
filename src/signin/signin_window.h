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
  void OnCommand1();

  AppContext& ctx_;
  std::function<void()> onSignedIn_;
  std::unique_ptr<SignIn> signIn_;
  bool maskShown_ = false;

  QLabel* Picture1;         // banner
  QLabel* Picture2;         // picture left of the inputs
  QLabel* Label5;           // "用户名："
  QComboBox* Combusername;  // user names of Yhb, typing allowed
  QLabel* Label6;           // "密  码："
  QLineEdit* txtPassword;   // password, shown as "*"
  QCheckBox* Check1;        // "记住密码"
  QPushButton* Command1;    // "确 定"
  QPushButton* Command2;    // "退 出"
  QLabel* Label2;           // default-account hint
  QLabel* Label3;           // "您的尝试机会还有"
  QLabel* Label4;           // attempts left + "次！"
};

}  // namespace kv
