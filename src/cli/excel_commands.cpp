/*
 * Implements the spreadsheet commands: importing a sheet into Kmszb, Bjxxb or Fszb, exporting one
 * table or every workbook kind, and writing an empty data-entry workbook. Each command parses its
 * own arguments and returns 2 on a usage error. It then opens the store through the context and
 * hands the work to the excel functions. Questions those functions ask go through
 * ExcelCliPrompter, which prints them and returns an answer fixed in advance from the flags, so a
 * run never waits for input. RegisterExcelCommands adds the four commands to the table; export,
 * export-all and blank declare read access.
 */
#include <QDir>
#include <QFileInfo>

#include "cli/cli.h"
#include "excel/excel_error.h"
#include "excel/exports.h"
#include "excel/import.h"
#include "excel/workbook_reader.h"
#include "masterdata/subject_list.h"
#include "store/progress.h"
#include "store/session.h"
#include "ui/prompter.h"

namespace kv {

namespace {

// Prints every message as "【title】text"; questions get the answer the command line chose.
class ExcelCliPrompter : public Prompter {
 public:
  // Each Button argument is the fixed answer for one kind of question: Yes/No/Cancel, Ok/Cancel
  // and Yes/No. Yes/No questions are answered No unless a caller passes another value.
  ExcelCliPrompter(QTextStream& out, QTextStream& err, Button yesNoCancel, Button okCancel,
                   Button yesNo = Button::No)
      : out_(out), err_(err), yesNoCancel_(yesNoCancel), okCancel_(okCancel), yesNo_(yesNo) {}
  Button Ask(const Message& m) override {
    // Critical messages go to the error stream and all others to standard output, so a run's
    // failures can be separated from its report.
    QTextStream& s = m.icon == Message::Icon::Critical ? err_ : out_;
    // A message with an empty title is labelled Kevomar, so every line still starts with a
    // bracketed title.
    s << "【" << (m.title.isEmpty() ? QStringLiteral("Kevomar") : m.title) << "】" << m.text;
    // A plain Ok message returns Ok. For the other button sets, the switch picks the preset answer
    // given to the constructor.
    Button b = Button::Ok;
    switch (m.buttons) {
      case Message::Buttons::Ok:
        break;
      case Message::Buttons::OkCancel:
        b = okCancel_;
        break;
      case Message::Buttons::YesNo:
        b = yesNo_;
        break;
      case Message::Buttons::YesNoCancel:
        b = yesNoCancel_;
        break;
    }
    // For questions, the chosen answer is echoed after an arrow so the transcript shows what was
    // decided. Any value other than Yes, No or Ok prints as 取消.
    if (m.buttons != Message::Buttons::Ok) {
      s << " → "
        << (b == Button::Yes  ? "是"
            : b == Button::No ? "否"
            : b == Button::Ok ? "确定"
                              : "取消");
    }
    s << "\n";
    return b;
  }

