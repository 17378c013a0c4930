#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

#include "store/file_ops.h"

namespace kv::test {

// The name a writer of this machine whose process is gone would have given its temporary file
// beside `target` (as a killed writer leaves it).
inline QString DeadWritersTempName(const QString& target) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const AtomicFile probe(target);
  QString name = QFileInfo(probe.tempPath()).fileName();
  name.replace(QRegularExpression(QStringLiteral("-\\d+\\.kevomar-tmp$")),
               QStringLiteral("-%1.kevomar-tmp").arg(child));
  return name;
}

}  // namespace kv::test
