#include "query/query_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "app/window_navigator.h"
#include "excel/workbook_reader.h"
#include "mainwindow/main_window.h"
#include "query/query_fixture.h"

namespace kv::test {
namespace {

QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

void Pick(QComboBox* combo, const QString& text) {
  const int i = combo->findText(text);
  ASSERT_GE(i, 0) << text.toStdString();
  combo->setCurrentIndex(i);
  emit combo->activated(i);
}

const Message kNoData{QStringLiteral("没有数据！"), Message::Icon::None, Message::Buttons::Ok, {}};

class QueryWindowTest : public QueryFixture {
 protected:
  void SetUp() override {
    QueryFixture::SetUp();
    ctx_ =
        std::make_unique<AppContext>(AppContext{session(), prompter, chooser, opener, navigator});
  }
  void TearDown() override { delete w_.data(); }

  QueryWindow& Open() {
    w_ = new QueryWindow(*ctx_);
    return *w_;
  }
  void RunSubjectItem(const QString& subject, const QString& item) {
    w_->Combo1->setEditText(subject);
    w_->Combo4->setEditText(item);
    QTest::mouseClick(w_->Command10, Qt::LeftButton);
  }

  std::unique_ptr<AppContext> ctx_;
  QPointer<QueryWindow> w_;
};

TEST_F(QueryWindowTest, OpensWithItsListsAndInitialTexts) {
  QueryWindow& w = Open();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("数据查询"));
  EXPECT_EQ(w.Frame2->title(), QStringLiteral("单科查询"));
  EXPECT_EQ(w.Frame1->title(), QStringLiteral("学校班级个人查询"));
  EXPECT_EQ(w.Combo1->currentText(), QStringLiteral("请选择科目"));
  EXPECT_EQ(Items(w.Combo1), (QStringList{"全部", "语文", "数学"}));
  EXPECT_EQ(w.Combo4->currentText(), QStringLiteral("请选择查询项目"));
  EXPECT_EQ(Items(w.Combo4), SubjectQueryItems());
  EXPECT_EQ(w.Combo2->currentText(), QStringLiteral("全部"));
  EXPECT_EQ(Items(w.Combo2), (QStringList{"全部", "一中", "育'才", "二中"}));
  EXPECT_EQ(w.Combo3->currentText(), QStringLiteral("全部"));
  EXPECT_EQ(w.Combo5->currentText(), QStringLiteral("请选择查询项目"));
  EXPECT_EQ(Items(w.Combo5), TotalQueryItems());
  for (QComboBox* c : {w.Combo1, w.Combo2, w.Combo3, w.Combo4, w.Combo5})
    EXPECT_TRUE(c->isEditable());
  EXPECT_EQ(w.Command10->text(), QStringLiteral("查 询"));
  EXPECT_EQ(w.Command4->text(), QStringLiteral("查询"));
  EXPECT_EQ(w.Command5->text(), QStringLiteral("导出查询结果到Excel"));
  EXPECT_EQ(w.Command5->toolTip(), QStringLiteral("将查询结果导出到Excel"));
  EXPECT_EQ(w.Command8->text(), QStringLiteral("退 出"));
  EXPECT_TRUE(w.Command5->isEnabled());
  EXPECT_EQ(w.findChild<DataGrid*>(QStringLiteral("DataGrid1")), w.DataGrid1);
  EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(StoreFixture, QueryWindowWithoutSubjectsListsOnlyAll) {
  AppContext ctx{session(), prompter, chooser, opener, navigator};
  QueryWindow w(ctx);
  EXPECT_EQ(Items(w.Combo1), QStringList{"全部"});
  EXPECT_TRUE(Items(w.Combo2).isEmpty());
  EXPECT_EQ(w.Combo2->currentText(), QStringLiteral("全部"));
  w.Combo5->setEditText(QStringLiteral("个人总分名次"));
  QTest::mouseClick(w.Command4, Qt::LeftButton);
  EXPECT_EQ(prompter.texts(), QStringList{"没有数据！"});
}

TEST_F(QueryWindowTest, RateItemsHideTheNumberColumnAndCountTheRows) {
  QueryWindow& w = Open();
  RunSubjectItem(QStringLiteral("全部"), QStringLiteral("班级两率一分"));
  EXPECT_TRUE(prompter.messages.isEmpty());
  EXPECT_EQ(w.DataGrid1->Caption(), QStringLiteral("共有记录：3条。"));
  EXPECT_EQ(w.DataGrid1->ColumnCaption(0), QStringLiteral("序号"));
  EXPECT_TRUE(w.DataGrid1->IsColumnHidden(0));
  EXPECT_FALSE(w.DataGrid1->IsColumnHidden(1));

  RunSubjectItem(QStringLiteral("语文"), QStringLiteral("学生单科排名"));
  EXPECT_EQ(w.DataGrid1->Caption(), QStringLiteral("共有记录：2条。"));
  EXPECT_FALSE(w.DataGrid1->IsColumnHidden(0));
}

TEST_F(QueryWindowTest, EmptyOutcomeKeepsTheGridAndDisablesTheExport) {
  QueryWindow& w = Open();
  RunSubjectItem(QStringLiteral("全部"), QStringLiteral("学校两率一分"));
  ASSERT_EQ(w.DataGrid1->Caption(), QStringLiteral("共有记录：5条。"));

  RunSubjectItem(QStringLiteral("物理"), QStringLiteral("学校两率一分"));
  EXPECT_EQ(prompter.last(), kNoData);
  EXPECT_EQ(w.DataGrid1->Caption(), QStringLiteral("共有记录：5条。"));
  EXPECT_EQ(w.DataGrid1->DisplayedRows().size(), 5);
  EXPECT_FALSE(w.Command5->isEnabled());

  // A missing band table leaves the button as it was.
  RunSubjectItem(QStringLiteral("数学"), QStringLiteral("单科分段人数"));
  EXPECT_EQ(prompter.last(), kNoData);
  EXPECT_FALSE(w.Command5->isEnabled());

  RunSubjectItem(QStringLiteral("语文"), QStringLiteral("单科分段人数"));
  EXPECT_TRUE(w.Command5->isEnabled());
  EXPECT_EQ(w.DataGrid1->Caption(), QStringLiteral("共有记录：2条。"));
}

TEST_F(QueryWindowTest, RefusalsBeforeAnyQuery) {
  Open();
  RunSubjectItem(QStringLiteral("请选择科目"), QStringLiteral("学校两率一分"));
  RunSubjectItem(QStringLiteral("语文"), QStringLiteral("请选择查询项目"));
  RunSubjectItem(QStringLiteral("全部"), QStringLiteral("学生单科排名"));
  QTest::mouseClick(w_->Command4, Qt::LeftButton);
  EXPECT_EQ(
      prompter.messages,
      (QList<Message>{
          {"请选择科目！", Message::Icon::None, Message::Buttons::Ok, {}},
          {"请选择查询项目！", Message::Icon::None, Message::Buttons::Ok, {}},
          {"请选择具体科目后再查询！", Message::Icon::Warning, Message::Buttons::Ok, "提示"},
          {"请选择查询项目！", Message::Icon::Information, Message::Buttons::Ok, "查询提示"}}));
  EXPECT_FALSE(w_->DataGrid1->rowSet());
}

TEST_F(QueryWindowTest, TotalItemsUseSchoolAndClassAndEndTheRankingCaptionDifferently) {
  RankTotals();
  QueryWindow& w = Open();
  Pick(w.Combo5, QStringLiteral("个人总分名次"));
  QTest::mouseClick(w.Command4, Qt::LeftButton);
  EXPECT_EQ(w.DataGrid1->Caption(), QStringLiteral("共有记录：4条！"));
  EXPECT_FALSE(w.DataGrid1->IsColumnHidden(0));

  w.Combo2->setEditText(QStringLiteral("一中"));
  w.Combo3->setEditText(QStringLiteral("3"));
  QTest::mouseClick(w.Command4, Qt::LeftButton);
  EXPECT_EQ(w.DataGrid1->Caption(), QStringLiteral("共有记录：1条！"));

  // The school-level item disables the class box and ignores the class chosen before.
  Pick(w.Combo5, QStringLiteral("班总分生均分"));
  EXPECT_TRUE(w.Combo3->isEnabled());
  QTest::mouseClick(w.Command4, Qt::LeftButton);
  EXPECT_EQ(w.DataGrid1->Caption(), QStringLiteral("共有记录：1条。"));
  Pick(w.Combo5, QStringLiteral("校总分生均分"));
  EXPECT_FALSE(w.Combo3->isEnabled());
  QTest::mouseClick(w.Command4, Qt::LeftButton);
  EXPECT_EQ(w.DataGrid1->Caption(), QStringLiteral("共有记录：1条。"));
  EXPECT_EQ(w.DataGrid1->ColumnCaption(0), QStringLiteral("学校"));
  Pick(w.Combo5, QStringLiteral("班总分分数段人数"));
  EXPECT_TRUE(w.Combo3->isEnabled());
  EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(QueryWindowTest, ClassListIsReadWhenTheBoxGetsTheFocus) {
  QueryWindow& w = Open();
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.Combo2->setEditText(QStringLiteral("一中"));
  w.Combo3->setEditText(QStringLiteral("3"));
  w.Combo1->setFocus();
  QTest::mouseClick(static_cast<QWidget*>(w.Combo3->lineEdit()), Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), w.Combo3);
  EXPECT_EQ(Items(w.Combo3), (QStringList{"全部", "1", "3"}));
  EXPECT_EQ(w.Combo3->currentText(), QStringLiteral("3"));

  // With "全部" as the school the list holds "全部" alone.
  w.Combo2->setEditText(QStringLiteral("全部"));
  w.Combo1->setFocus();
  QTest::mouseClick(static_cast<QWidget*>(w.Combo3->lineEdit()), Qt::LeftButton);
  EXPECT_EQ(Items(w.Combo3), QStringList{"全部"});
}

TEST_F(QueryWindowTest, SchoolAndClassBoxesAreLabelledAndALongSchoolShowsWhole) {
  const QString longName = QStringLiteral("某某市实验中学北校区");  // as long as a school may be
  Fill("Bjxxb", {"序号", "学校", "班级"}, {{"9", longName, "1"}});
  QueryWindow& w = Open();
  EXPECT_EQ(w.SchoolLabel->text(), QStringLiteral("学校："));
  EXPECT_EQ(w.SchoolLabel->buddy(), w.Combo2);
  EXPECT_EQ(w.ClassLabel->text(), QStringLiteral("班级："));
  EXPECT_EQ(w.ClassLabel->buddy(), w.Combo3);
  ASSERT_GE(w.Combo2->findText(longName), 0);
  const QFontMetrics metrics(w.Combo2->view()->font());
  EXPECT_GT(w.Combo2->view()->minimumWidth(), metrics.horizontalAdvance(longName));
}

TEST_F(QueryWindowTest, AClassPickedFromTheListIsKeptAndUsed) {
  RankTotals();
  QueryWindow& w = Open();
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  Pick(w.Combo5, QStringLiteral("个人总分名次"));
  w.Combo2->setEditText(QStringLiteral("一中"));
  w.Combo1->setFocus();
  QTest::mouseClick(static_cast<QWidget*>(w.Combo3->lineEdit()), Qt::LeftButton);
  ASSERT_EQ(Items(w.Combo3), (QStringList{"全部", "1", "3"}));

  // Open the list with the keyboard, go to its last entry and take it.
  QTest::keyClick(w.Combo3, Qt::Key_Down, Qt::AltModifier);
  QAbstractItemView* list = w.Combo3->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
  QTest::keyClick(list, Qt::Key_End);
  QTest::keyClick(list, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(w.Combo3->currentText(), QStringLiteral("3"));

  QTest::mouseClick(w.Command4, Qt::LeftButton);
  EXPECT_EQ(w.DataGrid1->Caption(), QStringLiteral("共有记录：1条！"));
  EXPECT_EQ(w.Combo3->currentText(), QStringLiteral("3"));
}

TEST_F(QueryWindowTest, ExportNeedsAResultThenWritesWhatTheGridShows) {
  QueryWindow& w = Open();
  QTest::mouseClick(w.Command5, Qt::LeftButton);
  EXPECT_EQ(
      prompter.messages,
      (QList<Message>{{"没有可以导出的数据！", Message::Icon::None, Message::Buttons::Ok, {}}}));
  EXPECT_TRUE(opener.opened.isEmpty());
  prompter.Clear();

  RunSubjectItem(QStringLiteral("数学"), QStringLiteral("教师两率一分"));
  QTest::mouseClick(w.Command5, Qt::LeftButton);
  EXPECT_EQ(
      prompter.messages,
      (QList<Message>{
          {"导出成功！请到Excel中进一步操作！", Message::Icon::None, Message::Buttons::Ok, {}}}));
  ASSERT_EQ(opener.opened.size(), 1);
  const QString path = opener.opened[0];
  EXPECT_TRUE(path.endsWith(QStringLiteral("查询结果.xlsx")));

  // The hidden 序号 is written too, every cell as the grid shows it.
  auto reader = WorkbookReader::Open(path);
  const SheetCells sheet = reader->ReadSheet(reader->SheetNames().value(0));
  QList<QStringList> cells;
  for (const QVariantList& row : sheet.rows) {
    QStringList texts;
    for (const QVariant& v : row) texts << CellText(v);
    cells << texts;
  }
  QList<QStringList> expected{w.DataGrid1->DisplayedHeaders()};
  expected << w.DataGrid1->DisplayedRows();
  EXPECT_EQ(cells, expected);
  EXPECT_EQ(expected[0].value(0), QStringLiteral("序号"));
  EXPECT_EQ(expected[1].value(3), QStringLiteral("李四"));
  // Numbers go out as numbers a spreadsheet can sum, names as text.
  EXPECT_EQ(sheet.rows[1][0].typeId(), QMetaType::Double);
  EXPECT_EQ(sheet.rows[1][3].typeId(), QMetaType::QString);
  QDir(QFileInfo(path).absolutePath()).removeRecursively();
}

TEST_F(QueryWindowTest, ExportNamesTheFileWhenNothingOpensIt) {
  QueryWindow& w = Open();
  opener.opens = false;
  RunSubjectItem(QStringLiteral("语文"), QStringLiteral("片内两率一分"));
  QTest::mouseClick(w.Command5, Qt::LeftButton);
  ASSERT_EQ(opener.opened.size(), 1);
  ASSERT_EQ(prompter.messages.size(), 2);
  EXPECT_EQ(prompter.last().icon, Message::Icon::Warning);
  EXPECT_TRUE(prompter.last().text.contains(opener.opened[0]));
  QDir(QFileInfo(opener.opened[0]).absolutePath()).removeRecursively();
}

TEST_F(QueryWindowTest, ExitClosesTheWindow) {
  QueryWindow& w = Open();
  w.show();
  QTest::mouseClick(w.Command8, Qt::LeftButton);
  EXPECT_FALSE(w.isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w_.isNull());
}

TEST_F(QueryWindowTest, GridFollowsTheWindowSize) {
  QueryWindow& w = Open();
  w.show();
  w.resize(1000, 700);
  QCoreApplication::processEvents();
  const int wide = w.DataGrid1->width();
  w.resize(700, 500);
  QCoreApplication::processEvents();
  EXPECT_LT(w.DataGrid1->width(), wide);
  EXPECT_GT(w.DataGrid1->height(), 200);
}

TEST_F(QueryWindowTest, MainWindowEntryOpensTheQueryWindow) {
  WindowNavigator windows(session(), prompter, chooser, opener);
  MainWindow main(windows.context());
  main.Entry(QStringLiteral("Dataquiry0"))->trigger();
  QPointer<QueryWindow> opened;
  for (QWidget* t : QApplication::topLevelWidgets()) {
    if (auto* f = qobject_cast<QueryWindow*>(t)) opened = f;
  }
  ASSERT_FALSE(opened.isNull());
  EXPECT_TRUE(opened->isVisible());
  EXPECT_TRUE(opened->testAttribute(Qt::WA_DeleteOnClose));
  delete opened.data();
}

TEST_F(QueryWindowTest, QualityItemsUseTheSubjectSchoolAndClassBoxes) {
  // 语文 (150): excellent 120, pass 90. The student of 三中 has no class in the class list.
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文"},
       {{"一中", "1", "001", "甲", 117},
        {"三中", "1", "009", "外", 118},
        {"二中", "2", "003", "丙", 116},
        {"一中", "1", "002", "乙", 119.5},
        {"一中", "1", "004", "丁", 114.5}});
  CreateTable(store(), KmzlfxbDef());
  Fill("Kmzlfxb", {"范围", "学校", "班级", "任课教师", "科目", "参考人数"},
       {{"全片", "", "", "", "语文", 4},
        {"教师", "一中", "", "张三", "语文", 3},
        {"教师", "一中", "", "李四", "数学", 3}});
  QueryWindow& w = Open();
  EXPECT_EQ(w.Frame3->title(), QStringLiteral("学科质量查询"));
  EXPECT_EQ(Items(w.Combo7), (QStringList{"学科质量分析", "学生标准分", "临界生名单"}));
  EXPECT_EQ(Items(w.Combo6), (QStringList{"全部", "全片", "学校", "班级", "教师"}));
  EXPECT_EQ(Items(w.Combo8), (QStringList{"优秀", "及格"}));
  EXPECT_EQ(w.Text1->text(), "5");

  w.Combo1->setEditText("语文");
  Pick(w.Combo7, "临界生名单");
  QTest::mouseClick(w.Command11, Qt::LeftButton);
  ASSERT_TRUE(w.DataGrid1->rowSet());
  const RowSet& rs = *w.DataGrid1->rowSet();
  EXPECT_EQ(rs.Columns(),
            (QStringList{"学校", "班级", "考号", "姓名", "语文", "优秀分数", "差距"}));
  QList<QStringList> rows;
  for (int r = 0; r < rs.RecordCount(); ++r) rows << QStringList{rs.Text(r, 3), rs.Text(r, 6)};
  // By school and class, then the gap; 丁 is 5.5 below.
  EXPECT_EQ(rows, (QList<QStringList>{{"乙", "0.5"}, {"甲", "3"}, {"丙", "4"}}));
  EXPECT_EQ(w.DataGrid1->Caption(), QStringLiteral("共有记录：3条。"));
  EXPECT_TRUE(w.Command5->isEnabled());

  w.Text1->setText("0");
  QTest::mouseClick(w.Command11, Qt::LeftButton);
  EXPECT_EQ(prompter.last(),
            (Message{QStringLiteral("临界分差只能是大于0、小于1000的数，最多一位小数！"),
                     Message::Icon::Warning, Message::Buttons::Ok, QStringLiteral("提示")}));

  Pick(w.Combo7, "学科质量分析");
  Pick(w.Combo6, "教师");
  QTest::mouseClick(w.Command11, Qt::LeftButton);
  ASSERT_EQ(w.DataGrid1->rowSet()->RecordCount(), 1);
  EXPECT_EQ(w.DataGrid1->rowSet()->Text(0, 3), "张三");
}

}  // namespace
}  // namespace kv::test
