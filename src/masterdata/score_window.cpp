// Form10 lives in score_window.h: the file is named by the window's role.
#include "masterdata/score_window.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QScreen>

#include "masterdata/class_editor.h"
#include "masterdata/class_window.h"
#include "ui/guard.h"
#include "ui/qt_controls.h"

namespace kv {
namespace {

const QString kAll = QStringLiteral("全部");
const QString kNumberPrompt = QStringLiteral("输入学号");

// "共有记录：N 条！" on opening, "共有记录：N条。" after a search; N follows every change.
void ShowCount(DataGrid* grid, bool opening) {
  grid->SetCountCaption(QStringLiteral("共有记录："),
                        opening ? QStringLiteral(" 条！") : QStringLiteral("条。"));
}

}  // namespace

int Form10::FrameWidthTwips(int kmCount) { return 800 * kmCount + (1170 + 435 + 1065 + 960) + 800; }

int Form10::WindowWidthTwips(int kmCount) {
  const int top = 2955 + 7680;
  const int frame = FrameWidthTwips(kmCount);
  return top + 100 >= frame ? top + 400 : frame + 300;
}

Form10::Form10(AppContext& ctx, QWidget* parent) : QWidget(parent, Qt::Window), ctx_(ctx) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("Form10"));
  setWindowTitle(QStringLiteral("分数录入"));

  Frame1 = new QGroupBox(QStringLiteral("按学号查询"), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setGeometry(TwRect(105, 210, 2955, 855));
  Combo4 = new QComboBox(Frame1);
  Combo4->setObjectName(QStringLiteral("Combo4"));
  Combo4->setEditable(true);
  Combo4->setEditText(kNumberPrompt);
  Combo4->setGeometry(TwRect(105, 315, 1800, 300));
  Command2 = MakeButton(Frame1, "Command2", QStringLiteral("查 找"), TwRect(1995, 315, 750, 330));

  Frame2 = new QGroupBox(QStringLiteral("按条件查询"), this);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setGeometry(TwRect(3150, 210, 7680, 855));
  Label1 = MakeLabel(Frame2, QStringLiteral("Label1"), QStringLiteral("学 校："),
                     TwRect(120, 200, 1380, 280));
  Combo1 = MakeCombo(Frame2, "Combo1", kAll, TwRect(120, 480, 1380, 300));
  Label2 = MakeLabel(Frame2, QStringLiteral("Label2"), QStringLiteral("班 级："),
                     TwRect(1680, 200, 1380, 280));
  Combo2 = MakeCombo(Frame2, "Combo2", kAll, TwRect(1680, 480, 1380, 300));
  Label3 = MakeLabel(Frame2, QStringLiteral("Label3"), QStringLiteral("姓 名："),
                     TwRect(3240, 200, 1380, 280));
  Combo3 = MakeCombo(Frame2, "Combo3", kAll, TwRect(3240, 480, 1380, 300));
  Label8 = MakeLabel(Frame2, QStringLiteral("Label8"), QStringLiteral("排序："),
                     TwRect(4800, 200, 1575, 280));
  Combo5 = MakeCombo(Frame2, "Combo5", kSortDefault, TwRect(4800, 480, 1575, 300));
  Combo5->addItems({kSortAscending, kSortDescending});
  Command1 = MakeButton(Frame2, "Command1", QStringLiteral("查 找"), TwRect(6600, 360, 855, 330));

  Frame3 = new QGroupBox(QStringLiteral("编 辑"), this);
  Frame3->setObjectName(QStringLiteral("Frame3"));
  struct Fixed {
    const char* label;
    const char* name;
    int x, w;
  };
  const Fixed fixed[] = {{"Label4", "学校", 105, 1170},
                         {"Label5", "班级", 1470, 435},
                         {"Label6", "考号", 2100, 1065},
                         {"Label7", "姓名", 3360, 960}};
  for (const Fixed& f : fixed) {
    const QString name = QString::fromUtf8(f.name);
    MakeLabel(Frame3, QLatin1String(f.label), name, TwRect(f.x, 310, f.w, 300));
    auto* box = new QLineEdit(Frame3);
    box->setObjectName(name);
    box->setGeometry(TwRect(f.x, 630, f.w, 300));
    boxes_.insert(name, box);
  }

  Frame4 = new QGroupBox(this);
  Frame4->setObjectName(QStringLiteral("Frame4"));
  Frame4->setGeometry(TwRect(105, 2280, 3165, 645));
  Command10 = MakeButton(Frame4, "Command10", QStringLiteral("新增"), TwRect(105, 180, 645, 330));
  Command3 = MakeButton(Frame4, "Command3", QStringLiteral("添加"), TwRect(765, 180, 645, 330));
  Command4 = MakeButton(Frame4, "Command4", QStringLiteral("删除"), TwRect(1545, 180, 645, 330));
  Command5 = MakeButton(Frame4, "Command5", QStringLiteral("修改"), TwRect(2310, 180, 645, 330));

  Frame5 = new QGroupBox(this);
  Frame5->setObjectName(QStringLiteral("Frame5"));
  Frame5->setGeometry(TwRect(3465, 2280, 3480, 645));
  Command6 = MakeButton(Frame5, "Command6", QStringLiteral("第一条"), TwRect(105, 180, 720, 330));
  Command7 = MakeButton(Frame5, "Command7", QStringLiteral("上一条"), TwRect(840, 180, 720, 330));
  Command8 = MakeButton(Frame5, "Command8", QStringLiteral("下一条"), TwRect(1575, 180, 825, 330));
  Command9 =
      MakeButton(Frame5, "Command9", QStringLiteral("最后一条"), TwRect(2415, 180, 960, 330));

  DataGrid1 = new DataGrid(this);
  DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
  DataGrid1->setGeometry(TwRect(105, 3000, 10980, 6000));

  Command13 = MakeButton(this, "Command13", QStringLiteral("打开班级信息录入窗口验证人数逻辑关系"),
                         TwRect(4200, 9120, 3615, 495));
  Command11 =
      MakeButton(this, "Command11", QStringLiteral("从Excel导入"), TwRect(8160, 9120, 1335, 495));
  Command12 = MakeButton(this, "Command12", QStringLiteral("退 出"), TwRect(9720, 9120, 975, 495));

  Combo2->installEventFilter(this);
  Combo3->installEventFilter(this);

  connect(Command2, &QPushButton::clicked, this, &Form10::OnFindByNumber);
  connect(Command1, &QPushButton::clicked, this, &Form10::OnFind);
  connect(Command6, &QPushButton::clicked, this, [this] { OnNavigate(NavButton::First); });
  connect(Command7, &QPushButton::clicked, this, [this] { OnNavigate(NavButton::Previous); });
  connect(Command8, &QPushButton::clicked, this, [this] { OnNavigate(NavButton::Next); });
  connect(Command9, &QPushButton::clicked, this, [this] { OnNavigate(NavButton::Last); });
  connect(Command10, &QPushButton::clicked, this, &Form10::OnNew);
  connect(Command3, &QPushButton::clicked, this, &Form10::OnAdd);
  connect(Command4, &QPushButton::clicked, this, &Form10::OnDelete);
  connect(Command5, &QPushButton::clicked, this, &Form10::OnModify);
  connect(Command13, &QPushButton::clicked, this, &Form10::OnClassWindow);
  connect(Command11, &QPushButton::clicked, this, &Form10::OnImport);
  connect(Command12, &QPushButton::clicked, this, &QWidget::close);
  connect(DataGrid1, &DataGrid::RowColChange, this, &Form10::ShowCurrentStudent);

  Guarded(ctx_.prompter, [this] {
    ctx_.session.LoadSubjects();
    subjects_ = ctx_.session.kmName();
  });
  for (int i = 0; i < subjects_.size(); ++i) {
    const QString& name = subjects_[i];
    MakeLabel(Frame3, name + QStringLiteral("a"), name, TwRect(4500 + 800 * i, 310, 600, 300))
        ->setVisible(true);
    auto* box = new QLineEdit(Frame3);
    box->setObjectName(name);
    box->setGeometry(TwRect(4500 + 800 * i, 630, 600, 300));
    boxes_.insert(name, box);
  }
  const int k = int(subjects_.size());
  Frame3->setGeometry(TwRect(105, 1155, FrameWidthTwips(k), 1065));
  resize(Tw(WindowWidthTwips(k)), Tw(9690));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }

  Guarded(ctx_.prompter, [this] {
    Combo1->clear();
    Combo1->addItem(kAll);
    Combo1->addItems(SchoolNames(ctx_.session.store(), QStringLiteral("Bjxxb")));
    rs_ = ListScores(ctx_.session.store(), subjects_);
    DataGrid1->Bind(rs_);
    ShowCount(DataGrid1, true);
    FitGridColumns();
    ShowCurrentStudent();
  });
  Command3->setEnabled(false);
}

