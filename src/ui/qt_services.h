#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/file_chooser.h"
#include "ui/opener.h"
#include "ui/prompter.h"

namespace kv {

// QMessageBox over the window that is active when the message is asked.
class QtPrompter : public Prompter {
 public:
  Button Ask(const Message& message) override;
  QString AskSecret(const Message& message) override;
};

class QtFileChooser : public FileChooser {
 public:
  QString OpenFile(const QString& title, const QString& defaultName,
                   const QString& filter) override;
  QString SaveFile(const QString& title, const QString& defaultName,
                   const QString& filter) override;
  QString Folder(const QString& title) override;
};

// QDesktopServices::openUrl on a local path.
class QtOpener : public Opener {
 public:
  bool Open(const QString& path) override;
};

}  // namespace kv
