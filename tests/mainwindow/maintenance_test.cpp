/*
 * Drives the store maintenance actions (reset, backup, compact, key change and restore) through
 * the main window's menu entries, while the fixture's prompter and chooser record every message
 * and file request and hand back queued answers. Each test fills a few rows with FillSome, queues
 * answers with prompter.Answer or chooser.Give, calls Trigger, then compares the recorded messages
 * and requests and inspects the files on disk. Copies are compared with Content rather than byte
 * for byte. A separate plain test checks SameFile on several spellings of one path.
 */
#include "store/maintenance.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "app/window_navigator.h"
#include "mainwindow/main_window.h"
#include "store/schema.h"
#include "store/settings.h"
#include "support/store_fixture.h"

namespace kv::test {
namespace {

using Icon = Message::Icon;
using Buttons = Message::Buttons;

// The file-type filter that the save dialogs of both backup and compact must offer, compared
// verbatim with each chooser request.
const QString kFilter = QStringLiteral("(data)*.dat (*.dat)");

// A proposed file name that carries the day it was made: "Kevomar备份-2026-12-13.dat".
bool DatedName(const QString& name, const QString& stem) {
  // The pattern is anchored at both ends, so the stem must open the name and a four-two-two digit
  // date with .dat must close it. The stem is pasted in as regex text, so it may hold no
  // metacharacters.
  return QRegularExpression(QStringLiteral("^") + stem +
                            QStringLiteral("-\\d{4}-\\d{2}-\\d{2}\\.dat$"))
      .match(name)
      .hasMatch();
}

// The question before a restore, default 否, and the offer of a backup first, default 是.
Message ReplaceAll(int students) {
  // The count is that of the live store, not of the backup. The restore tests expect 0 right after
  // a reset has emptied the store, and 2 when the live store holds two score rows.
  return {QStringLiteral("将用备份文件替换当前全部数据（共 %1 名学生），确定吗？").arg(students),
          Icon::Warning, Buttons::YesNo, QStringLiteral("温馨提示"), true};
}
// This is only asked after a Yes to ReplaceAll. A No goes straight on to the restore, and a Yes
// opens a second save dialog for the safety copy.
const Message kOfferBackup{QStringLiteral("还原前是否先把当前数据备份到一个文件？"), Icon::Question,
                           Buttons::YesNo, QStringLiteral("温馨提示")};

// Builds a real WindowNavigator and MainWindow over the fixture's store, so menu entries run the
// program's own code for a signed-in system user.
class MaintenanceTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // Real windows: a reset must close whatever the user has open.
    windows_ = std::make_unique<WindowNavigator>(session(), prompter, chooser, opener);
    // The session is set before MainWindow is built from the context. The reset test later checks
    // that userType survives the reset.
    session().userName = QStringLiteral("admin");
    session().userType = QStringLiteral("sys");
    // The window has no parent. TearDown deletes it together with every other top-level widget.
    main_ = new MainWindow(windows_->context());
  }
  void TearDown() override {
    // Guarded pointers are collected first because deleting one top-level widget can delete others
    // it owns. For those, data() is then null, and delete on null does nothing.
    QList<QPointer<QWidget>> all;
    for (QWidget* w : QApplication::topLevelWidgets()) all << w;
    for (const auto& w : all) delete w.data();
  }
  // The tests read the recorded messages right after this call, so they rely on the action
  // finishing inside trigger().
  void Trigger(const char* entry) { main_->Entry(QString::fromLatin1(entry))->trigger(); }
  // Adds two subjects and one row each to the class, score and user tables. The single score row
  // is what reset and restore tests count, and the Yhb row lets a reset be seen emptying the user
  // table.
  void FillSome() {
    CommitSubjects({{QStringLiteral("语文"), 120}, {QStringLiteral("数学"), 150}});
    Fill("Bjxxb", {"序号", "学校", "班级", "学生基数", "参评人数"}, {{"1", "一中", "1", 50, 49}});
    Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文", "数学"},
         {{"一中", "1", "001", "张三", 99.5, 120}});
    Fill("Yhb", {"用户ID", "用户名称", "用户密码", "用户类型"}, {{"1", "lk01", "x", "sys"}});
  }
  static QByteArray Bytes(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty array, so a comparison against it fails instead
    // of throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Every row of every table. A copy through SQLite holds the same rows, not the same bytes: each
  // written page is encrypted afresh.
  static QStringList Content(const QString& path) {
    // The file is opened with the test key, so every copy compared here must still carry that key.
    auto s = Store::Open(path, kTestKey);
    QStringList out;
    for (const QString& t : s->Tables()) {
      out << t;
      // ORDER BY rowid fixes the row order so two lists compare position by position. Table names
      // come from the store and are quoted with QuoteName.
      Statement st(*s, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QuoteName(t)));
      while (st.Step()) {
        // Table names and all column values go into one flat list, so a differing table, row count
        // or value anywhere makes the lists unequal.
        for (int c = 0; c < st.ColumnCount(); ++c) out << st.Column(c).toString();
      }
    }
    return out;
  }
  // The notice after each successful action: an information icon and a single OK button.
  static Message Done(const QString& text) {
    return {text, Icon::Information, Buttons::Ok, QStringLiteral("提示！")};
  }

  std::unique_ptr<WindowNavigator> windows_;
  MainWindow* main_ = nullptr;
};

