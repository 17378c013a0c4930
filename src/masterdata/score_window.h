#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QWidget>

#include "masterdata/record_navigation.h"
#include "masterdata/score_editor.h"
#include "ui/app_context.h"
#include "ui/data_grid.h"

namespace kv {

// Form10 "分数录入" (score entry): finds, sorts and edits Fszb with one score box per subject and
// a computed 总分.
class Form10 : public QWidget {
  Q_OBJECT
 public:
  explicit Form10(AppContext& ctx, QWidget* parent = nullptr);

  // Widths in twips of the edit frame and of the window for a number of subjects.
  static int FrameWidthTwips(int kmCount);
  static int WindowWidthTwips(int kmCount);

  // The edit box of a column: 学校, 班级, 考号, 姓名 or a subject name.
  QLineEdit* Box(const QString& name) const { return boxes_.value(name); }
  const RowSetPtr& rows() const { return rs_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowCurrentStudent();
  void ClearBoxes();
  void FitGridColumns();
  ScoreInput Input() const;
  void OnFindByNumber();
  void OnFind();
  void OnNavigate(NavButton button);
  void OnNew();
  void OnAdd();
  void OnModify();
  void OnDelete();
  void OnClassWindow();
  void OnImport();

  AppContext& ctx_;
  QStringList subjects_;
  RowSetPtr rs_;  // the rows the edit and navigation buttons act on
  QMap<QString, QLineEdit*> boxes_;

  QGroupBox* Frame1;       // "按学号查询"
  QComboBox* Combo4;       // exam number, prompt "输入学号"
  QPushButton* Command2;   // "查 找" by exam number
  QGroupBox* Frame2;       // "按条件查询"
  QLabel* Label1;          // "学 校："
  QComboBox* Combo1;       // schools
  QLabel* Label2;          // "班 级："
  QComboBox* Combo2;       // classes, filled on focus
  QLabel* Label3;          // "姓 名："
  QComboBox* Combo3;       // names, filled on focus
  QLabel* Label8;          // "排序："
  QComboBox* Combo5;       // "默认", "按总分升序", "按总分降序"
  QPushButton* Command1;   // "查 找" by condition
  QGroupBox* Frame3;       // "编 辑": the fixed boxes and one score box per subject
  QGroupBox* Frame4;       // edit buttons
  QPushButton* Command10;  // "新增"
  QPushButton* Command3;   // "添加"
  QPushButton* Command4;   // "删除"
  QPushButton* Command5;   // "修改"
  QGroupBox* Frame5;       // navigation
  QPushButton* Command6;   // "第一条"
  QPushButton* Command7;   // "上一条"
  QPushButton* Command8;   // "下一条"
  QPushButton* Command9;   // "最后一条"
  DataGrid* DataGrid1;
  QPushButton* Command13;  // "打开班级信息录入窗口验证人数逻辑关系"
  QPushButton* Command11;  // "从Excel导入"
  QPushButton* Command12;  // "退 出"
};

}  // namespace kv
