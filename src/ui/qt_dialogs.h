#pragma once

class QWidget;

namespace kv {

// Shows `dialog` as a dialog of `over`: centred on it, a title bar with the close box only (no
// minimise or maximise), modal to the application when `modal`. `over` owns it from then on.
void ShowDialog(QWidget* dialog, QWidget* over, bool modal = true);

}  // namespace kv
