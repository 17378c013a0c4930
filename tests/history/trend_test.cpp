// The trend chart's data over the archived exams and the current one.
#include <QImage>

#include "charts/chart_data.h"
#include "charts/chart_view.h"
#include "history_fixture.h"

namespace kv::test {
namespace {

class TrendTest : public HistoryFixture {
 protected:
  // Builds a current exam with two schools: 一中 1班 holds 甲 (01) and 乙 (02), 二中 1班 holds 丙 (03), so
  // scores needs three per-student lists, one value per subject.
  void Exam(const QStringList& subjects, const QList<QVariantList>& scores) {
    NewExam(subjects);
    QStringList teachers;
    for (int i = 0; i < subjects.size(); ++i) teachers << "师";
    AddClasses({{"一中", "1班", 9, 9, teachers, "班"}, {"二中", "1班", 9, 9, teachers, "班"}});
    AddStudent("一中", "1班", scores[0], "甲", "01");
    AddStudent("一中", "1班", scores[1], "乙", "02");
    AddStudent("二中", "1班", scores[2], "丙", "03");
  }
  // Renders each point as exam, date and value, with "-" where the exam has no value for the
  // selection.
  static QStringList Points(const TrendData& d) {
    QStringList out;
    for (const TrendPoint& p : d.points)
      out << p.exam + " " + p.date + " " + (p.value ? QString::number(*p.value) : QString("-"));
    return out;
  }
};

TEST_F(TrendTest, GroupsAndStudentsInDateOrderWithGaps) {
  // Saved out of date order; 物理 only in the middle one.
  Exam({"语文"}, {{80}, {60}, {40}});
  // 期末 is archived before 期中, yet the expected points come out in date order.
  SaveArchive(store(), "期末", QDate(2026, 12, 20), false);
  Exam({"语文", "物理"}, {{50, 10}, {50, 20}, {80, 30}});
  SaveArchive(store(), "期中", QDate(2026, 11, 5), false);
  Exam({"语文"}, {{90}, {70}, {50}});
  SetCurrentExamTitle(store(), "下学期月考", QDate(2027, 3, 1));

  // 一中 语文: (70 − 60) / 60 = 16.67%; (50 − 60) / 60 = −16.67%; (80 − 70) / 70 = 14.29%.
  TrendData d = ReadTrend(store(), {ChartKind::Trend, "语文", "一中", {}, {}, {}});
  EXPECT_EQ(Points(d), (QStringList{"期中 2026-11-05 -16.67", "期末 2026-12-20 16.67",
                                    "下学期月考 2027-03-01 14.29"}));
  EXPECT_FALSE(d.student);
  // 物理 in 期中 is 10, 20, 30, mean 20, so 二中 at 30 is (30 − 20) / 20 = 50%; the exams without 物理
  // give "-".
  d = ReadTrend(store(), {ChartKind::Trend, "物理", "二中", "1班", {}, {}});
  EXPECT_EQ(Points(d),
            (QStringList{"期中 2026-11-05 50", "期末 2026-12-20 -", "下学期月考 2027-03-01 -"}));
  // Student 01 语文: T of 80 among 80, 60, 40 (σ = 16.33) is 62.2.
  d = ReadTrend(store(), {ChartKind::Trend, "语文", {}, {}, {}, "01"});
  EXPECT_TRUE(d.student);
  EXPECT_EQ(d.points[1].value, 62.2);
  // 期中 has 50, 50, 80: mean 60, σ = √200 = 14.14, T = 50 + 10·(−10)/14.14 = 42.93, shown as 42.9.
  EXPECT_EQ(d.points[0].value, 42.9);
  // Drawn like every chart.
  const QString path = TempPath("trend.png");
  SaveChart(d, path, QSize(640, 400));
  EXPECT_EQ(QImage(path).size(), QSize(640, 400));
  try {
    // Neither a school, a class nor a student number is given, so the read is refused.
    ReadTrend(store(), {ChartKind::Trend, "语文", {}, {}, {}, {}});
    ADD_FAILURE();
  } catch (const ChartError& e) {
    EXPECT_EQ(e.text(), "请选择一所学校、一个班级或一名学生（考号）！");
  }
}

}  // namespace
}  // namespace kv::test
