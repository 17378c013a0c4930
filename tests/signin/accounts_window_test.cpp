/*
 * Tests the user administration and password windows through named child widgets, and the
 * command-line account functions AddUser and SetPassword on a bare store. Open builds a window
 * over the test context and keeps it in a QPointer, so a window that deletes itself leaves window_
 * null; Closed flushes deferred deletions before checking that. Input checks are driven by case
 * tables and judged by the exact messages the prompter fake recorded and by the rows left in Yhb.
 */
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "signin/accounts.h"
#include "signin/password_window.h"
#include "signin/user_admin_window.h"
#include "store/password.h"
#include "store/row_set.h"
#include "support/store_fixture.h"
#include "ui/data_grid.h"

namespace kv::test {
namespace {

using Icon = Message::Icon;
using Buttons = Message::Buttons;

// The information message, titled 对不起！, that every refusal below expects.
Message Sorry(const QString& text) {
  return {text, Icon::Information, Buttons::Ok, QStringLiteral("对不起！")};
}

class AccountsWindowTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    ctx_ =
        std::make_unique<AppContext>(AppContext{session(), prompter, chooser, opener, navigator});
  }
  void TearDown() override {
    // The QPointer is null once the window is gone, so only a window still alive is deleted.
    if (window_) delete window_.data();
  }
  template <class W>
  W* Open() {
    // Open replaces window_ without deleting a window already open, so a test that opens several
    // deletes each itself.
    auto* w = new W(*ctx_);
    window_ = w;
    w->show();
    return w;
  }
  template <class T>
  T* Get(const char* name) {
    T* w = window_->findChild<T*>(QString::fromLatin1(name));
    // EXPECT records a missing child as a failure and still returns null.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void AddDefault() { EnsureDefaultAccount(store(), QStringLiteral("pelto")); }
  void Click(const char* name) { QTest::mouseClick(Get<QPushButton>(name), Qt::LeftButton); }
  bool Closed() {
    // Deferred deletions run only through the event loop; posting them here lets a window that
    // scheduled its own deletion go now, so the QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window_.isNull();
  }

  std::unique_ptr<AppContext> ctx_;
  QPointer<QWidget> window_;
};

TEST_F(AccountsWindowTest, UserListHidesIdAndPassword) {
  AddDefault();
  Open<UserAdminWindow>();
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("用户管理"));
  auto* grid = Get<DataGrid>("grid");
  QStringList visible;
  for (int c = 0; c < grid->ColumnCount(); ++c) {
    if (!grid->IsColumnHidden(c)) visible << grid->ColumnCaption(c);
  }
  // Only name and type show; the ID and password columns are hidden.
  EXPECT_EQ(visible, QStringList({"用户名称", "用户类型"}));
  EXPECT_EQ(grid->DisplayedRows().size(), 1);
  EXPECT_EQ(Get<QComboBox>("userTypeBox")->currentText(), QStringLiteral("普通用户"));
  QStringList types;
  for (int i = 0; i < Get<QComboBox>("userTypeBox")->count(); ++i)
    types << Get<QComboBox>("userTypeBox")->itemText(i);
  EXPECT_EQ(types, QStringList({"系统管理员", "管理员", "普通用户"}));
  // Picked from the list, a type is stored by its code.
  Get<QLineEdit>("userNameEdit")->setText(QStringLiteral("lk09"));
  Get<QLineEdit>("passwordEdit")->setText(QStringLiteral("pw"));
  // Index 1 is 管理员, which the table stores as admin.
  Get<QComboBox>("userTypeBox")->setCurrentIndex(1);
  Get<QPushButton>("addButton")->click();
  EXPECT_EQ(store()
                .Scalar(QStringLiteral("SELECT 用户类型 FROM Yhb WHERE 用户名称 = ?1"), {"lk09"})
                .toString(),
            QStringLiteral("admin"));
  const QList<QPair<const char*, QString>> buttons = {{"addButton", "添 加"},
                                                      {"deleteButton", "删 除"},
                                                      {"helpButton", "帮助"},
                                                      {"okButton", "确定"}};
  for (const auto& [name, text] : buttons) EXPECT_EQ(Get<QPushButton>(name)->text(), text);
  EXPECT_TRUE(Get<QPushButton>("deleteButton")->isEnabled());
}

