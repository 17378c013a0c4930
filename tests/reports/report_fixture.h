#pragma once

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "analysis/analysis_run.h"
#include "charts/chart_view.h"
#include "reports/report_batch.h"
#include "reports/report_renderer.h"
#include "store/progress.h"
#include "store/row_set.h"
#include "support/store_fixture.h"

namespace kv::test {

// A small exam, analysed by the real engine: three subjects, two schools, four classes. 一中 1
// holds 130 students, so that its lists run over several pages; 二中 2 has no student at all.
// Scores follow a fixed formula, so every run gives the same figures.
class ReportFixture : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    CommitSubjects({{QStringLiteral("语文"), 150},
                    {QStringLiteral("数学"), 150},
                    {QStringLiteral("英语"), 100}});
    QStringList cols{"序号", "学校", "班级", "学生基数", "参评人数"};
    for (const QString& s : session().subjectNames()) cols << TeacherColumn(s);
    cols << "班主任";
    const struct {
      const char *school, *cls;
      int students;
      QStringList teachers;
    } classes[] = {{"一中", "1", 130, {"张老师", "李老师", "王老师"}},
                   {"一中", "2", 20, {"张老师", "赵老师", "王老师"}},
                   {"二中", "1", 25, {"刘老师", "陈老师", "杨老师"}},
                   {"二中", "2", 0, {"刘老师", "陈老师", "杨老师"}}};
    int number = 0;
    int serial = 0;
    for (const auto& c : classes) {
      QVariantList row{QString::number(++number), c.school, c.cls, c.students, c.students};
      for (const QString& t : c.teachers) row << t;
      row << QStringLiteral("班主任%1").arg(number);
      Fill("Bjxxb", cols, {row});
      for (int i = 0; i < c.students; ++i) {
        ++serial;
        // Spread over the whole range, with a tenth now and then and one absence in 英语.
        const double chinese = 40 + (serial * 37) % 111 + ((serial % 4 == 0) ? 0.5 : 0);
        const double maths = 20 + (serial * 53) % 131;
        const QVariant english = serial % 29 == 0 ? QVariant() : QVariant(30 + (serial * 17) % 71);
        Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文", "数学", "英语"},
             {{c.school, c.cls, QStringLiteral("2026%1").arg(serial, 4, 10, QLatin1Char('0')),
               QStringLiteral("学生%1").arg(serial), chinese, maths, english}});
      }
    }
    Analyse();
  }

  void Analyse() {
    session().LoadSubjects();
    RunStages(store(), session(), prompter, kBasisAssessed, AnalysisItems::All(), {}, {}, {});
    RecordMilestone(store(), Milestone::Analysed);
  }

  ChartRecorder Charts() {
    return [](const ChartContent& c, QSizeF size) { return ChartPictureData(c, size.toSize()); };
  }

  // Writes `doc` and returns its path.
  QString Write(const ReportDocument& doc, const QString& name) {
    const QString path = TempPath(name);
    WriteReport(doc, path, StorePath());
    // To look at the pages by eye: KV_REPORT_SAMPLES=/some/folder keeps a copy of each.
    const QString keep = qEnvironmentVariable("KV_REPORT_SAMPLES");
    if (!keep.isEmpty()) {
      QFile::remove(keep + QLatin1Char('/') + name);
      QFile::copy(path, keep + QLatin1Char('/') + name);
    }
    return path;
  }

  // The result table's figures as the query window shows them: one list per row.
  QList<QStringList> Figures(const QString& sql, const QVariantList& params = {}) {
    auto rs = store().Query(sql, params);
    QList<QStringList> rows;
    for (int r = 0; r < rs->RecordCount(); ++r) {
      QStringList row;
      for (int c = 0; c < rs->ColumnCount(); ++c) row << rs->Text(r, c);
      rows << row;
    }
    return rows;
  }
};

// What a PDF tool prints, or empty with the tool's exit code when it failed.
inline QString Tool(const QString& program, const QStringList& args, int* code = nullptr) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromUtf8(p.readAllStandardOutput());
}

inline int PageCount(const QString& pdf) {
  const QString info = Tool(QStringLiteral("pdfinfo"), {pdf});
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The text of one page (1-based), laid out as on the page: a table row is one line.
inline QString PageText(const QString& pdf, int page) {
  return Tool(QStringLiteral("pdftotext"),
              {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
               QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
}

// Each line of `text` as its blank-separated words.
inline QList<QStringList> Lines(const QString& text) {
  QList<QStringList> lines;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const QStringList words =
        line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (!words.isEmpty()) lines << words;
  }
  return lines;
}

// The cells of a row as they read back: empty cells leave no word.
inline QStringList Words(const QStringList& cells) {
  QStringList out;
  for (const QString& c : cells) {
    if (!c.isEmpty()) out << c;
  }
  return out;
}

}  // namespace kv::test
