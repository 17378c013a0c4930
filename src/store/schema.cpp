/*
 * Holds the table layouts this program creates as lists of names and declared types (TableDef),
 * and builds CREATE TABLE text from them, with CHECK constraints from ColumnType when asked. The
 * fixed base and archive layouts are built once into function-local statics. Layouts that depend
 * on the exam's subjects, band boundaries, coefficients or cutoffs are built on each call from
 * shared width constants, so one width change reaches every table that uses it. Opening a working
 * store also rewrites older column types in place and adds any missing archive tables. Subject
 * names are checked here because they become names of columns, tables, worksheets and files.
 */
#include "store/schema.h"

#include "store/column_type.h"
#include "store/settings.h"
#include "store/store.h"

namespace kv {
namespace {

using Cols = QList<ColumnDef>;

// Wide enough for a county or city exam: up to 99,999 classes, long school and person names.
const QString kSchoolType = QStringLiteral("varchar(30)");
const QString kClassType = QStringLiteral("varchar(10)");
const QString kExamNumberType = QStringLiteral("varchar(20)");
const QString kPersonType = QStringLiteral("varchar(20)");  // 姓名 and teacher names
// Used for 序号 of the class tables; WidenedType moves the older varchar(3) up to this.
const QString kClassNumberType = QStringLiteral("varchar(5)");

TableDef Def(const QString& name, Cols columns) { return TableDef{name, std::move(columns)}; }

// Head counts summed over a school or the whole area can pass 32767: 32-bit.
const Cols kRateColumnsTail = {
    {QStringLiteral("学生基数"), QStringLiteral("integer")},
    {QStringLiteral("参评人数"), QStringLiteral("integer")},
    {QStringLiteral("参考人数"), QStringLiteral("integer")},
    {QStringLiteral("平均分"), QStringLiteral("NUMERIC(5,2)")},
    {QStringLiteral("优秀率"), QStringLiteral("NUMERIC(5,2)")},
    {QStringLiteral("及格率"), QStringLiteral("NUMERIC(5,2)")},
};

// Called once through BaseTableDefs. CreateBaseTables creates the tables in this order, and
// ReservedColumnNames collects its column names from here.
QList<TableDef> MakeBaseTables() {
  const QString v10 = QStringLiteral("varchar(10)");
  const QString v6 = QStringLiteral("varchar(6)");
  const QString sh = QStringLiteral("short");
  const QString school = kSchoolType;
  const QString cls = kClassType;
  const QString person = kPersonType;
  const QString rank = QStringLiteral("integer");
  QList<TableDef> t;
  // 用户密码 holds an Argon2id hash (about 100 characters), never the password itself.
  t << Def("Yhb", {{"用户ID", v10},
                   {"用户名称", v6},
                   {"用户密码", "varchar(128)"},
                   {"用户类型", v10},
                   {"密码保存", "varchar(1)"}});
  t << Def(
      "Kmszb",
      {{"科目代码", sh}, {"科目名称", v10}, {"科目满分", sh}, {"优秀分数", sh}, {"及格分数", sh}});
  t << Def("BBjxxb",
           {{"序号", kClassNumberType}, {"学校", school}, {"班级", cls}, {"参考人数", sh}});
  t << Def("Bllyfb", Cols{{"序号", "integer"},
                          {"学校", school},
                          {"科目", v10},
                          {"任课教师", person},
                          {"班级", cls}} +
                         kRateColumnsTail +
                         Cols{{"平均分排名", rank}, {"优秀率排名", rank}, {"及格率排名", rank}});
  t << Def("BBllyfb", {{"学校", school},
                       {"科目", v10},
                       {"任课教师", person},
                       {"班级", cls},
                       {"学生基数", "integer"},
                       {"参评人数", "integer"},
                       {"参考人数", "integer"},
                       {"分数和", "single"},
                       {"优秀人数", sh},
                       {"及格人数", sh}});
  // Jllyfb repeats Bllyfb's columns except that its 班级 is varchar(50), not kClassType.
  t << Def("Jllyfb", Cols{{"序号", "integer"},
                          {"学校", school},
                          {"科目", v10},
                          {"任课教师", person},
                          {"班级", "varchar(50)"}} +
                         kRateColumnsTail +
                         Cols{{"平均分排名", rank}, {"优秀率排名", rank}, {"及格率排名", rank}});
  t << Def("JJllyfb", {{"学校", school},
                       {"科目", v10},
                       {"任课教师", person},
                       {"学生基数", "integer"},
                       {"参评人数", "integer"},
                       {"参考人数", "integer"},
                       {"分数和", "single"},
                       {"优秀人数", sh},
                       {"及格人数", sh}});
  t << Def("Xllyfb", Cols{{"序号", sh}, {"学校", school}, {"科目", v10}} + kRateColumnsTail +
                         Cols{{"平均分排名", rank}, {"优秀率排名", rank}, {"及格率排名", rank}});
  t << Def("Pllyfb", Cols{{"序号", sh}, {"科目", v10}} + kRateColumnsTail +
                         Cols{{"平均分排名", rank}, {"优秀率排名", rank}, {"及格率排名", rank}});
  t << Def("Xzfsjfb", {{"学校", school},
                       {"学生基数", "integer"},
                       {"参评人数", "integer"},
                       {"参考人数", "integer"},
                       {"总分平均分", "NUMERIC(7,2)"},
                       {"平均分排名", rank}});
  t << Def("Bzfsjfb", {{"学校", school},
                       {"班级", cls},
                       {"班主任", person},
                       {"学生基数", "integer"},
                       {"参评人数", "integer"},
                       {"参考人数", "integer"},
                       {"总分平均分", "NUMERIC(7,2)"},
                       {"平均分排名", rank}});
  t << Def("Xcprsb", {{"学校", school}, {"学生基数", "integer"}, {"参评人数", "integer"}});
  t << Def("Bcprsb", {{"学校", school},
                      {"班级", cls},
                      {"班主任", person},
                      {"学生基数", "integer"},
                      {"参评人数", "integer"}});
  t << Def("Fdxsb", {{"分段号", sh}, {"分段系数", "varchar(4)"}});
  t << Def("Zffdfsb", {{"分段号", sh}, {"分段分数", sh}});
  return t;
}

// Gives one integer column per band, with the names built by BandColumns.
Cols BandColumnDefs(const QStringList& boundaries) {
  Cols cols;
  for (const QString& c : BandColumns(boundaries)) cols << ColumnDef{c, QStringLiteral("integer")};
  return cols;
}

}  // namespace

QStringList TableDef::ColumnNames() const {
  QStringList names;
  for (const auto& c : columns) names << c.name;
  return names;
}

// Type text is compared exactly, case included. WidenOldLayout uses this to tell whether
// WidenedType changed any column of a table.
bool ColumnDef::operator==(const ColumnDef& o) const { return name == o.name && type == o.type; }

TableDef TableDef::Renamed(const QString& newName) const { return TableDef{newName, columns}; }

// Each column becomes its quoted name and declared type, plus, when `checks` is set, a named CHECK
// from ColumnType::Parse; types with no check expression get none. WidenOldLayout compares this
// text with the CREATE statement stored in sqlite_schema, so any change to its wording makes
// tables already stored fail that comparison.
QString CreateTableSql(const TableDef& def, bool checks) {
  QStringList cols;
  for (const auto& c : def.columns) {
    const QString q = QuoteName(c.name);
    const QString check = ColumnType::Parse(c.type).CheckExpression(q);
    QString col = q + QLatin1Char(' ') + c.type;
    // The constraint carries the column's name, so a refusal names the column.
    if (checks && !check.isEmpty())
      col += QStringLiteral(" CONSTRAINT %1 CHECK (%2)").arg(q, check);
    cols << col;
  }
  return QStringLiteral("CREATE TABLE %1(%2)")
      .arg(QuoteName(def.name), cols.join(QStringLiteral(", ")));
}

// Any table of the same name is dropped first, so rebuilding a layout discards the rows it held.
void CreateTable(Store& store, const TableDef& def, bool checks) {
  store.DropTableIfExists(def.name);
  store.Exec(CreateTableSql(def, checks));
}

// Built on first use and then shared by every caller.
const QList<TableDef>& BaseTableDefs() {
  static const QList<TableDef> tables = MakeBaseTables();
  return tables;
}

// A linear search. An unknown name throws StoreError rather than returning an empty layout.
const TableDef& BaseTableDef(const QString& name) {
  for (const auto& t : BaseTableDefs()) {
    if (t.name == name) return t;
  }
  throw StoreError(QStringLiteral("没有名为“%1”的基本表。").arg(name));
}

std::unique_ptr<Store> CreateStore(const QString& path, const QString& key) {
  return Store::Create(path, key);
}

// The previous key is tried only on a WrongKey failure, only when the settings keep one, and only
// when it differs from the key just tried. Any other error propagates, and so does a failure with
// the previous key.
std::unique_ptr<Store> OpenWorkingStore(const QString& path, const QString& key) {
  std::unique_ptr<Store> store;
  try {
    store = Store::Open(path, key);
  } catch (const StoreError& e) {
    // A key change cut short after the settings named the new key still leaves the store
    // under the old one, which the settings keep for that moment.
    const QString previous = StoreSettings::ReadBeside(path).previousKey;
    if (e.kind() != StoreError::Kind::WrongKey || previous.isEmpty() || previous == key) throw;
    store = Store::Open(path, previous);
  }
  // These run on every open. Widening touches only tables in the old layouts, and archive tables
  // are created only where missing, so a current store gets no writes.
  WidenOldLayout(*store);
  CreateArchiveTables(*store);
  return store;
}

// Every base table is recreated in one transaction, which is committed only after the last one is
// built.
void CreateBaseTables(Store& store) {
  Transaction tx(store);
  for (const auto& t : BaseTableDefs()) CreateTable(store, t);
  tx.Commit();
}

QString TeacherColumn(const QString& subject) { return subject + QStringLiteral("教师"); }
QString SubjectRankingTable(const QString& subject) {
  return subject + QStringLiteral("单科排名表");
}
QString SubjectBandTable(const QString& subject) {
  return subject + QStringLiteral("单科分段人数表");
}
QString CoefficientColumn(const QString& coefficient) { return coefficient + QStringLiteral("％"); }

// Fewer than two boundaries give no band. Only the first name carries 含 at both ends. For example,
// {100, 90, 80} gives 含100—90含 and 90—80含.
QStringList BandColumns(const QStringList& b) {
  QStringList cols;
  if (b.size() < 2) return cols;
  cols << QStringLiteral("含") + b[0] + QStringLiteral("—") + b[1] + QStringLiteral("含");
  for (int i = 1; i + 1 < b.size(); ++i)
    cols << b[i] + QStringLiteral("—") + b[i + 1] + QStringLiteral("含");
  return cols;
}

// Collects every base-table column, then the fixed student, rank and teacher columns and SQLite's
// rowid aliases, each listed once. Subjects become columns beside these, so SubjectNameProblem
// refuses them as subject names.
QStringList ReservedColumnNames() {
  QStringList names;
  for (const auto& t : BaseTableDefs()) {
    for (const auto& c : t.columns) {
      if (!names.contains(c.name)) names << c.name;
    }
  }
  for (const QString& n :
       {QStringLiteral("考号"), QStringLiteral("姓名"), QStringLiteral("总分"),
        QStringLiteral("班名次"), QStringLiteral("校名次"), QStringLiteral("片名次"),
        QStringLiteral("班主任"), QStringLiteral("任课教师"), QStringLiteral("名次"),
        QStringLiteral("rowid"), QStringLiteral("oid"), QStringLiteral("_rowid_")}) {
    if (!names.contains(n)) names << n;
  }
  return names;
}

std::optional<QString> SubjectNameProblem(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("科目名称不能为空。");
  // Code points are counted, not UTF-16 units, so a character outside the BMP counts once. 数学
  // passes; 数学课 is refused.
  if (name.toUcs4().size() > 2) return QStringLiteral("科目名称最多两个字。");
  for (QChar c : name) {
    const bool control =
        c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    // Quotes, brackets and dots are refused in both ASCII and full-width forms. Refusing dots
    // keeps subject columns apart from the dotted columns of Dkmcb and Dkjsb.
    if (control || c.isSpace() || QStringLiteral("'\"`[](){}.").contains(c) ||
        QStringLiteral("‘’“”【】（）。．").contains(c)) {
      return QStringLiteral("科目名称不能含有引号、括号、点、空格或控制字符。");
    }
  }
  // The name also names worksheets and workbook files of the exports.
  for (QChar c : name) {
    if (QStringLiteral("\\/?*:<>|").contains(c) || QStringLiteral("？＊：").contains(c)) {
      return QStringLiteral(
          "科目名称不能含有 \\ / ? * : < > | 这些不能用在工作表名或文件名中的字符。");
    }
  }
  // The comparison ignores case, so ROWID and Oid are refused as well.
  if (ReservedColumnNames().contains(name, Qt::CaseInsensitive)) {
    return QStringLiteral("“%1”是固定的列名，不能作科目名称。").arg(name);
  }
  return std::nullopt;
}

std::optional<QString> SubjectRowProblem(const QString& name, const QVariant& fullMark,
                                         const QVariant& excellent, const QVariant& pass) {
  if (auto problem = SubjectNameProblem(name)) return problem;
  // Rounds to one decimal and accepts only whole results. 100 and 100.0 give 100; 99.5 is refused;
  // a value that is not a number gives nullopt and is refused.
  auto whole = [](const QVariant& v) -> std::optional<qint64> {
    const auto d = RoundDecimal(v, 1);
    if (!d || d->units % 10 != 0) return std::nullopt;
    return d->units / 10;
  };
  const auto full = whole(fullMark);
  if (!full || *full < 0 || *full > 999) {
    return QStringLiteral("科目满分必须是 0 到 999 之间的整数！");
  }
  // A zero full mark gets its own message, before the excellent and pass marks are looked at.
  if (*full == 0) return kZeroFullMarkText;
  const auto e = whole(excellent);
  const auto p = whole(pass);
  // The excellent and pass marks are each checked against 0…full only, not against each other, so
  // a pass mark above the excellent mark is accepted.
  if (!e || !p || *e < 0 || *p < 0 || *e > *full || *p > *full) {
    return QStringLiteral("优秀分数和及格分数必须是 0 到科目满分之间的整数！");
  }
  return std::nullopt;
}

// Four identity columns, then one NUMERIC(4,1) column per subject named by the subject itself.
// Several layouts take their leading columns from FszbDef({}), so they share its widths.
TableDef FszbDef(const QStringList& subjects) {
  Cols cols{{"学校", kSchoolType},
            {"班级", kClassType},
            {"考号", kExamNumberType},
            {"姓名", kPersonType}};
  for (const QString& s : subjects) cols << ColumnDef{s, QStringLiteral("NUMERIC(4,1)")};
  return Def(QStringLiteral("Fszb"), cols);
}

// Teacher columns are named subject + 教师 and follow the order of `subjects`; 班主任 always comes
// last.
TableDef BjxxbDef(const QStringList& subjects) {
  Cols cols{{"序号", kClassNumberType}, {"学校", kSchoolType},   {"班级", kClassType},
            {"学生基数", "integer"},    {"参评人数", "integer"}, {"参考人数", "integer"}};
  for (const QString& s : subjects) cols << ColumnDef{TeacherColumn(s), kPersonType};
  cols << ColumnDef{QStringLiteral("班主任"), kPersonType};
  return Def(QStringLiteral("Bjxxb"), cols);
}

// afterRun changes only the declared type of the score column. For subject 语文, the table is
// 语文单科排名表 and its score column is 语文.
TableDef SubjectRankingDef(const QString& subject, bool afterRun) {
  // Area ranks of a large exam pass 32767.
  const QString rank = QStringLiteral("integer");
  return Def(SubjectRankingTable(subject),
             {{"学校", kSchoolType},
              {"班级", kClassType},
              {"考号", kExamNumberType},
              {"姓名", kPersonType},
              {subject, afterRun ? QStringLiteral("NUMERIC(4,1)") : QStringLiteral("decimal(4,1)")},
              {"班名次", rank},
              {"校名次", rank},
              {"片名次", rank},
              {"任课教师", kPersonType}});
}

TableDef ZfmcbDef(const QStringList& subjects) {
  // Starts from FszbDef's columns under the new name, then adds the total (smallint) and the three
  // ranks (integer) and 班主任.
  TableDef def = FszbDef(subjects).Renamed(QStringLiteral("Zfmcb"));
  // Ranks are 32-bit: an area rank of a large exam passes 32767.
  def.columns << ColumnDef{"总分", "smallint"} << ColumnDef{"班名次", "integer"}
              << ColumnDef{"校名次", "integer"} << ColumnDef{"片名次", "integer"}
              << ColumnDef{"班主任", kPersonType};
  return def;
}

// Columns of Dkmcb and Dkjsb named after a subject; the others hold a dot, which no subject name
// does.
const QString kClassRowColumn = QStringLiteral("班.行");
// Gives names such as 语文.班名次 for the per-subject rank columns of Dkmcb.
QString RankColumn(const QString& subject, const QString& rank) {
  return subject + QLatin1Char('.') + rank;
}

TableDef DkmcbDef(const QStringList& subjects) {
  // This layout's order is relied on by index: 0–3 are the identity columns, 4 the score, 5–7 the
  // ranks and 8 任课教师. SubjectRankingViewSql depends on the same order.
  const TableDef ranking = SubjectRankingDef(QString(), true);
  // Takes the identity columns, then per subject the score type and three dotted rank columns from
  // SubjectRankingDef, so the two layouts stay in step. SubjectRankingViewSql joins Dkjsb on 班.行.
  Cols cols = ranking.columns.mid(0, 4);
  cols << ColumnDef{kClassRowColumn, QStringLiteral("integer")};
  for (const QString& s : subjects) {
    cols << ColumnDef{s, ranking.columns[4].type};
    for (int i = 5; i <= 7; ++i)
      cols << ColumnDef{RankColumn(s, ranking.columns[i].name), ranking.columns[i].type};
  }
  return Def(QStringLiteral("Dkmcb"), cols);
}

TableDef DkjsbDef(const QStringList& subjects) {
  // In SQLite an integer primary key column is the rowid alias, so each 班.行 value appears at most
  // once.
  Cols cols{{kClassRowColumn, QStringLiteral("integer primary key")}};
  for (const QString& s : subjects) cols << ColumnDef{s, kPersonType};
  return Def(QStringLiteral("Dkjsb"), cols);
}

// Builds a view that gives one subject's slice of Dkmcb the column names of SubjectRankingDef.
// 任课教师 comes from that subject's Dkjsb column through a left join on 班.行, so a row with no teacher
// row still appears, with a null teacher. Rows come in Dkmcb's rowid order.
QString SubjectRankingViewSql(const QString& subject) {
  const TableDef def = SubjectRankingDef(subject, true);
  QStringList cols;
  for (int i = 0; i < 5; ++i) {
    const QString name = QuoteName(def.columns[i].name);
    cols << QStringLiteral("m.%1 AS %1").arg(name);
  }
  for (int i = 5; i <= 7; ++i) {
    cols << QStringLiteral("m.%1 AS %2")
                .arg(QuoteName(RankColumn(subject, def.columns[i].name)),
                     QuoteName(def.columns[i].name));
  }
  cols << QStringLiteral("j.%1 AS %2").arg(QuoteName(subject), QuoteName(def.columns[8].name));
  return QStringLiteral(
             "CREATE VIEW %1 AS SELECT %2 FROM Dkmcb AS m LEFT JOIN Dkjsb AS j ON j.\"班.行\" = "
             "m.\"班.行\" ORDER BY m.rowid")
      .arg(QuoteName(def.name), cols.join(QStringLiteral(", ")));
}

// Each view named …单科排名表 whose subject is not in `subjects` is replaced by a table of the same
// name that holds the view's current rows, so those rows no longer depend on Dkmcb and Dkjsb. A
// view that fails to read is dropped. A view whose columns differ from SubjectRankingDef is left
// alone.
void KeepStaleRankingViews(Store& store, const QStringList& subjects) {
  const QString suffix = SubjectRankingTable(QString());
  QStringList stale;
  {
    Statement st(store, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = ?1"));
    st.Bind(1, QStringLiteral("view"));
    while (st.Step()) {
      const QString name = st.Column(0).toString();
      // chopped removes the suffix: 数学单科排名表 gives 数学.
      if (name.endsWith(suffix) && !subjects.contains(name.chopped(suffix.size()))) stale << name;
    }
  }
  const QString keep = QStringLiteral("Dkmcb.keep");
  for (const QString& name : stale) {
    const TableDef def = SubjectRankingDef(name.chopped(suffix.size()), true);
    QStringList columns;
    try {
      columns = store.ColumnNames(name);
    } catch (const StoreError&) {
      // A view that no longer reads shows nothing to keep.
      store.Exec(QStringLiteral("DROP VIEW %1").arg(QuoteName(name)));
      continue;
    }
    if (columns != def.ColumnNames()) continue;  // not one of ours
    // The rows are first copied into the scratch table Dkmcb.keep; then the view is dropped and
    // the table takes its name, since a table cannot take the name while the view still holds it.
    // CreateTable drops any leftover scratch table first. Checks are off, so no stored value is
    // refused during the copy.
    CreateTable(store, def.Renamed(keep), false);
    store.Exec(
        QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(QuoteName(keep), QuoteName(name)));
    store.Exec(QStringLiteral("DROP VIEW %1").arg(QuoteName(name)));
    store.Exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QuoteName(keep), QuoteName(name)));
  }
}

