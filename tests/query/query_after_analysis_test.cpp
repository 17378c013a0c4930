/*
 * Runs one whole analysis over a small exam and then drives QueryWindow and ChartWindow through
 * their named child widgets with simulated clicks. SetUp commits two subjects, fills three classes
 * and eight students, and sets and applies coefficients and total boundaries. It then runs every
 * analysis stage on the assessed-count basis. The tests check that each query item shows its
 * result table in order and exports the same cells. They also check that any data change marks the
 * results stale until a rerun, that the averaging basis is explained under the grid, and that
 * unranked students are listed last. The prompter, chooser and navigator record what the windows
 * ask and supply scripted answers.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "analysis/analysis_run.h"
#include "analysis/band_settings.h"
#include "charts/chart_window.h"
#include "excel/workbook_reader.h"
#include "query/query_window.h"
#include "store/progress.h"
#include "support/named_child.h"
#include "support/store_fixture.h"

namespace kv::test {
namespace {

// A whole analysis over a small exam, then every item through the window and its export.
class QueryAfterAnalysis : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // Both subjects have a full score of 150. Some scores carry halves, and one score equals the
    // full mark.
    CommitSubjects({{QStringLiteral("语文"), 150}, {QStringLiteral("数学"), 150}});
    Fill("Bjxxb",
         {"序号", "学校", "班级", "学生基数", "参评人数", "语文教师", "数学教师", "班主任"},
         {{"1", "一中", "1", 3, 3, "张", "李", "王"},
          {"2", "一中", "2", 3, 3, "张", "赵", "钱"},
          {"3", "二中", "1", 3, 3, "孙", "周", "吴"}});
    Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文", "数学"},
         {{"一中", "1", "01", "甲", 120, 95.5},
          {"一中", "1", "02", "乙", 88, 140},
          {"一中", "1", "03", "丙", 60, 70},
          {"一中", "2", "04", "丁", 135, 150},
          {"一中", "2", "05", "戊", 99, 80},
          {"二中", "1", "06", "己", 110, 112.5},
          {"二中", "1", "07", "庚", 75, 66},
          {"二中", "1", "08", "辛", 140, 128}});
    // Three coefficient values and three total-score boundaries are added, then applied. The
    // applying calls must succeed before the run.
    for (const char* c : {"100", "80", "60"}) AddCoefficient(store(), prompter, c);
    for (const char* b : {"300", "200", "100"}) AddTotalBoundary(store(), prompter, b);
    ASSERT_TRUE(ApplyCoefficients(store(), session(), prompter));
    ASSERT_TRUE(ApplyTotalBoundaries(store(), session(), prompter));
    RefreshEntrantCounts(store());
    RunStages(store(), session(), prompter, kBasisAssessed, AnalysisItems::All());
    // Messages from setup are cleared so each test sees only its own.
    prompter.Clear();
  }
};

// Reads the first sheet of the workbook and turns every cell into text with CellText. A workbook
// with no sheets reads as an empty sheet name.
QList<QStringList> ReadBack(const QString& path) {
  auto reader = WorkbookReader::Open(path);
  const SheetCells sheet = reader->ReadSheet(reader->SheetNames().value(0));
  QList<QStringList> cells;
  for (const QVariantList& row : sheet.rows) {
    QStringList texts;
    for (const QVariant& v : row) texts << CellText(v);
    cells << texts;
  }
  return cells;
}

// The numbers of a column as the grid shows them; an empty rank sorts first.
QList<int> Column(const DataGrid& grid, const QString& name) {
  // A missing header gives index -1, and value(-1) yields an empty string, so every row reads as
  // 0.
  const int c = int(grid.DisplayedHeaders().indexOf(name));
  QList<int> values;
  for (const QStringList& row : grid.DisplayedRows()) values << row.value(c).toInt();
  return values;
}

// Each item's grid must match its result table in row count and headers. Where an order column is
// given, its values must not decrease. The exported workbook's first row must begin with the item
// name, and the rows after it must equal the grid's headers and rows.
TEST_F(QueryAfterAnalysis, EveryItemShowsItsTableInOrderAndExportsTheSameCells) {
  struct Item {
    bool subjectItem;
    QString item;
    QString table;    // read back in full to count the rows
    QString orderBy;  // the column the grid follows, if any
    QString subject;
  };
  const QList<Item> items{
      {true, "片内两率一分", "Pllyfb", "平均分排名", "全部"},
      {true, "学校两率一分", "Xllyfb", "平均分排名", "全部"},
      {true, "班级两率一分", "Bllyfb", "平均分排名", "全部"},
      {true, "教师两率一分", "Jllyfb", "平均分排名", "全部"},
      {true, "学生单科排名", "语文单科排名表", "片名次", "语文"},
      {true, "单科分段人数", "数学单科分段人数表", {}, "数学"},
      {false, "个人总分名次", "Zfmcb", "片名次", {}},
      {false, "校总分生均分", "Xzfsjfb", "平均分排名", {}},
      {false, "班总分生均分", "Bzfsjfb", "平均分排名", {}},
      {false, "校总分分数段人数", "XZffdfstjb", {}, {}},
      {false, "班总分分数段人数", "Zffdfstjb", {}, {}},
  };
  AppContext ctx{session(), prompter, chooser, opener, navigator};
  QueryWindow w(ctx);
  for (const Item& it : items) {
    SCOPED_TRACE(it.item.toStdString());
    if (it.subjectItem) {
      // Subject items need both the subject and the item set before the subject query button is
      // clicked; total items need only the item.
      NamedChild<QComboBox>(w, "subjectBox")->setEditText(it.subject);
      NamedChild<QComboBox>(w, "subjectItemBox")->setEditText(it.item);
      QTest::mouseClick(NamedChild<QPushButton>(w, "subjectQueryButton"), Qt::LeftButton);
    } else {
      NamedChild<QComboBox>(w, "totalItemBox")->setEditText(it.item);
      QTest::mouseClick(NamedChild<QPushButton>(w, "totalQueryButton"), Qt::LeftButton);
    }
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join(' ').toStdString();
    const int rows = Rows(it.table).size();
    ASSERT_GT(rows, 0);
    EXPECT_EQ(NamedChild<DataGrid>(w, "resultGrid")->DisplayedRows().size(), rows);
    EXPECT_EQ(NamedChild<DataGrid>(w, "resultGrid")->DisplayedHeaders(),
              store().ColumnNames(it.table));
    if (!it.orderBy.isEmpty()) {
      const QList<int> ranks = Column(*NamedChild<DataGrid>(w, "resultGrid"), it.orderBy);
      EXPECT_TRUE(std::is_sorted(ranks.begin(), ranks.end()));
    }

    const QString path = TempPath(it.item + QStringLiteral(".xlsx"));
    chooser.Give(path);
    prompter.Answer(Button::No);
    QTest::mouseClick(NamedChild<QPushButton>(w, "exportButton"), Qt::LeftButton);
    // The save dialog is offered the item name plus ".xlsx" as its default.
    EXPECT_EQ(chooser.requests.last().defaultName, it.item + QStringLiteral(".xlsx"));
    QList<QStringList> expected{NamedChild<DataGrid>(w, "resultGrid")->DisplayedHeaders()};
    expected << NamedChild<DataGrid>(w, "resultGrid")->DisplayedRows();
    const QList<QStringList> cells = ReadBack(path);
    ASSERT_FALSE(cells.isEmpty());
    EXPECT_TRUE(cells[0].value(0).startsWith(it.item)) << cells[0].value(0).toStdString();
    EXPECT_EQ(cells.mid(1), expected);
    prompter.Clear();
  }
}

// Any change of subjects, classes or scores after the analysis makes its results stale, and a new
// analysis makes them current again.
TEST_F(QueryAfterAnalysis, ResultsAreStaleAfterEveryKindOfDataChangeUntilAnalysedAgain) {
  // One edit of each kind: a score change, a new class, a changed full score and a removed
  // student. Each one alone must make the results stale, and each rerun must clear that.
  const QStringList edits{
      QStringLiteral("UPDATE Fszb SET 语文 = 121 WHERE 考号 = '01'"),
      QStringLiteral("INSERT INTO Bjxxb (序号, 学校, 班级) VALUES (4, '三中', '1')"),
      QStringLiteral("UPDATE Kmszb SET 科目满分 = 160 WHERE 科目名称 = '数学'"),
      QStringLiteral("DELETE FROM Fszb WHERE 考号 = '08'"),
  };
  EXPECT_FALSE(ResultsStale(store()));
  for (const QString& edit : edits) {
    SCOPED_TRACE(edit.toStdString());
    store().Exec(edit);
    EXPECT_TRUE(ResultsStale(store()));
    RunStages(store(), session(), prompter, kBasisAssessed, AnalysisItems::All());
    EXPECT_FALSE(ResultsStale(store()));
  }
}

// A store with no results is not stale. Results without a record of the data they came from count
// as stale.
TEST_F(StoreFixture, ResultsWithoutARecordOfTheirDataAreStaleNoResultsAreNot) {
  CommitSubjects({{QStringLiteral("语文"), 150}});
  EXPECT_FALSE(ResultsStale(store()));
  // Results left by an analysis that recorded nothing (an older program): their age is unknown.
  Fill("Pllyfb", {"序号", "科目", "平均分"}, {{1, "语文", 90.5}});
  EXPECT_TRUE(ResultsStale(store()));
}

TEST_F(QueryAfterAnalysis, QueryAndChartWindowsShowTheStaleBannerThatOpensTheAnalysis) {
  AppContext ctx{session(), prompter, chooser, opener, navigator};
  QueryWindow query(ctx);
  ChartWindow chart(ctx, ChartRequest{});
  prompter.Clear();
  AnalysisItems items = AnalysisItems::All();
  items.lines = false;  // no score lines are set: the run would say so
  for (QWidget* w : {static_cast<QWidget*>(&query), static_cast<QWidget*>(&chart)}) {
    SCOPED_TRACE(w->objectName().toStdString());
    // The banner is checked when the window is shown: hidden while results are current, shown
    // after a score edit made while the window was hidden.
    auto* banner = NamedChild<QFrame>(*w, "staleBanner");
    w->show();
    EXPECT_TRUE(banner->isHidden());
    w->hide();
    store().Exec(QStringLiteral("UPDATE Fszb SET 数学 = 数学 - 1 WHERE 考号 = '02'"));
    w->show();
    ASSERT_FALSE(banner->isHidden());
    EXPECT_EQ(NamedChild<QLabel>(*banner, "messageLabel")->text(),
              QStringLiteral("分析结果早于最近一次数据改动，请重新分析"));
    navigator.requests.clear();
    // The banner's button asks the navigator for the "analysis" page and runs nothing itself.
    QTest::mouseClick(NamedChild<QPushButton>(*banner, "reanalyseButton"), Qt::LeftButton);
    EXPECT_EQ(navigator.requests, QStringList{QStringLiteral("analysis")});
    RunStages(store(), session(), prompter, kBasisAssessed, items);
    // A store change told to the open windows (an import, a restore) is seen at once.
    session().NotifyStoreChanged();
    EXPECT_TRUE(banner->isHidden());
    w->hide();
  }
  EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join(' ').toStdString();
}

// The note follows the basis of the last run and the query group. Rate items name their divisor,
// the quality item states its own rule, and total items show no note. The button's object name is
// the group plus "QueryButton".
TEST_F(QueryAfterAnalysis, TheGridSaysWhatEachKindOfAverageDividesBy) {
  struct Case {
    QString basis;
    QString group;  // the query button's group
    QString item;
    QString note;  // empty: no note shown
  };
  const QList<Case> cases{
      {kBasisAssessed, "subject", "片内两率一分",
       "两率一分按参评人数计算：平均分 = 总分 ÷ 参评人数"},
      {kBasisEnrolled, "subject", "学校两率一分",
       "两率一分按学生基数计算：平均分 = 总分 ÷ 学生基数"},
      {kBasisPresent, "subject", "教师两率一分",
       "两率一分按参考人数计算：平均分 = 总分 ÷ 参考人数"},
      {kBasisAssessed, "quality", "学科质量分析", "学科质量分析按实际参加考试的学生计算"},
      {kBasisAssessed, "total", "个人总分名次", {}},
  };
  AppContext ctx{session(), prompter, chooser, opener, navigator};
  QueryWindow w(ctx);
  w.show();
  auto* note = NamedChild<QLabel>(w, "averageNoteLabel");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.toStdString());
    RunStages(store(), session(), prompter, c.basis, AnalysisItems::All());
    prompter.Clear();
    if (c.group == "subject") {
      NamedChild<QComboBox>(w, "subjectBox")->setEditText(QStringLiteral("全部"));
      NamedChild<QComboBox>(w, "subjectItemBox")->setEditText(c.item);
    } else if (c.group == "quality") {
      NamedChild<QComboBox>(w, "qualityItemBox")->setCurrentText(c.item);
    } else {
      NamedChild<QComboBox>(w, "totalItemBox")->setEditText(c.item);
    }
    QTest::mouseClick(NamedChild<QPushButton>(w, (c.group + "QueryButton").toUtf8().constData()),
                      Qt::LeftButton);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join(' ').toStdString();
    EXPECT_EQ(note->isHidden(), c.note.isEmpty());
    if (!c.note.isEmpty()) {
      EXPECT_EQ(note->text(), c.note);
    }
  }
}

TEST_F(QueryAfterAnalysis, RankListingsPutStudentsWithoutARankLast) {
  // A student with no scores gets no rank, both in total ranking and in each subject ranking.
  Fill("Fszb", {"学校", "班级", "考号", "姓名"}, {{"一中", "2", "09", "缺考生"}});
  RunStages(store(), session(), prompter, kBasisAssessed, AnalysisItems::All());
  prompter.Clear();
  AppContext ctx{session(), prompter, chooser, opener, navigator};
  QueryWindow w(ctx);
  auto* grid = NamedChild<DataGrid>(w, "resultGrid");
  const auto rankColumn = [&] {
    const int c = int(grid->DisplayedHeaders().indexOf(QStringLiteral("片名次")));
    QStringList ranks;
    for (const QStringList& row : grid->DisplayedRows()) ranks << row.value(c);
    return ranks;
  };
  const auto nameColumn = [&] {
    const int c = int(grid->DisplayedHeaders().indexOf(QStringLiteral("姓名")));
    return grid->DisplayedRows().last().value(c);
  };
  NamedChild<QComboBox>(w, "totalItemBox")->setEditText(QStringLiteral("个人总分名次"));
  QTest::mouseClick(NamedChild<QPushButton>(w, "totalQueryButton"), Qt::LeftButton);
  // Ranked students come first, 1 to 8, and the unranked one is listed last with an empty rank.
  EXPECT_EQ(rankColumn(), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", ""}));
  EXPECT_EQ(nameColumn(), QStringLiteral("缺考生"));
  NamedChild<QComboBox>(w, "subjectBox")->setEditText(QStringLiteral("语文"));
  NamedChild<QComboBox>(w, "subjectItemBox")->setEditText(QStringLiteral("学生单科排名"));
  QTest::mouseClick(NamedChild<QPushButton>(w, "subjectQueryButton"), Qt::LeftButton);
  EXPECT_EQ(rankColumn().first(), QStringLiteral("1"));
  EXPECT_EQ(rankColumn().last(), QString());
  EXPECT_EQ(nameColumn(), QStringLiteral("缺考生"));
  EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join(' ').toStdString();
}

}  // namespace
}  // namespace kv::test
