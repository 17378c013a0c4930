#include "analysis/two_rates.h"

#include "analysis/analysis_engine.h"

namespace kv {

void AnalyseArea(Store& store, const QString& basis) { RunStagesAlone(store, basis, {1}); }
void AnalyseSchools(Store& store, const QString& basis) { RunStagesAlone(store, basis, {2}); }
void AnalyseClasses(Store& store, const QString& basis) { RunStagesAlone(store, basis, {3}); }
void AnalyseTeachers(Store& store, const QString& basis) { RunStagesAlone(store, basis, {4}); }

}  // namespace kv
