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
  QLabel* picIcon;     // the program's picture
  QLabel* lblTitle;    // "应用程序标题：Kevomar V4.0"
  QLabel* lblVersion;  // "版本：V4.0"
  QLabel* lblContact;  // "使用中如有什么问题请与本人联系："
  QLabel* lblMaker;    // the maker's credit
  QLabel* lblMail;     // the maker's contact
  QFrame* Line1;       // separator
  QPushButton* cmdOK;  // "确定"
};

}  // namespace kv