// One integer column per coefficient, named after the coefficient followed by a full-width ％.
TableDef FdbDef(const QStringList& coefficients) {
  Cols cols{{"科目", "varchar(10)"}};
  for (const QString& c : coefficients)
    cols << ColumnDef{CoefficientColumn(c), QStringLiteral("integer")};
  return Def(QStringLiteral("Fdb"), cols);
}

// The band tables share their leading columns (six here and in SubjectBandDef, four in XZffdfstjb)
// and take their band columns from BandColumnDefs.
TableDef ZffdfstjbDef(const QStringList& boundaries) {
  return Def(QStringLiteral("Zffdfstjb"), Cols{{"学校", kSchoolType},
                                               {"班级", kClassType},
                                               {"班主任", kPersonType},
                                               {"学生基数", "integer"},
                                               {"参评人数", "integer"},
                                               {"参考人数", "integer"}} +
                                              BandColumnDefs(boundaries));
}

TableDef XZffdfstjbDef(const QStringList& boundaries) {
  return Def(QStringLiteral("XZffdfstjb"), Cols{{"学校", kSchoolType},
                                                {"学生基数", "integer"},
                                                {"参评人数", "integer"},
                                                {"参考人数", "integer"}} +
                                               BandColumnDefs(boundaries));
}

TableDef SubjectBandDef(const QString& subject, const QStringList& boundaries) {
  return Def(SubjectBandTable(subject), Cols{{"学校", kSchoolType},
                                             {"班级", kClassType},
                                             {"任课教师", kPersonType},
                                             {"学生基数", "integer"},
                                             {"参评人数", "integer"},
                                             {"参考人数", "integer"}} +
                                            BandColumnDefs(boundaries));
}

