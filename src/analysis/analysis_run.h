#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "analysis/analysis_engine.h"
#include "ui/prompter.h"

namespace kv {

class Prompter;
class Session;
class Store;

// The analyses a run may do, one per check box of the analysis window.
struct AnalysisItems {
  bool area = false;          // 分片统计各科两率一分
  bool schools = false;       // 分校统计各科两率一分
  bool classes = false;       // 分班统计各科两率一分
  bool teachers = false;      // 分教师统计各科两率一分
  bool schoolMeans = false;   // 分校统计总分生均分
  bool classMeans = false;    // 分班统计总分生均分
  bool subjectBands = false;  // 分班统计单科各分数段内人数
  bool totalBands = false;    // 分班分校统计总分各分数段人数
  bool totalRanks = false;    // 计算个人总分、班级名次、校内名次、片内名次
  bool subjectRanks = false;  // 学生单科分数班级名次、校内名次、片内名次
  bool quality = false;       // 学科质量分析（…、标准分）
  bool progress = false;      // 进退步分析（参照考试：…）
  // Writes the comparison tables of the progress stage from the run's snapshot. The comparison
  // lives above the analysis, so whoever chose the reference exam sets it; a run asked for the
  // stage without it is refused.
  std::function<void(Store&, const ExamSnapshot&)> writeProgress;
  bool lines = false;  // 上线分析（分数线、有效分、单上线、双上线、名次段）
  bool Any() const;
  static AnalysisItems All();
};

// One stage of a run, in run order.
struct AnalysisStage {
  int number;  // 1 to 12
  bool AnalysisItems::*item;
  QString cliName;  // "area", "schools", ...
  QString label;    // the progress text shown while it runs
  QString caption;  // the check box's text, naming a stage that was not done
};
const std::vector<AnalysisStage>& AnalysisStages();

// The basis texts.
inline const QString kBasisEnrolled = QStringLiteral("学生基数");
inline const QString kBasisAssessed = QStringLiteral("参评人数");
inline const QString kBasisPresent = QStringLiteral("参考人数");

// Refills BBjxxb from the scores and copies the counts into Bjxxb.参考人数 (one transaction).
void RefreshEntrantCounts(Store& store);

// The checks before a run, in order, with their messages and questions. Go: run the items (some
// may have been cleared by the answers); Stop: refused, nothing changed; ShowCoefficients /
// ShowBoundaries: the user chose to set the coefficients or the boundaries first.
enum class RunCheck { Go, Stop, ShowCoefficients, ShowBoundaries };
RunCheck CheckRun(Store& store, Session& session, Prompter& prompter, const QString& basis,
                  AnalysisItems& items);

// Runs the stages of the checked items in order, from one read of the exam, in one transaction:
// a failed or cancelled run leaves every earlier result as it was. The band settings are checked
// first (a missing one is told through `prompter` and its stage skipped). `before` is called
// with each stage before it runs (to show its label), `after` with its time in milliseconds,
// `cancelled` between stages. Returns the captions of the skipped stages.
QStringList RunStages(Store& store, Session& session, Prompter& prompter, const QString& basis,
                      const AnalysisItems& items,
                      const std::function<void(const AnalysisStage&)>& before = {},
                      const std::function<void(const AnalysisStage&, qint64 ms)>& after = {},
                      const std::function<bool()>& cancelled = {});
// The two halves of RunStages. PrepareRun checks the band settings (told through `prompter`),
// clears the items whose settings are missing and returns the captions of those stages.
// ExecuteRun asks nothing and touches no widget: it may run on a worker thread with its own store
// connection; RunCancelled (nothing changed) when `cancelled` said so.
QStringList PrepareRun(Store& store, Session& session, Prompter& prompter, AnalysisItems& items);
void ExecuteRun(Store& store, const QString& basis, const AnalysisItems& items,
                const std::function<void(const AnalysisStage&)>& before = {},
                const std::function<void(const AnalysisStage&, qint64 ms)>& after = {},
                const std::function<bool()>& cancelled = {});

// The message that ends a run; the stages that were skipped are named, and `note` (a stage's own
// closing line) follows the first sentence.
void ShowRunFinished(Prompter& prompter, const QStringList& skipped = {}, const QString& note = {});
// The message after a cancelled run.
inline const QString& kRunCancelled = kCancelledText;

}  // namespace kv