void Form10::ShowCurrentStudent() {
  if (!rs_ || rs_->RecordCount() == 0) return;
  const char* fixed[] = {"学校", "班级", "考号", "姓名"};
  for (int i = 0; i < 4; ++i)
    boxes_[QString::fromUtf8(fixed[i])]->setText(DisplayText(rs_->Value(i)));
  for (int i = 0; i < subjects_.size(); ++i)
    boxes_[subjects_[i]]->setText(DisplayText(rs_->Value(4 + i)));
}

void Form10::ClearBoxes() {
  for (QLineEdit* box : boxes_) box->clear();
}

void Form10::FitGridColumns() {
  const RowSetPtr& shown = DataGrid1->rowSet();
  if (shown && shown->RecordCount() > 0) DataGrid1->FitColumns();
  DataGrid1->resize(width() - Tw(300), DataGrid1->height());
}

void Form10::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  DataGrid1->resize(width() - Tw(300), DataGrid1->height());
}

ScoreInput Form10::Input() const {
  ScoreInput in;
  in.school = boxes_.value(QStringLiteral("学校"))->text();
  in.cls = boxes_.value(QStringLiteral("班级"))->text();
  in.examNumber = boxes_.value(QStringLiteral("考号"))->text();
  in.name = boxes_.value(QStringLiteral("姓名"))->text();
  for (const QString& s : subjects_) in.scores << boxes_.value(s)->text();
  return in;
}

