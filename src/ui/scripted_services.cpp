/*
 * Test doubles that replay queued answers, secrets and paths in first-in, first-out order and log
 * every request, so tests can compare exactly what was asked. ScriptedPrompter counts each
 * question that had no scripted answer in `unexpected`.
 */
#include "ui/scripted_services.h"

namespace kv {

QString ScriptedPrompter::AskSecret(const Message& message) {
  messages << message;
  if (secrets_.empty()) {
    ++unexpected;
    return {};
  }
  const QString text = secrets_.front();
  secrets_.pop_front();
  return text;
}

Button ScriptedPrompter::Ask(const Message& message) {
  messages << message;
  if (!answers_.empty()) {
    const Button b = answers_.front();
    answers_.pop_front();
    return b;
  }
  // With no scripted answer, an OK-only notice gets OK and is not counted. Any real question is
  // counted as unexpected and gets the choice that declines it.
  switch (message.buttons) {
    case Message::Buttons::Ok:
      return Button::Ok;
    case Message::Buttons::OkCancel:
    case Message::Buttons::YesNoCancel:
      ++unexpected;
      return Button::Cancel;
    case Message::Buttons::YesNo:
      ++unexpected;
      return Button::No;
  }
  // Reached only if message.buttons holds a value that the switch does not name.
  return Button::Ok;
}

QStringList ScriptedPrompter::texts() const {
  QStringList t;
  for (const auto& m : messages) t << m.text;
  return t;
}

QString ScriptedFileChooser::Next() {
  if (paths_.empty()) return {};
  QString p = paths_.front();
  paths_.pop_front();
  return p;
}

QString ScriptedFileChooser::OpenFile(FilePurpose purpose, const QString& title,
                                      const QString& defaultName, const QString& filter) {
  requests << Request{QStringLiteral("open"), title, defaultName, filter, purpose};
  return Next();
}

QString ScriptedFileChooser::SaveFile(FilePurpose purpose, const QString& title,
                                      const QString& defaultName, const QString& filter) {
  requests << Request{QStringLiteral("save"), title, defaultName, filter, purpose};
  return Next();
}

QString ScriptedFileChooser::Folder(FilePurpose purpose, const QString& title) {
  requests << Request{QStringLiteral("folder"), title, {}, {}, purpose};
  return Next();
}

}  // namespace kv
