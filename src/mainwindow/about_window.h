#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "ui/app_context.h"

class QFrame;

namespace kv {

// The about box: title, version, contact lines and "确定" (Enter and Esc close it).
class AboutWindow : public QDialog {
  Q_OBJECT
 public:
  explicit AboutWindow(AppContext& ctx, QWidget* parent = nullptr);

 private:
  QLabel* iconPicture_;    // the program's picture
  QLabel* titleLabel_;     // "应用程序标题：Kevomar V4.0"
  QLabel* versionLabel_;   // "版本：V4.0"
  QLabel* contactLabel_;   // "使用中如有什么问题："
  QLabel* makerLabel_;     // the maker's credit
  QLabel* mailLabel_;      // the maker's contact
  QFrame* separatorLine_;  // separator
  QPushButton* okButton_;  // "确定"
};

}  // namespace kv
