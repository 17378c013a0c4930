/*
 * Builds queries and edits for the score table Fszb. Listings select 学校, 班级, 考号, 姓名, one column
 * per subject and a computed 总分. Add and modify run a fixed chain of checks and write only if
 * every check passes, with each refusal told through the prompter. The caller's subject list sets
 * the column order, and ScoreInput.scores is read by the same index.
 */
#include "masterdata/score_editor.h"

#include <algorithm>

#include "masterdata/row_check.h"
#include "store/column_type.h"
#include "store/session.h"

namespace kv {
namespace {

const QString kAll = QStringLiteral("全部");
const QString kTable = QStringLiteral("Fszb");

// Empty text or "全部" means the filter was not chosen.
bool Chosen(const QString& text) { return !text.isEmpty() && text != kAll; }

// Subject names come from data, so they are quoted as identifiers. 总分 is computed in the query and
// never stored.
QString SelectList(const QStringList& subjects) {
  QStringList cols{QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("考号"),
                   QStringLiteral("姓名")};
  for (const QString& s : subjects) cols << QuoteName(s);
  cols << TotalExpression(subjects) + QStringLiteral(" AS 总分");
  return cols.join(QStringLiteral(", "));
}

QVariantMap ScoreRow(const QStringList& subjects, const ScoreInput& in) {
  QVariantMap row{{QStringLiteral("学校"), in.school.trimmed()},
                  {QStringLiteral("班级"), in.cls.trimmed()},
                  {QStringLiteral("考号"), in.examNumber.trimmed()},
                  {QStringLiteral("姓名"), in.name.trimmed()}};
  // `value(i)` gives an empty string when there are fewer scores than subjects, so a missing box
  // becomes an empty value instead of an out-of-range access.
  for (int i = 0; i < subjects.size(); ++i) row.insert(subjects[i], in.scores.value(i).trimmed());
  return row;
}

void Tell(Prompter& prompter, const QString& text) {
  prompter.Ask({text, Message::Icon::None, Message::Buttons::Ok, QStringLiteral("提示！")});
}

// Every typed score against its subject's full mark; the first refusal is told.
bool ScoresFit(Store& store, const QStringList& subjects, const ScoreInput& in,
               Prompter& prompter) {
  // Loaded afresh on each call, so full marks reflect the store at the moment of saving.
  const std::vector<Subject> known = LoadSubjects(store);
  for (int i = 0; i < subjects.size(); ++i) {
    auto subject = std::find_if(known.begin(), known.end(),
                                [&](const Subject& s) { return s.name == subjects[i]; });
    if (subject == known.end()) continue;  // not a committed subject: the store decides
    if (auto problem = ScoreProblem(subjects[i], in.scores.value(i).trimmed(), subject->fullMark)) {
      prompter.Ask(
          {*problem, Message::Icon::Warning, Message::Buttons::Ok, QStringLiteral("提示！")});
      return false;
    }
  }
  return true;
}

// The class must be in the class table: a row of an unknown class is counted by no class, school
// or teacher and is lost to every statistic but the area's.
bool ClassKnown(Store& store, const ScoreInput& in, Prompter& prompter) {
  const QString school = in.school.trimmed();
  const QString cls = in.cls.trimmed();
  // If Bjxxb does not exist, no class can be known, and the row is refused with the same message.
  if (store.TableExists(QStringLiteral("Bjxxb")) &&
      store
          .Scalar(
              QStringLiteral("SELECT EXISTS (SELECT 1 FROM Bjxxb WHERE 学校 = ?1 AND 班级 = ?2)"),
              {school, cls})
          .toBool()) {
    return true;
  }
  prompter.Ask({QStringLiteral("班级信息表中没有“%1”的“%2”班！\r\n\r\n"
                               "请先在班级信息中添加这个班级，或改正学校、班级。")
                    .arg(school, cls),
                Message::Icon::Warning, Message::Buttons::Ok, QStringLiteral("提示！")});
  return false;
}

// A 考号 that another row already has: asked as the import asks, 否 by default.
bool ExamNumberAccepted(Store& store, const ScoreInput& in, Prompter& prompter) {
  const QString id = in.examNumber.trimmed();
  // Asks only when some row of Fszb already holds this trimmed 考号; otherwise it accepts without a
  // question.
  if (!store.Scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Fszb WHERE 考号 = ?1)"), {id})
           .toBool()) {
    return true;
  }
  return prompter.AskToDestroy(QStringLiteral("以下考号重复出现：\n\n考号“%1”：与表中原有的数据"
                                              "\n\n重复的考号会被重复统计。是否仍然保存？")
                                   .arg(id),
                               QStringLiteral("温馨提示"));
}

}  // namespace

