/*
 * Entry point of the command-line tool, plus helpers the commands share. main creates a
 * QApplication on the offscreen platform for the drawing commands and a QCoreApplication
 * otherwise, then registers every command group into one table. It reads global options that come
 * before the command name and settles the store path and key. It then locks the store according to
 * the command's declared access and runs the command. StoreError and bad_alloc become exit
 * statuses. The helpers read a line from standard input, print row sets as escaped tab-separated
 * lines, and guard output files.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <iostream>
#include <memory>

#include "cli/cli.h"
#include "store/file_ops.h"
#include "store/row_set.h"
#include "store/settings.h"
#include "store/store_lock.h"
#include "ui/guard.h"

namespace kv {

// End of input returns an empty string, the same as a blank line. A trailing carriage return is
// dropped so Windows line endings compare equal.
QString ReadLine() {
  std::string line;
  if (!std::getline(std::cin, line)) return {};
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return QString::fromStdString(line);
}

namespace {

// Backslash is escaped along with tab, newline and carriage return, so each output line stays one
// record and can be unescaped unambiguously. For example, a cell "a<TAB>b" prints as a\tb.
QString Escaped(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    switch (c.unicode()) {
      case '\\':
        out += QLatin1String("\\\\");
        break;
      case '\t':
        out += QLatin1String("\\t");
        break;
      case '\n':
        out += QLatin1String("\\n");
        break;
      case '\r':
        out += QLatin1String("\\r");
        break;
      default:
        out += c;
    }
  }
  return out;
}

QString Line(const QStringList& fields) {
  QStringList escaped;
  escaped.reserve(fields.size());
  for (const QString& f : fields) escaped << Escaped(f);
  return escaped.join(QLatin1Char('\t'));
}

}  // namespace

// With header set, the column names come first, escaped like the cells.
void PrintTable(QTextStream& out, const RowSet& rs, bool header) {
  if (header) out << Line(rs.Columns()) << "\n";
  for (int r = 0; r < rs.RecordCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < rs.ColumnCount(); ++c) cells << rs.Text(r, c);
    out << Line(cells) << "\n";
  }
}

// Removes every --force wherever it appears and reports whether there was any.
bool TakeForce(QStringList& args) { return args.removeAll(QStringLiteral("--force")) > 0; }

bool TargetWritable(CliContext& ctx, const QString& path, bool force) {
  // RefuseStoreFiles runs before the existence test, so --force does not bypass it.
  RefuseStoreFiles(ctx.storePath, path);
  if (QFileInfo::exists(path) && !force) {
    ctx.err << "文件已经存在：" << path << "（要覆盖它请加 --force）\n";
    return false;
  }
  return true;
}

}  // namespace kv

namespace {

void PrintHelp(const kv::CommandTable& table, QTextStream& out) {
  out << "用法 / usage: kevomar-cli [--store PATH] [--key KEY] COMMAND [ARGS...]\n"
         "  密钥也可以放在环境变量 KEVOMAR_KEY 中（--key 会被本机其他用户看到）。\n"
         "  退出状态：0 成功，1 失败，2 用法错误，3 数据库正被其他程序占用。\n\n";
  for (const auto& c : table) {
    // A long usage gets its own line, so the summaries stay in one column.
    if (c.usage.size() > 40) {
      out << "  " << c.usage << "\n" << QString(46, QLatin1Char(' ')) << c.summary << "\n";
    } else {
      out << "  " << c.usage.leftJustified(44) << c.summary << "\n";
    }
  }
}

// True when the command named on the command line is `chart` or `report`: they draw, so they need
// a QApplication, on the offscreen platform so that no display is needed.
bool DrawsCharts(int argc, char** argv) {
  // Mirrors main's option parsing: the values of --store and --key are skipped, and the first
  // argument not starting with -- is the command name.
  for (int i = 1; i < argc; ++i) {
    const QByteArray a(argv[i]);
    if (a == "--store" || a == "--key") {
      ++i;
    } else if (!a.startsWith("--")) {
      return a == "chart" || a == "report";
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<QCoreApplication> application;
  if (DrawsCharts(argc, argv)) {
    // The platform variable must be set before QApplication is constructed, since the platform is
    // chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = std::make_unique<QApplication>(argc, argv);
  } else {
    application = std::make_unique<QCoreApplication>(argc, argv);
  }
  QCoreApplication& app = *application;
  QTextStream out(stdout);
  QTextStream err(stderr);

  kv::CommandTable table;
  kv::RegisterStoreCommands(table);
  kv::RegisterAccountCommands(table);
  kv::RegisterMaintenanceCommands(table);
  kv::RegisterMasterdataCommands(table);
  kv::RegisterExcelCommands(table);
  kv::RegisterAnalysisCommands(table);
  kv::RegisterLinesCommands(table);
  kv::RegisterQueryCommands(table);
  kv::RegisterHistoryCommands(table);
  kv::RegisterChartCommands(table);
  kv::RegisterReportCommands(table);

  QStringList args = app.arguments().mid(1);
  // By default the store is data.dat beside the executable.
  QString storePath =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data.dat"));
  QString key;
  bool keyGiven = false;
  // Global options are read only before the command name; later options belong to the command.
  while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
    const QString opt = args.takeFirst();
    if (opt == QLatin1String("--help")) {
      PrintHelp(table, out);
      return 0;
    }
    // --store or --key with no value falls through to the error below and exits 2.
    if ((opt == QLatin1String("--store") || opt == QLatin1String("--key")) && !args.isEmpty()) {
      (opt == QLatin1String("--store") ? storePath : key) = args.takeFirst();
      keyGiven |= opt == QLatin1String("--key");
      continue;
    }
    err << "未知或不完整的选项 / unknown or incomplete option: " << opt << "\n";
    return 2;
  }
  // With no command, the help goes to the error stream and the exit status is 2.
  if (args.isEmpty()) {
    PrintHelp(table, err);
    return 2;
  }
  const QString name = args.takeFirst();
  auto it = table.find(name);
  if (it == table.end()) {
    err << "未知命令 / unknown command: " << name << "\n";
    PrintHelp(table, err);
    return 2;
  }
  // One store, whatever path names it: the lock, the settings and every check use the real path.
  storePath = kv::CanonicalPath(storePath);
  const kv::StoreSettings settings = kv::StoreSettings::ReadBeside(storePath);
  // Key precedence: --key first, then KEVOMAR_KEY, then the key in the settings file beside the
  // store.
  if (!keyGiven && qEnvironmentVariableIsSet("KEVOMAR_KEY")) {
    key = qEnvironmentVariable("KEVOMAR_KEY");
    keyGiven = true;
  }
  kv::CliContext ctx{storePath, keyGiven ? key : settings.key, settings.defaultPassword, out, err};
  std::unique_ptr<kv::StoreLock> lock;
  // No lock is taken when the command declares no access or the store's folder does not exist.
  if (it->access != kv::StoreAccess::None && QFileInfo(storePath).absoluteDir().exists()) {
    // Read access uses the reading lock; any other access constructs a StoreLock on the path.
    lock = it->access == kv::StoreAccess::Read ? kv::LockStoreForReading(storePath)
                                               : std::make_unique<kv::StoreLock>(storePath);
    if (!lock->Acquired()) {
      err << lock->RefusalText() << "\n";
      // A busy store exits with kExitBusy, which the help text gives as 3; any other refusal exits
      // 1.
      return lock->refusal() == kv::StoreLock::Refusal::Busy ? kv::kExitBusy : 1;
    }
    // Leftover temporary files are removed only for commands that write.
    if (it->access == kv::StoreAccess::Write)
      kv::RemoveStaleTempFiles(QFileInfo(storePath).absolutePath());
  }
  // Stays 1 if the command throws one of the errors caught below.
  int rc = 1;
  try {
    rc = it->run(ctx, args);
  } catch (const kv::StoreError& e) {
    // Pending output is flushed before the error is written, so the two streams keep their order
    // on a shared terminal.
    out.flush();
    err << e.text() << "\n";
    rc = e.kind() == kv::StoreError::Kind::Busy ? kv::kExitBusy : 1;
  } catch (const std::bad_alloc&) {
    out.flush();
    err << kv::kOutOfMemoryText << "\n";
    rc = 1;
  }
  out.flush();
  err.flush();
  return rc;
}
