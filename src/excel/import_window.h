#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <atomic>

#include "excel/import.h"
#include "ui/app_context.h"

namespace kv {

// ImportWindow "Excel数据导入": reads one worksheet of a workbook into Kmszb, Bjxxb or Fszb (the
// logic is excel/import.h) and, after a successful import, tells the navigator which table it
// filled.
class ImportWindow : public QWidget {
  Q_OBJECT
 public:
  // `table`: "Kmszb", "Bjxxb" or "Fszb"; `transferTitle`: the table's Chinese title, the stem of
  // the file name the open dialog offers.
  ImportWindow(AppContext& ctx, const QString& table, const QString& transferTitle,
               QWidget* parent = nullptr);

  const QString& table() const { return table_; }
  const QString& workbookPath() const { return workbookPath_; }

 protected:
  // Refused while an import runs: its worker still reports to this window.
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnBrowse();
  void OnImport();
  // Runs the import on a worker thread with its own store connection; the questions still come
  // through the window's prompter, and 取消 stops it with the table as it was.
  ImportResult RunImport(const QString& sheet);
  // The controls while an import runs, and back.
  void SetRunning(bool on);

  AppContext& ctx_;
  QString table_;
  QString transferTitle_;
  QString workbookPath_;
  std::atomic<bool> cancel_{false};
  bool running_ = false;

  QLabel* Label1;              // "Excel工作簿："
  QLineEdit* Text1;            // shows the chosen path
  QPushButton* Command1;       // "浏　览"
  QLabel* Label2;              // "工作表："
  QListWidget* List1;          // the workbook's sheets; double click imports
  QCheckBox* Check1;           // blank scores as absent (scores only), off by default
  QPushButton* Command2;       // "导  入"
  QPushButton* Command3;       // "退　出"
  QPushButton* Command4;       // "取　消": in Command3's place while an import runs
  QProgressBar* ProgressBar1;  // rows read, hidden until an import starts
};

}  // namespace kv
