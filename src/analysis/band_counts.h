#pragma once

namespace kv {

class Prompter;
class Session;
class Store;

// Band counts per class (and per school for the total). A band of boundaries a0 > a1 > ... holds
// a1..a0 both included for the first band, a(k+1) included up to a(k) excluded for the others; an
// empty value counts in 参考人数 but in no band. A missing setting is told through `prompter` and
// the count returns without changing the band tables. One transaction per call.
void CountSubjectBands(Store& store, Session& session, Prompter& prompter);
// Rebuilds Zfmcb's total scores first (BuildTotalScores), then fills Zffdfstjb and XZffdfstjb.
void CountTotalBands(Store& store, Session& session, Prompter& prompter);

}  // namespace kv
