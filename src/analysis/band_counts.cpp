#include "analysis/band_counts.h"

#include "analysis/analysis_engine.h"
#include "analysis/band_settings.h"
#include "store/session.h"
#include "store/store.h"
#include "ui/prompter.h"

namespace kv {

bool SubjectBandsReady(Store& store, Session& session, Prompter& prompter) {
  if (LoadSubjects(store).empty()) {
    prompter.Ask({QStringLiteral("没有任何科目，不能进行此项统计分析！"),
                  Message::Icon::None,
                  Message::Buttons::Ok,
                  {}});
    return false;
  }
  LoadBandCoefficients(store, session);
  if (session.bandCoefficients.isEmpty()) {
    prompter.Ask({QStringLiteral("没有设置分段系数，不能进行此项统计分析！"),
                  Message::Icon::None,
                  Message::Buttons::Ok,
                  {}});
    return false;
  }
  LoadSubjectBands(store, session);
  if (session.subjectBandBoundaries.empty() || session.subjectBandBoundaries[0].isEmpty() ||
      session.subjectBandBoundaries[0][0].isEmpty()) {
    prompter.Ask({QStringLiteral(
                      "没有分段分数，设置完分段系数后要按“确定”按钮以生成相应的各科各分数段分数！"),
                  Message::Icon::Question, Message::Buttons::Ok, QStringLiteral("提示")});
    return false;
  }
  // Fdb and the band tables must describe the committed subjects and the coefficients.
  if (const QString problem = SubjectBandsProblem(store, session); !problem.isEmpty()) {
    prompter.Inform(problem, QStringLiteral("提示！"));
    return false;
  }
  return true;
}

bool TotalBandsReady(Store& store, Session& session, Prompter& prompter) {
  LoadTotalBands(store, session);
  if (session.totalBandBoundaries.isEmpty()) {
    prompter.Ask({QStringLiteral("没有设置总分分段分数，不能进行此项统计分析！"),
                  Message::Icon::None,
                  Message::Buttons::Ok,
                  {}});
    return false;
  }
  if (session.totalBandBoundaries[0].isEmpty()) {
    prompter.Ask({QStringLiteral("没有分段分数，设置完分段分段分数后再进行此操！"),
                  Message::Icon::Question, Message::Buttons::Ok, QStringLiteral("提示")});
    return false;
  }
  // Also when the boundaries were changed but not applied: the tables' columns would not match.
  if (!TotalBandTablesMatch(store, session)) {
    prompter.Ask({QStringLiteral("设置完总分分段分数后要确定！"), Message::Icon::Warning,
                  Message::Buttons::Ok, QStringLiteral("提示")});
    return false;
  }
  return true;
}

// The basis plays no part in the counts.
void CountSubjectBands(Store& store, Session& session, Prompter& prompter) {
  if (SubjectBandsReady(store, session, prompter))
    RunStagesAlone(store, QStringLiteral("参评人数"), {7});
}

void CountTotalBands(Store& store, Session& session, Prompter& prompter) {
  if (TotalBandsReady(store, session, prompter))
    RunStagesAlone(store, QStringLiteral("参评人数"), {8});
}

}  // namespace kv
