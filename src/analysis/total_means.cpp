#include "analysis/total_means.h"

#include "analysis/analysis_engine.h"

namespace kv {

void SchoolTotalMeans(Store& store, const QString& basis) { RunStagesAlone(store, basis, {5}); }
void ClassTotalMeans(Store& store, const QString& basis) { RunStagesAlone(store, basis, {6}); }

}  // namespace kv
