// The one-key export: every workbook of the results into one folder, all or nothing.
#include "excel/one_key_export.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "excel/excel_error.h"
#include "excel/export_parts.h"
#include "excel/exports.h"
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

using namespace export_parts;

QString BrowseForFolder(FileChooser& files) {
  return files.Folder(FilePurpose::Export, QStringLiteral("请选择或新建保存导出数据的文件夹。"));
}

// The position in this list is the kind number minus one, so kind 3 is stems[2].
// ConfirmWorkbookKinds numbers kinds by this list's size.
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

// Produces one sheet per distinct 档次, in first-stored order thanks to ORDER BY MIN(rowid), each
// filtered to that 档次. A missing table or one without rows yields a single unfiltered sheet named
// 上线分析表.
QList<WorkbookSheetSource> LinesSheets(Store& store, bool cutoffs) {
  const QString table = QStringLiteral("Sxfxb");
  QList<WorkbookSheetSource> sources;
  if (!store.TableExists(table)) return {{table, QStringLiteral("上线分析表")}};
  auto rs = store.Query(QStringLiteral("SELECT 档次 FROM Sxfxb GROUP BY 档次 ORDER BY MIN(rowid)"));
  for (int r = 0; r < rs->RecordCount(); ++r) {
    const QString line = rs->At(r, 0).toString();
    // Not by subject, with no subject or scope and the header frozen; the 档次 is both the sheet
    // name and the row filter.
    sources << WorkbookSheetSource{table, line, false, {}, {}, true, line};
  }
  if (sources.isEmpty()) return {{table, QStringLiteral("上线分析表")}};
  // The 名次段 sheet is added only when asked for and only when its table exists; WriteLinesWorkbook
  // passes false.
  if (cutoffs && store.TableExists(QStringLiteral("Mcdfb")))
    sources << WorkbookSheetSource{
        QStringLiteral("Mcdfb"), QStringLiteral("名次段分布"), false, {}, {}, true};
  return sources;
}

bool WriteLinesWorkbook(Store& store, const QString& path) {
  return WriteSources(store, path, LinesSheets(store, false));
}

QList<WorkbookSheetSource> WorkbookKindSheets(Store& store, int kind) {
  // Kind 11 reads its sheets from the store; every other kind depends only on the subject names.
  if (kind == 11) return LinesSheets(store, true);
  return WorkbookKindSheets(SubjectNames(LoadSubjects(store)), kind);
}

bool WriteQualityWorkbook(Store& store, const QString& path) {
  return WriteSources(store, path, QualitySources());
}

// Each case matches OneKeyStems: kind 3 is 单科校两率一分统计表, one Xllyfb sheet per subject. Kinds outside
// 1 to 10 get no sheets.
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

// A declined overwrite returns Skipped before anything is written. WriteSources returning false
// becomes NoData with a message, and a StoreError becomes Failed after being shown. Any other
// exception reaches the caller.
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
  // Kinds whose existing file the user declines to replace are left out. The rest come back in
  // ascending order.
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
  // Returns the kind's position in kOrder. A kind not listed gets the array size, 11, and sorts
  // after all listed kinds.
  static constexpr int kOrder[] = {6, 10, 9, 2, 1, 11, 8, 4, 7, 5, 3};
  const auto* at = std::find(std::begin(kOrder), std::end(kOrder), kind);
  return int(at - std::begin(kOrder));
}

}  // namespace

