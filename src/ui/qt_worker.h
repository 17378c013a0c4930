#pragma once

#include <QDialog>
#include <QLabel>
#include <QObject>
#include <QProgressBar>
#include <QPushButton>
#include <atomic>
#include <functional>

#include "ui/prompter.h"

namespace kv {

// Runs `work` on a worker thread while the calling thread, the event thread, goes on delivering
// events in a local loop: windows repaint, move and take clicks. Returns once `work` has ended and
// throws here, on the event thread, what `work` threw. `work` touches no widget: it reaches the
// windows through queued calls or a WorkerPrompter, and opens its own store connection.
void RunOnWorker(const std::function<void()>& work);

// A Prompter for a worker thread: each Ask goes to `target` on the thread that made this object
// (the event thread), and the worker waits for the answer. Asked on that thread itself, it asks
// `target` directly.
class WorkerPrompter : public Prompter {
 public:
  explicit WorkerPrompter(Prompter& target);
  Button Ask(const Message& message) override;

 private:
  Prompter& target_;
  QObject home_;  // lives on the event thread; the questions are delivered to it
};

// A small window, modal to its parent, for work run by RunOnWorker: what was done last, a bar over
// the steps, and 取消. Closing it or Esc is 取消 too; it closes when it is destroyed.
class ProgressWindow : public QDialog {
  Q_OBJECT
 public:
  ProgressWindow(QWidget* parent, const QString& title, int steps);

  // From any thread: shows `text` and moves the bar one step (queued to the event thread).
  void Step(const QString& text);
  // From any thread: true once 取消 was clicked.
  bool Cancelled() const { return cancel_.load(); }

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Cancel();

  std::atomic<bool> cancel_{false};

  QLabel* stepLabel_;          // the file or stage just done
  QProgressBar* progressBar_;  // steps done
  QPushButton* cancelButton_;  // 取　消
};

}  // namespace kv
