// The exam archive: save, list, rename, delete and load, each whole or not at all.
#include "analysis/analysis_run.h"
#include "analysis/band_settings.h"
#include "analysis/quality_settings.h"
#include "history_fixture.h"
#include "mainwindow/maintenance.h"

namespace kv::test {
namespace {

class ArchiveTest : public HistoryFixture {
 protected:
  // Builds three classes in two schools and four students. One student's name has a quote, one has
  // no name, one score is null, and one teacher entry is empty.
  void SomeExam() {
    NewExam({"语文", "数学"});
    AddClasses({{"甲校", "1班", 3, 3, {"张", "李"}, "班一"},
                {"甲校", "2班", 2, 2, {"王", ""}, "班二"},
                {"乙校", "1班", 1, 1, {"赵", "钱"}, "班三"}});
    AddStudent("甲校", "1班", {80.5, 90}, "甲一", "A01");
    AddStudent("甲校", "1班", {70, QVariant()}, "甲'二", "A02");
    AddStudent("甲校", "2班", {0, 60.5}, QVariant(), "A03");
    AddStudent("乙校", "1班", {100, 99.9}, "乙一", "B01");
  }
  // Every input table as texts, in stored order.
  QMap<QString, QList<QStringList>> Inputs() {
    // Tables missing from the store are left out of the map, so comparing two maps also compares
    // which tables exist.
    QMap<QString, QList<QStringList>> all;
    for (const char* t : {"Kmszb", "Bjxxb", "Fszb", "Fdxsb", "Zffdfsb", "Fdb", "Zlxsb"}) {
      if (store().TableExists(t)) all[t] = Rows(t);
    }
    return all;
  }
  // Returns the text of a StoreError raised by the action, or an empty string when the action
  // completes.
  QString Refusal(const std::function<void()>& action) {
    try {
      action();
    } catch (const StoreError& e) {
      return e.text();
    }
    return {};
  }
};

TEST_F(ArchiveTest, SaveThenLoadGivesBackTheSameInputs) {
  SomeExam();
  store().Exec("INSERT INTO Fdxsb VALUES (1, '100'), (2, '80'), (3, '60')");
  BuildSubjectBands(store(), session());
  store().Exec("INSERT INTO Zffdfsb VALUES (1, 200), (2, 120)");
  SetQualityCoefficients(store(), prompter, "75", "30");
  const auto before = Inputs();
  ASSERT_TRUE(before.contains("Fdb"));
  ASSERT_TRUE(before.contains("Zlxsb"));
  // The counts follow SomeExam: 甲校 and 乙校 give 2 schools, with 3 classes, 4 students and 2
  // subjects.
  const ArchivedExam saved = SaveArchive(store(), "期中考试", QDate(2026, 11, 5), false);
  EXPECT_EQ(saved.schools, 2);
  EXPECT_EQ(saved.classes, 3);
  EXPECT_EQ(saved.students, 4);
  EXPECT_EQ(saved.subjects, 2);
  EXPECT_EQ(CurrentExamTitle(store()).name, "期中考试");

  // Another exam with other subjects, settings and results takes its place.
  NewExam({"物理"});
  AddClasses({{"丙校", "1班", 1, 1, {"孙"}, "班四"}});
  AddStudent("丙校", "1班", {50}, "丙一", "C01");
  store().Exec("DELETE FROM Fdxsb");
  // Dropping this table and emptying the other one checks that loading restores tables as well as
  // rows.
  store().Exec("DROP TABLE Zlxsb");
  AnalysisItems items;
  items.area = items.totalRanks = items.subjectRanks = items.quality = true;
  RunStages(store(), session(), prompter, "参评人数", items);
  ASSERT_TRUE(store().TableExists("Kmzlfxb"));

  LoadArchive(store(), "期中考试");
  EXPECT_EQ(Inputs(), before);
  // No result of the other exam stays visible.
  EXPECT_FALSE(store().TableExists("Kmzlfxb"));
  EXPECT_FALSE(store().TableExists("Zfmcb"));
  EXPECT_FALSE(store().TableExists("物理单科排名表"));
  EXPECT_TRUE(store().TableExists("语文单科排名表"));
  EXPECT_EQ(Rows("Pllyfb").size(), 0);
  EXPECT_EQ(CurrentExamTitle(store()).name, "期中考试");
  EXPECT_EQ(CurrentExamTitle(store()).date, QDate(2026, 11, 5));
  // The reloaded exam analyses as before.
  session().LoadSubjects();
  RunStages(store(), session(), prompter, "参评人数", items);
  // One total-rank row for each of the four restored students.
  EXPECT_EQ(Rows("Zfmcb").size(), 4);
}

TEST_F(ArchiveTest, AnArchiveReadsAsTheCurrentExamDid) {
  SomeExam();
  const ExamSnapshot current = ReadExamSnapshot(store());
  const ArchivedExam saved = SaveArchive(store(), "期中", QDate(2026, 11, 5), false);
  NewExam({"物理"});
  const ExamSnapshot archived = ReadExamSnapshot(store(), SnapshotSource::Archived(saved.id));
  ASSERT_EQ(archived.subjects.size(), current.subjects.size());
  // Subjects keep their order, so index 1 is the second subject given to NewExam.
  EXPECT_EQ(archived.subjects[1].name, "数学");
  EXPECT_EQ(archived.subjects[1].passTenths, current.subjects[1].passTenths);
  EXPECT_EQ(archived.students.tenths, current.students.tenths);
  ASSERT_EQ(archived.classes.size(), 3u);
  EXPECT_EQ(archived.texts.Text(archived.classes[1].teachers[0]), "王");
  // Text fields are stored as ids into archived.texts, and an empty text gets id 0.
  EXPECT_EQ(archived.classes[1].teachers[1], 0);  // an empty teacher stays empty
  EXPECT_EQ(archived.texts.Text(archived.students.name[1]), "甲'二");
  EXPECT_EQ(archived.students.name[2], 0);
}

TEST_F(ArchiveTest, ListRenameDelete) {
  SomeExam();
  SaveArchive(store(), "期末", QDate(2026, 12, 20), false);
  SaveArchive(store(), "期中", QDate(2026, 11, 5), false);
  QStringList names;
  for (const ArchivedExam& e : ListArchives(store())) names << e.name + " " + e.date;
  // The list is ordered by date, so 期中 comes before 期末 even though it was saved second.
  EXPECT_EQ(names, (QStringList{"期中 2026-11-05", "期末 2026-12-20"}));

  SaveProgressSettings(store(), {"期中", MatchBy::SchoolAndName});
  RenameArchive(store(), "期中", "期中考试");
  EXPECT_FALSE(FindArchive(store(), "期中"));
  EXPECT_TRUE(FindArchive(store(), "期中考试"));
  // Renaming carries over into the saved progress settings, and the match setting stays unchanged.
  EXPECT_EQ(LoadProgressSettings(store()).reference, "期中考试");
  EXPECT_EQ(LoadProgressSettings(store()).match, MatchBy::SchoolAndName);
  // The current exam was last saved as 期中, so it follows the name too.
  EXPECT_EQ(CurrentExamTitle(store()).name, "期中考试");

  DeleteArchive(store(), "期中考试");
  EXPECT_EQ(ArchiveCount(store()), 1);
  // Deleting the archive that the progress settings referred to clears the reference.
  EXPECT_EQ(LoadProgressSettings(store()).reference, "");
  // Each archive table must now hold rows of exactly one exam, so deletion left no rows behind in
  // any of them.
  for (const char* t : {"ArchivedSubject", "ArchivedClass", "ArchivedScore", "ArchivedSetting"}) {
    EXPECT_EQ(
        store().Scalar(QStringLiteral("SELECT count(DISTINCT 考试编号) FROM %1").arg(t)).toInt(), 1)
        << t;
  }
}

TEST_F(ArchiveTest, RefusalsChangeNothing) {
  SomeExam();
  SaveArchive(store(), "期中", QDate(2026, 11, 5), false);
  const QString longName(31, QChar(0x8003));
  struct Case {
    std::function<void()> action;
    QString message;
  };
  // The cases cover an empty name, 31 characters against the 30 allowed, a duplicate name, a blank
  // new name, and missing archives for rename, delete and load.
  const QList<Case> cases{
      {[&] { SaveArchive(store(), "", QDate(2026, 1, 1), false); }, "考试名称不能为空！"},
      {[&] { SaveArchive(store(), longName, QDate(2026, 1, 1), false); }, "考试名称最多30个字符！"},
      {[&] { SaveArchive(store(), "期中", QDate(2026, 1, 1), false); },
       "已有名为“期中”的考试档案！"},
      {[&] { RenameArchive(store(), "期中", " "); }, "考试名称不能为空！"},
      {[&] { RenameArchive(store(), "月考", "期末"); }, "没有名为“月考”的考试档案！"},
      {[&] { DeleteArchive(store(), "月考"); }, "没有名为“月考”的考试档案！"},
      {[&] { LoadArchive(store(), "月考"); }, "没有名为“月考”的考试档案！"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.action), c.message);
  SaveArchive(store(), "期末", QDate(2026, 12, 1), false);
  // Renaming onto another existing archive uses a different message from saving under an existing
  // name.
  EXPECT_EQ(Refusal([&] { RenameArchive(store(), "期中", "期末"); }),
            "已有名为“期末”的考试档案，请换一个名称！");
  // Still only the two archives saved on purpose, so none of the refused actions changed anything.
  EXPECT_EQ(ArchiveCount(store()), 2);
  // 30 characters (not UTF-16 units) are enough.
  EXPECT_EQ(ExamNameProblem(QString(30, QChar(0x8003))), std::nullopt);

  NewExam({"语文"});
  EXPECT_EQ(Refusal([&] { SaveArchive(store(), "空", QDate(2026, 1, 1), false); }),
            "分数总表中没有任何学生的分数，不能存档！");
  EXPECT_EQ(ArchiveCount(store()), 2);
}

TEST_F(ArchiveTest, SavingAgainReplacesOnlyWhenAskedAndAnswered) {
  SomeExam();
  SaveArchive(store(), "期中", QDate(2026, 11, 5), false);
  AddStudent("乙校", "1班", {60, 60}, "乙二", "B02");
  prompter.Answer(Button::No);
  // Returns false on 否 and leaves the archive with its old 4 students.
  EXPECT_FALSE(SaveArchiveAsking(store(), prompter, "期中", QDate(2026, 11, 6)));
  ASSERT_EQ(prompter.messages.size(), 1);
  EXPECT_EQ(prompter.messages[0],
            (Message{"已有名为“期中”的考试档案，要用本次考试替换它吗？", Message::Icon::Question,
                     Message::Buttons::YesNo, "考试档案", true}));
  EXPECT_EQ(FindArchive(store(), "期中")->students, 4);
  prompter.Answer(Button::Yes);
  EXPECT_TRUE(SaveArchiveAsking(store(), prompter, "期中", QDate(2026, 11, 6)));
  EXPECT_EQ(FindArchive(store(), "期中")->students, 5);
  EXPECT_EQ(FindArchive(store(), "期中")->date, "2026-11-06");
  EXPECT_EQ(ArchiveCount(store()), 1);
}

TEST_F(ArchiveTest, AStoreMadeBeforeGainsTheArchiveTablesOnOpen) {
  // The fixture's store does not yet hold the archive tables.
  for (const TableDef& t : ArchiveTableDefs()) EXPECT_FALSE(store().TableExists(t.name));
  // Releases the fixture's session before the same store file is opened again.
  session_.reset();
  auto reopened = OpenWorkingStore(StorePath(), kTestKey);
  for (const TableDef& t : ArchiveTableDefs()) EXPECT_TRUE(reopened->TableExists(t.name));
  // Returns 0 on a store that already has every archive table.
  EXPECT_EQ(CreateArchiveTables(*reopened), 0);
  const ExamTitle title = CurrentExamTitle(*reopened);
  EXPECT_EQ(title.name, "本次考试");
  EXPECT_EQ(title.date, QDate::currentDate());
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// 初始化 keeps the archives unless the second question is answered 是.
TEST_F(ArchiveTest, ResetKeepsArchivesUnlessTheSecondQuestionSaysYes) {
  SomeExam();
  SaveArchive(store(), "期中", QDate(2026, 11, 5), false);
  const QString second = "是否同时删除已存档的1次考试？选“否”保留考试档案。";
  // One answer for each question in order: 是 to the reset, then 否 to deleting archives, so the
  // archives are kept.
  prompter.Answer({Button::Yes, Button::No});
  ASSERT_TRUE(Reset(session(), prompter, {}));
  ASSERT_EQ(prompter.messages.size(), 3);
  EXPECT_EQ(prompter.messages[1].text, second);
  EXPECT_TRUE(prompter.messages[1].destructive);
  EXPECT_EQ(prompter.messages[2].text, "系统初始化完成！已保留1次考试的档案。");
  EXPECT_FALSE(store().TableExists("Fszb"));
  EXPECT_EQ(ArchiveCount(store()), 1);
  LoadArchive(store(), "期中");
  // The archive survived the reset, so loading it brings back the 4 students.
  EXPECT_EQ(Rows("Fszb").size(), 4);

  prompter.messages.clear();
  // Answering 是 twice deletes the archives along with everything else.
  prompter.Answer({Button::Yes, Button::Yes});
  ASSERT_TRUE(Reset(session(), prompter, {}));
  EXPECT_EQ(prompter.messages.last().text, "系统初始化完成！");
  EXPECT_EQ(ArchiveCount(store()), 0);
}

}  // namespace
}  // namespace kv::test
