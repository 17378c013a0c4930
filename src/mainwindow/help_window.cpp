#include "mainwindow/help_window.h"

#include <QKeyEvent>
#include <QVBoxLayout>

// The resources live in a static library: register them before the first use.
static void InitResources() { Q_INIT_RESOURCE(resources); }

namespace kv {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  InitResources();
  setObjectName(QStringLiteral("HelpWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Kevomar 使用帮助"));
  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("browser"));
  browser_->setOpenExternalLinks(false);
  browser_->setSource(QUrl(QStringLiteral("qrc:/help/help.html")));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(760, 560);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  // Esc closes the help as it closes every dialog.
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace kv
