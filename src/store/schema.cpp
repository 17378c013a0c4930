#include "store/schema.h"

#include "store/column_type.h"
#include "store/store.h"

namespace kv {
namespace {

using Cols = QList<ColumnDef>;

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

QList<TableDef> MakeBaseTables() {
  const QString v10 = QStringLiteral("varchar(10)");
  const QString v6 = QStringLiteral("varchar(6)");
  const QString v5 = QStringLiteral("varchar(5)");
  const QString sh = QStringLiteral("short");
  QList<TableDef> t;
  // 用户密码 holds an Argon2id hash (about 100 characters), never the password itself.
  t << Def("Yhb", {{"用户ID", v10},
                   {"用户名称", v6},
                   {"用户密码", "varchar(128)"},
                   {"用户类型", v10},
                   {"密码保存", "varchar(1)"}});
  t << Def("Kmszb", {{"科目代码", sh}, {"科目名称", v10}, {"科目满分", sh}, {"优秀分数", sh}, {"及格分数", sh}});
  t << Def("BBjxxb", {{"序号", "varchar(3)"}, {"学校", v10}, {"班级", v5}, {"参考人数", sh}});
  t << Def("Bllyfb", Cols{{"序号", "integer"}, {"学校", v10}, {"科目", v10}, {"任课教师", v6}, {"班级", v5}} +
                         kRateColumnsTail +
                         Cols{{"平均分排名", sh}, {"优秀率排名", "integer"}, {"及格率排名", sh}});
  t << Def("BBllyfb", {{"学校", v10},
                       {"科目", v10},
                       {"任课教师", v6},
                       {"班级", v5},
                       {"学生基数", "integer"},
                       {"参评人数", "integer"},
                       {"参考人数", "integer"},
                       {"分数和", "single"},
                       {"优秀人数", sh},
                       {"及格人数", sh}});
  t << Def("Jllyfb", Cols{{"序号", "integer"}, {"学校", v10}, {"科目", v10}, {"任课教师", v6}, {"班级", "varchar(50)"}} +
                         kRateColumnsTail +
                         Cols{{"平均分排名", sh}, {"优秀率排名", sh}, {"及格率排名", sh}});
  t << Def("JJllyfb", {{"学校", v10},
                       {"科目", v10},
                       {"任课教师", v6},
                       {"学生基数", "integer"},
                       {"参评人数", "integer"},
                       {"参考人数", "integer"},
                       {"分数和", "single"},
                       {"优秀人数", sh},
                       {"及格人数", sh}});
  t << Def("Xllyfb", Cols{{"序号", sh}, {"学校", v10}, {"科目", v10}} + kRateColumnsTail +
                         Cols{{"平均分排名", sh}, {"优秀率排名", sh}, {"及格率排名", sh}});
  t << Def("Pllyfb", Cols{{"序号", sh}, {"科目", v10}} + kRateColumnsTail +
                         Cols{{"平均分排名", sh}, {"优秀率排名", sh}, {"及格率排名", sh}});
  t << Def("Xzfsjfb", {{"学校", v10},
                       {"学生基数", "integer"},
                       {"参评人数", "integer"},
                       {"参考人数", "integer"},
                       {"总分平均分", "NUMERIC(7,2)"},
                       {"平均分排名", sh}});
  t << Def("Bzfsjfb", {{"学校", v10},
                       {"班级", v10},
                       {"班主任", v10},
                       {"学生基数", "integer"},
                       {"参评人数", "integer"},
                       {"参考人数", "integer"},
                       {"总分平均分", "NUMERIC(7,2)"},
                       {"平均分排名", sh}});
  t << Def("Xcprsb", {{"学校", v10}, {"学生基数", "integer"}, {"参评人数", "integer"}});
  t << Def("Bcprsb", {{"学校", v10}, {"班级", v10}, {"班主任", v10}, {"学生基数", "integer"}, {"参评人数", "integer"}});
  t << Def("Fdxsb", {{"分段号", sh}, {"分段系数", "varchar(4)"}});
  t << Def("Zffdfsb", {{"分段号", sh}, {"分段分数", sh}});
  return t;
}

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

TableDef TableDef::Renamed(const QString& newName) const { return TableDef{newName, columns}; }

QString CreateTableSql(const TableDef& def, bool checks) {
  QStringList cols;
  for (const auto& c : def.columns) {
    const QString q = QuoteName(c.name);
    const QString check = ColumnType::Parse(c.type).CheckExpression(q);
    QString col = q + QLatin1Char(' ') + c.type;
    // The constraint carries the column's name, so a refusal names the column.
    if (checks && !check.isEmpty()) col += QStringLiteral(" CONSTRAINT %1 CHECK (%2)").arg(q, check);
    cols << col;
  }
  return QStringLiteral("CREATE TABLE %1(%2)").arg(QuoteName(def.name), cols.join(QStringLiteral(", ")));
}

void CreateTable(Store& store, const TableDef& def, bool checks) {
  store.DropTableIfExists(def.name);
  store.Exec(CreateTableSql(def, checks));
}

const QList<TableDef>& BaseTableDefs() {
  static const QList<TableDef> tables = MakeBaseTables();
  return tables;
}

const TableDef& BaseTableDef(const QString& name) {
  for (const auto& t : BaseTableDefs()) {
    if (t.name == name) return t;
  }
  throw StoreError(QStringLiteral("没有名为“%1”的基本表。").arg(name));
}

std::unique_ptr<Store> CreateStore(const QString& path, const QString& key) {
  return Store::Create(path, key);
}

void CreateBaseTables(Store& store) {
  Transaction tx(store);
  for (const auto& t : BaseTableDefs()) CreateTable(store, t);
  tx.Commit();
}

QString TeacherColumn(const QString& subject) { return subject + QStringLiteral("教师"); }
QString SubjectRankingTable(const QString& subject) { return subject + QStringLiteral("单科排名表"); }
QString SubjectBandTable(const QString& subject) { return subject + QStringLiteral("单科分段人数表"); }
QString CoefficientColumn(const QString& coefficient) { return coefficient + QStringLiteral("％"); }

QStringList BandColumns(const QStringList& b) {
  QStringList cols;
  if (b.size() < 2) return cols;
  cols << QStringLiteral("含") + b[0] + QStringLiteral("—") + b[1] + QStringLiteral("含");
  for (int i = 1; i + 1 < b.size(); ++i) cols << b[i] + QStringLiteral("—") + b[i + 1] + QStringLiteral("含");
  return cols;
}

QStringList ReservedColumnNames() {
  QStringList names;
  for (const auto& t : BaseTableDefs()) {
    for (const auto& c : t.columns) {
      if (!names.contains(c.name)) names << c.name;
    }
  }
  for (const QString& n : {QStringLiteral("考号"), QStringLiteral("姓名"), QStringLiteral("总分"),
                           QStringLiteral("班名次"), QStringLiteral("校名次"), QStringLiteral("片名次"),
                           QStringLiteral("班主任"), QStringLiteral("任课教师"), QStringLiteral("名次"),
                           QStringLiteral("rowid"), QStringLiteral("oid"), QStringLiteral("_rowid_")}) {
    if (!names.contains(n)) names << n;
  }
  return names;
}

TableDef FszbDef(const QStringList& subjects) {
  Cols cols{{"学校", "varchar(10)"}, {"班级", "varchar(5)"}, {"考号", "varchar(10)"}, {"姓名", "varchar(6)"}};
  for (const QString& s : subjects) cols << ColumnDef{s, QStringLiteral("NUMERIC(4,1)")};
  return Def(QStringLiteral("Fszb"), cols);
}

TableDef BjxxbDef(const QStringList& subjects) {
  Cols cols{{"序号", "varchar(3)"}, {"学校", "varchar(10)"}, {"班级", "varchar(5)"},
            {"学生基数", "integer"}, {"参评人数", "integer"}, {"参考人数", "integer"}};
  for (const QString& s : subjects) cols << ColumnDef{TeacherColumn(s), QStringLiteral("varchar(6)")};
  cols << ColumnDef{QStringLiteral("班主任"), QStringLiteral("varchar(6)")};
  return Def(QStringLiteral("Bjxxb"), cols);
}

TableDef SubjectRankingDef(const QString& subject, bool afterRun) {
  // Area ranks of a large exam pass 32767.
  const QString rank = QStringLiteral("integer");
  return Def(SubjectRankingTable(subject),
             {{"学校", "varchar(10)"},
              {"班级", "varchar(5)"},
              {"考号", "varchar(10)"},
              {"姓名", "varchar(6)"},
              {subject, afterRun ? QStringLiteral("NUMERIC(4,1)") : QStringLiteral("decimal(4,1)")},
              {"班名次", rank},
              {"校名次", rank},
              {"片名次", rank},
              {"任课教师", "varchar(6)"}});
}

TableDef ZfmcbDef(const QStringList& subjects) {
  TableDef def = FszbDef(subjects).Renamed(QStringLiteral("Zfmcb"));
  // Ranks are 32-bit: an area rank of a large exam passes 32767.
  def.columns << ColumnDef{"总分", "smallint"} << ColumnDef{"班名次", "integer"}
              << ColumnDef{"校名次", "integer"} << ColumnDef{"片名次", "integer"}
              << ColumnDef{"班主任", "varchar(6)"};
  return def;
}

TableDef FdbDef(const QStringList& coefficients) {
  Cols cols{{"科目", "varchar(10)"}};
  for (const QString& c : coefficients) cols << ColumnDef{CoefficientColumn(c), QStringLiteral("integer")};
  return Def(QStringLiteral("Fdb"), cols);
}

TableDef ZffdfstjbDef(const QStringList& boundaries) {
  return Def(QStringLiteral("Zffdfstjb"), Cols{{"学校", "varchar(10)"},
                                               {"班级", "varchar(5)"},
                                               {"班主任", "varchar(6)"},
                                               {"学生基数", "integer"},
                                               {"参评人数", "integer"},
                                               {"参考人数", "integer"}} +
                                              BandColumnDefs(boundaries));
}

TableDef XZffdfstjbDef(const QStringList& boundaries) {
  return Def(QStringLiteral("XZffdfstjb"),
             Cols{{"学校", "varchar(10)"}, {"学生基数", "integer"}, {"参评人数", "integer"}, {"参考人数", "integer"}} +
                 BandColumnDefs(boundaries));
}

TableDef SubjectBandDef(const QString& subject, const QStringList& boundaries) {
  return Def(SubjectBandTable(subject), Cols{{"学校", "varchar(10)"},
                                             {"班级", "varchar(5)"},
                                             {"任课教师", "varchar(6)"},
                                             {"学生基数", "integer"},
                                             {"参评人数", "integer"},
                                             {"参考人数", "integer"}} +
                                            BandColumnDefs(boundaries));
}

void BuildSubjectTables(Store& store, const QStringList& subjects) {
  Transaction tx(store);
  CreateTable(store, FszbDef(subjects));
  CreateTable(store, BjxxbDef(subjects));
  for (const QString& s : subjects) CreateTable(store, SubjectRankingDef(s));
  tx.Commit();
}

}  // namespace kv
