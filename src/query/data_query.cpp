/*
 * Turns the choices made in the query windows into read-only SQL over the analysis tables, and
 * returns a QueryOutcome. The outcome holds either rows with a caption, or a message together with
 * what to do with the export button. Each Run* entry compares the item text with the item lists it
 * also supplies, refuses missing choices, and gives no data when a table is absent. It then
 * filters by the chosen values through numbered parameters, and orders by rank or change columns
 * before stored order. The two borderline queries work in whole tenths of a point so that a margin
 * is decided exactly. SchoolList and ClassList fill the filter boxes.
 */
#include "query/data_query.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <memory>

#include "store/progress.h"
#include "store/row_set.h"
#include "store/schema.h"
#include "store/session.h"
#include "store/table_title.h"
#include "ui/natural_order.h"

namespace kv {
namespace {

// These item texts are both the combo entries and the keys the Run* functions compare against, so
// the lists and the dispatch stay in step.
const QString kAreaRates = QStringLiteral("片内两率一分");
const QString kSchoolRates = QStringLiteral("学校两率一分");
const QString kClassRates = QStringLiteral("班级两率一分");
const QString kTeacherRates = QStringLiteral("教师两率一分");
const QString kSubjectRanking = QStringLiteral("学生单科排名");
const QString kSubjectBands = QStringLiteral("单科分段人数");

const QString kTotalRanking = QStringLiteral("个人总分名次");
const QString kSchoolMeans = QStringLiteral("校总分生均分");
const QString kClassMeans = QStringLiteral("班总分生均分");
const QString kSchoolBands = QStringLiteral("校总分分数段人数");
const QString kClassBands = QStringLiteral("班总分分数段人数");

// By rank; the students without a rank (absent) come after the last rank, not before the first.
const QString kByAreaRank = QStringLiteral("片名次 IS NULL, 片名次");

Message NoData() {
  return {QStringLiteral("没有数据！"), Message::Icon::None, Message::Buttons::Ok, {}};
}

// A message-only outcome. The default Keep leaves the export button as it is.
QueryOutcome Said(const Message& message, ExportEffect effect = ExportEffect::Keep) {
  QueryOutcome out;
  out.message = message;
  out.exportEffect = effect;
  return out;
}

// A result with rows is shown and enables the export; without rows the grid keeps what it
// shows, the export is disabled and the user is told.
QueryOutcome Show(RowSetPtr rs, bool hideFirstColumn,
                  const QString& ending = QStringLiteral("条。")) {
  if (rs->RecordCount() == 0) return Said(NoData(), ExportEffect::Disable);
  QueryOutcome out;
  // For example, 12 rows with the default ending give 共有记录：12条。
  out.caption = QStringLiteral("共有记录：%1%2").arg(rs->RecordCount()).arg(ending);
  out.hideFirstColumn = hideFirstColumn;
  out.exportEffect = ExportEffect::Enable;
  out.rows = std::move(rs);
  return out;
}

// The note on what the shown 平均分 divides by.
QueryOutcome Noted(QueryOutcome out, Store& store, const QString& table) {
  // Only an outcome with rows gets the note. The basis is read from the store through
  // RecordedAnalysisBasis.
  if (out.Shown()) out.note = AverageNote(table, RecordedAnalysisBasis(store));
  return out;
}

QueryOutcome RateQuery(Store& store, const QString& table, const QString& subject) {
  // Ties keep stored row order. The area table for one subject is read in stored order.
  const QString from = QStringLiteral("SELECT * FROM %1").arg(table);
  // For all subjects, the whole table is read by average rank. Table names come from the constants
  // above; only the subject is bound, as ?1.
  if (subject == kQueryAll) {
    return Noted(Show(store.Query(from + QStringLiteral(" ORDER BY 平均分排名, rowid")), true),
                 store, table);
  }
  const QString order = table == QStringLiteral("Pllyfb")
                            ? QStringLiteral(" ORDER BY rowid")
                            : QStringLiteral(" ORDER BY 平均分排名, rowid");
  return Noted(
      Show(store.Query(from + QStringLiteral(" WHERE 科目 = ?1") + order, {subject}), true), store,
      table);
}

Message RefuseAll() {
  return {QStringLiteral("请选择具体科目后再查询！"), Message::Icon::Warning, Message::Buttons::Ok,
          QStringLiteral("提示")};
}

// `leading`: ordering terms before the stored order.
QueryOutcome SubjectTableQuery(Store& store, const QString& table, const QString& leading) {
  // A typed name may have no table at all: that is no data, not a failure.
  if (!store.TableExists(table)) return Said(NoData());
  // StoredOrderSelect puts `leading` before the stored order. For the ranking, that is
  // kByAreaRank, so unranked students come last.
  return Show(store.Query(store.StoredOrderSelect(table, {}, leading)), false);
}

const QString kQuality = QStringLiteral("学科质量分析");
const QString kStandardScores = QStringLiteral("学生标准分");
const QString kBorderline = QStringLiteral("临界生名单");

// An empty text, the all entry and the subject prompt all mean "no filter".
bool Chosen(const QString& text) {
  return !text.isEmpty() && text != kQueryAll && text != kChooseSubject;
}

// A margin of points: digits with at most one decimal, above 0 and below 1000; in tenths.
std::optional<int> MarginTenths(const QString& text) {
  static const QRegularExpression form(QStringLiteral("^\\d{1,3}(\\.\\d)?$"));
  const QString t = text.trimmed();
  if (!form.match(t).hasMatch()) return std::nullopt;
  const int tenths = qRound(t.toDouble() * 10);
  if (tenths <= 0) return std::nullopt;
  return tenths;
}

// Lists the students whose score in one subject is below the chosen line by at most the margin.
QueryOutcome Borderline(Store& store, const QualityQuery& q) {
  if (!Chosen(q.subject)) return Said(RefuseAll());
  const std::optional<int> margin = MarginTenths(q.margin);
  if (!margin) {
    return Said({QStringLiteral("临界分差只能是大于0、小于1000的数，最多一位小数！"),
                 Message::Icon::Warning, Message::Buttons::Ok, QStringLiteral("提示")});
  }
  const auto subjects = LoadSubjects(store);
  const auto it = std::find_if(subjects.begin(), subjects.end(),
                               [&](const Subject& s) { return s.name == q.subject; });
  // The subject must be both in the subject list and a column of Fszb. If either is missing, the
  // result is no data.
  if (it == subjects.end() || !store.ColumnNames(QStringLiteral("Fszb")).contains(q.subject))
    return Said(NoData());
  // Any line text other than 及格 selects the excellent line.
  const bool pass = q.line == QStringLiteral("及格");
  const int line = int(std::lround(pass ? it->pass : it->excellent));
  const QString lineColumn = pass ? QStringLiteral("及格分数") : QStringLiteral("优秀分数");
  const QString score = QStringLiteral("f.") + QuoteName(q.subject);
  // The gap in whole tenths, so that "at most M points" is decided exactly.
  const QString gap = QStringLiteral("(?1 * 10 - CAST(round(%1 * 10) AS INTEGER))").arg(score);
  // EXISTS keeps only students whose school and class appear in Bjxxb. ?1 is repeated as the line
  // column so that each row shows the line it is measured against.
  QString sql = QStringLiteral(
                    "SELECT f.学校, f.班级, f.考号, f.姓名, %1 AS %2, ?1 AS %3, %4 / 10.0 AS 差距 "
                    "FROM Fszb f WHERE %1 IS NOT NULL AND %4 > 0 AND %4 <= ?2 AND EXISTS "
                    "(SELECT 1 FROM Bjxxb b WHERE b.学校 = f.学校 AND b.班级 = f.班级)")
                    .arg(score, QuoteName(q.subject), QuoteName(lineColumn), gap);
  // ?1 is the line and ?2 the margin in tenths. The school takes ?3, and the class takes ?4 only
  // when a school is chosen.
  QVariantList params{line, *margin};
  if (Chosen(q.school)) {
    sql += QStringLiteral(" AND f.学校 = ?3");
    params << q.school;
    if (Chosen(q.cls)) {
      sql += QStringLiteral(" AND f.班级 = ?4");
      params << q.cls;
    }
  }
  // Within each class the smallest gap comes first, and ties keep stored order.
  sql += QStringLiteral(" ORDER BY f.学校, f.班级, %1, f.rowid").arg(gap);
  return Show(store.Query(sql, params), false);
}

}  // namespace

QStringList QualityQueryItems() { return {kQuality, kStandardScores, kBorderline}; }

QStringList QualityScopes() {
  return {kQueryAll, QStringLiteral("全片"), QStringLiteral("学校"), QStringLiteral("班级"),
          QStringLiteral("教师")};
}

QStringList BorderlineLines() { return {QStringLiteral("优秀"), QStringLiteral("及格")}; }

// Borderline is handled first. Quality analysis reads Kmzlfxb and standard scores read Xsbzfb.
QueryOutcome RunQualityQuery(Store& store, const QualityQuery& q) {
  if (q.item == kBorderline) return Borderline(store, q);
  if (q.item != kQuality && q.item != kStandardScores) {
    return Said(
        {QStringLiteral("请选择查询项目！"), Message::Icon::None, Message::Buttons::Ok, {}});
  }
  const bool quality = q.item == kQuality;
  const QString table = quality ? QStringLiteral("Kmzlfxb") : QStringLiteral("Xsbzfb");
  if (!store.TableExists(table)) return Said(NoData());
  QString select = QStringLiteral("*");
  QStringList where;
  QVariantList params;
  // Each filter appends its value and then refers to it by its position, so ?n stays in step with
  // params. For example, when a scope and a school are chosen, the result is 范围 = ?1 AND 学校 = ?2.
  auto filter = [&](const QString& column, const QString& value) {
    params << value;
    where << QStringLiteral("%1 = ?%2").arg(column).arg(params.size());
  };
  if (quality) {
    if (Chosen(q.scope)) filter(QStringLiteral("范围"), q.scope);
    if (Chosen(q.subject)) filter(QStringLiteral("科目"), q.subject);
  } else if (Chosen(q.subject)) {
    const QStringList columns = store.ColumnNames(table);
    if (!columns.contains(StandardScoreColumn(q.subject))) return Said(NoData());
    select =
        QStringLiteral("学校, 班级, 考号, 姓名, %1, %2")
            .arg(QuoteName(StandardScoreColumn(q.subject)), QuoteName(PercentileColumn(q.subject)));
  }
  if (Chosen(q.school)) {
    filter(QStringLiteral("学校"), q.school);
    if (Chosen(q.cls)) filter(QStringLiteral("班级"), q.cls);
  }
  QString sql = QStringLiteral("SELECT %1 FROM %2").arg(select, table);
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
  return Noted(Show(store.Query(sql + QStringLiteral(" ORDER BY rowid"), params), false), store,
               table);
}

namespace {

const QString kLinesItem = QStringLiteral("上线分析");
const QString kCutoffsItem = QStringLiteral("名次段分布");
const QString kLineBorderline = QStringLiteral("上线临界生");

// The scores of one subject are held to a tenth: ×10 rounds to the exact value.
qint64 TenthsOf(const QVariant& v) { return std::llround(v.toDouble() * 10); }

// Lists the students whose total is below the chosen line of the last analysis by at most the
// margin, together with the subjects in which they fall short.
QueryOutcome LineBorderline(Store& store, const LinesQuery& q) {
  if (!Chosen(q.line)) {
    return Said({QStringLiteral("请选择分数线的档次后再查询！"), Message::Icon::Warning,
                 Message::Buttons::Ok, QStringLiteral("提示")});
  }
  const std::optional<int> margin = MarginTenths(q.margin);
  if (!margin) {
    return Said({QStringLiteral("临界分差只能是大于0、小于1000的数，最多一位小数！"),
                 Message::Icon::Warning, Message::Buttons::Ok, QStringLiteral("提示")});
  }
  if (!store.TableExists(QStringLiteral("Sxfxb")) || !store.TableExists(QStringLiteral("Zfmcb")))
    return Said(NoData());
  // The line and the subjects' 有效分 of the last analysis.
  auto figures = store.Query(QStringLiteral("SELECT 科目, 有效分 FROM Sxfxb WHERE 档次 = ?1 AND "
                                            "范围 = '全片' ORDER BY rowid"),
                             {q.line});
  std::optional<qint64> line;
  QStringList subjects;
  std::vector<std::optional<qint64>> effective;
  for (int r = 0; r < figures->RecordCount(); ++r) {
    const QString subject = figures->At(r, 0).toString();
    const QVariant value = figures->At(r, 1);
    // The 总分 row gives the line itself. Every other row is a subject, and its 有效分 may be null.
    if (subject == QStringLiteral("总分")) {
      line = TenthsOf(value);
      continue;
    }
    subjects << subject;
    effective.push_back(value.isNull() ? std::nullopt : std::optional(TenthsOf(value)));
  }
  const QStringList columns = store.ColumnNames(QStringLiteral("Zfmcb"));
  // If there is no 总分 row for that line, or a listed subject is not a column of Zfmcb, the result
  // is no data.
  if (!line) return Said(NoData());
  for (const QString& s : subjects) {
    if (!columns.contains(s)) return Said(NoData());
  }
  QStringList scoreColumns;
  for (const QString& s : subjects) scoreColumns << QStringLiteral("z.") + QuoteName(s);
  // The gap in tenths: T0 − m ≤ 总分 < T0, decided on whole numbers.
  QString sql = QStringLiteral(
                    "SELECT z.学校, z.班级, z.考号, z.姓名, z.总分%1 FROM Zfmcb z "
                    "WHERE z.总分 IS NOT NULL AND z.总分 * 10 >= ?1 AND z.总分 * 10 < "
                    "?2 AND EXISTS (SELECT 1 FROM Bjxxb b WHERE b.学校 = z.学校 AND "
                    "b.班级 = z.班级)")
                    .arg(scoreColumns.isEmpty()
                             ? QString()
                             : QStringLiteral(", ") + scoreColumns.join(QStringLiteral(", ")));
  QVariantList params{*line - *margin, *line};
  if (Chosen(q.school)) {
    sql += QStringLiteral(" AND z.学校 = ?3");
    params << q.school;
    if (Chosen(q.cls)) {
      sql += QStringLiteral(" AND z.班级 = ?4");
      params << q.cls;
    }
  }
  // The highest total comes first within a class, so the student closest to the line leads.
  sql += QStringLiteral(" ORDER BY z.学校, z.班级, z.总分 DESC, z.rowid");
  auto found = store.Query(sql, params);
  std::vector<QVariantList> rows;
  for (int r = 0; r < found->RecordCount(); ++r) {
    QStringList weak;
    for (int j = 0; j < subjects.size(); ++j) {
      // Subject scores start at column 5, after 学校, 班级, 考号, 姓名 and 总分, in the same order as
      // `subjects`.
      const QVariant score = found->At(r, 5 + j);
      // A subject is weak when its score is missing, or when it is below its 有效分. When a subject
      // has no 有效分, only a missing score counts.
      if (score.isNull() || (effective[size_t(j)] && TenthsOf(score) < *effective[size_t(j)]))
        weak << subjects[j];
    }
    const qint64 total = found->At(r, 4).toLongLong();
    // The line and the gap are turned from tenths back into points. For example, a line of 5000
    // and a total of 495 give 5000 − 4950 = 50, shown as 5.0.
    rows.push_back({found->At(r, 0), found->At(r, 1), found->At(r, 2), found->At(r, 3), total,
                    double(*line) / 10.0, double(*line - total * 10) / 10.0,
                    weak.join(QStringLiteral("、"))});
  }
  // The rows are built in memory under these eight column names, so Show gives them the same
  // caption and export handling as stored tables.
  return Show(std::make_shared<RowSet>(QStringList{QStringLiteral("学校"), QStringLiteral("班级"),
                                                   QStringLiteral("考号"), QStringLiteral("姓名"),
                                                   QStringLiteral("总分"), QStringLiteral("分数线"),
                                                   QStringLiteral("差距"), QStringLiteral("弱科")},
                                       std::move(rows)),
              false);
}

}  // namespace

QStringList LinesQueryItems() { return {kLinesItem, kCutoffsItem, kLineBorderline}; }

// Returns line names in the order they first appear in Sxfxb, after the all entry. Without Sxfxb,
// only the all entry is returned.
QStringList AnalysedLineNames(Store& store) {
  QStringList names{kQueryAll};
  if (!store.TableExists(QStringLiteral("Sxfxb"))) return names;
  auto rs = store.Query(QStringLiteral("SELECT 档次 FROM Sxfxb GROUP BY 档次 ORDER BY MIN(rowid)"));
  for (int r = 0; r < rs->RecordCount(); ++r) names << rs->At(r, 0).toString();
  return names;
}

QueryOutcome RunLinesQuery(Store& store, const LinesQuery& q) {
  if (q.item == kLineBorderline) return LineBorderline(store, q);
  if (q.item != kLinesItem && q.item != kCutoffsItem) {
    return Said(
        {QStringLiteral("请选择查询项目！"), Message::Icon::None, Message::Buttons::Ok, {}});
  }
  const bool lines = q.item == kLinesItem;
  const QString table = lines ? QStringLiteral("Sxfxb") : QStringLiteral("Mcdfb");
  if (!store.TableExists(table)) return Said(NoData());
  QStringList where;
  QVariantList params;
  // Unlike the filters in the quality and progress queries, this one skips unchosen values itself.
  auto filter = [&](const QString& column, const QString& value) {
    if (!Chosen(value)) return;
    params << value;
    where << QStringLiteral("%1 = ?%2").arg(column).arg(params.size());
  };
  // Only 上线分析 filters by line, scope and subject. 名次段分布 is filtered only by school and class.
  if (lines) {
    filter(QStringLiteral("档次"), q.line);
    filter(QStringLiteral("范围"), q.scope);
    filter(QStringLiteral("科目"), q.subject);
  }
  filter(QStringLiteral("学校"), q.school);
  // The class is filtered only when a school is chosen.
  if (Chosen(q.school)) filter(QStringLiteral("班级"), q.cls);
  QString sql = QStringLiteral("SELECT * FROM %1").arg(table);
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
  return Show(store.Query(sql + QStringLiteral(" ORDER BY rowid"), params), false);
}

QStringList SubjectQueryItems() {
  return {kAreaRates, kSchoolRates, kClassRates, kTeacherRates, kSubjectRanking, kSubjectBands};
}

QStringList TotalQueryItems() {
  return {kTotalRanking, kSchoolMeans, kClassMeans, kSchoolBands, kClassBands};
}

bool IsSchoolLevelItem(const QString& item) { return item == kSchoolMeans || item == kSchoolBands; }

// The subject prompt is refused first, then the item prompt. The four rate items accept all
// subjects. The ranking and band items need one subject.
QueryOutcome RunSubjectQuery(Store& store, const QString& subjectText, const QString& itemText) {
  if (subjectText == kChooseSubject) {
    return Said({QStringLiteral("请选择科目！"), Message::Icon::None, Message::Buttons::Ok, {}});
  }
  if (itemText == kChooseItem) {
    return Said(
        {QStringLiteral("请选择查询项目！"), Message::Icon::None, Message::Buttons::Ok, {}});
  }
  if (itemText == kAreaRates) return RateQuery(store, QStringLiteral("Pllyfb"), subjectText);
  if (itemText == kSchoolRates) return RateQuery(store, QStringLiteral("Xllyfb"), subjectText);
  if (itemText == kClassRates) return RateQuery(store, QStringLiteral("Bllyfb"), subjectText);
  if (itemText == kTeacherRates) return RateQuery(store, QStringLiteral("Jllyfb"), subjectText);
  if (itemText == kSubjectRanking) {
    if (subjectText == kQueryAll) return Said(RefuseAll());
    return SubjectTableQuery(store, SubjectRankingTable(subjectText), kByAreaRank);
  }
  if (itemText == kSubjectBands) {
    if (subjectText == kQueryAll) return Said(RefuseAll());
    return SubjectTableQuery(store, SubjectBandTable(subjectText), {});
  }
  // An item text outside SubjectQueryItems gives an empty outcome.
  return {};
}

QueryOutcome RunTotalQuery(Store& store, int subjectCount, const QString& itemText,
                           const QString& schoolText, const QString& classText) {
  if (itemText == kChooseItem) {
    return Said({QStringLiteral("请选择查询项目！"), Message::Icon::Information,
                 Message::Buttons::Ok, QStringLiteral("查询提示")});
  }
  // Without subjects, or before Zfmcb exists, every item gives no data.
  if (subjectCount == 0) return Said(NoData());
  // Until the total-score ranking has run once, none of these results is trusted.
  if (!store.TableExists(QStringLiteral("Zfmcb"))) return Said(NoData());

  const bool bySchool = !schoolText.isEmpty() && schoolText != kQueryAll;
  const bool byClass = bySchool && !classText.isEmpty() && classText != kQueryAll;
  // A school filters by ?1. A class is added as ?2 only for tables that have one (useClass) and
  // only when a school is chosen. For example, a school and a class on Xzfsjfb give only 学校 = ?1.
  auto filtered = [&](const QString& table, bool useClass, const QString& order) {
    QString sql = QStringLiteral("SELECT * FROM %1").arg(table);
    QVariantList params;
    if (bySchool) {
      sql += QStringLiteral(" WHERE 学校 = ?1");
      params << schoolText;
      if (useClass && byClass) {
        sql += QStringLiteral(" AND 班级 = ?2");
        params << classText;
      }
    }
    return store.Query(sql + QStringLiteral(" ORDER BY ") + order, params);
  };

  if (itemText == kTotalRanking) {
    auto rs = filtered(QStringLiteral("Zfmcb"), true, kByAreaRank + QStringLiteral(", rowid"));
    // No rows here leaves the grid as it is but the export button enabled.
    if (rs->RecordCount() == 0) return Said(NoData(), ExportEffect::Enable);
    return Show(std::move(rs), false, QStringLiteral("条！"));
  }
  if (itemText == kSchoolMeans) {
    return Show(filtered(QStringLiteral("Xzfsjfb"), false, QStringLiteral("平均分排名, rowid")),
                false);
  }
  if (itemText == kClassMeans) {
    return Show(filtered(QStringLiteral("Bzfsjfb"), true, QStringLiteral("平均分排名, rowid")),
                false);
  }
  if (itemText == kSchoolBands || itemText == kClassBands) {
    const bool school = itemText == kSchoolBands;
    // School bands read XZffdfstjb. Class bands read Zffdfstjb and may filter by class.
    const QString table = school ? QStringLiteral("XZffdfstjb") : QStringLiteral("Zffdfstjb");
    // The band tables exist only once the total-score boundaries were confirmed.
    if (!store.TableExists(table)) return Said(NoData());
    return Show(filtered(table, !school, QStringLiteral("rowid")), false);
  }
  return {};
}

QStringList ProgressQueryItems() {
  return {QStringLiteral("学生进退步"), QStringLiteral("进退步统计"), QStringLiteral("进步最大"),
          QStringLiteral("退步最大")};
}

QStringList ProgressSortOrders() {
  return {QStringLiteral("考号顺序"), QStringLiteral("名次变化"), QStringLiteral("T分变化")};
}

QueryOutcome RunProgressQuery(Store& store, const ProgressQuery& q) {
  const QStringList items = ProgressQueryItems();
  // Items are recognised by position. Item 0 lists students, item 1 reads the statistics table
  // Jtbtjb, and items 2 and 3 are the largest rise and fall, which need one subject.
  const int item = int(items.indexOf(q.item));
  if (item < 0) {
    return Said(
        {QStringLiteral("请选择查询项目！"), Message::Icon::None, Message::Buttons::Ok, {}});
  }
  const bool students = item != 1;
  const QString table = students ? QStringLiteral("Jtbxsb") : QStringLiteral("Jtbtjb");
  if (!store.TableExists(table)) return Said(NoData());
  const bool extremes = item >= 2;
  if (extremes && !Chosen(q.subject)) return Said(RefuseAll());
  QStringList where;
  QVariantList params;
  auto filter = [&](const QString& column, const QString& value) {
    params << value;
    where << QStringLiteral("%1 = ?%2").arg(column).arg(params.size());
  };
  // Scope applies only to the statistics table, and class applies only to the student list.
  if (!students && Chosen(q.scope)) filter(QStringLiteral("范围"), q.scope);
  if (Chosen(q.subject)) filter(QStringLiteral("科目"), q.subject);
  if (Chosen(q.school)) {
    filter(QStringLiteral("学校"), q.school);
    if (students && Chosen(q.cls)) filter(QStringLiteral("班级"), q.cls);
  }
  // Then stored order (Jtbxsb is a view, which has no rowid).
  QString leading, limit;
  // The extremes keep only students with a T-score change. They sort by it, descending for 进步最大
  // and ascending for 退步最大, and keep the first kProgressListLength.
  if (extremes) {
    where << QStringLiteral("T分变化 IS NOT NULL");
    leading = item == 2 ? QStringLiteral("T分变化 DESC") : QStringLiteral("T分变化");
    limit = QStringLiteral(" LIMIT %1").arg(kProgressListLength);
  } else if (students &&
             (q.sort == QStringLiteral("名次变化") || q.sort == QStringLiteral("T分变化"))) {
    // Largest first; a student without the change comes last.
    leading = QStringLiteral("%1 IS NULL, %1 DESC").arg(QuoteName(q.sort));
  }
  // LIMIT is appended after the whole SELECT, including its ORDER BY.
  const QString sql =
      store.StoredOrderSelect(table, where.join(QStringLiteral(" AND ")), leading) + limit;
  return Show(store.Query(sql, params), false);
}

// Returns schools in the order they first appear, after the all entry. After trimming, two stored
// spellings can become equal, and contains keeps only the first.
QStringList SchoolList(Store& store) {
  QStringList list{kQueryAll};
  if (!store.TableExists(QStringLiteral("Bjxxb"))) return list;
  auto rs = store.Query(QStringLiteral(
      "SELECT 学校 FROM Bjxxb WHERE 学校 IS NOT NULL GROUP BY 学校 ORDER BY MIN(rowid)"));
  for (int r = 0; r < rs->RecordCount(); ++r) {
    const QString school = rs->At(r, 0).toString().trimmed();
    if (!list.contains(school)) list << school;
  }
  return list;
}

// Returns the classes of one school, trimmed and sorted by SortNaturally after the all entry.
// Equal class texts are not merged.
QStringList ClassList(Store& store, const QString& school) {
  QStringList list{kQueryAll};
  if (!store.TableExists(QStringLiteral("Bjxxb"))) return list;
  auto rs = store.Query(
      QStringLiteral("SELECT 班级 FROM Bjxxb WHERE 学校 = ?1 AND 班级 IS NOT NULL ORDER BY rowid"),
      {school});
  QStringList classes;
  for (int r = 0; r < rs->RecordCount(); ++r) classes << rs->At(r, 0).toString().trimmed();
  SortNaturally(classes);
  return list + classes;
}

}  // namespace kv
