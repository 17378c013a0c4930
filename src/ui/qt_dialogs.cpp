/*
 * Turns any widget into a closable dialog centred over another window.
 */
#include "ui/qt_dialogs.h"

#include <QWidget>

namespace kv {

void ShowDialog(QWidget* dialog, QWidget* over, bool modal) {
  dialog->setParent(
      over, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  if (modal) dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
  if (over) {
    QWidget* window = over->window();
    // Centred only after show(), once the dialog's size is known.
    dialog->move(window->frameGeometry().center() - dialog->rect().center());
  }
}

}  // namespace kv