TEST_F(AccountsWindowTest, AddChecksItsInputs) {
  struct Case {
    QString name, password, type;
    QString message;  // empty: added
  };
  // Limits are 6 characters for a name, 50 for a password and 10 for a type; the last case sits at
  // the password limit and puts a quote in the name, and is the only one added.
  const QList<Case> cases = {
      {"", "p", "user", "用户名，密码或用户类型不能为空！"},
      {"lk01", "", "user", "用户名，密码或用户类型不能为空！"},
      {"lk01", "p", "", "用户名，密码或用户类型不能为空！"},
      {"abcdefg", "p", "user", "用户名称不能超过6个字符！"},
      {"lk01", QString(51, 'x'), "user", "用户密码不能超过50个字符！"},
      {"lk01", "p", "administrat", "用户类型不能超过10个字符！"},
      {"张三'李", QString(50, 'x'), "guest", ""},
  };
  Open<UserAdminWindow>();
  // With no accounts in Yhb, delete starts disabled.
  EXPECT_FALSE(Get<QPushButton>("deleteButton")->isEnabled());  // no accounts yet
  for (const Case& c : cases) {
    prompter.Clear();
    Get<QLineEdit>("userNameEdit")->setText(c.name);
    Get<QLineEdit>("passwordEdit")->setText(c.password);
    // The type box is editable, so a free text or an empty type can be entered.
    Get<QComboBox>("userTypeBox")->setEditText(c.type);
    Click("addButton");
    if (c.message.isEmpty()) {
      EXPECT_TRUE(prompter.messages.isEmpty());
    } else {
      EXPECT_EQ(prompter.messages, QList<Message>{Sorry(c.message)}) << c.name.toStdString();
    }
  }
  const auto rows = Rows("Yhb");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0][0], QStringLiteral("2"));  // the row count with the new row, plus one
  EXPECT_EQ(rows[0][1], QStringLiteral("张三'李"));
  // The password is stored hashed, so it is checked with VerifyPassword.
  EXPECT_TRUE(VerifyPassword(QString(50, 'x'), rows[0][2]));
  EXPECT_EQ(rows[0][3], QStringLiteral("guest"));
  EXPECT_TRUE(Get<QPushButton>("deleteButton")->isEnabled());
  EXPECT_TRUE(Get<QLineEdit>("userNameEdit")->text().isEmpty());
  // After an addition the inputs are emptied, the type box included.
  EXPECT_TRUE(Get<QComboBox>("userTypeBox")->currentText().isEmpty());
  EXPECT_EQ(Get<DataGrid>("grid")->DisplayedRows().size(), 1);
  EXPECT_TRUE(Get<DataGrid>("grid")->IsColumnHidden(2));
  // The emptied type box refuses the next addition.
  Get<QLineEdit>("userNameEdit")->setText("lk02");
  Get<QLineEdit>("passwordEdit")->setText("p");
  Click("addButton");
  EXPECT_EQ(prompter.last(), Sorry(QStringLiteral("用户名，密码或用户类型不能为空！")));
}

TEST_F(AccountsWindowTest, DeleteAsksAndDoesNothingWithoutARow) {
  Fill("Yhb", {"用户ID", "用户名称", "用户密码", "用户类型"},
       {{"1", "admin", "h1", "sys"}, {"2", "lk01", "h2", "user"}});
  Open<UserAdminWindow>();
  auto rs = Get<DataGrid>("grid")->rowSet();
  // A row is made current before asking to delete.
  rs->SetPosition(1);
  const Message ask{QStringLiteral("你确定要删除此用户吗？"), Icon::Information, Buttons::YesNo,
                    QStringLiteral("提示！"), true};
  prompter.Answer(Button::No);
  Click("deleteButton");
  EXPECT_EQ(prompter.messages, QList<Message>{ask});
  EXPECT_EQ(Rows("Yhb").size(), 2);
  // Two confirmed deletions remove both rows.
  for (int i = 0; i < 2; ++i) {
    prompter.Answer(Button::Yes);
    Click("deleteButton");
  }
  EXPECT_TRUE(Rows("Yhb").isEmpty());
  // Nothing current any more: no question, no error.
  prompter.Clear();
  // The button stays enabled with no rows, but a click then does nothing.
  EXPECT_TRUE(Get<QPushButton>("deleteButton")->isEnabled());
  Click("deleteButton");
  EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(AccountsWindowTest, EnterMovesBetweenTheInputs) {
  Open<UserAdminWindow>();
  // Focus moves only within the active window.
  QApplication::setActiveWindow(window_);
  Get<QLineEdit>("userNameEdit")->setFocus();
  QTest::keyClick(Get<QLineEdit>("userNameEdit"), Qt::Key_Return);
  EXPECT_TRUE(Get<QLineEdit>("passwordEdit")->hasFocus());
  QTest::keyClick(Get<QLineEdit>("passwordEdit"), Qt::Key_Return);
  EXPECT_TRUE(Get<QComboBox>("userTypeBox")->hasFocus());
}

TEST_F(AccountsWindowTest, PasswordWindowRefusesWithoutAUserRow) {
  struct Case {
    bool accounts;
    QString user;
    QString message;
  };
  // No accounts at all, an empty user name, and a name with no row in Yhb.
  const QList<Case> cases = {
      {false, "admin", "目前还没有任何用户，请到用户管理中添加用户！"},
      {true, "", "请从重打开本软件，以一个用户名登录本系统才能修改你的密码！"},
      {true, "gone", "请从重打开本软件，以一个用户名登录本系统才能修改你的密码！"},  // row deleted
  };
  for (const Case& c : cases) {
    // Yhb is emptied for each case, so each starts from the rows its case adds.
    store().Exec("DELETE FROM Yhb");
    if (c.accounts)
      Fill("Yhb", {"用户ID", "用户名称", "用户密码", "用户类型"}, {{"1", "admin", "h", "sys"}});
    session().userName = c.user;
    prompter.Clear();
    Open<PasswordWindow>();
    EXPECT_EQ(prompter.messages, QList<Message>{Sorry(c.message)});
    // After a refusal the window stays open with OK disabled.
    EXPECT_FALSE(Get<QPushButton>("okButton")->isEnabled());
    delete window_.data();
  }
}

TEST_F(AccountsWindowTest, PasswordChangeOutcomes) {
  Fill("Yhb", {"用户ID", "用户名称", "用户密码", "用户类型"},
       {{"1", "admin", HashPassword("old"), "sys"}});
  session().userName = QStringLiteral("admin");
  Open<PasswordWindow>();
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("用户密码修改"));
  EXPECT_EQ(Get<QLineEdit>("userEdit")->text(), QStringLiteral("admin"));
  // The user name is shown but cannot be edited.
  EXPECT_FALSE(Get<QLineEdit>("userEdit")->isEnabled());
  struct Case {
    QString oldPw, newPw, confirm, message;
  };
  // The old password is checked first, then an empty new or confirmed password, then a mismatch.
  const QList<Case> cases = {
      {"", "n", "n", "旧密码为空或不正确！"},
      {"wrong", "n", "n", "旧密码为空或不正确！"},
      {"old", "n", "", "新密码不能为空或两次输入的不一致！"},
      {"old", "n", "m", "两次输入的新密码不一致！"},
  };
  for (const Case& c : cases) {
    prompter.Clear();
    Get<QLineEdit>("oldPasswordEdit")->setText(c.oldPw);
    Get<QLineEdit>("newPasswordEdit")->setText(c.newPw);
    Get<QLineEdit>("confirmPasswordEdit")->setText(c.confirm);
    Click("okButton");
    EXPECT_EQ(prompter.messages, QList<Message>{Sorry(c.message)}) << c.message.toStdString();
    // A refusal leaves every input as typed.
    EXPECT_EQ(Get<QLineEdit>("oldPasswordEdit")->text(), c.oldPw);  // inputs stay as they were
  }
  prompter.Clear();
  Get<QLineEdit>("oldPasswordEdit")->setText("old");
  Get<QLineEdit>("newPasswordEdit")->setText("new");
  Get<QLineEdit>("confirmPasswordEdit")->setText("new");
  Click("okButton");
  EXPECT_EQ(prompter.messages,
            QList<Message>{(Message{QStringLiteral("密码修改成功！"), Icon::Information,
                                    Buttons::Ok, QStringLiteral("恭喜！")})});
  // Success closes the window, which deletes itself.
  EXPECT_TRUE(Closed());
  EXPECT_TRUE(VerifyPassword(QStringLiteral("new"), Rows("Yhb")[0][2]));
}

