/*
 * Copies the current exam (subjects in Kmszb, classes in Bjxxb, scores in Fszb and the setting
 * tables) into archive tables keyed by 考试编号, and lists, renames, deletes and reloads those
 * archives. The current exam's name, date, reference exam and matching method live in CurrentExam.
 * Each changing operation runs in one Transaction that commits at its end, and refusals are thrown
 * as StoreError. The Asking variants confirm through the Prompter before calling the plain
 * operation. Per-subject teachers and scores are stored as JSON arrays in subject order and
 * unpacked by position.
 */
#include "history/exam_archive.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include "store/row_set.h"
#include "store/schema.h"
#include "store/session.h"
#include "store/store.h"
#include "ui/prompter.h"

namespace kv {
namespace {

const QString kTitle = QStringLiteral("考试档案");

// The settings that shape an exam's results, carried with it as they are.
const QStringList& SettingTables() {
  // Tables missing at save time are skipped. On load, LoadSettings removes or empties any table
  // that has no archived copy.
  static const QStringList tables{QStringLiteral("Fdxsb"), QStringLiteral("Fdb"),
                                  QStringLiteral("Zffdfsb"), QStringLiteral("Zlxsb"),
                                  QStringLiteral("Sxszb")};
  return tables;
}

// Result tables of a run, emptied or dropped when another exam becomes the current one.
const QStringList& EmptiedResultTables() {
  static const QStringList tables{
      QStringLiteral("BBjxxb"), QStringLiteral("Bllyfb"),  QStringLiteral("BBllyfb"),
      QStringLiteral("Jllyfb"), QStringLiteral("JJllyfb"), QStringLiteral("Xllyfb"),
      QStringLiteral("Pllyfb"), QStringLiteral("Xzfsjfb"), QStringLiteral("Bzfsjfb"),
      QStringLiteral("Xcprsb"), QStringLiteral("Bcprsb")};
  return tables;
}
const QStringList& DroppedResultTables() {
  static const QStringList tables{
      QStringLiteral("Zfmcb"),     QStringLiteral("Dkmcb"),      QStringLiteral("Dkjsb"),
      QStringLiteral("Zffdfstjb"), QStringLiteral("XZffdfstjb"), QStringLiteral("Kmzlfxb"),
      QStringLiteral("Xsbzfb"),    QStringLiteral("Jtbxsb"),     QStringLiteral("Jtbryb"),
      QStringLiteral("Jtbkmb"),    QStringLiteral("Jtbtjb"),     QStringLiteral("Sxfxb"),
      QStringLiteral("Mcdfb")};
  return tables;
}

// Every refusal is a StoreError carrying the message shown to the user.
StoreError Refused(const QString& text) { return StoreError(text); }

void CheckName(const QString& name) {
  if (const auto problem = ExamNameProblem(name)) throw Refused(*problem);
}

// Returns the named archive or throws, so a caller can rely on it existing.
ArchivedExam Existing(Store& store, const QString& name) {
  const auto found = FindArchive(store, name);
  if (!found) throw Refused(QStringLiteral("没有名为“%1”的考试档案！").arg(name));
  return *found;
}

// The UPDATE statements on CurrentExam have no WHERE clause and need a row to act on. This inserts
// one with column defaults when the table is empty.
void EnsureCurrentRow(Store& store) {
  if (store.Scalar(QStringLiteral("SELECT count(*) FROM CurrentExam")).toLongLong() == 0)
    store.Exec(QStringLiteral("INSERT INTO CurrentExam DEFAULT VALUES"));
}

QStringList Quoted(const QStringList& names) {
  QStringList q;
  for (const QString& n : names) q << QuoteName(n);
  return q;
}

// Reads the row's columns, in kArchiveColumns order, into ArchivedExam by position: id, name,
// date, saved time, then the four counts.
ArchivedExam ArchiveAt(const RowSet& rs, int r) {
  return {rs.At(r, 0).toLongLong(), rs.At(r, 1).toString(),   rs.At(r, 2).toString(),
          rs.At(r, 3).toString(),   rs.At(r, 4).toLongLong(), rs.At(r, 5).toLongLong(),
          rs.At(r, 6).toLongLong(), rs.At(r, 7).toLongLong()};
}

const QString kArchiveColumns =
    QStringLiteral("考试编号, 考试名称, 考试日期, 存档时间, 学校数, 班级数, 学生数, 科目数");

// Removes one archive's rows from all five archive tables.
void DeleteRows(Store& store, qint64 id) {
  for (const char* table :
       {"ExamArchive", "ArchivedSubject", "ArchivedClass", "ArchivedScore", "ArchivedSetting"}) {
    store.Exec(QStringLiteral("DELETE FROM %1 WHERE 考试编号 = ?1").arg(QString::fromUtf8(table)),
               {id});
  }
}

// Each present setting table becomes one ArchivedSetting row. 列 holds its columns as a JSON array
// of [name, declared type] pairs. 行 holds its rows, in rowid order, as an array of arrays. A table
// with columns a and b and rows (1, 2) and (3, 4) gives 行 [[1,2],[3,4]].
void SaveSettings(Store& store, qint64 id) {
  for (const QString& table : SettingTables()) {
    if (!store.TableExists(table)) continue;
    QJsonArray columns;
    QStringList names;
    for (const ColumnInfo& c : store.Columns(table)) {
      columns.append(QJsonArray{c.name, c.declared});
      names << c.name;
    }
    const QString rows =
        store
            .Scalar(QStringLiteral("SELECT json_group_array(json_array(%1)) FROM (SELECT * FROM "
                                   "%2 ORDER BY rowid)")
                        .arg(Quoted(names).join(QStringLiteral(", ")), QuoteName(table)))
            .toString();
    store.Exec(QStringLiteral("INSERT INTO ArchivedSetting (考试编号, 表名, 列, 行) VALUES (?1, "
                              "?2, ?3, ?4)"),
               {id, table, QString::fromUtf8(QJsonDocument(columns).toJson(QJsonDocument::Compact)),
                rows.isEmpty() ? QStringLiteral("[]") : rows});
  }
}

// Rebuilds each setting table from its archived column pairs. Element i of each archived row goes
// to column i through value ->> i, and json_each's key keeps the archived row order.
void LoadSettings(Store& store, qint64 id) {
  for (const QString& table : SettingTables()) {
    auto rs = store.Query(
        QStringLiteral("SELECT 列, 行 FROM ArchivedSetting WHERE 考试编号 = ?1 AND 表名 = ?2"),
        {id, table});
    if (rs->RecordCount() == 0) {
      // A base table stays, empty; any other setting the archived exam did not have goes.
      if (BaseTableDefs().end() != std::find_if(BaseTableDefs().begin(), BaseTableDefs().end(),
                                                [&](const TableDef& t) { return t.name == table; }))
        store.Exec(QStringLiteral("DELETE FROM %1").arg(QuoteName(table)));
      else
        store.DropTableIfExists(table);
      continue;
    }
    TableDef def{table, {}};
    const QJsonArray columns = QJsonDocument::fromJson(rs->At(0, 0).toString().toUtf8()).array();
    QStringList values;
    for (int i = 0; i < columns.size(); ++i) {
      const QJsonArray c = columns[i].toArray();
      def.columns << ColumnDef{c.at(0).toString(), c.at(1).toString()};
      values << QStringLiteral("value ->> %1").arg(i);
    }
    CreateTable(store, def);
    store.Exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM json_each(?1) ORDER BY key")
                   .arg(QuoteName(table), Quoted(def.ColumnNames()).join(QStringLiteral(", ")),
                        values.join(QStringLiteral(", "))),
               {rs->At(0, 1).toString()});
  }
}

// Empties the first list of tables and drops the second. It also drops every table whose name ends
// in 单科排名表 or 单科分段人数表, whatever subject it belongs to.
void ClearResults(Store& store) {
  for (const QString& table : EmptiedResultTables()) {
    if (store.TableExists(table))
      store.Exec(QStringLiteral("DELETE FROM %1").arg(QuoteName(table)));
  }
  for (const QString& table : DroppedResultTables()) store.DropTableIfExists(table);
  for (const QString& table : store.Tables()) {
    if (table.endsWith(QStringLiteral("单科排名表")) ||
        table.endsWith(QStringLiteral("单科分段人数表")))
      store.DropTableIfExists(table);
  }
}

// A yes/no question titled with this module's title.
Message Question(const QString& text) {
  return {text, Message::Icon::Question, Message::Buttons::YesNo, kTitle, true};
}

}  // namespace

