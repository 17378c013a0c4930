#pragma once

#include <QStringList>

#include "ui/navigator.h"

namespace kv::test {

// Records what windows asked for instead of opening anything: "subjects", "subject setup",
// "classes", "scores", "analysis", "query", "users", "password", "charts", "line settings",
// "reports", "import TABLE", "imported TABLE".
class ScriptedNavigator : public Navigator {
 public:
  void Open(Window window) override {
    static const char* const kNames[] = {
        "subjects",      "subject setup", "classes",         "scores", "analysis",
        "query",         "users",         "password",        "charts", "archive",
        "line settings", "reports",       "head-count check"};
    requests << QString::fromLatin1(kNames[static_cast<int>(window)]);
  }
  void OpenImport(const QString& table) override { requests << QStringLiteral("import ") + table; }
  void OpenChart(const QString& subject, const QString& school, const QString& className) override {
    requests << QStringLiteral("chart ") + QStringList{subject, school, className}.join(u'/');
  }
  void Imported(const QString& table) override { requests << QStringLiteral("imported ") + table; }

  QStringList requests;
};

}  // namespace kv::test
