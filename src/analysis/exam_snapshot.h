#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

class Store;

// Texts of the exam interned once: id 0 is an empty cell (null), others index `texts` (UTF-8,
// as stored). Two cells hold the same text exactly when their ids are equal.
class TextPool {
 public:
  TextPool() : texts_(1), hashes_(1), slots_(1024, 0) {}
  int Intern(std::string_view utf8);
  int Intern(const QByteArray& utf8) { return Intern(std::string_view(utf8.data(), utf8.size())); }
  const QByteArray& Utf8(int id) const { return texts_[size_t(id)]; }
  QString Text(int id) const { return id ? QString::fromUtf8(texts_[size_t(id)]) : QString(); }
  // SQLite's binary order of two ids (null first), for ORDER BY on text columns.
  int Compare(int a, int b) const;

 private:
  void Grow();

  std::vector<QByteArray> texts_;
  std::vector<size_t> hashes_;  // of each text, kept for growing
  std::vector<int> slots_;  // ids by hash, open addressing, 0 for a free slot; at most half full
};

// A score in whole tenths; kNoScore for an empty cell.
inline constexpr int32_t kNoScore = INT32_MIN;
using Count = std::optional<qint64>;  // a head count; empty for a null cell

struct SnapshotSubject {
  QString name;
  int nameId = 0;  // the name in the text pool
  int fullMark = 0;
  qint64 excellentTenths = 0;  // 优秀分数 × 10
  qint64 passTenths = 0;       // 及格分数 × 10
};

// One row of Bjxxb, in stored order.
struct SnapshotClass {
  int number = 0;  // 序号 (text id)
  int school = 0;
  int cls = 0;
  Count enrolled, assessed, present;  // 学生基数, 参评人数, 参考人数
  std::vector<int> teachers;          // per subject
  int head = 0;                       // 班主任
};

// Students of Fszb as columns, in stored order.
struct SnapshotStudents {
  std::vector<int> school, cls, examNo, name;
  std::vector<std::vector<int32_t>> tenths;  // per subject, per student
  size_t size() const { return school.size(); }
};

struct SnapshotBands {
  QStringList coefficients;                          // Fdxsb.分段系数 in order
  bool fdbExists = false;                            // Fdb rows, as texts
  std::vector<std::pair<QString, QStringList>> fdb;  // 科目, boundary scores
  QStringList totalBoundaries;                       // Zffdfsb.分段分数 in order
};

// What one analysis run reads from the store, read once before anything is written.
struct ExamSnapshot {
  TextPool texts;
  std::vector<SnapshotSubject> subjects;
  std::vector<SnapshotClass> classes;
  SnapshotStudents students;
  SnapshotBands bands;
};

// Where a snapshot is read from: the current tables, or an archived exam by its 考试编号.
struct SnapshotSource {
  qint64 archivedExam = 0;  // 0: the current exam
  static SnapshotSource Current() { return {}; }
  static SnapshotSource Archived(qint64 exam) { return {exam}; }
};

// Reads subjects (Kmszb), classes (Bjxxb), students (Fszb) and band settings, or the same inputs
// of an archived exam. StoreError when a table or a subject's column is missing; the store is
// not changed.
ExamSnapshot ReadExamSnapshot(Store& store, const SnapshotSource& source = {});

}  // namespace kv
