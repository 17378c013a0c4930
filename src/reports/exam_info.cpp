#include "reports/exam_info.h"

namespace kv {

ExamInfo CurrentExamInfo(Store& /*store*/) {
  ExamInfo info;
  info.name = QStringLiteral("本次考试");
  info.date = QDate::currentDate();
  return info;
}

}  // namespace kv
