/*
 * Reads the Kmszb subjects in row order, copies entrant counts from BBjxxb into Bjxxb, and keeps
 * the Session's store-changed listeners in a map keyed by increasing id. Session::LoadSubjects
 * refreshes the cached list that subjects(), subjectCount() and subjectNames() return, so it has
 * to run again after Kmszb changes.
 */
#include "store/session.h"

namespace kv {

std::vector<Subject> LoadSubjects(Store& store) {
  std::vector<Subject> subjects;
  Statement st(
      store,
      QStringLiteral("SELECT 科目名称, 科目满分, 优秀分数, 及格分数 FROM Kmszb ORDER BY rowid"));
  while (st.Step()) {
    // A null full mark reads as 0 and null thresholds as 0.0.
    subjects.push_back(Subject{st.Column(0).toString(), st.Column(1).toInt(),
                               st.Column(2).toDouble(), st.Column(3).toDouble()});
  }
  return subjects;
}

QStringList SubjectNames(const std::vector<Subject>& subjects) {
  QStringList names;
  for (const auto& s : subjects) names << s.name;
  return names;
}

void SyncEntrantCounts(Store& store) {
  store.Exec(
      QStringLiteral("UPDATE Bjxxb SET 参考人数 = (SELECT BBjxxb.参考人数 FROM BBjxxb "
                     "WHERE BBjxxb.学校 = Bjxxb.学校 AND BBjxxb.班级 = Bjxxb.班级 LIMIT 1)"));
}

const std::vector<Subject>& Session::LoadSubjects() {
  subjects_ = kv::LoadSubjects(*store_);
  return subjects_;
}

int Session::AddStoreChangedListener(std::function<void()> listener) {
  // Ids start at 1, so NotifyStoreChanged's default `except` of 0 skips no listener.
  const int id = nextListenerId_++;
  storeChangedListeners_.emplace(id, std::move(listener));
  return id;
}

void Session::RemoveStoreChangedListener(int id) { storeChangedListeners_.erase(id); }

void Session::NotifyStoreChanged(int except) {
  // A listener may close its window (and remove itself) while being told: walk a copy of the ids.
  std::vector<int> ids;
  for (const auto& [id, listener] : storeChangedListeners_) ids.push_back(id);
  for (int id : ids) {
    auto it = storeChangedListeners_.find(id);
    // A listener removed by an earlier one is skipped; one added during the walk is not called
    // this round.
    if (id == except || it == storeChangedListeners_.end()) continue;
    auto listener = it->second;  // a copy: the listener may remove itself
    listener();
  }
}

}  // namespace kv