// Checks, in order: blank, more than 30 characters, then leading or trailing spaces. toUcs4 counts
// a character outside the BMP once. " A" is neither blank nor too long, so it fails the third
// check.
std::optional<QString> ExamNameProblem(const QString& name) {
  if (name.trimmed().isEmpty()) return QStringLiteral("考试名称不能为空！");
  if (name.toUcs4().size() > 30) return QStringLiteral("考试名称最多30个字符！");
  if (name != name.trimmed()) return QStringLiteral("考试名称的前后不能有空格！");
  return std::nullopt;
}

std::optional<QDate> ParseExamDate(const QString& text) {
  // The date must print back to exactly the trimmed text. A month or day without its leading zero
  // parses but fails the round trip.
  const QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
  if (!d.isValid() || d.toString(Qt::ISODate) != text.trimmed()) return std::nullopt;
  return d;
}

// Starts from kDefaultExamName and today. A missing table, no row, a null name or an unparsable
// date each leaves that default in place.
ExamTitle CurrentExamTitle(Store& store) {
  ExamTitle title{kDefaultExamName, QDate::currentDate()};
  if (!store.TableExists(QStringLiteral("CurrentExam"))) return title;
  auto rs = store.Query(QStringLiteral("SELECT 考试名称, 考试日期 FROM CurrentExam LIMIT 1"));
  if (rs->RecordCount() == 0) return title;
  if (!rs->At(0, 0).isNull()) title.name = rs->At(0, 0).toString();
  if (const auto d = ParseExamDate(rs->At(0, 1).toString())) title.date = *d;
  return title;
}

