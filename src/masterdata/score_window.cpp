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

int ScoreWindow::FrameWidthTwips(int subjectCount) {
  return 800 * subjectCount + (1170 + 435 + 1065 + 960) + 800;
}

int ScoreWindow::WindowWidthTwips(int subjectCount) {
  const int top = 2955 + 7680;
  const int frame = FrameWidthTwips(subjectCount);
  return top + 100 >= frame ? top + 400 : frame + 300;
}

ScoreWindow::ScoreWindow(AppContext& ctx, QWidget* parent) : EntryWindow(ctx, parent) {
  setObjectName(QStringLiteral("ScoreWindow"));
  setWindowTitle(QStringLiteral("分数录入"));

  numberGroup_ = new QGroupBox(QStringLiteral("按学号查询"), this);
  numberGroup_->setObjectName(QStringLiteral("numberGroup"));
  numberGroup_->setGeometry(TwRect(105, 210, 2955, 855));
  numberBox_ = new QComboBox(numberGroup_);
  numberBox_->setObjectName(QStringLiteral("numberBox"));
  numberBox_->setEditable(true);
  numberBox_->setEditText(kNumberPrompt);
  numberBox_->setGeometry(TwRect(105, 315, 1800, 300));
  findByNumberButton_ = MakeButton(numberGroup_, "findByNumberButton", QStringLiteral("查 找"),
                                   TwRect(1995, 315, 750, 330));

  conditionGroup_ = new QGroupBox(QStringLiteral("按条件查询"), this);
  conditionGroup_->setObjectName(QStringLiteral("conditionGroup"));
  conditionGroup_->setGeometry(TwRect(3150, 210, 7680, 855));
  schoolLabel_ = MakeLabel(conditionGroup_, QStringLiteral("schoolLabel"),
                           QStringLiteral("学 校："), TwRect(120, 200, 1380, 280));
  schoolBox_ = MakeCombo(conditionGroup_, "schoolBox", kAll, TwRect(120, 480, 1380, 300));
  classLabel_ = MakeLabel(conditionGroup_, QStringLiteral("classLabel"), QStringLiteral("班 级："),
                          TwRect(1680, 200, 1380, 280));
  classBox_ = MakeCombo(conditionGroup_, "classBox", kAll, TwRect(1680, 480, 1380, 300));
  nameLabel_ = MakeLabel(conditionGroup_, QStringLiteral("nameLabel"), QStringLiteral("姓 名："),
                         TwRect(3240, 200, 1380, 280));
  nameBox_ = MakeCombo(conditionGroup_, "nameBox", kAll, TwRect(3240, 480, 1380, 300));
  sortLabel_ = MakeLabel(conditionGroup_, QStringLiteral("sortLabel"), QStringLiteral("排序："),
                         TwRect(4800, 200, 1575, 280));
  sortBox_ = MakeCombo(conditionGroup_, "sortBox", kSortDefault, TwRect(4800, 480, 1575, 300));
  sortBox_->addItems({kSortAscending, kSortDescending});
  findButton_ = MakeButton(conditionGroup_, "findButton", QStringLiteral("查 找"),
                           TwRect(6600, 360, 855, 330));

  recordGroup_ = new QGroupBox(QStringLiteral("编 辑"), this);
  recordGroup_->setObjectName(QStringLiteral("recordGroup"));
  struct Fixed {
    const char* label;
    const char* name;
    int x, w;
  };
  const Fixed fixed[] = {{"schoolColumnLabel", "学校", 105, 1170},
                         {"classColumnLabel", "班级", 1470, 435},
                         {"examNumberLabel", "考号", 2100, 1065},
                         {"nameColumnLabel", "姓名", 3360, 960}};
  for (const Fixed& f : fixed) {
    const QString name = QString::fromUtf8(f.name);
    MakeLabel(recordGroup_, QLatin1String(f.label), name, TwRect(f.x, 310, f.w, 300));
    AddBox(recordGroup_, name, name, TwRect(f.x, 630, f.w, 300));
  }

  editGroup_ = new QGroupBox(this);
  editGroup_->setObjectName(QStringLiteral("editGroup"));
  editGroup_->setGeometry(TwRect(105, 2280, 3165, 645));
  newButton_ =
      MakeButton(editGroup_, "newButton", QStringLiteral("新增"), TwRect(105, 180, 645, 330));
  addButton_ =
      MakeButton(editGroup_, "addButton", QStringLiteral("添加"), TwRect(765, 180, 645, 330));
  deleteButton_ =
      MakeButton(editGroup_, "deleteButton", QStringLiteral("删除"), TwRect(1545, 180, 645, 330));
  modifyButton_ =
      MakeButton(editGroup_, "modifyButton", QStringLiteral("修改"), TwRect(2310, 180, 645, 330));

  navigationGroup_ = new QGroupBox(this);
  navigationGroup_->setObjectName(QStringLiteral("navigationGroup"));
  navigationGroup_->setGeometry(TwRect(3465, 2280, 3480, 645));
  firstButton_ = MakeButton(navigationGroup_, "firstButton", QStringLiteral("第一条"),
                            TwRect(105, 180, 720, 330));
  previousButton_ = MakeButton(navigationGroup_, "previousButton", QStringLiteral("上一条"),
                               TwRect(840, 180, 720, 330));
  nextButton_ = MakeButton(navigationGroup_, "nextButton", QStringLiteral("下一条"),
                           TwRect(1575, 180, 825, 330));
  lastButton_ = MakeButton(navigationGroup_, "lastButton", QStringLiteral("最后一条"),
                           TwRect(2415, 180, 960, 330));

  grid_ = new DataGrid(this);
  grid_->setObjectName(QStringLiteral("grid"));
  grid_->setGeometry(TwRect(105, 3000, 10980, 6000));

  classWindowButton_ =
      MakeButton(this, "classWindowButton", QStringLiteral("打开班级信息录入窗口验证人数逻辑关系"),
                 TwRect(4200, 9120, 3615, 495));
  importButton_ = MakeButton(this, "importButton", QStringLiteral("从Excel导入"),
                             TwRect(8160, 9120, 1335, 495));
  exitButton_ =
      MakeButton(this, "exitButton", QStringLiteral("退 出"), TwRect(9720, 9120, 975, 495));

  FillOnFocus(classBox_,
              [this] { return ClassNames(ctx_.session.store(), schoolBox_->currentText()); });
  FillOnFocus(nameBox_, [this] {
    return StudentNames(ctx_.session.store(), schoolBox_->currentText(), classBox_->currentText());
  });

  ConnectCommon();
  connect(findByNumberButton_, &QPushButton::clicked, this, &ScoreWindow::OnFindByNumber);
  connect(findButton_, &QPushButton::clicked, this, &ScoreWindow::OnFind);
  connect(classWindowButton_, &QPushButton::clicked, this, &ScoreWindow::OnClassWindow);
  connect(importButton_, &QPushButton::clicked, this, &ScoreWindow::OnImport);
  connect(exitButton_, &QPushButton::clicked, this, &QWidget::close);

  LoadSubjectNames();
  for (int i = 0; i < subjects_.size(); ++i) {
    const QString& name = subjects_[i];
    MakeLabel(recordGroup_, name + QStringLiteral("a"), name, TwRect(4500 + 800 * i, 310, 600, 300))
        ->setVisible(true);
    AddBox(recordGroup_, name, name, TwRect(4500 + 800 * i, 630, 600, 300));
  }
  const int k = int(subjects_.size());
  recordGroup_->setGeometry(TwRect(105, 1155, FrameWidthTwips(k), 1065));
  resize(Tw(WindowWidthTwips(k)), Tw(9690));
  CentreOnScreen();

  ListAll();
  addButton_->setEnabled(false);
}

