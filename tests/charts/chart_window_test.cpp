/*
 * Drives ChartWindow, QueryWindow and MainWindow through their named child widgets. The chart
 * window opens on the requested kind, subject, school and class. It redraws when the kind or
 * school box changes. It refuses to draw without an analysis, or for a profile without a school.
 * It saves through the chooser. QueryWindow turns its boxes into a ChartRequested signal, and the
 * main window's charts entry goes through the navigator. Messages shown to the user are recorded
 * in prompter.messages, and save paths come from chooser.
 */
#include "charts/chart_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QPointer>
#include <QTest>

#include "app/window_navigator.h"
#include "charts/chart_fixture.h"
#include "mainwindow/main_window.h"
#include "query/query_window.h"
#include "support/named_child.h"
#include "support/scripted_navigator.h"

namespace kv::test {
namespace {

class ChartWindowTest : public ChartFixture {
 protected:
  void SetUp() override {
    ChartFixture::SetUp();
    // The context bundles the fixture's session with the test doubles. navigator_ is a member so
    // each test can read the requests it received.
    ctx_ =
        std::make_unique<AppContext>(AppContext{session(), prompter, chooser, opener, navigator_});
  }
  // w_ is a QPointer, so if the window was already destroyed data() is null and the delete does
  // nothing.
  void TearDown() override { delete w_.data(); }

  ChartWindow& Open(const ChartRequest& request) {
    // Each test opens at most one window, and TearDown deletes it.
    w_ = new ChartWindow(*ctx_, request);
    return *w_;
  }

  ScriptedNavigator navigator_;
  std::unique_ptr<AppContext> ctx_;
  QPointer<ChartWindow> w_;
};

TEST_F(ChartWindowTest, OpensOnTheAskedChartAndFollowsTheBoxes) {
  Analyse();
  ChartWindow& w = Open({ChartKind::Distribution,
                         QStringLiteral("数学"),
                         QStringLiteral("一中"),
                         QStringLiteral("1"),
                         {},
                         {}});
  // A complete request with analysed data draws without showing any message.
  EXPECT_TRUE(prompter.messages.isEmpty());
  EXPECT_TRUE(w.HasChart());
  EXPECT_EQ(NamedChild<QComboBox>(w, "subjectBox")->currentText(), QStringLiteral("数学"));
  EXPECT_EQ(NamedChild<QComboBox>(w, "schoolBox")->currentText(), QStringLiteral("一中"));
  EXPECT_EQ(NamedChild<QComboBox>(w, "classBox")->currentText(), QStringLiteral("1"));
  // A distribution chart is titled with the subject followed by 分数段分布.
  EXPECT_EQ(NamedChild<QChartView>(w, "chartView")->chart()->title(),
            QStringLiteral("数学 分数段分布"));
  EXPECT_EQ(NamedChild<QPushButton>(w, "saveButton")->text(), QStringLiteral("保存图表"));

  // Changing only the kind box redraws from the current school and class boxes, giving the title
  // "一中 1 各学科超均率".
  NamedChild<QComboBox>(w, "kindBox")
      ->setCurrentIndex(
          NamedChild<QComboBox>(w, "kindBox")->findText(QStringLiteral("学科超均率")));
  EXPECT_EQ(NamedChild<QChartView>(w, "chartView")->chart()->title(),
            QStringLiteral("一中 1 各学科超均率"));
  // Back to the whole area: the class box empties and a profile needs a school.
  NamedChild<QComboBox>(w, "schoolBox")
      ->setCurrentIndex(NamedChild<QComboBox>(w, "schoolBox")->findText(QStringLiteral("全部")));
  EXPECT_FALSE(NamedChild<QComboBox>(w, "classBox")->isEnabled());
  EXPECT_FALSE(w.HasChart());
  EXPECT_FALSE(NamedChild<QPushButton>(w, "saveButton")->isEnabled());
  // Exactly one message appears, so the failed profile warns once and does not repeat for each box
  // change.
  ASSERT_EQ(prompter.messages.size(), 1);
  EXPECT_EQ(prompter.last(),
            (Message{QStringLiteral("请选择学校或班级。"), Message::Icon::Information,
                     Message::Buttons::Ok, QStringLiteral("图表")}));
}

TEST_F(ChartWindowTest, NoAnalysisShowsNoChartAndSaysSo) {
  // No Analyse call here, so the empty request meets a store with no result tables.
  ChartWindow& w = Open({});
  EXPECT_FALSE(w.HasChart());
  EXPECT_FALSE(NamedChild<QPushButton>(w, "saveButton")->isEnabled());
  ASSERT_EQ(prompter.messages.size(), 1);
  EXPECT_EQ(prompter.last(),
            (Message{QStringLiteral("请先进行数据分析"), Message::Icon::Information,
                     Message::Buttons::Ok, QStringLiteral("图表")}));
}

TEST_F(ChartWindowTest, SavesTheShownChartWhereTheUserChose) {
  Analyse();
  ChartWindow& w = Open({ChartKind::Boxplot, QStringLiteral("语文"), {}, {}, {}, {}});
  const QString path = TempPath(QStringLiteral("箱线图.png"));
  // Queues the path the next save dialog will return.
  chooser.Give(path);
  QTest::mouseClick(NamedChild<QPushButton>(w, "saveButton"), Qt::LeftButton);
  ASSERT_EQ(chooser.requests.size(), 1);
  EXPECT_EQ(chooser.requests[0].title, QStringLiteral("保存图表"));
  // The suggested name is the subject, then the kind name, then .png: 语文 + 箱线图 + .png.
  EXPECT_EQ(chooser.requests[0].defaultName, QStringLiteral("语文箱线图.png"));
  // No size is chosen in the window, so the saved image has the default 1200×750.
  EXPECT_EQ(QImage(path).size(), QSize(1200, 750));

  // A target that cannot be written: one message naming it.
  const QString bad = TempPath(QStringLiteral("无此文件夹/图.svg"));
  chooser.Give(bad);
  QTest::mouseClick(NamedChild<QPushButton>(w, "saveButton"), Qt::LeftButton);
  // The count is one because the first, successful save showed no message.
  ASSERT_EQ(prompter.messages.size(), 1);
  EXPECT_EQ(prompter.last().icon, Message::Icon::Critical);
  EXPECT_TRUE(prompter.last().text.contains(bad));
}

TEST_F(ChartWindowTest, QueryWindowAsksForTheChartOfItsChoices) {
  Analyse();
  auto* query = new QueryWindow(*ctx_);
  QList<QStringList> asked;
  QObject::connect(query, &QueryWindow::ChartRequested,
                   [&](const QString& subject, const QString& school, const QString& className) {
                     asked << QStringList{subject, school, className};
                   });
  EXPECT_EQ(NamedChild<QPushButton>(*query, "chartButton")->text(), QStringLiteral("图表"));
  // The boxes are editable, so the test sets their text directly.
  NamedChild<QComboBox>(*query, "subjectBox")->setEditText(QStringLiteral("数学"));
  NamedChild<QComboBox>(*query, "schoolBox")->setEditText(QStringLiteral("一中"));
  NamedChild<QComboBox>(*query, "classBox")->setEditText(QStringLiteral("2"));
  QTest::mouseClick(NamedChild<QPushButton>(*query, "chartButton"), Qt::LeftButton);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0], (QStringList{"数学", "一中", "2"}));