TableDef KmzlfxbDef() {
  const Cols names = FszbDef({}).columns;  // 学校, 班级 as the score table holds them
  return Def(QStringLiteral("Kmzlfxb"), {{"范围", "varchar(4)"},
                                         names[0],
                                         names[1],
                                         {"任课教师", kPersonType},
                                         {"科目", "varchar(10)"},
                                         {"参考人数", "integer"},
                                         {"最高分", "NUMERIC(4,1)"},
                                         {"最低分", "NUMERIC(4,1)"},
                                         {"平均分", "NUMERIC(6,2)"},
                                         {"标准差", "NUMERIC(6,2)"},
                                         {"中位数", "NUMERIC(6,2)"},
                                         {"优秀率", "NUMERIC(5,2)"},
                                         {"良好率", "NUMERIC(5,2)"},
                                         {"及格率", "NUMERIC(5,2)"},
                                         {"低分率", "NUMERIC(5,2)"},
                                         {"超均率", "NUMERIC(7,2)"},
                                         {"难度", "NUMERIC(4,2)"},
                                         {"区分度", "NUMERIC(4,2)"}});
}

QString StandardScoreColumn(const QString& subject) { return subject + QStringLiteral("标准分"); }
QString PercentileColumn(const QString& subject) { return subject + QStringLiteral("百分等级"); }

