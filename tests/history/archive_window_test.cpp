// The 考试档案 page: the list, and each action with its question and message.
#include "history/archive_window.h"

#include <QTest>

#include "analysis/analysis_window.h"
#include "history_fixture.h"

namespace kv::test {
namespace {

class ArchiveWindowTest : public HistoryFixture {
 protected:
  // Every test starts with one class of two students in two subjects, and a window built over a
  // context that holds the fixture's session and test doubles.
  void SetUp() override {
    HistoryFixture::SetUp();
    NewExam({"语文", "数学"});
    AddClasses({{"甲校", "1班", 3, 3, {"张", "李"}, "班一"}});
    AddStudent("甲校", "1班", {80, 90}, "甲一", "A01");
    AddStudent("甲校", "1班", {70, 60}, "甲二", "A02");
    ctx_ =
        std::make_unique<AppContext>(AppContext{session(), prompter, chooser, opener, navigator});
    window_ = std::make_unique<ArchiveWindow>(*ctx_);
  }
  template <class W>
  W* Find(const char* name) {
    // Widgets are looked up by object name, so renaming one in the window breaks these lookups.
    W* w = window_->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QTableWidget* Grid() { return Find<QTableWidget>("grid"); }
  QStringList Names() {
    QStringList names;
    // Column 0 of the grid holds the archive name.
    for (int r = 0; r < Grid()->rowCount(); ++r) names << Grid()->item(r, 0)->text();
    return names;
  }
  void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
  void Save(const QString& name, const QDate& date) {
    Find<QLineEdit>("nameEdit")->setText(name);
    Find<QDateEdit>("dateEdit")->setDate(date);
    Click("saveButton");
  }
  Message Question(const QString& text) {
    return {text, Message::Icon::Question, Message::Buttons::YesNo, "考试档案", true};
  }
  Message Info(const QString& text) {
    return {text, Message::Icon::Information, Message::Buttons::Ok, "考试档案"};
  }

  std::unique_ptr<AppContext> ctx_;
  std::unique_ptr<ArchiveWindow> window_;
};

TEST_F(ArchiveWindowTest, SavesListsAndShowsTheCurrentExam) {
  EXPECT_EQ(window_->windowTitle(), "考试档案");
  EXPECT_EQ(Find<QLabel>("currentLabel")->text(),
            "本次考试：本次考试（" + QDate::currentDate().toString(Qt::ISODate) + "）");
  // No row is selected yet, so loading is disabled.
  EXPECT_FALSE(Find<QPushButton>("loadButton")->isEnabled());
  Save("期中", QDate(2026, 11, 5));
  EXPECT_EQ(prompter.messages, (QList<Message>{Info("本次考试已存档为“期中”。")}));
  EXPECT_EQ(Names(), (QStringList{"期中"}));
  QStringList row;
  for (int c = 0; c < 6; ++c) row << Grid()->item(0, c)->text();
  // Column 4 is the student count; the assertion after saving again reads it to show the archive
  // was not replaced.
  EXPECT_EQ(row, (QStringList{"期中", "2026-11-05", "1", "1", "2", "2"}));
  EXPECT_EQ(Find<QLabel>("currentLabel")->text(), "本次考试：期中（2026-11-05）");

  // Saving again under the name asks, 否 by default; 否 keeps the archive as it was.
  prompter.messages.clear();
  prompter.Answer(Button::No);
  AddStudent("甲校", "1班", {50, 50}, "甲三", "A03");
  Save("期中", QDate(2026, 11, 6));
  EXPECT_EQ(prompter.messages,
            (QList<Message>{Question("已有名为“期中”的考试档案，要用本次考试替换它吗？")}));
  // A third student was added, but 否 kept the archive's student count at 2.
  EXPECT_EQ(Grid()->item(0, 4)->text(), "2");

  // A refused name: one critical message with the reason.
  prompter.messages.clear();
  Save("", QDate(2026, 1, 1));
  EXPECT_EQ(prompter.messages, (QList<Message>{{"考试名称不能为空！", Message::Icon::Critical,
                                                Message::Buttons::Ok, "错误提示信息"}}));
}

TEST_F(ArchiveWindowTest, RenameDeleteAndLoadAskFirst) {
  SaveArchive(store(), "期中", QDate(2026, 11, 5), false);
  SaveArchive(store(), "月考", QDate(2026, 10, 1), false);
  window_->Refresh();
  // Rows are ordered by date, so 月考 of October comes first.
  EXPECT_EQ(Names(), (QStringList{"月考", "期中"}));
  Grid()->selectRow(1);
  EXPECT_TRUE(Find<QPushButton>("loadButton")->isEnabled());
  Find<QLineEdit>("newNameEdit")->setText("期中考试");
  Click("renameButton");
  EXPECT_EQ(Names(), (QStringList{"月考", "期中考试"}));
  // Renaming asks nothing and shows no message when it succeeds.
  EXPECT_TRUE(prompter.messages.isEmpty());

  Grid()->selectRow(0);
  prompter.Answer(Button::No);
  Click("deleteButton");
  EXPECT_EQ(prompter.messages,
            (QList<Message>{Question("确实要删除考试档案“月考”吗？删除后不能恢复！")}));
  // 否 leaves both archives in the list.
  EXPECT_EQ(Names().size(), 2);
  prompter.Answer(Button::Yes);
  Click("deleteButton");
  EXPECT_EQ(Names(), (QStringList{"期中考试"}));

  // Loading replaces the current exam after 是, and every listener re-reads.
  store().Exec("DELETE FROM Fszb");
  int told = 0;
  session().AddStoreChangedListener([&] { ++told; });
  Grid()->selectRow(0);
  prompter.messages.clear();
  prompter.Answer(Button::Yes);
  Click("loadButton");
  EXPECT_EQ(prompter.messages,
            (QList<Message>{Question("调入考试“期中考试”将替换当前的科目、班级和分数，并清除已有"
                                     "的分析结果。确实要调入吗？"),
                            Info("已调入考试“期中考试”，原有的分析结果已清除，请重新进行数据"
                                 "分析。")}));
  // Each store-changed listener is called exactly once per load.
  EXPECT_EQ(told, 1);
  EXPECT_EQ(Rows("Fszb").size(), 2);
  EXPECT_EQ(Find<QLabel>("currentLabel")->text(), "本次考试：期中考试（2026-11-05）");
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// The analysis window offers the archives as references and runs the comparison with its items.
TEST_F(ArchiveWindowTest, AnalysisWindowComparesWithTheChosenArchive) {
  SaveArchive(store(), "期中", QDate(2026, 11, 5), false);
  // The current exam now differs from the archived one, so the comparison has a score change to
  // find.
  store().Exec("UPDATE Fszb SET 语文 = 语文 + 5 WHERE 考号 = 'A02'");
  SetCurrentExamTitle(store(), "期末", QDate(2026, 12, 20));
  AnalysisWindow analysis(*ctx_);
  auto* box = analysis.findChild<QCheckBox*>("progressBox");
  auto* references = analysis.findChild<QComboBox*>("referenceBox");
  ASSERT_TRUE(box && references);
  EXPECT_TRUE(box->isEnabled());
  // One entry, for the single archive, in the form name (date).
  EXPECT_EQ(references->count(), 1);
  EXPECT_EQ(references->itemText(0), "期中（2026-11-05）");
  EXPECT_EQ(box->text(), "进退步分析（参照考试：期中）");
  analysis.findChild<QComboBox*>("matchBox")->setCurrentIndex(1);
  box->setChecked(true);
  prompter.messages.clear();
  QTest::mouseClick(analysis.findChild<QPushButton*>("analyseButton"), Qt::LeftButton);
  ASSERT_FALSE(prompter.messages.isEmpty());
  EXPECT_EQ(
      prompter.last().text,
      "已经按你设置的项目，所有分析统计全部完成！\r\n\r\n进退步分析：本次考试2人，参照考试2人，"
      "按学校和姓名匹配2人。\r\n\r\n你可以在数据查询中查看分析结果。\r\n\r\n你也可以把所有统计结果"
      "导出到Excel表格中。 ");
  EXPECT_EQ(Rows("Jtbxsb").size(), 6);
  // Running the analysis saves the chosen reference and the match set through matchBox index 1.
  EXPECT_EQ(LoadProgressSettings(store()).reference, "期中");
  EXPECT_EQ(LoadProgressSettings(store()).match, MatchBy::SchoolAndName);
}

}  // namespace
}  // namespace kv::test
