/*
 * Tests the sign-in window by driving its named child widgets, and also covers creating the store
 * on first start and the single-instance guard. Open builds a window on the fixture's session and
 * scripted prompter, passing the default password "pelto" and the remember file beside the store;
 * its callback counts successful sign-ins. Type, Pick and Click stand in for the user, Flag reads
 * the remember flag straight from table Yhb, and Closed flushes deferred deletes so that the
 * QPointer shows whether the window went away. Messages are checked by comparing the prompter's
 * recorded list with expected Message values.
 */
#include "signin/signin_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "signin/accounts.h"
#include "signin/signin.h"
#include "signin/single_instance.h"
#include "store/password.h"
#include "store/schema.h"
#include "support/store_fixture.h"

namespace kv::test {
namespace {

using Icon = Message::Icon;
using Buttons = Message::Buttons;

// Shown after a wrong name or password. It is compared by value, so the text, icon, buttons and
// title must all match.
const Message kWrong{QStringLiteral("用户名或密码错！"), Icon::Information, Buttons::Ok,
                     QStringLiteral("对不起！")};
const Message kEmpty{QStringLiteral("用户名或密码不能为空！"), Icon::Information, Buttons::Ok,
                     QStringLiteral("对不起！")};
// Shown only while admin still verifies against the default password, as the test for a changed
// admin password shows.
const QString kFirstHint = QStringLiteral("默认用户名：admin  密码：pelto 你应该修改默认密码。");

class SignInWindowTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // Built after StoreFixture::SetUp, because session() needs the fixture's store to exist.
    ctx_ =
        std::make_unique<AppContext>(AppContext{session(), prompter, chooser, opener, navigator});
  }
  void TearDown() override {
    // window_ is a QPointer and becomes null once the window has deleted itself, so only a window
    // that is still open is deleted here.
    if (window_) delete window_.data();
  }
  SignInWindow* Open() {
    // The counter is reset on each Open, so signedIn_ counts sign-ins of the newest window only.
    signedIn_ = 0;
    // The callback runs once for each successful sign-in; the tests treat it as the only sign that
    // the user got in.
    window_ = new SignInWindow(*ctx_, QStringLiteral("pelto"), RememberFile(StorePath()),
                               [this] { ++signedIn_; });
    window_->show();
    return window_;
  }
  template <class T>
  T* Get(const char* name) {
    // Widgets are found by objectName. A missing one is reported with its name before the pointer
    // is returned.
    T* w = window_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void Type(const QString& name, const QString& password) {
    // setEditText changes only the text and chooses no list item, so unlike Pick it does not emit
    // activated.
    Get<QComboBox>("userBox")->setEditText(name);
    auto* box = Get<QLineEdit>("passwordEdit");
    // keyClicks appends to the existing text, so the box is cleared first.
    box->clear();
    QTest::keyClicks(box, password);
  }
  void Pick(const QString& name) {
    auto* combo = Get<QComboBox>("userBox");
    const int i = combo->findText(name);
    // ASSERT inside a void helper ends only this helper, not the calling test.
    ASSERT_GE(i, 0);
    combo->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
    // emitted by hand to run the window's handling of a picked user.
    emit combo->activated(i);
  }
  void Click() { QTest::mouseClick(Get<QPushButton>("okButton"), Qt::LeftButton); }
  QString Flag(const QString& name) {
    // Returns an empty string both for a NULL flag and when no row has that name.
    return store()
        .Scalar(QStringLiteral("SELECT 密码保存 FROM Yhb WHERE 用户名称 = ?1"), {name})
        .toString();
  }
  bool Closed() {
    // The window is deleted through a deferred delete, which takes effect only when these events
    // are delivered, so the QPointer goes null only after this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window_.isNull();
  }

  std::unique_ptr<AppContext> ctx_;
  QPointer<SignInWindow> window_;
  int signedIn_ = 0;
};

// A fresh folder first gets exactly the base tables, in their order. Reopening the existing file
// then yields the base tables plus the archive tables.
TEST(StartUpTest, FirstStartInAnEmptyFolderCreatesTheStore) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("data.dat"));
  {
    auto store = OpenOrCreateStore(path, kTestKey);
    QStringList base;
    for (const TableDef& t : BaseTableDefs()) base << t.name;
    EXPECT_EQ(store->Tables(), base);
  }
  EXPECT_TRUE(Store::CanOpen(path, kTestKey));
  // The file opens only with the key it was created with.
  EXPECT_FALSE(Store::CanOpen(path, QStringLiteral("other")));
  // The second start opens the same file.
  auto again = OpenOrCreateStore(path, kTestKey);
  EXPECT_EQ(again->Tables().size(), BaseTableDefs().size() + ArchiveTableDefs().size());
}

