#pragma once

#include "analysis/exam_snapshot.h"
#include "analysis/quality.h"

namespace kv {

class Store;

// The exam as the quality analysis sees it: the students whose 学校 and 班级 are a class of Bjxxb,
// in stored order; `students` gives each one's index in the snapshot.
struct QualityExam {
  quality::Exam exam;
  std::vector<size_t> students;
};
QualityExam QualityExamOf(const ExamSnapshot& snap);

// The figures of Kmzlfxb and Xsbzfb, from the snapshot alone: any thread may compute them.
struct QualityResults {
  std::vector<quality::Row> rows;
  std::vector<size_t> students;          // the snapshot index of each student with values
  quality::StandardScoreColumns values;  // of those students, in the same order
};
QualityResults ComputeQuality(const ExamSnapshot& snap, const quality::Coefficients& coefficients);

// Rebuilds Kmzlfxb and Xsbzfb from computed figures, or from the snapshot and the stored
// coefficients. The caller holds the transaction.
void WriteQuality(Store& store, const ExamSnapshot& snap, const QualityResults& results);
void WriteQuality(Store& store, const ExamSnapshot& snap);
// Reads the snapshot and rebuilds the two tables in one transaction.
void AnalyseQuality(Store& store);

}  // namespace kv
