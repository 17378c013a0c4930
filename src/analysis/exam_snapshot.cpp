/*
 * Reads one exam's inputs from the store into an ExamSnapshot: subjects, class rows, student
 * scores and band settings. They come either from the current tables or from archived rows
 * filtered by an exam number. SourceSql supplies the FROM clause, the per-subject column
 * expressions and the bind of the exam id, so one reading path serves both sources. Every text
 * cell is interned in the snapshot's TextPool, and scores become whole tenths; an archive's scores
 * are one JSON array per student, parsed by hand. Subjects are read first because their count n
 * fixes how many teacher and score columns the later queries select.
 */
#include "analysis/exam_snapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>
#include <cmath>
#include <cstring>

#include "analysis/band_settings.h"
#include "store/schema.h"
#include "store/session.h"
#include "store/store.h"

namespace kv {
namespace {

// A missing table gives an empty list rather than an error; values come in rowid order.
QStringList Texts(Store& store, const QString& table, const QString& column) {
  QStringList values;
  if (!store.TableExists(table)) return values;
  Statement st(
      store,
      QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(QuoteName(column), QuoteName(table)));
  while (st.Step()) values << st.Column(0).toString();
  return values;
}

// Only an SQL null maps to id 0; an empty string is interned like any other text and gets its own
// nonzero id.
int TextAt(TextPool& pool, const Statement& st, int i) {
  return st.IsNull(i) ? 0 : pool.Intern(st.Utf8View(i));
}

Count CountAt(const Statement& st, int i) {
  if (st.IsNull(i)) return std::nullopt;
  return st.Int(i);
}

// The table and the per-subject columns of each part of an exam, for either source. An archived
// exam keeps its teachers and scores as JSON arrays in subject order.
struct SourceSql {
  // 0 selects the current tables; any other value is the archived exam's 考试编号, bound as ?1.
  qint64 exam = 0;
  QString From(const char* current, const char* archived) const {
    return exam == 0 ? QStringLiteral("FROM %1 ORDER BY rowid").arg(QString::fromUtf8(current))
                     : QStringLiteral("FROM %1 WHERE 考试编号 = ?1 ORDER BY 序")
                           .arg(QString::fromUtf8(archived));
  }
  // For an archive, subject j reads element j of a JSON array column, e.g. j = 2 gives `任课教师 ->>
  // 2`; for the current tables it is a plain quoted column.
  QString PerSubject(const QString& currentColumn, const char* archiveColumn, size_t j) const {
    return exam == 0 ? QuoteName(currentColumn)
                     // An integer on the right of ->> is an array index: no path text.
                     : QStringLiteral("%1 ->> %2").arg(QString::fromUtf8(archiveColumn)).arg(j);
  }
  // The current-table SQL has no ?1, so nothing is bound there.
  void Bind(Statement& st) const {
    if (exam != 0) st.BindInt(1, exam);
  }
};

// One student's scores from the JSON array json_array() wrote ([85.5,90,null]): numbers in
// their shortest exact form, null for an empty cell. A missing entry is an empty score.
void ArchivedScores(std::string_view json, size_t n, std::vector<std::vector<int32_t>>& tenths) {
  size_t at = json.find('[');
  // Without a '[' the cursor starts at the end, so every one of the n entries becomes kNoScore.
  at = at == std::string_view::npos ? json.size() : at + 1;
  for (size_t j = 0; j < n; ++j) {
    while (at < json.size() && (json[at] == ' ' || json[at] == ',')) ++at;
    size_t end = at;
    while (end < json.size() && json[end] != ',' && json[end] != ']') ++end;
    double v = 0;
    // Trace of [85.5,90,null] with n = 3: "85.5" gives 855, "90" gives 900, and "null" fails to
    // parse, giving kNoScore. Past the closing ']' the range is empty, so extra entries are also
    // kNoScore.
    const auto [ptr, ec] = std::from_chars(json.data() + at, json.data() + end, v);
    tenths[j].push_back(ec == std::errc() && ptr != json.data() + at ? int32_t(std::llround(v * 10))
                                                                     : kNoScore);
    // The cursor stays on the ',' or ']' just read; the skip loop moves past a comma on the next
    // entry but never past ']'.
    at = end;
  }
}

// Subjects in 序 order, so index j matches the j-th element of the archived teacher and score
// arrays.
std::vector<Subject> ArchivedSubjects(Store& store, qint64 exam) {
  std::vector<Subject> subjects;
  Statement st(store, QStringLiteral("SELECT 科目名称, 科目满分, 优秀分数, 及格分数 FROM "
                                     "ArchivedSubject WHERE 考试编号 = ?1 ORDER BY 序"));
  st.BindInt(1, exam);
  while (st.Step()) {
    subjects.push_back(Subject{st.Column(0).toString(), st.Column(1).toInt(),
                               st.Column(2).toDouble(), st.Column(3).toDouble()});
  }
  return subjects;
}

// One column of an archived setting table as texts, in stored order.
QStringList ArchivedSettingTexts(const QJsonArray& columns, const QJsonArray& rows,
                                 const QString& column) {
  QStringList values;
  // Each entry of `columns` is an array whose first element is the column name; if several match,
  // the last one wins.
  int at = -1;
  for (int i = 0; i < columns.size(); ++i) {
    if (columns[i].toArray().at(0).toString() == column) at = i;
  }
  // A column absent from the archived setting gives an empty list, as a missing current table does
  // in Texts.
  if (at < 0) return values;
  for (const QJsonValue& r : rows) values << DisplayText(r.toArray().at(at).toVariant());
  return values;
}

void ReadArchivedBands(Store& store, qint64 exam, SnapshotBands& bands) {
  Statement st(store,
               QStringLiteral("SELECT 表名, 列, 行 FROM ArchivedSetting WHERE 考试编号 = ?1"));
  st.BindInt(1, exam);
  while (st.Step()) {
    const QString table = st.Column(0).toString();
    const QJsonArray columns = QJsonDocument::fromJson(st.Utf8(1)).array();
    const QJsonArray rows = QJsonDocument::fromJson(st.Utf8(2)).array();
    // Only these three setting tables are read; rows for any other 表名 are ignored.
    if (table == QLatin1String("Fdxsb")) {
      bands.coefficients = ArchivedSettingTexts(columns, rows, QStringLiteral("分段系数"));
    } else if (table == QLatin1String("Zffdfsb")) {
      bands.totalBoundaries = ArchivedSettingTexts(columns, rows, QStringLiteral("分段分数"));
    } else if (table == QLatin1String("Fdb")) {
      // Set as soon as an Fdb setting is found, even when it has no rows.
      bands.fdbExists = true;
      for (const QJsonValue& r : rows) {
        const QJsonArray cells = r.toArray();
        QStringList values;
        for (int j = 1; j < cells.size(); ++j) values << DisplayText(cells[j].toVariant());
        // The first cell of an Fdb row is the subject; the cells after it are its boundary scores.
        bands.fdb.emplace_back(cells.at(0).toString(), values);
      }
    }
  }
}

}  // namespace

// Linear probing: a slot is reused only when both the stored hash and the bytes match, so equal
// texts always return the same id.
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
  // texts_ starts with one entry reserved for id 0, so new ids count up from 1.
  const int id = int(texts_.size());
  texts_.emplace_back(utf8.data(), qsizetype(utf8.size()));
  hashes_.push_back(hash);
  slots_[i] = id;
  // Keeps the table at most half full: with 1024 slots, growth happens when texts_ reaches 513
  // entries. The doubling keeps the slot count a power of two, which the mask needs, and leaves
  // free slots so the probe loop above always ends.
  if (texts_.size() * 2 > slots_.size()) Grow();
  return id;
}

