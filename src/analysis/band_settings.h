#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "store/row_set.h"

namespace kv {

class Prompter;
class Session;
class Store;
class RowSet;
using RowSetPtr = std::shared_ptr<RowSet>;

// Band settings: the coefficients of the single-subject bands (Fdxsb, percentages of the full
// mark), the boundaries of the total-score bands (Zffdfsb), the boundary scores per subject (Fdb)
// and the empty band count tables built from them.

// Loaders: fill the session's band state from the store, in stored row order.
void LoadBandCoefficients(Store& store, Session& session);  // bandCoefficients
void LoadTotalBands(Store& store, Session& session);        // totalBandBoundaries
void LoadSubjectBands(Store& store,
                      Session& session);  // subjectBandBoundaries (empty when Fdb is missing)

// Fdb rows in stored order: 科目 and its boundary scores as texts.
std::vector<std::pair<QString, QStringList>> ReadFdb(Store& store);
// coefficient × full mark / 100 rounded half to even (85 of 150 → 128, 75 → 112, 65 → 98).
int BandBoundary(int coefficient, int fullMark);
// The boundary scores of one subject for the coefficient texts, as texts.
QStringList BoundaryTexts(const QStringList& coefficients, int fullMark);

// Re-creates Fdb from Fdxsb and the subjects; re-creates every subject's band count table from
// Fdb; re-creates Zffdfstjb and XZffdfstjb from Zffdfsb. Each in one transaction.
void BuildSubjectBands(Store& store, Session& session);
void BuildSubjectBandTables(Store& store, Session& session);
void BuildTotalBandTables(Store& store, Session& session);

// The editors. Empty: refused because the text is empty (focus goes back to the box);
// Refused: a value out of range or order (the box is emptied); Stopped: no subjects to bound the
// total (the box is left as it is). Every refusal is told through `prompter`.
enum class AddResult { Added, Empty, Refused, Stopped };
AddResult AddCoefficient(Store& store, Prompter& prompter, const QString& text);
AddResult AddTotalBoundary(Store& store, Prompter& prompter, const QString& text);
// 确定: refuses fewer than two entries (and coefficients that give a subject two band columns of
// one name); otherwise builds the tables. True when built.
bool ApplyCoefficients(Store& store, Session& session, Prompter& prompter);
bool ApplyTotalBoundaries(Store& store, Session& session, Prompter& prompter);

// The lists the analysis window shows: Fdxsb and Zffdfsb by 分段号 (editable, so the current row
// can be deleted), and Fdb (read-only; no columns when Fdb is missing).
RowSetPtr OpenCoefficientList(Store& store);
RowSetPtr OpenBoundaryList(Store& store);
RowSetPtr OpenFdb(Store& store);
// On opening the window: with coefficients and without Fdb, builds Fdb and the band tables.
void PrepareSubjectBands(Store& store, Session& session);

// checkFd: when Fdb exists, its number of band columns and the number of rows of Fdxsb.
struct FdCheck {
  bool fdbExists = false;
  int fdbBandColumns = 0;
  int fdxsRows = 0;
};
FdCheck CheckFd(Store& store);

// Empty when Fdb and the subject band tables match the coefficients and the committed subjects;
// otherwise the message that asks the user to apply the coefficients again.
QString SubjectBandsProblem(Store& store, Session& session);
// True when Zffdfstjb and XZffdfstjb exist with the band columns of the loaded boundaries.
bool TotalBandTablesMatch(Store& store, const Session& session);

}  // namespace kv
