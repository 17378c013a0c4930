/*
 * Maps report kinds to their command text, caption and subfolder, and plans the jobs for chosen
 * kinds and schools, each with a sanitised, unique relative path. WriteReports runs a bounded
 * producer–consumer pipeline. The calling thread builds each document and queues it, and a pool of
 * worker threads renders and writes the PDFs. The queue, done count, finished-file list, stop flag
 * and first failure are all shared under one mutex and condition variable. Progress callbacks run
 * only on the calling thread. After any failure no new documents are started, and the first error
 * is rethrown once all workers have joined.
 */
#include "reports/report_batch.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "reports/report_renderer.h"

namespace kv {
namespace {

// One row per kind: its command-line word, caption and subfolder. An empty folder puts the file
// directly in the chosen folder.
struct KindName {
  ReportKind kind;
  const char* name;
  const char* caption;
  const char* folder;
};

const KindName kKinds[] = {
    {ReportKind::Area, "area", "全片报告", ""},
    {ReportKind::School, "school", "学校报告", "学校"},
    {ReportKind::Class, "class", "班级报告", "班级"},
    {ReportKind::Teacher, "teacher", "教师报告", "教师"},
    {ReportKind::Cards, "cards", "学生成绩单", "成绩单"},
};

// A linear search of the five entries; a kind not in the table falls back to the first (Area)
// entry.
const KindName& Of(ReportKind kind) {
  for (const KindName& k : kKinds) {
    if (k.kind == kind) return k;
  }
  return kKinds[0];
}

// The parts are joined with '-' before sanitising, so a '/' inside a school name becomes '_'
// instead of a subfolder. For example, Class with {"一中", "三班"} gives "班级/一中-三班.pdf".
QString PathIn(ReportKind kind, const QStringList& parts) {
  const QString file = SafeFileName(parts.join(QLatin1Char('-'))) + QStringLiteral(".pdf");
  const QString folder = QString::fromUtf8(Of(kind).folder);
  return folder.isEmpty() ? file : folder + QLatin1Char('/') + file;
}

}  // namespace

// Matches exactly and case-sensitively against the command words.
std::optional<ReportKind> ParseReportKind(const QString& text) {
  for (const KindName& k : kKinds) {
    if (text == QLatin1String(k.name)) return k.kind;
  }
  return std::nullopt;
}

QString ReportKindName(ReportKind kind) { return QLatin1String(Of(kind).name); }
QString ReportKindCaption(ReportKind kind) { return QString::fromUtf8(Of(kind).caption); }

QList<ReportKind> AllReportKinds() {
  QList<ReportKind> kinds;
  for (const KindName& k : kKinds) kinds << k.kind;
  return kinds;
}

// For example, "a/b:c" becomes "a_b_c" and " .x. " becomes "x".
QString SafeFileName(const QString& name) {
  QString out;
  for (QChar c : name) {
    // Each refused character is replaced one for one, so names that differ only in refused
    // characters collide; PlanReports numbers those.
    const bool refused =
        c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c);
    out += refused ? QLatin1Char('_') : c;
  }
  // Windows drops trailing dots and blanks; a leading dot hides the file.
  while (!out.isEmpty() && (out.front() == QLatin1Char('.') || out.front().isSpace()))
    out.remove(0, 1);
  while (!out.isEmpty() && (out.back() == QLatin1Char('.') || out.back().isSpace())) out.chop(1);
  while (out.toUtf8().size() > 180) out.chop(1);
  // A name made only of dots or blanks, such as "...", ends up as "_".
  if (out.isEmpty()) out = QStringLiteral("_");
  return out;
}