// Yhb columns in order: user ID, name, password hash, type.
TEST_F(SignInWindowTest, FirstStartWritesTheDefaultAccountAndShowsTheHint) {
  Open();
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("用户登录"));
  EXPECT_EQ(Get<QLabel>("hintLabel")->text(), kFirstHint);
  EXPECT_TRUE(Get<QLabel>("hintLabel")->isVisible());
  EXPECT_FALSE(Get<QLabel>("triesLabel")->isVisible());
  EXPECT_TRUE(Get<QLabel>("triesLeftLabel")->text().isEmpty());
  EXPECT_FALSE(Get<QCheckBox>("rememberCheckBox")->isChecked());
  auto* combo = Get<QComboBox>("userBox");
  ASSERT_EQ(combo->count(), 1);
  EXPECT_EQ(combo->itemText(0), QStringLiteral("admin"));
  EXPECT_EQ(Get<QLineEdit>("passwordEdit")->echoMode(), QLineEdit::Password);
  const QList<QPair<const char*, QString>> captions = {
      {"userLabel", "用户名："}, {"passwordLabel", "密  码："}, {"triesLabel", "您的尝试机会还有"}};
  // Each pair is an object name and the caption that label must show.
  for (const auto& [name, text] : captions) EXPECT_EQ(Get<QLabel>(name)->text(), text);
  EXPECT_EQ(Get<QCheckBox>("rememberCheckBox")->text(), QStringLiteral("记住密码"));
  EXPECT_EQ(Get<QPushButton>("okButton")->text(), QStringLiteral("确 定"));
  EXPECT_EQ(Get<QPushButton>("exitButton")->text(), QStringLiteral("退 出"));
  // The stored password is a hash, never the password itself.
  const auto rows = Rows("Yhb");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0][0], QStringLiteral("1"));
  EXPECT_EQ(rows[0][1], QStringLiteral("admin"));
  EXPECT_NE(rows[0][2], QStringLiteral("pelto"));
  EXPECT_TRUE(VerifyPassword(QStringLiteral("pelto"), rows[0][2]));
  EXPECT_EQ(rows[0][3], QStringLiteral("sys"));
}

// The name is there already: the only user at first, then the last one who signed in.
TEST_F(SignInWindowTest, OffersTheLastOrOnlyUserAndOkIsTheDefault) {
  Open();
  EXPECT_EQ(Get<QComboBox>("userBox")->currentText(), QStringLiteral("admin"));
  EXPECT_TRUE(Get<QPushButton>("okButton")->isDefault());
  // The first window is deleted before the two extra users are added, so the next Open lists all
  // three.
  delete window_.data();
  Fill("Yhb", {"用户ID", "用户名称", "用户密码", "用户类型"},
       {{"2", "lk01", HashPassword("one"), "admin"}, {"3", "lk02", HashPassword("two"), "user"}});
  Open();
  // With three users and none yet signed in, no name is filled in.
  EXPECT_TRUE(Get<QComboBox>("userBox")->currentText().isEmpty());  // nobody signed in yet
  Type("lk02", "two");
  Click();
  ASSERT_EQ(signedIn_, 1);
  Open();
  // After a sign-in, the last user's name is offered again. The password stays empty because the
  // remember box was not ticked.
  EXPECT_EQ(Get<QComboBox>("userBox")->currentText(), QStringLiteral("lk02"));
  EXPECT_TRUE(Get<QLineEdit>("passwordEdit")->text().isEmpty());
}

