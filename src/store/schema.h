#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace kv {

class Store;

struct ColumnDef {
  QString name;
  QString type;  // declared type, as written: "varchar(10)", "short", "NUMERIC(4,1)", ...
  bool operator==(const ColumnDef& o) const;
};

// One table layout. Every table of the store is created from one of these.
struct TableDef {
  QString name;
  QList<ColumnDef> columns;
  QStringList ColumnNames() const;
  TableDef Renamed(const QString& newName) const;
};

// CREATE TABLE with each declared type kept as written and a CHECK per column that refuses
// what the type cannot hold. Tables written only by the analysis engine go without the CHECKs
// (`checks` false): the engine is their only writer.
QString CreateTableSql(const TableDef& def, bool checks = true);
// Drops the table if it exists, then creates it empty.
void CreateTable(Store& store, const TableDef& def, bool checks = true);

// The fifteen base tables in their order of creation.
const QList<TableDef>& BaseTableDefs();
const TableDef& BaseTableDef(const QString& name);  // throws StoreError for an unknown name

// CreateStore: a new, empty encrypted store file (refuses an existing file).
std::unique_ptr<Store> CreateStore(const QString& path, const QString& key);
// Opens the store the program works on, widening a layout made before (WidenOldLayout). When
// `key` does not open it, the previous key that an unfinished key change keeps in the settings
// is tried. Files
// only looked at or copied from (a restore's source) are opened with Store::Open and left as
// they are.
std::unique_ptr<Store> OpenWorkingStore(const QString& path, const QString& key);
// Drops and recreates the fifteen base tables empty, in one transaction; other tables stay.
void CreateBaseTables(Store& store);

// Names made from data.
QString TeacherColumn(const QString& subject);          // 语文教师
QString SubjectRankingTable(const QString& subject);    // 语文单科排名表
QString SubjectBandTable(const QString& subject);       // 语文单科分段人数表
QString CoefficientColumn(const QString& coefficient);  // 90％
// Band count columns from boundaries b0 > b1 > ... (at least two): 含b0—b1含, b1—b2含, ...
QStringList BandColumns(const QStringList& boundaries);
// Column names of the fixed layouts that a subject may not take as its name.
QStringList ReservedColumnNames();

// The rule a subject name breaks, as a sentence for the user; nullopt when the name may serve as
// a column and table name (1-2 characters counted as characters, not UTF-16 units; no fixed
// column name, no quote, bracket, dot, blank or control character, none of the characters a
// worksheet or file name cannot hold). Longer names are refused, never cut.
std::optional<QString> SubjectNameProblem(const QString& name);
// A full mark of 0 leaves no rate to compute.
inline const QString kZeroFullMarkText = QStringLiteral("科目满分不能为 0！");
// The rule a whole Kmszb row breaks (name as above, full mark a whole number from 1 to 999, the
// two thresholds whole numbers from 0 to the full mark), for rows that did not come through the
// subject boxes, such as an imported Kmszb.
std::optional<QString> SubjectRowProblem(const QString& name, const QVariant& fullMark,
                                         const QVariant& excellent, const QVariant& pass);

// Subject tables, for a subject list in stored order.
TableDef FszbDef(const QStringList& subjects);
TableDef BjxxbDef(const QStringList& subjects);
// The ranking table as the subject commit creates it, or (afterRun) as a ranking run rebuilds it.
TableDef SubjectRankingDef(const QString& subject, bool afterRun = false);
TableDef ZfmcbDef(const QStringList& subjects);
// The per-subject ranking tables as one row per student (Dkmcb: 学校, 班级, 考号, 姓名, the class
// row in Dkjsb, and per subject its score and the three ranks) and the subjects' teachers per
// class (Dkjsb). Each subject's ranking table is a view over the two, with exactly the columns,
// types and row order of SubjectRankingDef(subject, true).
TableDef DkmcbDef(const QStringList& subjects);
TableDef DkjsbDef(const QStringList& subjects);
QString SubjectRankingViewSql(const QString& subject);
// Turns the ranking views of subjects no longer in `subjects` into tables holding the rows they
// show, so that rebuilding Dkmcb keeps the last ranking of a subject that was taken away, as a
// ranking table always did. The caller holds the transaction.
void KeepStaleRankingViews(Store& store, const QStringList& subjects);
// Band tables.
TableDef FdbDef(const QStringList& coefficients);
TableDef ZffdfstjbDef(const QStringList& boundaries);
TableDef XZffdfstjbDef(const QStringList& boundaries);
TableDef SubjectBandDef(const QString& subject, const QStringList& boundaries);

// Quality analysis: one row per scope group and subject (Kmzlfxb), one row per student with a
// standard score and a percentile per subject (Xsbzfb), and the two coefficients of the good and
// the low line (Zlxsb, one row; absent means the defaults).
TableDef KmzlfxbDef();
TableDef XsbzfbDef(const QStringList& subjects);
TableDef ZlxsbDef();
QString StandardScoreColumn(const QString& subject);  // 语文标准分
QString PercentileColumn(const QString& subject);     // 语文百分等级

// Score lines: the lines and rank cut-offs as set (Sxszb: 档次, 方式 分数/比例/人数 or 名次 for a
// cut-off, 数值), the lines' figures per scope group and subject (Sxfxb), and the students within
// each rank cut-off per school and class (Mcdfb, one 前n名 column per cut-off).
TableDef SxszbDef();
TableDef SxfxbDef();
TableDef McdfbDef(const QList<qint64>& cutoffs);
QString CutoffColumn(qint64 cutoff);  // 前50名

// The declared type a column of a store made before the capacity was widened now has (学校
// varchar(10) -> varchar(30), 班级, 考号, 姓名, teacher names, 序号, ranks); any other: `declared`.
QString WidenedType(const QString& column, const QString& declared);
// Widens the narrow columns of a store made before, in one transaction; rows stay as they are.
// Returns how many tables were widened. Tables not made by this program are left alone.
int WidenOldLayout(Store& store);

// Drops and creates Fszb, Bjxxb and one ranking table per subject, all empty.
void BuildSubjectTables(Store& store, const QStringList& subjects);

}  // namespace kv

namespace kv {

// The exam archive (考试档案). ExamArchive: one row per archived exam (考试编号, 考试名称 unique,
// 考试日期 as YYYY-MM-DD, 存档时间, and its counts for the list). Its inputs, keyed by 考试编号:
// ArchivedSubject (the Kmszb rows), ArchivedClass (the Bjxxb rows, the teachers as a JSON array
// in subject order), ArchivedScore (the Fszb rows, the scores as a JSON array in subject order),
// ArchivedSetting (each setting table: its columns and rows as JSON). 序 keeps stored order.
// CurrentExam: one row, the current exam's name and date and the chosen reference exam.
const QList<TableDef>& ArchiveTableDefs();
// Creates the archive tables and their indexes where missing, in one transaction; returns how
// many tables were created. Safe to call on every open.
int CreateArchiveTables(Store& store);

// The comparison with a reference exam: one row per matched student and compared subject
// (Jtbxsb), one row per group and subject (Jtbtjb). Written only by the engine.
TableDef JtbxsbDef();
TableDef JtbtjbDef();

}  // namespace kv
