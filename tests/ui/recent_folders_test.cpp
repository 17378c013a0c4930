/*
 * Checks that RecentFolders keeps one folder per FilePurpose and that StartPath joins it with a
 * default name.
 */
#include "ui/recent_folders.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Each purpose starts in the folder last chosen for it; a cancelled dialog changes nothing.
TEST(RecentFoldersTest, EachPurposeStartsWhereItLastEnded) {
  RecentFolders recent;
  EXPECT_EQ(recent.StartPath(FilePurpose::Import, "分数总表.xlsx"), "分数总表.xlsx");
  // The last argument marks whether the path is already a folder: false keeps "/data/成绩", true
  // keeps "/data/导出" whole.
  recent.Remember(FilePurpose::Import, "/data/成绩/一中.xlsx", false);
  recent.Remember(FilePurpose::Export, "/data/导出", true);
  // An empty path leaves Backup unset, so its start stays the bare default name.
  recent.Remember(FilePurpose::Backup, "", false);  // cancelled
  const struct {
    FilePurpose purpose;
    QString defaultName;
    QString start;
  } cases[] = {
      {FilePurpose::Import, "分数总表.xlsx", "/data/成绩/分数总表.xlsx"},
      {FilePurpose::Import, "", "/data/成绩"},
      {FilePurpose::Export, "数据录入表.xlsx", "/data/导出/数据录入表.xlsx"},
      {FilePurpose::Export, "", "/data/导出"},
      {FilePurpose::Backup, "Kevomar备份.dat", "Kevomar备份.dat"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(recent.StartPath(c.purpose, c.defaultName), c.start) << c.start.toStdString();
  }
  // A later choice replaces the earlier Import folder.
  recent.Remember(FilePurpose::Import, "/data/二中/成绩.xls", false);
  EXPECT_EQ(recent.StartPath(FilePurpose::Import, ""), "/data/二中");
}

}  // namespace
}  // namespace kv::test
