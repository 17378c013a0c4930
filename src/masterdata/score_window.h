#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "masterdata/entry_window.h"
#include "masterdata/score_editor.h"

namespace kv {

// ScoreWindow "分数录入" (score entry): finds, sorts and edits Fszb with one score box per subject
// and a computed 总分.
class ScoreWindow : public EntryWindow {
  Q_OBJECT
 public:
  explicit ScoreWindow(AppContext& ctx, QWidget* parent = nullptr);

  // Widths in twips of the edit frame and of the window for a number of subjects.
  static int FrameWidthTwips(int subjectCount);
  static int WindowWidthTwips(int subjectCount);

  // Edit boxes: 学校, 班级, 考号, 姓名 and one per subject name.

 private:
  ScoreInput Input() const;
  void ListAll() override;
  void OnFindByNumber();
  void OnFind();
  void OnAdd() override;
  void OnModify() override;
  void OnDelete() override;
  void Reopen() override;
  void OnClassWindow();
  void OnImport();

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
  QGroupBox* Frame4;       // edit buttons: 新增 添加 删除 修改
  QGroupBox* Frame5;       // navigation: 第一条 上一条 下一条 最后一条
  QPushButton* Command13;  // "打开班级信息录入窗口验证人数逻辑关系"
  QPushButton* Command11;  // "从Excel导入"
  QPushButton* Command12;  // "退 出"
};

}  // namespace kv
