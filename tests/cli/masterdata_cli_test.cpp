/*
 * Tests how subjects are staged and then committed with their thresholds, the refusals of subjects
 * add, how show escapes stored text, and the consistency report of check. Each test starts from
 * init in a temporary directory, and Run adds that store path to every call. Some tests open the
 * store directly to write rows the CLI would not produce, then run the CLI against them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "cli/cli_test_support.h"
#include "store/store.h"

namespace kv::test {
namespace {

class MasterdataCli : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Run({"init"}).code, 0); }
  CliResult Run(const QStringList& args) {
    return RunCli(QStringList{"--store", dir.filePath("data.dat")} + args);
  }
  QTemporaryDir dir;
};

TEST_F(MasterdataCli, StagedSubjectsAreCommittedWithThresholds) {
  ASSERT_EQ(Run({"subjects", "add", "语文", "150"}).code, 0);
  auto r = Run({"subjects", "add", "数学", "120"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // With no factors given, 数学 with a full mark of 120 gets 96 and 72, that is 80% and 60% of 120,
  // the same split as 120 and 90 for 语文 out of 150.
  EXPECT_TRUE(r.out.contains("2\t数学\t120\t96\t72"));
  // Staged only: the committed list is still empty.
  EXPECT_EQ(Run({"show", "Kmszb"}).out.count('\n'), 1);
  r = Run({"subjects", "commit"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // Committing also reports the per-subject ranking table that it creates for each subject.
  EXPECT_TRUE(r.out.contains("语文单科排名表"));
  r = Run({"show", "Kmszb"});
  EXPECT_EQ(r.out,
            "科目代码\t科目名称\t科目满分\t优秀分数\t及格分数\n1\t语文\t150\t120\t90\n2\t数学\t120"
            "\t96\t72\n");
  // Fszb's columns are the four fixed ones followed by the committed subjects in code order.
  EXPECT_TRUE(Run({"show", "Fszb"}).out.startsWith("学校\t班级\t考号\t姓名\t语文\t数学\n"));
  // After a commit the table Kmszb0 can no longer be shown.
  EXPECT_NE(Run({"show", "Kmszb0"}).code, 0);
  r = Run({"subjects"});
  EXPECT_TRUE(r.out.contains("1\t语文\t150\t120\t90"));
}

TEST_F(MasterdataCli, FactorsAndRefusals) {
  auto r = Run({"subjects", "add", "英语", "105", "--excellent", "50", "--pass", "90"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // The factors are percentages of the full mark: 105 × 50% = 52.5 and 105 × 90% = 94.5 are stored
  // as 52 and 94.
  EXPECT_TRUE(r.out.contains("1\t英语\t105\t52\t94"));
  struct Case {
    QStringList args;
    QString says;
  };
  // Each refused add must exit non-zero and name the reason on the error stream.
  const Case cases[] = {
      {{"subjects", "add", "英语", "100"}, "科目名称不能重复！"},
      {{"subjects", "add", "学校", "100"}, "固定的列名"},
      {{"subjects", "add", "a'", "100"}, "引号"},
      {{"subjects", "add", "物理", "abc"}, "科目满分"},
      {{"subjects", "add", "物理"}, "usage"},
      {{"subjects", "add", "物理", "100", "--pass"}, "usage"},
      {{"subjects", "bogus"}, "usage"},
  };
  for (const auto& c : cases) {
    r = Run(c.args);
    EXPECT_NE(r.code, 0) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.says))
        << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
  }
}

TEST_F(MasterdataCli, CommitWithNothingStagedAndNoListFails) {
  const auto r = Run({"subjects", "commit"});
  EXPECT_NE(r.code, 0);
  // With nothing staged and no imported list, commit fails, and Kmszb0 still cannot be shown
  // afterwards.
  EXPECT_TRUE(r.err.contains("你没输入任何科目！")) << r.err.toStdString();
  EXPECT_NE(Run({"show", "Kmszb0"}).code, 0);
}

TEST_F(MasterdataCli, CommitWithNothingStagedCommitsAnImportedList) {
  const QString book =
      QDir(qEnvironmentVariable("KV_TEST_SOURCE_DIR")).filePath("tests/fixtures/sample.xlsx");
  // An imported list takes the place of staged subjects, so the commit that follows has something
  // to commit.
  auto r = Run({"import", "Kmszb", book, "--sheet", "科目设置表"});
  ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
  const QString subjects = Run({"show", "Kmszb"}).out;
  r = Run({"subjects", "commit"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(Run({"show", "Kmszb"}).out, subjects);
  // The names are the tab-separated header of Fszb without its four fixed columns; each one must
  // appear as a subject in the list.
  const QStringList names = Run({"show", "Fszb"}).out.section('\n', 0, 0).split('\t').mid(4);
  ASSERT_FALSE(names.isEmpty());
  for (const QString& n : names) EXPECT_TRUE(subjects.contains("\t" + n + "\t"));
  EXPECT_EQ(Run({"show", names[0] + "单科排名表"}).code, 0);
  EXPECT_NE(Run({"show", "Kmszb0"}).code, 0);
}

TEST_F(MasterdataCli, ShowEscapesTabsLineBreaksAndBackslashes) {
  {
    auto store = Store::Open(dir.filePath("data.dat"), "vorbintu");
    store->Exec("CREATE TABLE 备注(甲 varchar(20), 乙 varchar(20))");
    store->Exec("INSERT INTO 备注 VALUES(?1, ?2)", {"a\tb\nc", "d\\e\r"});
  }
  const auto r = Run({"show", "备注"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // Tab, line feed, carriage return and backslash are written as \t, \n, \r and \\, so each row
  // stays on one line and its fields stay tab-separated.
  EXPECT_EQ(r.out, "甲\t乙\na\\tb\\nc\td\\\\e\\r\n");
  EXPECT_TRUE(Run({"--help"}).out.contains("\\t"));
}

TEST_F(MasterdataCli, CheckReportsEachProblemAndExitsNonZero) {
  ASSERT_EQ(Run({"subjects", "add", "语文", "150"}).code, 0);
  ASSERT_EQ(Run({"subjects", "commit"}).code, 0);
  auto r = Run({"check"});
  EXPECT_NE(r.code, 0);
  EXPECT_TRUE(r.out.contains("没有任何分数"));

  const QString path = dir.filePath("data.dat");
  // fill empties Bjxxb and Fszb and then inserts the given rows, so each scenario below starts
  // from only its own data.
  auto fill = [&](const QList<QVariantList>& classes, const QList<QVariantList>& scores) {
    auto store = Store::Open(path, "vorbintu");
    store->Exec("DELETE FROM Bjxxb");
    store->Exec("DELETE FROM Fszb");
    RowInserter c(*store, "Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数"});
    for (const auto& row : classes) c.Insert(row);
    RowInserter s(*store, "Fszb", {"学校", "班级", "姓名", "语文"});
    for (const auto& row : scores) s.Insert(row);
  };
  // 二中 is in the class list without any scores, and 三中 has scores without a class; both are named
  // in the report.
  fill({{"1", "一中", "1", 2, 2}, {"2", "二中", "1", 2, 2}},
       {{"一中", "1", "甲", 80}, {"三中", "1", "乙", 80}});
  r = Run({"check"});
  EXPECT_NE(r.code, 0);
  EXPECT_TRUE(r.out.contains("[二中] [三中]  ")) << r.out.toStdString();

  // Class 2 of 一中 has no scores, so one class has no count of students sitting the exam.
  fill({{"1", "一中", "1", 2, 2}, {"2", "一中", "2", 2, 2}}, {{"一中", "1", "甲", 80}});
  r = Run({"check"});
  EXPECT_NE(r.code, 0);
  EXPECT_TRUE(r.out.contains("没有获取到参考人数的班级共 1 个")) << r.out.toStdString();

  // One student is expected to take part, but two have scores; the listed record ends with the
  // counted 2.
  fill({{"1", "一中", "1", 2, 1}}, {{"一中", "1", "甲", 80}, {"一中", "1", "乙", 80}});
  r = Run({"check"});
  EXPECT_NE(r.code, 0);
  EXPECT_TRUE(r.out.contains("人数不符合逻辑的记录共有：1 条")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("1\t一中\t1\t2\t1\t2")) << r.out.toStdString();

  // Counts that agree make check exit with 0.
  fill({{"1", "一中", "1", 2, 2}}, {{"一中", "1", "甲", 80}, {"一中", "1", "乙", 80}});
  r = Run({"check"});
  EXPECT_EQ(r.code, 0) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("人数逻辑关系正确"));
}

}  // namespace
}  // namespace kv::test
