#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "ui/app_context.h"

namespace kv {

// Form4 "Excel数据导入": reads one worksheet of a workbook into Kmszb, Bjxxb or Fszb (the logic is
// excel/import.h) and, after a successful import, tells the navigator which table it filled.
class Form4 : public QWidget {
  Q_OBJECT
 public:
  // `table`: "Kmszb", "Bjxxb" or "Fszb"; `transferTitle`: the table's Chinese title, the stem of
  // the file name the open dialog offers.
  Form4(AppContext& ctx, const QString& table, const QString& transferTitle,
        QWidget* parent = nullptr);

  const QString& table() const { return table_; }
  const QString& workbookPath() const { return workbookPath_; }

 private:
  void OnBrowse();
  void OnImport();

  AppContext& ctx_;
  QString table_;
  QString transferTitle_;
  QString workbookPath_;

  QLabel* Label1;              // "Excel工作簿："
  QLineEdit* Text1;            // shows the chosen path
  QPushButton* Command1;       // "浏　览"
  QLabel* Label2;              // "工作表："
  QListWidget* List1;          // the workbook's sheets; double click imports
  QCheckBox* Check1;           // blank scores as absent (scores only), off by default
  QPushButton* Command2;       // "导  入"
  QPushButton* Command3;       // "退　出"
  QProgressBar* ProgressBar1;  // rows read, hidden until an import starts
};

}  // namespace kv
