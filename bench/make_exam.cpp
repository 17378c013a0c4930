// Writes a synthetic joint exam straight into a new store: SCHOOLS × CLASSES × STUDENTS students
// and nine subjects, with one-decimal scores and about one empty score in a hundred.
// Usage: make_exam STORE [SCHOOLS CLASSES STUDENTS]
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <random>

#include "store/schema.h"
#include "store/store.h"

// The defaults of 100 schools, 10 classes and 50 students make 50,000 students in 1,000 classes; a
// count that is not a number reads as 0, and then no class or student is written.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    QTextStream(stderr) << "usage: make_exam STORE [SCHOOLS CLASSES STUDENTS]\n";
    return 2;
  }
  const QString path = args[1];
  const int schools = args.value(2, "100").toInt();
  const int classes = args.value(3, "10").toInt();
  const int students = args.value(4, "50").toInt();
  // Any earlier file at the path is deleted first, so the base tables are always created in a new
  // store.
  QFile::remove(path);
  auto store = kv::CreateStore(path, QStringLiteral("vorbintu"));
  kv::CreateBaseTables(*store);

  const QStringList names = {"语文", "数学", "英语", "物理", "化学",
                             "生物", "政治", "历史", "地理"};
  const QList<int> full = {150, 150, 150, 100, 100, 100, 100, 100, 100};
  // Every insert below goes into this one transaction, which is committed only after the last
  // student row.
  kv::Transaction tx(*store);
  {
    kv::RowInserter km(*store, "Kmszb",
                       {"科目代码", "科目名称", "科目满分", "优秀分数", "及格分数"});
    for (int i = 0; i < names.size(); ++i)
      km.Insert({i + 1, names[i], full[i], full[i] * 8 / 10, full[i] * 6 / 10});
  }
  kv::BuildSubjectTables(*store, names);

  QStringList classCols = {"序号", "学校", "班级", "学生基数", "参评人数"};
  for (const QString& n : names) classCols << kv::TeacherColumn(n);
  classCols << "班主任";
  kv::RowInserter cls(*store, "Bjxxb", classCols);
  QStringList scoreCols = {"学校", "班级", "考号", "姓名"};
  scoreCols << names;
  kv::RowInserter fs(*store, "Fszb", scoreCols);

  std::mt19937 rng(20261213);
  std::normal_distribution<double> ability(0.68, 0.15);
  std::uniform_int_distribution<int> percent(0, 99);
  int number = 0;
  for (int s = 1; s <= schools; ++s) {
    const QString school = QStringLiteral("学校%1").arg(s, 3, 10, QLatin1Char('0'));
    for (int c = 1; c <= classes; ++c) {
      const QString klass = QStringLiteral("%1班").arg(c, 2, 10, QLatin1Char('0'));
      // 序号 runs over all classes: school 2, class 3 with 10 classes per school gives 13. The base
      // count is always two above the class size and the assessed count one above it.
      QVariantList row = {QString::number((s - 1) * classes + c), school, klass, students + 2,
                          students + 1};
      for (int k = 0; k < names.size(); ++k)
        row << QStringLiteral("T%1_%2").arg(s).arg((c + k) % 4);
      row << QStringLiteral("H%1").arg((s - 1) * classes + c);
      cls.Insert(row);
      for (int i = 0; i < students; ++i) {
        ++number;
        // The exam number runs across all schools, zero-padded to ten digits, so it is unique in
        // the store.
        QVariantList r = {school, klass, QStringLiteral("%1").arg(number, 10, 10, QLatin1Char('0')),
                          QStringLiteral("S%1").arg(number % 100000)};  // names fit six characters
        // One ability per student is shared by all nine subjects, so a student's subject scores
        // rise and fall together.
        const double a = ability(rng);
        for (int k = 0; k < names.size(); ++k) {
          // One draw in a hundred (a value of 0) leaves the score empty as a null.
          if (percent(rng) == 0) {
            r << QVariant();
            continue;
          }
          // Ability plus noise is clamped to 0..1 and scaled by full marks: 0.7 + 0.03 on a 150
          // subject gives 109.5.
          const double v =
              std::clamp(a + std::normal_distribution<double>(0, 0.1)(rng), 0.0, 1.0) * full[k];
          // Doubling, rounding and halving gives the nearest half mark: 109.37 becomes 218.74,
          // then 219, then 109.5.
          r << QString::number(std::round(v * 2) / 2, 'f',
                               1);  // halves, as marked papers often are
        }
        fs.Insert(r);
      }
    }
  }
  tx.Commit();
  QTextStream(stdout) << "students: " << number << ", classes: " << schools * classes << "\n";
  return 0;
}