TEST_F(SignInWindowTest, NoHintOnceAdminHasAnotherPassword) {
  // Row 1 keeps the name admin but gets a hash of another password, so "pelto" no longer verifies.
  Fill("Yhb", {"用户ID", "用户名称", "用户密码", "用户类型"},
       {{"1", "admin", HashPassword("secret"), "sys"}});
  Open();
  EXPECT_FALSE(Get<QLabel>("hintLabel")->isVisible());
  // And signing in with the default password fails.
  Type("admin", "pelto");
  Click();
  EXPECT_EQ(prompter.messages, QList<Message>{kWrong});
}

TEST_F(SignInWindowTest, EmptyFieldsAreNotCounted) {
  Open();
  // Each case leaves the name, the password or both empty.
  const QList<QPair<QString, QString>> cases = {{"", "pelto"}, {"admin", ""}, {"", ""}};
  for (const auto& [name, password] : cases) {
    prompter.Clear();
    Type(name, password);
    Click();
    EXPECT_EQ(prompter.messages, QList<Message>{kEmpty});
  }
  // An empty field does not use up a try, so the tries label stays hidden.
  EXPECT_FALSE(Get<QLabel>("triesLabel")->isVisible());
  EXPECT_TRUE(Flag("admin").isEmpty());  // nothing written either
}

TEST_F(SignInWindowTest, FourWrongPasswordsThenTheFifthClickCloses) {
  Open();
  // After failure i the label shows 5 - i tries left. For example, the first failure shows "4次！"
  // and the fourth shows "1次！".
  for (int i = 1; i <= 4; ++i) {
    prompter.Clear();
    Type("admin", "wrong");
    Click();
    EXPECT_EQ(prompter.messages, QList<Message>{kWrong});
    EXPECT_TRUE(Get<QLineEdit>("passwordEdit")->text().isEmpty());
    EXPECT_FALSE(Get<QLabel>("hintLabel")->isVisible());
    EXPECT_TRUE(Get<QLabel>("triesLabel")->isVisible());
    EXPECT_EQ(Get<QLabel>("triesLeftLabel")->text(),
              QString::number(5 - i) + QStringLiteral("次！"));
  }
  prompter.Clear();
  // The correct password on the fifth click still shows no message and does not sign in: the
  // window just closes.
  Type("admin", "pelto");
  Click();
  EXPECT_TRUE(prompter.messages.isEmpty());
  EXPECT_EQ(signedIn_, 0);
  EXPECT_TRUE(Closed());
}

TEST_F(SignInWindowTest, EnterInThePasswordBoxSignsIn) {
  Open();
  Type("admin", "pelto");
  // Return in the password box triggers the OK button, which is the default button.
  QTest::keyClick(Get<QLineEdit>("passwordEdit"), Qt::Key_Return);
  EXPECT_TRUE(prompter.messages.isEmpty());
  EXPECT_EQ(signedIn_, 1);
  // The session takes both the user's name and the user's type from the matched Yhb row.
  EXPECT_EQ(session().userName, QStringLiteral("admin"));
  EXPECT_EQ(session().userType, QStringLiteral("sys"));
  EXPECT_TRUE(Closed());
}

TEST_F(SignInWindowTest, ExitButtonClosesWithoutSigningIn) {
  Open();
  QTest::mouseClick(Get<QPushButton>("exitButton"), Qt::LeftButton);
  EXPECT_EQ(signedIn_, 0);
  EXPECT_TRUE(Closed());
}

TEST_F(SignInWindowTest, RememberFlagIsWrittenForEveryAttempt) {
  Open();
  struct Case {
    QString name;
    QString password;
    bool tick;
    QString adminFlag;
  };
  // A wrong password and an unknown name write the flag too (the latter changes no row).
  const QList<Case> cases = {{"admin", "wrong", true, "1"},
                             {"admin", "wrong", false, "0"},
                             {"nobody", "x", true, "0"},
                             {"admin", "wrong", true, "1"}};
  for (const Case& c : cases) {
    Get<QCheckBox>("rememberCheckBox")->setChecked(c.tick);
    Type(c.name, c.password);
    Click();
    EXPECT_EQ(Flag("admin"), c.adminFlag) << c.name.toStdString();
  }
  // An unknown name adds no row to Yhb.
  EXPECT_EQ(store().Scalar("SELECT count(*) FROM Yhb").toInt(), 1);
  // The flag alone, set by failed attempts, does not remember anyone.
  Pick("admin");
  EXPECT_TRUE(Get<QLineEdit>("passwordEdit")->text().isEmpty());
  EXPECT_FALSE(Get<QCheckBox>("rememberCheckBox")->isChecked());
}