void SetCurrentExamTitle(Store& store, const QString& name, const QDate& date) {
  // The name is checked before the transaction opens. The archive tables are created if needed
  // before the row is ensured.
  CheckName(name);
  Transaction tx(store);
  CreateArchiveTables(store);
  EnsureCurrentRow(store);
  store.Exec(QStringLiteral("UPDATE CurrentExam SET 考试名称 = ?1, 考试日期 = ?2"),
             {name, date.toString(Qt::ISODate)});
  tx.Commit();
}

std::vector<ArchivedExam> ListArchives(Store& store) {
  std::vector<ArchivedExam> list;
  if (!store.TableExists(QStringLiteral("ExamArchive"))) return list;
  // Ordered by date text and then by name. ISO dates sort chronologically as text.
  auto rs = store.Query(QStringLiteral("SELECT %1 FROM ExamArchive ORDER BY 考试日期, 考试名称")
                            .arg(kArchiveColumns));
  for (int r = 0; r < rs->RecordCount(); ++r) list.push_back(ArchiveAt(*rs, r));
  return list;
}

std::optional<ArchivedExam> FindArchive(Store& store, const QString& name) {
  if (!store.TableExists(QStringLiteral("ExamArchive"))) return std::nullopt;
  auto rs = store.Query(
      QStringLiteral("SELECT %1 FROM ExamArchive WHERE 考试名称 = ?1").arg(kArchiveColumns),
      {name});
  if (rs->RecordCount() == 0) return std::nullopt;
  return ArchiveAt(*rs, 0);
}

int ArchiveCount(Store& store) {
  if (!store.TableExists(QStringLiteral("ExamArchive"))) return 0;
  return store.Scalar(QStringLiteral("SELECT count(*) FROM ExamArchive")).toInt();
}

