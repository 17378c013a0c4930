#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "store/schema.h"
#include "store/session.h"
#include "store/store.h"
#include "support/scripted_navigator.h"
#include "ui/scripted_services.h"

namespace kv::test {

inline const QString kTestKey = QStringLiteral("vorbintu");

// A fresh store with the fifteen base tables in a temporary folder, and scripted services.
class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override;

  QString StorePath() const { return dir_.filePath(QStringLiteral("data.dat")); }
  QString TempPath(const QString& name) const { return dir_.filePath(name); }
  Store& store() { return session_->store(); }
  Session& session() { return *session_; }

  // Writes Kmszb rows (full marks; thresholds at 80% and 60%) and builds Fszb, Bjxxb and the
  // ranking tables for them, then loads the subjects into the session.
  void CommitSubjects(const QList<QPair<QString, int>>& subjects);
  // Inserts rows into a table by column name; each row lists values in `columns` order.
  void Fill(const QString& table, const QStringList& columns, const QList<QVariantList>& rows);
  // All rows of a table in stored order, as display texts.
  QList<QStringList> Rows(const QString& table, const QString& orderBy = QStringLiteral("rowid"));

  QTemporaryDir dir_;
  std::unique_ptr<Session> session_;
  ScriptedPrompter prompter;
  ScriptedFileChooser chooser;
  ScriptedOpener opener;
  ScriptedNavigator navigator;
};

}  // namespace kv::test