std::vector<ReportJob> PlanReports(const ReportSource& source, const QList<ReportKind>& kinds,
                                   const QStringList& schools) {
  // Every named school is checked before any job is planned, so an unknown school yields no
  // partial plan.
  for (const QString& s : schools) {
    if (!source.HasSchool(s)) throw ReportError(QStringLiteral("学校“%1”不存在。").arg(s));
  }
  const QStringList chosen = schools.isEmpty() ? source.schools : schools;
  std::vector<ReportJob> jobs;
  // The area report is planned only when no school filter is given.
  if (kinds.contains(ReportKind::Area) && schools.isEmpty()) {
    jobs.push_back({ReportKind::Area, {}, {}, {}, {}, QStringLiteral("全片报告.pdf")});
  }
  // Jobs are kind-major, then school, so files are written in the order the header lists.
  for (ReportKind kind :
       {ReportKind::School, ReportKind::Class, ReportKind::Teacher, ReportKind::Cards}) {
    if (!kinds.contains(kind)) continue;
    for (const QString& school : chosen) {
      if (kind == ReportKind::School) {
        jobs.push_back({kind, school, {}, {}, {}, PathIn(kind, {school})});
        continue;
      }
      // One job per school, subject and distinct teacher from teachersOf; a subject with no
      // teacher gets no job.
      if (kind == ReportKind::Teacher) {
        for (const Subject& subject : source.subjects) {
          for (const QString& teacher : source.teachersOf.value(ClassKey(school, subject.name))) {
            jobs.push_back({kind,
                            school,
                            {},
                            subject.name,
                            teacher,
                            PathIn(kind, {school, subject.name, teacher})});
          }
        }
        continue;
      }
      // An unknown school yields an empty class list and so no jobs.
      for (const QString& cls : source.classes.value(school)) {
        jobs.push_back({kind, school, cls, {}, {}, PathIn(kind, {school, cls})});
      }
    }
  }
  // Two scopes whose names differ only in refused characters would share a file: number them.
  QHash<QString, int> seen;
  // Compared in lower case, so paths that differ only in letter case count as one. The second
  // "学校/一中.pdf" becomes "学校/一中（2）.pdf", and the third gets "（3）".
  for (ReportJob& job : jobs) {
    const int n = seen[job.relativePath.toLower()]++;
    if (n > 0) {
      // Removes ".pdf" before the number is inserted.
      job.relativePath.chop(4);
      job.relativePath += QStringLiteral("（%1）.pdf").arg(n + 1);
    }
  }
  return jobs;
}

// Only Area, School and Teacher use the chart recorder, and only Cards uses showRanks.
ReportDocument BuildReport(const ReportSource& source, const ReportJob& job,
                           const ChartRecorder& charts, bool showRanks) {
  switch (job.kind) {
    case ReportKind::Area:
      return AreaReport(source, charts);
    case ReportKind::School:
      return SchoolReport(source, job.school, charts);
    case ReportKind::Class:
      return ClassReport(source, job.school, job.cls);
    case ReportKind::Teacher:
      return TeacherReport(source, job.school, job.subject, job.teacher, charts);
    case ReportKind::Cards:
      return ReportCards(source, job.school, job.cls, showRanks);
  }
  // Reached only for a value outside the listed kinds, which yields an empty document.
  return {};
}

void WriteReport(const ReportDocument& document, const QString& path, const QString& storePath,
                 FileOps& ops) {
  // The store check runs only when a store path is given. The PDF is rendered fully in memory and
  // then written through AtomicFile, so the file appears only on Commit.
  if (!storePath.isEmpty()) RefuseStoreFiles(storePath, path);
  const QByteArray bytes = RenderReportPdf(document);
  AtomicFile file(path, ops);
  file.Write(bytes);
  file.Commit();
}

