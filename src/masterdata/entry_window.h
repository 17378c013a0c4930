#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <vector>

#include "masterdata/record_navigation.h"
#include "ui/app_context.h"
#include "ui/data_grid.h"

namespace kv {

// What the class and score windows share: a listing of one table in the grid, one edit box per
// column of its current row, the four navigation buttons, 新增/添加/删除/修改, and re-reading
// when the store changes under the window. The derived window lays out the controls and assigns
// the button and grid members before calling ConnectCommon().
class EntryWindow : public QWidget {
  Q_OBJECT
 public:
  explicit EntryWindow(AppContext& ctx, QWidget* parent = nullptr);
  ~EntryWindow() override;

  // The edit box of a column (see the derived window for the names).
  QLineEdit* Box(const QString& name) const { return boxes_.value(name); }
  const RowSetPtr& rows() const { return rs_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  // A box named `name` showing `column` of the current row.
  QLineEdit* AddBox(QWidget* frame, const QString& name, const QString& column, QRect r);
  // Connects the grid and the navigation and edit buttons, and listens for store changes.
  void ConnectCommon();
  // Fills `combo` with "全部" and `items()` each time it gets the focus from elsewhere.
  void FillOnFocus(QComboBox* combo, std::function<QStringList()> items);
  static void Refill(QComboBox* combo, const QStringList& items);

  // Shows `rs` in the grid with a caption that counts its rows (`before` N `after`, kept true
  // after every change), and its current row in the boxes.
  void ShowRows(const RowSetPtr& rs, const QString& before, const QString& after);
  // The current row in the boxes; without rows the boxes keep what they hold.
  void ShowCurrent();
  void ClearBoxes();
  void FitGridColumns();

  // Runs an edit of the current row. A row changed under the window is refused with the
  // store's words and shown as it now is; any other store error abandons the edit.
  bool Edit(const std::function<void()>& edit);
  // Tells the other open windows that rows they may show were replaced.
  void NotifyOthers() { ctx_.session.NotifyStoreChanged(storeListener_); }
  // After a delete: the row that became current, or empty boxes with 修改 and 删除 disabled.
  void AfterDelete();

  virtual void OnAdd() = 0;
  virtual void OnModify() = 0;
  virtual void OnDelete() = 0;
  // The window's listing as it opens (also after the store changed under it).
  virtual void ListAll() = 0;
  // A fresh window of the same kind in place of this one.
  virtual void Reopen() = 0;

  // Closes this window and shows `next` in its place.
  void SwitchTo(QWidget* next) { ctx_.navigator.Replace(this, next); }
  // Reads the committed subjects into subjects_.
  void LoadSubjectNames();
  void CentreOnScreen();

  AppContext& ctx_;
  QStringList subjects_;
  RowSetPtr rs_;  // the rows the edit and navigation buttons act on
  QMap<QString, QLineEdit*> boxes_;
  QMap<QString, QString> boxColumns_;  // box name -> column shown

  DataGrid* grid_ = nullptr;
  QPushButton* newButton_ = nullptr;       // "新增"
  QPushButton* addButton_ = nullptr;       // "添加"
  QPushButton* deleteButton_ = nullptr;    // "删除"
  QPushButton* modifyButton_ = nullptr;    // "修改"
  QPushButton* firstButton_ = nullptr;     // "第一条"
  QPushButton* previousButton_ = nullptr;  // "上一条"
  QPushButton* nextButton_ = nullptr;      // "下一条"
  QPushButton* lastButton_ = nullptr;      // "最后一条"

 private:
  void OnNavigate(NavButton button);
  void OnNew();
  // After a restore, reset, import, ...: the listing again, or a fresh window when the subjects
  // (and so the boxes) changed.
  void Reread();

  std::vector<std::pair<QComboBox*, std::function<QStringList()>>> focusFills_;
  int storeListener_ = 0;
};

}  // namespace kv
