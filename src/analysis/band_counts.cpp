// Band counts of each subject per class and of the total per class and per school.
#include "analysis/band_counts.h"

#include <map>

#include "analysis/analysis_engine.h"
#include "analysis/band_settings.h"
#include "store/session.h"
#include "store/store.h"
#include "ui/prompter.h"

namespace kv {
namespace {

QStringList BoundaryList(const QStringList& texts) { return texts; }

std::vector<qint64> Boundaries(const QStringList& texts) {
  std::vector<qint64> b;
  for (const QString& s : texts) b.push_back(s.toLongLong());
  return b;
}

// The band of a value for boundaries b0 > b1 > ... (in the value's unit): the first band holds
// b1..b0 both included, the others b(k+1) included up to b(k) excluded; -1 for none.
int BandOf(qint64 v, const std::vector<qint64>& b) {
  for (size_t k = 0; k + 1 < b.size(); ++k) {
    if (v >= b[k + 1] && (k == 0 ? v <= b[k] : v < b[k])) return int(k);
  }
  return -1;
}

// Per group, the counts of each band of `value` (kNoValue counts in none).
std::vector<std::vector<qint64>> GroupBands(const ScoreGroups& g, const std::vector<qint64>& value,
                                            const std::vector<qint64>& b) {
  std::vector<std::vector<qint64>> counts(g.school.size(),
                                          std::vector<qint64>(b.size() > 1 ? b.size() - 1 : 0));
  for (size_t s = 0; s < value.size(); ++s) {
    if (value[s] == kNoValue) continue;
    const int k = BandOf(value[s], b);
    if (k >= 0) ++counts[size_t(g.of[s])][size_t(k)];
  }
  return counts;
}

// One row per class row with students, in class order: 学校, 班级, person, 学生基数, 参评人数,
// 参考人数, then the band counts.
ResultTable ClassBands(const ExamSnapshot& snap, const ScoreGroups& g, const TableDef& def,
                       const std::vector<qint64>& value, const std::vector<qint64>& b,
                       const std::function<int(const SnapshotClass&)>& person) {
  const auto counts = GroupBands(g, value, b);
  ResultTable out{def, {}};
  for (int ci : ClassOrder(snap, person)) {
    const SnapshotClass& c = snap.classes[size_t(ci)];
    const int gi = g.Find(c.school, c.cls);
    if (gi < 0) continue;
    ResultRow row{Cell::Text(snap.texts, c.school),
                  Cell::Text(snap.texts, c.cls),
                  Cell::Text(snap.texts, person(c)),
                  Cell::Of(c.enrolled),
                  Cell::Of(c.assessed),
                  Cell::Of(g.named[size_t(gi)])};
    for (qint64 n : counts[size_t(gi)]) row.push_back(Cell::Of(n));
    out.rows.push_back(std::move(row));
  }
  return out;
}

}  // namespace

ResultTable SubjectBandsTable(const ExamSnapshot& snap, const ScoreGroups& g, size_t subject) {
  const QStringList texts = snap.bands.fdb.at(subject).second;
  std::vector<qint64> b = Boundaries(texts);
  for (qint64& v : b) v *= 10;  // compared with scores in tenths
  std::vector<qint64> value;
  value.reserve(snap.students.size());
  for (int32_t v : snap.students.tenths[subject]) value.push_back(v == kNoScore ? kNoValue : v);
  return ClassBands(snap, g, SubjectBandDef(snap.subjects[subject].name, BoundaryList(texts)),
                    value, b, [subject](const SnapshotClass& c) { return c.teachers[subject]; });
}

ResultTable TotalBandsTable(const ExamSnapshot& snap, const ScoreGroups& g) {
  const QStringList& z = snap.bands.totalBoundaries;
  return ClassBands(snap, g, ZffdfstjbDef(z), StudentTotals(snap), Boundaries(z),
                    [](const SnapshotClass& c) { return c.head; });
}

ResultTable SchoolTotalBandsTable(const ResultTable& perClass, const ExamSnapshot& snap) {
  const TableDef def = XZffdfstjbDef(snap.bands.totalBoundaries);
  const size_t width = def.columns.size() - 1;
  // Grouped by 学校 (text order, null first), each count summed.
  std::map<QByteArray, std::vector<Count>> schools;
  std::vector<Count> nullSchool;
  bool hasNull = false;
  for (const ResultRow& r : perClass.rows) {
    std::vector<Count>* sums = nullptr;
    if (r[0].kind == Cell::Kind::Null) {
      sums = &nullSchool;
      hasNull = true;
    } else {
      sums = &schools[r[0].text];
    }
    sums->resize(width);
    for (size_t k = 0; k < width; ++k) {
      const Cell& c = r[k + 3];
      if (c.kind == Cell::Kind::Int) Add((*sums)[k], c.i);
    }
  }
  ResultTable out{def, {}};
  auto add = [&](const Cell& school, const std::vector<Count>& sums) {
    ResultRow row{school};
    for (const Count& s : sums) row.push_back(Cell::Of(s));
    out.rows.push_back(std::move(row));
  };
  if (hasNull) add(Cell{}, nullSchool);
  for (const auto& [school, sums] : schools) add(Cell::Text(school), sums);
  return out;
}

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