TEST_F(AccountsWindowTest, CancelClosesWithoutChange) {
  Fill("Yhb", {"用户ID", "用户名称", "用户密码", "用户类型"}, {{"1", "admin", "h", "sys"}});
  session().userName = QStringLiteral("admin");
  Open<PasswordWindow>();
  EXPECT_TRUE(prompter.messages.isEmpty());
  const QList<QPair<const char*, QString>> labels = {{"userLabel", "用户名："},
                                                     {"oldPasswordLabel", "旧密码："},
                                                     {"newPasswordLabel", "新密码："},
                                                     {"confirmLabel", "确　认："}};
  // The labels pad short captions with a full-width space.
  for (const auto& [name, text] : labels) EXPECT_EQ(Get<QLabel>(name)->text(), text);
  EXPECT_EQ(Get<QPushButton>("okButton")->text(), QStringLiteral("确　定"));
  EXPECT_EQ(Get<QPushButton>("cancelButton")->text(), QStringLiteral("取　消"));
  Click("cancelButton");
  EXPECT_TRUE(Closed());
  // Cancel leaves the stored hash unchanged.
  EXPECT_EQ(Rows("Yhb")[0][2], QStringLiteral("h"));
}

TEST(AccountsLogicTest, CommandLineFormsRefuseBadInput) {
  // A fresh store with the base tables only, with no window or session.
  QTemporaryDir dir;
  auto store = CreateStore(dir.filePath("data.dat"), kTestKey);
  CreateBaseTables(*store);
  // The 7-character name is over the limit of 6.
  EXPECT_THROW(AddUser(*store, "abcdefg", "p", "user"), StoreError);
  EXPECT_THROW(AddUser(*store, "lk01", "", "user"), StoreError);
  AddUser(*store, "lk01", "p", "user");
  // An unknown user cannot get a password.
  EXPECT_THROW(SetPassword(*store, "nobody", "x"), StoreError);
  EXPECT_THROW(SetPassword(*store, "lk01", ""), StoreError);
  SetPassword(*store, "lk01", "q");
  // Yhb holds only lk01 here, so the single value read is its hash.
  EXPECT_TRUE(VerifyPassword("q", store->Scalar("SELECT 用户密码 FROM Yhb").toString()));
}

}  // namespace
}  // namespace kv::test