// A No to the reset question stops before anything is dropped. Only the question is recorded, and
// the score row is still there.
TEST_F(MaintenanceTest, ResetAnsweredNoChangesNothing) {
  FillSome();
  prompter.Answer(Button::No);
  Trigger("reset");
  ASSERT_EQ(prompter.messages.size(), 1);
  EXPECT_EQ(prompter.last(),
            (Message{QStringLiteral("  这样会清空系统内所有录入的数据！你确定初始化系统吗？"),
                     Icon::Question, Buttons::YesNo, QStringLiteral("温馨提示"), true}));
  EXPECT_TRUE(store().TableExists(QStringLiteral("Fszb")));
  EXPECT_EQ(Rows("Fszb").size(), 1);
}

// Two other windows are opened first so that the reset can be seen closing them.
TEST_F(MaintenanceTest, ResetLeavesEmptyBaseTablesAndClosesOtherWindows) {
  FillSome();
  main_->show();
  Trigger("users");
  Trigger("changePassword");
  int others = 0;
  // Counts the visible top-level windows other than the main one. Each bool adds 0 or 1.
  for (QWidget* w : QApplication::topLevelWidgets()) others += (w != main_ && w->isVisible());
  ASSERT_EQ(others, 2);
  prompter.Clear();  // PasswordWindow said that admin has no row here
  prompter.Answer(Button::Yes);
  Trigger("reset");
  // Two messages are expected: the reset question, answered Yes, then the completion notice.
  ASSERT_EQ(prompter.messages.size(), 2);
  EXPECT_EQ(prompter.last(), Done(QStringLiteral("系统初始化完成！")));
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w != main_) {
      EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    }
  }
  QStringList base;
  // After a reset the store holds exactly the base tables, in BaseTableDefs order, and each of
  // them is empty.
  for (const TableDef& t : BaseTableDefs()) base << t.name;
  EXPECT_EQ(store().Tables(), base);
  for (const QString& t : base) EXPECT_TRUE(Rows(t).isEmpty()) << t.toStdString();
  // Subjects are kept in tables too, so the session's subject count falls to zero with them.
  EXPECT_EQ(session().subjectCount(), 0);
  // The user stays signed in and the store works.
  EXPECT_EQ(session().userType, QStringLiteral("sys"));
  prompter.Clear();
  // The analysis entry must reach the store and answer that there are no subjects. This shows the
  // store is still open and usable after the reset.
  Trigger("analysis");
  EXPECT_EQ(prompter.last().text, QStringLiteral("目前没有任何科目！\r\n\r\n请先录入科目！"));
  // No temporary file is left beside the store.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"data.dat"}));
}

