#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "reports/report_content.h"
#include "store/file_ops.h"

namespace kv {

enum class ReportKind { Area, School, Class, Teacher, Cards };

// "area", "school", "class", "teacher", "cards" and back; nullopt for any other text.
std::optional<ReportKind> ParseReportKind(const QString& text);
QString ReportKindName(ReportKind kind);
// "全片报告", "学校报告", "班级报告", "教师报告", "学生成绩单".
QString ReportKindCaption(ReportKind kind);
QList<ReportKind> AllReportKinds();

// `name` as one file name on any file system: path separators, characters that some systems
// refuse (\ / : * ? " < > |) and control characters become "_", leading and trailing dots and
// blanks go, and it is cut to at most 180 bytes of UTF-8. Never empty, never "." or "..".
QString SafeFileName(const QString& name);

// One report to write: its kind and scope, and its path below the chosen folder
// ("学校/一中.pdf").
struct ReportJob {
  ReportKind kind = ReportKind::Area;
  QString school, cls, subject, teacher;
  QString relativePath;
};

// The reports of `kinds` for `schools` (empty: every school), in the order they are written:
// 全片报告.pdf, 学校/S.pdf, 班级/S-C.pdf, 教师/S-K-T.pdf, 成绩单/S-C.pdf. Throws ReportError
// naming a school that does not exist.
std::vector<ReportJob> PlanReports(const ReportSource& source, const QList<ReportKind>& kinds,
                                   const QStringList& schools = {});

// The document of one job.
ReportDocument BuildReport(const ReportSource& source, const ReportJob& job,
                           const ChartRecorder& charts, bool showRanks = true);

struct BatchOptions {
  QString folder;
  QString storePath;      // the store's own files are never written
  bool force = false;     // replace files that exist; otherwise they are left and skipped
  bool showRanks = true;  // report cards: ranks, or 等级 when false
  // Called on the calling thread after each file: files done so far, total, the file.
  std::function<void(int done, int total, const QString& path)> progress;
  std::function<bool()> cancelled;
};

struct BatchResult {
  int written = 0;
  int skipped = 0;  // existed and were left as they were
  bool cancelled = false;
};

// Writes the reports of `jobs` below `options.folder`. Documents are built on the calling thread
// (which draws the charts) and laid out and written on as many threads as the machine has
// processors. Each file appears complete or not at all; on cancel the files already finished
// stay. The first failure stops the batch and is thrown (StoreError naming the file) after the
// running files are finished.
BatchResult WriteReports(const ReportSource& source, const std::vector<ReportJob>& jobs,
                         const BatchOptions& options, const ChartRecorder& charts,
                         FileOps& ops = SystemFileOps());

// Writes one report to `path` (atomically; the store's own files refused).
void WriteReport(const ReportDocument& document, const QString& path, const QString& storePath,
                 FileOps& ops = SystemFileOps());

}  // namespace kv
