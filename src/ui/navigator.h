#pragma once

#include <QString>
#include <QWidget>

namespace kv {

// How a window asks for a window of another area without knowing it. The application implements
// it once, beside the main window; tests record the requests.
class Navigator {
 public:
  // SubjectSetup is the subject window as the main window's own entry opens it: modal.
  enum class Window {
    Subjects,
    SubjectSetup,
    Classes,
    Scores,
    Analysis,
    Query,
    Users,
    Password,
    Charts,
    Archive,        // 考试档案
    LineSettings,   // the score lines and rank cut-offs: modal
    Reports,        // 生成报告
    HeadCountCheck  // the class window, running its check of the head counts
  };

  virtual ~Navigator() = default;
  // Shows a window of that kind (in the application: the main window's page of that kind).
  virtual void Open(Window window) = 0;
  // Shows the import window for "Kmszb", "Bjxxb" or "Fszb".
  virtual void OpenImport(const QString& table) = 0;
  // Shows the chart window for a subject, school and class (empty: the window's own choice).
  virtual void OpenChart(const QString& subject, const QString& school,
                         const QString& className) = 0;
  // An import into `table` has just finished: shows the window that edits that table.
  virtual void Imported(const QString& table) = 0;
  // `current` hands its place to `next`, a fresh window of its own kind or of another.
  virtual void Replace(QWidget* current, QWidget* next) {
    current->close();
    next->show();
  }
};

}  // namespace kv
