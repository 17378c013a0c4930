/*
 * Drives AnalysisWindow through its widgets, found by object name, over a fixture with one subject
 * (语文, full mark 150), one class 1班 of 一中 and one student who scored 135. Every window comes from
 * Make, which shares one AppContext, so all windows of a test work on the same session and store.
 * prompter records each message and replays answers queued with Answer, so an answer must be
 * queued before the click that asks its question. The tests cover the opening layout and disabled
 * band editors, the select-all box, the coefficient, boundary and quality editors, ticks kept in
 * the session, and analysis runs that finish, are refused or are cancelled and rolled back.
 */
#include "analysis/analysis_window.h"

#include <QSignalSpy>
#include <QTest>

#include "analysis/band_settings.h"
#include "analysis_fixture.h"
#include "store/progress.h"
#include "support/named_child.h"

namespace kv::test {
namespace {

// AnalysisFixture plus the single-subject, single-student data every test here starts from.
class AnalysisWindowTest : public AnalysisFixture {
 protected:
  void SetUp() override {
    AnalysisFixture::SetUp();
    // The full mark of 150 is what the band and boundary checks below measure against, e.g. the
    // refusal of a 151 boundary.
    CommitSubjects({{"语文", 150}});
    // The two 5s fill the class's 学生基数 and 参评人数, so either basis divides the 135 total by 5.
    AddClasses({{"一中", "1班", 5, 5, {"张"}, "王"}});
    // With one score only, 参考人数 recounts to 1 and this student ranks first in the area.
    AddStudent("一中", "1班", {135});
  }
  std::unique_ptr<AnalysisWindow> Make() {
    // One context for all windows of a test: a window still open keeps using it.
    if (!ctx_)
      ctx_ =
          std::make_unique<AppContext>(AppContext{session(), prompter, chooser, opener, navigator});
    // Each call builds a fresh window on the shared context while earlier windows of the test may
    // still be alive.
    auto w = std::make_unique<AnalysisWindow>(*ctx_);
    // Turned off so that a successful close() cannot queue deletion of a window the returned
    // unique_ptr still owns.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
  }
  // The eleven analysis items without selectAllBox, in the order the tick checks compare their
  // names against.
  QList<QCheckBox*> AnalysisBoxes(AnalysisWindow& w) {
    return {
        NamedChild<QCheckBox>(w, "schoolRatesBox"),  NamedChild<QCheckBox>(w, "classRatesBox"),
        NamedChild<QCheckBox>(w, "teacherRatesBox"), NamedChild<QCheckBox>(w, "totalRanksBox"),
        NamedChild<QCheckBox>(w, "subjectBandsBox"), NamedChild<QCheckBox>(w, "subjectRanksBox"),
        NamedChild<QCheckBox>(w, "schoolMeansBox"),  NamedChild<QCheckBox>(w, "classMeansBox"),
        NamedChild<QCheckBox>(w, "totalBandsBox"),   NamedChild<QCheckBox>(w, "areaRatesBox"),
        NamedChild<QCheckBox>(w, "qualityBox")};
  }
  // Null until the first Make; as a fixture member it outlives the windows the test bodies create
  // and destroy.
  std::unique_ptr<AppContext> ctx_;
};

TEST_F(AnalysisWindowTest, OpensWithItsControlsAndRefreshedCounts) {
  // A wrong 参考人数 on purpose, so the check at the end passes only if opening the window recounts it
  // from the scores.
  store().Exec("UPDATE Bjxxb SET 参考人数 = 3");
  auto w = Make();
  EXPECT_EQ(w->windowTitle(), "数据分析设置");
  EXPECT_TRUE(NamedChild<QRadioButton>(*w, "basisAssessedButton")->isChecked());
  EXPECT_EQ(w->Basis(), "参评人数");
  // The progress strip stays hidden until a run starts.
  EXPECT_FALSE(NamedChild<QWidget>(*w, "progressStrip")->isVisibleTo(w.get()));
  EXPECT_GE(w->width(), 620);
  EXPECT_NE(w->minimumSize(), w->maximumSize());  // grows with the main window
  // No item that needs band settings is ticked yet, so the band frames and their buttons start
  // disabled; ticking such an item enables them, as the select-all test shows.
  for (QWidget* c :
       std::initializer_list<QWidget*>{NamedChild<QGroupBox>(*w, "coefficientGroup"),
                                       NamedChild<QGroupBox>(*w, "subjectBandGroup"),
                                       NamedChild<QGroupBox>(*w, "boundaryGroup"),
                                       NamedChild<QPushButton>(*w, "applyCoefficientsButton"),
                                       NamedChild<QPushButton>(*w, "addCoefficientButton"),
                                       NamedChild<QPushButton>(*w, "deleteCoefficientButton"),
                                       NamedChild<QPushButton>(*w, "addBoundaryButton"),
                                       NamedChild<QPushButton>(*w, "deleteBoundaryButton"),
                                       NamedChild<QPushButton>(*w, "applyBoundariesButton")})
    EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
  struct Box {
    QCheckBox* box;
    QString caption, tip;
  };
  // Tooltip shared by the two ranking items.
  const QString slow = "此项统计比较费时！如不需要最好不要选择！";
  const QList<Box> boxes = {
      {NamedChild<QCheckBox>(*w, "schoolMeansBox"), "分校统计总分生均分", ""},
      {NamedChild<QCheckBox>(*w, "classMeansBox"), "分班统计总分生均分", ""},
      {NamedChild<QCheckBox>(*w, "totalBandsBox"),
       "分班分校统计总分各分数段人数  ( 要在右下角设置分段分数 )", ""},
      {NamedChild<QCheckBox>(*w, "areaRatesBox"), "分片统计各科两率一分", ""},
      {NamedChild<QCheckBox>(*w, "schoolRatesBox"), "分校统计各科两率一分",
       "以学校为单位统计各科及格率，优秀率和平均分。"},
      {NamedChild<QCheckBox>(*w, "classRatesBox"), "分班统计各科两率一分",
       "以班为单位统计各科及格率，优秀率和平均分。"},
      {NamedChild<QCheckBox>(*w, "teacherRatesBox"), "分教师统计各科两率一分",
       "以每位教师所带同科所有班为单位统计各科及格率，优秀率和平均分。"},
      {NamedChild<QCheckBox>(*w, "subjectBandsBox"),
       "分班统计单科各分数段内人数  ( 要在右侧设置分段系数 )", "分段系数指的是科目满分百分比。"},
      {NamedChild<QCheckBox>(*w, "subjectRanksBox"), "学生单科分数班级名次、校内名次、片内名次",
       slow},
      {NamedChild<QCheckBox>(*w, "totalRanksBox"), "计算个人总分、班级名次、校内名次、片内名次",
       slow},
      {NamedChild<QCheckBox>(*w, "qualityBox"),
       "学科质量分析（最高分、最低分、标准差、中位数、良好率、低分率、超均率、难度、区分度、标准分"
       "）",
       "良好系数和低分系数在右下角设置。"},
      {NamedChild<QCheckBox>(*w, "selectAllBox"), "以上项目全选", ""},
  };
  // Shown and processed so the layout has placed the boxes and y() gives real positions.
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
  // The caption puts an ideographic space (U+3000) between its two characters.
  EXPECT_EQ(NamedChild<QPushButton>(*w, "analyseButton")->text(),
            QString("分") + QChar(0x3000) + "析");
  EXPECT_EQ(Rows("Bjxxb").first()[5], "1");  // 参考人数 counted again from the scores
  EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(AnalysisWindowTest, SelectAllSetsAndClearsEveryBoxAndTheBandFrames) {
  auto w = Make();
  // A first click ticks all eleven items and enables the coefficient and boundary frames; the
  // second click clears them all.
  NamedChild<QCheckBox>(*w, "selectAllBox")->click();
  for (QCheckBox* b : AnalysisBoxes(*w))
    EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
  EXPECT_TRUE(NamedChild<QGroupBox>(*w, "coefficientGroup")->isEnabled());
  EXPECT_TRUE(NamedChild<QGroupBox>(*w, "boundaryGroup")->isEnabled());
  NamedChild<QCheckBox>(*w, "selectAllBox")->click();
  for (QCheckBox* b : AnalysisBoxes(*w))
    EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
  EXPECT_FALSE(NamedChild<QGroupBox>(*w, "coefficientGroup")->isEnabled());
  EXPECT_FALSE(NamedChild<QGroupBox>(*w, "subjectBandGroup")->isEnabled());
  EXPECT_FALSE(NamedChild<QGroupBox>(*w, "boundaryGroup")->isEnabled());
  // subjectBandsBox alone enables the coefficient and subject band frames but leaves the total
  // boundary frame disabled.
  NamedChild<QCheckBox>(*w, "subjectBandsBox")->click();
  EXPECT_TRUE(NamedChild<QGroupBox>(*w, "coefficientGroup")->isEnabled() &&
              NamedChild<QGroupBox>(*w, "subjectBandGroup")->isEnabled() &&
              NamedChild<QPushButton>(*w, "addCoefficientButton")->isEnabled());
  EXPECT_FALSE(NamedChild<QGroupBox>(*w, "boundaryGroup")->isEnabled());
}

TEST_F(AnalysisWindowTest, OpeningWithCoefficientsAndNoFdbBuildsIt) {
  // Coefficients 100 and 85 on a full mark of 150 give 150 and 128 (127.5 rounded half to even);
  // opening the window must build the band table from them, since no Fdb exists yet.
  ASSERT_EQ(AddCoefficient(store(), prompter, "100"), AddResult::Added);
  ASSERT_EQ(AddCoefficient(store(), prompter, "85"), AddResult::Added);
  auto w = Make();
  EXPECT_EQ(NamedChild<DataGrid>(*w, "subjectBandGrid")->DisplayedRows(),
            (QList<QStringList>{{"语文", "150", "128"}}));
  EXPECT_TRUE(store().TableExists("语文单科分段人数表"));
  EXPECT_EQ(NamedChild<DataGrid>(*w, "coefficientGrid")->DisplayedRows().size(), 2);
}

TEST_F(AnalysisWindowTest, EditorsTakeDigitsAndTheButtonsApplyAndReopen) {
  auto w = Make();
  NamedChild<QCheckBox>(*w, "subjectBandsBox")->click();
  NamedChild<QCheckBox>(*w, "totalBandsBox")->click();
  // Letters, the minus sign and the point are dropped, so 9a-0.5 leaves 905.
  QTest::keyClicks(NamedChild<QLineEdit>(*w, "coefficientEdit"), "9a-0.5");
  EXPECT_EQ(NamedChild<QLineEdit>(*w, "coefficientEdit")->text(),
            "905");  // at most three characters, digits only
  NamedChild<QLineEdit>(*w, "coefficientEdit")->setText("100");
  // Each add numbers its row after the last one and empties the edit.
  NamedChild<QPushButton>(*w, "addCoefficientButton")->click();
  NamedChild<QLineEdit>(*w, "coefficientEdit")->setText("80");
  NamedChild<QPushButton>(*w, "addCoefficientButton")->click();
  EXPECT_EQ(NamedChild<DataGrid>(*w, "coefficientGrid")->DisplayedRows(),
            (QList<QStringList>{{"1", "100"}, {"2", "80"}}));
  EXPECT_TRUE(NamedChild<QLineEdit>(*w, "coefficientEdit")->text().isEmpty());
  // Ticked just before applying, so the reopened window shows whether ticks survive it.
  NamedChild<QCheckBox>(*w, "schoolRatesBox")->click();
  NamedChild<QPushButton>(*w, "applyCoefficientsButton")
      ->click();  // applies and opens afresh; the ticked items stay ticked
  EXPECT_TRUE(NamedChild<QCheckBox>(*w, "schoolRatesBox")->isChecked());
  EXPECT_TRUE(NamedChild<QCheckBox>(*w, "subjectBandsBox")->isChecked());
  EXPECT_TRUE(NamedChild<QCheckBox>(*w, "totalBandsBox")->isChecked());
  EXPECT_FALSE(NamedChild<QCheckBox>(*w, "classRatesBox")->isChecked());
  EXPECT_TRUE(NamedChild<QGroupBox>(*w, "coefficientGroup")->isEnabled());
  // After applying, 80% of 150 gives the second boundary 120.
  EXPECT_EQ(NamedChild<DataGrid>(*w, "subjectBandGrid")->DisplayedRows(),
            (QList<QStringList>{{"语文", "150", "120"}}));

  // 151 exceeds the 150 total; the refusal also empties the edit.
  NamedChild<QLineEdit>(*w, "boundaryEdit")->setText("151");
  NamedChild<QPushButton>(*w, "addBoundaryButton")->click();
  EXPECT_EQ(prompter.last(),
            (Message{"分段分数最大不能大于总分：150分，\r\n\r\n而且只能由大到小输入！",
                     Message::Icon::Information, Message::Buttons::Ok, "对不起！"}));
  EXPECT_TRUE(NamedChild<QLineEdit>(*w, "boundaryEdit")->text().isEmpty());
  NamedChild<QLineEdit>(*w, "boundaryEdit")->setText("150");
  NamedChild<QPushButton>(*w, "addBoundaryButton")->click();
  NamedChild<QLineEdit>(*w, "boundaryEdit")->setText("90");
  NamedChild<QPushButton>(*w, "addBoundaryButton")->click();
  // Queued before the delete click, which asks for confirmation.
  prompter.Answer(Button::Yes);
  // Selects the last row, 90, so that is the one deleted.
  NamedChild<DataGrid>(*w, "boundaryGrid")->rowSet()->MoveLast();
  NamedChild<QPushButton>(*w, "deleteBoundaryButton")->click();
  EXPECT_EQ(prompter.last(), (Message{"你确定要删除此分段分数吗？", Message::Icon::Information,
                                      Message::Buttons::YesNo, "提示！", true}));
  // Only the 150 boundary is left in Zffdfsb.
  EXPECT_EQ(Rows("Zffdfsb"), (QList<QStringList>{{"1", "150"}}));
}

TEST_F(AnalysisWindowTest, EnterAddsTheValueAndKeepsTheFocusInTheBox) {
  auto w = Make();
  w->show();
  w->activateWindow();
  // Waits for activation because keyboard focus, and so hasFocus(), needs an active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  // Ticking both items enables the two editors the keys are sent to.
  NamedChild<QCheckBox>(*w, "subjectBandsBox")->click();
  NamedChild<QCheckBox>(*w, "totalBandsBox")->click();
  struct Case {
    const char* box;
    const char* grid;
    Qt::Key key;
  };
  // Return is tried on one edit and the keypad Enter on the other.
  for (const Case& c : {Case{"coefficientEdit", "coefficientGrid", Qt::Key_Return},
                        Case{"boundaryEdit", "boundaryGrid", Qt::Key_Enter}}) {
    auto* box = NamedChild<QLineEdit>(*w, c.box);
    box->setFocus();
    QTest::keyClicks(box, "100");
    QTest::keyClick(box, c.key);
    QTest::keyClicks(box, "90");
    QTest::keyClick(box, c.key);
    EXPECT_EQ(NamedChild<DataGrid>(*w, c.grid)->DisplayedRows(),
              (QList<QStringList>{{"1", "100"}, {"2", "90"}}))
        << c.box;
    // After each Enter the edit is emptied and keeps the focus, ready for the next value.
    EXPECT_TRUE(box->text().isEmpty()) << c.box;
    EXPECT_TRUE(box->hasFocus()) << c.box;
  }
  EXPECT_TRUE(prompter.messages.isEmpty());
}

// The ticks outlive the window: the next analysis window of this run opens with them.
TEST_F(AnalysisWindowTest, TicksAreKeptForTheNextWindow) {
  {
    auto w = Make();
    // Ticked in a window that is destroyed at the end of this block.
    NamedChild<QCheckBox>(*w, "schoolRatesBox")->click();
    NamedChild<QCheckBox>(*w, "qualityBox")->click();
  }
  auto w = Make();
  QStringList ticked;
  for (QCheckBox* b : AnalysisBoxes(*w)) {
    if (b->isChecked()) ticked << b->objectName();
  }
  EXPECT_EQ(ticked, (QStringList{"schoolRatesBox", "qualityBox"}));
  // The session stores short item keys, not the box names.
  EXPECT_EQ(session().analysisTicks, (QStringList{"schools", "quality"}));
}

TEST_F(AnalysisWindowTest, RunShowsEachStageAndTheClosingMessage) {
  auto w = Make();
  NamedChild<QCheckBox>(*w, "areaRatesBox")->click();
  NamedChild<QCheckBox>(*w, "totalRanksBox")->click();
  // With the 学生基数 basis the single 135 total is spread over 5 students: 135 / 5 = 27 in Pllyfb.
  NamedChild<QRadioButton>(*w, "basisEnrolledButton")->setChecked(true);
  prompter.Answer(Button::No);  // keep the total ranking
  // The ranking question comes first and takes the queued No; the closing message follows once
  // every stage is done.
  NamedChild<QPushButton>(*w, "analyseButton")->click();
  EXPECT_EQ(
      prompter.messages,
      (QList<Message>{
          {"计算总分和总分排名比较费时（现在一般只要几秒钟），如不需要可以不选，你要取消选择吗？",
           Message::Icon::Question, Message::Buttons::YesNo, "温馨提示", true},
          {"已经按你设置的项目，所有分析统计全部完成！\r\n\r\n你可以在数据查询中"
           "查看分析结果。\r\n\r\n"
           "你也可以把所有统计结果导出到Excel表格中。 ",
           Message::Icon::Information, Message::Buttons::Ok, "提示！"}}));
  EXPECT_EQ(w->windowTitle(), "数据分析设置");                // back at rest once the run is over
  EXPECT_TRUE(MilestoneHolds(store(), Milestone::Analysed));  // the guide ticks the analysis
  // The stage label keeps the text of the last stage that ran.
  EXPECT_EQ(NamedChild<QLabel>(*w, "stageLabel")->text(),
            "系统正在统计分析个人总分和排名，这项分析比较费时，请稍候！......");
  EXPECT_FALSE(NamedChild<QWidget>(*w, "progressStrip")->isVisibleTo(w.get()));
  EXPECT_EQ(Select("SELECT 学生基数, 平均分 FROM Pllyfb"), (QList<QStringList>{{"5", "27"}}));
  // The only student is first in the area with a total of 135.
  EXPECT_EQ(Select("SELECT 总分, 片名次 FROM Zfmcb"), (QList<QStringList>{{"135", "1"}}));
}

// The run goes on a worker thread with its own connection; 取消 rolls every stage back.
TEST_F(AnalysisWindowTest, CancelEndsTheRunWithEveryTableAsItWas) {
  auto w = Make();
  NamedChild<QCheckBox>(*w, "areaRatesBox")->click();
  NamedChild<QCheckBox>(*w, "totalRanksBox")->click();
  prompter.Answer(Button::No);  // keep the total ranking
  // A first run that completes, to record the tables a cancelled run must leave as they are.
  NamedChild<QPushButton>(*w, "analyseButton")->click();
  const auto area = Rows("Pllyfb");
  const auto totals = Rows("Zfmcb");
  ASSERT_EQ(totals.size(), 1);
  // A score that a committed second run would fold into Pllyfb and Zfmcb.
  AddStudent("一中", "1班", {60});
  prompter.Clear();
  QList<int> shown;
  bool visible = false;
  bool closeRefused = false;
  // Runs for each stage shown, recording its number and whether the window is in its running state
  // at that moment.
  QObject::connect(w.get(), &AnalysisWindow::StageShown, w.get(), [&](int number) {
    shown << number;
    visible = NamedChild<QWidget>(*w, "progressStrip")->isVisibleTo(w.get()) &&
              NamedChild<QPushButton>(*w, "cancelButton")->isEnabled() &&
              !NamedChild<QPushButton>(*w, "analyseButton")->isEnabled();
    if (number == 9) {
      // close() returns false when the window refuses to close.
      closeRefused = !w->close();  // the window stays while its run goes on
      NamedChild<QPushButton>(*w, "cancelButton")
          ->click();  // after the area stage has been written
    }
  });
  // The second run asks the ranking question again.
  prompter.Answer(Button::No);
  NamedChild<QPushButton>(*w, "analyseButton")->click();
  // Cancelling during stage 9 means no later stage is shown.
  EXPECT_EQ(shown, (QList<int>{1, 9}));
  EXPECT_TRUE(visible);
  EXPECT_TRUE(closeRefused);
  EXPECT_EQ(prompter.last(), (Message{"已取消，数据未改变", Message::Icon::Information,
                                      Message::Buttons::Ok, "提示！"}));
  // Both tables match the first run's rows although the added student would have changed them.
  EXPECT_EQ(Rows("Pllyfb"), area);
  EXPECT_EQ(Rows("Zfmcb"), totals);
  EXPECT_FALSE(NamedChild<QWidget>(*w, "progressStrip")->isVisibleTo(w.get()));
  EXPECT_TRUE(NamedChild<QPushButton>(*w, "analyseButton")->isEnabled());
}

TEST_F(AnalysisWindowTest, NoToTheCoefficientQuestionUnchecksTheBandsAndTheRunGoesOn) {
  ASSERT_EQ(AddCoefficient(store(), prompter, "100"), AddResult::Added);
  ASSERT_EQ(AddCoefficient(store(), prompter, "80"), AddResult::Added);
  auto w = Make();  // builds Fdb
  // Emptying Fdxsb after Fdb is built leaves no coefficients, so the run asks whether to set some.
  store().Exec("DELETE FROM Fdxsb");
  NamedChild<QCheckBox>(*w, "subjectBandsBox")->click();
  // No unticks the item and disables its frame, and the run goes on to the closing message.
  prompter.Answer(Button::No);
  NamedChild<QPushButton>(*w, "analyseButton")->click();
  EXPECT_FALSE(NamedChild<QCheckBox>(*w, "subjectBandsBox")->isChecked());
  EXPECT_FALSE(NamedChild<QGroupBox>(*w, "coefficientGroup")->isEnabled());
  EXPECT_EQ(prompter.texts(),
            (QStringList{
                "没有设置分段系数，不能进行各分数段人数统计！是否要设置分段系数？",
                "已经按你设置的项目，所有分析统计全部完成！\r\n\r\n你可以在数据查询中查看分析结果。"
                "\r\n\r\n你也可以把所有统计结果导出到Excel表格中。 "}));
}

TEST_F(AnalysisWindowTest, RefusedRunChangesNothing) {
  auto w = Make();
  // Nothing is ticked, so the click ends at this message and no stage runs.
  NamedChild<QPushButton>(*w, "analyseButton")->click();
  EXPECT_EQ(prompter.messages,
            (QList<Message>{{"你没有选择任何分析统计的项目！", Message::Icon::Information,
                             Message::Buttons::Ok, "提示！"}}));
  EXPECT_EQ(w->windowTitle(), "数据分析设置");
  EXPECT_FALSE(MilestoneHolds(store(), Milestone::Analysed));
}

TEST_F(AnalysisWindowTest, QualityCoefficientsAreShownCheckedAndSaved) {
  auto w = Make();
  // Defaults shown while no Zlxsb table exists.
  EXPECT_EQ(NamedChild<QLineEdit>(*w, "goodCoefficientEdit")->text(), "70");
  EXPECT_EQ(NamedChild<QLineEdit>(*w, "lowCoefficientEdit")->text(), "40");
  struct Case {
    QString good, low, message;
  };
  const QString range = "良好系数和低分系数只能是 1 到 99 之间的整数！";
  const QString order = "低分系数必须小于良好系数！";
  // Out of range: 0, an empty low value, 00 and the non-integer 7a; out of order: a low value
  // equal to or above the good one.
  for (const Case& c : QList<Case>{{"0", "40", range},
                                   {"75", "", range},
                                   {"60", "00", range},
                                   {"7a", "4", range},
                                   {"40", "40", order},
                                   {"30", "45", order}}) {
    SCOPED_TRACE((c.good + "/" + c.low).toStdString());
    prompter.messages.clear();
    NamedChild<QLineEdit>(*w, "goodCoefficientEdit")->setText(c.good);
    NamedChild<QLineEdit>(*w, "lowCoefficientEdit")->setText(c.low);
    NamedChild<QPushButton>(*w, "saveQualityButton")->click();
    EXPECT_EQ(prompter.messages, (QList<Message>{{c.message, Message::Icon::Information,
                                                  Message::Buttons::Ok, "对不起！"}}));
    // Nothing stored; the boxes show the coefficients in force again.
    EXPECT_FALSE(store().TableExists("Zlxsb"));
    EXPECT_EQ(NamedChild<QLineEdit>(*w, "goodCoefficientEdit")->text(), "70");
    EXPECT_EQ(NamedChild<QLineEdit>(*w, "lowCoefficientEdit")->text(), "40");
  }
  prompter.messages.clear();
  NamedChild<QLineEdit>(*w, "goodCoefficientEdit")->setText("75");
  NamedChild<QLineEdit>(*w, "lowCoefficientEdit")->setText("30");
  NamedChild<QPushButton>(*w, "saveQualityButton")->click();
  EXPECT_TRUE(prompter.messages.isEmpty());
  EXPECT_EQ(Rows("Zlxsb"), (QList<QStringList>{{"75", "30"}}));
  // A new window reads the saved coefficients back from Zlxsb.
  auto again = Make();
  EXPECT_EQ(NamedChild<QLineEdit>(*again, "goodCoefficientEdit")->text(), "75");
  EXPECT_EQ(NamedChild<QLineEdit>(*again, "lowCoefficientEdit")->text(), "30");
}

}  // namespace
}  // namespace kv::test
