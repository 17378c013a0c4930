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
  void OnOk();

  AppContext& ctx_;
  QLabel* newKeyLabel_;        // "新密钥："
  QLineEdit* newKeyEdit_;      // new key
  QLabel* confirmLabel_;       // "确　认："
  QLineEdit* confirmKeyEdit_;  // new key again
  QPushButton* okButton_;      // "确　定"
  QPushButton* cancelButton_;  // "取　消"
};

}  // namespace kv