// A backup must read back the same as the store, and over an existing file it asks before
// replacing it.
TEST_F(MaintenanceTest, BackupCopiesAndAsksBeforeOverwriting) {
  FillSome();
  const QString target = TempPath("backup.dat");
  // Give queues the path that the next file dialog returns.
  chooser.Give(target);
  Trigger("backup");
  ASSERT_EQ(chooser.requests.size(), 1);
  EXPECT_EQ(chooser.requests[0].kind, QStringLiteral("save"));
  EXPECT_EQ(chooser.requests[0].title, QStringLiteral("请选择源文件保存的位置和输入文件名！"));
  // The proposed name carries the current date, so only its shape is checked.
  EXPECT_TRUE(DatedName(chooser.requests[0].defaultName, QStringLiteral("Kevomar备份")))
      << chooser.requests[0].defaultName.toStdString();
  EXPECT_EQ(chooser.requests[0].filter, kFilter);
  EXPECT_EQ(chooser.requests[0].purpose, FilePurpose::Backup);
  EXPECT_EQ(prompter.messages, QList<Message>{Done(QStringLiteral("数据库备份成功！"))});
  // The copy is compared by content, since re-encrypted pages make the bytes differ.
  EXPECT_EQ(Content(target), Content(StorePath()));

  // An existing target: No keeps it, Yes replaces it.
  QFile::remove(target);
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("old");
  f.close();
  // The overwrite question names the full path. The backup's own question decides, not the file
  // dialog.
  const Message ask{target + QStringLiteral("  文件已经存在，要覆盖此文件吗?"), Icon::Question,
                    Buttons::YesNo, QStringLiteral("温馨提示"), true};
  prompter.Clear();
  chooser.Give(target);
  prompter.Answer(Button::No);
  Trigger("backup");
  EXPECT_EQ(prompter.messages, QList<Message>{ask});
  EXPECT_EQ(Bytes(target), QByteArray("old"));
  prompter.Clear();
  chooser.Give(target);
  prompter.Answer(Button::Yes);
  Trigger("backup");
  EXPECT_EQ(prompter.messages, (QList<Message>{ask, Done(QStringLiteral("数据库备份成功！"))}));
  EXPECT_EQ(Content(target), Content(StorePath()));
  // The live store stays open after being copied over an existing file.
  EXPECT_TRUE(store().IsOpen());
}

// Choosing the live store as the target of backup or compact is refused before anything is
// written. The library functions throw on their own as well.
TEST_F(MaintenanceTest, StoreItselfIsRefusedAsTarget) {
  FillSome();
  const QByteArray before = Bytes(StorePath());
  const Message refused{
      QStringLiteral("不能把正在使用的数据库文件本身选作目标文件，请另选文件名！"), Icon::Warning,
      Buttons::Ok, QStringLiteral("温馨提示")};
  // Also when named through another spelling of the same path.
  for (const QString& target : {StorePath(), dir_.path() + QStringLiteral("/./data.dat")}) {
    for (const char* entry : {"backup", "compact"}) {
      prompter.Clear();
      chooser.Give(target);
      Trigger(entry);
      EXPECT_EQ(prompter.messages, QList<Message>{refused}) << entry;
      // Byte equality is fair here because nothing should have written to the store.
      EXPECT_EQ(Bytes(StorePath()), before) << entry;
    }
  }
  // CopyStoreTo and CompactStoreTo throw StoreError for this target even without the window's
  // check.
  EXPECT_THROW(CopyStoreTo(store(), StorePath()), StoreError);
  EXPECT_THROW(CompactStoreTo(store(), StorePath()), StoreError);
  EXPECT_EQ(Rows("Fszb").size(), 1);
}

