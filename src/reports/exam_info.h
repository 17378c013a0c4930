#pragma once

#include <QDate>
#include <QString>

namespace kv {

class Store;

// The exam a report is about, as its title block names it.
struct ExamInfo {
  QString name;           // 考试名称
  QDate date;             // 考试日期
  QString referenceName;  // the earlier exam the 进退步 compares with; empty when none is kept
};

// The one place reports learn the exam's name and date ("本次考试" and today until the exam is
// named), and the reference exam of the 进退步 results when there are any.
ExamInfo CurrentExamInfo(Store& store);

}  // namespace kv
