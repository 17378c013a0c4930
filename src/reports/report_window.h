#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include "ui/app_context.h"

namespace kv {

// 生成报告: the report kinds, the schools (all or some) and the folder; writes the PDF files on a
// worker thread behind a progress window with 取消, then says how many were written and offers
// the folder. It only reads the store.
class ReportWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ReportWindow(AppContext& ctx, QWidget* parent = nullptr);

  // Runs what 生成报告 runs; the number of files written (0 after a refusal or failure).
  int Generate();

 private:
  void FillSchools();
  void ChooseFolder();

  AppContext& ctx_;
  QCheckBox* areaCheck_;
  QCheckBox* schoolCheck_;
  QCheckBox* classCheck_;
  QCheckBox* teacherCheck_;
  QCheckBox* cardsCheck_;
  QCheckBox* hideRanksCheck_;   // 不显示名次: the cards print 等级 instead of ranks
  QCheckBox* allSchoolsCheck_;  // 全部学校
  QListWidget* schoolList_;     // each school, checkable when not all are chosen
  QLineEdit* folderEdit_;
  QPushButton* browseButton_;
  QCheckBox* replaceCheck_;  // 覆盖已有的文件
  QPushButton* generateButton_;
  QPushButton* openFolderButton_;
  QPushButton* closeButton_;
  QLabel* statusLabel_;
};

}  // namespace kv