// The settings file beside the store and the journal name are refused as well, and no file may
// appear at either path.
TEST_F(MaintenanceTest, TheStoresSettingsAndJournalAreRefusedAsTargetsToo) {
  FillSome();
  const Message refused{
      QStringLiteral("不能把正在使用的数据库文件本身选作目标文件，请另选文件名！"), Icon::Warning,
      Buttons::Ok, QStringLiteral("温馨提示")};
  for (const QString& target :
       {StoreSettings::FileBeside(StorePath()), StorePath() + QStringLiteral("-journal")}) {
    for (const char* entry : {"backup", "compact"}) {
      prompter.Clear();
      chooser.Give(target);
      Trigger(entry);
      EXPECT_EQ(prompter.messages, QList<Message>{refused}) << entry;
      EXPECT_FALSE(QFile::exists(target));
    }
  }
}

// The key window refuses an empty key, a mismatched repeat and a short key. It then asks before
// changing, and on Yes re-encrypts the store and records the new key in the settings file.
TEST_F(MaintenanceTest, RekeyWindowChangesTheKeyTypedTwice) {
  FillSome();
  main_->show();
  Trigger("rekey");
  QWidget* w = nullptr;
  // The window is found by object name among the top-level widgets, because Trigger returns
  // nothing.
  for (QWidget* t : QApplication::topLevelWidgets()) {
    if (t->objectName() == QLatin1String("KeyWindow")) w = t;
  }
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("更改数据库密钥"));
  auto* keyEdit = w->findChild<QLineEdit*>("newKeyEdit");
  auto* confirmKeyEdit = w->findChild<QLineEdit*>("confirmKeyEdit");
  auto* ok = w->findChild<QPushButton*>("okButton");
  EXPECT_EQ(keyEdit->echoMode(), QLineEdit::Password);
  struct Case {
    QString key, repeat, says;
  };
  const QList<Case> refused = {{"", "", "新密钥不能为空！"},
                               {"abc", "abd", "两次输入的新密钥不一致，请重新输入！"},
                               {"1234567", "1234567", kShortStoreKeyText}};
  for (const Case& c : refused) {
    prompter.Clear();
    keyEdit->setText(c.key);
    confirmKeyEdit->setText(c.repeat);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(prompter.messages,
              QList<Message>{(Message{c.says, Icon::Warning, Buttons::Ok, "温馨提示"})});
  }
  // None of the three refusals has touched the key on disk.
  EXPECT_TRUE(Store::CanOpen(StorePath(), kTestKey));
  // Before the change the window says that earlier backups keep the old key; No changes nothing.
  const Message question{kOldBackupsKeepOldKeyText + QStringLiteral("\n\n确定更改数据库密钥吗？"),
                         Icon::Question, Buttons::YesNo, "温馨提示"};
  prompter.Clear();
  // The same text in both fields passes every check, so the confirmation question comes next.
  keyEdit->setText("bureau-2026");
  confirmKeyEdit->setText("bureau-2026");
  prompter.Answer(Button::No);
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(prompter.messages, QList<Message>{question});
  EXPECT_TRUE(Store::CanOpen(StorePath(), kTestKey));
  prompter.Clear();
  prompter.Answer(Button::Yes);
  // The fields still hold the new key from the No round, so this second click asks again.
  QTest::mouseClick(ok, Qt::LeftButton);
  ASSERT_EQ(prompter.messages.size(), 2);
  EXPECT_EQ(prompter.messages[0], question);
  EXPECT_EQ(prompter.last().icon, Icon::Information);
  // Only the start of the notice is checked; the rest of the text is left open.
  EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("数据库密钥已更改！")));
  // ReadBeside reads the settings file next to the store, which must now hold the new key.
  EXPECT_EQ(StoreSettings::ReadBeside(StorePath()).key, QStringLiteral("bureau-2026"));
  // The file on disk no longer opens with the old key, only with the new one.
  EXPECT_FALSE(Store::CanOpen(StorePath(), kTestKey));
  EXPECT_TRUE(Store::CanOpen(StorePath(), QStringLiteral("bureau-2026")));
  EXPECT_EQ(Rows("Fszb").size(), 1);  // the open store goes on working
}

