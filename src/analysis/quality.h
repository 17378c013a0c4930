#pragma once

#include <QString>
#include <QStringList>
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

namespace kv::quality {

// Quality indicators of an exam, computed exactly: scores are whole tenths, every value but the
// standard deviation is a rational number rounded half to even, and the square root of the
// standard deviation is settled by integer comparison, never by a rounded double.

inline constexpr int kAbsent = INT_MIN;  // a student without a score in a subject

struct Subject {
  QString name;
  int fullMark = 0;
  int excellent = 0;  // line, whole points
  int pass = 0;
};
struct Class {
  QString school, cls;
  QStringList teachers;  // one per subject, in subject order
};
struct Student {
  int classIndex = 0;       // into Exam::classes
  std::vector<int> tenths;  // one per subject; kAbsent for no score
};
struct Exam {
  std::vector<Subject> subjects;
  std::vector<Class> classes;
  std::vector<Student> students;  // in score-table order
};
struct Coefficients {
  int good = 70;  // 良好系数, per cent of the full mark
  int low = 40;   // 低分系数
};

// A value as whole units of its column's scale (tenths or hundredths); empty when undefined.
using Fixed = std::optional<long long>;

struct Row {
  QString scope;  // 全片, 学校, 班级, 教师
  QString school, cls, teacher, subject;
  int count = 0;
  Fixed highest, lowest;  // tenths
  Fixed mean, deviation, median, excellentRate, goodRate, passRate, lowRate, aboveMean, difficulty,
      discrimination;  // hundredths
};

struct StudentValues {
  std::vector<Fixed> standard;    // hundredths, per subject
  std::vector<Fixed> percentile;  // tenths, per subject
};

// full × coefficient / 100, half to even to a whole number.
int Line(int coefficient, int fullMark);

// Rows ordered by scope (全片, 学校, 班级, 教师), subject order, then 学校, 班级, 任课教师.
std::vector<Row> QualityRows(const Exam& exam, const Coefficients& coefficients);
// One entry per student of `exam`, in the same order.
std::vector<StudentValues> StudentStandardScores(const Exam& exam);
// The same values as flat columns, subject by subject: student i's value of subject j is at
// j × students + i, kNone where it is empty. Small enough for a large exam's values to wait in
// while they are written.
struct StandardScoreColumns {
  static constexpr int32_t kNone = INT32_MIN;
  size_t students = 0;
  std::vector<int32_t> standard;    // hundredths
  std::vector<int32_t> percentile;  // tenths
};
StandardScoreColumns StudentStandardScoreColumns(const Exam& exam);

// num / den rounded half to even (den > 0).
long long RoundHalfEven(__int128 num, __int128 den);
// sqrt(radicand) × scale / den rounded half to even (radicand ≥ 0, den > 0); signed numerator
// variant: numerator × scale / sqrt(radicand) (radicand > 0).
long long RoundedRootOver(__int128 radicand, long long scale, long long den);
long long RoundedOverRoot(__int128 numerator, long long scale, __int128 radicand);

}  // namespace kv::quality
