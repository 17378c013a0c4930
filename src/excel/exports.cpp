/*
 * Writes store tables into .xlsx workbooks, both for the menu exports and, through export_parts,
 * for the one-key export. A source names a table and a sheet, and may filter rows by subject, line
 * or scope. HasRows checks every source before WriteSourcesAside creates the writer. WriteSheet
 * then streams each statement row straight into its sheet. The workbook is finished in a temporary
 * file and put in place by Commit in WriteSources. The Export* functions check for subjects and
 * rows, ask for a path with an overwrite question, and report no data, a store error or success
 * through the Prompter.
 */
#include "excel/exports.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <functional>

#include "excel/excel_error.h"
#include "excel/export_parts.h"
#include "excel/quality_chart.h"
#include "excel/workbook_writer.h"
#include "store/file_ops.h"
#include "store/progress.h"
#include "store/row_set.h"
#include "store/schema.h"
#include "store/session.h"
#include "store/store.h"
#include "store/table_title.h"
#include "ui/file_chooser.h"
#include "ui/prompter.h"

namespace kv {

namespace export_parts {

const QString kTipTitle = QStringLiteral("提示！");
const QString kExtension = QStringLiteral(".xlsx");
const QString kOverwrite = QStringLiteral("  文件已经存在，要覆盖此文件吗?");
const QString kWarmTitle = QStringLiteral("温馨提示");

}  // namespace export_parts

using namespace export_parts;

namespace {

const QString kNoData = QStringLiteral("没有可导出的数据！");
const QString kSaveTitle = QStringLiteral("请选择要保存Excel文件的位置！");
const QString kFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");

// The condition of a source that takes only some rows of its table, and its values.
QString Condition(const WorkbookSheetSource& s) {
  // The order is bySubject, then line, then scope; FilterValues follows the same order so that ?1
  // gets the matching value.
  if (s.bySubject) return QStringLiteral("科目 = ?1");
  if (!s.line.isEmpty()) return QStringLiteral("档次 = ?1");
  if (!s.scope.isEmpty()) return QStringLiteral("范围 = ?1");
  return {};
}
// No condition gives an empty string, so no WHERE is added.
QString Filter(const WorkbookSheetSource& s) {
  const QString c = Condition(s);
  return c.isEmpty() ? c : QStringLiteral(" WHERE ") + c;
}
QVariantList FilterValues(const WorkbookSheetSource& s) {
  if (s.bySubject) return {s.subject};
  if (!s.line.isEmpty()) return {s.line};
  if (!s.scope.isEmpty()) return {s.scope};
  return {};
}

}  // namespace

namespace export_parts {

// One sheet per scope, named after that scope and filtered on 范围.
QList<WorkbookSheetSource> QualitySources() {
  QList<WorkbookSheetSource> sources;
  for (const QString& scope : {QStringLiteral("全片"), QStringLiteral("学校"),
                               QStringLiteral("班级"), QStringLiteral("教师")})
    sources << WorkbookSheetSource{QStringLiteral("Kmzlfxb"), scope, false, {}, scope, true};
  return sources;
}

}  // namespace export_parts

namespace {

// True when the source can be read and has at least one row.
bool HasRows(Store& store, const WorkbookSheetSource& s) {
  // Any StoreError counts as no rows, so a missing or unreadable table leads to the no-data
  // message rather than an error.
  try {
    if (!store.TableExists(s.table)) return false;
    const QString sql =
        QStringLiteral("SELECT 1 FROM %1%2 LIMIT 1").arg(QuoteName(s.table), Filter(s));
    // SELECT 1 … LIMIT 1 yields null exactly when no row matches.
    return !store.Scalar(sql, FilterValues(s)).isNull();
  } catch (const StoreError&) {
    return false;
  }
}

// The tables people fill and import again: their sheets start with the header row, as the
// import expects.
bool IsInputTable(const QString& table) {
  return table == QLatin1String("Kmszb") || table == QLatin1String("Bjxxb") ||
         table == QLatin1String("Fszb");
}

// The title row of a result sheet: what the table is, for which subject or scope, and what its
// 平均分 divides by.
QString PrintedTitle(Store& store, const WorkbookSheetSource& s) {
  QString title = s.table == QLatin1String("Kmzlfxb")  ? QStringLiteral("学科质量分析表")
                  : s.table == QLatin1String("Xsbzfb") ? QStringLiteral("学生标准分表")
                                                       : TableTitle(s.table);
  if (s.bySubject) title += QStringLiteral("　") + s.subject;
  if (!s.scope.isEmpty()) title += QStringLiteral("（%1）").arg(s.scope);
  // An empty note adds nothing to the title.
  const QString note = AverageNote(s.table, RecordedAnalysisBasis(store));
  if (!note.isEmpty()) title += QStringLiteral("　　") + note;
  return title;
}

// Rows written between two looks at the cancel check.
constexpr int kRowsPerCancelCheck = 4096;

void WriteSheet(Store& store, WorkbookWriter& writer, const WorkbookSheetSource& s,
                const std::function<bool()>& cancelled) {
  Statement st(store, store.StoredOrderSelect(s.table, Condition(s)));
  st.BindAll(FilterValues(s));
  // By-subject sources leave statement column 0 out of the sheet; sheet columns are numbered c -
  // first.
  const int first = s.bySubject ? 1 : 0;
  QStringList headers;
  for (int c = first; c < st.ColumnCount(); ++c) headers << st.ColumnName(c);
  // Input tables get a plain header row, optionally frozen. Other tables get a printed sheet with
  // a title row.
  if (IsInputTable(s.table)) {
    writer.AddSheet(s.sheet, headers);
    if (s.freezeHeader) writer.FreezeHeader();
  } else {
    writer.AddPrintedSheet(s.sheet, PrintedTitle(store, s), headers);
  }
  // The schools' sheet of the quality workbook carries a live chart per subject.
  const bool charts = s.table == QLatin1String("Kmzlfxb") && s.scope == QStringLiteral("学校");
  // This is an index into headers, meaning sheet columns, so the statement column is first +
  // subjectColumn.
  const int subjectColumn = int(headers.indexOf(QStringLiteral("科目")));
  QStringList rowSubjects;
  const int columns = st.ColumnCount();
  int rows = 0;
  while (st.Step()) {
    // rows is counted only when a cancel check exists, and the check is consulted at rows 4096,
    // 8192 and so on.
    if (cancelled && ++rows % kRowsPerCancelCheck == 0 && cancelled()) throw WriteStopped{};
    // Straight from the statement to the sheet: a sheet can have a few million cells.
    for (int c = first; c < columns; ++c) {
      // Null cells are left unwritten, and blobs are written as text.
      switch (st.ValueKind(c)) {
        case Statement::Kind::Null:
          break;
        case Statement::Kind::Integer:
          writer.WriteInteger(c - first, st.Int(c));
          break;
        case Statement::Kind::Real:
          writer.WriteNumber(c - first, st.Real(c));
          break;
        case Statement::Kind::Text:
        case Statement::Kind::Blob:
          writer.WriteText(c - first, st.Utf8View(c));
          break;
      }
    }
    writer.EndRow();
    // Each row's subject is kept in order, for the charts added after the last row.
    if (charts && subjectColumn >= 0) {
      rowSubjects << QString::fromUtf8(st.Utf8View(first + subjectColumn));
    }
  }
  if (charts) AddSchoolQualityCharts(writer, headers, rowSubjects);
}

}  // namespace

namespace export_parts {

// Writes the sheets in order into a workbook complete in its temporary file, not yet in place;
// null (nothing written) when a source has no rows.
std::unique_ptr<WorkbookWriter> WriteSourcesAside(Store& store, const QString& path,
                                                  const QList<WorkbookSheetSource>& sources,
                                                  const std::function<bool()>& cancelled) {
  // An empty list, or any source without rows, returns null before the target file is touched.
  if (sources.isEmpty()) return nullptr;
  for (const auto& s : sources) {
    if (!HasRows(store, s)) return nullptr;
  }
  // Refused before the writer exists, so nothing is created at a path the store's files use.
  RefuseStoreFiles(store.path(), path);
  auto writer = std::make_unique<WorkbookWriter>(path);
  for (const auto& s : sources) {
    // Cancellation is also checked between sheets, not only every 4096 rows.
    if (cancelled && cancelled()) throw WriteStopped{};
    WriteSheet(store, *writer, s, cancelled);
  }
  writer->Finish();
  return writer;
}

// Writes the sheets in order when every source has rows; false (nothing written) otherwise.
bool WriteSources(Store& store, const QString& path, const QList<WorkbookSheetSource>& sources) {
  std::unique_ptr<WorkbookWriter> writer = WriteSourcesAside(store, path, sources);
  if (!writer) return false;
  writer->Commit();
  return true;
}

QList<WorkbookSheetSource> BySubjectSources(const QStringList& subjects, const QString& table) {
  QList<WorkbookSheetSource> sources;
  // Each subject gets its own sheet, named after it and filtered on 科目.
  for (const QString& s : subjects) sources.push_back({table, s, true, s});
  return sources;
}

QList<WorkbookSheetSource> FamilySources(const QStringList& subjects, const QString& suffix) {
  QList<WorkbookSheetSource> sources;
  // Each subject's table is named subject + suffix, and its rows are taken unfiltered.
  for (const QString& s : subjects) sources.push_back({s + suffix, s, false, {}});
  return sources;
}

}  // namespace export_parts

namespace {

// The save dialog and the overwrite question; empty when the user gave up.
QString AskSavePath(Prompter& prompter, FileChooser& files, const QString& stem,
                    const QString& filter) {
  QString path = files.SaveFile(FilePurpose::Export, kSaveTitle, stem + kExtension, filter);
  if (path.isEmpty()) return {};
  // An extension is added only when there is none: "成绩" becomes "成绩.xlsx", while "a.txt" stays as
  // it is.
  if (QFileInfo(path).suffix().isEmpty()) path += kExtension;
  // The overwrite question is asked about the final path, after the extension is added.
  if (QFileInfo::exists(path)) {
    const Button b = prompter.Ask(
        {path + kOverwrite, Message::Icon::Question, Message::Buttons::YesNo, kWarmTitle, true});
    // Anything but Yes is treated as giving up.
    if (b != Button::Yes) return {};
  }
  return path;
}

}  // namespace

namespace export_parts {

void ShowWriteError(Prompter& prompter, const StoreError& e) {
  prompter.Critical(e.text(), kStoreErrorTitle);
}

}  // namespace export_parts

namespace {

// Runs a write behind the save dialog: the no-data message when a table is empty, else success.
void SaveAndReport(Prompter& prompter, const QString& path, const std::function<bool()>& write) {
  try {
    // The success message is shown only when write returned true. Exceptions other than StoreError
    // pass through.
    if (!write()) {
      prompter.Inform(kNoData, kTipTitle);
      return;
    }
  } catch (const StoreError& e) {
    ShowWriteError(prompter, e);
    return;
  }
  prompter.Ask({QStringLiteral("数据成功导出，文件已经保存到：\n\n") + path + QStringLiteral("！"),
                Message::Icon::None, Message::Buttons::Ok, QStringLiteral("数据导出完成!")});
}

}  // namespace

// The first entry whose digits appear anywhere in the text wins: "12.0" gives "2007". No text at
// all means Office is not installed.
QString GetInstalledOfficeVersion(const std::optional<QString>& versionText) {
  if (!versionText) return QStringLiteral("没有安装 Microsoft Office");
  static const QList<QPair<QString, QString>> kVersions = {
      {QStringLiteral("8"), QStringLiteral("97")},
      {QStringLiteral("9"), QStringLiteral("2000")},
      {QStringLiteral("10"), QStringLiteral("XP2002")},
      {QStringLiteral("11"), QStringLiteral("2003")},
      {QStringLiteral("12"), QStringLiteral("2007")},
      {QStringLiteral("14"), QStringLiteral("2010")},
  };
  for (const auto& [digits, name] : kVersions) {
    if (versionText->contains(digits)) return name;
  }
  return QStringLiteral("未识别的版本：") + *versionText;
}

// These tables are exported with one sheet per subject.
bool IsBySubjectTable(const QString& table) {
  return table == QLatin1String("Xllyfb") || table == QLatin1String("Bllyfb") ||
         table == QLatin1String("Jllyfb");
}

bool WriteTableWorkbook(Store& store, const QString& path, const QString& table,
                        const QString& sheetName) {
  return WriteSources(store, path, {{table, sheetName, false, {}}});
}

bool WriteBySubjectWorkbook(Store& store, const QString& path, const QString& table) {
  return WriteSources(store, path, BySubjectSources(SubjectNames(LoadSubjects(store)), table));
}

bool WriteSubjectTablesWorkbook(Store& store, const QString& path, const QString& suffix) {
  return WriteSources(store, path, FamilySources(SubjectNames(LoadSubjects(store)), suffix));
}

void ExportTableToExcel(Store& store, Prompter& prompter, FileChooser& files, const QString& table,
                        const QString& /*sheet: every single-table workbook has one sheet*/,
                        const QString& title) {
  // Both checks run before the dialog, so an empty export never asks for a path.
  if (LoadSubjects(store).empty() || !HasRows(store, {table, title, false, {}})) {
    prompter.Inform(kNoData, kTipTitle);
    return;
  }
  const QString path = AskSavePath(prompter, files, title, kFilter);
  if (path.isEmpty()) return;
  // The sheet is named after the title.
  SaveAndReport(prompter, path, [&] { return WriteTableWorkbook(store, path, table, title); });
}

void ExportSubjectTablesToExcel(Store& store, Prompter& prompter, FileChooser& files,
                                const QString& suffix) {
  if (LoadSubjects(store).empty()) {
    prompter.Inform(kNoData, kTipTitle);
    return;
  }
  const QString path = AskSavePath(prompter, files, suffix, kFilter);
  if (path.isEmpty()) return;
  SaveAndReport(prompter, path, [&] { return WriteSubjectTablesWorkbook(store, path, suffix); });
}

void ExportBySubjectToExcel(Store& store, Prompter& prompter, FileChooser& files,
                            const QString& table, const QString& title) {
  if (LoadSubjects(store).empty()) {
    prompter.Inform(kNoData, kTipTitle);
    return;
  }
  const QString path = AskSavePath(prompter, files, title, kFilter);
  if (path.isEmpty()) return;
  SaveAndReport(prompter, path, [&] { return WriteBySubjectWorkbook(store, path, table); });
}

// ---- Blank entry workbook.

QString AskWorkbookPath(Prompter& prompter, FileChooser& files, const QString& stem) {
  return AskSavePath(prompter, files, stem, kFilter);
}

// Writes three header-only sheets; the columns of the class and score sheets depend on the current
// subjects. The workbook is closed directly, with no temporary Finish and Commit.
void WriteBlankWorkbook(Store& store, const QString& path) {
  const QStringList subjects = SubjectNames(LoadSubjects(store));
  RefuseStoreFiles(store.path(), path);
  WorkbookWriter writer(path);
  writer.AddSheet(QStringLiteral("科目设置表"),
                  BaseTableDef(QStringLiteral("Kmszb")).ColumnNames());
  writer.AddSheet(QStringLiteral("班级信息表"), BjxxbDef(subjects).ColumnNames());
  writer.AddSheet(QStringLiteral("分数录入表"), FszbDef(subjects).ColumnNames());
  writer.Close();
}

BlankOutcome CreateBlankWorkbook(Store& store, Prompter& prompter, FileChooser& files) {
  // Checked before the dialog, so without subjects no path is asked for.
  if (LoadSubjects(store).empty()) return BlankOutcome::NoSubjects;
  QString path = files.SaveFile(FilePurpose::Export, kSaveTitle,
                                QStringLiteral("数据录入表") + kExtension, kFilter);
  if (path.isEmpty()) return BlankOutcome::Cancelled;
  if (QFileInfo(path).suffix().isEmpty()) path += kExtension;
  if (QFileInfo::exists(path) &&
      prompter.Ask({path + kOverwrite, Message::Icon::Question, Message::Buttons::YesNo, kWarmTitle,
                    true}) != Button::Yes) {
    return BlankOutcome::Cancelled;
  }
  // Only a StoreError becomes Failed; the user is shown its text.
  try {
    WriteBlankWorkbook(store, path);
  } catch (const StoreError& e) {
    ShowWriteError(prompter, e);
    return BlankOutcome::Failed;
  }
  prompter.Ask({QStringLiteral("文件已经成功保存到：") + path + QStringLiteral("！"),
                Message::Icon::None, Message::Buttons::Ok, QStringLiteral("完成")});
  return BlankOutcome::Written;
}

}  // namespace kv
