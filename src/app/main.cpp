/*
 * Starts the application. It sets the Fusion style and palette, the Chinese translations and the
 * keyboard event filter. It then makes sure only one instance runs per application directory and
 * clears temporary files left behind. Next it opens or creates data.dat beside the executable,
 * with the key from the settings beside it, and shows the sign-in window. That window's callback
 * builds the main window, hands it to the navigator as host and shows its last page. The services,
 * session and navigator live in main's frame until the event loop returns.
 */
#include <QApplication>
#include <QDir>
#include <QStyle>

#include "app/window_navigator.h"
#include "mainwindow/main_window.h"
#include "signin/signin.h"
#include "signin/signin_window.h"
#include "signin/single_instance.h"
#include "store/file_ops.h"
#include "store/session.h"
#include "store/settings.h"
#include "store/store.h"
#include "ui/qt_keyboard.h"
#include "ui/qt_services.h"
#include "ui/qt_translations.h"

int main(int argc, char** argv) {
  // The compiled-in resources are registered before any window or translation loads them.
  Q_INIT_RESOURCE(resources);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kevomar"));
  // One look on every desktop: Fusion with its own light palette, whatever the theme.
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setPalette(QApplication::style()->standardPalette());

  kv::InstallQtChinese(&app);

  kv::KeyboardHabits keyboard;
  app.installEventFilter(&keyboard);

  kv::QtPrompter prompter;
  kv::QtFileChooser files;
  kv::QtOpener opener;

  const QDir appDir(QCoreApplication::applicationDirPath());
  const QString path = kv::CanonicalPath(appDir.filePath(QStringLiteral("data.dat")));
  // The instance object lives for the whole of main, so it holds the lock for as long as the
  // program runs.
  const kv::SingleInstance instance(appDir.path());
  if (!instance.IsFirst()) {
    // A second start tells the user it is refused and exits with code 0, without touching the
    // store.
    instance.Refuse(prompter);
    return 0;
  }
  // What a write killed midway left behind; nobody else writes here while we hold the lock.
  kv::RemoveStaleTempFiles(appDir.path());

  const kv::StoreSettings settings = kv::StoreSettings::ReadBeside(path);
  std::unique_ptr<kv::Session> session;
  try {
    // If the store cannot be opened, the StoreError text is shown and the program exits with code
    // 1 before any window appears.
    session = std::make_unique<kv::Session>(kv::OpenOrCreateStore(path, settings.key));
  } catch (const kv::StoreError& e) {
    prompter.Critical(e.text(), kv::kStoreErrorTitle);
    return 1;
  }

  kv::WindowNavigator navigator(*session, prompter, files, opener);
  kv::AppContext& ctx = navigator.context();
  // The callback captures ctx and navigator by reference; both outlive app.exec because they are
  // locals of main.
  auto* signIn = new kv::SignInWindow(ctx, settings.defaultPassword, kv::RememberFile(path),
                                      [&ctx, &navigator] {
                                        auto* main = new kv::MainWindow(ctx);
                                        navigator.SetHost(main);
                                        main->show();
                                        main->ShowLastPage();
                                      });
  signIn->show();
  return app.exec();
}
