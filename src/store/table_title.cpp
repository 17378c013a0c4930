/*
 * Maps the internal table names to the titles users know, and builds the note that says what a
 * result table's 平均分 divides by. TableTitle looks the name up in a fixed map that is built once.
 * AverageNote chooses its text from the table name and fills in the basis.
 */
#include "store/table_title.h"

#include <QHash>

namespace kv {

QString TableTitle(const QString& table) {
  // A function-local static, so it is built on the first call and shared by every later call;
  // Kmszb and Kmszb0 carry the same title.
  static const QHash<QString, QString> kTitles = {
      {QStringLiteral("Yhb"), QStringLiteral("用户表")},
      {QStringLiteral("Kmszb"), QStringLiteral("科目设置表")},
      {QStringLiteral("Kmszb0"), QStringLiteral("科目设置表")},
      {QStringLiteral("Bjxxb"), QStringLiteral("班级信息表")},
      {QStringLiteral("BBjxxb"), QStringLiteral("班级参考人数表")},
      {QStringLiteral("Fszb"), QStringLiteral("分数总表")},
      {QStringLiteral("Bllyfb"), QStringLiteral("班两率一分表")},
      {QStringLiteral("BBllyfb"), QStringLiteral("班两率一分汇总表")},
      {QStringLiteral("Jllyfb"), QStringLiteral("教师两率一分表")},
      {QStringLiteral("JJllyfb"), QStringLiteral("教师两率一分汇总表")},
      {QStringLiteral("Xllyfb"), QStringLiteral("校两率一分表")},
      {QStringLiteral("Pllyfb"), QStringLiteral("片两率一分表")},
      {QStringLiteral("Xzfsjfb"), QStringLiteral("校总分生均分表")},
      {QStringLiteral("Bzfsjfb"), QStringLiteral("班总分生均分表")},
      {QStringLiteral("Xcprsb"), QStringLiteral("校参评人数表")},
      {QStringLiteral("Bcprsb"), QStringLiteral("班参评人数表")},
      {QStringLiteral("Fdxsb"), QStringLiteral("单科分段系数表")},
      {QStringLiteral("Zffdfsb"), QStringLiteral("总分分段分数表")},
      {QStringLiteral("Fdb"), QStringLiteral("单科分段分数表")},
      {QStringLiteral("Zfmcb"), QStringLiteral("个人总分排名表")},
      {QStringLiteral("Zffdfstjb"), QStringLiteral("班总分分段人数表")},
      {QStringLiteral("XZffdfstjb"), QStringLiteral("校总分分段人数表")},
      {QStringLiteral("Jtbxsb"), QStringLiteral("学生进退步表")},
      {QStringLiteral("Jtbtjb"), QStringLiteral("进退步统计表")},
  };
  // The name is its own fallback, so a name built from data, such as "语文单科排名表", comes back
  // unchanged, and an empty name comes back empty.
  return kTitles.value(table, table);
}

QString AverageNote(const QString& table, const QString& basis) {
  // The quality table is checked first and ignores `basis`.
  if (table == QLatin1String("Kmzlfxb"))
    return QStringLiteral("学科质量分析按实际参加考试的学生计算");
  // Only these four rate tables take the basis; any other name, such as "Bjxxb", gets an empty
  // note.
  if (table != QLatin1String("Pllyfb") && table != QLatin1String("Xllyfb") &&
      table != QLatin1String("Bllyfb") && table != QLatin1String("Jllyfb")) {
    return {};
  }
  // Both %1 markers take the same text: basis "参评人数" gives "两率一分按参评人数计算：平均分 = 总分 ÷ 参评人数".
  const QString by = basis.isEmpty() ? QStringLiteral("分析时所选的人数") : basis;
  return QStringLiteral("两率一分按%1计算：平均分 = 总分 ÷ %1").arg(by);
}

}  // namespace kv
