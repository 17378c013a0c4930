/*
 * Imports one worksheet into one of three store tables and checks every cell before it is
 * inserted. ImportWorkbookSheet reads the sheet through WorkbookReader and compares its header row
 * with the table's columns. It then converts each row cell by cell and stops with a message at the
 * first doubtful cell. Checked rows go to InsertBehind, which inserts them in batches on a second
 * thread while the next rows are checked. All writes happen inside one Transaction, committed only
 * after duplicate 考号, the optional table check and a last cancel check have passed.
 */
#include "excel/import.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "excel/excel_error.h"
#include "excel/workbook_reader.h"
#include "store/column_type.h"
#include "store/row_set.h"
#include "store/session.h"
#include "store/store.h"
#include "store/table_title.h"
#include "ui/guard.h"
#include "ui/prompter.h"

namespace kv {

namespace {

// What a spreadsheet shows for a formula that failed: never a value, in any column.
bool IsErrorValue(const QString& text) {
  // The list is matched case-insensitively; the leading '#' test skips the list lookup for most
  // text.
  static const QStringList errors = {
      QStringLiteral("#NULL!"),    QStringLiteral("#DIV/0!"),       QStringLiteral("#VALUE!"),
      QStringLiteral("#REF!"),     QStringLiteral("#NAME?"),        QStringLiteral("#NUM!"),
      QStringLiteral("#N/A"),      QStringLiteral("#GETTING_DATA"), QStringLiteral("#SPILL!"),
      QStringLiteral("#CALC!"),    QStringLiteral("#FIELD!"),       QStringLiteral("#BLOCKED!"),
      QStringLiteral("#UNKNOWN!"), QStringLiteral("#BUSY!"),        QStringLiteral("#CONNECT!"),
      QStringLiteral("#PYTHON!")};
  return text.startsWith(QLatin1Char('#')) && errors.contains(text, Qt::CaseInsensitive);
}

const QString kTipTitle = QStringLiteral("提示！");

// Error numbers of the "出错了！" message, one per kind of failure.
constexpr int kUnreadableWorkbook = 1;
constexpr int kValueRefused = 2;
constexpr int kStoreFailure = 3;

// Units of the six-decimal form that make one tenth and one whole.
constexpr qint64 kTenth = 100000;
constexpr qint64 kWhole = 1000000;

// Date, date-time and time cells are refused in every column, text columns included.
bool IsDate(const QVariant& v) {
  return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime ||
         v.typeId() == QMetaType::QTime;
}

// A blank score cell: empty, or text of blanks alone.
bool IsBlank(const QVariant& v) {
  // Text made only of spaces counts as blank, so such a score cell follows the same
  // absent-or-refuse rule as an empty one.
  return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// Each name is followed by two spaces; the header check compares two such strings, so names and
// their order must match exactly, and the same string is shown in the mismatch message.
QString HeaderText(const QStringList& names) {
  QString text;
  for (const QString& n : names) text += n + QStringLiteral("  ");
  return text;
}

// `header` names the column as the sheet's first row does; `note`, when given, says what is
// known about this cell (the subject's full mark, how to import blanks as absent).
QString CellMessage(const QString& path, const QString& sheet, int row, int col,
                    const QString& header, const QString& value, const QString& note) {
  // Row and col are the positions the spreadsheet shows, counted from 1; the caller adds the
  // sheet's first used row and column to its own indexes.
  return QStringLiteral("你选择的Excel表格：\n\n") + path + QStringLiteral("中：\n\n第") +
         QString::number(row) + QStringLiteral("行第") + QString::number(col) +
         QStringLiteral("列（") + header + QStringLiteral("）中的数据是 [ ") + value +
         QStringLiteral(
             " ] 它有可能：\n\n1_格式和上面的数据格式不一致，\n\n2_为空值，\n\n"
             "3_也可能是数据长度不对！或超过本科满分分数了\n\n") +
         (note.isEmpty() ? QString() : note + QStringLiteral("\n\n")) +
         QStringLiteral("( 请打开 ") + path + QStringLiteral("工作簿，查看  ") + sheet +
         QStringLiteral("  工作表中的数据，更正后再导入！)");
}

// Thrown by the cancel check; the transaction rolls back on the way out.
struct ImportStopped {};

// Inserts checked rows on a thread of its own while the caller checks the next ones. The caller
// leaves the store alone until Finish() returns or this is destroyed; destroying it drops the rows
// not yet inserted (the caller's transaction is rolled back then anyway).
class InsertBehind {
 public:
  // The worker thread starts at once and waits in Run for the first batch.
  explicit InsertBehind(RowInserter& inserter) : inserter_(inserter), thread_([this] { Run(); }) {}
  // Stop(true) empties the queue, so the worker finishes only the batch it already holds; rows
  // still in batch_ are never handed over.
  ~InsertBehind() { Stop(true); }
  InsertBehind(const InsertBehind&) = delete;
  InsertBehind& operator=(const InsertBehind&) = delete;

  // Collects rows on the caller's thread; every 256 rows the batch is queued, and that call may
  // block in Hand.
  void Add(QVariantList row) {
    batch_.push_back(std::move(row));
    if (batch_.size() >= kBatch) Hand();
  }
  // Returns once every row is in; throws what an insert threw.
  void Finish() {
    Hand();
    Stop(false);
    if (error_) std::rethrow_exception(error_);
  }

 private:
  static constexpr size_t kBatch = 256;
  static constexpr size_t kQueued = 8;  // batches waiting: the checks wait when that far ahead

  // Waits while eight batches are queued, so checking cannot run arbitrarily far ahead of
  // inserting. An insert failure on the worker wakes this wait and is rethrown here, on the
  // checking thread. An empty batch_, such as after exactly 256 rows, queues nothing.
  void Hand() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return queue_.size() < kQueued || error_; });
    if (error_) std::rethrow_exception(error_);
    if (batch_.empty()) return;
    // batch_ is cleared after the move because a moved-from vector is only guaranteed to be valid,
    // not empty.
    queue_.push_back(std::move(batch_));
    batch_.clear();
    ready_.notify_one();
  }
  // Takes one batch under the lock and inserts it with the lock released, so the checker can queue
  // more meanwhile. It returns only when the queue is empty and closing_ is set, so Finish's
  // Stop(false) drains every queued batch first.
  void Run() {
    for (;;) {
      std::vector<QVariantList> batch;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !queue_.empty() || closing_; });
        if (queue_.empty()) return;
        batch = std::move(queue_.front());
        queue_.pop_front();
        // Freeing one slot lets a Hand that is blocked on a full queue go on.
        room_.notify_one();
      }
      try {
        for (const QVariantList& row : batch) inserter_.InsertConverted(row);
      } catch (...) {
        std::lock_guard lock(mutex_);
        error_ = std::current_exception();
        queue_.clear();
        room_.notify_all();
        return;
      }
    }
  }
  // closing_ is set under the lock before the notify, so Run cannot miss it between its check and
  // its wait.
  void Stop(bool dropWaiting) {
    {
      std::lock_guard lock(mutex_);
      if (dropWaiting) queue_.clear();
      closing_ = true;
    }
    ready_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  RowInserter& inserter_;
  std::vector<QVariantList> batch_;
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<std::vector<QVariantList>> queue_;
  bool closing_ = false;
  std::exception_ptr error_;
  std::thread thread_;  // last: starts once the rest is built
};

