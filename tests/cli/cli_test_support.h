/*
 * RunCli starts the CLI binary at KV_CLI_PATH, writes any given input, then waits up to two
 * minutes. It returns the exit code, or −1 on a crash, with stdout and stderr read as UTF-8.
 */
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kv::test {

struct CliResult {
  int code = -1;
  QString out;
  QString err;
};

// Runs kevomar-cli with `args`, feeding `input` on standard input.
inline CliResult RunCli(const QStringList& args, const QByteArray& input = {}) {
  QProcess p;
  p.start(QStringLiteral(KV_CLI_PATH), args);
  p.waitForStarted();
  if (!input.isEmpty()) p.write(input);
  // Closing stdin lets a command that reads a password see end of input instead of waiting.
  p.closeWriteChannel();
  p.waitForFinished(120000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace kv::test
