#include "analysis/exam_snapshot.h"

#include <cmath>
#include <cstring>

#include "analysis/band_settings.h"
#include "store/schema.h"
#include "store/session.h"
#include "store/store.h"

namespace kv {
namespace {

QStringList Texts(Store& store, const QString& table, const QString& column) {
  QStringList values;
  if (!store.TableExists(table)) return values;
  Statement st(
      store,
      QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(QuoteName(column), QuoteName(table)));
  while (st.Step()) values << st.Column(0).toString();
  return values;
}

int TextAt(TextPool& pool, const Statement& st, int i) {
  return st.IsNull(i) ? 0 : pool.Intern(st.Utf8View(i));
}

Count CountAt(const Statement& st, int i) {
  if (st.IsNull(i)) return std::nullopt;
  return st.Int(i);
}

}  // namespace

int TextPool::Intern(std::string_view utf8) {
  const size_t hash = std::hash<std::string_view>{}(utf8);
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  for (; slots_[i] != 0; i = (i + 1) & mask) {
    const int id = slots_[i];
    const QByteArray& t = texts_[size_t(id)];
    if (hashes_[size_t(id)] == hash && std::string_view(t.data(), size_t(t.size())) == utf8)
      return id;
  }
  const int id = int(texts_.size());
  texts_.emplace_back(utf8.data(), qsizetype(utf8.size()));
  hashes_.push_back(hash);
  slots_[i] = id;
  if (texts_.size() * 2 > slots_.size()) Grow();
  return id;
}

void TextPool::Grow() {
  std::vector<int> grown(slots_.size() * 2, 0);
  const size_t mask = grown.size() - 1;
  for (size_t id = 1; id < texts_.size(); ++id) {
    size_t i = hashes_[id] & mask;
    while (grown[i] != 0) i = (i + 1) & mask;
    grown[i] = int(id);
  }
  slots_ = std::move(grown);
}

int TextPool::Compare(int a, int b) const {
  if (a == b) return 0;
  if (a == 0) return -1;
  if (b == 0) return 1;
  const QByteArray& x = texts_[size_t(a)];
  const QByteArray& y = texts_[size_t(b)];
  const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
  if (c != 0) return c;
  return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

ExamSnapshot ReadExamSnapshot(Store& store) {
  ExamSnapshot snap;
  for (const Subject& s : LoadSubjects(store)) {
    snap.subjects.push_back(SnapshotSubject{s.name, snap.texts.Intern(s.name.toUtf8()), s.fullMark,
                                            std::llround(s.excellent * 10),
                                            std::llround(s.pass * 10)});
  }
  const size_t n = snap.subjects.size();

  QStringList classColumns{QStringLiteral("序号"),     QStringLiteral("学校"),
                           QStringLiteral("班级"),     QStringLiteral("学生基数"),
                           QStringLiteral("参评人数"), QStringLiteral("参考人数"),
                           QStringLiteral("班主任")};
  for (const SnapshotSubject& s : snap.subjects) classColumns << TeacherColumn(s.name);
  QStringList quoted;
  for (const QString& c : classColumns) quoted << QuoteName(c);
  {
    Statement st(store, QStringLiteral("SELECT %1 FROM Bjxxb ORDER BY rowid")
                            .arg(quoted.join(QStringLiteral(", "))));
    while (st.Step()) {
      SnapshotClass c;
      c.number = TextAt(snap.texts, st, 0);
      c.school = TextAt(snap.texts, st, 1);
      c.cls = TextAt(snap.texts, st, 2);
      c.enrolled = CountAt(st, 3);
      c.assessed = CountAt(st, 4);
      c.present = CountAt(st, 5);
      c.head = TextAt(snap.texts, st, 6);
      c.teachers.resize(n);
      for (size_t j = 0; j < n; ++j) c.teachers[j] = TextAt(snap.texts, st, int(7 + j));
      snap.classes.push_back(std::move(c));
    }
  }

  QStringList scoreColumns{QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("考号"),
                           QStringLiteral("姓名")};
  for (const SnapshotSubject& s : snap.subjects) scoreColumns << s.name;
  quoted.clear();
  for (const QString& c : scoreColumns) quoted << QuoteName(c);
  {
    SnapshotStudents& st = snap.students;
    st.tenths.resize(n);
    Statement q(store, QStringLiteral("SELECT %1 FROM Fszb ORDER BY rowid")
                           .arg(quoted.join(QStringLiteral(", "))));
    while (q.Step()) {
      st.school.push_back(TextAt(snap.texts, q, 0));
      st.cls.push_back(TextAt(snap.texts, q, 1));
      st.examNo.push_back(TextAt(snap.texts, q, 2));
      st.name.push_back(TextAt(snap.texts, q, 3));
      // Scores hold one decimal (the column refuses more), so ×10 rounds to the exact tenths.
      for (size_t j = 0; j < n; ++j)
        st.tenths[j].push_back(
            q.IsNull(int(4 + j)) ? kNoScore : int32_t(std::llround(q.Real(int(4 + j)) * 10)));
    }
  }

  snap.bands.coefficients = Texts(store, QStringLiteral("Fdxsb"), QStringLiteral("分段系数"));
  snap.bands.totalBoundaries = Texts(store, QStringLiteral("Zffdfsb"), QStringLiteral("分段分数"));
  snap.bands.fdbExists = store.TableExists(QStringLiteral("Fdb"));
  snap.bands.fdb = ReadFdb(store);
  return snap;
}

}  // namespace kv