// Refuses before any write when a subject lacks its score column in Fszb or its teacher column in
// Bjxxb, or when Fszb has no rows. Then, in one transaction, it removes a same-named archive when
// replace allows, writes the summary row under the next id, and copies Kmszb, Bjxxb and Fszb in
// rowid order. It saves the settings and makes the name and date the current exam's.
ArchivedExam SaveArchive(Store& store, const QString& name, const QDate& date, bool replace) {
  CheckName(name);
  const std::vector<Subject> subjects = LoadSubjects(store);
  const QStringList names = SubjectNames(subjects);
  const QStringList scoreColumns = store.ColumnNames(QStringLiteral("Fszb"));
  const QStringList classColumns = store.ColumnNames(QStringLiteral("Bjxxb"));
  for (const QString& s : names) {
    if (!scoreColumns.contains(s) || !classColumns.contains(TeacherColumn(s)))
      throw Refused(
          QStringLiteral("科目设置还没有确定（科目“%1”在分数总表或班级信息表中没有对应的列），"
                         "不能存档！")
              .arg(s));
  }
  if (store.Scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Fszb)")).toLongLong() == 0)
    throw Refused(QStringLiteral("分数总表中没有任何学生的分数，不能存档！"));

  Transaction tx(store);
  CreateArchiveTables(store);
  if (const auto old = FindArchive(store, name)) {
    if (!replace) throw Refused(QStringLiteral("已有名为“%1”的考试档案！").arg(name));
    DeleteRows(store, old->id);
  }
  // One above the largest id, or 1 when there are no archives. A deleted archive's id can come
  // back.
  const qint64 id =
      store.Scalar(QStringLiteral("SELECT coalesce(max(考试编号), 0) + 1 FROM ExamArchive"))
          .toLongLong();
  const QString savedAt =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // 学校数 counts the distinct 学校 values in Bjxxb, 班级数 counts Bjxxb's rows and 学生数 counts Fszb's
  // rows. 科目数 is the number of subjects.
  store.Exec(
      QStringLiteral(
          "INSERT INTO ExamArchive (%1) VALUES (?1, ?2, ?3, ?4, (SELECT count(DISTINCT 学校) "
          "FROM Bjxxb), (SELECT count(*) FROM Bjxxb), (SELECT count(*) FROM Fszb), ?5)")
          .arg(kArchiveColumns),
      {id, name, date.toString(Qt::ISODate), savedAt, qint64(names.size())});

  const QStringList subjectColumns = BaseTableDef(QStringLiteral("Kmszb")).ColumnNames();
  // 序 keeps each source row's rowid, so loading can restore the original order.
  store.Exec(QStringLiteral("INSERT INTO ArchivedSubject (考试编号, 序, %1) SELECT ?1, rowid, %1 "
                            "FROM Kmszb ORDER BY rowid")
                 .arg(Quoted(subjectColumns).join(QStringLiteral(", "))),
             {id});
  QStringList teachers, scores;
  for (const QString& s : names) {
    teachers << QuoteName(TeacherColumn(s));
    scores << QuoteName(s);
  }
  const QStringList fixedClass = Quoted(BjxxbDef({}).ColumnNames());
  // Fixed Bjxxb columns are copied as they are. The subjects' teacher columns become one JSON
  // array in subject order: subjects A and B give json_array of TeacherColumn(A) and
  // TeacherColumn(B).
  store.Exec(QStringLiteral("INSERT INTO ArchivedClass (考试编号, 序, %1, 任课教师) SELECT ?1, "
                            "rowid, %1, json_array(%2) FROM Bjxxb ORDER BY rowid")
                 .arg(fixedClass.join(QStringLiteral(", ")), teachers.join(QStringLiteral(", "))),
             {id});
  const QStringList fixedScore = Quoted(FszbDef({}).ColumnNames());
  store.Exec(QStringLiteral("INSERT INTO ArchivedScore (考试编号, 序, %1, 分数) SELECT ?1, rowid, "
                            "%1, json_array(%2) FROM Fszb ORDER BY rowid")
                 .arg(fixedScore.join(QStringLiteral(", ")), scores.join(QStringLiteral(", "))),
             {id});
  SaveSettings(store, id);
  SetCurrentExamTitle(store, name, date);
  tx.Commit();
  // Read back to return the stored id and counts.
  return *FindArchive(store, name);
}

