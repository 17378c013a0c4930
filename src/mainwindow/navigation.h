#pragma once

#include <QString>

namespace kv {

class Prompter;
class Session;

// The title shown by the main window: "Kevomar V4.0  当前用户：NAME  你的权限是：TYPE".
QString MainTitle(const QString& userName, const QString& userType);

// msgKmsz: offers the subject setup when no subjects are set. True when the user answers Yes.
bool AskOpenSubjectSetup(Prompter& prompter);

// The test of "数据分析": subjects, classes and scores must exist. Shows the message of the first
// missing kind and returns false. A missing Bjxxb or Fszb counts as an empty one.
bool CanStartAnalysis(Session& session, Prompter& prompter);

// The test of "数据查询": subjects must exist, otherwise "没有数据可以查询！".
bool CanStartQuery(Session& session, Prompter& prompter);

// The bottom line of the main window: workbooks are read and written directly.
QString ExcelVersionLine();

}  // namespace kv
