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

// True when analysis results are stored but were computed before the last change of subjects,
// classes or scores (or when their age cannot be told): whoever shows or writes them warns.
// False when there are no results yet or they match the data as it is now.
bool ResultsStale(Store& store);

// The basis the last analysis divided by ("学生基数", "参评人数" or "参考人数"), recorded with
// its results; empty when no analysis recorded one.
void RecordAnalysisBasis(Store& store, const QString& basis);
QString RecordedAnalysisBasis(Store& store);
inline const QString kStaleResultsText = QStringLiteral("分析结果早于最近一次数据改动，请重新分析");

}  // namespace kv