QString TotalExpression(const QStringList& subjects) {
  // Without subjects there is nothing to sum, and NULL keeps the SELECT and ORDER BY valid.
  if (subjects.isEmpty()) return QStringLiteral("NULL");
  // Summed as whole tenths, so 908.8 is 908.8 and not the binary sum 908.8000000000001.
  QStringList tenths;
  for (const QString& s : subjects) {
    // Example: 90.5 and 88.3 become 905 + 883 = 1788, and 1788 / 10.0 gives 178.8. One NULL
    // subject makes the whole sum NULL.
    tenths << QStringLiteral("CAST(round(") + QuoteName(s) + QStringLiteral(" * 10) AS INTEGER)");
  }
  return QStringLiteral("((") + tenths.join(QStringLiteral(" + ")) + QStringLiteral(") / 10.0)");
}

std::optional<QString> ScoreProblem(const QString& subject, const QVariant& value, int fullMark) {
  // An empty value is no problem here. For new rows, blank boxes are refused earlier by
  // FirstBlankField.
  if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty())) {
    return std::nullopt;
  }
  const QString written =
      value.typeId() == QMetaType::QString ? value.toString() : DisplayText(value);
  // Exact to one decimal: a second decimal is refused, never rounded away.
  const auto tenths = RoundDecimal(value, 1);
  const auto exact = RoundDecimal(value, 2);
  // Booleans are excluded outright. The hundredths must equal the tenths times ten. Example: with
  // full mark 100, "85.5" passes, "85.55" fails that comparison, "-1" fails the sign test, and
  // "100.1" exceeds 1000 tenths.
  const bool ok = value.typeId() != QMetaType::Bool && tenths && exact &&
                  exact->units == tenths->units * 10 && tenths->units >= 0 &&
                  tenths->units <= qint64(fullMark) * 10;
  if (ok) return std::nullopt;
  return QStringLiteral("“") + subject + QStringLiteral("”的分数 [ ") + written +
         QStringLiteral(
             " ] 有可能：格式不对（应为最多一位小数的数），或为负数，或超过本科满分分数了（满分 ") +
         QString::number(fullMark) + QStringLiteral(" 分）！");
}

RowSetPtr ListScores(Store& store, const QStringList& subjects) {
  return store.OpenTable(kTable, QStringLiteral("ORDER BY 考号"), {}, SelectList(subjects));
}

RowSetPtr FindByExamNumber(Store& store, const QString& examNumber) {
  return store.OpenTable(kTable, QStringLiteral("WHERE 考号 = ?1 ORDER BY rowid"),
                         {examNumber.trimmed()});
}

