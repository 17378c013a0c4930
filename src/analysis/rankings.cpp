#include "analysis/rankings.h"

#include "analysis/analysis_engine.h"
#include "store/store.h"

namespace kv {

void BuildTotalScores(Store& store) {
  const ExamSnapshot snap = ReadExamSnapshot(store);
  Transaction tx(store);
  WriteTotalRanking(store, snap, nullptr);
  tx.Commit();
}

// The basis plays no part in the ranks.
void RankTotalScores(Store& store) { RunStagesAlone(store, QStringLiteral("参评人数"), {9}); }
void RankSubjects(Store& store) { RunStagesAlone(store, QStringLiteral("参评人数"), {10}); }

}  // namespace kv
