#pragma once

#include <QList>
#include <QStringList>
#include <deque>

#include "ui/file_chooser.h"
#include "ui/opener.h"
#include "ui/prompter.h"

namespace kv {

// Answers messages from a queue and records every message asked. With the queue empty it gives
// the answer that changes nothing (OK, No, Cancel) and counts the question as unexpected.
class ScriptedPrompter : public Prompter {
 public:
  Button Ask(const Message& message) override;
  // Records the message like Ask() and types the next scripted secret (empty when none is left).
  QString AskSecret(const Message& message) override;
  void AnswerSecret(const QString& text) { secrets_.push_back(text); }
  void Answer(Button b) { answers_.push_back(b); }
  void Answer(std::initializer_list<Button> bs) { answers_.insert(answers_.end(), bs); }

  QList<Message> messages;
  int unexpected = 0;
  const Message& last() const { return messages.back(); }
  QStringList texts() const;
  void Clear() {
    messages.clear();
    unexpected = 0;
    answers_.clear();
    secrets_.clear();
  }

 private:
  std::deque<Button> answers_;
  std::deque<QString> secrets_;
};

// Gives paths from a queue (an empty queue behaves like Cancel) and records each request.
class ScriptedFileChooser : public FileChooser {
 public:
  QString OpenFile(FilePurpose purpose, const QString& title, const QString& defaultName,
                   const QString& filter) override;
  QString SaveFile(FilePurpose purpose, const QString& title, const QString& defaultName,
                   const QString& filter) override;
  QString Folder(FilePurpose purpose, const QString& title) override;
  void Give(const QString& path) { paths_.push_back(path); }

  struct Request {
    QString kind;  // "open", "save" or "folder"
    QString title;
    QString defaultName;
    QString filter;
    FilePurpose purpose = FilePurpose::Export;
  };
  QList<Request> requests;

 private:
  QString Next();
  std::deque<QString> paths_;
};

// Records the paths handed to the desktop; answers `opens` (true unless a test says otherwise).
class ScriptedOpener : public Opener {
 public:
  bool Open(const QString& path) override {
    opened << path;
    return opens;
  }
  QStringList opened;
  bool opens = true;
};

}  // namespace kv
