#include "ui/qt_worker.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QThread>
#include <QVBoxLayout>
#include <exception>
#include <thread>

namespace kv {

void RunOnWorker(const std::function<void()>& work) {
  std::exception_ptr failure;
  QEventLoop loop;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    // Queued: delivered by the loop even when the work ends before the loop has started.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

WorkerPrompter::WorkerPrompter(Prompter& target) : target_(target) {}

Button WorkerPrompter::Ask(const Message& message) {
  if (QThread::currentThread() == home_.thread()) return target_.Ask(message);
  Button answer = Button::Cancel;
  std::exception_ptr failure;
  QMetaObject::invokeMethod(
      &home_,
      [&] {
        // Nothing may be thrown into the event loop: the worker throws it instead.
        try {
          answer = target_.Ask(message);
        } catch (...) {
          failure = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (failure) std::rethrow_exception(failure);
  return answer;
}

ProgressWindow::ProgressWindow(QWidget* parent, const QString& title, int steps)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("ProgressWindow"));
  setWindowTitle(title);
  setWindowModality(Qt::WindowModal);
  Label1 = new QLabel(QStringLiteral("请稍候……"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setMinimumWidth(320);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, std::max(steps, 1));
  ProgressBar1->setValue(0);
  Command1 = new QPushButton(QStringLiteral("取　消"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(ProgressBar1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Command1);
  layout->addLayout(buttons);
  connect(Command1, &QPushButton::clicked, this, &ProgressWindow::Cancel);
}

void ProgressWindow::Step(const QString& text) {
  QMetaObject::invokeMethod(
      this,
      [this, text] {
        if (!Cancelled()) Label1->setText(text);
        ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, ProgressBar1->maximum()));
      },
      Qt::QueuedConnection);
}

void ProgressWindow::Cancel() {
  cancel_ = true;
  Command1->setEnabled(false);
  Label1->setText(QStringLiteral("正在取消……"));
}

void ProgressWindow::reject() { Cancel(); }

void ProgressWindow::closeEvent(QCloseEvent* event) {
  // The work decides when the window goes; closing it asks the work to stop.
  event->ignore();
  Cancel();
}

}  // namespace kv