 private:
  QTextStream& out_;
  QTextStream& err_;
  Button yesNoCancel_;
  Button okCancel_;
  Button yesNo_;
};

// Defaults: when the table already holds data, Yes/No/Cancel is answered Cancel, so nothing is
// imported without --replace or --append. Duplicate IDs get No, so they stop the import unless
// --allow-duplicate-ids is given.
int Import(CliContext& ctx, const QStringList& args) {
  QStringList plain;
  QString sheet;
  Button existing = Button::Cancel;
  Button duplicates = Button::No;
  bool quiet = false;
  ImportOptions options;
  options.blankScoreHint = QStringLiteral("若空白表示缺考，请加上 --absent 再导入。");
  for (int i = 0; i < args.size(); ++i) {
    // A trailing --sheet with no value fails this test and reaches the unknown-option branch
    // below, which ends in the usage message.
    if (args[i] == QLatin1String("--sheet") && i + 1 < args.size()) {
      sheet = args[++i];
    } else if (args[i] == QLatin1String("--quiet")) {
      quiet = true;
    } else if (args[i] == QLatin1String("--absent")) {
      options.absentScores = true;
    } else if (args[i] == QLatin1String("--allow-duplicate-ids")) {
      duplicates = Button::Yes;
    } else if (args[i] == QLatin1String("--replace")) {
      existing = Button::Yes;
    } else if (args[i] == QLatin1String("--append")) {
      existing = Button::No;
    } else if (args[i].startsWith(QLatin1String("--"))) {
      plain.clear();
      break;
    } else {
      plain << args[i];
    }
  }
  // Exactly a table and a file are required, and the table must pass IsImportTable. --absent is
  // accepted only for Fszb; for example, "import Kmszb a.xlsx --absent" exits 2.
  if (plain.size() != 2 || !IsImportTable(plain[0]) ||
      (options.absentScores && plain[0] != QLatin1String("Fszb"))) {
    ctx.err << "用法 / usage: import Kmszb|Bjxxb|Fszb FILE [--sheet NAME] [--replace|--append] "
               "[--absent] [--allow-duplicate-ids] [--quiet]\n"
               "  表中已有数据时：--replace 删除原有数据再导入，--append "
               "保留原数据继续导入，都不给则不导入。\n"
               "  --absent：Fszb 中空白的成绩按缺考（无成绩）导入。\n"
               "  --allow-duplicate-ids：考号重复时仍然导入（不给则不导入）。\n"
               "  --quiet：不在标准错误输出上报告进度。\n";
    return 2;
  }
  // Each progress line is flushed at once so it appears while the import is still running. The
  // lambda holds ctx by reference and is used only inside this call.
  if (!quiet) {
    options.stage = [&ctx](const QString& text) {
      ctx.err << text << "\n";
      ctx.err.flush();
    };
  }
  // Only a Kmszb import gets a table check, which returns SubjectListProblem for the store under
  // that table name.
  if (plain[0] == QLatin1String("Kmszb")) {
    options.checkTable = [](Store& store) {
      return SubjectListProblem(store, QStringLiteral("Kmszb"));
    };
  }
  // The file name is resolved against the working directory before use.
  const QString path = QFileInfo(plain[1]).absoluteFilePath();
  if (sheet.isEmpty()) {
    try {
      // Without --sheet, the first visible sheet is taken; value(0) gives an empty name when the
      // list is empty. An ExcelError while opening ends the command with exit status 1.
      sheet = WorkbookReader::Open(path)->VisibleSheetNames().value(0);
    } catch (const ExcelError& e) {
      ctx.err << e.text() << "\n";
      return 1;
    }
    // Hidden sheets are passed over; which one was taken is said, so a surprise shows.
    if (!quiet) ctx.err << "导入工作表“" << sheet << "”（第一个未隐藏的工作表）\n";
  }
  auto store = ctx.OpenStore();
  // Yes/No/Cancel is answered from --replace or --append, Ok/Cancel always with Cancel, and Yes/No
  // from --allow-duplicate-ids.
  ExcelCliPrompter prompter(ctx.out, ctx.err, existing, Button::Cancel, duplicates);
  const ImportResult r = ImportWorkbookSheet(*store, prompter, plain[0], path, sheet, {}, options);
  // Only the Imported outcome counts as success; every other outcome exits 1.
  return r.outcome == ImportOutcome::Imported ? 0 : 1;
}

// Sheet names of the single-table menu entries, so that the command writes what the menu writes.
QString SheetTitle(const QString& table) {
  // Unknown table names fall back to the name itself, so the sheet is then titled with the table
  // name.
  static const QMap<QString, QString> kTitles = {
      {QStringLiteral("Kmszb"), QStringLiteral("科目设置表")},
      {QStringLiteral("Bjxxb"), QStringLiteral("班级信息表")},
      {QStringLiteral("Fszb"), QStringLiteral("分数总表")},
      {QStringLiteral("Pllyfb"), QStringLiteral("片两率一分表")},
      {QStringLiteral("Xzfsjfb"), QStringLiteral("校总分生均分")},
      {QStringLiteral("Bzfsjfb"), QStringLiteral("班总分生均分")},
      {QStringLiteral("Zfmcb"), QStringLiteral("总分排名")},
      {QStringLiteral("Zffdfstjb"), QStringLiteral("班总分分段人数统表")},
      {QStringLiteral("XZffdfstjb"), QStringLiteral("校总分分段人数表")},
      {QStringLiteral("Xsbzfb"), QStringLiteral("学生标准分表")},
      {QStringLiteral("Mcdfb"), QStringLiteral("名次段分布")},
  };
  return kTitles.value(table, table);
}

// The writer is chosen in order: by-subject tables first, then Kmzlfxb and Sxfxb, then the two
// per-subject workbook names, and otherwise a single table. The target is checked before the store
// is opened.
int Export(CliContext& ctx, QStringList args) {
  const bool force = TakeForce(args);
  if (args.size() != 2) {
    ctx.err
        << "用法 / usage: export TABLE FILE [--force]   (TABLE 为表名；单科排名表、单科分段人数表 "
           "导出各科的表)\n";
    return 2;
  }
  const QString& table = args[0];
  const QString path = QFileInfo(args[1]).absoluteFilePath();
  // An existing file stops the command unless --force was given.
  if (!TargetWritable(ctx, path, force)) return 1;
  auto store = ctx.OpenStore();
  bool written = false;
  if (IsBySubjectTable(table)) {
    written = WriteBySubjectWorkbook(*store, path, table);
  } else if (table == QLatin1String("Kmzlfxb")) {
    written = WriteQualityWorkbook(*store, path);
  } else if (table == QLatin1String("Sxfxb")) {
    written = WriteLinesWorkbook(*store, path);
  } else if (table == QStringLiteral("单科排名表") || table == QStringLiteral("单科分段人数表")) {
    written = WriteSubjectTablesWorkbook(*store, path, table);
  } else {
    written = WriteTableWorkbook(*store, path, table, SheetTitle(table));
  }
  // A writer returns false when there is nothing to export, which is reported as a failure.
  if (!written) {
    ctx.err << "没有可导出的数据！\n";
    return 1;
  }
  ctx.out << "数据成功导出，文件已经保存到：" << path << "\n";
  return 0;
}

// The three flags are removed wherever they appear; what remains must be exactly the directory.
int ExportAll(CliContext& ctx, QStringList args) {
  const bool force = TakeForce(args);
  const bool quiet = args.removeAll(QStringLiteral("--quiet")) > 0;
  const bool stale = args.removeAll(QStringLiteral("--stale")) > 0;
  if (args.size() != 1) {
    ctx.err << "用法 / usage: export-all DIR [--force] [--quiet] [--stale]   "
               "(已有的同名文件只在给出 --force 时覆盖；分析结果早于数据改动时只在给出 --stale "
               "时导出)\n";
    return 2;
  }
  const QString folder = QFileInfo(args[0]).absoluteFilePath();
  // The root is refused before the store is opened.
  if (QDir(folder).isRoot()) {
    ctx.err << "不能选择保存在根目录中，你可以选择一个文件夹来保存导出的数据。\n";
    return 1;
  }
  auto store = ctx.OpenStore();
  // With no subjects there are no results to write, so the command stops before creating the
  // folder.
  if (LoadSubjects(*store).empty()) {
    ctx.err << "无任何科目，没有可导出的数据！\n";
    return 1;
  }
  if (ResultsStale(*store)) {
    ctx.err << kStaleResultsText << "\n";
    // Writing old results beside new data is what the warning is about: only on request.
    if (!stale) {
      ctx.err << "如确要导出现有的分析结果，请加 --stale\n";
      return 1;
    }
  }
  // mkpath also creates missing parent folders and succeeds when the folder already exists.
  if (!QDir().mkpath(folder)) {
    ctx.err << "无法创建文件夹：" << folder << "\n";
    return 1;
  }
  // Yes/No/Cancel questions get Cancel. Ok/Cancel questions from ConfirmWorkbookKinds get Ok only
  // with --force, matching the usage text that same-named files are overwritten only then.
  ExcelCliPrompter prompter(ctx.out, ctx.err, Button::Cancel, force ? Button::Ok : Button::Cancel);
  // Stems are indexed by kind minus one, so kinds here are numbered from 1.
  const QStringList stems = OneKeyStems();
  // The workbooks are written in parallel; one progress line per workbook as it ends.
  const auto results = WriteWorkbookKinds(
      *store, folder, ConfirmWorkbookKinds(prompter, folder), [&](const KindResult& r) {
        // --quiet silences only these progress lines. The final report and the list of written
        // files are still printed.
        if (quiet) return;
        ctx.err << stems[r.kind - 1] << "  "
                << (r.outcome == KindOutcome::Written ? QStringLiteral("完成")
                                                      : QStringLiteral("未导出"))
                << "\n";
        ctx.err.flush();
      });
  ReportWorkbookKinds(prompter, results);
  int failed = 0;
  // Each written workbook's path goes to standard output. Any Failed outcome makes the exit status
  // 1, while other outcomes neither print nor fail.
  for (const KindResult& r : results) {
    if (r.outcome == KindOutcome::Written)
      ctx.out << QDir(folder).filePath(stems[r.kind - 1] + QStringLiteral(".xlsx")) << "\n";
    if (r.outcome == KindOutcome::Failed) ++failed;
  }
  return failed ? 1 : 0;
}

// Writes the empty entry workbook, which needs subjects to be set first. Like export, it refuses
// an existing file without --force.
int Blank(CliContext& ctx, QStringList args) {
  const bool force = TakeForce(args);
  if (args.size() != 1) {
    ctx.err << "用法 / usage: blank FILE [--force]\n";
    return 2;
  }
  const QString path = QFileInfo(args[0]).absoluteFilePath();
  if (!TargetWritable(ctx, path, force)) return 1;
  auto store = ctx.OpenStore();
  if (LoadSubjects(*store).empty()) {
    ctx.err << "你还没有设置科目！\n";
    return 1;
  }
  WriteBlankWorkbook(*store, path);
  ctx.out << "文件已经成功保存到：" << path << "\n";
  return 0;
}

}  // namespace

// Import is registered without an access argument, unlike the three export-type commands, which
// pass StoreAccess::Read.
void RegisterExcelCommands(CommandTable& table) {
  table.insert(QStringLiteral("import"),
               {QStringLiteral("import TABLE FILE [--sheet NAME] [--replace|--append] [--absent] "
                               "[--allow-duplicate-ids] [--quiet]"),
                QStringLiteral("从 Excel 工作表导入 Kmszb、Bjxxb 或 Fszb"), Import});
  table.insert(
      QStringLiteral("export"),
      {QStringLiteral("export TABLE FILE [--force]"),
       QStringLiteral("把一个表（按科目的表每科一页）导出到 .xlsx"), Export, StoreAccess::Read});
  table.insert(
      QStringLiteral("export-all"),
      {QStringLiteral("export-all DIR [--force] [--quiet] [--stale]"),
       QStringLiteral("一键导出所有表（每类结果一个工作簿）"), ExportAll, StoreAccess::Read});
  table.insert(QStringLiteral("blank"),
               {QStringLiteral("blank FILE [--force]"), QStringLiteral("生成空的数据录入表"), Blank,
                StoreAccess::Read});
}

}  // namespace kv
