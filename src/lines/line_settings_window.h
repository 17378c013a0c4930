#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>

#include "ui/app_context.h"

namespace kv {

// LineSettingsWindow "上线设置": up to three score lines, each named and set by 分数, 比例 or 人数,
// and the rank cut-offs of the 名次段 table. 保存 checks them as the command line does (the same
// messages) and keeps the window open on a refusal, with nothing stored.
class LineSettingsWindow : public QWidget {
  Q_OBJECT
 public:
  explicit LineSettingsWindow(AppContext& ctx, QWidget* parent = nullptr);

 private:
  void Load();
  void SaveClicked();

  AppContext& ctx_;
  std::array<QLineEdit*, 3> nameEdits_;    // 档次名称
  std::array<QComboBox*, 3> methodBoxes_;  // 分数, 比例, 人数
  std::array<QLineEdit*, 3> valueEdits_;   // the score, share or count; empty: no such line
  QLineEdit* cutoffsEdit_;                 // 名次段, e.g. "50 100 200 500"
  QLabel* hintLabel_;
  QPushButton* saveButton_;   // 保　存
  QPushButton* closeButton_;  // 关　闭
};

}  // namespace kv
