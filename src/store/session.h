#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "store/store.h"

namespace kv {

struct Subject {
  QString name;          // 科目名称
  int fullMark = 0;      // 科目满分
  double excellent = 0;  // 优秀分数
  double pass = 0;       // 及格分数
};

// Subjects of Kmszb in stored row order (empty when Kmszb has no rows).
std::vector<Subject> LoadSubjects(Store& store);
QStringList SubjectNames(const std::vector<Subject>& subjects);
// Copies BBjxxb.参考人数 into Bjxxb by 学校 and 班级; a class without counts gets null.
void SyncEntrantCounts(Store& store);

// What the whole program shares: the store, the loaded subjects and band settings, and the
// signed-in user. Owned by the application and handed to every window.
class Session {
 public:
  explicit Session(std::unique_ptr<Store> store) : store_(std::move(store)) {}
  Store& store() { return *store_; }

  // Reloads `subjects` from Kmszb and returns them.
  const std::vector<Subject>& LoadSubjects();
  const std::vector<Subject>& subjects() const { return subjects_; }
  int subjectCount() const { return int(subjects_.size()); }
  QStringList subjectNames() const { return SubjectNames(subjects_); }

  // Band settings as loaded by the analysis window.
  QStringList bandCoefficients;     // band coefficients, Fdxsb.分段系数 in order
  QStringList totalBandBoundaries;  // total-score boundaries, Zffdfsb.分段分数 in order
  std::vector<QStringList> subjectBandBoundaries;  // per subject row: its boundary scores from Fdb

  QString userName;
  QString userType;
  // The analysis items ticked when the analysis window last closed (their command-line names),
  // so that the next one opens with the same ticks while the program runs.
  QStringList analysisTicks;

  // "The store changed under you": a restore, a reset, an import or a renumbering replaced rows
  // that open windows may be showing. Each listener re-reads; the id removes it again.
  int AddStoreChangedListener(std::function<void()> listener);
  void RemoveStoreChangedListener(int id);
  // Tells every listener but `except`, in the order they were added. A listener may add or
  // remove listeners.
  void NotifyStoreChanged(int except = 0);

 private:
  std::unique_ptr<Store> store_;
  std::vector<Subject> subjects_;
  std::map<int, std::function<void()>> storeChangedListeners_;
  int nextListenerId_ = 1;
};

}  // namespace kv
