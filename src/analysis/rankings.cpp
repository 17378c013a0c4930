// Ranks of the students by total and by each subject (class, school, area), and their tables.
#include "analysis/rankings.h"

#include <map>

#include "analysis/analysis_engine.h"
#include "store/store.h"

namespace kv {

namespace {

// Dense ids of the students' schools (a null school is one scope, as in a grouping).
std::vector<int> SchoolScopes(const ExamSnapshot& snap, int* count) {
  // Ids are given in first-seen order, because ids.size() is taken before the insert and emplace
  // keeps an existing entry. Schools [7,3,7,0] give scopes [0,1,0,2] and a count of 3.
  std::map<int, int> ids;
  std::vector<int> scopes;
  scopes.reserve(snap.students.size());
  for (int s : snap.students.school) {
    const auto [it, added] = ids.emplace(s, int(ids.size()));
    scopes.push_back(it->second);
  }
  *count = int(ids.size());
  return scopes;
}

StudentRanks RankStudents(const ExamSnapshot& snap, const ScoreGroups& g,
                          const std::vector<qint64>& value) {
  int schools = 0;
  const std::vector<int> schoolScopes = SchoolScopes(snap, &schools);
  // The ranks are narrowed to 32 bits to keep memory small while many subjects' ranks wait to be
  // written.
  auto narrow = [](const std::vector<qint64>& ranks) {
    return std::vector<int32_t>(ranks.begin(), ranks.end());
  };
  // Class ranks are partitioned by each student's group in g.of, school ranks by the dense school
  // ids, and area ranks use one partition for everyone.
  return {narrow(CompetitionRanks(value, g.of, int(g.school.size()))),
          narrow(CompetitionRanks(value, schoolScopes, schools)),
          narrow(CompetitionRanks(value, {}, 1))};
}

}  // namespace

StudentRanks TotalRanks(const ExamSnapshot& snap, const ScoreGroups& g) {
  return RankStudents(snap, g, StudentTotals(snap));
}

std::vector<StudentRanks> SubjectRanks(const ExamSnapshot& snap, const ScoreGroups& g) {
  const SnapshotStudents& st = snap.students;
  std::vector<StudentRanks> ranks(snap.subjects.size());
  std::vector<qint64> values(st.size());
  for (size_t j = 0; j < ranks.size(); ++j) {
    const std::vector<int32_t>& tenths = st.tenths[j];
    // A missing score becomes kNoValue so that it neither gets a rank nor counts against others.
    for (size_t s = 0; s < st.size(); ++s) values[s] = tenths[s] == kNoScore ? kNoValue : tenths[s];
    ranks[j] = RankStudents(snap, g, values);
  }
  return ranks;
}

void WriteTotalRanking(Store& store, const ExamSnapshot& snap, const StudentRanks* ranks) {
  QStringList subjects;
  for (const SnapshotSubject& s : snap.subjects) subjects << s.name;
  const TableDef def = ZfmcbDef(subjects);
  CreateResultTable(store, def);
  const std::vector<qint64> totals = StudentTotals(snap);
  const bool ranked = ranks != nullptr;
  std::vector<int> classRow;
  // The class rows are only needed for 班主任, which is written only when ranks are given.
  if (ranked) classRow = ClassRowOfStudents(snap);
  const SnapshotStudents& st = snap.students;
  const TextPool& t = snap.texts;
  const int k = int(subjects.size());
  Statement ins(store, InsertSql(def));
  for (size_t s = 0; s < st.size(); ++s) {
    BindStudent(ins, snap, s);
    for (int j = 0; j < k; ++j) BindTenths(ins, 5 + j, st.tenths[size_t(j)][s]);
    // A kNoValue total is stored as NULL.
    if (totals[s] == kNoValue)
      ins.BindNull(5 + k);
    else
      ins.BindInt(5 + k, totals[s]);
    if (ranked) {
      BindRank(ins, 6 + k, ranks->cls[s]);
      BindRank(ins, 7 + k, ranks->school[s]);
      BindRank(ins, 8 + k, ranks->area[s]);
      // A student without a class row passes text id 0 for 班主任.
      BindText(ins, 9 + k, t, classRow[s] >= 0 ? snap.classes[size_t(classRow[s])].head : 0);
    } else {
      // Without ranks, parameters 6+k to 9+k (three ranks and 班主任) are all bound to NULL.
      for (int c = 6; c <= 9; ++c) ins.BindNull(c + k);
    }
    ins.Run();
  }
}

void WriteSubjectRankings(Store& store, const ExamSnapshot& snap,
                          const std::vector<StudentRanks>& ranks,
                          const std::function<void()>& checkCancelled) {
  QStringList subjects;
  for (const SnapshotSubject& s : snap.subjects) subjects << s.name;
  KeepStaleRankingViews(store, subjects);
  const TableDef def = DkmcbDef(subjects);
  CreateResultTable(store, def);
  const TableDef teachers = DkjsbDef(subjects);
  CreateResultTable(store, teachers);
  for (const QString& s : subjects) {
    // Each subject's own ranking table is dropped and a view of the same name is created in its
    // place.
    store.DropTableIfExists(SubjectRankingTable(s));
    store.Exec(SubjectRankingViewSql(s));
  }

  const SnapshotStudents& st = snap.students;
  const TextPool& t = snap.texts;
  const size_t k = subjects.size();
  // This is the first cancellation point: after the schema is in place and before any rows are
  // inserted.
  if (checkCancelled) checkCancelled();

  {
    Statement ins(store, InsertSql(teachers));
    for (size_t c = 0; c < snap.classes.size(); ++c) {
      // Each Dkjsb row is numbered by class index plus one, the same 1-based number bound into
      // Dkmcb parameter 5.
      ins.BindInt(1, qint64(c) + 1);
      for (size_t j = 0; j < k; ++j) BindText(ins, int(2 + j), t, snap.classes[c].teachers[j]);
      ins.Run();
    }
  }
  const std::vector<int> classRow = ClassRowOfStudents(snap);
  Statement ins(store, InsertSql(def));
  for (size_t s = 0; s < st.size(); ++s) {
    BindStudent(ins, snap, s);
    if (classRow[s] >= 0)
      ins.BindInt(5, classRow[s] + 1);
    else
      ins.BindNull(5);
    for (size_t j = 0; j < k; ++j) {
      // Each subject takes four parameters from 6 on: the score, then the class, school and area
      // ranks. The second subject (j=1) uses 10 to 13.
      const int c = int(6 + 4 * j);
      BindTenths(ins, c, st.tenths[j][s]);
      BindRank(ins, c + 1, ranks[j].cls[s]);
      BindRank(ins, c + 2, ranks[j].school[s]);
      BindRank(ins, c + 3, ranks[j].area[s]);
    }
    ins.Run();
  }
}

void BuildTotalScores(Store& store) {
  const ExamSnapshot snap = ReadExamSnapshot(store);
  Transaction tx(store);
  // A null ranks pointer writes totals only, leaving the ranks and 班主任 empty.
  WriteTotalRanking(store, snap, nullptr);
  DropReplacedTables(store);
  tx.Commit();
}

// The basis plays no part in the ranks.
void RankTotalScores(Store& store) { RunStagesAlone(store, QStringLiteral("参评人数"), {9}); }
void RankSubjects(Store& store) { RunStagesAlone(store, QStringLiteral("参评人数"), {10}); }

}  // namespace kv
