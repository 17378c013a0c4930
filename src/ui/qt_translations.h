#pragma once

class QObject;

namespace kv {

// Installs Qt's own Chinese translations (file dialogs, standard buttons, context menus) on the
// application. False when they are not installed on this machine; the program then runs with
// Qt's English texts in those places. Makes Chinese the default locale either way.
bool InstallQtChinese(QObject* owner);

}  // namespace kv