void RenameArchive(Store& store, const QString& name, const QString& newName) {
  CheckName(newName);
  Transaction tx(store);
  const ArchivedExam exam = Existing(store, name);
  // Renaming to the same name only confirms that the archive exists and changes nothing.
  if (newName == name) return;
  if (FindArchive(store, newName))
    throw Refused(QStringLiteral("已有名为“%1”的考试档案，请换一个名称！").arg(newName));
  store.Exec(QStringLiteral("UPDATE ExamArchive SET 考试名称 = ?2 WHERE 考试编号 = ?1"),
             {exam.id, newName});
  // The current exam and the chosen reference follow the archive they name.
  store.Exec(QStringLiteral("UPDATE CurrentExam SET 考试名称 = ?2 WHERE 考试名称 = ?1"),
             {name, newName});
  store.Exec(QStringLiteral("UPDATE CurrentExam SET 参照考试 = ?2 WHERE 参照考试 = ?1"),
             {name, newName});
  tx.Commit();
}

// Clears any 参照考试 that named this archive. The current exam's own name is left as it is.
void DeleteArchive(Store& store, const QString& name) {
  Transaction tx(store);
  const ArchivedExam exam = Existing(store, name);
  DeleteRows(store, exam.id);
  store.Exec(QStringLiteral("UPDATE CurrentExam SET 参照考试 = NULL WHERE 参照考试 = ?1"), {name});
  tx.Commit();
}

int DeleteAllArchives(Store& store) {
  // Counted before the transaction and returned. A store without archive tables counts 0, and the
  // tables are created empty.
  const int count = ArchiveCount(store);
  Transaction tx(store);
  CreateArchiveTables(store);
  for (const char* table :
       {"ExamArchive", "ArchivedSubject", "ArchivedClass", "ArchivedScore", "ArchivedSetting"})
    store.Exec(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(table)));
  store.Exec(QStringLiteral("UPDATE CurrentExam SET 参照考试 = NULL"));
  tx.Commit();
  return count;
}

// The order matters. Kmszb is restored first because the subject list read back from it decides
// the column lists and the JSON positions used below. Results are cleared and the subject tables
// rebuilt before Bjxxb and Fszb are refilled. Then the settings are restored and the archive's
// name and date become current.
void LoadArchive(Store& store, const QString& name) {
  Transaction tx(store);
  const ArchivedExam exam = Existing(store, name);
  const QStringList subjectColumns = Quoted(BaseTableDef(QStringLiteral("Kmszb")).ColumnNames());
  store.Exec(QStringLiteral("DELETE FROM Kmszb"));
  store.Exec(QStringLiteral("INSERT INTO Kmszb (%1) SELECT %1 FROM ArchivedSubject WHERE 考试编号 "
                            "= ?1 ORDER BY 序")
                 .arg(subjectColumns.join(QStringLiteral(", "))),
             {exam.id});
  const QStringList names = SubjectNames(LoadSubjects(store));
  ClearResults(store);
  BuildSubjectTables(store, names);
  QStringList teacherColumns, teachers, scoreColumns, scores;
  for (int j = 0; j < names.size(); ++j) {
    teacherColumns << QuoteName(TeacherColumn(names[j]));
    // Position j of the archived arrays goes to subject j, so 任课教师 ->> 0 feeds the first subject's
    // teacher column.
    teachers << QStringLiteral("任课教师 ->> %1").arg(j);
    scoreColumns << QuoteName(names[j]);
    scores << QStringLiteral("分数 ->> %1").arg(j);
  }
  // Appends the per-subject items after the fixed columns, so target and source lists line up
  // position by position.
  auto joined = [](QStringList a, const QStringList& b) {
    a += b;
    return a.join(QStringLiteral(", "));
  };
  const QStringList fixedClass = Quoted(BjxxbDef({}).ColumnNames());
  store.Exec(QStringLiteral("INSERT INTO Bjxxb (%1) SELECT %2 FROM ArchivedClass WHERE 考试编号 = "
                            "?1 ORDER BY 序")
                 .arg(joined(fixedClass, teacherColumns), joined(fixedClass, teachers)),
             {exam.id});
  const QStringList fixedScore = Quoted(FszbDef({}).ColumnNames());
  store.Exec(QStringLiteral("INSERT INTO Fszb (%1) SELECT %2 FROM ArchivedScore WHERE 考试编号 = "
                            "?1 ORDER BY 序")
                 .arg(joined(fixedScore, scoreColumns), joined(fixedScore, scores)),
             {exam.id});
  LoadSettings(store, exam.id);
  const auto date = ParseExamDate(exam.date);
  // An archived date that no longer parses falls back to today.
  SetCurrentExamTitle(store, exam.name, date ? *date : QDate::currentDate());
  tx.Commit();
}

