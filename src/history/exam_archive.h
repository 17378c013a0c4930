#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "history/progress.h"

namespace kv {

class Store;
class Prompter;

// The exam archive (考试档案): immutable copies of exams' inputs (subjects, classes, scores and
// the settings that shape results) in the store, and the current exam's name and date. Each
// operation is one transaction: it either happens whole or not at all. Refusals throw StoreError
// with a Chinese sentence for the user; nothing changes then.

struct ArchivedExam {
  qint64 id = 0;
  QString name;
  QString date;     // YYYY-MM-DD
  QString savedAt;  // YYYY-MM-DD HH:MM:SS
  qint64 schools = 0, classes = 0, students = 0, subjects = 0;
};

// The current exam's name and date: "本次考试" and today until set.
struct ExamTitle {
  QString name;
  QDate date;
};
inline const QString kDefaultExamName = QStringLiteral("本次考试");
ExamTitle CurrentExamTitle(Store& store);
void SetCurrentExamTitle(Store& store, const QString& name, const QDate& date);

// The rule an exam name breaks (empty, more than 30 characters), or nullopt.
std::optional<QString> ExamNameProblem(const QString& name);
// A date written YYYY-MM-DD; nullopt for any other text.
std::optional<QDate> ParseExamDate(const QString& text);

// Archives in date order (then name).
std::vector<ArchivedExam> ListArchives(Store& store);
std::optional<ArchivedExam> FindArchive(Store& store, const QString& name);

// Saves the current exam under `name` and `date`, replacing an archive of that name only when
// `replace`; the current exam takes that name and date. Refused: a bad name, a taken name without
// `replace`, no scores, a subject list not yet confirmed.
ArchivedExam SaveArchive(Store& store, const QString& name, const QDate& date, bool replace);
void RenameArchive(Store& store, const QString& name, const QString& newName);
void DeleteArchive(Store& store, const QString& name);
// Replaces the current subjects, classes, scores and result-shaping settings by the archive's,
// clears every analysis result, and names the current exam after it.
void LoadArchive(Store& store, const QString& name);
// Deletes every archive; returns how many there were.
int DeleteAllArchives(Store& store);
int ArchiveCount(Store& store);

// The same with the questions a user is asked (default 否); false when the user said no.
bool SaveArchiveAsking(Store& store, Prompter& prompter, const QString& name, const QDate& date);
bool DeleteArchiveAsking(Store& store, Prompter& prompter, const QString& name);
bool LoadArchiveAsking(Store& store, Prompter& prompter, const QString& name);

// The comparison settings kept in the store: the reference exam's name (empty: none chosen) and
// how students are matched.
struct ProgressSettings {
  QString reference;
  MatchBy match = MatchBy::ExamNumber;
};
ProgressSettings LoadProgressSettings(Store& store);
void SaveProgressSettings(Store& store, const ProgressSettings& settings);
// The check before a comparison: the reference exists, is not the current exam, and shares a
// subject with it. Returns the reference, or throws StoreError with the reason.
ArchivedExam CheckReference(Store& store, const QString& reference);

// The analysis stage: compares the current exam (`current`, already read) with the reference of
// `settings`, writes Jtbxsb and Jtbtjb (the caller holds the transaction) and returns the closing
// line of the run.
QString WriteProgress(Store& store, const ExamSnapshot& current, const ProgressSettings& settings);
// Writes a computed comparison: Jtbxsb (as Jtbryb, Jtbkmb and the view) and Jtbtjb, in place of
// those of an earlier run. The caller holds the transaction.
void WriteProgressTables(Store& store, const ExamSnapshot& current, const ProgressResult& result);

}  // namespace kv
