#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "store/store.h"
#include "ui/prompter.h"

namespace kv {

// The query items over the analysis results, and the school and class lists of the filters.
// Every statement reads only; the subject, school and class go in as bound parameters, and a
// table name made from a subject goes through QuoteName, so any typed text is safe.

inline const QString kQueryAll = QStringLiteral("全部");
inline const QString kChooseSubject = QStringLiteral("请选择科目");
inline const QString kChooseItem = QStringLiteral("请选择查询项目");

// The single-subject items and the school, class and student items, in list order.
QStringList SubjectQueryItems();
QStringList TotalQueryItems();
// "校总分生均分" and "校总分分数段人数": items over schools, for which no class is used.
bool IsSchoolLevelItem(const QString& item);

// What the export button does after an item ran.
enum class ExportEffect { Keep, Enable, Disable };

struct QueryOutcome {
  RowSetPtr rows;   // the result to show; null when the grid keeps what it shows
  QString caption;  // "共有记录：N条。" with the result
  QString note;  // what its 平均分 divides by ("两率一分按参评人数计算：…"); empty for the others
  bool hideFirstColumn = false;    // the rate items hide 序号
  std::optional<Message> message;  // a refusal or "没有数据！"
  ExportEffect exportEffect = ExportEffect::Keep;
  bool Shown() const { return rows != nullptr; }
};

// Runs a single-subject item for the subject text S ("全部" for every subject). A text that
// names no item gives an outcome that changes nothing.
QueryOutcome RunSubjectQuery(Store& store, const QString& subjectText, const QString& itemText);
// Runs a school, class or student item with the school and class texts ("全部" or empty: no
// filter; the class counts only with a school and only for the items that use it). `subjectCount`
// is the number of subjects loaded.
QueryOutcome RunTotalQuery(Store& store, int subjectCount, const QString& itemText,
                           const QString& schoolText, const QString& classText);

// The quality items: "学科质量分析", "学生标准分", "临界生名单"; the scopes of the first one
// ("全部", then 全片, 学校, 班级, 教师); the lines of the last one ("优秀", "及格").
QStringList QualityQueryItems();
QStringList QualityScopes();
QStringList BorderlineLines();
inline const QString kDefaultMargin = QStringLiteral("5");

struct QualityQuery {
  QString item;
  QString subject = kQueryAll;  // "全部" (or "请选择科目"): every subject
  QString scope = kQueryAll;
  QString school = kQueryAll;
  QString cls = kQueryAll;
  QString line = QStringLiteral("优秀");
  QString margin = kDefaultMargin;  // points below the line, at most one decimal
};
// 学科质量分析: Kmzlfxb filtered by scope, subject, school and class, in stored order.
// 学生标准分: Xsbzfb filtered by school and class (one subject's two columns when one is chosen).
// 临界生名单: for one subject, the students whose score lies below the line by at most the
// margin, with the line and the gap, by school, class and gap.
QueryOutcome RunQualityQuery(Store& store, const QualityQuery& query);

// The progress items over Jtbxsb and Jtbtjb: "学生进退步", "进退步统计", "进步最大", "退步最大";
// the orders of the first ("考号顺序", "名次变化", "T分变化", largest first).
QStringList ProgressQueryItems();
QStringList ProgressSortOrders();
inline constexpr int kProgressListLength = 20;

struct ProgressQuery {
  QString item;
  QString subject = kQueryAll;  // a compared subject or 总分
  QString scope = kQueryAll;    // 进退步统计: 全片, 学校, 班级, 教师
  QString school = kQueryAll;
  QString cls = kQueryAll;
  QString sort;  // 学生进退步: empty (stored order), "名次变化" or "T分变化"
};
// 学生进退步: Jtbxsb filtered by school, class and subject, in stored order or by a change.
// 进退步统计: Jtbtjb filtered by scope, school and subject, in stored order.
// 进步最大 / 退步最大: for one subject (or 总分), the 20 students of the school (or class) with the
// largest / smallest T分变化.
QueryOutcome RunProgressQuery(Store& store, const ProgressQuery& query);
// The score-line items: "上线分析" (Sxfxb filtered by 档次, 范围, school, class and subject, in
// stored order), "名次段分布" (Mcdfb filtered by school and class), "上线临界生" (for one line,
// the students whose total lies below it by at most the margin: T0 − m ≤ 总分 < T0, with the gap
// and the subjects below their 有效分, by school, class and gap).
QStringList LinesQueryItems();
inline const QString kDefaultLinesMargin = QStringLiteral("10");
struct LinesQuery {
  QString item;
  QString line = kQueryAll;
  QString scope = kQueryAll;
  QString school = kQueryAll;
  QString cls = kQueryAll;
  QString subject = kQueryAll;
  QString margin = kDefaultLinesMargin;
};
QueryOutcome RunLinesQuery(Store& store, const LinesQuery& query);
// "全部", then the lines of the last analysis (Sxfxb) in their order.
QStringList AnalysedLineNames(Store& store);

// "全部", then each school of Bjxxb once, blanks trimmed, in the order they first appear.
QStringList SchoolList(Store& store);
// "全部", then the classes of `school` in Bjxxb, blanks trimmed, in natural order (2 before 10).
QStringList ClassList(Store& store, const QString& school);

}  // namespace kv
