/*
 * Builds the exam archive page. It has a label and inputs for the current exam's name and date, a
 * table of archives, and buttons that save, load, rename and delete through the archive functions
 * on the session's store. Each action runs inside Guarded with the context's prompter and
 * refreshes the table once it succeeds. The page also refreshes whenever the session reports a
 * store change, through a listener registered in the constructor and removed in the destructor.
 * The selection is kept by archive name, read from column 0, and survives a refresh while that
 * name is still listed.
 */
#include "history/archive_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "history/exam_archive.h"
#include "ui/guard.h"

namespace kv {
namespace {

// Sets the Qt object name and returns the same pointer, so a widget can be created, named and
// stored in one expression.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

const QString kTitle = QStringLiteral("考试档案");

}  // namespace

ArchiveWindow::ArchiveWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
  setObjectName(QStringLiteral("ArchiveWindow"));
  setWindowTitle(kTitle);

  currentLabel_ = Named(new QLabel(this), "currentLabel");
  nameEdit_ = Named(new QLineEdit(this), "nameEdit");
  // The same limit of 30 that ExamNameProblem applies to exam names.
  nameEdit_->setMaxLength(30);
  nameEdit_->setPlaceholderText(QStringLiteral("如：2026年秋期中联考"));
  dateEdit_ = Named(new QDateEdit(this), "dateEdit");
  dateEdit_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  dateEdit_->setCalendarPopup(true);
  saveButton_ = Named(new QPushButton(QStringLiteral("存档本次考试"), this), "saveButton");

  // Seven columns, in the order Refresh fills them.
  grid_ = Named(new QTableWidget(0, 7, this), "grid");
  grid_->setHorizontalHeaderLabels({QStringLiteral("考试名称"), QStringLiteral("考试日期"),
                                    QStringLiteral("学校数"), QStringLiteral("班级数"),
                                    QStringLiteral("学生数"), QStringLiteral("科目数"),
                                    QStringLiteral("存档时间")});
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // One whole row at a time and read-only, because SelectedName reads a single chosen row.
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  grid_->horizontalHeader()->setStretchLastSection(true);

  loadButton_ = Named(new QPushButton(QStringLiteral("调入"), this), "loadButton");
  newNameEdit_ = Named(new QLineEdit(this), "newNameEdit");
  newNameEdit_->setMaxLength(30);
  newNameEdit_->setPlaceholderText(QStringLiteral("新名称"));
  renameButton_ = Named(new QPushButton(QStringLiteral("改名"), this), "renameButton");
  deleteButton_ = Named(new QPushButton(QStringLiteral("删除"), this), "deleteButton");
  closeButton_ = Named(new QPushButton(QStringLiteral("关闭"), this), "closeButton");