RowSetPtr FindScores(Store& store, const QStringList& subjects, const QString& school,
                     const QString& cls, const QString& name, const QString& order) {
  QString where;
  QVariantList params;
  // Class and name are added only inside the school branch. Placeholder numbers follow
  // `params.size()`, so school plus name gives ?1 and ?2.
  if (Chosen(school)) {
    params << school;
    where = QStringLiteral("WHERE 学校 = ?1 ");
    if (Chosen(cls)) {
      params << cls;
      where += QStringLiteral("AND 班级 = ?%1 ").arg(params.size());
    }
    if (Chosen(name)) {
      params << name;
      where += QStringLiteral("AND 姓名 = ?%1 ").arg(params.size());
    }
  }
  QString orderBy;
  // Any other order text leaves `orderBy` empty, and rows come in the store's own order.
  if (order == kSortDefault) {
    orderBy = QStringLiteral("ORDER BY 考号");
  } else if (order == kSortDescending) {
    orderBy = QStringLiteral("ORDER BY %1 DESC").arg(TotalExpression(subjects));
  } else if (order == kSortAscending) {
    orderBy = QStringLiteral("ORDER BY %1").arg(TotalExpression(subjects));
  }
  return store.OpenTable(kTable, where + orderBy, params, SelectList(subjects));
}

QStringList StudentNames(Store& store, const QString& school, const QString& cls) {
  auto rs = store.Query(
      QStringLiteral("SELECT 姓名 FROM Fszb WHERE 学校 = ?1 AND 班级 = ?2 ORDER BY rowid"),
      {school, cls});
  QStringList names;
  // Column 0 is the only selected column, 姓名.
  for (int r = 0; r < rs->RecordCount(); ++r) names << rs->At(r, 0).toString().trimmed();
  return names;
}

bool AddScore(Store& store, RowSet& rs, const QStringList& subjects, const ScoreInput& in,
              Prompter& prompter) {
  QList<QPair<QString, QString>> fields{{QStringLiteral("学校"), in.school},
                                        {QStringLiteral("班级"), in.cls},
                                        {QStringLiteral("考号"), in.examNumber},
                                        {QStringLiteral("姓名"), in.name}};
  // The blank check sees untrimmed text, but FirstBlankField trims it, so a box of spaces counts
  // as blank.
  for (int i = 0; i < subjects.size(); ++i) fields.append({subjects[i], in.scores.value(i)});
  if (const QString blank = FirstBlankField(fields); !blank.isEmpty()) {
    Tell(prompter, BlankFieldMessage(blank, 0));
    return false;
  }
  // Score wording comes first, then conversion, then the class lookup. The duplicate question
  // comes last, so the user is never asked about a row that would be refused anyway.
  if (!ScoresFit(store, subjects, in, prompter)) return false;
  bool ok = false;
  const QVariantMap values = CheckedRow(store, kTable, ScoreRow(subjects, in), prompter, &ok);
  if (!ok) return false;
  if (!ClassKnown(store, in, prompter)) return false;
  if (!ExamNumberAccepted(store, in, prompter)) return false;
  rs.AddNew(values);
  return true;
}

bool ModifyScore(Store& store, RowSet& rs, const QStringList& subjects, const ScoreInput& in,
                 Prompter& prompter) {
  // Without a current row nothing is checked or said.
  if (!rs.HasCurrent()) return false;
  if (!ScoresFit(store, subjects, in, prompter)) return false;
  bool ok = false;
  const QVariantMap values = CheckedRow(store, kTable, ScoreRow(subjects, in), prompter, &ok);
  if (!ok) return false;
  if (!ClassKnown(store, in, prompter)) return false;
  // The row's own 考号 is no repeat; a changed one may be.
  if (rs.Value(QStringLiteral("考号")).toString().trimmed() != in.examNumber.trimmed() &&
      !ExamNumberAccepted(store, in, prompter)) {
    return false;
  }
  rs.UpdateCurrent(values);
  Tell(prompter, QStringLiteral("修改成功！"));
  return true;
}

bool DeleteScore(RowSet& rs, Prompter& prompter) {
  // An empty set returns before asking. The current row is checked only after the user confirms.
  if (rs.RecordCount() == 0) return false;
  if (!ConfirmRowDelete(prompter) || !rs.HasCurrent()) return false;
  rs.DeleteCurrent();
  Tell(prompter, QStringLiteral("删除成功！"));
  return true;
}

}  // namespace kv
