/*
 * Drives ReportWindow through its named child widgets over the analysed exam of ReportFixture,
 * with the context's prompter, chooser and opener fakes standing in for dialogs and the file
 * browser. Each test arranges the checks, the folder and the school list, clicks 生成, then checks
 * the one message shown and the files found under a temporary output folder and its 学校 and 成绩单
 * subfolders.
 */
#include "reports/report_window.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "reports/report_fixture.h"
#include "support/named_child.h"

namespace kv::test {
namespace {

using Icon = Message::Icon;
using Buttons = Message::Buttons;

class ReportWindowTest : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    ctx_ =
        std::make_unique<AppContext>(AppContext{session(), prompter, chooser, opener, navigator});
    window_ = new ReportWindow(*ctx_);
    folder_ = TempPath("out");
    QDir().mkpath(folder_);
    // Clear is called after the window is built, so only messages from the tests are counted.
    prompter.Clear();  // what the analysis of the fixture said
  }
  void TearDown() override { delete window_; }

  QCheckBox* Check(const char* name) { return NamedChild<QCheckBox>(*window_, name); }
  void Click(const char* name) {
    QTest::mouseClick(NamedChild<QPushButton>(*window_, name), Qt::LeftButton);
  }
  // Only the kinds named stay checked.
  void Kinds(std::initializer_list<const char*> checked) {
    for (const char* name :
         {"areaCheck", "schoolCheck", "classCheck", "teacherCheck", "cardsCheck"}) {
      // A kind stays checked only if its object name is in the list.
      Check(name)->setChecked(std::find_if(checked.begin(), checked.end(), [&](const char* c) {
                                return QLatin1String(c) == QLatin1String(name);
                              }) != checked.end());
    }
  }
  QStringList Files() {
    QStringList files;
    // Only the top folder and the two subfolders are read; paths are relative and sorted, so the
    // comparison ignores write order.
    for (const QString& sub : {QString(), QStringLiteral("学校"), QStringLiteral("成绩单")}) {
      const QDir dir(QDir(folder_).filePath(sub));
      for (const QString& f : dir.entryList(QDir::Files))
        files << (sub.isEmpty() ? f : sub + QLatin1Char('/') + f);
    }
    files.sort();
    return files;
  }

  std::unique_ptr<AppContext> ctx_;
  ReportWindow* window_ = nullptr;
  QString folder_;
};

TEST_F(ReportWindowTest, RefusesWhatCannotBeWritten) {
  const struct {
    std::function<void()> arrange;
    const char* text;
  } cases[] = {
      {[&] { Kinds({}); }, "请选择要生成的报告种类！"},
      {[&] { Kinds({"schoolCheck"}); }, "请选择保存报告的文件夹！"},
      {[&] {
         NamedChild<QLineEdit>(*window_, "folderEdit")->setText(folder_);
         Check("allSchoolsCheck")->setChecked(false);
       },
       "请选择学校，或勾选“全部学校”！"},
  };
  // The arrangements build on each other: the second case keeps 学校 checked, the third also sets
  // the folder.
  for (const auto& c : cases) {
    c.arrange();
    prompter.Clear();
    Click("generateButton");
    // Each refusal shows exactly one warning.
    ASSERT_EQ(prompter.messages.size(), 1u) << c.text;
    EXPECT_EQ(prompter.last(),
              (Message{QString::fromUtf8(c.text), Icon::Warning, Buttons::Ok, "生成报告"}));
  }
  EXPECT_TRUE(Files().isEmpty());
}

TEST_F(ReportWindowTest, WritesTheChosenReportsAndOffersTheFolder) {
  // The chooser fake hands back folder_ when browsing.
  chooser.Give(folder_);
  Click("browseButton");
  EXPECT_EQ(NamedChild<QLineEdit>(*window_, "folderEdit")->text(), folder_);
  Kinds({"schoolCheck", "cardsCheck"});
  Check("allSchoolsCheck")->setChecked(false);
  auto* schools = NamedChild<QListWidget>(*window_, "schoolList");
  ASSERT_EQ(schools->count(), 2);
  EXPECT_EQ(schools->item(1)->text(), QStringLiteral("二中"));
  // Of the two schools only 二中 is checked.
  schools->item(1)->setCheckState(Qt::Checked);
  Check("hideRanksCheck")->setChecked(true);

  // The Yes answer makes the window hand the folder to the opener.
  prompter.Answer(Button::Yes);
  Click("generateButton");
  // One school file and one card file per 二中 class, the empty 二中 2 included.
  EXPECT_EQ(Files(), (QStringList{"学校/二中.pdf", "成绩单/二中-1.pdf", "成绩单/二中-2.pdf"}));
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.last(), (Message{"已生成 3 份报告。\n是否打开报告所在的文件夹？",
                                      Icon::Information, Buttons::YesNo, "生成报告"}));
  EXPECT_EQ(opener.opened, QStringList{folder_});
  // 不显示名次: the cards print 等级.
  EXPECT_TRUE(PageText(QDir(folder_).filePath("成绩单/二中-1.pdf"), 1).contains("等级"));

  // Again: the files are there and left as they are unless 覆盖 is checked.
  prompter.Clear();
  prompter.Answer(Button::No);
  Click("generateButton");
  // Without 覆盖 the three files stay and are counted as already there.
  EXPECT_EQ(prompter.last().text,
            QStringLiteral("已生成 0 份报告，3 份已经存在而未覆盖。\n是否打开报告所在的文件夹？"));
}

TEST_F(ReportWindowTest, StaleResultsAreRefused) {
  // The added score row makes the analysis results stale.
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文"}, {{"一中", "2", "9999", "新生", 100}});
  NamedChild<QLineEdit>(*window_, "folderEdit")->setText(folder_);
  Click("generateButton");
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.last().text, QStringLiteral("请先进行数据分析"));
  // A stale refusal is Critical, unlike the Warning of the input checks.
  EXPECT_EQ(prompter.last().icon, Icon::Critical);
  EXPECT_TRUE(Files().isEmpty());
}

}  // namespace
}  // namespace kv::test
