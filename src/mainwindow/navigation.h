#pragma once

#include <QList>
#include <QString>

namespace kv {

class Prompter;
class Session;

// The title shown by the main window: "Kevomar V4.0  当前用户：NAME  你的权限是：TYPE".
QString MainTitle(const QString& userName, const QString& userType);

// Offers the subject setup when no subjects are set. True when the user answers Yes.
bool AskOpenSubjectSetup(Prompter& prompter);

// The test of "数据分析": subjects, classes and scores must exist. Shows the message of the first
// missing kind and returns false. A missing Bjxxb or Fszb counts as an empty one.
bool CanStartAnalysis(Session& session, Prompter& prompter);

// The test of "数据查询": subjects must exist, otherwise "没有数据可以查询！".
bool CanStartQuery(Session& session, Prompter& prompter);

// One step of the guided start on the main window.
struct GuideStep {
  QString caption;  // "1 设置科目", ...
  bool done;
};

// The six steps from an empty store to the results, each done or not as the store shows it:
// subjects committed, classes present, scores present, head counts checked and analysis run on
// the data as it is now. The last step, query and export, is where the work leads and is never
// marked. All done means the guide can step aside.
QList<GuideStep> GuideSteps(Session& session);
bool GuideFinished(const QList<GuideStep>& steps);

// The bottom line of the main window: workbooks are read and written directly.
QString ExcelVersionLine();

}  // namespace kv
