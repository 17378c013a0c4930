#pragma once

#include <QByteArray>
#include <QString>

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

// The head count the last analysis divided by ("学生基数", "参评人数" or "参考人数"), kept
// beside the milestones so that printed results can say it; empty before the first record.
void RecordAnalysisBasis(Store& store, const QString& basis);
QString RecordedAnalysisBasis(Store& store);

}  // namespace kv
