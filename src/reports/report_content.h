#pragma once

#include <QByteArray>
#include <QHash>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/quality.h"
#include "charts/chart_data.h"
#include "reports/exam_info.h"
#include "reports/report_document.h"
#include "store/session.h"
#include "store/store.h"

namespace kv {

class ReportError : public StoreError {
 public:
  using StoreError::StoreError;
};

// Draws a chart at the given size into a QPicture and returns its data; the program hands in the
// one of its chart views. Called on the thread that builds the documents only.
using ChartRecorder = std::function<QByteArray(const ChartContent& content, QSizeF size)>;

// One result table as read, with its rows found by school and by school and class.
struct LoadedTable {
  RowSetPtr rows;  // null when the table does not exist
  QHash<QString, std::vector<int>> bySchool;
  QHash<QString, std::vector<int>> byClass;  // key: ClassKey(school, class)

  bool Present() const { return rows != nullptr; }
  int Count() const;
  int Column(const QString& name) const;
  // The figure as the query window shows it; empty for a missing column.
  QString Text(int row, const QString& column) const;
  const std::vector<int>& OfSchool(const QString& school) const;
  const std::vector<int>& OfClass(const QString& school, const QString& cls) const;
};

QString ClassKey(const QString& school, const QString& cls);

// Everything the reports print, read once from the store: the result tables of the last
// analysis, the subjects and their lines, and the chart data that needs the store. Refuses
// (ReportError "请先进行数据分析") results older than the last data change. After construction
// no store is needed. `areaCharts` false skips the data of the area report's charts (every
// score of every school), which no other report draws.
class ReportSource {
 public:
  explicit ReportSource(Store& store, bool areaCharts = true);

  ExamInfo exam;
  QString basis;  // empty when the analysis did not record it
  std::vector<Subject> subjects;
  quality::Coefficients coefficients;
  QStringList schools;                     // in the order of the class table
  QHash<QString, QStringList> classes;     // per school, natural order
  QHash<QString, QStringList> teachersOf;  // key: school + subject, in the order of Jllyfb

  LoadedTable classTable;                                   // Bjxxb
  LoadedTable area, schoolRates, classRates, teacherRates;  // Pllyfb, Xllyfb, Bllyfb, Jllyfb
  LoadedTable quality;                                      // Kmzlfxb
  LoadedTable schoolTotals, classTotals;                    // Xzfsjfb, Bzfsjfb
  LoadedTable schoolBands, classBands;                      // XZffdfstjb, Zffdfstjb
  LoadedTable totalRanks;                                   // Zfmcb
  LoadedTable standardScores;                               // Xsbzfb
  std::vector<LoadedTable> subjectRanks;                    // per subject, its ranking table
  // 临界生名单 of each subject, lines 优秀 then 及格, as the query item gives it.
  std::vector<std::pair<LoadedTable, LoadedTable>> borderline;
  LoadedTable lines, rankBands;                  // Sxfxb, Mcdfb: from the 上线 analysis when run
  LoadedTable progressStudents, progressGroups;  // Jtbxsb, Jtbtjb: from the 进退步 analysis
  std::vector<SchoolsData> schoolCharts;         // per subject; empty ones when not read
  std::vector<BoxplotData> boxplots;
  std::vector<QStringList> bandBoundaries;  // per subject, from the band settings

  bool HasSchool(const QString& school) const;
  bool HasClass(const QString& school, const QString& cls) const;
  int SubjectIndex(const QString& name) const;  // -1 when none
};

// The documents, each for one scope. `charts` may be empty: the charts are then left out.
ReportDocument AreaReport(const ReportSource& source, const ChartRecorder& charts);
ReportDocument SchoolReport(const ReportSource& source, const QString& school,
                            const ChartRecorder& charts);
ReportDocument ClassReport(const ReportSource& source, const QString& school, const QString& cls);
ReportDocument TeacherReport(const ReportSource& source, const QString& school,
                             const QString& subject, const QString& teacher,
                             const ChartRecorder& charts);
// Two cards a page. `showRanks` false prints each subject's 等级 instead of its ranks.
ReportDocument ReportCards(const ReportSource& source, const QString& school, const QString& cls,
                           bool showRanks);

// 优秀 (at or above the excellent line), 良好, 及格, 待及格 for a score in tenths.
QString GradeOf(const Subject& subject, const quality::Coefficients& coefficients, int tenths);

}  // namespace kv
