#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "store/file_ops.h"

namespace kv {

class Store;
class Prompter;
class FileChooser;
class Opener;
class WorkbookWriter;

// ---- One-key export.

struct WorkbookSheetSource {
  QString table;
  QString sheet;
  bool bySubject = false;  // the subject's rows of `table`, without its first column
  QString subject = {};
  QString scope = {};         // only the rows of this 范围 (the quality table)
  bool freezeHeader = false;  // the header row stays in view
  QString line = {};          // only the rows of this 档次 (the score-lines table)
};

// The folder picker of the one-key export; empty when cancelled.
QString BrowseForFolder(FileChooser& files);

// The quality table, one sheet per scope (全片, 学校, 班级, 教师), header frozen.
bool WriteQualityWorkbook(Store& store, const QString& path);

// The score-lines table, one sheet per 档次 (in the order of the last analysis), header frozen;
// with `cutoffs`, and when it exists, the 名次段 table on a sheet of its own after them.
QList<WorkbookSheetSource> LinesSheets(Store& store, bool cutoffs);
bool WriteLinesWorkbook(Store& store, const QString& path);

// The one-key workbooks: file-name stem and sheets (kinds 1 to 11; 11, the score lines, takes its
// sheets from the store, so the second form gives every kind).
QStringList OneKeyStems();
QList<WorkbookSheetSource> WorkbookKindSheets(const QStringList& subjects, int kind);
QList<WorkbookSheetSource> WorkbookKindSheets(Store& store, int kind);

// Dropped: written beside its target but never put in place, since another workbook of the same
// export failed or the export was cancelled.
enum class KindOutcome { Written, Skipped, NoData, Failed, Dropped };
// Builds workbook `kind` (1 to 11) in `folder`: asks before replacing an existing file, tells
// when one of its tables has no rows, and reports a file that cannot be written.
KindOutcome ExportWorkbookKind(Store& store, Prompter& prompter, const QString& stem,
                               const QString& folder, int kind);

// Asks before replacing each existing workbook of the one-key export; the kinds (1 to 11) to write.
std::vector<int> ConfirmWorkbookKinds(Prompter& prompter, const QString& folder);
struct KindResult {
  int kind = 0;
  KindOutcome outcome = KindOutcome::Failed;
  QString error;
};
// The workbooks of a one-key export complete in their temporary files beside their targets, none
// in place yet. Destroying it removes the temporary files that were not put in place.
struct PendingWorkbooks {
  PendingWorkbooks();
  PendingWorkbooks(PendingWorkbooks&&) noexcept;
  PendingWorkbooks& operator=(PendingWorkbooks&&) noexcept;
  ~PendingWorkbooks();

  QString folder;
  std::vector<KindResult> results;  // per kind, in the order asked
  bool cancelled = false;           // the writing was stopped before every workbook was done
  std::vector<std::unique_ptr<WorkbookWriter>> files;  // per result; set for those Written
};
// Writes the workbooks of `kinds` in `folder` in parallel, without questions: a thread per
// processor, one store connection (to `store`'s file) per workbook, the largest workbooks first,
// each complete in its temporary file. `done`
// is called once per workbook as it ends (one call at a time, from any thread); `cancelled` is
// asked between sheets and every few thousand rows, and true stops every workbook. A failure
// stops the others too.
PendingWorkbooks WriteWorkbookKindsAside(Store& store, const QString& folder,
                                         const std::vector<int>& kinds,
                                         const std::function<void(const KindResult&)>& done = {},
                                         const std::function<bool()>& cancelled = {});
// All or nothing: when no workbook failed and nothing was cancelled, puts every written one over
// its target together (WorkbookWriter::CommitTogether); else drops them all (Written becomes
// Dropped) and the folder is as it was. A rename that fails (a target that became a folder, a
// workbook held open by another program) puts the replaced workbooks back: the one it blocked is
// Failed with a message naming it, the others Dropped, and the folder holds the old set.
void PutWorkbooksInPlace(PendingWorkbooks& pending, FileOps& ops = SystemFileOps());
// WriteWorkbookKindsAside and PutWorkbooksInPlace; the outcome per kind in `kinds` order, with
// the failure's text.
std::vector<KindResult> WriteWorkbookKinds(Store& store, const QString& folder,
                                           const std::vector<int>& kinds,
                                           const std::function<void(const KindResult&)>& done = {},
                                           const std::function<bool()>& cancelled = {});
// Tells the outcomes in order: the failures alone when one failed, else the kinds without data.
void ReportWorkbookKinds(Prompter& prompter, const std::vector<KindResult>& results);
// How the one-key export writes its workbooks once the folder and the kinds are settled; the
// menu entry runs WriteWorkbookKindsAside on a worker behind a progress window.
using OneKeyWriting =
    std::function<PendingWorkbooks(const QString& folder, const std::vector<int>& kinds)>;
// The whole menu entry: the subjects check, the question when the results are older than the
// data (default 否), the folder (never the root), the questions about
// existing workbooks, the writing (by `write`, else WriteWorkbookKindsAside on the calling
// thread), then all or nothing in place: "已取消，数据未改变" after 取消, the failures after a
// failure, else the kinds without data and the offer to open the folder.
void ExportAllTables(Store& store, Prompter& prompter, FileChooser& files, Opener& opener,
                     const OneKeyWriting& write = {});

}  // namespace kv