  auto* top = new QGridLayout;
  top->addWidget(currentLabel_, 0, 0, 1, 4);
  top->addWidget(new QLabel(QStringLiteral("考试名称："), this), 1, 0);
  top->addWidget(nameEdit_, 1, 1);
  top->addWidget(new QLabel(QStringLiteral("考试日期："), this), 1, 2);
  top->addWidget(dateEdit_, 1, 3);
  top->addWidget(saveButton_, 1, 4);
  auto* actions = new QHBoxLayout;
  actions->addWidget(loadButton_);
  actions->addSpacing(16);
  actions->addWidget(newNameEdit_);
  actions->addWidget(renameButton_);
  actions->addSpacing(16);
  actions->addWidget(deleteButton_);
  actions->addStretch();
  actions->addWidget(closeButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(grid_, 1);
  layout->addLayout(actions);

  connect(saveButton_, &QPushButton::clicked, this, &ArchiveWindow::OnSave);
  connect(loadButton_, &QPushButton::clicked, this, &ArchiveWindow::OnLoad);
  connect(renameButton_, &QPushButton::clicked, this, &ArchiveWindow::OnRename);
  connect(deleteButton_, &QPushButton::clicked, this, &ArchiveWindow::OnDelete);
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
  connect(grid_, &QTableWidget::itemSelectionChanged, this, &ArchiveWindow::UpdateButtons);
  // The handle is kept so that the destructor can remove this listener, whose lambda captures
  // this.
  listener_ = ctx_.session.AddStoreChangedListener([this] { Refresh(); });
  resize(760, 420);
  Refresh();
  // Until the current exam is named, suggest nothing but today's date.
  const ExamTitle title = CurrentExamTitle(ctx_.session.store());
  if (title.name != kDefaultExamName) nameEdit_->setText(title.name);
  // The date is set even for the default name. CurrentExamTitle gives today when no valid date is
  // stored.
  dateEdit_->setDate(title.date);
}

ArchiveWindow::~ArchiveWindow() { ctx_.session.RemoveStoreChangedListener(listener_); }

void ArchiveWindow::Refresh() {
  Guarded(ctx_.prompter, [&] {
    Store& store = ctx_.session.store();
    const ExamTitle title = CurrentExamTitle(store);
    currentLabel_->setText(
        QStringLiteral("本次考试：%1（%2）").arg(title.name, title.date.toString(Qt::ISODate)));
    // The selection is read before setRowCount and setItem replace the items, then restored by
    // matching names.
    const QString selected = SelectedName();
    const std::vector<ArchivedExam> list = ListArchives(store);
    grid_->setRowCount(int(list.size()));
    for (int r = 0; r < int(list.size()); ++r) {
      const ArchivedExam& e = list[size_t(r)];
      const QStringList cells{e.name,
                              e.date,
                              QString::number(e.schools),
                              QString::number(e.classes),
                              QString::number(e.students),
                              QString::number(e.subjects),
                              e.savedAt};
      for (int c = 0; c < cells.size(); ++c) grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
      if (e.name == selected) grid_->selectRow(r);
    }
  });
  // Runs outside Guarded, so the buttons follow the selection even when reading the list failed.
  UpdateButtons();
}

QString ArchiveWindow::SelectedName() const {
  const QList<QTableWidgetItem*> items = grid_->selectedItems();
  if (items.isEmpty()) return {};
  // Whichever cell of the row is selected, the name comes from column 0.
  const QTableWidgetItem* name = grid_->item(items.first()->row(), 0);
  return name ? name->text() : QString();
}

void ArchiveWindow::UpdateButtons() {
  const bool chosen = !SelectedName().isEmpty();
  loadButton_->setEnabled(chosen);
  renameButton_->setEnabled(chosen);
  deleteButton_->setEnabled(chosen);
}

void ArchiveWindow::OnSave() {
  // Trimmed here, so that surrounding spaces typed by the user never reach the name check, which
  // refuses them.
  const QString name = nameEdit_->text().trimmed();
  bool saved = false;
  Guarded(ctx_.prompter, [&] {
    saved = SaveArchiveAsking(ctx_.session.store(), ctx_.prompter, name, dateEdit_->date());
  });
  // saved stays false when the user declines to replace, or when the save does not complete.
  if (!saved) return;
  Refresh();
  ctx_.prompter.Inform(QStringLiteral("本次考试已存档为“%1”。").arg(name), kTitle);
}

void ArchiveWindow::OnLoad() {
  const QString name = SelectedName();
  bool loaded = false;
  Guarded(ctx_.prompter,
          [&] { loaded = LoadArchiveAsking(ctx_.session.store(), ctx_.prompter, name); });
  if (!loaded) return;
  // Subjects are reloaded before the change notice, so listeners read the loaded exam's subjects.
  ctx_.session.LoadSubjects();
  // Every open window re-reads: the subjects, classes and scores are another exam's now.
  ctx_.session.NotifyStoreChanged();
  ctx_.prompter.Inform(
      QStringLiteral("已调入考试“%1”，原有的分析结果已清除，请重新进行数据分析。").arg(name),
      kTitle);
}

void ArchiveWindow::OnRename() {
  const QString name = SelectedName();
  const QString newName = newNameEdit_->text().trimmed();
  // RenameArchive returns nothing, so Guarded's result alone tells whether the rename went
  // through.
  const bool renamed =
      Guarded(ctx_.prompter, [&] { RenameArchive(ctx_.session.store(), name, newName); });
  if (!renamed) return;
  newNameEdit_->clear();
  Refresh();
}

void ArchiveWindow::OnDelete() {
  const QString name = SelectedName();
  bool deleted = false;
  Guarded(ctx_.prompter,
          [&] { deleted = DeleteArchiveAsking(ctx_.session.store(), ctx_.prompter, name); });
  // Nothing changes when the user answers no, so the list is refreshed only after a deletion.
  if (deleted) Refresh();
}

}  // namespace kv
