#include "mainwindow/help_window.h"

#include <QShortcut>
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
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
}

}  // namespace kv
