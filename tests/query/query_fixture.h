#pragma once

#include "query/data_query.h"
#include "store/progress.h"
#include "store/row_set.h"
#include "support/store_fixture.h"

namespace kv::test {

// Two subjects, three schools (one with a quote in its name), and result tables filled by hand
// as an analysis would leave them. 数学 has an empty ranking table and no band table.
class QueryFixture : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    CommitSubjects({{QStringLiteral("语文"), 150}, {QStringLiteral("数学"), 120}});
    Fill("Bjxxb", {"序号", "学校", "班级"},
         {{"1", "一中", "1"},
          {"2", "一中", " 3 "},
          {"3", "育'才", "1"},
          {"4", "二中", "2"},
          {"5", "一中 ", "5"}});
    Fill("Pllyfb", {"序号", "科目", "平均分", "平均分排名"},
         {{1, "语文", 90.5, 2}, {2, "数学", 95, 1}});
    Fill("Xllyfb", {"序号", "学校", "科目", "平均分排名"},
         {{1, "一中", "语文", 2},
          {2, "二中", "语文", 1},
          {3, "一中", "数学", 1},
          {4, "二中", "数学", 2},
          {5, "育'才", "语文", 3}});
    Fill("Bllyfb", {"序号", "学校", "科目", "班级", "平均分排名"},
         {{1, "一中", "语文", "1", 2}, {2, "一中", "语文", "3", 1}, {3, "一中", "数学", "1", 1}});
    Fill("Jllyfb", {"序号", "学校", "科目", "任课教师", "平均分排名"},
         {{1, "一中", "语文", "张三", 1}, {2, "一中", "数学", "李四", 1}});
    Fill("Xzfsjfb", {"学校", "总分平均分", "平均分排名"},
         {{"一中", 200, 2}, {"二中", 210, 1}, {"育'才", 150, 3}});
    Fill("Bzfsjfb", {"学校", "班级", "平均分排名"},
         {{"一中", "1", 2}, {"一中", "3", 1}, {"二中", "2", 3}});
    CreateTable(store(), SubjectRankingDef(QStringLiteral("语文"), true));
    Fill("语文单科排名表", {"学校", "班级", "考号", "姓名", "语文", "片名次"},
         {{"一中", "1", "001", "甲", 120, 2}, {"二中", "2", "003", "丙", 130, 1}});
    CreateTable(store(), SubjectBandDef(QStringLiteral("语文"), {"150", "135", "120"}));
    Fill("语文单科分段人数表", {"学校", "班级"}, {{"一中", "1"}, {"一中", "3"}});
    // As an analysis leaves them: made from the data as it is now.
    RecordMilestone(store(), Milestone::Analysed);
  }

  // What the total-score ranking and the total band settings add.
  void RankTotals(bool withBandTables = true) {
    CreateTable(store(), ZfmcbDef(session().subjectNames()));
    Fill("Zfmcb", {"学校", "班级", "考号", "姓名", "片名次"},
         {{"一中", "1", "001", "甲", 2},
          {"一中", "3", "002", "乙", 1},
          {"二中", "2", "003", "丙", 3},
          {"育'才", "1", "004", "丁", 4}});
    if (!withBandTables) return;
    const QStringList bounds{"750", "600", "500"};
    CreateTable(store(), ZffdfstjbDef(bounds));
    Fill("Zffdfstjb", {"学校", "班级"}, {{"一中", "1"}, {"一中", "3"}, {"二中", "2"}});
    CreateTable(store(), XZffdfstjbDef(bounds));
    Fill("XZffdfstjb", {"学校"}, {{"一中"}, {"二中"}});
  }
};

// The given columns of every row of a result, joined by "/", in the result's order.
inline QStringList Keys(const RowSet& rs, const QStringList& columns) {
  QStringList keys;
  for (int r = 0; r < rs.RecordCount(); ++r) {
    QStringList parts;
    for (const QString& c : columns) parts << rs.Text(r, rs.ColumnIndex(c));
    keys << parts.join(QLatin1Char('/'));
  }
  return keys;
}

}  // namespace kv::test
