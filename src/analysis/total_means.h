#pragma once

#include <QString>

namespace kv {

class Store;

// Total-score means: (sum of every subject's scores of the group) / the basis head count,
// rounded half to even to two decimals on the exact quotient, ranked over the whole area
// ("1 + number strictly greater"; an empty mean has no rank). A group in which one subject has
// no score at all has an empty mean. One transaction per call; StoreError on failure.
void SchoolTotalMeans(Store& store, const QString& basis);  // Xcprsb, Xzfsjfb
void ClassTotalMeans(Store& store, const QString& basis);   // Bcprsb, Bzfsjfb

}  // namespace kv
