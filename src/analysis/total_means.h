#pragma once

#include <QString>

#include "analysis/engine_common.h"

namespace kv {

class Store;

ResultTable SchoolHeadCountsTable(const ExamSnapshot& snap);  // Xcprsb
ResultTable ClassHeadCountsTable(const ExamSnapshot& snap);   // Bcprsb
ResultTable SchoolMeansTable(const ExamSnapshot& snap, const ScoreGroups& g, Basis basis);
ResultTable ClassMeansTable(const ExamSnapshot& snap, const ScoreGroups& g, Basis basis);

// Total-score means: (sum of every subject's scores of the group) / the basis head count,
// rounded half to even to two decimals on the exact quotient, ranked over the whole area
// ("1 + number strictly greater"; an empty mean has no rank). A group in which one subject has
// no score at all has an empty mean. One transaction per call; StoreError on failure.
void SchoolTotalMeans(Store& store, const QString& basis);  // Xcprsb, Xzfsjfb
void ClassTotalMeans(Store& store, const QString& basis);   // Bcprsb, Bzfsjfb

}  // namespace kv
