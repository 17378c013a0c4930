// Times the parts of the comparison with a reference exam on a store that holds the current exam
// and an archive: reading both snapshots, computing both tables, writing them (rolled back).
// Usage: compare_exams STORE REFERENCE_NAME [RUNS]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>

#include "history/exam_archive.h"
#include "store/schema.h"
#include "store/store.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) {
    QTextStream(stderr) << "usage: compare_exams STORE REFERENCE_NAME [RUNS]\n";
    return 2;
  }
  auto store = kv::OpenWorkingStore(args[1], QStringLiteral("vorbintu"));
  const auto reference = kv::FindArchive(*store, args[2]);
  if (!reference) return 1;
  const int runs = args.value(3, QStringLiteral("3")).toInt();
  qint64 best[4] = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
  size_t rows = 0;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    const kv::ExamSnapshot current = kv::ReadExamSnapshot(*store);
    const qint64 readCurrent = t.restart();
    const kv::ExamSnapshot before =
        kv::ReadExamSnapshot(*store, kv::SnapshotSource::Archived(reference->id));
    const qint64 readArchive = t.restart();
    const kv::ProgressResult result = kv::ComputeProgress(current, before, kv::MatchBy::ExamNumber);
    const qint64 compare = t.restart();
    {
      kv::Transaction tx(*store);
      kv::WriteProgressTables(*store, current, result);
    }
    const qint64 write = t.restart();
    rows = result.matched.size() * result.columns.size();
    const qint64 now[4] = {readCurrent, readArchive, compare, write};
    for (int k = 0; k < 4; ++k) best[k] = std::min(best[k], now[k]);
  }
  QTextStream(stdout) << "read current " << best[0] << " ms, read archive " << best[1]
                      << " ms, compare " << best[2] << " ms, write " << best[3] << " ms (" << rows
                      << " student rows)\n";
  return 0;
}
