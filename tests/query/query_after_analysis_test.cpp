#include <gtest/gtest.h>

#include <QTest>

#include "analysis/analysis_run.h"
#include "analysis/band_settings.h"
#include "excel/workbook_reader.h"
#include "query/query_window.h"
#include "support/named_child.h"
#include "support/store_fixture.h"

namespace kv::test {
namespace {

// A whole analysis over a small exam, then every item through the window and its export.
class QueryAfterAnalysis : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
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
    for (const char* c : {"100", "80", "60"}) AddCoefficient(store(), prompter, c);
    for (const char* b : {"300", "200", "100"}) AddTotalBoundary(store(), prompter, b);
    ASSERT_TRUE(ApplyCoefficients(store(), session(), prompter));
    ASSERT_TRUE(ApplyTotalBoundaries(store(), session(), prompter));
    RefreshEntrantCounts(store());
    RunStages(store(), session(), prompter, kBasisAssessed, AnalysisItems::All());
    prompter.Clear();
  }
};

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
  const int c = int(grid.DisplayedHeaders().indexOf(name));
  QList<int> values;
  for (const QStringList& row : grid.DisplayedRows()) values << row.value(c).toInt();
  return values;
}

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

    opener.opened.clear();
    QTest::mouseClick(NamedChild<QPushButton>(w, "exportButton"), Qt::LeftButton);
    ASSERT_EQ(opener.opened.size(), 1);
    QList<QStringList> expected{NamedChild<DataGrid>(w, "resultGrid")->DisplayedHeaders()};
    expected << NamedChild<DataGrid>(w, "resultGrid")->DisplayedRows();
    EXPECT_EQ(ReadBack(opener.opened[0]), expected);
    QDir(QFileInfo(opener.opened[0]).absolutePath()).removeRecursively();
    prompter.Clear();
  }
}

}  // namespace
}  // namespace kv::test
