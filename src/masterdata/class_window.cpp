// Form3 lives in class_window.h: the file is named by the window's role.
#include "masterdata/class_window.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QScreen>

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

QComboBox* MakeCombo(QWidget* parent, const char* name, QRect r) {
  return kv::MakeCombo(parent, name, kAll, r);
}

QString CellText(const RowSet& rs, int column) { return DisplayText(rs.Value(column)); }

}  // namespace

int Form3::FrameWidthTwips(int kmCount) {
  return 880 * kmCount + (1170 + 435 + 750 + 750 + 750) + 2000;
}

int Form3::WindowWidthTwips(int kmCount) {
  const int top = 5370 + 3480 + 2850;
  const int frame = FrameWidthTwips(kmCount);
  return top + 200 >= frame ? top + 500 : frame + 300;
}

Form3::Form3(AppContext& ctx, QWidget* parent) : QWidget(parent, Qt::Window), ctx_(ctx) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("班级信息编辑"));

  Frame2 = new QGroupBox(QStringLiteral("查 找"), this);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setGeometry(TwRect(105, 105, 5370, 855));
  Label1 = MakeLabel(Frame2, QStringLiteral("Label1"), QStringLiteral("学 校："),
                     TwRect(105, 345, 630, 300));
  Combo1 = MakeCombo(Frame2, "Combo1", TwRect(735, 315, 1380, 300));
  Label2 = MakeLabel(Frame2, QStringLiteral("Label2"), QStringLiteral("班 级："),
                     TwRect(2205, 345, 630, 300));
  Combo2 = MakeCombo(Frame2, "Combo2", TwRect(2835, 315, 1380, 300));
  Command1 = MakeButton(Frame2, "Command1", QStringLiteral("查 找"), TwRect(4410, 315, 750, 330));

  Frame3 = new QGroupBox(QStringLiteral("定 位"), this);
  Frame3->setObjectName(QStringLiteral("Frame3"));
  Frame3->setGeometry(TwRect(5565, 105, 3480, 855));
  Command6 = MakeButton(Frame3, "Command6", QStringLiteral("第一条"), TwRect(105, 315, 750, 330));
  Command7 = MakeButton(Frame3, "Command7", QStringLiteral("上一条"), TwRect(875, 315, 750, 330));
  Command8 = MakeButton(Frame3, "Command8", QStringLiteral("下一条"), TwRect(1645, 315, 855, 330));
  Command9 =
      MakeButton(Frame3, "Command9", QStringLiteral("最后一条"), TwRect(2520, 315, 840, 330));

  Frame4 = new QGroupBox(QStringLiteral("编 辑 操 作"), this);
  Frame4->setObjectName(QStringLiteral("Frame4"));
  Frame4->setGeometry(TwRect(9135, 105, 2850, 855));
  Command10 = MakeButton(Frame4, "Command10", QStringLiteral("新增"), TwRect(120, 315, 645, 330));
  Command3 = MakeButton(Frame4, "Command3", QStringLiteral("添加"), TwRect(800, 315, 645, 330));
  Command4 = MakeButton(Frame4, "Command4", QStringLiteral("删除"), TwRect(1480, 315, 645, 330));
  Command5 = MakeButton(Frame4, "Command5", QStringLiteral("修改"), TwRect(2160, 315, 645, 330));

  Frame1 = new QGroupBox(QStringLiteral("编辑当前记录："), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  struct Fixed {
    const char* label;
    const char* name;
    int x, w;
  };
  const Fixed fixed[] = {{"Label4", "学校", 105, 1170},
                         {"Label5", "班级", 1470, 435},
                         {"Label3", "学生基数", 2100, 750},
                         {"Label6", "参评人数", 3045, 750},
                         {"Label7", "参考人数", 3990, 750}};
  for (const Fixed& f : fixed) {
    const QString name = QString::fromUtf8(f.name);
    MakeLabel(Frame1, QLatin1String(f.label), name, TwRect(f.x, 210, f.w + 200, 300));
    auto* box = new QLineEdit(Frame1);
    box->setObjectName(name);
    box->setGeometry(TwRect(f.x, 525, f.w, 300));
    boxes_.insert(name, box);
  }

  DataGrid1 = new DataGrid(this);
  DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
  DataGrid1->setGeometry(TwRect(105, 2100, 11925, 6510));

  Command12 = MakeButton(this, "Command12", QStringLiteral("验证人数逻辑关系"),
                         TwRect(120, 8760, 1935, 495));
  Command13 = MakeButton(this, "Command13", QStringLiteral("结果导出到Excel中"),
                         TwRect(2280, 8760, 1935, 495));
  Command14 = MakeButton(this, "Command14", QStringLiteral("删除多余参考名单"),
                         TwRect(4440, 8760, 2415, 495));
  Command2 =
      MakeButton(this, "Command2", QStringLiteral("从Excel导入"), TwRect(8760, 8760, 1575, 495));
  Command11 = MakeButton(this, "Command11", QStringLiteral("退出"), TwRect(10440, 8760, 1455, 495));
  Command13->setEnabled(false);
  Command14->setEnabled(false);

  Combo2->installEventFilter(this);

  connect(Command1, &QPushButton::clicked, this, &Form3::OnFind);
  connect(Command6, &QPushButton::clicked, this, [this] { OnNavigate(NavButton::First); });
  connect(Command7, &QPushButton::clicked, this, [this] { OnNavigate(NavButton::Previous); });
  connect(Command8, &QPushButton::clicked, this, [this] { OnNavigate(NavButton::Next); });
  connect(Command9, &QPushButton::clicked, this, [this] { OnNavigate(NavButton::Last); });
  connect(Command10, &QPushButton::clicked, this, &Form3::OnNew);
  connect(Command3, &QPushButton::clicked, this, &Form3::OnAdd);
  connect(Command4, &QPushButton::clicked, this, &Form3::OnDelete);
  connect(Command5, &QPushButton::clicked, this, &Form3::OnModify);
  connect(Command12, &QPushButton::clicked, this, &Form3::OnValidate);
  connect(Command13, &QPushButton::clicked, this, &Form3::ExportGridToExcel);
  connect(Command14, &QPushButton::clicked, this, &Form3::OnSurplus);
  connect(Command2, &QPushButton::clicked, this, &Form3::OnImport);
  connect(Command11, &QPushButton::clicked, this, &QWidget::close);
  connect(DataGrid1, &DataGrid::RowColChange, this, &Form3::ShowCurrentClass);

  Guarded(ctx_.prompter, [this] {
    ctx_.session.LoadSubjects();
    subjects_ = ctx_.session.kmName();
  });
  // One teacher label and box per subject, then the head teacher's.
  QStringList runTime = subjects_;
  runTime << QStringLiteral("班主任");
  for (int i = 0; i < runTime.size(); ++i) {
    const QString& name = runTime[i];
    const bool head = i == subjects_.size();
    auto* label = MakeLabel(Frame1, name + QStringLiteral("a"), head ? name : TeacherColumn(name),
                            TwRect(4950 + 880 * i, 210, 750, 300));
    label->setVisible(true);
    auto* box = new QLineEdit(Frame1);
    box->setObjectName(name);
    box->setGeometry(TwRect(4950 + 880 * i, 530, 750, 300));
    boxes_.insert(name, box);
  }
  const int k = int(subjects_.size());
  Frame1->setGeometry(TwRect(105, 1050, FrameWidthTwips(k), 960));
  resize(Tw(WindowWidthTwips(k)), Tw(9375));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }

  Guarded(ctx_.prompter, [this] {
    Combo1->clear();
    Combo1->addItem(kAll);
    Combo1->addItems(SchoolNames(ctx_.session.store(), QStringLiteral("Bjxxb")));
    rs_ = ListClasses(ctx_.session.store());
    DataGrid1->Bind(rs_);
    DataGrid1->SetCountCaption(QStringLiteral("共有记录："), QStringLiteral(" 条！"));
    FitGridColumns();
    if (rs_->RecordCount() > 0) ShowCurrentClass();
  });
  Command3->setEnabled(false);
}

