#pragma once

#include <QVariantList>
#include <vector>

#include "analysis/quality.h"

namespace kv {

class Store;

// The exam as the quality analysis sees it: subjects, classes of Bjxxb, and the students of
// Fszb whose class is in Bjxxb, in stored order, with their 学校, 班级, 考号, 姓名.
struct QualityExam {
  quality::Exam exam;
  std::vector<QVariantList> names;  // per student: 学校, 班级, 考号, 姓名
};
QualityExam ReadQualityExam(Store& store);

// Rebuilds Kmzlfxb and Xsbzfb from the exam and the stored coefficients, in one transaction.
void AnalyseQuality(Store& store);

}  // namespace kv