TEST_F(SignInWindowTest, RememberedUserSignsInWithTheMask) {
  Open();
  Get<QCheckBox>("rememberCheckBox")->setChecked(true);
  Type("admin", "pelto");
  Click();
  ASSERT_EQ(signedIn_, 1);
  EXPECT_EQ(Flag("admin"), QStringLiteral("1"));
  // The settings file holds no password.
  QFile ini(RememberFile(StorePath()));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  // Only the remember state is written here; the clear password never appears in the file.
  EXPECT_FALSE(ini.readAll().contains("pelto"));

  // Clearing the name lets the masked sign-in below show that it sets the session again.
  session().userName.clear();
  Open();
  Pick("admin");
  // After a remembered sign-in, picking the user fills the box with kMask and ticks the remember
  // box.
  EXPECT_EQ(Get<QLineEdit>("passwordEdit")->text(), SignInWindow::kMask);
  EXPECT_TRUE(Get<QCheckBox>("rememberCheckBox")->isChecked());
  // Untick: the mask still signs in, and the user is no longer remembered.
  Get<QCheckBox>("rememberCheckBox")->setChecked(false);
  Click();
  EXPECT_EQ(signedIn_, 1);
  EXPECT_EQ(session().userName, QStringLiteral("admin"));
  EXPECT_EQ(Flag("admin"), QStringLiteral("0"));

  Open();
  Pick("admin");
  EXPECT_TRUE(Get<QLineEdit>("passwordEdit")->text().isEmpty());
  EXPECT_FALSE(Get<QCheckBox>("rememberCheckBox")->isChecked());
  // Typing the mask by hand is just a wrong password.
  Type("admin", SignInWindow::kMask);
  Click();
  EXPECT_EQ(prompter.messages, QList<Message>{kWrong});
}

TEST_F(SignInWindowTest, AfterAPickOnlyThatUserIsTested) {
  // admin has password a1 and lk01 has b2.
  Fill("Yhb", {"用户ID", "用户名称", "用户密码", "用户类型"},
       {{"1", "admin", HashPassword("a1"), "sys"}, {"3", "lk01", HashPassword("b2"), "user"}});
  Open();
  EXPECT_EQ(Get<QComboBox>("userBox")->count(), 2);
  Pick("admin");
  // The edit text now reads lk01, but the password is still checked against the picked admin, so
  // the correct b2 for lk01 fails.
  Type("lk01", "b2");
  Click();
  EXPECT_EQ(prompter.messages, QList<Message>{kWrong});
  Pick("lk01");
  Type("lk01", "b2");
  Click();
  EXPECT_EQ(signedIn_, 1);
  EXPECT_EQ(session().userType, QStringLiteral("user"));
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// A guard on a folder reports IsFirst only when no other guard on that folder is alive; once both
// are destroyed, a new one is first again. RefuseSecondCopy shows one message with no icon and an
// empty title.
TEST(SingleInstanceTest, SecondCopyIsRefusedUntilTheFirstEnds) {
  QTemporaryDir dir;
  {
    SingleInstance first(dir.path());
    EXPECT_TRUE(first.IsFirst());
    SingleInstance second(dir.path());
    EXPECT_FALSE(second.IsFirst());
  }
  EXPECT_TRUE(SingleInstance(dir.path()).IsFirst());
  ScriptedPrompter prompter;
  SingleInstance::RefuseSecondCopy(prompter);
  EXPECT_EQ(prompter.messages,
            QList<Message>{(Message{QStringLiteral("程序已经运行，请不要重复运行！"),
                                    Message::Icon::None,
                                    Message::Buttons::Ok,
                                    {}})});
}

}  // namespace
}  // namespace kv::test