  // The placeholder 请选择科目 and the school 全部 are sent as empty strings. The class is also sent
  // empty even though its box still reads "2", because no school is chosen.
  NamedChild<QComboBox>(*query, "subjectBox")->setEditText(QStringLiteral("请选择科目"));
  NamedChild<QComboBox>(*query, "schoolBox")->setEditText(QStringLiteral("全部"));
  QTest::mouseClick(NamedChild<QPushButton>(*query, "chartButton"), Qt::LeftButton);
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[1], (QStringList{"", "", ""}));
  delete query;
}

TEST_F(ChartWindowTest, MainWindowMenuOpensTheChartWindow) {
  Analyse();
  // The entry is checked for an ordinary user account.
  session().userType = QStringLiteral("user");
  auto* main = new MainWindow(*ctx_);
  QAction* entry = main->Entry(QStringLiteral("charts"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->text(), QStringLiteral("图表"));
  EXPECT_TRUE(entry->isEnabled());
  entry->trigger();
  // Triggering the entry only sends a "charts" request to the navigator; it does not open a window
  // itself.
  EXPECT_EQ(navigator_.requests, QStringList{"charts"});
  // The application's navigator opens the chart window for that request.
  WindowNavigator windows(session(), prompter, chooser, opener);
  windows.Open(Navigator::Window::Charts);
  QPointer<ChartWindow> opened = nullptr;
  // The navigator returns no handle to the window, so it is found among the top-level widgets.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* c = qobject_cast<ChartWindow*>(top)) opened = c;
  }
  ASSERT_FALSE(opened.isNull());
  // The store was analysed, so the opened window shows a chart straight away.
  EXPECT_TRUE(opened->HasChart());
  delete opened.data();
  delete main;
}

}  // namespace
}  // namespace kv::test