// Every failure message carries one of the three error numbers above and uses the store's error
// title.
void ShowFailure(Prompter& prompter, int number, const QString& description) {
  prompter.Critical(QStringLiteral("出错了！\n\n错误编号：") + QString::number(number) +
                        QStringLiteral("\n\n 错误描述：") + description,
                    kStoreErrorTitle);
}

}  // namespace

bool IsImportTable(const QString& table) {
  return table == QLatin1String("Kmszb") || table == QLatin1String("Bjxxb") ||
         table == QLatin1String("Fszb");
}

ImportResult ImportWorkbookSheet(Store& store, Prompter& prompter, const QString& table,
                                 const QString& workbookPath, const QString& sheetName,
                                 const ImportProgress& progress, const ImportOptions& options) {
  // outcome starts as Failed, so the early returns after an unreadable workbook report Failed
  // without setting it.
  ImportResult result;
  if (!IsImportTable(table))
    throw StoreError(QStringLiteral("%1不能从 Excel 导入。").arg(TableTitle(table)));
  const std::vector<Subject> subjects = LoadSubjects(store);

  if (sheetName.isEmpty()) {
    prompter.Inform(QStringLiteral("没有选择工作表！"), kTipTitle);
    result.outcome = ImportOutcome::NoSheet;
    return result;
  }

  auto stage = [&](const QString& text) {
    if (options.stage) options.stage(text);
  };
  stage(QStringLiteral("正在读取工作表“%1”……").arg(sheetName));
  SheetCells cells;
  try {
    cells = WorkbookReader::Open(workbookPath)->ReadSheet(sheetName);
  } catch (const ExcelError& e) {
    ShowFailure(prompter, kUnreadableWorkbook, e.text());
    return result;
  } catch (const std::bad_alloc&) {
    cells = {};
    ShowFailure(prompter, kUnreadableWorkbook,
                TooLargeText(workbookPath, QStringLiteral("内存不足，无法读完。")));
    return result;
  }
  const int usedRows = cells.usedRowCount;
  // Row 0 is the header, so one used row or fewer leaves no data to import.
  if (usedRows <= 1) {
    prompter.Inform(QStringLiteral("没有可以导入的数据！"), kTipTitle);
    result.outcome = ImportOutcome::NothingToRead;
    return result;
  }

  // Field names as a workbook provider gives them: an empty header cell is named F1, F2, ...
  QStringList sheetNames;
  // For example, an empty third header cell becomes F3, which matches only a table column of that
  // name.
  for (int c = 0; c < cells.columnCount; ++c) {
    const QString name = CellText(cells.rows[0][c]);
    sheetNames << (name.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : name);
  }

  try {
    // The existing-rows question and the DELETE come before the header check, so a 是 answer is
    // still undone when the header is then refused, because that return leaves tx uncommitted.
    Transaction tx(store);
    const QString quoted = QuoteName(table);
    // LIMIT 1 only asks whether any row exists.
    if (!store.Scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoted)).isNull()) {
      const Button answer = prompter.Ask(
          {QStringLiteral("原表中已有数据！\n\n是否删除原有数据再导入？还是放弃导入？\n\n"
                          "选 ( 是 ) 删除原数据再导入。\n\n选 ( 否 ) 则保留原数据继续导入。\n\n"
                          "选 ( 取消 ) 则不导入任何数据。"),
           Message::Icon::Question, Message::Buttons::YesNoCancel, QStringLiteral("温馨提示"),
           true});
      // Ok is handled like Cancel, so only 是 or 否 go on.
      if (answer == Button::Cancel || answer == Button::Ok) {
        result.outcome = ImportOutcome::Cancelled;
        return result;
      }
      // 否 keeps the existing rows and appends the new ones after them.
      if (answer == Button::Yes) store.Exec(QStringLiteral("DELETE FROM %1").arg(quoted));
    }

    const std::vector<ColumnInfo> columns = store.Columns(table);
    QStringList tableNames;
    for (const auto& c : columns) tableNames << c.name;
    const QString sheetHeader = HeaderText(sheetNames);
    const QString tableHeader = HeaderText(tableNames);
    if (sheetHeader != tableHeader) {
      prompter.Inform(QStringLiteral("要导入的表中的字段名称或顺序不对！\n\n") + sheetHeader +
                          QStringLiteral("\n\n必须是：\n\n") + tableHeader +
                          QStringLiteral("\n\n建议使用本系统生成的EXCEL录入表来编辑导入！"),
                      kTipTitle);
      result.outcome = ImportOutcome::HeaderMismatch;
      return result;
    }

    const bool scores = table == QLatin1String("Fszb");
    // Duplicate checks apply only to Fszb; idColumn is -1 for the other tables, or when no 考号
    // column exists, and that turns them off.
    const int idColumn = scores ? int(tableNames.indexOf(QStringLiteral("考号"))) : -1;
    // 考号 already kept (an append) and those read so far, with the sheet row that has them.
    QHash<QString, int> seenIds;
    seenIds.reserve(usedRows);
    if (idColumn >= 0) {
      auto kept = store.Query(QStringLiteral("SELECT 考号 FROM Fszb"));
      // Ids already in the table are stored with row 0, which the duplicate message reads as
      // "already in the table".
      for (int i = 0; i < kept->RecordCount(); ++i) seenIds.insert(kept->At(i, 0).toString(), 0);
    }
    QStringList duplicates;
    int duplicateCount = 0;
    int absent = 0;
    // total counts used rows minus the header, while the loop runs to FilledRowCount. step reports
    // about every 1/200 of total: 10,000 data rows give step 50, and fewer than 400 give step 1.
    const int total = usedRows - 1;
    const int records = cells.FilledRowCount();
    const int step = std::max(1, total / 200);
    RowInserter inserter(store, table, tableNames);
    // behind is declared after inserter, so it is destroyed first, and its thread stops before the
    // inserter goes away on any early return or throw.
    InsertBehind behind(inserter);
    QVariantList values;
    auto stopWhenCancelled = [&] {
      if (options.cancelled && options.cancelled()) throw ImportStopped{};
    };
    stage(QStringLiteral("正在检查并写入 %1 行……").arg(std::max(records - 1, 0)));
    for (int r = 1; r < records; ++r) {
      ++result.count;
      // Progress and the cancel check run every step rows and on the last row.
      if (result.count % step == 0 || r == records - 1) {
        if (progress) progress(result.count, total);
        stopWhenCancelled();
      }
      const QVariantList& row = cells.rows[size_t(r)];
      // Turns the index r into the spreadsheet's row number: with firstRow 0, r = 1 gives row 2.
      const int sheetRow = cells.firstRow + r + 1;
      values.clear();
      for (int c = 0; c < cells.columnCount; ++c) {
        const ColumnInfo& column = columns[size_t(c)];
        const QVariant& cell = row[c];
        const bool number = cell.typeId() == QMetaType::Double;
        // The cell as written, for the message: "85分", TRUE, a date, not what it converts to.
        // A number is written out only when a message or a text column needs it.
        const QString shown = number ? QString() : CellText(cell);
        // Shows the cell message and yields result marked CellRejected; each caller returns it at
        // once, leaving tx uncommitted.
        auto reject = [&](const QString& note = QString()) {
          prompter.Inform(CellMessage(workbookPath, sheetName, sheetRow, cells.firstColumn + c + 1,
                                      column.name, number ? CellText(cell) : shown, note),
                          kTipTitle);
          result.outcome = ImportOutcome::CellRejected;
          return result;
        };
        // In Fszb every column from the fifth on is a score, and score column c matches subjects[c
        // - 4].
        const bool score = scores && c >= 4;
        // With absentScores on, a blank score is stored as null and counted in absent instead of
        // being refused.
        if (score && options.absentScores && IsBlank(cell)) {
          values << QVariant();
          ++absent;
          continue;
        }
        if (score && IsBlank(cell)) return reject(options.blankScoreHint);
        // After the score cases, an empty cell in any column refuses the sheet; a number cell is
        // never treated as empty.
        if (cell.isNull() || (!number && shown.isEmpty())) return reject();
        if (cell.typeId() == QMetaType::Bool || IsDate(cell)) return reject();
        if (cell.typeId() == QMetaType::QString && IsErrorValue(shown.trimmed())) return reject();
        QVariant stored;
        if (!column.type.IsNumeric()) {
          const QString text = number ? CellText(cell) : shown;
          // Text cells are trimmed; a number in a text column keeps CellText's form.
          stored = cell.typeId() == QMetaType::QString ? QVariant(text.trimmed()) : QVariant(text);
        } else {
          const QString text = number ? QString() : shown.trimmed();
          // Both paths give a decimal in millionths: 85.5 becomes 85,500,000 units.
          const auto decimal = number ? RoundDecimal(cell, 6) : ParseDecimal(text, 6);
          if (!decimal || !std::isfinite(decimal->ToDouble())) return reject();
          if (score) {
            const int k = c - 4;
            // With a full mark of 100, a score of 100 gives 100,000,000 units and passes, while
            // 100.1 exceeds 100 × 1,000,000 and is refused with the full-mark note. Score columns
            // beyond the subject list skip this bound.
            if (k < int(subjects.size()) &&
                (decimal->units < 0 ||
                 decimal->units > qint64(subjects[size_t(k)].fullMark) * kWhole)) {
              return reject(QStringLiteral("“%1”的满分是 %2 分，成绩应在 0 到 %2 分之间。")
                                .arg(column.name)
                                .arg(subjects[size_t(k)].fullMark));
            }
            // Scores must be whole tenths: 85.5 leaves 85,500,000 % 100,000 = 0 and passes, while
            // 85.25 leaves 50,000 and is refused.
            if (decimal->units < 0 || decimal->units % kTenth != 0) return reject();
          } else if (column.type.kind == ColumnType::Kind::Integer ||
                     column.type.kind == ColumnType::Kind::Short) {
            // Integer and short columns take only whole non-negative numbers: 12.0 passes, and
            // 12.5 leaves 500,000 units and is refused.
            if (decimal->units < 0 || decimal->units % kWhole != 0) return reject();
          }
          // The original cell or trimmed text is passed on, not the rounded decimal;
          // ConvertForColumn produces the stored value.
          stored = number ? cell : QVariant(text);
        }
        // A conversion refusal shows two messages: the store's error under number 2, then the cell
        // message.
        try {
          values << ConvertForColumn(column.type, stored, table, column.name);
        } catch (const StoreError& e) {
          ShowFailure(prompter, kValueRefused, e.text());
          return reject();
        }
      }
      if (idColumn >= 0) {
        const QString id = values[idColumn].toString();
        const auto seen = seenIds.constFind(id);
        if (seen == seenIds.constEnd()) {
          seenIds.insert(id, sheetRow);
        } else {
          // Every repeat is counted, but only the first ten are listed.
          if (++duplicateCount <= 10) {
            duplicates << (seen.value() == 0
                               ? QStringLiteral("考号“%1”：工作表第 %2 行与表中原有的数据")
                                     .arg(id)
                                     .arg(sheetRow)
                               : QStringLiteral("考号“%1”：工作表第 %2 行与第 %3 行")
                                     .arg(id)
                                     .arg(seen.value())
                                     .arg(sheetRow));
          }
        }
      }
      // values is reassigned after the move so the next row starts from a known empty list.
      behind.Add(std::move(values));
      values = QVariantList();
    }
    // All rows must be in before the duplicate question and checkTable look at the table; an
    // insert error is rethrown here.
    behind.Finish();
    if (duplicateCount > 0) {
      QString text = QStringLiteral("以下考号重复出现：\n\n") + duplicates.join(u'\n');
      if (duplicateCount > duplicates.size())
        text += QStringLiteral("\n……共 %1 处").arg(duplicateCount);
      text += QStringLiteral("\n\n重复的考号会被重复统计。是否仍然导入？");
      // Declining leaves tx uncommitted, so the inserted rows are undone.
      if (!prompter.AskToDestroy(text, QStringLiteral("温馨提示"))) {
        result.outcome = ImportOutcome::DuplicatesRefused;
        return result;
      }
    }
    if (options.checkTable) {
      if (const auto problem = options.checkTable(store)) {
        prompter.Ask(
            {*problem, Message::Icon::Warning, Message::Buttons::Ok, QStringLiteral("对不起！")});
        result.outcome = ImportOutcome::CellRejected;
        return result;
      }
    }
    // A last cancel check right before the commit.
    stopWhenCancelled();
    stage(QStringLiteral("正在保存……"));
    tx.Commit();
    // absent is set only after the commit, so every other outcome reports 0.
    result.absent = absent;
  } catch (const StoreError& e) {
    ShowFailure(prompter, kStoreFailure, e.text());
    result.outcome = ImportOutcome::Failed;
    return result;
  } catch (const std::bad_alloc&) {
    ShowFailure(prompter, kStoreFailure, kOutOfMemoryText);
    result.outcome = ImportOutcome::Failed;
    return result;
  } catch (const ImportStopped&) {
    prompter.Inform(kCancelledText, kTipTitle);
    result.outcome = ImportOutcome::Stopped;
    return result;
  }

  // count equals the rows inserted here, since each loop pass either refuses the sheet or adds its
  // row.
  prompter.Inform(
      QStringLiteral("本次共导入") + QString::number(result.count) +
          QStringLiteral("条数据！\n\n") +
          (options.absentScores ? QStringLiteral("其中缺考 %1 科次\n\n").arg(result.absent)
                                : QString()) +
          QStringLiteral("按［退出］按钮结束数据导入！"),
      kTipTitle);
  result.outcome = ImportOutcome::Imported;
  return result;
}

}  // namespace kv