// Reinserts ids from their stored hashes, so no text is hashed again.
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
  // Interning makes equal ids mean equal text, so that check alone is enough.
  if (a == b) return 0;
  if (a == 0) return -1;
  if (b == 0) return 1;
  const QByteArray& x = texts_[size_t(a)];
  const QByteArray& y = texts_[size_t(b)];
  const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
  if (c != 0) return c;
  // After a shared prefix, the shorter text sorts first: "ab" before "abc".
  return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

ExamSnapshot ReadExamSnapshot(Store& store, const SnapshotSource& source) {
  const SourceSql from{source.archivedExam};
  ExamSnapshot snap;
  const std::vector<Subject> subjects =
      from.exam == 0 ? LoadSubjects(store) : ArchivedSubjects(store, from.exam);
  for (const Subject& s : subjects) {
    // The lines become whole tenths: 85.5 gives 855.
    snap.subjects.push_back(SnapshotSubject{s.name, snap.texts.Intern(s.name.toUtf8()), s.fullMark,
                                            std::llround(s.excellent * 10),
                                            std::llround(s.pass * 10)});
  }
  const size_t n = snap.subjects.size();

  // The select order fixes the indexes read below: 0 to 6 here, then one teacher column per
  // subject from 7.
  QStringList classColumns{QStringLiteral("序号"),     QStringLiteral("学校"),
                           QStringLiteral("班级"),     QStringLiteral("学生基数"),
                           QStringLiteral("参评人数"), QStringLiteral("参考人数"),
                           QStringLiteral("班主任")};
  QStringList quoted;
  for (const QString& c : classColumns) quoted << QuoteName(c);
  for (size_t j = 0; j < n; ++j)
    quoted << from.PerSubject(TeacherColumn(snap.subjects[j].name), "任课教师", j);
  {
    Statement st(store,
                 QStringLiteral("SELECT %1 %2")
                     .arg(quoted.join(QStringLiteral(", ")), from.From("Bjxxb", "ArchivedClass")));
    from.Bind(st);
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

  // The scores begin at index 4: one column per subject for the current tables, one JSON array for
  // an archive.
  QStringList scoreColumns{QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("考号"),
                           QStringLiteral("姓名")};
  quoted.clear();
  for (const QString& c : scoreColumns) quoted << QuoteName(c);
  // An archive's scores come as one JSON array per student, parsed here in one pass.
  if (from.exam == 0) {
    for (size_t j = 0; j < n; ++j) quoted << QuoteName(snap.subjects[j].name);
  } else {
    quoted << QStringLiteral("分数");
  }
  {
    SnapshotStudents& st = snap.students;
    st.tenths.resize(n);
    Statement q(store,
                QStringLiteral("SELECT %1 %2")
                    .arg(quoted.join(QStringLiteral(", ")), from.From("Fszb", "ArchivedScore")));
    from.Bind(q);
    while (q.Step()) {
      st.school.push_back(TextAt(snap.texts, q, 0));
      st.cls.push_back(TextAt(snap.texts, q, 1));
      st.examNo.push_back(TextAt(snap.texts, q, 2));
      st.name.push_back(TextAt(snap.texts, q, 3));
      // Scores hold one decimal (the column refuses more), so ×10 rounds to the exact tenths.
      if (from.exam != 0) {
        ArchivedScores(q.Utf8View(4), n, st.tenths);
        continue;
      }
      for (size_t j = 0; j < n; ++j)
        st.tenths[j].push_back(
            q.IsNull(int(4 + j)) ? kNoScore : int32_t(std::llround(q.Real(int(4 + j)) * 10)));
    }
  }

  // An archive keeps its band settings in ArchivedSetting, so the current setting tables are not
  // read.
  if (from.exam != 0) {
    ReadArchivedBands(store, from.exam, snap.bands);
    return snap;
  }
  snap.bands.coefficients = Texts(store, QStringLiteral("Fdxsb"), QStringLiteral("分段系数"));
  snap.bands.totalBoundaries = Texts(store, QStringLiteral("Zffdfsb"), QStringLiteral("分段分数"));
  snap.bands.fdbExists = store.TableExists(QStringLiteral("Fdb"));
  snap.bands.fdb = ReadFdb(store);
  return snap;
}

}  // namespace kv