void Form3::ShowCurrentClass() {
  if (!rs_ || rs_->RecordCount() == 0) return;
  const RowSet& rs = *rs_;
  const char* fixed[] = {"学校", "班级", "学生基数", "参评人数", "参考人数"};
  for (int i = 0; i < 5; ++i) boxes_[QString::fromUtf8(fixed[i])]->setText(CellText(rs, 1 + i));
  for (int i = 0; i < subjects_.size(); ++i) boxes_[subjects_[i]]->setText(CellText(rs, 6 + i));
  boxes_[QStringLiteral("班主任")]->setText(CellText(rs, 6 + int(subjects_.size())));
}

void Form3::ClearClassBoxes() {
  for (QLineEdit* box : boxes_) box->clear();
}

void Form3::FitGridColumns() {
  const RowSetPtr& shown = DataGrid1->rowSet();
  if (shown && shown->RecordCount() > 0) DataGrid1->FitColumns();
  DataGrid1->resize(width() - Tw(300), DataGrid1->height());
}

void Form3::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  DataGrid1->resize(width() - Tw(300), DataGrid1->height());
}

ClassInput Form3::Input() const {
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

void Form3::FillClassList() {
  Guarded(ctx_.prompter, [this] {
    const QStringList classes = ClassNames(ctx_.session.store(), Combo1->currentText());
    Combo2->clear();
    Combo2->addItem(kAll);
    Combo2->addItems(classes);
  });
}

bool Form3::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && watched == Combo2) {
    // Coming back from the combo's own list is not a new visit: the choice made there stays.
    auto* f = static_cast<QFocusEvent*>(event);
    if (f->reason() != Qt::PopupFocusReason) FillClassList();
  }
  return QWidget::eventFilter(watched, event);
}

