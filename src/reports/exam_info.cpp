#include "reports/exam_info.h"

#include "history/exam_archive.h"
#include "store/store.h"

namespace kv {

ExamInfo CurrentExamInfo(Store& store) {
  const ExamTitle title = CurrentExamTitle(store);
  ExamInfo info;
  info.name = title.name;
  info.date = title.date;
  // The reference is named only while the comparison it made is among the results.
  if (store.TableExists(QStringLiteral("Jtbtjb")))
    info.referenceName = LoadProgressSettings(store).reference;
  return info;
}

}  // namespace kv