// No Give calls are made, so each file dialog comes back empty and counts as a cancel. Every entry
// then stops without a message, and the score row remains.
TEST_F(MaintenanceTest, CancelledDialogsDoNothing) {
  FillSome();
  for (const char* entry : {"backup", "restore", "compact"}) Trigger(entry);
  // Three requests, one per entry, show that each entry reached its dialog before stopping.
  EXPECT_EQ(chooser.requests.size(), 3);
  EXPECT_TRUE(prompter.messages.isEmpty());
  EXPECT_EQ(Rows("Fszb").size(), 1);
}

TEST_F(MaintenanceTest, CompactedCopyHoldsTheSameTablesAndRows) {
  FillSome();
  // The live store's size is taken before compacting. Compact writes only the target, so this size
  // must not change.
  const qint64 size = QFileInfo(StorePath()).size();
  const QString target = TempPath("Data.dat");
  chooser.Give(target);
  Trigger("compact");
  ASSERT_EQ(chooser.requests.size(), 1);
  EXPECT_EQ(chooser.requests[0].kind, QStringLiteral("save"));
  EXPECT_EQ(chooser.requests[0].title, QStringLiteral("请选择要保存数据库文件的位置！"));
  EXPECT_EQ(chooser.requests[0].purpose, FilePurpose::Backup);
  EXPECT_TRUE(DatedName(chooser.requests[0].defaultName, QStringLiteral("Kevomar压缩")))
      << chooser.requests[0].defaultName.toStdString();
  EXPECT_EQ(chooser.requests[0].filter, kFilter);
  EXPECT_EQ(prompter.messages, QList<Message>{Done(QStringLiteral("数据库压缩成功！"))});
  EXPECT_EQ(QFileInfo(StorePath()).size(), size);
  // A wrong key cannot open the compacted copy, which shows it is encrypted.
  EXPECT_FALSE(Store::CanOpen(target, QStringLiteral("wrong")));
  auto copy = Store::Open(target, kTestKey);
  EXPECT_EQ(copy->Tables(), store().Tables());
  for (const QString& t : store().Tables()) {
    EXPECT_EQ(copy->Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QuoteName(t))),
              store().Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QuoteName(t))))
        << t.toStdString();
  }
  // A non-ASCII column name and value survive the compaction.
  EXPECT_EQ(copy->Scalar(QStringLiteral("SELECT 姓名 FROM Fszb")).toString(),
            QStringLiteral("张三"));

  // Over an existing file, after the question.
  copy.reset();
  prompter.Clear();
  chooser.Give(target);
  // This Yes answers the overwrite question. Only the final notice is checked.
  prompter.Answer(Button::Yes);
  Trigger("compact");
  EXPECT_EQ(prompter.last(), Done(QStringLiteral("数据库压缩成功！")));
  // IsStoreFile accepts the replaced file under the test key.
  EXPECT_TRUE(IsStoreFile(target, kTestKey));
}

// A backup made before a reset brings back the rows of each table and the subjects, and leaves the
// signed-in user as is.
TEST_F(MaintenanceTest, RestoreBringsBackABackup) {
  FillSome();
  const QString backup = TempPath("backup.dat");
  // The backup is made by calling the library function directly, so no dialog is involved in
  // making it.
  CopyStoreTo(store(), backup);
  prompter.Answer(Button::Yes);
  Trigger("reset");
  ASSERT_TRUE(Rows("Yhb").isEmpty());
  prompter.Clear();
  chooser.Give(backup);
  // Yes to the replacement, No to the safety backup.
  prompter.Answer({Button::Yes, Button::No});
  Trigger("restore");
  ASSERT_EQ(chooser.requests.size(), 1);
  EXPECT_EQ(chooser.requests[0].kind, QStringLiteral("open"));
  EXPECT_EQ(chooser.requests[0].title, QStringLiteral("请选择源文件！"));
  // Never the live store's own name.
  EXPECT_EQ(chooser.requests[0].defaultName, QString());
  EXPECT_EQ(prompter.messages, (QList<Message>{ReplaceAll(0), kOfferBackup,
                                               Done(QStringLiteral("数据库恢复成功！"))}));
  EXPECT_EQ(Rows("Yhb").size(), 1);
  EXPECT_EQ(Rows("Fszb"), (QList<QStringList>{{"一中", "1", "001", "张三", "99.5", "120"}}));
  // Two subjects are back, so the session's subject count follows the restored tables.
  EXPECT_EQ(session().subjectCount(), 2);
  EXPECT_EQ(session().userName, QStringLiteral("admin"));
}

