#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "masterdata/class_editor.h"
#include "masterdata/entry_window.h"

namespace kv {

// ClassWindow "班级信息编辑" (class information): finds and edits Bjxxb with one teacher box per
// subject, and validates the head counts against the score rows.
class ClassWindow : public EntryWindow {
  Q_OBJECT
 public:
  explicit ClassWindow(AppContext& ctx, QWidget* parent = nullptr);

  // Widths in twips of the edit frame and of the window for a number of subjects.
  static int FrameWidthTwips(int subjectCount);
  static int WindowWidthTwips(int subjectCount);

  // Edit boxes: 学校, 班级, 学生基数, 参评人数, 参考人数, a subject name (its teacher), 班主任.

  // "验证人数逻辑关系": checks the head counts against the score rows.
  void OnValidate();

 private:
  ClassInput Input() const;
  void ListAll() override;
  void OnFind();
  void OnAdd() override;
  void OnModify() override;
  void OnDelete() override;
  void ExportGridToExcel();
  void OnSurplus();
  void OnImport();
  void Reopen() override;

  QGroupBox* findGroup_;        // "查 找"
  QLabel* schoolLabel_;         // "学 校："
  QComboBox* schoolBox_;        // schools
  QLabel* classLabel_;          // "班 级："
  QComboBox* classBox_;         // classes of the chosen school, filled on focus
  QPushButton* findButton_;     // "查 找"
  QGroupBox* navigationGroup_;  // "定 位": 第一条 上一条 下一条 最后一条
  QGroupBox* editGroup_;        // "编 辑 操 作": 新增 添加 删除 修改
  QGroupBox* recordGroup_;  // "编辑当前记录：", the fixed boxes and one teacher box per subject
  QPushButton* validateButton_;       // "验证人数逻辑关系"
  QPushButton* exportButton_;         // "结果导出到Excel中"
  QPushButton* removeSurplusButton_;  // "删除多余参考名单"
  QPushButton* importButton_;         // "从Excel导入"
  QPushButton* exitButton_;           // "退出"
};

}  // namespace kv
