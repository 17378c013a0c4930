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

  QGroupBox* numberGroup_;           // "按学号查询"
  QComboBox* numberBox_;             // exam number, prompt "输入学号"
  QPushButton* findByNumberButton_;  // "查 找" by exam number
  QGroupBox* conditionGroup_;        // "按条件查询"
  QLabel* schoolLabel_;              // "学 校："
  QComboBox* schoolBox_;             // schools
  QLabel* classLabel_;               // "班 级："
  QComboBox* classBox_;              // classes, filled on focus
  QLabel* nameLabel_;                // "姓 名："
  QComboBox* nameBox_;               // names, filled on focus
  QLabel* sortLabel_;                // "排序："
  QComboBox* sortBox_;               // "默认", "按总分升序", "按总分降序"
  QPushButton* findButton_;          // "查 找" by condition
  QGroupBox* recordGroup_;           // "编 辑": the fixed boxes and one score box per subject
  QGroupBox* editGroup_;             // edit buttons: 新增 添加 删除 修改
  QGroupBox* navigationGroup_;       // navigation: 第一条 上一条 下一条 最后一条
  QPushButton* classWindowButton_;   // "打开班级信息录入窗口验证人数逻辑关系"
  QPushButton* importButton_;        // "从Excel导入"
  QPushButton* exitButton_;          // "退 出"
};

}  // namespace kv