void ScoreWindow::ListAll() {
  Guarded(ctx_.prompter, [this] {
    Refill(schoolBox_, SchoolNames(ctx_.session.store(), QStringLiteral("Bjxxb")));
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
  for (const QString& s : subjects_) in.scores << boxes_.value(s)->text();
  return in;
}

void ScoreWindow::OnFindByNumber() {
  const QString number = numberBox_->currentText();
  if (number.isEmpty() || number == kNumberPrompt) {
    ctx_.prompter.Ask({QStringLiteral("请输入考号后再查询！"), Message::Icon::None,
                       Message::Buttons::Ok, QStringLiteral("提示！")});
    return;
  }
  Guarded(ctx_.prompter, [&] {
    rs_ = FindByExamNumber(ctx_.session.store(), number);
    grid_->Bind(rs_);
    if (rs_->RecordCount() > 0) {
      FitGridColumns();
      ShowCount(grid_, false);
    }
    ShowCurrent();
  });
  addButton_->setEnabled(false);
}

void ScoreWindow::OnFind() {
  Guarded(ctx_.prompter, [this] {
    auto rs =
        FindScores(ctx_.session.store(), subjects_, schoolBox_->currentText(),
                   classBox_->currentText(), nameBox_->currentText(), sortBox_->currentText());
    if (rs->RecordCount() > 0) {
      ShowRows(rs, QStringLiteral("共有记录："), QStringLiteral("条。"));
    } else {
      rs_ = rs;  // the grid keeps what it shows
    }
  });
  addButton_->setEnabled(false);
}

void ScoreWindow::OnAdd() {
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
  if (deleted) AfterDelete();
}

void ScoreWindow::OnClassWindow() { SwitchTo(new ClassWindow(ctx_)); }

void ScoreWindow::OnImport() {
  ctx_.navigator.OpenImport(QStringLiteral("Fszb"));
  close();
}

void ScoreWindow::Reopen() { SwitchTo(new ScoreWindow(ctx_)); }

}  // namespace kv
