#include "ui/qt_worker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <atomic>
#include <thread>

#include "store/store_error.h"
#include "support/named_child.h"
#include "ui/guard.h"
#include "ui/scripted_services.h"

namespace kv::test {
namespace {

// The work needs an event that only the event thread can deliver: it ends only because the
// calling thread keeps delivering events while it runs.
TEST(RunOnWorker, EventThreadDeliversEventsWhileTheWorkRuns) {
  std::atomic<bool> delivered{false};
  QThread* deliveredOn = nullptr;
  QThread* workedOn = nullptr;
  RunOnWorker([&] {
    workedOn = QThread::currentThread();
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          deliveredOn = QThread::currentThread();
          delivered = true;
        },
        Qt::QueuedConnection);
    while (!delivered) std::this_thread::yield();
  });
  EXPECT_TRUE(delivered);
  EXPECT_EQ(deliveredOn, qApp->thread());
  EXPECT_NE(workedOn, qApp->thread());
}

// What the work threw reaches the event thread, where a store error is shown as every action
// shows it.
TEST(RunOnWorker, StoreErrorOfTheWorkIsShownOnTheEventThread) {
  ScriptedPrompter prompter;
  const bool done = Guarded(
      prompter, [] { RunOnWorker([] { throw StoreError(QStringLiteral("数据库文件已损坏")); }); });
  EXPECT_FALSE(done);
  EXPECT_EQ(prompter.messages,
            (QList<Message>{{QStringLiteral("数据库文件已损坏"), Message::Icon::Critical,
                             Message::Buttons::Ok, QStringLiteral("错误提示信息")}}));
}

TEST(WorkerPrompter, QuestionsOfTheWorkerAreAskedOnTheEventThread) {
  struct RecordingPrompter : ScriptedPrompter {
    Button Ask(const Message& m) override {
      threads << QThread::currentThread();
      return ScriptedPrompter::Ask(m);
    }
    QList<QThread*> threads;
  } target;
  target.Answer({Button::No, Button::Yes});
  WorkerPrompter prompter(target);
  bool fromWorker = true;
  RunOnWorker([&] { fromWorker = prompter.AskYesNo(QStringLiteral("继续吗？")); });
  // Asked on the event thread itself it goes straight through.
  const bool fromEventThread = prompter.AskYesNo(QStringLiteral("再来？"));
  EXPECT_FALSE(fromWorker);
  EXPECT_TRUE(fromEventThread);
  EXPECT_EQ(target.texts(), (QStringList{QStringLiteral("继续吗？"), QStringLiteral("再来？")}));
  EXPECT_EQ(target.threads, (QList<QThread*>{qApp->thread(), qApp->thread()}));
}

TEST(ProgressWindow, StepsFromTheWorkerAndCancelByButtonOrClose) {
  QWidget owner;
  owner.show();
  ProgressWindow w(&owner, QStringLiteral("一键导出"), 2);
  w.show();
  EXPECT_EQ(w.objectName(), QStringLiteral("ProgressWindow"));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("一键导出"));
  EXPECT_EQ(w.windowModality(), Qt::WindowModal);
  EXPECT_EQ(w.findChild<QPushButton*>(QStringLiteral("cancelButton"))->text(),
            QStringLiteral("取　消"));
  RunOnWorker([&] {
    w.Step(QStringLiteral("甲.xlsx"));
    w.Step(QStringLiteral("乙.xlsx"));
  });
  EXPECT_EQ(NamedChild<QLabel>(w, "stepLabel")->text(), QStringLiteral("乙.xlsx"));
  EXPECT_EQ(NamedChild<QProgressBar>(w, "progressBar")->value(), 2);
  EXPECT_EQ(NamedChild<QProgressBar>(w, "progressBar")->maximum(), 2);
  EXPECT_FALSE(w.Cancelled());

  NamedChild<QPushButton>(w, "cancelButton")->click();
  EXPECT_TRUE(w.Cancelled());
  EXPECT_FALSE(NamedChild<QPushButton>(w, "cancelButton")->isEnabled());

  // Closing the window asks the work to stop; the window stays until the work is over.
  ProgressWindow other(&owner, QStringLiteral("一键导出"), 1);
  other.show();
  EXPECT_FALSE(other.close());
  EXPECT_TRUE(other.Cancelled());
  EXPECT_TRUE(other.isVisible());
}

}  // namespace
}  // namespace kv::test
