#pragma once

#include "analysis/engine_common.h"

namespace kv {

class Prompter;
class Session;
class Store;

// Band counts per class (and per school for the total). A band of boundaries a0 > a1 > ... holds
// a1..a0 both included for the first band, a(k+1) included up to a(k) excluded for the others; an
// empty value counts in 参考人数 but in no band.

// Band counts of one subject per class (boundaries from Fdb), and of the total per class and
// per school (boundaries from Zffdfsb).
ResultTable SubjectBandsTable(const ExamSnapshot& snap, const ScoreGroups& g, size_t subject);
ResultTable TotalBandsTable(const ExamSnapshot& snap, const ScoreGroups& g);
ResultTable SchoolTotalBandsTable(const ResultTable& perClass, const ExamSnapshot& snap);

// Whether the settings of each band count are complete and applied. A missing or stale setting
// is told through `prompter` (false): the count must then leave every table as it is.
bool SubjectBandsReady(Store& store, Session& session, Prompter& prompter);
bool TotalBandsReady(Store& store, Session& session, Prompter& prompter);

// The counts alone, each in one transaction (nothing changes when the settings are not ready).
void CountSubjectBands(Store& store, Session& session, Prompter& prompter);
// Rebuilds Zfmcb's total scores first (unranked), then fills Zffdfstjb and XZffdfstjb.
void CountTotalBands(Store& store, Session& session, Prompter& prompter);

}  // namespace kv
