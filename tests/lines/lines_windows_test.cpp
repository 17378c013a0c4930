// The 上线设置 window, the analysis window's 上线分析 item and the query window's score-line items.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "analysis/analysis_fixture.h"
#include "analysis/analysis_window.h"
#include "lines/line_settings.h"
#include "lines/line_settings_window.h"
#include "query/query_window.h"
#include "support/named_child.h"
#include "ui/data_grid.h"

namespace kv::test {
namespace {

// Fixture with one subject, 语文 with full marks 150, and one class of 一中 whose 语文 teacher is 张 and
// head is 王. Its three students score 140, 120 and 100, and with one subject those are also their
// totals. So exactly three students have a total, which the count refusal and the borderline query
// below depend on.
class LinesWindowsTest : public AnalysisFixture {
 protected:
  // The AppContext joins the fixture's session to the recording prompter, chooser, opener and
  // navigator. Every window built by Make therefore reports its messages and navigation requests
  // to these fakes, and the tests read them back.
  void SetUp() override {
    AnalysisFixture::SetUp();
    CommitSubjects({{"语文", 150}});
    AddClasses({{"一中", "1班", 5, 5, {"张"}, "王"}});
    for (int score : {140, 120, 100}) AddStudent("一中", "1班", {score});
    ctx_ =
        std::make_unique<AppContext>(AppContext{session(), prompter, chooser, opener, navigator});
  }
  template <class W>
  std::unique_ptr<W> Make() {
    // Make builds any window type on the shared context.
    auto w = std::make_unique<W>(*ctx_);
    // WA_DeleteOnClose is cleared so that a window closed by a successful save stays alive and can
    // still be queried. Only its unique_ptr deletes it.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
  }
  // Fill sets one row of the settings form, found by object name plus row number, e.g. row 1 uses
  // "lineNameEdit1". In the stored rows below, combo index 0 is saved as 分数 and index 1 as 比例.
  // Index 2 is the count method, whose refusal speaks of 前N名.
  void Fill(LineSettingsWindow& w, int row, const QString& name, int method, const QString& value) {
    const QByteArray n = QByteArray::number(row);
    NamedChild<QLineEdit>(w, "lineNameEdit" + n)->setText(name);
    NamedChild<QComboBox>(w, "lineMethodBox" + n)->setCurrentIndex(method);
    NamedChild<QLineEdit>(w, "lineValueEdit" + n)->setText(value);
  }
  std::unique_ptr<AppContext> ctx_;
};

TEST_F(LinesWindowsTest, SettingsWindowRefusesAsTheCommandLineDoesAndSaves) {
  auto w = Make<LineSettingsWindow>();
  EXPECT_EQ(w->windowTitle(), "上线设置");
  EXPECT_EQ(NamedChild<QLineEdit>(*w, "lineNameEdit1")->text(), "一档");
  EXPECT_EQ(NamedChild<QLineEdit>(*w, "lineNameEdit3")->text(), "三档");
  EXPECT_EQ(NamedChild<QComboBox>(*w, "lineMethodBox2")->itemText(1), "比例");
  // The save caption puts an ideographic space, U+3000, between its two characters.
  EXPECT_EQ(NamedChild<QPushButton>(*w, "saveButton")->text(),
            QString("保") + QChar(0x3000) + "存");
  w->show();
  // A count above the students: told, nothing stored, the window stays.
  Fill(*w, 1, "一档", 2, "4");
  NamedChild<QPushButton>(*w, "saveButton")->click();
  EXPECT_EQ(prompter.messages,
            (QList<Message>{{"“一档”要取前4名，但只有3名学生有总分！", Message::Icon::Information,
                             Message::Buttons::Ok, "对不起！"}}));
  // Sxszb holds the saved settings. Its absence shows that the refused save wrote nothing.
  EXPECT_FALSE(store().TableExists("Sxszb"));
  EXPECT_TRUE(w->isVisible());
  // Cut-offs not increasing.
  prompter.Clear();
  // Row 1 becomes a 34% share and row 2 a score line of 100.5. The cut-offs "2 1" decrease, so the
  // message quotes the second one, "1".
  Fill(*w, 1, "重点", 1, "34");
  Fill(*w, 2, "本科", 0, "100.5");
  NamedChild<QLineEdit>(*w, "cutoffsEdit")->setText("2 1");
  NamedChild<QPushButton>(*w, "saveButton")->click();
  EXPECT_EQ(prompter.texts(),
            QStringList{"名次段“1”不对：名次段必须是不小于1的整数，并且从小到大依次递增（如 50 100 "
                        "200 500）！"});
  EXPECT_FALSE(store().TableExists("Sxszb"));
  // Both lines (the third left empty) and the cut-offs, then the window closes.
  prompter.Clear();
  // A comma is accepted between cut-offs. They are read back below as "1 2".
  NamedChild<QLineEdit>(*w, "cutoffsEdit")->setText("1, 2");
  NamedChild<QPushButton>(*w, "saveButton")->click();
  EXPECT_EQ(prompter.messages,
            (QList<Message>{{"上线设置已保存！勾选“上线分析”后单击“分析”即可按新的设置统计。",
                             Message::Icon::Information, Message::Buttons::Ok, "提示！"}}));
  EXPECT_FALSE(w->isVisible());
  // Line rows come first in row order and the empty third line is dropped. Each cut-off follows as
  // a row with an empty name and the method 名次.
  EXPECT_EQ(Rows("Sxszb"), (QList<QStringList>{{"重点", "比例", "34"},
                                               {"本科", "分数", "100.5"},
                                               {"", "名次", "1"},
                                               {"", "名次", "2"}}));
  // Opened again, it shows what is stored.
  auto again = Make<LineSettingsWindow>();
  EXPECT_EQ(NamedChild<QLineEdit>(*again, "lineNameEdit1")->text(), "重点");
  EXPECT_EQ(NamedChild<QComboBox>(*again, "lineMethodBox1")->currentText(), "比例");
  EXPECT_EQ(NamedChild<QLineEdit>(*again, "lineValueEdit1")->text(), "34");
  EXPECT_EQ(NamedChild<QLineEdit>(*again, "lineValueEdit2")->text(), "100.5");
  EXPECT_EQ(NamedChild<QLineEdit>(*again, "lineValueEdit3")->text(), "");
  EXPECT_EQ(NamedChild<QLineEdit>(*again, "cutoffsEdit")->text(), "1 2");
}

TEST_F(LinesWindowsTest, AnalysisWindowItemRunsTheLinesAndItsButtonOpensTheSettings) {
  auto w = Make<AnalysisWindow>();
  auto* box = NamedChild<QCheckBox>(*w, "linesBox");
  EXPECT_EQ(box->text(), "上线分析（分数线、有效分、单上线、双上线、名次段）");
  EXPECT_EQ(box->toolTip(), "分数线和名次段用右边的“上线设置”按钮设置。");
  // The button opens nothing itself. It only asks the navigator for "line settings".
  NamedChild<QPushButton>(*w, "lineSettingsButton")->click();
  EXPECT_EQ(navigator.requests, QStringList{"line settings"});
  NamedChild<QCheckBox>(*w, "selectAllBox")->click();
  EXPECT_TRUE(box->isChecked());
  NamedChild<QCheckBox>(*w, "selectAllBox")->click();
  EXPECT_FALSE(box->isChecked());

  // The lines are stored directly, bypassing the window. The click then ticks the item again,
  // since the second select-all click cleared it.
  ASSERT_TRUE(SetLines(store(), prompter, {{"一档", LineMethod::Score, "120"}}));
  box->click();
  // Total ranks are computed in the same run, because the lines item needs totals and area ranks
  // to exist.
  NamedChild<QCheckBox>(*w, "totalRanksBox")->click();
  prompter.Answer(Button::No);  // keep the total ranking
  NamedChild<QPushButton>(*w, "analyseButton")->click();
  EXPECT_EQ(prompter.messages.last().text,
            "已经按你设置的项目，所有分析统计全部完成！\r\n\r\n你可以在数据查询中查看分析结果。"
            "\r\n\r\n你也可以把所有统计结果导出到Excel表格中。 ");
  // The 140 and 120 students reach the 120 line. With 语文 as the only subject, S equals P, so its
  // 有效分 is 120 × S / P = 120 and it counts the same two students.
  EXPECT_EQ(Select("SELECT 科目, 有效分, 上线人数 FROM Sxfxb WHERE 范围 = '全片'"),
            (QList<QStringList>{{"总分", "120", "2"}, {"语文", "120", "2"}}));
}

TEST_F(LinesWindowsTest, QueryWindowListsTheBorderlineStudentsOfALine) {
  ASSERT_TRUE(SetLines(store(), prompter, {{"一档", LineMethod::Score, "125"}}));
  AnalysisItems items;
  items.totalRanks = items.lines = true;
  // The stages run directly with totals and lines, so Sxfxb exists before the query window reads
  // its line names.
  RunStages(store(), session(), prompter, kBasisAssessed, items);
  auto w = Make<QueryWindow>();
  auto* lineBox = NamedChild<QComboBox>(*w, "lineBox");
  EXPECT_EQ(lineBox->count(), 2);  // 全部, 一档
  // The default margin of 10 sets the lower bound of the borderline band at 125 − 10 = 115.
  EXPECT_EQ(NamedChild<QLineEdit>(*w, "linesMarginEdit")->text(), "10");
  auto* item = NamedChild<QComboBox>(*w, "linesItemBox");
  item->setCurrentText("上线临界生");
  // No line chosen.
  NamedChild<QPushButton>(*w, "linesQueryButton")->click();
  EXPECT_EQ(prompter.messages.last(),
            (Message{"请选择分数线的档次后再查询！", Message::Icon::Warning, Message::Buttons::Ok,
                     "提示"}));
  lineBox->setCurrentText("一档");
  NamedChild<QPushButton>(*w, "linesQueryButton")->click();
  // 115 ≤ 总分 < 125: the student of 120, below the 有效分 of 125 × 140 / 140.
  auto* grid = NamedChild<DataGrid>(*w, "resultGrid");
  ASSERT_TRUE(grid->rowSet());
  EXPECT_EQ(grid->rowSet()->Columns(),
            QStringList({"学校", "班级", "考号", "姓名", "总分", "分数线", "差距", "弱科"}));
  ASSERT_EQ(grid->rowSet()->RecordCount(), 1);
  EXPECT_EQ(grid->rowSet()->Text(0, 4), "120");
  // 差距 is the line minus the total, 125 − 120 = 5. The only subject, 语文, is the one named as 弱科.
  EXPECT_EQ(grid->rowSet()->Text(0, 6), "5");
  EXPECT_EQ(grid->rowSet()->Text(0, 7), "语文");
  item->setCurrentText("上线分析");
  NamedChild<QPushButton>(*w, "linesQueryButton")->click();
  // Switching to 上线分析 lists Sxfxb rows, whose first column is the line's 档次.
  EXPECT_EQ(grid->rowSet()->Columns().first(), "档次");
}

}  // namespace
}  // namespace kv::test
