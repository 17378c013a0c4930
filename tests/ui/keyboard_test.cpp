#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "ui/qt_keyboard.h"
#include "ui/qt_services.h"
#include "ui/qt_translations.h"

namespace kv::test {
namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { qApp->installEventFilter(&habits_); }
  void TearDown() override { qApp->removeEventFilter(&habits_); }
  KeyboardHabits habits_;
};

// The focusable widgets of `window` in the order Tab visits them, from `first`.
QStringList TabChain(QWidget* first, int count) {
  QStringList names;
  QWidget* w = first;
  while (names.size() < count) {
    if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty()) names << w->objectName();
    w = w->nextInFocusChain();
  }
  return names;
}

TEST_F(KeyboardTest, EnterPressesTheFocusedButtonOnly) {
  QWidget window;
  auto* a = new QPushButton("A", &window);
  auto* b = new QPushButton("B", &window);
  b->move(0, 40);
  QSignalSpy clickedA(a, &QPushButton::clicked);
  QSignalSpy clickedB(b, &QPushButton::clicked);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  b->setFocus();
  QTest::keyClick(b, Qt::Key_Return);
  QTest::keyClick(b, Qt::Key_Enter);
  EXPECT_EQ(clickedA.count(), 0);
  EXPECT_EQ(clickedB.count(), 2);
  b->setEnabled(false);
  a->setFocus();
  QTest::keyClick(a, Qt::Key_Return);
  EXPECT_EQ(clickedA.count(), 1);
}

// Controls made in any order are visited in reading order, group box by group box.
TEST_F(KeyboardTest, TabFollowsTheVisualOrder) {
  QWidget window;
  window.resize(400, 300);
  auto make = [](QWidget* parent, const char* name, QRect at) {
    QWidget* w = QString(name).endsWith("Edit") ? static_cast<QWidget*>(new QLineEdit(parent))
                                                : new QPushButton(name, parent);
    w->setObjectName(name);
    w->setGeometry(at);
    return w;
  };
  // Made last, shown first: the bottom row right to left, then the right-hand box.
  make(&window, "cancelButton", QRect(300, 250, 80, 30));
  make(&window, "okButton", QRect(200, 250, 80, 30));
  auto* right = new QGroupBox(&window);
  right->setGeometry(200, 10, 190, 200);
  make(right, "applyButton", QRect(10, 20, 80, 30));
  auto* left = new QGroupBox(&window);
  left->setGeometry(10, 10, 180, 200);
  make(left, "secondEdit", QRect(10, 60, 150, 30));
  make(left, "firstEdit", QRect(10, 20, 150, 30));
  window.show();
  EXPECT_EQ(TabChain(window.findChild<QWidget*>("firstEdit"), 5),
            (QStringList{"firstEdit", "secondEdit", "applyButton", "okButton", "cancelButton"}));
}

// A destructive question offers No as its default: Enter answers it with No.
TEST_F(KeyboardTest, EnterOnADestructiveQuestionAnswersNo) {
  QtPrompter prompter;
  for (const bool destructive : {true, false}) {
    bool noIsDefault = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
      QTest::keyClick(box, Qt::Key_Return);
    });
    const Button answer = prompter.Ask({"确实要删除这条记录吗?", Message::Icon::Question,
                                        Message::Buttons::YesNo, "", destructive});
    EXPECT_EQ(noIsDefault, destructive);
    EXPECT_EQ(answer, destructive ? Button::No : Button::Yes);
  }
}

// Qt's own dialogs and buttons speak Chinese once the translations are in.
TEST(QtChinese, StandardButtonsAndFileDialogsInChinese) {
  QObject owner;
  ASSERT_TRUE(InstallQtChinese(&owner));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "取消");
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open"), "打开");
}

}  // namespace
}  // namespace kv::test
