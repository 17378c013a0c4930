#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "masterdata/subject_list.h"
#include "ui/app_context.h"
#include "ui/data_grid.h"

namespace kv {

// SubjectWindow "科目设置" (subject setup): edits the working copy Kmszb0 and commits it to Kmszb.
// Its modality is the opener's choice.
class SubjectWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SubjectWindow(AppContext& ctx, QWidget* parent = nullptr);

  // True when a row of the working list has the name in the name box (the add's duplicate check).
  bool NameIsListed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ShowCurrentSubject();
  SubjectInput Input() const;
  void OnAdd();
  void OnModify();
  void OnDelete();
  void OnReset();
  void OnConfirm();
  void OnImport();

  AppContext& ctx_;
  SubjectWorkingCopy list_;

  QGroupBox* subjectGroup_;          // upper left: name, full mark and the edit buttons
  QLabel* nameLabel_;                // "科目名称："
  QLineEdit* nameEdit_;              // subject name, 2 characters
  QLabel* fullMarkLabel_;            // "满分分数："
  QLineEdit* fullMarkEdit_;          // full mark, 3 digits
  QPushButton* addButton_;           // "添加"
  QPushButton* modifyButton_;        // "修改"
  QPushButton* deleteButton_;        // "删除"
  QPushButton* clearButton_;         // "重输"
  QGroupBox* factorGroup_;           // "等级系数设置"
  QLabel* excellentLabel_;           // "优秀＝科目满分×　　　 ％"
  QLineEdit* excellentPercentEdit_;  // excellence factor, percent
  QLabel* passLabel_;                // "及格＝科目满分×　　　 ％"
  QLineEdit* passPercentEdit_;       // pass factor, percent
  QGroupBox* listGroup_;             // right: the working list
  DataGrid* grid_;
  QPushButton* importButton_;   // "从Excel中导入"
  QPushButton* confirmButton_;  // "确 定"
  QPushButton* cancelButton_;   // "取 消"
};

}  // namespace kv
