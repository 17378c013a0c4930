/*
 * Keeps the event thread delivering events while work runs on a second thread. RunOnWorker waits
 * in a local QEventLoop until the worker queues a quit. WorkerPrompter hands each question from
 * the worker to an object on the event thread and blocks the worker until it is answered.
 * ProgressWindow takes step updates as queued calls and sets an atomic flag that the work polls
 * through Cancelled(). An exception on either side is caught as an exception_ptr and rethrown on
 * the thread that waited.
 */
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
  // Captures failure and loop by reference; both live in this frame, and the join below keeps them
  // alive until the thread has ended.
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
  // Read only after join, which orders the worker's write to failure before this read.
  if (failure) std::rethrow_exception(failure);
}

WorkerPrompter::WorkerPrompter(Prompter& target) : target_(target) {}

Button WorkerPrompter::Ask(const Message& message) {
  // A BlockingQueuedConnection to an object on the calling thread would wait on itself forever.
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
  stepLabel_ = new QLabel(QStringLiteral("请稍候……"), this);
  stepLabel_->setObjectName(QStringLiteral("stepLabel"));
  stepLabel_->setMinimumWidth(320);
  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName(QStringLiteral("progressBar"));
  // A range of 0 to 0 makes QProgressBar show a busy indicator, so steps of 0 gives a range of 0
  // to 1 instead.
  progressBar_->setRange(0, std::max(steps, 1));
  progressBar_->setValue(0);
  cancelButton_ = new QPushButton(QStringLiteral("取　消"), this);
  cancelButton_->setObjectName(QStringLiteral("cancelButton"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(stepLabel_);
  layout->addWidget(progressBar_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancelButton_);
  layout->addLayout(buttons);
  connect(cancelButton_, &QPushButton::clicked, this, &ProgressWindow::Cancel);
}

void ProgressWindow::Step(const QString& text) {
  QMetaObject::invokeMethod(
      this,
      [this, text] {
        if (!Cancelled()) stepLabel_->setText(text);
        // The value is clamped: with 3 steps, a fourth Step leaves the bar at 3. After a cancel
        // the bar still moves, but the label keeps its cancelling text.
        progressBar_->setValue(std::min(progressBar_->value() + 1, progressBar_->maximum()));
      },
      Qt::QueuedConnection);
}

void ProgressWindow::Cancel() {
  cancel_ = true;
  cancelButton_->setEnabled(false);
  stepLabel_->setText(QStringLiteral("正在取消……"));
}

// Esc arrives here; the dialog cancels instead of closing and stays up until the work ends.
void ProgressWindow::reject() { Cancel(); }

void ProgressWindow::closeEvent(QCloseEvent* event) {
  // The work decides when the window goes; closing it asks the work to stop.
  event->ignore();
  Cancel();
}

}  // namespace kv
