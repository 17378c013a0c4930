#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QWidget>

#include "masterdata/class_editor.h"
#include "masterdata/record_navigation.h"
#include "ui/app_context.h"
#include "ui/data_grid.h"

namespace kv {

// Form3 "班级信息编辑" (class information): finds and edits Bjxxb with one teacher box per
// subject, and validates the head counts against the score rows.
class Form3 : public QWidget {
  Q_OBJECT
 public:
  explicit Form3(AppContext& ctx, QWidget* parent = nullptr);

  // Widths in twips of the edit frame and of the window for a number of subjects.
  static int FrameWidthTwips(int kmCount);
  static int WindowWidthTwips(int kmCount);

  // The edit box of a column: 学校, 班级, 学生基数, 参评人数, 参考人数, a subject name, 班主任.
  QLineEdit* Box(const QString& name) const { return boxes_.value(name); }
  const RowSetPtr& rows() const { return rs_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowCurrentClass();
  void ClearClassBoxes();
  void FitGridColumns();
  ClassInput Input() const;
  void FillClassList();
  void OnFind();
  void OnNavigate(NavButton button);
  void OnNew();
  void OnAdd();
  void OnModify();
  void OnDelete();
  void OnValidate();
  void ExportGridToExcel();
  void OnSurplus();
  void OnImport();
  void Reopen();

  AppContext& ctx_;
  QStringList subjects_;
  RowSetPtr rs_;  // the rows the edit and navigation buttons act on
  QMap<QString, QLineEdit*> boxes_;

  QGroupBox* Frame2;       // "查 找"
  QLabel* Label1;          // "学 校："
  QComboBox* Combo1;       // schools
  QLabel* Label2;          // "班 级："
  QComboBox* Combo2;       // classes of the chosen school, filled on focus
  QPushButton* Command1;   // "查 找"
  QGroupBox* Frame3;       // "定 位"
  QPushButton* Command6;   // "第一条"
  QPushButton* Command7;   // "上一条"
  QPushButton* Command8;   // "下一条"
  QPushButton* Command9;   // "最后一条"
  QGroupBox* Frame4;       // "编 辑 操 作"
  QPushButton* Command10;  // "新增"
  QPushButton* Command3;   // "添加"
  QPushButton* Command4;   // "删除"
  QPushButton* Command5;   // "修改"
  QGroupBox* Frame1;  // "编辑当前记录：", the fixed boxes and one teacher box per subject
  DataGrid* DataGrid1;
  QPushButton* Command12;  // "验证人数逻辑关系"
  QPushButton* Command13;  // "结果导出到Excel中"
  QPushButton* Command14;  // "删除多余参考名单"
  QPushButton* Command2;   // "从Excel导入"
  QPushButton* Command11;  // "退出"
};

}  // namespace kv
