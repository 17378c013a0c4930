/*
 * Checks where workbook exports may write. The table export and the blank workbook must both
 * refuse the store file, its journal, the settings file beside it and a path reaching the store
 * through a dot. They throw StoreError and leave every byte unchanged; the menu entry shows the
 * refusal as a critical message. A second test makes opening, syncing or renaming fail through
 * FaultyFileOps. The older workbook must survive, no temporary file may stay, and the ExcelError
 * must name the file and the failure.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "excel/excel_error.h"
#include "excel/exports.h"
#include "excel/workbook_reader.h"
#include "excel/workbook_writer.h"
#include "store/settings.h"
#include "support/faulty_file_ops.h"
#include "support/file_bytes.h"
#include "support/store_fixture.h"

namespace kv::test {
namespace {

using Op = FaultyFileOps::Op;

class ExportTargetTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // One subject is committed so Kmszb holds one row, which the refused exports must leave as it
    // is.
    CommitSubjects({{QStringLiteral("语文"), 120}});
  }
};

TEST_F(ExportTargetTest, ExportsAndBlankRefuseTheStoreAndItsFiles) {
  QFile ini(StoreSettings::FileBeside(StorePath()));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[accounts]\ndefaultPassword=pelto\n");
  ini.close();
  const QByteArray storeBytes = Bytes(StorePath());
  const QByteArray settings = Bytes(ini.fileName());
  const QStringList targets = {StorePath(), StorePath() + "-journal", ini.fileName(),
                               dir_.path() + "/./data.dat"};
  for (const QString& target : targets) {
    EXPECT_THROW(WriteTableWorkbook(store(), target, "Kmszb", "科目设置表"), StoreError);
    EXPECT_THROW(WriteBlankWorkbook(store(), target), StoreError);
  }
  EXPECT_EQ(Bytes(StorePath()), storeBytes);
  EXPECT_EQ(Bytes(ini.fileName()), settings);
  EXPECT_EQ(Rows("Kmszb").size(), 1);

  // The menu entry says so and no success.
  chooser.Give(StorePath());
  // Yes is queued for the overwrite question so the refusal comes from the store check, not from a
  // No answer.
  prompter.Answer(Button::Yes);  // "already exists, replace?"
  CreateBlankWorkbook(store(), prompter, chooser);
  ASSERT_FALSE(prompter.messages.isEmpty());
  EXPECT_EQ(prompter.last().icon, Message::Icon::Critical);
  EXPECT_TRUE(prompter.last().text.contains("不能把正在使用的数据库文件"));
  EXPECT_EQ(Bytes(StorePath()), storeBytes);
}

// A full disk or a refused rename while a workbook replaces an older one: the older one stays,
// no temporary file is left, and the message names the file and the failure.
TEST_F(ExportTargetTest, AFailedStepLeavesTheOldWorkbook) {
  const QString path = TempPath("k.xlsx");
  ASSERT_TRUE(WriteTableWorkbook(store(), path, "Kmszb", "旧表"));
  const QByteArray before = Bytes(path);
  const QList<std::tuple<Op, int, QString>> steps = {{Op::OpenExisting, EIO, "磁盘读写错误"},
                                                     {Op::Sync, ENOSPC, "磁盘已满"},
                                                     {Op::Rename, EACCES, "没有写入权限"}};
  for (const auto& [op, error, says] : steps) {
    // The chosen operation fails with that errno; the 1 picks its first call.
    FaultyFileOps ops(op, 1, error);
    try {
      WorkbookWriter w(path, ops);
      w.AddSheet("新表", {"a"});
      w.WriteRow({1});
      w.Close();
      // Reaching this line means Close returned without throwing, which counts as a failure.
      ADD_FAILURE() << "no failure reported";
    } catch (const ExcelError& e) {
      EXPECT_TRUE(e.text().contains(says)) << e.text().toStdString();
      EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
    }
    EXPECT_EQ(Bytes(path), before);
    // Hidden files are listed too, so a leftover dot-named temporary file would show up.
    EXPECT_EQ(QDir(dir_.path()).entryList({"*.xlsx*", ".*tmp*"}, QDir::Files | QDir::Hidden),
              QStringList{"k.xlsx"});
  }
  EXPECT_EQ(WorkbookReader::Open(path)->SheetNames(), QStringList{"旧表"});
}

}  // namespace
}  // namespace kv::test
