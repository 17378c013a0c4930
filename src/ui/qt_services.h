#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/file_chooser.h"
#include "ui/opener.h"
#include "ui/prompter.h"
#include "ui/recent_folders.h"

namespace kv {

// QMessageBox over the window that is active when the message is asked.
class QtPrompter : public Prompter {
 public:
  Button Ask(const Message& message) override;
  QString AskSecret(const Message& message) override;
};

class QtFileChooser : public FileChooser {
 public:
  QString OpenFile(FilePurpose purpose, const QString& title, const QString& defaultName,
                   const QString& filter) override;
  QString SaveFile(FilePurpose purpose, const QString& title, const QString& defaultName,
                   const QString& filter) override;
  QString Folder(FilePurpose purpose, const QString& title) override;

 private:
  RecentFolders recent_;
};

// QDesktopServices::openUrl on a local path.
class QtOpener : public Opener {
 public:
  bool Open(const QString& path) override;
};

}  // namespace kv