bool SaveArchiveAsking(Store& store, Prompter& prompter, const QString& name, const QDate& date) {
  // A bad name is refused before any question is shown.
  CheckName(name);
  bool replace = false;
  if (FindArchive(store, name)) {
    if (prompter.Ask(
            Question(QStringLiteral("已有名为“%1”的考试档案，要用本次考试替换它吗？").arg(name))) !=
        Button::Yes)
      return false;
    replace = true;
  }
  SaveArchive(store, name, date, replace);
  return true;
}

bool DeleteArchiveAsking(Store& store, Prompter& prompter, const QString& name) {
  // An unknown name throws before the question is shown.
  Existing(store, name);
  if (prompter.Ask(Question(
          QStringLiteral("确实要删除考试档案“%1”吗？删除后不能恢复！").arg(name))) != Button::Yes)
    return false;
  DeleteArchive(store, name);
  return true;
}

bool LoadArchiveAsking(Store& store, Prompter& prompter, const QString& name) {
  Existing(store, name);
  if (prompter.Ask(Question(QStringLiteral("调入考试“%1”将替换当前的科目、班级和分数，并清除已有的"
                                           "分析结果。确实要调入吗？")
                                .arg(name))) != Button::Yes)
    return false;
  LoadArchive(store, name);
  return true;
}

ProgressSettings LoadProgressSettings(Store& store) {
  ProgressSettings s;
  if (!store.TableExists(QStringLiteral("CurrentExam"))) return s;
  auto rs = store.Query(QStringLiteral("SELECT 参照考试, 匹配方式 FROM CurrentExam LIMIT 1"));
  if (rs->RecordCount() == 0) return s;
  s.reference = rs->At(0, 0).toString();
  // An unrecognised match text falls back to MatchBy::ExamNumber. A null reference reads as an
  // empty string.
  s.match = ParseMatchBy(rs->At(0, 1).toString()).value_or(MatchBy::ExamNumber);
  return s;
}

void SaveProgressSettings(Store& store, const ProgressSettings& settings) {
  Transaction tx(store);
  CreateArchiveTables(store);
  EnsureCurrentRow(store);
  store.Exec(QStringLiteral("UPDATE CurrentExam SET 参照考试 = ?1, 匹配方式 = ?2"),
             {settings.reference.isEmpty() ? QVariant() : QVariant(settings.reference),
              MatchByText(settings.match)});
  tx.Commit();
}