bool Form10::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && (watched == Combo2 || watched == Combo3) &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    // Coming back from the combo's own list is not a new visit: the choice made there stays.
    Guarded(ctx_.prompter, [&] {
      Store& store = ctx_.session.store();
      const QStringList items =
          watched == Combo2 ? ClassNames(store, Combo1->currentText())
                            : StudentNames(store, Combo1->currentText(), Combo2->currentText());
      auto* combo = static_cast<QComboBox*>(watched);
      combo->clear();
      combo->addItem(kAll);
      combo->addItems(items);
    });
  }
  return QWidget::eventFilter(watched, event);
}

void Form10::OnFindByNumber() {
  const QString number = Combo4->currentText();
  if (number.isEmpty() || number == kNumberPrompt) {
    ctx_.prompter.Ask({QStringLiteral("请输入考号后再查询！"), Message::Icon::None,
                       Message::Buttons::Ok, QStringLiteral("提示！")});
    return;
  }
  Guarded(ctx_.prompter, [&] {
    rs_ = FindByExamNumber(ctx_.session.store(), number);
    DataGrid1->Bind(rs_);
    if (rs_->RecordCount() > 0) {
      FitGridColumns();
      ShowCount(DataGrid1, false);
    }
    ShowCurrentStudent();
  });
  Command3->setEnabled(false);
}

void Form10::OnFind() {
  Guarded(ctx_.prompter, [this] {
    rs_ = FindScores(ctx_.session.store(), subjects_, Combo1->currentText(), Combo2->currentText(),
                     Combo3->currentText(), Combo5->currentText());
    if (rs_->RecordCount() > 0) {
      DataGrid1->Bind(rs_);
      FitGridColumns();
      ShowCount(DataGrid1, false);
    }
    ShowCurrentStudent();
  });
  Command3->setEnabled(false);
}

void Form10::OnNavigate(NavButton button) {
  if (!rs_) return;
  const NavEffect e = Navigate(*rs_, button);
  QPushButton* buttons[] = {Command6, Command7, Command8, Command9};
  for (int i = 0; i < 4; ++i) {
    if (e.enable[i]) buttons[i]->setEnabled(true);
    if (e.disable[i]) buttons[i]->setEnabled(false);
  }
  ShowCurrentStudent();
}

void Form10::OnNew() {
  ClearBoxes();
  Command3->setEnabled(true);
}

void Form10::OnAdd() {
  if (!rs_) return;
  Guarded(ctx_.prompter,
          [this] { AddScore(ctx_.session.store(), *rs_, subjects_, Input(), ctx_.prompter); });
}

void Form10::OnModify() {
  if (!rs_ || rs_->RecordCount() == 0) return;
  Guarded(ctx_.prompter,
          [this] { ModifyScore(ctx_.session.store(), *rs_, subjects_, Input(), ctx_.prompter); });
}

void Form10::OnDelete() {
  if (!rs_ || rs_->RecordCount() == 0) return;
  Guarded(ctx_.prompter, [this] {
    if (!DeleteScore(*rs_, ctx_.prompter)) return;
    ClearBoxes();
    FitGridColumns();
  });
}

void Form10::OnClassWindow() {
  auto* w = new Form3(ctx_);
  close();
  w->show();
}

void Form10::OnImport() {
  ctx_.navigator.OpenImport(QStringLiteral("Fszb"));
  close();
}

}  // namespace kv
