#pragma once

#include <QObject>

class QWidget;

namespace kv {

// Keyboard habits of a desktop form, for every window of the program at once (install on the
// application): Enter or Return presses the focused push button, and the Tab order of a window
// follows the reading order of its controls (top to bottom, left to right, group box by group
// box) from the first time the window is shown. Dialogs keep their own Enter handling.
class KeyboardHabits : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Sets the Tab order of `window` to the reading order of its focusable controls.
  static void OrderTabs(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kv
