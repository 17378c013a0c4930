#include "store/session.h"

namespace kv {

std::vector<Subject> LoadSubjects(Store& store) {
  std::vector<Subject> subjects;
  Statement st(store, QStringLiteral("SELECT 科目名称, 科目满分, 优秀分数, 及格分数 FROM Kmszb ORDER BY rowid"));
  while (st.Step()) {
    subjects.push_back(Subject{st.Column(0).toString(), st.Column(1).toInt(), st.Column(2).toDouble(),
                               st.Column(3).toDouble()});
  }
  return subjects;
}

QStringList SubjectNames(const std::vector<Subject>& subjects) {
  QStringList names;
  for (const auto& s : subjects) names << s.name;
  return names;
}

void SyncEntrantCounts(Store& store) {
  store.Exec(QStringLiteral(
      "UPDATE Bjxxb SET 参考人数 = (SELECT BBjxxb.参考人数 FROM BBjxxb "
      "WHERE BBjxxb.学校 = Bjxxb.学校 AND BBjxxb.班级 = Bjxxb.班级 LIMIT 1)"));
}

const std::vector<Subject>& Session::LoadSubjects() {
  subjects_ = kv::LoadSubjects(*store_);
  return subjects_;
}

}  // namespace kv
