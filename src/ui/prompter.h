#pragma once

#include <QString>

namespace kv {

// A modal message: text, icon, buttons and title (an empty title shows "Kevomar").
struct Message {
  enum class Icon { None, Information, Question, Warning, Critical };
  enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
  QString text;
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
  QString title;
  // A question whose Yes/OK destroys or replaces data: No/Cancel is the default button, so an
  // absent-minded Enter changes nothing.
  bool destructive = false;

  bool operator==(const Message&) const = default;
};

enum class Button { Ok, Cancel, Yes, No };

// How windows and logic speak to the user. Qt shows a QMessageBox; tests script the answers.
class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual Button Ask(const Message& message) = 0;
  // Asks for a text typed without echo (a key): the message's text and title, OK/Cancel. Empty
  // when cancelled; a prompter that cannot ask gives empty.
  virtual QString AskSecret(const Message& message) {
    (void)message;
    return {};
  }

  // Shorthands for the common forms.
  void Inform(const QString& text, const QString& title = {}) {
    Ask({text, Message::Icon::Information, Message::Buttons::Ok, title});
  }
  void Warn(const QString& text, const QString& title = {}) {
    Ask({text, Message::Icon::Warning, Message::Buttons::Ok, title});
  }
  void Critical(const QString& text, const QString& title = {}) {
    Ask({text, Message::Icon::Critical, Message::Buttons::Ok, title});
  }
  bool AskYesNo(const QString& text, const QString& title = {},
                Message::Icon icon = Message::Icon::Question) {
    return Ask({text, icon, Message::Buttons::YesNo, title}) == Button::Yes;
  }
  // AskYesNo for a question whose Yes deletes, empties or overwrites.
  bool AskToDestroy(const QString& text, const QString& title = {},
                    Message::Icon icon = Message::Icon::Question) {
    return Ask({text, icon, Message::Buttons::YesNo, title, true}) == Button::Yes;
  }
};

// The title of every store error shown to the user.
inline const QString kStoreErrorTitle = QStringLiteral("错误提示信息");
// Told after long work was stopped by 取消 and everything it had done was undone.
inline const QString kCancelledText = QStringLiteral("已取消，数据未改变");

}  // namespace kv