// Two columns per subject, in subject order: the standard score, then the percentile.
TableDef XsbzfbDef(const QStringList& subjects) {
  Cols cols = FszbDef({}).columns;  // 学校, 班级, 考号, 姓名
  for (const QString& s : subjects) {
    cols << ColumnDef{StandardScoreColumn(s), QStringLiteral("NUMERIC(5,2)")}
         << ColumnDef{PercentileColumn(s), QStringLiteral("NUMERIC(4,1)")};
  }
  return Def(QStringLiteral("Xsbzfb"), cols);
}

TableDef ZlxsbDef() {
  return Def(QStringLiteral("Zlxsb"), {{"良好系数", "short"}, {"低分系数", "short"}});
}

TableDef SxszbDef() {
  return Def(QStringLiteral("Sxszb"),
             {{"档次", "varchar(10)"}, {"方式", "varchar(2)"}, {"数值", "NUMERIC(8,2)"}});
}

TableDef SxfxbDef() {
  const Cols names = FszbDef({}).columns;  // 学校, 班级 as the score table holds them
  return Def(QStringLiteral("Sxfxb"), {{"档次", "varchar(10)"},
                                       {"分数线", "NUMERIC(5,1)"},
                                       {"范围", "varchar(4)"},
                                       names[0],
                                       names[1],
                                       {"班主任", kPersonType},
                                       {"任课教师", kPersonType},
                                       {"科目", "varchar(10)"},
                                       {"有效分", "NUMERIC(5,1)"},
                                       {"参考人数", "integer"},
                                       {"上线人数", "integer"},
                                       {"上线率", "NUMERIC(5,2)"},
                                       {"双上线人数", "integer"},
                                       {"命中率", "NUMERIC(5,2)"},
                                       {"贡献率", "NUMERIC(5,2)"},
                                       {"跛腿人数", "integer"}});
}

