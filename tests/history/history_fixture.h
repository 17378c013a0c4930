#pragma once

#include "analysis_fixture.h"
#include "history/exam_archive.h"

namespace kv::test {

// Rows of a computed table as texts, as the store would show them (null as empty).
inline QList<QStringList> ResultTexts(const ResultTable& t) {
  QList<QStringList> rows;
  for (const ResultRow& r : t.rows) {
    QStringList row;
    for (const Cell& c : r) {
      switch (c.kind) {
        case Cell::Kind::Null:
          row << QString();
          break;
        case Cell::Kind::Int:
          row << QString::number(c.i);
          break;
        case Cell::Kind::Real:
          row << DisplayText(QVariant(c.r));
          break;
        case Cell::Kind::Text:
          row << QString::fromUtf8(c.text);
          break;
      }
    }
    rows << row;
  }
  return rows;
}

// Two exams in one store: the first is built, archived under a name, then the second is built as
// the current exam.
class HistoryFixture : public AnalysisFixture {
 protected:
  // Starts a new current exam with these subjects (full marks 100 unless given).
  void NewExam(const QStringList& subjects) {
    QList<QPair<QString, int>> list;
    for (const QString& s : subjects) list << qMakePair(s, 100);
    CommitSubjects(list);
    classNo_ = 0;
  }
  ProgressTables Compare(const QString& reference, MatchBy by) {
    const auto archived = FindArchive(store(), reference);
    EXPECT_TRUE(archived.has_value());
    return CompareExams(ReadExamSnapshot(store()),
                        ReadExamSnapshot(store(), SnapshotSource::Archived(archived->id)), by);
  }
};

}  // namespace kv::test