BatchResult WriteReports(const ReportSource& source, const std::vector<ReportJob>& jobs,
                         const BatchOptions& options, const ChartRecorder& charts, FileOps& ops) {
  ReportFontFamily();  // settled here, on the calling thread, before the workers use it
  BatchResult result;
  const QDir root(options.folder);
  if (!root.exists()) {
    throw ReportError(QStringLiteral("文件夹“%1”不存在。").arg(options.folder));
  }

  // One finished document waiting to be written, with its absolute path.
  struct Item {
    ReportDocument document;
    QString path;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Item> queue;
  bool finished = false;  // no more items will come
  std::exception_ptr failure;
  int done = 0;
  std::deque<QString> doneFiles;  // finished files not yet reported to the caller
  const int threads = std::max(1, QThread::idealThreadCount());
  // The queue is capped at two documents per thread; with 8 threads, at most 16 built documents
  // wait in memory.
  const size_t limit = size_t(threads) * 2;  // documents waiting, so memory stays small

  // Waits for an item or for finished. A worker returns only when the queue is empty, so after a
  // normal end, or a failure on the calling thread, the items already queued are still written.
  auto worker = [&] {
    for (;;) {
      Item item;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !queue.empty() || finished; });
        if (queue.empty()) return;
        item = std::move(queue.front());
        queue.pop_front();
      }
      // Wakes the producer if it is blocked on a full queue.
      changed.notify_all();
      try {
        WriteReport(item.document, item.path, options.storePath, ops);
        std::lock_guard lock(mutex);
        ++done;
        doneFiles.push_back(item.path);
      } catch (...) {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
        finished = true;
        queue.clear();
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i) pool.emplace_back(worker);

  const int total = int(jobs.size());
  // Swaps out the finished paths under the lock and calls progress outside it, on the calling
  // thread. Every file in one swap reports the same count: done at swap time plus skipped.
  auto report = [&] {
    std::deque<QString> files;
    int count = 0;
    {
      std::lock_guard lock(mutex);
      files.swap(doneFiles);
      count = done;
    }
    for (const QString& f : files) {
      if (options.progress) options.progress(count + result.skipped, total, f);
    }
  };

  try {
    for (const ReportJob& job : jobs) {
      // Run before each job, so progress keeps flowing while documents are still being produced.
      report();
      if (options.cancelled && options.cancelled()) {
        result.cancelled = true;
        break;
      }
      {
        std::lock_guard lock(mutex);
        // Stops building new documents once a worker has failed.
        if (failure) break;
      }
      const QString path = root.filePath(job.relativePath);
      // A throw here leaves the loop for the catch below, which records it as the failure.
      RefuseStoreFiles(options.storePath, path);
      // Existing files are skipped unless force is set. They count toward progress immediately,
      // without a worker.
      if (QFileInfo::exists(path) && !options.force) {
        ++result.skipped;
        if (options.progress) options.progress(done + result.skipped, total, path);
        continue;
      }
      if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        throw ReportError(
            QStringLiteral("无法创建文件夹“%1”。").arg(QFileInfo(path).absolutePath()));
      }
      // Built on the calling thread, which also draws the charts, before the queue lock is taken.
      Item item{BuildReport(source, job, charts, options.showRanks), path};
      std::unique_lock lock(mutex);
      // Blocks while the queue is full, and stops if a worker failure set finished in the
      // meantime.
      changed.wait(lock, [&] { return queue.size() < limit || finished; });
      if (finished) break;
      queue.push_back(std::move(item));
      lock.unlock();
      changed.notify_all();
    }
  } catch (...) {
    std::lock_guard lock(mutex);
    if (!failure) failure = std::current_exception();
  }
  {
    std::lock_guard lock(mutex);
    // A cancel drops what has not started; the files being written are finished.
    if (result.cancelled) queue.clear();
    // Lets idle workers exit once the queue is drained.
    finished = true;
  }
  changed.notify_all();
  // All workers are joined before returning or rethrowing, so no write is still running when the
  // caller resumes.
  for (std::thread& t : pool) t.join();
  // Reports the files that finished after the last report inside the loop.
  report();
  result.written = done;
  if (failure) std::rethrow_exception(failure);
  return result;
}

}  // namespace kv
