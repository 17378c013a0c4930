/*
 * A store fixture for chart tests. SetUp commits two subjects and a three-class Bjxxb. Analyse
 * then writes every result table the charts read: subject rankings, Fdb bands, Xllyfb, Pllyfb,
 * Sxfxb and Kmzlfxb. This lets chart code run on known numbers without a real analysis. SetUp must
 * run before Analyse, because Analyse fills tables built from the committed subjects. A test that
 * skips Analyse sees a store with subjects and classes but no results.
 */
#pragma once

#include "charts/chart_data.h"
#include "store/row_set.h"
#include "support/store_fixture.h"

namespace kv::test {

// Two subjects and three classes in two schools, with result tables filled by hand as an analysis
// would leave them:
//   语文 (150, bands 150/135/120/90): 一中 1: 150 140 120; 一中 2: 100 90.5 and one absent;
//   二中 1: 60 30; a student of a class missing from Bjxxb scores 100 and is left out.
//   数学 (100, no bands set): 一中 1: 100 89.9 0; 二中 1: 10.
class ChartFixture : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // Each pair is a subject name and its full mark; 语文 is worth 150 and 数学 100.
    CommitSubjects({{QStringLiteral("语文"), 150}, {QStringLiteral("数学"), 100}});
    Fill("Bjxxb", {"序号", "学校", "班级"},
         {{"1", "一中", "1"}, {"2", "一中", "2"}, {"3", "二中", "1"}});
  }

  // Writes every row by hand, with no ranking or statistics computed. The charts' averages, bands
  // and ranks therefore come only from these literal values.
  void Analyse() {
    CreateTable(store(), SubjectRankingDef(QStringLiteral("语文"), true));
    // The null score for 己 stands for the absent student.
    Fill("语文单科排名表", {"学校", "班级", "考号", "姓名", "语文"},
         {{"一中", "1", "01", "甲", 150},
          {"一中", "1", "02", "乙", 140},
          {"一中", "1", "03", "丙", 120},
          {"一中", "2", "04", "丁", 100},
          {"一中", "2", "05", "戊", 90.5},
          {"一中", "2", "06", "己", QVariant()},
          {"二中", "1", "07", "庚", 60},
          {"二中", "1", "08", "辛", 30},
          {"三中", "1", "09", "壬", 100}});
    CreateTable(store(), SubjectRankingDef(QStringLiteral("数学"), true));
    Fill("数学单科排名表", {"学校", "班级", "考号", "姓名", "数学"},
         {{"一中", "1", "01", "甲", 100},
          {"一中", "1", "02", "乙", 89.9},
          {"一中", "1", "03", "丙", 0},
          {"二中", "1", "07", "庚", 10}});
    // The coefficients are percentages of the full mark: for 语文, 150 × 100/90/80/60 % gives the
    // 150 135 120 90 row stored below. 数学 gets no row, so it has no bands.
    const TableDef fdb = FdbDef({"100", "90", "80", "60"});
    CreateTable(store(), fdb);
    Fill("Fdb", fdb.ColumnNames(), {{"语文", 150, 135, 120, 90}});
    // Stored with the lower mean first: the chart sorts.
    Fill("Xllyfb", {"序号", "学校", "科目", "平均分", "优秀率", "及格率"},
         {{1, "二中", "语文", 45, 0, 50},
          {2, "一中", "语文", 120.1, 40, 80},
          {3, "三中", "语文", QVariant(), QVariant(), QVariant()},
          {4, "一中", "数学", 63.3, 33.33, 66.67}});
    Fill("Pllyfb", {"序号", "科目", "平均分"}, {{1, "语文", 98.64}, {2, "数学", 49.98}});
    // Sxfxb mixes school rows on 总分 with class rows on 语文, and only the class rows carry 双上线人数 and
    // 跛腿人数.
    CreateTable(store(), SxfxbDef(), false);
    Fill("Sxfxb",
         {"档次", "分数线", "范围", "学校", "班级", "科目", "上线人数", "上线率", "双上线人数",
          "跛腿人数"},
         {{"一档", 250, "学校", "一中", "", "总分", 2, 40, QVariant(), QVariant()},
          {"一档", 250, "学校", "二中", "", "总分", 0, 0, QVariant(), QVariant()},
          {"一档", 250, "班级", "一中", "1", "语文", 3, 100, 2, 0},
          {"一档", 250, "班级", "一中", "2", "语文", 1, 50, 0, 1}});
    // Kmzlfxb is created with plain SQL rather than a table definition, so its column types are
    // fixed here.
    store().Exec(QStringLiteral(
        "CREATE TABLE Kmzlfxb (范围 varchar(4), 学校 varchar(10), 班级 varchar(5), "
        "任课教师 varchar(6), 科目 varchar(10), 参考人数 integer, 最高分 NUMERIC(4,1), "
        "最低分 NUMERIC(4,1), 平均分 NUMERIC(6,2), 标准差 NUMERIC(6,2), 中位数 NUMERIC(6,2), "
        "优秀率 NUMERIC(5,2), 良好率 NUMERIC(5,2), 及格率 NUMERIC(5,2), 低分率 NUMERIC(5,2), "
        "超均率 NUMERIC(7,2), 难度 NUMERIC(4,2), 区分度 NUMERIC(4,2))"));
    // Only the keys and 超均率 are filled. The rows cover each 范围 (area, school, class, teacher), and
    // the 数学 row of class 一中 1 has a null 超均率.
    Fill("Kmzlfxb", {"范围", "学校", "班级", "任课教师", "科目", "超均率"},
         {{"全片", "", "", "", "语文", 0},
          {"学校", "一中", "", "", "语文", 21.75},
          {"学校", "一中", "", "", "数学", -3.25},
          {"学校", "二中", "", "", "语文", -54.38},
          {"班级", "一中", "1", "", "语文", 30.5},
          {"班级", "一中", "1", "", "数学", QVariant()},
          {"教师", "一中", "", "张三", "语文", 99}});
  }
};

}  // namespace kv::test
