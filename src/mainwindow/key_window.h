#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "ui/app_context.h"

namespace kv {

// Gives the open store a key of the bureau's own, typed twice ("更改数据库密钥").
class KeyWindow : public QWidget {
  Q_OBJECT
 public:
  explicit KeyWindow(AppContext& ctx, QWidget* parent = nullptr);

 private:
  void OnCommand1();

  AppContext& ctx_;
  QLabel* Label1;         // "新密钥："
  QLineEdit* Text1;       // new key
  QLabel* Label2;         // "确　认："
  QLineEdit* Text2;       // new key again
  QPushButton* Command1;  // "确　定"
  QPushButton* Command2;  // "取　消"
};

}  // namespace kv
