// ScoreWindow lives in score_window.h: the file is named by the window's role.
#include "masterdata/score_window.h"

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

// The 800 per subject matches the step between subject boxes. The sum is the four fixed field
// widths from the constructor's table. Example: 5 subjects give 4000 + 3630 + 800 = 8430.
int ScoreWindow::FrameWidthTwips(int subjectCount) {
  return 800 * subjectCount + (1170 + 435 + 1065 + 960) + 800;
}

int ScoreWindow::WindowWidthTwips(int subjectCount) {
  // This is the combined width of Frame1 and Frame2, the row of search frames.
  const int top = 2955 + 7680;
  const int frame = FrameWidthTwips(subjectCount);
  // Example: 5 subjects give a frame of 8430, which fits within 10735, so the window is 11035; 10
  // subjects give a frame of 12430, so the window is 12730.
  return top + 100 >= frame ? top + 400 : frame + 300;
}

ScoreWindow::ScoreWindow(AppContext& ctx, QWidget* parent) : EntryWindow(ctx, parent) {
  setObjectName(QStringLiteral("ScoreWindow"));
  setWindowTitle(QStringLiteral("分数录入"));

  Frame1 = new QGroupBox(QStringLiteral("按学号查询"), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setGeometry(TwRect(105, 210, 2955, 855));
  Combo4 = new QComboBox(Frame1);
  Combo4->setObjectName(QStringLiteral("Combo4"));
  Combo4->setEditable(true);
  // The prompt sits in the edit text itself, and OnFindByNumber treats it like an empty entry.
  Combo4->setEditText(kNumberPrompt);
  Combo4->setGeometry(TwRect(105, 315, 1800, 300));
  Command2 = MakeButton(Frame1, "Command2", QStringLiteral("查 找"), TwRect(1995, 315, 750, 330));

  Frame2 = new QGroupBox(QStringLiteral("按条件查询"), this);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setGeometry(TwRect(3150, 210, 7680, 855));
  Label1 = MakeLabel(Frame2, QStringLiteral("Label1"), QStringLiteral("学 校："),
                     TwRect(120, 200, 1380, 280));
  // Each filter starts at "全部", which FindScores reads as no condition.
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
  // The three items are exactly the sort texts FindScores recognises.
  Combo5->addItems({kSortAscending, kSortDescending});
  Command1 = MakeButton(Frame2, "Command1", QStringLiteral("查 找"), TwRect(6600, 360, 855, 330));

  Frame3 = new QGroupBox(QStringLiteral("编 辑"), this);
  Frame3->setObjectName(QStringLiteral("Frame3"));
  struct Fixed {
    const char* label;
    const char* name;
    int x, w;
  };
  // The x and width values here are the ones summed in FrameWidthTwips; changing one means
  // changing both.
  const Fixed fixed[] = {{"Label4", "学校", 105, 1170},
                         {"Label5", "班级", 1470, 435},
                         {"Label6", "考号", 2100, 1065},
                         {"Label7", "姓名", 3360, 960}};
  for (const Fixed& f : fixed) {
    const QString name = QString::fromUtf8(f.name);
    MakeLabel(Frame3, QLatin1String(f.label), name, TwRect(f.x, 310, f.w, 300));
    // Input() later looks the boxes up by these same names, so the name given here must match the
    // column name.
    AddBox(Frame3, name, name, TwRect(f.x, 630, f.w, 300));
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

  // The lists are filled when the combo gets focus, from whatever school and class are chosen at
  // that moment, so they follow changes to the other combos.
  FillOnFocus(Combo2, [this] { return ClassNames(ctx_.session.store(), Combo1->currentText()); });
  FillOnFocus(Combo3, [this] {
    return StudentNames(ctx_.session.store(), Combo1->currentText(), Combo2->currentText());
  });

  ConnectCommon();
  connect(Command2, &QPushButton::clicked, this, &ScoreWindow::OnFindByNumber);
  connect(Command1, &QPushButton::clicked, this, &ScoreWindow::OnFind);
  connect(Command13, &QPushButton::clicked, this, &ScoreWindow::OnClassWindow);
  connect(Command11, &QPushButton::clicked, this, &ScoreWindow::OnImport);
  connect(Command12, &QPushButton::clicked, this, &QWidget::close);

  // This must come before the subject boxes and the sizing, since both depend on the number of
  // subjects.
  LoadSubjectNames();
  for (int i = 0; i < subjects_.size(); ++i) {
    const QString& name = subjects_[i];
    // The label's object name gets "a" appended so it differs from the box that carries the
    // subject name.
    MakeLabel(Frame3, name + QStringLiteral("a"), name, TwRect(4500 + 800 * i, 310, 600, 300))
        ->setVisible(true);
    AddBox(Frame3, name, name, TwRect(4500 + 800 * i, 630, 600, 300));
  }
  const int k = int(subjects_.size());
  Frame3->setGeometry(TwRect(105, 1155, FrameWidthTwips(k), 1065));
  resize(Tw(WindowWidthTwips(k)), Tw(9690));
  CentreOnScreen();

  ListAll();
  // The add button starts disabled, and each search disables it again.
  Command3->setEnabled(false);
}

void ScoreWindow::ListAll() {
  Guarded(ctx_.prompter, [this] {
    // The school list is refilled from Bjxxb on every full listing, so newly added classes'
    // schools appear.
    Refill(Combo1, SchoolNames(ctx_.session.store(), QStringLiteral("Bjxxb")));
    auto rs = ListScores(ctx_.session.store(), subjects_);
    ShowRows(rs, QStringLiteral("共有记录："), QStringLiteral(" 条！"));
  });
}

ScoreInput ScoreWindow::Input() const {
  ScoreInput in;
  in.school = boxes_.value(QStringLiteral("学校"))->text();
  in.cls = boxes_.value(QStringLiteral("班级"))->text();
  in.examNumber = boxes_.value(QStringLiteral("考号"))->text();
  in.name = boxes_.value(QStringLiteral("姓名"))->text();
  // Subject boxes are read in subjects_ order, which is the index ScoreRow and ScoresFit use.
  for (const QString& s : subjects_) in.scores << boxes_.value(s)->text();
  return in;
}

void ScoreWindow::OnFindByNumber() {
  const QString number = Combo4->currentText();
  if (number.isEmpty() || number == kNumberPrompt) {
    ctx_.prompter.Ask({QStringLiteral("请输入考号后再查询！"), Message::Icon::None,
                       Message::Buttons::Ok, QStringLiteral("提示！")});
    return;
  }
  Guarded(ctx_.prompter, [&] {
    // This binds even an empty result, so a number with no rows empties the grid; the count
    // caption and column fitting happen only when there are rows.
    rs_ = FindByExamNumber(ctx_.session.store(), number);
    DataGrid1->Bind(rs_);
    if (rs_->RecordCount() > 0) {
      FitGridColumns();
      ShowCount(DataGrid1, false);
    }
    ShowCurrent();
  });
  Command3->setEnabled(false);
}

void ScoreWindow::OnFind() {
  Guarded(ctx_.prompter, [this] {
    auto rs = FindScores(ctx_.session.store(), subjects_, Combo1->currentText(),
                         Combo2->currentText(), Combo3->currentText(), Combo5->currentText());
    if (rs->RecordCount() > 0) {
      ShowRows(rs, QStringLiteral("共有记录："), QStringLiteral("条。"));
    } else {
      // The grid is not rebound, but rs_ holds the empty result, so Modify and Delete then return
      // at once.
      rs_ = rs;  // the grid keeps what it shows
    }
  });
  Command3->setEnabled(false);
}

void ScoreWindow::OnAdd() {
  // Does nothing until some listing has been opened.
  if (!rs_) return;
  Guarded(ctx_.prompter,
          [this] { AddScore(ctx_.session.store(), *rs_, subjects_, Input(), ctx_.prompter); });
}

void ScoreWindow::OnModify() {
  if (!rs_ || rs_->RecordCount() == 0) return;
  Edit([this] { ModifyScore(ctx_.session.store(), *rs_, subjects_, Input(), ctx_.prompter); });
}

void ScoreWindow::OnDelete() {
  if (!rs_ || rs_->RecordCount() == 0) return;
  bool deleted = false;
  Edit([&] { deleted = DeleteScore(*rs_, ctx_.prompter); });
  // AfterDelete runs only when a row was actually removed, not after a refusal or a failure.
  if (deleted) AfterDelete();
}

void ScoreWindow::OnClassWindow() { SwitchTo(new ClassWindow(ctx_)); }

void ScoreWindow::OnImport() {
  // The import window is opened first and this one closes after it.
  ctx_.navigator.OpenImport(QStringLiteral("Fszb"));
  close();
}

// A fresh window reloads the subject names, so the boxes and width follow the current subjects.
void ScoreWindow::Reopen() { SwitchTo(new ScoreWindow(ctx_)); }

}  // namespace kv
