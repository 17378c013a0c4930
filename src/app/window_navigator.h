#pragma once

#include "ui/app_context.h"
#include "ui/navigator.h"

namespace kv {

// The one place that knows every window: windows, the main window included, ask it for each
// other through Navigator. It owns the context it hands to the windows, itself included.
class WindowNavigator : public Navigator {
 public:
  WindowNavigator(Session& session, Prompter& prompter, FileChooser& files, Opener& opener)
      : ctx_{session, prompter, files, opener, *this} {}

  AppContext& context() { return ctx_; }

  void Open(Window window) override;
  void OpenImport(const QString& table) override;
  void OpenChart(const QString& subject, const QString& school, const QString& className) override;
  void Imported(const QString& table) override;

 private:
  AppContext ctx_;
};

}  // namespace kv
