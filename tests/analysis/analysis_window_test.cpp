#include "analysis/analysis_window.h"

#include <QSignalSpy>
#include <QTest>

#include "analysis/band_settings.h"
#include "analysis_fixture.h"
#include "store/progress.h"

namespace kv::test {
namespace {

class Form8Test : public AnalysisFixture {
 protected:
  void SetUp() override {
    AnalysisFixture::SetUp();
    CommitSubjects({{"语文", 150}});
    AddClasses({{"一中", "1班", 5, 5, {"张"}, "王"}});
    AddStudent("一中", "1班", {135});
  }
  std::unique_ptr<AnalysisWindow> Make() {
    ctx_ =
        std::make_unique<AppContext>(AppContext{session(), prompter, chooser, opener, navigator});
    auto w = std::make_unique<AnalysisWindow>(*ctx_);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
  }
  QList<QCheckBox*> AnalysisBoxes(AnalysisWindow& w) {
    return {w.Check1, w.Check2, w.Check3,  w.Check4,  w.Check5, w.Check7,
            w.Check8, w.Check9, w.Check10, w.Check11, w.Check12};
  }
  std::unique_ptr<AppContext> ctx_;
};

TEST_F(Form8Test, OpensWithItsControlsAndRefreshedCounts) {
  store().Exec("UPDATE Bjxxb SET 参考人数 = 3");
  auto w = Make();
  EXPECT_EQ(w->windowTitle(), "数据分析设置");
  EXPECT_TRUE(w->Option1->isChecked());
  EXPECT_EQ(w->Basis(), "参评人数");
  EXPECT_FALSE(w->Picture1->isVisibleTo(w.get()));
  EXPECT_GE(w->width(), 620);
  EXPECT_EQ(w->minimumSize(), w->maximumSize());  // fixed size
  for (QWidget* c :
       std::initializer_list<QWidget*>{w->Frame3, w->Frame4, w->Frame5, w->Command1, w->Command2,
                                       w->Command3, w->Command6, w->Command7, w->Command8})
    EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
  struct Box {
    QCheckBox* box;
    QString caption, tip;
  };
  const QString slow = "此项统计比较费时！如不需要最好不要选择！";
  const QList<Box> boxes = {
      {w->Check8, "分校统计总分生均分", ""},
      {w->Check9, "分班统计总分生均分", ""},
      {w->Check10, "分班分校统计总分各分数段人数  ( 要在右下角设置分段分数 )", ""},
      {w->Check11, "分片统计各科两率一分", ""},
      {w->Check1, "分校统计各科两率一分", "以学校为单位统计各科及格率，优秀率和平均分。"},
      {w->Check2, "分班统计各科两率一分", "以班为单位统计各科及格率，优秀率和平均分。"},
      {w->Check3, "分教师统计各科两率一分",
       "以每位教师所带同科所有班为单位统计各科及格率，优秀率和平均分。"},
      {w->Check5, "分班统计单科各分数段内人数  ( 要在右侧设置分段系数 )",
       "分段系数指的是科目满分百分比。"},
      {w->Check7, "学生单科分数班级名次、校内名次、片内名次", slow},
      {w->Check4, "计算个人总分、班级名次、校内名次、片内名次", slow},
      {w->Check12,
       "学科质量分析（最高分、最低分、标准差、中位数、良好率、低分率、超均率、难度、区分度、标准分"
       "）",
       "良好系数和低分系数在右下角设置。"},
      {w->Check6, "以上项目全选", ""},
  };
  w->show();
  QCoreApplication::processEvents();
  int lastY = -1;
  for (const auto& b : boxes) {
    EXPECT_EQ(b.box->text(), b.caption);
    EXPECT_EQ(b.box->toolTip(), b.tip);
    EXPECT_FALSE(b.box->isChecked());
    EXPECT_GT(b.box->y(), lastY) << b.caption.toStdString();  // one per line, in this order
    lastY = b.box->y();
  }
  EXPECT_EQ(w->Command4->text(), QString("分") + QChar(0x3000) + "析");
  EXPECT_EQ(Rows("Bjxxb").first()[5], "1");  // 参考人数 counted again from the scores
  EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(Form8Test, SelectAllSetsAndClearsEveryBoxAndTheBandFrames) {
  auto w = Make();
  w->Check6->click();
  for (QCheckBox* b : AnalysisBoxes(*w))
    EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
  EXPECT_TRUE(w->Frame3->isEnabled());
  EXPECT_TRUE(w->Frame5->isEnabled());
  w->Check6->click();
  for (QCheckBox* b : AnalysisBoxes(*w))
    EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
  EXPECT_FALSE(w->Frame3->isEnabled());
  EXPECT_FALSE(w->Frame4->isEnabled());
  EXPECT_FALSE(w->Frame5->isEnabled());
  w->Check5->click();
  EXPECT_TRUE(w->Frame3->isEnabled() && w->Frame4->isEnabled() && w->Command2->isEnabled());
  EXPECT_FALSE(w->Frame5->isEnabled());
}

TEST_F(Form8Test, OpeningWithCoefficientsAndNoFdbBuildsIt) {
  ASSERT_EQ(AddCoefficient(store(), prompter, "100"), AddResult::Added);
  ASSERT_EQ(AddCoefficient(store(), prompter, "85"), AddResult::Added);
  auto w = Make();
  EXPECT_EQ(w->DataGrid2->DisplayedRows(), (QList<QStringList>{{"语文", "150", "128"}}));
  EXPECT_TRUE(store().TableExists("语文单科分段人数表"));
  EXPECT_EQ(w->DataGrid1->DisplayedRows().size(), 2);
}

TEST_F(Form8Test, EditorsTakeDigitsAndTheButtonsApplyAndReopen) {
  auto w = Make();
  w->Check5->click();
  w->Check10->click();
  QTest::keyClicks(w->Text2, "9a-0.5");
  EXPECT_EQ(w->Text2->text(), "905");  // at most three characters, digits only
  w->Text2->setText("100");
  w->Command2->click();
  w->Text2->setText("80");
  w->Command2->click();
  EXPECT_EQ(w->DataGrid1->DisplayedRows(), (QList<QStringList>{{"1", "100"}, {"2", "80"}}));
  EXPECT_TRUE(w->Text2->text().isEmpty());
  w->Check1->click();
  w->Command1->click();  // applies and opens afresh; the ticked items stay ticked
  EXPECT_TRUE(w->Check1->isChecked());
  EXPECT_TRUE(w->Check5->isChecked());
  EXPECT_TRUE(w->Check10->isChecked());
  EXPECT_FALSE(w->Check2->isChecked());
  EXPECT_TRUE(w->Frame3->isEnabled());
  EXPECT_EQ(w->DataGrid2->DisplayedRows(), (QList<QStringList>{{"语文", "150", "120"}}));

  w->Text1->setText("151");
  w->Command6->click();
  EXPECT_EQ(prompter.last(),
            (Message{"分段分数最大不能大于总分：150分，\r\n\r\n而且只能由大到小输入！",
                     Message::Icon::Information, Message::Buttons::Ok, "对不起！"}));
  EXPECT_TRUE(w->Text1->text().isEmpty());
  w->Text1->setText("150");
  w->Command6->click();
  w->Text1->setText("90");
  w->Command6->click();
  prompter.Answer(Button::Yes);
  w->DataGrid3->rowSet()->MoveLast();
  w->Command7->click();
  EXPECT_EQ(prompter.last(), (Message{"你确定要删除此分段分数吗？", Message::Icon::Information,
                                      Message::Buttons::YesNo, "提示！", true}));
  EXPECT_EQ(Rows("Zffdfsb"), (QList<QStringList>{{"1", "150"}}));
}

TEST_F(Form8Test, EnterMovesTheFocusToTheAddButton) {
  auto w = Make();
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  w->Check5->click();
  w->Check10->click();
  w->Text2->setFocus();
  QTest::keyClick(w->Text2, Qt::Key_Return);
  EXPECT_TRUE(w->Command2->hasFocus());
  EXPECT_TRUE(prompter.messages.isEmpty());  // Enter adds nothing
  w->Text1->setFocus();
  QTest::keyClick(w->Text1, Qt::Key_Enter);
  EXPECT_TRUE(w->Command6->hasFocus());
}

TEST_F(Form8Test, RunShowsEachStageAndTheClosingMessage) {
  auto w = Make();
  w->Check11->click();
  w->Check4->click();
  w->Option3->setChecked(true);
  prompter.Answer(Button::No);  // keep the total ranking
  w->Command4->click();
  EXPECT_EQ(prompter.messages,
            (QList<Message>{{"计算总分和总分排名比较费时，如不需要可以不选，你要取消选择吗？",
                             Message::Icon::Question, Message::Buttons::YesNo, "温馨提示"},
                            {"已经按你设置的项目，所有分析统计全部完成！\r\n\r\n你可以在数据查询中"
                             "查看分析结果。\r\n\r\n"
                             "你也可以把所有统计结果导出到Excel表格中。 ",
                             Message::Icon::Information, Message::Buttons::Ok, "提示！"}}));
  EXPECT_EQ(w->windowTitle(), "数据分析设置");                // back at rest once the run is over
  EXPECT_TRUE(MilestoneHolds(store(), Milestone::Analysed));  // the guide ticks the analysis
  EXPECT_EQ(w->Label3->text(), "系统正在统计分析个人总分和排名，这项分析比较费时，请稍候！......");
  EXPECT_FALSE(w->Picture1->isVisibleTo(w.get()));
  EXPECT_EQ(Select("SELECT 学生基数, 平均分 FROM Pllyfb"), (QList<QStringList>{{"5", "27"}}));
  EXPECT_EQ(Select("SELECT 总分, 片名次 FROM Zfmcb"), (QList<QStringList>{{"135", "1"}}));
}

// The run goes on a worker thread with its own connection; 取消 rolls every stage back.
TEST_F(Form8Test, CancelEndsTheRunWithEveryTableAsItWas) {
  auto w = Make();
  w->Check11->click();
  w->Check4->click();
  prompter.Answer(Button::No);  // keep the total ranking
  w->Command4->click();
  const auto area = Rows("Pllyfb");
  const auto totals = Rows("Zfmcb");
  ASSERT_EQ(totals.size(), 1);
  AddStudent("一中", "1班", {60});
  prompter.Clear();
  QList<int> shown;
  bool visible = false;
  bool closeRefused = false;
  QObject::connect(w.get(), &AnalysisWindow::StageShown, w.get(), [&](int number) {
    shown << number;
    visible =
        w->Picture1->isVisibleTo(w.get()) && w->Command9->isEnabled() && !w->Command4->isEnabled();
    if (number == 9) {
      closeRefused = !w->close();  // the window stays while its run goes on
      w->Command9->click();        // after the area stage has been written
    }
  });
  prompter.Answer(Button::No);
  w->Command4->click();
  EXPECT_EQ(shown, (QList<int>{1, 9}));
  EXPECT_TRUE(visible);
  EXPECT_TRUE(closeRefused);
  EXPECT_EQ(prompter.last(), (Message{"已取消，数据未改变", Message::Icon::Information,
                                      Message::Buttons::Ok, "提示！"}));
  EXPECT_EQ(Rows("Pllyfb"), area);
  EXPECT_EQ(Rows("Zfmcb"), totals);
  EXPECT_FALSE(w->Picture1->isVisibleTo(w.get()));
  EXPECT_TRUE(w->Command4->isEnabled());
}

TEST_F(Form8Test, NoToTheCoefficientQuestionUnchecksTheBandsAndTheRunGoesOn) {
  ASSERT_EQ(AddCoefficient(store(), prompter, "100"), AddResult::Added);
  ASSERT_EQ(AddCoefficient(store(), prompter, "80"), AddResult::Added);
  auto w = Make();  // builds Fdb
  store().Exec("DELETE FROM Fdxsb");
  w->Check5->click();
  prompter.Answer(Button::No);
  w->Command4->click();
  EXPECT_FALSE(w->Check5->isChecked());
  EXPECT_FALSE(w->Frame3->isEnabled());
  EXPECT_EQ(prompter.texts(),
            (QStringList{
                "没有设置分段系数，不能进行各分数段人数统计！是否要设置分段系数？",
                "已经按你设置的项目，所有分析统计全部完成！\r\n\r\n你可以在数据查询中查看分析结果。"
                "\r\n\r\n你也可以把所有统计结果导出到Excel表格中。 "}));
}

TEST_F(Form8Test, RefusedRunChangesNothing) {
  auto w = Make();
  w->Command4->click();
  EXPECT_EQ(prompter.messages,
            (QList<Message>{{"你没有选择任何分析统计的项目！", Message::Icon::Information,
                             Message::Buttons::Ok, "提示！"}}));
  EXPECT_EQ(w->windowTitle(), "数据分析设置");
  EXPECT_FALSE(MilestoneHolds(store(), Milestone::Analysed));
}

TEST_F(Form8Test, QualityCoefficientsAreShownCheckedAndSaved) {
  auto w = Make();
  EXPECT_EQ(w->Text3->text(), "70");
  EXPECT_EQ(w->Text4->text(), "40");
  struct Case {
    QString good, low, message;
  };
  const QString range = "良好系数和低分系数只能是 1 到 99 之间的整数！";
  const QString order = "低分系数必须小于良好系数！";
  for (const Case& c : QList<Case>{{"0", "40", range},
                                   {"75", "", range},
                                   {"60", "00", range},
                                   {"7a", "4", range},
                                   {"40", "40", order},
                                   {"30", "45", order}}) {
    SCOPED_TRACE((c.good + "/" + c.low).toStdString());
    prompter.messages.clear();
    w->Text3->setText(c.good);
    w->Text4->setText(c.low);
    w->Command10->click();
    EXPECT_EQ(prompter.messages, (QList<Message>{{c.message, Message::Icon::Information,
                                                  Message::Buttons::Ok, "对不起！"}}));
    // Nothing stored; the boxes show the coefficients in force again.
    EXPECT_FALSE(store().TableExists("Zlxsb"));
    EXPECT_EQ(w->Text3->text(), "70");
    EXPECT_EQ(w->Text4->text(), "40");
  }
  prompter.messages.clear();
  w->Text3->setText("75");
  w->Text4->setText("30");
  w->Command10->click();
  EXPECT_TRUE(prompter.messages.isEmpty());
  EXPECT_EQ(Rows("Zlxsb"), (QList<QStringList>{{"75", "30"}}));
  auto again = Make();
  EXPECT_EQ(again->Text3->text(), "75");
  EXPECT_EQ(again->Text4->text(), "30");
}

}  // namespace
}  // namespace kv::test
