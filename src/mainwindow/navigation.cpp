/*
 * Builds the main window's title, the subject-setup question, the checks run before analysis and
 * query, and the guided start's steps. Each check reads the store through HasRows, which looks for
 * the table before it counts rows, so a missing table reads as empty.
 */
#include "mainwindow/navigation.h"

#include "store/progress.h"
#include "store/session.h"
#include "ui/prompter.h"

namespace kv {

namespace {

const QString kTwoBreaks = QStringLiteral("\r\n\r\n");

// A table that does not exist gives false instead of a failing query; EXISTS stops at the first
// row rather than counting them all.
bool HasRows(Store& store, const QString& table) {
  // Kmszb filled by an import whose subject list was never committed has no Bjxxb/Fszb yet.
  if (!store.TableExists(table)) return false;
  return store.Scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(QuoteName(table)))
      .toBool();
}

}  // namespace

QString MainTitle(const QString& userName, const QString& userType) {
  return QStringLiteral("Kevomar V4.0") + QStringLiteral("  当前用户：") + userName +
         QStringLiteral("  你的权限是：") + userType;
}

bool AskOpenSubjectSetup(Prompter& prompter) {
  return prompter.AskYesNo(QStringLiteral("你还没有设置科目！") + kTwoBreaks +
                               QStringLiteral("是否打开科目设置窗口进一步查看并确定？"),
                           QStringLiteral("提示！"));
}

// Only the first thing missing is reported, in the order subjects, classes, scores. For example,
// with subjects set and both Bjxxb and Fszb empty, the user sees only the class message.
bool CanStartAnalysis(Session& session, Prompter& prompter) {
  QString first;
  QString second;
  if (session.LoadSubjects().empty()) {
    first = QStringLiteral("目前没有任何科目！");
    second = QStringLiteral("请先录入科目！");
  } else if (!HasRows(session.store(), QStringLiteral("Bjxxb"))) {
    first = QStringLiteral("目前没有任何班级信息！");
    second = QStringLiteral("请录入相关数据然后再分析！");
  } else if (!HasRows(session.store(), QStringLiteral("Fszb"))) {
    first = QStringLiteral("目前没有任何分数！");
    second = QStringLiteral("请录入分数，然后再分析！");
  } else {
    return true;
  }
  prompter.Inform(first + kTwoBreaks + second, QStringLiteral("提示！"));
  return false;
}

bool CanStartQuery(Session& session, Prompter& prompter) {
  if (!session.LoadSubjects().empty()) return true;
  prompter.Ask(
      {QStringLiteral("没有数据可以查询！"), Message::Icon::None, Message::Buttons::Ok, {}});
  return false;
}

// Each flag also needs the ones before it, so a milestone left in the store counts only while
// classes and scores are present. Step 6 is never marked done.
QList<GuideStep> GuideSteps(Session& session) {
  Store& store = session.store();
  const bool subjects = HasRows(store, QStringLiteral("Kmszb"));
  const bool classes = subjects && HasRows(store, QStringLiteral("Bjxxb"));
  const bool scores = subjects && HasRows(store, QStringLiteral("Fszb"));
  const bool checked = classes && scores && MilestoneHolds(store, Milestone::HeadCountsChecked);
  const bool analysed = classes && scores && MilestoneHolds(store, Milestone::Analysed);
  return {
      {QStringLiteral("1 设置科目"), subjects},     {QStringLiteral("2 录入或导入班级"), classes},
      {QStringLiteral("3 录入或导入成绩"), scores}, {QStringLiteral("4 验证人数"), checked},
      {QStringLiteral("5 数据分析"), analysed},     {QStringLiteral("6 查询与导出"), false}};
}

// The last step is left out of the check, so five done steps finish the guide; an empty or
// one-step list counts as finished.
bool GuideFinished(const QList<GuideStep>& steps) {
  for (int i = 0; i + 1 < steps.size(); ++i) {
    if (!steps[i].done) return false;
  }
  return true;
}

QString ExcelVersionLine() {
  return QStringLiteral("本程序直接读写 Excel 工作簿（.xlsx/.xls），无需安装 Excel");
}

}  // namespace kv