// Refuses, in order: no reference, a reference no longer archived, the current exam itself, and an
// archive that shares no subject name with the current subjects. Otherwise it returns the archive.
ArchivedExam CheckReference(Store& store, const QString& reference) {
  if (reference.isEmpty())
    throw Refused(
        QStringLiteral("没有选择参照考试，不能进行进退步分析！请先选择一次已存档的考试。"));
  const auto exam = FindArchive(store, reference);
  if (!exam)
    throw Refused(
        QStringLiteral("参照考试“%1”已不在考试档案中，请重新选择参照考试！").arg(reference));
  if (reference == CurrentExamTitle(store).name)
    throw Refused(QStringLiteral("参照考试“%1”就是本次考试，不能和自己比较！请选择另一次考试。")
                      .arg(reference));
  QStringList current = SubjectNames(LoadSubjects(store));
  auto rs = store.Query(QStringLiteral("SELECT 科目名称 FROM ArchivedSubject WHERE 考试编号 = ?1"),
                        {exam->id});
  bool shared = false;
  for (int r = 0; r < rs->RecordCount(); ++r) shared |= current.contains(rs->At(r, 0).toString());
  if (!shared)
    throw Refused(QStringLiteral("参照考试“%1”与本次考试没有相同的科目，不能进行进退步分析！")
                      .arg(reference));
  return *exam;
}

namespace {

// Tenths (kNoValue for none) as the decimal the tables hold.
void BindValue(Statement& st, int index, qint64 tenths) {
  // Values are held in tenths, so 125 is bound as the real 12.5.
  if (tenths == kNoValue)
    st.BindNull(index);
  else
    st.BindReal(index, double(tenths) / 10.0);
}

// Jtbxsb is kept as one row per matched student (Jtbryb: 学校, 班级, 考号, 姓名, then each compared
// subject's columns of Jtbxsb as "科目.列", 总分 last) and the compared subjects in order (Jtbkmb:
// 序 from 1, 科目), and shown as a view with exactly Jtbxsb's columns, per student in stored
// order then subject order. No subject name holds a dot, nor is one 总分.
QString SubjectColumn(const QString& subject, const QString& column) {
  return subject + QLatin1Char('.') + column;
}

// Keeps Jtbxsb's first four columns, leaves out column 4, and repeats columns 5 onward for each
// subject under SubjectColumn names. With subjects A and B, the result is the four student
// columns, then A's copies, then B's.
TableDef JtbrybDef(const QStringList& subjects) {
  const TableDef students = JtbxsbDef();
  TableDef def{QStringLiteral("Jtbryb"), students.columns.mid(0, 4)};
  for (const QString& s : subjects) {
    for (qsizetype i = 5; i < students.columns.size(); ++i)
      def.columns << ColumnDef{SubjectColumn(s, students.columns[i].name),
                               students.columns[i].type};
  }
  return def;
}

// 序 is declared integer primary key, so it serves as the rowid. The second column is Jtbxsb's
// column 4.
TableDef JtbkmbDef() {
  TableDef def{QStringLiteral("Jtbkmb"), {}};
  def.columns << ColumnDef{QStringLiteral("序"), QStringLiteral("integer primary key")}
              << JtbxsbDef().columns[4];
  return def;
}

// Builds one SELECT arm per subject k. Each arm joins every Jtbryb row with the Jtbkmb row whose 序
// is k + 1, and renames that subject's prefixed columns back to Jtbxsb's names. The arms are
// joined by UNION ALL and ordered by student rowid, then subject position. The two helper columns
// do not appear in the outer select. With two subjects, each student shows as two rows.
QString ProgressStudentsViewSql(const QStringList& subjects) {
  const TableDef def = JtbxsbDef();
  QStringList arms;
  for (qsizetype k = 0; k < subjects.size(); ++k) {
    // Every column is a plain column of a table, so that the view keeps the declared types.
    QStringList cols{QStringLiteral("m.rowid AS \"kv.row\""),
                     QStringLiteral("k.序 AS \"kv.subject\"")};
    for (qsizetype i = 0; i < 4; ++i)
      cols << QStringLiteral("m.%1 AS %1").arg(QuoteName(def.columns[i].name));
    cols << QStringLiteral("k.%1 AS %1").arg(QuoteName(def.columns[4].name));
    for (qsizetype i = 5; i < def.columns.size(); ++i) {
      cols << QStringLiteral("m.%1 AS %2")
                  .arg(QuoteName(SubjectColumn(subjects[k], def.columns[i].name)),
                       QuoteName(def.columns[i].name));
    }
    arms << QStringLiteral("SELECT %1 FROM Jtbryb AS m, Jtbkmb AS k WHERE k.序 = %2")
                .arg(cols.join(QStringLiteral(", ")))
                .arg(k + 1);
  }
  QStringList names;
  for (const QString& c : def.ColumnNames()) names << QuoteName(c);
  return QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM (%3) ORDER BY \"kv.row\", \"kv.subject\"")
      .arg(QuoteName(def.name), names.join(QStringLiteral(", ")),
           arms.join(QStringLiteral(" UNION ALL ")));
}

