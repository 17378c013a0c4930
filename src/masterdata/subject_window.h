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

  // True when a row of the working list is named as Text1 (the add's duplicate check).
  bool checkKm();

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

  QGroupBox* Frame3;      // upper left: name, full mark and the edit buttons
  QLabel* Label2;         // "科目名称："
  QLineEdit* Text1;       // subject name, 2 characters
  QLabel* Label3;         // "满分分数："
  QLineEdit* Text2;       // full mark, 3 digits
  QPushButton* Command1;  // "添加"
  QPushButton* Command6;  // "修改"
  QPushButton* Command2;  // "删除"
  QPushButton* Command4;  // "重输"
  QGroupBox* Frame1;      // "等级系数设置"
  QLabel* Label4;         // "优秀＝科目满分×　　　 ％"
  QLineEdit* Text3;       // excellence factor, percent
  QLabel* Label5;         // "及格＝科目满分×　　　 ％"
  QLineEdit* Text4;       // pass factor, percent
  QGroupBox* Frame2;      // right: the working list
  DataGrid* DataGrid1;
  QPushButton* Command7;  // "从Excel中导入"
  QPushButton* Command3;  // "确 定"
  QPushButton* Command5;  // "取 消"
};

}  // namespace kv
