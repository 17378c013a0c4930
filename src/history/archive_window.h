#pragma once

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

#include "ui/app_context.h"

namespace kv {

// 考试档案: the archived exams with their counts; saves the current exam under a name and date,
// loads, renames and deletes archives. Every destructive action asks first, 否 by default. A
// self-contained page: it needs only the application context.
class ArchiveWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ArchiveWindow(AppContext& ctx, QWidget* parent = nullptr);
  ~ArchiveWindow() override;

  // Re-reads the list and the current exam's name and date.
  void Refresh();

 private:
  QString SelectedName() const;
  void OnSave();
  void OnLoad();
  void OnRename();
  void OnDelete();
  void UpdateButtons();

  AppContext& ctx_;
  int listener_ = 0;
  QLabel* currentLabel_;       // "本次考试：name（date）"
  QLineEdit* nameEdit_;        // the name to save under
  QDateEdit* dateEdit_;        // the exam's date
  QPushButton* saveButton_;    // "存档本次考试"
  QTableWidget* grid_;         // the archives
  QPushButton* loadButton_;    // "调入"
  QLineEdit* newNameEdit_;     // the new name of the selected archive
  QPushButton* renameButton_;  // "改名"
  QPushButton* deleteButton_;  // "删除"
  QPushButton* closeButton_;   // "关闭"
};

}  // namespace kv
