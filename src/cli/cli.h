#pragma once

#include <QMap>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>

#include "store/schema.h"
#include "store/store.h"
#include "ui/prompter.h"

namespace kv {

// What every command gets: the store's path and key (from --store; the key from --key, else the
// environment variable KEVOMAR_KEY, else kevomar.ini beside the store), and the output streams.
struct CliContext {
  QString storePath;
  QString key;
  QString defaultPassword;
  QTextStream& out;
  QTextStream& err;
  // Opens the store; throws StoreError (missing file, wrong key).
  std::unique_ptr<Store> OpenStore() const { return OpenWorkingStore(storePath, key); }
};

// The lock a command holds on the store while it runs.
enum class StoreAccess {
  None,   // only reads the store and prints: SQLite's own locks suffice
  Read,   // reads the store and writes files elsewhere: the shared lock (LockStoreForReading),
          // which other readers share and which works from a read-only folder
  Write,  // changes the store or its folder: the exclusive lock
};

struct CliCommand {
  QString usage;    // "show TABLE"
  QString summary;  // one line of help
  // Returns the exit code; StoreError thrown from here is printed and gives exit code 1.
  std::function<int(CliContext&, const QStringList& args)> run;
  StoreAccess access = StoreAccess::Write;
};

using CommandTable = QMap<QString, CliCommand>;

// Each area adds its commands here.
void RegisterStoreCommands(CommandTable& table);
void RegisterAccountCommands(CommandTable& table);
void RegisterMaintenanceCommands(CommandTable& table);
void RegisterMasterdataCommands(CommandTable& table);
void RegisterExcelCommands(CommandTable& table);
void RegisterAnalysisCommands(CommandTable& table);
void RegisterQueryCommands(CommandTable& table);
void RegisterHistoryCommands(CommandTable& table);
// `chart` draws with the widget library and needs the QApplication that main() makes for it.
void RegisterChartCommands(CommandTable& table);
// `report` draws pages and charts the same way.
void RegisterReportCommands(CommandTable& table);

void RegisterLinesCommands(CommandTable& table);

// Prints every message's text on a line of `out` and answers it with OK, or No when it asks.
class MessagePrinter : public Prompter {
 public:
  explicit MessagePrinter(QTextStream& out) : out_(out) {}
  Button Ask(const Message& m) override {
    out_ << QString(m.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << "\n";
    return m.buttons == Message::Buttons::Ok ? Button::Ok : Button::No;
  }

 private:
  QTextStream& out_;
};

// Reads one line from standard input (for passwords); empty at end of input.
QString ReadLine();

class RowSet;
// Writes `rs` tab-separated, one line per row, the column names first when `header`. Inside a
// name or value a backslash, tab, line feed and carriage return are written \\, \t, \n and \r,
// so every line is one row and every tab a column boundary.
void PrintTable(QTextStream& out, const RowSet& rs, bool header = true);

// Takes `--force` out of `args`; true when it was there.
bool TakeForce(QStringList& args);
// A file a command is about to write: the store's own files are refused (StoreError), and an
// existing file is replaced only with --force (false after saying so).
bool TargetWritable(CliContext& ctx, const QString& path, bool force);

// Exit status of a command refused because another process holds the store (a lock refused for
// a read-only folder or a full disk is a failure, 1, with its own message).
constexpr int kExitBusy = 3;

}  // namespace kv