// Walks three answer paths through restore: No to the replacement; Yes, then a cancelled safety
// backup; and Yes with a safety copy saved first. Only the last path restores.
TEST_F(MaintenanceTest, RestoreAsksFirstAndCanKeepASafetyBackup) {
  FillSome();
  // A second score row goes into the live store, and the source keeps only the first. So two rows
  // means not restored, and one means restored.
  Fill("Fszb", {"学校", "班级", "考号", "姓名"}, {{"一中", "1", "002", "李四"}});
  const QString source = TempPath("older.dat");
  CopyStoreTo(store(), source);
  auto older = Store::Open(source, kTestKey);
  // Deletes the second student from the copy so that the source and the live store differ.
  older->Exec(QStringLiteral("DELETE FROM Fszb WHERE 考号 = '002'"));
  older.reset();
  // Taken before any restore, so the safety copy can be compared with the store as it was before
  // replacement.
  const QStringList before = Content(StorePath());
  struct Case {
    QList<Button> answers;
    QString safetyCopy;  // given to the save dialog of the backup; empty: cancelled
    bool restored;
  };
  const QString safety = TempPath("safety.dat");
  const QList<Case> cases{
      {{Button::No}, {}, false},                   // 否 to the replacement
      {{Button::Yes, Button::Yes}, {}, false},     // the backup's dialog cancelled
      {{Button::Yes, Button::Yes}, safety, true},  // backed up, then restored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.safetyCopy.toStdString());
    prompter.Clear();
    chooser.requests.clear();
    chooser.Give(source);
    // Cases without a safety path leave the second dialog unanswered, which counts as a cancel.
    if (!c.safetyCopy.isEmpty()) chooser.Give(c.safetyCopy);
    for (Button b : c.answers) prompter.Answer(b);
    Trigger("restore");
    ASSERT_GE(prompter.messages.size(), 1);
    // The live store holds two students here, hence ReplaceAll(2).
    EXPECT_EQ(prompter.messages[0], ReplaceAll(2));
    if (c.answers.size() > 1) {
      EXPECT_EQ(prompter.messages[1], kOfferBackup);
    }
    EXPECT_EQ(Rows("Fszb").size(), c.restored ? 1 : 2);
    if (!c.safetyCopy.isEmpty()) {
      ASSERT_EQ(chooser.requests.size(), 2);
      EXPECT_EQ(chooser.requests[1].kind, QStringLiteral("save"));
      EXPECT_EQ(Content(c.safetyCopy), before);
      // mid(2) skips the two questions, leaving the backup notice followed by the restore notice.
      EXPECT_EQ(prompter.messages.mid(2),
                (QList<Message>{Done(QStringLiteral("数据库备份成功！")),
                                Done(QStringLiteral("数据库恢复成功！"))}));
    }
  }
}

