#include "signin/single_instance.h"

#include <QDir>

#include "ui/prompter.h"

namespace kv {

SingleInstance::SingleInstance(const QString& folder)
    : lock_(QDir(folder).filePath(QStringLiteral("kevomar.lock"))) {
  // No age limit: a lock is stale only when the copy that holds it is gone.
  lock_.setStaleLockTime(0);
  first_ = lock_.tryLock(0);
}

void SingleInstance::RefuseSecondCopy(Prompter& prompter) {
  prompter.Ask({QStringLiteral("程序已经运行，请不要重复运行！"),
                Message::Icon::None,
                Message::Buttons::Ok,
                {}});
}

}  // namespace kv
