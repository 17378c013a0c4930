#pragma once

#include <QByteArray>

namespace kv {

class Store;

// Steps whose result holds only as long as the exam data (subjects, classes, scores) stays the
// same. Recording a step keeps a digest of that data; the step counts as done while the data
// still has that digest, so any later edit, import or subject commit undoes it.
enum class Milestone { HeadCountsChecked, Analysed };

// SHA-256 over Kmszb, Bjxxb and Fszb in stored order; missing tables count as empty.
QByteArray ExamDigest(Store& store);
void RecordMilestone(Store& store, Milestone milestone);
bool MilestoneHolds(Store& store, Milestone milestone);

}  // namespace kv
