#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/engine_common.h"

namespace kv {

class Store;

// The three ranks of every student (0 for none) for one value per student; 32 bits hold any rank
// and keep the ranks of a large exam's subjects small while they wait to be written.
struct StudentRanks {
  std::vector<int32_t> cls, school, area;
};
// Ranks of the totals, and of each subject's scores in subject order. Pure: any thread may run
// them while another writes.
StudentRanks TotalRanks(const ExamSnapshot& snap, const ScoreGroups& g);
std::vector<StudentRanks> SubjectRanks(const ExamSnapshot& snap, const ScoreGroups& g);

// Zfmcb: the students with their total and, given `ranks` (TotalRanks), the three ranks and 班主任.
// Drops and re-creates the table; the caller holds the transaction.
void WriteTotalRanking(Store& store, const ExamSnapshot& snap, const StudentRanks* ranks);
// Every subject's ranking from SubjectRanks: Dkmcb and Dkjsb, and a view per subject under its
// table's name. `checkCancelled` is called between the parts.
void WriteSubjectRankings(Store& store, const ExamSnapshot& snap,
                          const std::vector<StudentRanks>& ranks,
                          const std::function<void()>& checkCancelled = {});

// Re-creates Zfmcb as a copy of Fszb (same rows in the same order) with 总分: the sum of the
// student's scores rounded half to even to a whole number, empty when any score is empty.
// Ranks and 班主任 stay empty. One transaction; StoreError on failure.
void BuildTotalScores(Store& store);
// Re-creates Zfmcb with 片名次, 校名次, 班名次 (rank by 总分 over the area, the school, the
// class) and 班主任. An empty 总分 has no rank and never counts against others.
void RankTotalScores(Store& store);
// Re-creates every subject's ranking table from Fszb (same rows and order) with its three ranks
// by the subject's score and the class's teacher of the subject.
void RankSubjects(Store& store);

}  // namespace kv
