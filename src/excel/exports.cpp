#include "excel/exports.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "excel/excel_error.h"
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
#include "ui/opener.h"
#include "ui/prompter.h"

namespace kv {

namespace {

const QString kTipTitle = QStringLiteral("提示！");
const QString kNoData = QStringLiteral("没有可导出的数据！");
const QString kSaveTitle = QStringLiteral("请选择要保存Excel文件的位置！");
const QString kFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");
const QString kExtension = QStringLiteral(".xlsx");
const QString kOverwrite = QStringLiteral("  文件已经存在，要覆盖此文件吗?");
const QString kWarmTitle = QStringLiteral("温馨提示");

// The condition of a source that takes only some rows of its table, and its values.
QString Condition(const WorkbookSheetSource& s) {
  if (s.bySubject) return QStringLiteral("科目 = ?1");
  if (!s.line.isEmpty()) return QStringLiteral("档次 = ?1");
  if (!s.scope.isEmpty()) return QStringLiteral("范围 = ?1");
  return {};
}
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

QList<WorkbookSheetSource> QualitySources() {
  QList<WorkbookSheetSource> sources;
  for (const QString& scope : {QStringLiteral("全片"), QStringLiteral("学校"),
                               QStringLiteral("班级"), QStringLiteral("教师")})
    sources << WorkbookSheetSource{QStringLiteral("Kmzlfxb"), scope, false, {}, scope, true};
  return sources;
}

// True when the source can be read and has at least one row.
bool HasRows(Store& store, const WorkbookSheetSource& s) {
  try {
    if (!store.TableExists(s.table)) return false;
    const QString sql =
        QStringLiteral("SELECT 1 FROM %1%2 LIMIT 1").arg(QuoteName(s.table), Filter(s));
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
  const QString note = AverageNote(s.table, RecordedAnalysisBasis(store));
  if (!note.isEmpty()) title += QStringLiteral("　　") + note;
  return title;
}

// Thrown by the cancel check of a one-key export; the workbook being written is dropped.
struct WriteStopped {};

// Rows written between two looks at the cancel check.
constexpr int kRowsPerCancelCheck = 4096;

void WriteSheet(Store& store, WorkbookWriter& writer, const WorkbookSheetSource& s,
                const std::function<bool()>& cancelled) {
  Statement st(store, store.StoredOrderSelect(s.table, Condition(s)));
  st.BindAll(FilterValues(s));
  const int first = s.bySubject ? 1 : 0;
  QStringList headers;
  for (int c = first; c < st.ColumnCount(); ++c) headers << st.ColumnName(c);
  if (IsInputTable(s.table)) {
    writer.AddSheet(s.sheet, headers);
    if (s.freezeHeader) writer.FreezeHeader();
  } else {
    writer.AddPrintedSheet(s.sheet, PrintedTitle(store, s), headers);
  }
  // The schools' sheet of the quality workbook carries a live chart per subject.
  const bool charts = s.table == QLatin1String("Kmzlfxb") && s.scope == QStringLiteral("学校");
  const int subjectColumn = int(headers.indexOf(QStringLiteral("科目")));
  QStringList rowSubjects;
  const int columns = st.ColumnCount();
  int rows = 0;
  while (st.Step()) {
    if (cancelled && ++rows % kRowsPerCancelCheck == 0 && cancelled()) throw WriteStopped{};
    // Straight from the statement to the sheet: a sheet can have a few million cells.
    for (int c = first; c < columns; ++c) {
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
    if (charts && subjectColumn >= 0) {
      rowSubjects << QString::fromUtf8(st.Utf8View(first + subjectColumn));
    }
  }
  if (charts) AddSchoolQualityCharts(writer, headers, rowSubjects);
}

// Writes the sheets in order into a workbook complete in its temporary file, not yet in place;
// null (nothing written) when a source has no rows.
std::unique_ptr<WorkbookWriter> WriteSourcesAside(Store& store, const QString& path,
                                                  const QList<WorkbookSheetSource>& sources,
                                                  const std::function<bool()>& cancelled = {}) {
  if (sources.isEmpty()) return nullptr;
  for (const auto& s : sources) {
    if (!HasRows(store, s)) return nullptr;
  }
  RefuseStoreFiles(store.path(), path);
  auto writer = std::make_unique<WorkbookWriter>(path);
  for (const auto& s : sources) {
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
  for (const QString& s : subjects) sources.push_back({table, s, true, s});
  return sources;
}

QList<WorkbookSheetSource> FamilySources(const QStringList& subjects, const QString& suffix) {
  QList<WorkbookSheetSource> sources;
  for (const QString& s : subjects) sources.push_back({s + suffix, s, false, {}});
  return sources;
}

// The save dialog and the overwrite question; empty when the user gave up.
QString AskSavePath(Prompter& prompter, FileChooser& files, const QString& stem,
                    const QString& filter) {
  QString path = files.SaveFile(FilePurpose::Export, kSaveTitle, stem + kExtension, filter);
  if (path.isEmpty()) return {};
  if (QFileInfo(path).suffix().isEmpty()) path += kExtension;
  if (QFileInfo::exists(path)) {
    const Button b = prompter.Ask(
        {path + kOverwrite, Message::Icon::Question, Message::Buttons::YesNo, kWarmTitle, true});
    if (b != Button::Yes) return {};
  }
  return path;
}

void ShowWriteError(Prompter& prompter, const StoreError& e) {
  prompter.Critical(e.text(), kStoreErrorTitle);
}

// Runs a write behind the save dialog: the no-data message when a table is empty, else success.
void SaveAndReport(Prompter& prompter, const QString& path, const std::function<bool()>& write) {
  try {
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
  if (LoadSubjects(store).empty() || !HasRows(store, {table, title, false, {}})) {
    prompter.Inform(kNoData, kTipTitle);
    return;
  }
  const QString path = AskSavePath(prompter, files, title, kFilter);
  if (path.isEmpty()) return;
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

// ---- One-key export.

QString BrowseForFolder(FileChooser& files) {
  return files.Folder(FilePurpose::Export, QStringLiteral("请选择或新建保存导出数据的文件夹。"));
}

QStringList OneKeyStems() {
  return {QStringLiteral("原始数据表"),
          QStringLiteral("总分相关统计表"),
          QStringLiteral("单科校两率一分统计表"),
          QStringLiteral("单科班两率一分统计表"),
          QStringLiteral("单科教师两率一分统计表"),
          QStringLiteral("单科分数排名统计表"),
          QStringLiteral("单科分段人数统计表"),
          QStringLiteral("学科质量分析表"),
          QStringLiteral("学生标准分表"),
          QStringLiteral("进退步分析表"),
          QStringLiteral("上线分析表")};
}

QList<WorkbookSheetSource> LinesSheets(Store& store, bool cutoffs) {
  const QString table = QStringLiteral("Sxfxb");
  QList<WorkbookSheetSource> sources;
  if (!store.TableExists(table)) return {{table, QStringLiteral("上线分析表")}};
  auto rs = store.Query(QStringLiteral("SELECT 档次 FROM Sxfxb GROUP BY 档次 ORDER BY MIN(rowid)"));
  for (int r = 0; r < rs->RecordCount(); ++r) {
    const QString line = rs->At(r, 0).toString();
    sources << WorkbookSheetSource{table, line, false, {}, {}, true, line};
  }
  if (sources.isEmpty()) return {{table, QStringLiteral("上线分析表")}};
  if (cutoffs && store.TableExists(QStringLiteral("Mcdfb")))
    sources << WorkbookSheetSource{
        QStringLiteral("Mcdfb"), QStringLiteral("名次段分布"), false, {}, {}, true};
  return sources;
}

bool WriteLinesWorkbook(Store& store, const QString& path) {
  return WriteSources(store, path, LinesSheets(store, false));
}

QList<WorkbookSheetSource> WorkbookKindSheets(Store& store, int kind) {
  if (kind == 11) return LinesSheets(store, true);
  return WorkbookKindSheets(SubjectNames(LoadSubjects(store)), kind);
}

bool WriteQualityWorkbook(Store& store, const QString& path) {
  return WriteSources(store, path, QualitySources());
}

QList<WorkbookSheetSource> WorkbookKindSheets(const QStringList& subjects, int kind) {
  switch (kind) {
    case 1:
      return {{QStringLiteral("Kmszb"), QStringLiteral("科目设置表"), false, {}},
              {QStringLiteral("Bjxxb"), QStringLiteral("班级信息表"), false, {}},
              {QStringLiteral("Fszb"), QStringLiteral("分数总表"), false, {}}};
    case 2:
      return {{QStringLiteral("Xzfsjfb"), QStringLiteral("校总分生均分表"), false, {}},
              {QStringLiteral("Bzfsjfb"), QStringLiteral("班总分生均表"), false, {}},
              {QStringLiteral("Zfmcb"), QStringLiteral("个人总分排名表"), false, {}},
              {QStringLiteral("Zffdfstjb"), QStringLiteral("班总分分段人数表"), false, {}},
              {QStringLiteral("XZffdfstjb"), QStringLiteral("校总分分段人数表"), false, {}},
              {QStringLiteral("Pllyfb"), QStringLiteral("片两率一分表"), false, {}}};
    case 3:
      return BySubjectSources(subjects, QStringLiteral("Xllyfb"));
    case 4:
      return BySubjectSources(subjects, QStringLiteral("Bllyfb"));
    case 5:
      return BySubjectSources(subjects, QStringLiteral("Jllyfb"));
    case 6:
      return FamilySources(subjects, QStringLiteral("单科排名表"));
    case 7:
      return FamilySources(subjects, QStringLiteral("单科分段人数表"));
    case 8:
      return QualitySources();
    case 9:
      return {{QStringLiteral("Xsbzfb"), QStringLiteral("学生标准分表"), false, {}, {}, true}};
    case 10:
      return {{QStringLiteral("Jtbxsb"), QStringLiteral("学生"), false, {}, {}, true},
              {QStringLiteral("Jtbtjb"), QStringLiteral("统计"), false, {}, {}, true}};
    default:
      return {};
  }
}

KindOutcome ExportWorkbookKind(Store& store, Prompter& prompter, const QString& stem,
                               const QString& folder, int kind) {
  const QString path = QDir(folder).filePath(stem + kExtension);
  if (QFileInfo::exists(path)) {
    const Button b = prompter.Ask(
        {path + kOverwrite, Message::Icon::Question, Message::Buttons::OkCancel, kWarmTitle, true});
    if (b != Button::Ok) return KindOutcome::Skipped;
  }
  try {
    if (!WriteSources(store, path, WorkbookKindSheets(store, kind))) {
      prompter.Inform(stem + QStringLiteral("中没有可导出的数据！\n\n你可能没有进行此项分析统计。"),
                      kTipTitle);
      return KindOutcome::NoData;
    }
  } catch (const StoreError& e) {
    ShowWriteError(prompter, e);
    return KindOutcome::Failed;
  }
  return KindOutcome::Written;
}

std::vector<int> ConfirmWorkbookKinds(Prompter& prompter, const QString& folder) {
  std::vector<int> kinds;
  const QStringList stems = OneKeyStems();
  for (int kind = 1; kind <= stems.size(); ++kind) {
    const QString path = QDir(folder).filePath(stems[kind - 1] + kExtension);
    if (QFileInfo::exists(path) &&
        prompter.Ask({path + kOverwrite, Message::Icon::Question, Message::Buttons::OkCancel,
                      kWarmTitle, true}) != Button::Ok)
      continue;
    kinds.push_back(kind);
  }
  return kinds;
}

namespace {

// The one-key workbooks from the largest (a row per student and subject) to the smallest.
int LargestFirst(int kind) {
  static constexpr int kOrder[] = {6, 10, 9, 2, 1, 11, 8, 4, 7, 5, 3};
  const auto* at = std::find(std::begin(kOrder), std::end(kOrder), kind);
  return int(at - std::begin(kOrder));
}

}  // namespace

PendingWorkbooks::PendingWorkbooks() = default;
PendingWorkbooks::PendingWorkbooks(PendingWorkbooks&&) noexcept = default;
PendingWorkbooks& PendingWorkbooks::operator=(PendingWorkbooks&&) noexcept = default;
PendingWorkbooks::~PendingWorkbooks() = default;

PendingWorkbooks WriteWorkbookKindsAside(Store& store, const QString& folder,
                                         const std::vector<int>& kinds,
                                         const std::function<void(const KindResult&)>& done,
                                         const std::function<bool()>& cancelled) {
  const QStringList stems = OneKeyStems();
  const QString storePath = store.path();
  const QString key = store.key();
  PendingWorkbooks pending;
  pending.folder = folder;
  pending.results.resize(kinds.size());
  pending.files.resize(kinds.size());
  std::mutex report;
  // Set by the first failure or 取消: the other workbooks would be dropped anyway.
  std::atomic<bool> stop{false};
  std::atomic<bool> stoppedByUser{false};
  const std::function<bool()> stopNow = [&] {
    if (stop) return true;
    if (cancelled && cancelled()) {
      stoppedByUser = true;
      stop = true;
    }
    return stop.load();
  };
  // As many workers as processors, each taking the largest workbook left: the ranking workbook,
  // which takes longest, gets a processor of its own from the start instead of a share of one.
  std::vector<size_t> queue(kinds.size());
  for (size_t i = 0; i < queue.size(); ++i) queue[i] = i;
  std::stable_sort(queue.begin(), queue.end(), [&](size_t a, size_t b) {
    return LargestFirst(kinds[a]) < LargestFirst(kinds[b]);
  });
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t q = next++; q < queue.size(); q = next++) {
      const size_t i = queue[q];
      KindResult& r = pending.results[i];
      r.kind = kinds[i];
      try {
        if (stopNow()) throw WriteStopped();
        // A connection of its own: a store connection serves one thread.
        std::unique_ptr<Store> own = Store::Open(storePath, key);
        // Room for the per-student results: each subject's ranking sheet reads them again.
        own->Exec(QStringLiteral("PRAGMA cache_size = -32768"));
        const QString path = QDir(folder).filePath(stems[r.kind - 1] + kExtension);
        pending.files[i] = WriteSourcesAside(*own, path, WorkbookKindSheets(*own, r.kind), stopNow);
        r.outcome = pending.files[i] ? KindOutcome::Written : KindOutcome::NoData;
      } catch (const WriteStopped&) {
        r.outcome = KindOutcome::Dropped;
      } catch (const StoreError& e) {
        r.outcome = KindOutcome::Failed;
        r.error = e.text();
        stop = true;
      } catch (const std::bad_alloc&) {
        r.outcome = KindOutcome::Failed;
        r.error = QStringLiteral("内存不足，") + stems[r.kind - 1] + QStringLiteral("没有导出。");
        stop = true;
      }
      if (done) {
        std::lock_guard<std::mutex> lock(report);
        done(r);
      }
    }
  };
  const size_t workers =
      std::min<size_t>(queue.size(), std::max(1U, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers; ++w) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  pending.cancelled = stoppedByUser || (cancelled && cancelled());
  return pending;
}

void PutWorkbooksInPlace(PendingWorkbooks& pending) {
  bool keep = !pending.cancelled;
  for (const KindResult& r : pending.results) keep = keep && r.outcome != KindOutcome::Failed;
  for (size_t i = 0; i < pending.results.size(); ++i) {
    KindResult& r = pending.results[i];
    if (r.outcome != KindOutcome::Written) continue;
    if (keep) {
      try {
        pending.files[i]->Commit();
      } catch (const StoreError& e) {
        // The ones after it stay out of the folder.
        r.outcome = KindOutcome::Failed;
        r.error = e.text();
        keep = false;
      }
    } else {
      r.outcome = KindOutcome::Dropped;
    }
    pending.files[i].reset();
  }
}

std::vector<KindResult> WriteWorkbookKinds(Store& store, const QString& folder,
                                           const std::vector<int>& kinds,
                                           const std::function<void(const KindResult&)>& done,
                                           const std::function<bool()>& cancelled) {
  PendingWorkbooks pending = WriteWorkbookKindsAside(store, folder, kinds, done, cancelled);
  PutWorkbooksInPlace(pending);
  return pending.results;
}

void ReportWorkbookKinds(Prompter& prompter, const std::vector<KindResult>& results) {
  const QStringList stems = OneKeyStems();
  const bool failed = std::any_of(results.begin(), results.end(), [](const KindResult& r) {
    return r.outcome == KindOutcome::Failed;
  });
  for (const KindResult& r : results) {
    if (r.outcome == KindOutcome::NoData && !failed) {
      prompter.Inform(stems[r.kind - 1] +
                          QStringLiteral("中没有可导出的数据！\n\n你可能没有进行此项分析统计。"),
                      kTipTitle);
    } else if (r.outcome == KindOutcome::Failed) {
      prompter.Critical(r.error, kStoreErrorTitle);
    }
  }
}

namespace {

// The folder of the one-key export, or empty when it stops before.
QString ChooseOneKeyFolder(Store& store, Prompter& prompter, FileChooser& files) {
  if (LoadSubjects(store).empty()) {
    prompter.Inform(QStringLiteral("无任何科目，没有可导出的数据！"), kTipTitle);
    return {};
  }
  if (ResultsStale(store) &&
      !prompter.AskToDestroy(kStaleResultsText + QStringLiteral("。\r\n\r\n"
                                                                "仍要导出现有的分析结果吗？"),
                             kTipTitle, Message::Icon::Warning)) {
    return {};
  }
  const QString folder = BrowseForFolder(files);
  if (folder.isEmpty()) return {};
  if (QDir(folder).isRoot()) {
    prompter.Inform(
        QStringLiteral("不能选择保存在根目录中，你可以选择一个文件夹来保存导出的数据。"),
        QStringLiteral("保存位置提示"));
    return {};
  }
  return folder;
}

void FinishOneKeyExport(Prompter& prompter, Opener& opener, PendingWorkbooks& pending) {
  PutWorkbooksInPlace(pending);
  if (pending.cancelled) {
    prompter.Inform(kCancelledText, kTipTitle);
    return;
  }
  ReportWorkbookKinds(prompter, pending.results);
  for (const KindResult& r : pending.results) {
    if (r.outcome == KindOutcome::Failed) return;
  }
  if (prompter.AskYesNo(QStringLiteral("所有数据导出完成！是否打开所在文件夹查看？"),
                        QStringLiteral("导出结果提示"), Message::Icon::Information)) {
    opener.Open(pending.folder);
  }
}

}  // namespace

void ExportAllTables(Store& store, Prompter& prompter, FileChooser& files, Opener& opener,
                     const OneKeyWriting& write) {
  const QString folder = ChooseOneKeyFolder(store, prompter, files);
  if (folder.isEmpty()) return;
  const std::vector<int> kinds = ConfirmWorkbookKinds(prompter, folder);
  PendingWorkbooks pending =
      write ? write(folder, kinds) : WriteWorkbookKindsAside(store, folder, kinds);
  FinishOneKeyExport(prompter, opener, pending);
}

// ---- Blank entry workbook.

QString AskWorkbookPath(Prompter& prompter, FileChooser& files, const QString& stem) {
  return AskSavePath(prompter, files, stem, kFilter);
}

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
  try {
    WriteBlankWorkbook(store, path);
  } catch (const StoreError& e) {
    ShowWriteError(prompter, e);
    return BlankOutcome::Failed;
  }
  prompter.Ask({QStringLiteral("文件已经成功保存到：") + path + QStringLiteral("！"),
                Message::Icon::None, Message::Buttons::Ok, QStringLiteral("OK!")});
  return BlankOutcome::Written;
}

}  // namespace kv