// For example, 10 gives 前10名.
QString CutoffColumn(qint64 cutoff) { return QStringLiteral("前%1名").arg(cutoff); }

// One integer column per cutoff, in the order given. A repeated cutoff gives a repeated column
// name, which SQLite's CREATE TABLE refuses.
TableDef McdfbDef(const QList<qint64>& cutoffs) {
  const Cols names = FszbDef({}).columns;
  Cols cols{{"范围", "varchar(4)"}, names[0], names[1], {"参考人数", "integer"}};
  for (qint64 n : cutoffs) cols << ColumnDef{CutoffColumn(n), QStringLiteral("integer")};
  return Def(QStringLiteral("Mcdfb"), cols);
}

// Maps only the old declared types listed here, compared trimmed and lower-cased, to the current
// widths. Any other pair comes back as given, in its original spelling. For example, 学校
// varchar(10) becomes varchar(30), but 学校 varchar(12) stays as it is.
QString WidenedType(const QString& column, const QString& declared) {
  const QString d = declared.trimmed().toLower();
  auto is = [&](const char* name) { return column == QString::fromUtf8(name); };
  if (is("学校") && d == QLatin1String("varchar(10)")) return kSchoolType;
  if (is("班级") && d == QLatin1String("varchar(5)")) return kClassType;
  if (is("考号") && d == QLatin1String("varchar(10)")) return kExamNumberType;
  if (is("姓名") && d == QLatin1String("varchar(6)")) return kPersonType;
  if (is("序号") && d == QLatin1String("varchar(3)")) return kClassNumberType;
  // Any column ending in 教师 counts, which includes Bjxxb's per-subject teacher columns.
  const bool teacher = is("任课教师") || is("班主任") || column.endsWith(QStringLiteral("教师"));
  if (teacher && (d == QLatin1String("varchar(6)") || d == QLatin1String("varchar(10)"))) {
    return kPersonType;
  }
  const bool rank = is("平均分排名") || is("优秀率排名") || is("及格率排名");
  if (rank && d == QLatin1String("short")) return QStringLiteral("integer");
  return declared;
}