// Defined here rather than in the header because the unique_ptr<WorkbookWriter> members need the
// complete type to be moved and destroyed.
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
  // Both vectors are indexed by position in `kinds`, not by queue order, so the results stay in
  // the order asked.
  pending.results.resize(kinds.size());
  pending.files.resize(kinds.size());
  // Serialises the `done` calls that arrive from several workers.
  std::mutex report;
  // Set by the first failure or 取消: the other workbooks would be dropped anyway.
  std::atomic<bool> stop{false};
  std::atomic<bool> stoppedByUser{false};
  // Shared by every worker and passed into WriteSourcesAside. Once stop is set it stays set.
  // stoppedByUser tells a cancel apart from a failure.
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
  // For example, kinds {1, 6, 3} give the queue order index 1 (kind 6), index 0 (kind 1), index 2
  // (kind 3).
  std::stable_sort(queue.begin(), queue.end(), [&](size_t a, size_t b) {
    return LargestFirst(kinds[a]) < LargestFirst(kinds[b]);
  });
  std::atomic<size_t> next{0};
  const auto work = [&] {
    // The atomic post-increment gives each worker a distinct queue slot; a worker leaves once the
    // counter passes the end.
    for (size_t q = next++; q < queue.size(); q = next++) {
      const size_t i = queue[q];
      KindResult& r = pending.results[i];
      r.kind = kinds[i];
      try {
        // Checked before opening a connection, so workbooks not yet started when the export stops
        // become Dropped without touching the store.
        if (stopNow()) throw WriteStopped();
        // A connection of its own: a store connection serves one thread.
        std::unique_ptr<Store> own = Store::Open(storePath, key);
        // Room for the per-student results: each subject's ranking sheet reads them again.
        own->Exec(QStringLiteral("PRAGMA cache_size = -32768"));
        const QString path = QDir(folder).filePath(stems[r.kind - 1] + kExtension);
        pending.files[i] = WriteSourcesAside(*own, path, WorkbookKindSheets(*own, r.kind), stopNow);
        // A null writer means the sheets held no rows.
        r.outcome = pending.files[i] ? KindOutcome::Written : KindOutcome::NoData;
      } catch (const WriteStopped&) {
        r.outcome = KindOutcome::Dropped;
      } catch (const StoreError& e) {
        r.outcome = KindOutcome::Failed;
        r.error = e.text();
        // A store failure stops the remaining workbooks through stopNow.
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
  // At most one thread per kind and at least one per the hardware count: 11 kinds on 4 processors
  // give 4 threads, and an empty `kinds` gives none.
  const size_t workers =
      std::min<size_t>(queue.size(), std::max(1U, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers; ++w) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  // Asked once more after the join, so a cancel that arrives after the last workbook still counts.
  pending.cancelled = stoppedByUser || (cancelled && cancelled());
  return pending;
}

void PutWorkbooksInPlace(PendingWorkbooks& pending, FileOps& ops) {
  // Any Failed result or a cancel drops everything; NoData, Skipped and Dropped alone do not
  // block.
  bool keep = !pending.cancelled;
  for (const KindResult& r : pending.results) keep = keep && r.outcome != KindOutcome::Failed;
  std::vector<WorkbookWriter*> writers;
  // CommitTogether reports the blocking writer by its position in `writers`; this maps that
  // position back to a result.
  std::vector<size_t> written;  // result index of each writer
  for (size_t i = 0; i < pending.results.size(); ++i) {
    if (pending.results[i].outcome != KindOutcome::Written) continue;
    writers.push_back(pending.files[i].get());
    written.push_back(i);
  }
  QString failure;
  size_t blocked = 0;
  if (keep && !writers.empty()) {
    try {
      WorkbookWriter::CommitTogether(writers, ops, &blocked);
    } catch (const StoreError& e) {
      failure = e.text();
    }
  }
  // Every Written writer is released here. Those that were committed are in place; the rest lose
  // their temporary files when destroyed.
  for (size_t i = 0; i < pending.results.size(); ++i) {
    KindResult& r = pending.results[i];
    if (r.outcome != KindOutcome::Written) continue;
    if (!keep) {
      r.outcome = KindOutcome::Dropped;
    } else if (!failure.isEmpty()) {
      // The folder holds the old set: the one message names the file that blocked it.
      const bool blocker = blocked < written.size() && written[blocked] == i;
      r.outcome = blocker ? KindOutcome::Failed : KindOutcome::Dropped;
      if (blocker) r.error = failure;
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
  // When any kind failed, the no-data notices are suppressed and only the failures are shown, in
  // result order.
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
  // The checks run in order (subjects, stale results, folder, root), and each one can end the
  // export before any file is touched.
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
  // Put in place or dropped first, so after 取消 the temporary files are gone before the message
  // appears.
  PutWorkbooksInPlace(pending);
  if (pending.cancelled) {
    prompter.Inform(kCancelledText, kTipTitle);
    return;
  }
  ReportWorkbookKinds(prompter, pending.results);
  for (const KindResult& r : pending.results) {
    // No offer to open the folder after a failure, since it still holds the old set.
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
  // Without a `write` hook, the workbooks are written on the calling thread with no progress
  // reports and no way to cancel.
  PendingWorkbooks pending =
      write ? write(folder, kinds) : WriteWorkbookKindsAside(store, folder, kinds);
  FinishOneKeyExport(prompter, opener, pending);
}

}  // namespace kv
