#pragma once

#include "store/row_set.h"
#include "support/store_fixture.h"

namespace kv::test {

// A store with subjects, classes and students filled directly.
class AnalysisFixture : public StoreFixture {
 protected:
  struct ClassRow {
    QString school, cls;
    QVariant enrolled, assessed;  // 学生基数, 参评人数
    QStringList teachers;         // one per subject
    QString head;                 // 班主任
  };
  void AddClasses(const QList<ClassRow>& classes) {
    QStringList cols{"序号", "学校", "班级", "学生基数", "参评人数"};
    for (const auto& s : session().subjectNames()) cols << TeacherColumn(s);
    cols << "班主任";
    for (const auto& c : classes) {
      QVariantList row{QString::number(++classNo_), c.school, c.cls, c.enrolled, c.assessed};
      for (int i = 0; i < session().subjectCount(); ++i) row << c.teachers.value(i);
      row << c.head;
      Fill("Bjxxb", cols, {row});
    }
  }
  // One student: scores in subject order (null for an empty score).
  void AddStudent(const QString& school, const QString& cls, const QVariantList& scores,
                  const QVariant& name = QStringLiteral("学生"), const QVariant& examNo = {}) {
    QStringList cols{"学校", "班级", "考号", "姓名"};
    cols << session().subjectNames();
    QVariantList row{school, cls,
                     examNo.isValid() ? examNo : QVariant(QString::number(++studentNo_)), name};
    row << scores;
    Fill("Fszb", cols, {row});
  }
  // Rows of a table as texts, selected columns, in stored order.
  QList<QStringList> Select(const QString& sql) {
    auto rs = store().Query(sql);
    QList<QStringList> rows;
    for (int r = 0; r < rs->RecordCount(); ++r) {
      QStringList row;
      for (int c = 0; c < rs->ColumnCount(); ++c) row << rs->Text(r, c);
      rows << row;
    }
    return rows;
  }

  int classNo_ = 0;
  int studentNo_ = 0;
};

}  // namespace kv::test