int WidenOldLayout(Store& store) {
  struct Rewrite {
    QString table;
    QString sql;
  };
  std::vector<Rewrite> rewrites;
  // This first pass only plans the rewrites, so a transaction opens only when some table needs
  // one.
  for (const QString& table : store.Tables()) {
    if (store.IsView(table)) continue;  // a view's columns are its tables'
    TableDef before{table, {}};
    TableDef after{table, {}};
    for (const ColumnInfo& c : store.Columns(table)) {
      before.columns << ColumnDef{c.name, c.declared};
      after.columns << ColumnDef{c.name, WidenedType(c.name, c.declared)};
    }
    if (after.columns == before.columns) continue;
    // Only a table as this program created it: anything else is left as it is. (The store
    // reports some declared types in capitals, hence no regard to case.)
    const QString stored = store
                               .Scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE "
                                                      "type = ?2 AND name = ?1"),
                                       {table, QStringLiteral("table")})
                               .toString();
    // A table is rewritten only when its stored CREATE text equals, apart from case, what
    // CreateTableSql builds from its old types. Any other text, such as extra constraints or
    // different spacing, is skipped.
    if (stored.compare(CreateTableSql(before), Qt::CaseInsensitive) != 0) continue;
    rewrites.push_back({table, CreateTableSql(after)});
  }
  if (rewrites.empty()) return 0;
  // Only declared types and CHECKs change, each to a wider one of the same kind, so the rows
  // already stored stay valid: the table definitions are rewritten in place, which keeps rows,
  // rowids, indexes and the order of the tables.
  Transaction tx(store);
  // Editing sqlite_schema directly leaves schema_version unchanged; raising it by one below makes
  // SQLite read the rewritten definitions.
  const qint64 version = store.Scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
  store.Exec(QStringLiteral("PRAGMA writable_schema = ON"));
  try {
    for (const Rewrite& r : rewrites) {
      store.Exec(QStringLiteral("UPDATE sqlite_schema SET sql = ?1 WHERE type = ?3 AND name = ?2"),
                 {r.sql, r.table, QStringLiteral("table")});
    }
    store.Exec(QStringLiteral("PRAGMA schema_version = %1").arg(version + 1));
  } catch (...) {
    // writable_schema is switched off on both paths, before the rethrow here and after the loop
    // below, so the connection does not stay in that mode.
    store.Exec(QStringLiteral("PRAGMA writable_schema = OFF"));
    throw;
  }
  store.Exec(QStringLiteral("PRAGMA writable_schema = OFF"));
  tx.Commit();
  // The count of rewritten tables; 0 when none needed it.
  return int(rewrites.size());
}