// Junk bytes, a store without tables and a missing file are each refused without touching the live
// store. A store under another key prompts for its key first.
TEST_F(MaintenanceTest, RestoreRefusesWhatIsNotOurStore) {
  FillSome();
  const QByteArray before = Bytes(StorePath());
  const QString junk = TempPath("junk.dat");
  QFile f(junk);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a store");
  f.close();
  const QString otherKey = TempPath("other_key.dat");
  // A real store with the base tables under a different key, so only the key differs from a valid
  // source.
  CreateBaseTables(*CreateStore(otherKey, QStringLiteral("another")));
  const QString noTables = TempPath("no_tables.dat");
  // This store opens under the test key but has no tables.
  CreateStore(noTables, kTestKey);
  const Message refused{
      QStringLiteral("所选文件不是本系统的数据库文件（或密码不符），不能用它还原！"), Icon::Warning,
      Buttons::Ok, QStringLiteral("温馨提示")};
  // missing.dat is never created.
  for (const QString& source : {junk, noTables, TempPath("missing.dat")}) {
    prompter.Clear();
    chooser.Give(source);
    Trigger("restore");
    EXPECT_EQ(prompter.messages, QList<Message>{refused}) << source.toStdString();
    EXPECT_EQ(Bytes(StorePath()), before);
    // RestoreStoreFrom throws for each of these sources even without the window.
    EXPECT_THROW(RestoreStoreFrom(store(), source), StoreError);
  }
  // A store under another key: its key is asked for; a wrong one is refused, a cancel ends.
  prompter.Clear();
  chooser.Give(otherKey);
  // The secret answer goes to the key prompt, which is shown as an OK/Cancel message.
  prompter.AnswerSecret(QStringLiteral("not its key"));
  Trigger("restore");
  // Two messages: the key prompt, then the refusal of the wrong key.
  ASSERT_EQ(prompter.messages.size(), 2);
  EXPECT_EQ(prompter.messages[0].buttons, Buttons::OkCancel);
  EXPECT_EQ(prompter.messages[1], refused);
  prompter.Clear();
  chooser.Give(otherKey);
  // With no secret queued, the key prompt is cancelled and the restore ends with no refusal, so
  // only one message is recorded.
  Trigger("restore");
  EXPECT_EQ(prompter.messages.size(), 1);
  EXPECT_EQ(Bytes(StorePath()), before);
  EXPECT_EQ(Rows("Fszb").size(), 1);
}

// A backup made under the old key is restored into a store whose key has since changed. The user
// supplies the old key, and the store keeps its new one.
TEST_F(MaintenanceTest, RestoreOfABackupMadeBeforeAKeyChangeAsksForItsKey) {
  FillSome();
  const QString backup = TempPath("backup.dat");
  CopyStoreTo(store(), backup);
  const QList<QStringList> before = Rows("Fszb");
  RekeyStore(store(), QStringLiteral("bureau-2026"));
  // Emptying the scores after the key change makes the effect of the restore visible.
  store().Exec("DELETE FROM Fszb");
  chooser.Give(backup);
  prompter.AnswerSecret(kTestKey);
  prompter.Answer(Button::Yes);  // replace everything
  prompter.Answer(Button::No);   // no safety backup first
  Trigger("restore");
  // Four messages: key prompt, replacement question, backup offer and completion notice.
  ASSERT_EQ(prompter.messages.size(), 4);
  EXPECT_EQ(prompter.messages[0].text,
            QStringLiteral("所选文件不能用当前密钥打开（可能是更改密钥前做的备份），"
                           "请输入做备份时的数据库密钥："));
  EXPECT_EQ(prompter.last(), Done(QStringLiteral("数据库恢复成功！")));
  EXPECT_EQ(Rows("Fszb"), before);
  // The restored data takes the live store's current key, not the backup's.
  EXPECT_EQ(store().key(), QStringLiteral("bureau-2026"));
}

// SameFile treats .. and . steps as the same file. It also matches a not-yet-existing file against
// another spelling of its path, but not a different name.
TEST(SameFileTest, Cases) {
  QTemporaryDir dir;
  QFile f(dir.filePath("a.dat"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const QString a = dir.filePath("a.dat");
  // The A.dat pair differs from a.dat only in letter case, and is expected to count as a different
  // file.
  const QList<std::tuple<QString, QString, bool>> cases = {
      {a, a, true},
      {a, dir.path() + "/sub/../a.dat", true},
      {a, dir.filePath("A.dat"), false},
      {dir.filePath("new.dat"), dir.path() + "/./new.dat", true},
      {a, dir.filePath("b.dat"), false}};
  for (const auto& [x, y, same] : cases) EXPECT_EQ(SameFile(x, y), same) << y.toStdString();
}

}  // namespace
}  // namespace kv::test
