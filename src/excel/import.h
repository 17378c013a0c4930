#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace kv {

class Store;
class Prompter;

enum class ImportOutcome {
  NoSheet,            // no sheet chosen
  NothingToRead,      // the sheet holds its header row alone (or nothing)
  Cancelled,          // "取消" to the question about the rows already in the table
  HeaderMismatch,     // row 1 is not the table's column list
  CellRejected,       // a cell was empty, doubtful, or refused by its column or the list check
  DuplicatesRefused,  // "否" to the question about 考号 that appear twice
  Failed,             // the workbook could not be read or the store failed
  Stopped,  // `cancelled` said so while the rows were read; told "已取消，数据未改变"
  Imported,
};

struct ImportResult {
  ImportOutcome outcome = ImportOutcome::Failed;
  int count = 0;   // worksheet rows read
  int absent = 0;  // blank score cells imported as absent
};

struct ImportOptions {
  // Blank score cells (Fszb) become absent scores instead of refusing the sheet.
  bool absentScores = false;
  // Added to the message about a blank score cell when `absentScores` is off: how the caller's
  // user imports blanks as absent.
  QString blankScoreHint;
  // Checks the whole table after the rows are in, inside the import's transaction; a problem is
  // shown as a warning and nothing is kept.
  std::function<std::optional<QString>(Store&)> checkTable;
  // Told once as each stage begins (reading, checking and writing, saving).
  std::function<void(const QString&)> stage;
  // Asked as the progress is told in the row loop and once before the commit: true stops the
  // import with the table as it was.
  std::function<bool()> cancelled;
};

// Told after each row: rows done so far and rows in all (the used range minus the header).
using ImportProgress = std::function<void(int done, int total)>;

// True for the three tables a workbook can fill: Kmszb, Bjxxb, Fszb.
bool IsImportTable(const QString& table);

// Reads one worksheet into `table`, speaking to the user through `prompter` as the import window
// does: the question about existing rows (是 empties the table first, 否 appends, 取消 stops), the
// header check, a check of every cell, and the count message. Everything happens in one
// transaction, so any outcome but Imported leaves the table exactly as it was.
ImportResult ImportWorkbookSheet(Store& store, Prompter& prompter, const QString& table,
                                 const QString& workbookPath, const QString& sheetName,
                                 const ImportProgress& progress = {},
                                 const ImportOptions& options = {});

}  // namespace kv