// Recreates Fszb, Bjxxb and each subject's ranking table in one transaction; CreateTable drops the
// rows those tables held.
void BuildSubjectTables(Store& store, const QStringList& subjects) {
  Transaction tx(store);
  CreateTable(store, FszbDef(subjects));
  CreateTable(store, BjxxbDef(subjects));
  for (const QString& s : subjects) CreateTable(store, SubjectRankingDef(s));
  tx.Commit();
}

}  // namespace kv

namespace kv {

// Built once on first use. The archive layouts reuse the base and score definitions: 考试编号 and 序
// lead the archived copies, and ArchivedClass has BjxxbDef's columns without per-subject teacher
// columns plus one 任课教师 text column.
const QList<TableDef>& ArchiveTableDefs() {
  static const QList<TableDef> tables = [] {
    const ColumnDef exam{QStringLiteral("考试编号"), QStringLiteral("integer")};
    const ColumnDef order{QStringLiteral("序"), QStringLiteral("integer")};
    QList<TableDef> t;
    t << Def(QStringLiteral("ExamArchive"), {exam,
                                             {"考试名称", "varchar(30)"},
                                             {"考试日期", "varchar(10)"},
                                             {"存档时间", "varchar(19)"},
                                             {"学校数", "integer"},
                                             {"班级数", "integer"},
                                             {"学生数", "integer"},
                                             {"科目数", "integer"}});
    t << Def(QStringLiteral("ArchivedSubject"),
             Cols{exam, order} + BaseTableDef(QStringLiteral("Kmszb")).columns);
    const Cols classes = BjxxbDef({}).columns;  // 序号 … 参考人数, 班主任
    t << Def(QStringLiteral("ArchivedClass"),
             Cols{exam, order} + classes + Cols{{"任课教师", "text"}});
    t << Def(QStringLiteral("ArchivedScore"),
             Cols{exam, order} + FszbDef({}).columns + Cols{{"分数", "text"}});
    t << Def(QStringLiteral("ArchivedSetting"),
             {exam, {"表名", "varchar(30)"}, {"列", "text"}, {"行", "text"}});
    t << Def(QStringLiteral("CurrentExam"), {{"考试名称", "varchar(30)"},
                                             {"考试日期", "varchar(10)"},
                                             {"参照考试", "varchar(30)"},
                                             {"匹配方式", "varchar(10)"}});
    return t;
  }();
  return tables;
}

int CreateArchiveTables(Store& store) {
  int created = 0;
  // Missing tables are counted first, so a store that already has them all opens no transaction
  // and writes nothing.
  for (const TableDef& t : ArchiveTableDefs()) created += store.TableExists(t.name) ? 0 : 1;
  if (created == 0) return 0;
  Transaction tx(store);
  for (const TableDef& t : ArchiveTableDefs()) {
    // Only missing tables are created. CreateTable is not used here because it would drop an
    // existing table along with its archived rows.
    if (!store.TableExists(t.name)) store.Exec(CreateTableSql(t));
  }
  // The unique index makes a second archive with the same 考试名称 fail on insert.
  store.Exec(QStringLiteral(
      "CREATE UNIQUE INDEX IF NOT EXISTS ExamArchiveName ON ExamArchive (考试名称)"));
  // Index names are the table name plus Order; for example, ArchivedScoreOrder is on (考试编号, 序).
  for (const char* table : {"ArchivedSubject", "ArchivedClass", "ArchivedScore"}) {
    store.Exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (考试编号, 序)")
                   .arg(QuoteName(QString::fromLatin1(table) + QStringLiteral("Order")),
                        QuoteName(QString::fromLatin1(table))));
  }
  store.Exec(QStringLiteral(
      "CREATE INDEX IF NOT EXISTS ArchivedSettingExam ON ArchivedSetting (考试编号)"));
  tx.Commit();
  // Counts tables created, not indexes.
  return created;
}

