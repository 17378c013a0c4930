#pragma once

#include <QString>

#include "analysis/engine_common.h"

namespace kv {

class Store;

// BBllyfb (with 班级) or JJllyfb: per class row with students and per subject, the sums the rates
// fold over.
ResultTable ClassSumsTable(const ExamSnapshot& snap, const ScoreGroups& g, bool withClass);
enum class RateScope { Area, Schools, Classes, Teachers };
// Pllyfb, Xllyfb, Bllyfb or Jllyfb.
ResultTable RateTable(const ExamSnapshot& snap, const ScoreGroups& g, Basis basis, RateScope scope);

// Two rates and one score (及格率, 优秀率, 平均分) per area, school, class and teacher.
// `basis` is "学生基数", "参评人数" or "参考人数": the head count every quotient divides by.
// Each call replaces its tables' rows in one transaction and throws StoreError on failure (the
// store is then as before). Figures are exact: the quotient is rounded half to even to six
// decimals, the rates multiplied by 100, then both rounded half to even to two decimals. Ranks
// follow "1 + number strictly greater"; an empty value has no rank. BBllyfb (JJllyfb for the
// teachers) holds the per-class sums they fold over; Jllyfb.班级 lists each teacher's classes of
// that school and subject, "[1班][3班]", cut to 49 characters plus "]" when longer than 50.
void AnalyseArea(Store& store, const QString& basis);      // Pllyfb, ranked across subjects
void AnalyseSchools(Store& store, const QString& basis);   // Xllyfb
void AnalyseClasses(Store& store, const QString& basis);   // Bllyfb
void AnalyseTeachers(Store& store, const QString& basis);  // Jllyfb, with its class lists

}  // namespace kv
