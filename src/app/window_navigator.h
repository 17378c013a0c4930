#pragma once

#include <QPointer>

#include "ui/app_context.h"
#include "ui/navigator.h"

namespace kv {

class MainWindow;

// The one place that knows every window: windows, the main window included, ask it for each
// other through Navigator. It owns the context it hands to the windows, itself included. With a
// host, the working windows are pages of the main window; dialogs are centred over it.
class WindowNavigator : public Navigator {
 public:
  WindowNavigator(Session& session, Prompter& prompter, FileChooser& files, Opener& opener)
      : ctx_{session, prompter, files, opener, *this} {}

  AppContext& context() { return ctx_; }
  // The main window that hosts the pages from now on (nullptr: separate windows).
  void SetHost(MainWindow* host) { host_ = host; }

  void Open(Window window) override;
  void OpenImport(const QString& table) override;
  void OpenChart(const QString& subject, const QString& school, const QString& className) override;
  void Imported(const QString& table) override;
  void Replace(QWidget* current, QWidget* next) override;

 private:
  // Shows the page `name` (made by `make` when none is open), or without a host a new window.
  QWidget* Show(const QString& name, const std::function<QWidget*()>& make);
  // `page` in the place of the page `name`, or without a host a window of its own.
  void Put(const QString& name, QWidget* page);

  AppContext ctx_;
  QPointer<MainWindow> host_;
};

}  // namespace kv
