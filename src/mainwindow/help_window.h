#pragma once

#include <QTextBrowser>
#include <QWidget>

namespace kv {

// "使用帮助": the bundled Chinese help page (resources/help.html), shown in the program.
class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent = nullptr);
  QTextBrowser* browser() const { return browser_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTextBrowser* browser_;
};

}  // namespace kv
