// ClassWindow lives in class_window.h: the file is named by the window's role.
#include "masterdata/class_window.h"

#include "excel/grid_export.h"
#include "masterdata/head_count_check.h"
#include "masterdata/score_window.h"
#include "store/schema.h"
#include "ui/guard.h"
#include "ui/qt_controls.h"
#include "ui/wait_cursor.h"

namespace kv {
namespace {

const QString kAll = QStringLiteral("全部");

// Every find combo starts with "全部", which FindClasses reads as no condition.
QComboBox* MakeCombo(QWidget* parent, const char* name, QRect r) {
  return kv::MakeCombo(parent, name, kAll, r);
}

}  // namespace

int ClassWindow::FrameWidthTwips(int subjectCount) {
  // Each subject adds 880 twips, the same step as the teacher boxes. The fixed columns take 3855
  // more, plus 2000. With 5 subjects this is 4400 + 3855 + 2000 = 10255.
  return 880 * subjectCount + (1170 + 435 + 750 + 750 + 750) + 2000;
}

int ClassWindow::WindowWidthTwips(int subjectCount) {
  // The three top groups together are 11700 twips wide. With 5 subjects, 11900 >= 10255, so the
  // width is 12200. With 7 subjects the frame is 12015, which is larger than 11900, so the width
  // is 12315.
  const int top = 5370 + 3480 + 2850;
  const int frame = FrameWidthTwips(subjectCount);
  return top + 200 >= frame ? top + 500 : frame + 300;
}

ClassWindow::ClassWindow(AppContext& ctx, QWidget* parent) : EntryWindow(ctx, parent) {
  setObjectName(QStringLiteral("ClassWindow"));
  setWindowTitle(QStringLiteral("班级信息编辑"));

  findGroup_ = new QGroupBox(QStringLiteral("查 找"), this);
  findGroup_->setObjectName(QStringLiteral("findGroup"));
  findGroup_->setGeometry(TwRect(105, 105, 5370, 855));
  schoolLabel_ = MakeLabel(findGroup_, QStringLiteral("schoolLabel"), QStringLiteral("学 校："),
                           TwRect(105, 345, 630, 300));
  schoolBox_ = MakeCombo(findGroup_, "schoolBox", TwRect(735, 315, 1380, 300));
  classLabel_ = MakeLabel(findGroup_, QStringLiteral("classLabel"), QStringLiteral("班 级："),
                          TwRect(2205, 345, 630, 300));
  classBox_ = MakeCombo(findGroup_, "classBox", TwRect(2835, 315, 1380, 300));
  findButton_ =
      MakeButton(findGroup_, "findButton", QStringLiteral("查 找"), TwRect(4410, 315, 750, 330));

  navigationGroup_ = new QGroupBox(QStringLiteral("定 位"), this);
  navigationGroup_->setObjectName(QStringLiteral("navigationGroup"));
  navigationGroup_->setGeometry(TwRect(5565, 105, 3480, 855));
  firstButton_ = MakeButton(navigationGroup_, "firstButton", QStringLiteral("第一条"),
                            TwRect(105, 315, 750, 330));
  previousButton_ = MakeButton(navigationGroup_, "previousButton", QStringLiteral("上一条"),
                               TwRect(875, 315, 750, 330));
  nextButton_ = MakeButton(navigationGroup_, "nextButton", QStringLiteral("下一条"),
                           TwRect(1645, 315, 855, 330));
  lastButton_ = MakeButton(navigationGroup_, "lastButton", QStringLiteral("最后一条"),
                           TwRect(2520, 315, 840, 330));

  editGroup_ = new QGroupBox(QStringLiteral("编 辑 操 作"), this);
  editGroup_->setObjectName(QStringLiteral("editGroup"));
  editGroup_->setGeometry(TwRect(9135, 105, 2850, 855));
  newButton_ =
      MakeButton(editGroup_, "newButton", QStringLiteral("新增"), TwRect(120, 315, 645, 330));
  addButton_ =
      MakeButton(editGroup_, "addButton", QStringLiteral("添加"), TwRect(800, 315, 645, 330));
  deleteButton_ =
      MakeButton(editGroup_, "deleteButton", QStringLiteral("删除"), TwRect(1480, 315, 645, 330));
  modifyButton_ =
      MakeButton(editGroup_, "modifyButton", QStringLiteral("修改"), TwRect(2160, 315, 645, 330));

  recordGroup_ = new QGroupBox(QStringLiteral("编辑当前记录："), this);
  recordGroup_->setObjectName(QStringLiteral("recordGroup"));
  struct Fixed {
    const char* label;
    const char* name;
    int x, w;
  };
  // Each fixed box is named by its column, which is the key Input() and ShowCurrent use. Its label
  // is 200 twips wider than the box.
  const Fixed fixed[] = {{"schoolColumnLabel", "学校", 105, 1170},
                         {"classColumnLabel", "班级", 1470, 435},
                         {"enrolledLabel", "学生基数", 2100, 750},
                         {"assessedLabel", "参评人数", 3045, 750},
                         {"satLabel", "参考人数", 3990, 750}};
  for (const Fixed& f : fixed) {
    const QString name = QString::fromUtf8(f.name);
    MakeLabel(recordGroup_, QLatin1String(f.label), name, TwRect(f.x, 210, f.w + 200, 300));
    AddBox(recordGroup_, name, name, TwRect(f.x, 525, f.w, 300));
  }

  grid_ = new DataGrid(this);
  grid_->setObjectName(QStringLiteral("grid"));
  grid_->setGeometry(TwRect(105, 2100, 11925, 6510));

  validateButton_ = MakeButton(this, "validateButton", QStringLiteral("验证人数逻辑关系"),
                               TwRect(120, 8760, 1935, 495));
  exportButton_ = MakeButton(this, "exportButton", QStringLiteral("结果导出到Excel中"),
                             TwRect(2280, 8760, 1935, 495));
  removeSurplusButton_ = MakeButton(this, "removeSurplusButton", QStringLiteral("删除多余参考名单"),
                                    TwRect(4440, 8760, 2415, 495));
  importButton_ = MakeButton(this, "importButton", QStringLiteral("从Excel导入"),
                             TwRect(8760, 8760, 1575, 495));
  exitButton_ =
      MakeButton(this, "exitButton", QStringLiteral("退出"), TwRect(10440, 8760, 1455, 495));
  // These two buttons act on the listing of inconsistent rows, so they open only when OnValidate
  // finds some.
  exportButton_->setEnabled(false);
  removeSurplusButton_->setEnabled(false);

  // The class list follows the school chosen at the moment the box gets the focus.
  FillOnFocus(classBox_,
              [this] { return ClassNames(ctx_.session.store(), schoolBox_->currentText()); });

  // This call needs the grid and every button built above, because it connects them.
  ConnectCommon();
  connect(findButton_, &QPushButton::clicked, this, &ClassWindow::OnFind);
  connect(validateButton_, &QPushButton::clicked, this, &ClassWindow::OnValidate);
  connect(exportButton_, &QPushButton::clicked, this, &ClassWindow::ExportGridToExcel);
  connect(removeSurplusButton_, &QPushButton::clicked, this, &ClassWindow::OnSurplus);
  connect(importButton_, &QPushButton::clicked, this, &ClassWindow::OnImport);
  connect(exitButton_, &QPushButton::clicked, this, &QWidget::close);

  // The teacher boxes below depend on subjects_. If reading the subjects fails, subjects_ stays
  // empty and only the 班主任 box is made.
  LoadSubjectNames();
  // One teacher label and box per subject, then the head teacher's.
  QStringList runTime = subjects_;
  runTime << QStringLiteral("班主任");
  for (int i = 0; i < runTime.size(); ++i) {
    const QString& name = runTime[i];
    // The extra last entry is 班主任, which is shown under its own name rather than as a teacher
    // column.
    const bool head = i == subjects_.size();
    const QString column = head ? name : TeacherColumn(name);
    // The label's object name gets an "a" so that it differs from the box, which is named by the
    // subject itself and found under that name by Input().
    auto* label = MakeLabel(recordGroup_, name + QStringLiteral("a"), column,
                            TwRect(4950 + 880 * i, 210, 750, 300));
    label->setVisible(true);
    AddBox(recordGroup_, name, column, TwRect(4950 + 880 * i, 530, 750, 300));
  }
  const int k = int(subjects_.size());
  // The frame is sized only now, once the number of teacher boxes is known.
  recordGroup_->setGeometry(TwRect(105, 1050, FrameWidthTwips(k), 960));
  resize(Tw(WindowWidthTwips(k)), Tw(9375));
  CentreOnScreen();

  ListAll();
  // 添加 stays off until 新增 clears the boxes for a new class.
  addButton_->setEnabled(false);
}

void ClassWindow::ListAll() {
  Guarded(ctx_.prompter, [this] {
    // The school list is read again from Bjxxb on every listing, so it follows adds, deletes and
    // imports.
    Refill(schoolBox_, SchoolNames(ctx_.session.store(), QStringLiteral("Bjxxb")));
    auto rs = ListClasses(ctx_.session.store());
    ShowRows(rs, QStringLiteral("共有记录："), QStringLiteral(" 条！"));
  });
}

ClassInput ClassWindow::Input() const {
  ClassInput in;
  in.school = boxes_.value(QStringLiteral("学校"))->text();
  in.cls = boxes_.value(QStringLiteral("班级"))->text();
  in.enrolled = boxes_.value(QStringLiteral("学生基数"))->text();
  in.assessed = boxes_.value(QStringLiteral("参评人数"))->text();
  in.sat = boxes_.value(QStringLiteral("参考人数"))->text();
  for (const QString& s : subjects_) in.teachers << boxes_.value(s)->text();
  in.headTeacher = boxes_.value(QStringLiteral("班主任"))->text();
  return in;
}

void ClassWindow::OnFind() {
  Guarded(ctx_.prompter, [this] {
    auto rs =
        FindClasses(ctx_.session.store(), schoolBox_->currentText(), classBox_->currentText());
    // rs_ takes an empty result here, so 修改 and 删除 find no current row, while the grid and the
    // boxes keep the earlier listing.
    if (rs->RecordCount() > 0) {
      ShowRows(rs, QStringLiteral("共有记录："), QStringLiteral("条。"));
    } else {
      rs_ = rs;  // the grid keeps what it shows
    }
  });
  // This runs outside the guard, so 添加 turns off even when the search failed.
  addButton_->setEnabled(false);
}

void ClassWindow::OnAdd() {
  Guarded(ctx_.prompter, [this] {
    auto rs = AddClass(ctx_.session.store(), subjects_, Input(), ctx_.prompter);
    // AddClass returns null after its own message, and the window is left as it was.
    if (!rs) return;
    rs_ = rs;
    grid_->Bind(rs_);
    if (!rs_->Eof()) FitGridColumns();
    ShowCurrent();
  });
}

void ClassWindow::OnModify() {
  if (!rs_) return;
  Edit([this] { ModifyClass(ctx_.session.store(), *rs_, subjects_, Input(), ctx_.prompter); });
}

void ClassWindow::OnDelete() {
  // With nothing listed, no question is asked and nothing is renumbered.
  if (!rs_ || rs_->RecordCount() == 0) return;
  bool deleted = false;
  Edit([&] { deleted = DeleteClass(ctx_.session.store(), *rs_, ctx_.prompter); });
  // After a delete, the cleared boxes can be filled as a new class through 添加. The other windows
  // are told because every 序号 may have changed.
  if (deleted) {
    ClearBoxes();
    addButton_->setEnabled(true);
    NotifyOthers();  // the classes were renumbered
  }
  FitGridColumns();
}

void ClassWindow::OnValidate() {
  HeadCountResult result;
  // The callback shows the inconsistent rows in the grid as the current listing. done is false
  // when the guard caught an error, and result is then not used.
  const bool done = Guarded(ctx_.prompter, [&] {
    result =
        ValidateHeadCounts(ctx_.session.store(), ctx_.prompter, [this](const RowSetPtr& listing) {
          rs_ = listing;
          grid_->Bind(listing);
          grid_->SetCaption(QStringLiteral("人数不符合逻辑的记录共有：") +
                            QString::number(listing->RecordCount()) + QStringLiteral(" 条！"));
          FitGridColumns();
        });
  });
  if (!done) return;
  switch (result.outcome) {
    case HeadCountOutcome::NoScores:
      // The score window opens only when the user chose to open it.
      if (result.openScores) SwitchTo(new ScoreWindow(ctx_));
      break;
    case HeadCountOutcome::SchoolsDiffer:
      break;
    case HeadCountOutcome::MissingEntrants:
    case HeadCountOutcome::Consistent:
      // A fresh window lists the classes again after the check.
      Reopen();
      break;
    case HeadCountOutcome::Inconsistent:
      exportButton_->setEnabled(true);
      removeSurplusButton_->setEnabled(true);
      break;
  }
}

void ClassWindow::ExportGridToExcel() {
  QString path;
  // The cursor is restored when the lambda ends, before any prompt. The workbook is handed on only
  // if it was written.
  const bool written = Guarded(ctx_.prompter, [&] {
    WaitCursor wait;
    path = WriteGridToTempWorkbook(grid_->DisplayedHeaders(), grid_->DisplayedValues(),
                                   QStringLiteral("班级信息表.xlsx"));
  });
  if (written) HandWorkbookToDesktop(path, ctx_.prompter, ctx_.opener);
}

void ClassWindow::OnSurplus() { SwitchTo(new ScoreWindow(ctx_)); }

void ClassWindow::OnImport() {
  // The import is opened for Bjxxb, and this window closes in favour of it.
  ctx_.navigator.OpenImport(QStringLiteral("Bjxxb"));
  close();
}

// A fresh window rebuilds the boxes from the current subjects.
void ClassWindow::Reopen() { SwitchTo(new ClassWindow(ctx_)); }

}  // namespace kv