void Form3::OnFind() {
  Guarded(ctx_.prompter, [this] {
    auto rs = FindClasses(ctx_.session.store(), Combo1->currentText(), Combo2->currentText());
    rs_ = rs;
    if (rs->RecordCount() > 0) {
      DataGrid1->Bind(rs);
      FitGridColumns();
      DataGrid1->SetCountCaption(QStringLiteral("共有记录："), QStringLiteral("条。"));
    }
    ShowCurrentClass();
  });
  Command3->setEnabled(false);
}

void Form3::OnNavigate(NavButton button) {
  if (!rs_) return;
  const NavEffect e = Navigate(*rs_, button);
  QPushButton* buttons[] = {Command6, Command7, Command8, Command9};
  for (int i = 0; i < 4; ++i) {
    if (e.enable[i]) buttons[i]->setEnabled(true);
    if (e.disable[i]) buttons[i]->setEnabled(false);
  }
  ShowCurrentClass();
}

void Form3::OnNew() {
  ClearClassBoxes();
  Command3->setEnabled(true);
}

void Form3::OnAdd() {
  Guarded(ctx_.prompter, [this] {
    auto rs = AddClass(ctx_.session.store(), subjects_, Input(), ctx_.prompter);
    if (!rs) return;
    rs_ = rs;
    DataGrid1->Bind(rs_);
    if (!rs_->Eof()) FitGridColumns();
    ShowCurrentClass();
  });
}

void Form3::OnModify() {
  if (!rs_) return;
  Guarded(ctx_.prompter,
          [this] { ModifyClass(ctx_.session.store(), *rs_, subjects_, Input(), ctx_.prompter); });
}

void Form3::OnDelete() {
  if (!rs_ || rs_->RecordCount() == 0) return;
  Guarded(ctx_.prompter, [this] {
    if (DeleteClass(ctx_.session.store(), *rs_, ctx_.prompter)) {
      ClearClassBoxes();
      Command3->setEnabled(true);
    }
    FitGridColumns();
  });
}

void Form3::OnValidate() {
  HeadCountResult result;
  const bool done = Guarded(ctx_.prompter, [&] {
    result =
        ValidateHeadCounts(ctx_.session.store(), ctx_.prompter, [this](const RowSetPtr& listing) {
          rs_ = listing;
          DataGrid1->Bind(listing);
          DataGrid1->SetCaption(QStringLiteral("人数不符合逻辑的记录共有：") +
                                QString::number(listing->RecordCount()) + QStringLiteral(" 条！"));
          FitGridColumns();
        });
  });
  if (!done) return;
  switch (result.outcome) {
    case HeadCountOutcome::NoScores:
      if (result.openScores) {
        auto* w = new Form10(ctx_);
        close();
        w->show();
      }
      break;
    case HeadCountOutcome::SchoolsDiffer:
      break;
    case HeadCountOutcome::MissingEntrants:
    case HeadCountOutcome::Consistent:
      Reopen();
      break;
    case HeadCountOutcome::Inconsistent:
      Command13->setEnabled(true);
      Command14->setEnabled(true);
      break;
  }
}

void Form3::ExportGridToExcel() {
  QString path;
  const bool written = Guarded(ctx_.prompter, [&] {
    WaitCursor wait;
    path = WriteGridToTempWorkbook(DataGrid1->DisplayedHeaders(), DataGrid1->DisplayedValues(),
                                   QStringLiteral("班级信息表.xlsx"));
  });
  if (written) HandWorkbookToDesktop(path, ctx_.prompter, ctx_.opener);
}

void Form3::OnSurplus() {
  auto* w = new Form10(ctx_);
  close();
  w->show();
}

void Form3::OnImport() {
  ctx_.navigator.OpenImport(QStringLiteral("Bjxxb"));
  close();
}

void Form3::Reopen() {
  auto* w = new Form3(ctx_);
  close();
  w->show();
}

}  // namespace kv