// Jtbxsb from the flat result: one row per matched student in Jtbryb, bound value by value
// through one prepared insert, and the view that shows it per student and subject.
void WriteProgressStudents(Store& store, const ExamSnapshot& current,
                           const ProgressResult& result) {
  QStringList subjects;
  for (const ProgressColumn& c : result.columns) subjects << QString::fromUtf8(c.subject);
  store.DropTableIfExists(JtbxsbDef().name);  // the view of the last run, or an older table
  const TableDef subjectDef = JtbkmbDef();
  CreateResultTable(store, subjectDef);
  {
    // This block ends the subject insert before the student insert is prepared.
    Statement ins(store, InsertSql(subjectDef));
    for (qsizetype k = 0; k < subjects.size(); ++k) {
      ins.BindInt(1, k + 1);
      ins.BindUtf8(2, result.columns[size_t(k)].subject);
      ins.Run();
    }
  }
  const TableDef def = JtbrybDef(subjects);
  CreateResultTable(store, def);
  Statement ins(store, InsertSql(def));
  // Each matched pair links current student s with reference row r. Before-values are indexed by r
  // and now-values by s. BindStudent fills the four student parameters, and each subject then
  // takes eight parameters from 5 on.
  for (const auto& [s, r] : result.matched) {
    BindStudent(ins, current, size_t(s));
    int col = 5;
    for (const ProgressColumn& c : result.columns) {
      BindValue(ins, col, c.before[size_t(r)]);
      BindValue(ins, col + 1, c.now[size_t(s)]);
      const qint64 rankA = c.rankBefore[size_t(r)], rankB = c.rankNow[size_t(s)];
      BindRank(ins, col + 2, rankA);
      BindRank(ins, col + 3, rankB);
      // Rank change is before minus now, so going from rank 10 to rank 4 gives 6. A rank of 0 or
      // less on either side gives NULL.
      if (rankA > 0 && rankB > 0)
        ins.BindInt(col + 4, rankA - rankB);
      else
        ins.BindNull(col + 4);
      const qint64 tA = c.tBefore[size_t(r)], tB = c.tNow[size_t(s)];
      BindValue(ins, col + 5, tA);
      BindValue(ins, col + 6, tB);
      // Now minus before, in tenths. It is NULL when either value is missing.
      BindValue(ins, col + 7, tA != kNoValue && tB != kNoValue ? tB - tA : kNoValue);
      col += 8;
    }
    ins.Run();
  }
  // The view takes the name of the Jtbxsb dropped above.
  store.Exec(ProgressStudentsViewSql(subjects));
}

}  // namespace

void WriteProgressTables(Store& store, const ExamSnapshot& current, const ProgressResult& result) {
  WriteProgressStudents(store, current, result);
  WriteTable(store, result.groups);
}

// Validates the reference, reads the archived snapshot and compares it with the current one by the
// chosen match. It then writes the tables and returns the summary text.
QString WriteProgress(Store& store, const ExamSnapshot& current, const ProgressSettings& settings) {
  const ArchivedExam reference = CheckReference(store, settings.reference);
  const ExamSnapshot before = ReadExamSnapshot(store, SnapshotSource::Archived(reference.id));
  const ProgressResult result = ComputeProgress(current, before, settings.match);
  WriteProgressTables(store, current, result);
  return ProgressSummaryText(result.summary, settings.match);
}

}  // namespace kv
