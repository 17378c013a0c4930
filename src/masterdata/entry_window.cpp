/*
 * Holds the parts the class and score windows share: a listing in the grid, edit boxes mapped to
 * columns, navigation, 新增/添加/删除/修改 and store-change handling. The derived window builds the
 * controls, fills boxes_ through AddBox, and calls ConnectCommon. After that, grid moves and
 * navigation copy the current row into the boxes through ShowCurrent. Edit turns store errors into
 * messages. A change to the store from elsewhere triggers Reread, which lists again or reopens the
 * window.
 */
#include "masterdata/entry_window.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QScreen>

#include "store/row_set.h"
#include "ui/guard.h"
#include "ui/qt_controls.h"

namespace kv {

EntryWindow::EntryWindow(AppContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(ctx) {
  // The window is deleted when it closes, and its destructor then removes the store listener.
  setAttribute(Qt::WA_DeleteOnClose);
}

EntryWindow::~EntryWindow() {
  // 0 means ConnectCommon never registered a listener.
  if (storeListener_) ctx_.session.RemoveStoreChangedListener(storeListener_);
}

QLineEdit* EntryWindow::AddBox(QWidget* frame, const QString& name, const QString& column,
                               QRect r) {
  auto* box = new QLineEdit(frame);
  box->setObjectName(name);
  box->setGeometry(r);
  // boxes_ and boxColumns_ share the same key, and ShowCurrent pairs them through it.
  boxes_.insert(name, box);
  boxColumns_.insert(name, column);
  return box;
}

void EntryWindow::ConnectCommon() {
  connect(firstButton_, &QPushButton::clicked, this, [this] { OnNavigate(NavButton::First); });
  connect(previousButton_, &QPushButton::clicked, this,
          [this] { OnNavigate(NavButton::Previous); });
  connect(nextButton_, &QPushButton::clicked, this, [this] { OnNavigate(NavButton::Next); });
  connect(lastButton_, &QPushButton::clicked, this, [this] { OnNavigate(NavButton::Last); });
  connect(newButton_, &QPushButton::clicked, this, &EntryWindow::OnNew);
  connect(addButton_, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(deleteButton_, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(modifyButton_, &QPushButton::clicked, this, [this] { OnModify(); });
  connect(grid_, &DataGrid::RowColChange, this, &EntryWindow::ShowCurrent);
  storeListener_ = ctx_.session.AddStoreChangedListener([this] { Reread(); });
}

void EntryWindow::FillOnFocus(QComboBox* combo, std::function<QStringList()> items) {
  combo->installEventFilter(this);
  focusFills_.emplace_back(combo, std::move(items));
}

void EntryWindow::Refill(QComboBox* combo, const QStringList& items) {
  combo->clear();
  combo->addItem(QStringLiteral("全部"));
  combo->addItems(items);
}

bool EntryWindow::eventFilter(QObject* watched, QEvent* event) {
  // Coming back from the combo's own list is not a new visit: the choice made there stays.
  if (event->type() == QEvent::FocusIn &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    for (const auto& [combo, items] : focusFills_) {
      // items() is evaluated before Refill clears anything, so a store error leaves the combo's
      // earlier items in place.
      if (combo == watched) Guarded(ctx_.prompter, [&] { Refill(combo, items()); });
    }
  }
  return QWidget::eventFilter(watched, event);
}

void EntryWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The grid keeps its height and follows the window's width, less 300 twips.
  grid_->resize(width() - Tw(300), grid_->height());
}

void EntryWindow::ShowRows(const RowSetPtr& rs, const QString& before, const QString& after) {
  rs_ = rs;
  grid_->Bind(rs_);
  grid_->SetCountCaption(before, after);
  FitGridColumns();
  ShowCurrent();
}

void EntryWindow::ShowCurrent() {
  if (!rs_ || rs_->RecordCount() == 0) return;
  for (auto it = boxes_.begin(); it != boxes_.end(); ++it) {
    // Each box shows its own column of the current row, so the boxes and the grid row agree after
    // every move.
    it.value()->setText(DisplayText(rs_->Value(boxColumns_.value(it.key()))));
  }
  // This only turns the buttons on. AfterDelete is what turns them off.
  if (rs_->HasCurrent()) {
    deleteButton_->setEnabled(true);
    modifyButton_->setEnabled(true);
  }
}

void EntryWindow::ClearBoxes() {
  for (QLineEdit* box : boxes_) box->clear();
}

void EntryWindow::FitGridColumns() {
  const RowSetPtr& shown = grid_->rowSet();
  if (shown && shown->RecordCount() > 0) grid_->FitColumns();
  grid_->resize(width() - Tw(300), grid_->height());
}

bool EntryWindow::Edit(const std::function<void()>& edit) {
  try {
    edit();
    return true;
  } catch (const StaleRowError& e) {
    ctx_.prompter.Warn(e.text(), QStringLiteral("提示！"));
    FitGridColumns();
    if (rs_ && rs_->HasCurrent()) {
      ShowCurrent();
    } else {
      // The row is gone, so the window is handled as after a delete.
      AfterDelete();
    }
    return false;
  } catch (const StoreError& e) {
    ctx_.prompter.Critical(e.text(), kStoreErrorTitle);
    return false;
  }
}

void EntryWindow::AfterDelete() {
  FitGridColumns();
  if (rs_ && rs_->HasCurrent()) {
    ShowCurrent();
    return;
  }
  // Nothing left to show: 修改 must not write the empty boxes over some other row.
  ClearBoxes();
  deleteButton_->setEnabled(false);
  modifyButton_->setEnabled(false);
}

void EntryWindow::LoadSubjectNames() {
  Guarded(ctx_.prompter, [this] {
    ctx_.session.LoadSubjects();
    subjects_ = ctx_.session.subjectNames();
  });
}

void EntryWindow::CentreOnScreen() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void EntryWindow::Reread() {
  // The boxes are built from the subjects, so a changed subject list needs a new window. If
  // reading the subjects fails, only the listing is refreshed.
  if (Guarded(ctx_.prompter, [this] { ctx_.session.LoadSubjects(); }) &&
      ctx_.session.subjectNames() != subjects_) {
    Reopen();
    return;
  }
  ListAll();
}

void EntryWindow::OnNavigate(NavButton button) {
  if (!rs_) return;
  const NavEffect e = Navigate(*rs_, button);
  // The order must match the indexes 0 to 3 of NavEffect's enable and disable flags.
  QPushButton* buttons[] = {firstButton_, previousButton_, nextButton_, lastButton_};
  for (int i = 0; i < 4; ++i) {
    if (e.enable[i]) buttons[i]->setEnabled(true);
    if (e.disable[i]) buttons[i]->setEnabled(false);
  }
  ShowCurrent();
}

void EntryWindow::OnNew() {
  // 新增 only prepares empty boxes. Nothing is written until 添加.
  ClearBoxes();
  addButton_->setEnabled(true);
}

}  // namespace kv
