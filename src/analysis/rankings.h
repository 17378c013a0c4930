#pragma once

namespace kv {

class Store;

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