// Begins with FszbDef's four student columns, so their widths follow the score table; the scores
// here are NUMERIC(5,1), one digit wider than Fszb's NUMERIC(4,1).
TableDef JtbxsbDef() {
  const Cols student = FszbDef({}).columns;  // 学校, 班级, 考号, 姓名
  return Def(QStringLiteral("Jtbxsb"), student + Cols{{"科目", "varchar(10)"},
                                                      {"前次分数", "NUMERIC(5,1)"},
                                                      {"本次分数", "NUMERIC(5,1)"},
                                                      {"前次名次", "integer"},
                                                      {"本次名次", "integer"},
                                                      {"名次变化", "integer"},
                                                      {"前次T分", "NUMERIC(5,1)"},
                                                      {"本次T分", "NUMERIC(5,1)"},
                                                      {"T分变化", "NUMERIC(5,1)"}});
}

TableDef JtbtjbDef() {
  // Uses FszbDef's 学校 and 班级, as Kmzlfxb does, so the comparison rows share the score table's
  // widths.
  const Cols names = FszbDef({}).columns;
  return Def(QStringLiteral("Jtbtjb"), {{"范围", "varchar(4)"},
                                        names[0],
                                        names[1],
                                        {"任课教师", kPersonType},
                                        {"科目", "varchar(10)"},
                                        {"前次平均分", "NUMERIC(6,2)"},
                                        {"本次平均分", "NUMERIC(6,2)"},
                                        {"前次超均率", "NUMERIC(8,2)"},
                                        {"本次超均率", "NUMERIC(8,2)"},
                                        {"超均率变化", "NUMERIC(8,2)"},
                                        {"前次位次", "integer"},
                                        {"本次位次", "integer"},
                                        {"位次变化", "integer"},
                                        {"对比人数", "integer"},
                                        {"平均T分变化", "NUMERIC(6,2)"},
                                        {"进步人数", "integer"},
                                        {"退步人数", "integer"},
                                        {"进步率", "NUMERIC(5,2)"}});
}

}  // namespace kv
