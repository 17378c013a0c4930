/*
 * Keeps a StoreLock on data.dat in the program folder. A refused copy gets the duplicate-run
 * notice only when the lock reports Busy; any other refusal is shown as a critical error with the
 * lock's own text.
 */
#include "signin/single_instance.h"

#include <QDir>

#include "ui/prompter.h"

namespace kv {

SingleInstance::SingleInstance(const QString& folder)
    : lock_(QDir(folder).filePath(QStringLiteral("data.dat"))) {}

void SingleInstance::RefuseSecondCopy(Prompter& prompter) {
  prompter.Ask({QStringLiteral("程序已经运行，请不要重复运行！"),
                Message::Icon::None,
                Message::Buttons::Ok,
                {}});
}

void SingleInstance::Refuse(Prompter& prompter) const {
  if (lock_.refusal() == StoreLock::Refusal::Busy) {
    RefuseSecondCopy(prompter);
    return;
  }
  prompter.Critical(lock_.RefusalText(), kStoreErrorTitle);
}

}  // namespace kv
