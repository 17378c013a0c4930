#include "mainwindow/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHash>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include "excel/exports.h"
#include "mainwindow/about_window.h"
#include "mainwindow/help_window.h"
#include "mainwindow/key_window.h"
#include "mainwindow/maintenance.h"
#include "mainwindow/navigation.h"
#include "mainwindow/rights.h"
#include "ui/guard.h"
#include "ui/qt_controls.h"
#include "ui/qt_worker.h"

namespace kv {

namespace {

QToolButton* MakePicture(QWidget* parent, const QString& name, const QString& icon,
                         const QString& tip) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(QIcon(icon));
  b->setIconSize(QSize(72, 72));
  b->setAutoRaise(true);
  b->setToolTip(tip);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

form1::form1(AppContext& ctx, QWidget* parent) : QMainWindow(parent), ctx_(ctx) {
  setObjectName(QStringLiteral("form1"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(MainTitle(ctx_.session.curUserName, ctx_.session.curUserType));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  BuildMenu();
  BuildFrame();
  ApplyRights();
  RefreshGuide();
  resize(744, 438);  // 11160 x 6570 twips
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

QAction* form1::Entry(const QString& objectName) const {
  return findChild<QAction*>(objectName, Qt::FindChildrenRecursively);
}

QMenu* form1::Menu(const QString& objectName) const {
  return findChild<QMenu*>(objectName, Qt::FindChildrenRecursively);
}

void form1::BuildMenu() {
  QMenuBar* bar = menuBar();
  auto menu = [this](QWidget* owner, const QString& name, const QString& caption) {
    QMenu* m = new QMenu(caption, owner);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name + QStringLiteral("_menu"));
    if (auto* b = qobject_cast<QMenuBar*>(owner)) {
      b->addMenu(m);
    } else {
      static_cast<QMenu*>(owner)->addMenu(m);
    }
    return m;
  };
  auto entry = [this](QWidget* owner, const QString& name, const QString& caption,
                      void (form1::*handler)()) {
    QAction* a = new QAction(caption, owner);
    a->setObjectName(name);
    owner->addAction(a);
    connect(a, &QAction::triggered, this, handler);
    return a;
  };

  QMenu* setup = menu(bar, QStringLiteral("setup"), QStringLiteral("系统设置"));
  entry(setup, QStringLiteral("Reset"), QStringLiteral("初始化"), &form1::OnReset);
  setup->addSeparator();
  entry(setup, QStringLiteral("usersetup"), QStringLiteral("用户管理"), &form1::OnUsersetup);
  entry(setup, QStringLiteral("editpass"), QStringLiteral("用户密码修改"), &form1::OnEditpass);
  setup->addSeparator();
  entry(setup, QStringLiteral("copymdb"), QStringLiteral("数据库备份"), &form1::OnCopymdb);
  entry(setup, QStringLiteral("bakcopymdb"), QStringLiteral("数据库还原"), &form1::OnBakcopymdb);
  entry(setup, QStringLiteral("ysmdb"), QStringLiteral("数据库压缩保存"), &form1::OnYsmdb);
  entry(setup, QStringLiteral("rekey"), QStringLiteral("更改数据库密钥"), &form1::OnRekey);

  QMenu* inputdata = menu(bar, QStringLiteral("inputdata"), QStringLiteral("数据录入"));
  QMenu* kmsetup = menu(inputdata, QStringLiteral("Kmsetup"), QStringLiteral("科目设置"));
  entry(kmsetup, QStringLiteral("inputKmsetup"), QStringLiteral("录入"), &form1::OnInputKmsetup);
  entry(kmsetup, QStringLiteral("fromexcelKmsetup"), QStringLiteral("从Excel导入"),
        &form1::OnFromexcelKmsetup);
  entry(inputdata, QStringLiteral("createexcel"), QStringLiteral("生成空表"),
        &form1::OnCreateexcel);
  QMenu* classinf = menu(inputdata, QStringLiteral("classinf"), QStringLiteral("班级信息"));
  entry(classinf, QStringLiteral("enter"), QStringLiteral("录入\\修改"), &form1::OnEnter);
  entry(classinf, QStringLiteral("cfromexcel"), QStringLiteral("导入Excel数据"),
        &form1::OnCfromexcel);
  QMenu* fenshu = menu(inputdata, QStringLiteral("fenshu"), QStringLiteral("考试成绩"));
  entry(fenshu, QStringLiteral("fenshuenter"), QStringLiteral("录入\\修改"), &form1::OnFenshuenter);
  entry(fenshu, QStringLiteral("fromexcel"), QStringLiteral("导入Excel数据"), &form1::OnFromexcel);

  entry(bar, QStringLiteral("dataanalysis"), QStringLiteral("数据分析"), &form1::OnDataanalysis);
  entry(bar, QStringLiteral("Dataquiry0"), QStringLiteral("数据查询"), &form1::OnDataquiry0);
  entry(bar, QStringLiteral("charts"), QStringLiteral("图表"), &form1::OnCharts);

  QMenu* outputdata = menu(bar, QStringLiteral("outputdata"), QStringLiteral("数据输出"));
  QMenu* tj =
      menu(outputdata, QStringLiteral("Tjjgtoexcel"), QStringLiteral("手动导出统计结果到Excel"));
  entry(tj, QStringLiteral("Kmsetuptoexcel"), QStringLiteral("导出科目设置表到Excel"),
        &form1::OnKmsetuptoexcel);
  entry(tj, QStringLiteral("Bjxxbtoexcel"), QStringLiteral("导出班级信息表到Excel"),
        &form1::OnBjxxbtoexcel);
  entry(tj, QStringLiteral("Fszbtoexcel"), QStringLiteral("导出分数总表到Excel"),
        &form1::OnFszbtoexcel);
  tj->addSeparator();
  entry(tj, QStringLiteral("Pllyftoexcel"), QStringLiteral("导出片两率一分"),
        &form1::OnPllyftoexcel);
  entry(tj, QStringLiteral("Xllyftoexcel"), QStringLiteral("导出分校两率一分"),
        &form1::OnXllyftoexcel);
  entry(tj, QStringLiteral("Bllyftoexcel"), QStringLiteral("导出分班两率一分"),
        &form1::OnBllyftoexcel);
  entry(tj, QStringLiteral("Jllyftoexcel"), QStringLiteral("导出分教师两率一分"),
        &form1::OnJllyftoexcel);
  tj->addSeparator();
  entry(tj, QStringLiteral("Xzfsjfbtoexcel"), QStringLiteral("导出校总分生均分"),
        &form1::OnXzfsjfbtoexcel);
  entry(tj, QStringLiteral("Bzfsjfbtoexcel"), QStringLiteral("导出班总分生均分"),
        &form1::OnBzfsjfbtoexcel);
  entry(tj, QStringLiteral("Zfmcbtoexcel"), QStringLiteral("导出总分排名"), &form1::OnZfmcbtoexcel);
  entry(tj, QStringLiteral("Fdrsbtoexcel"), QStringLiteral("导出单科分数段人数"),
        &form1::OnFdrsbtoexcel);
  entry(tj, QStringLiteral("Dkpmtoexcel"), QStringLiteral("导出单科排名"), &form1::OnDkpmtoexcel);
  tj->addSeparator();
  entry(tj, QStringLiteral("Bfdrsbtoexcel"), QStringLiteral("导出班总分分段人数表"),
        &form1::OnBfdrsbtoexcel);
  entry(tj, QStringLiteral("Xzffdrstoexcel"), QStringLiteral("导出校总分分段人数表"),
        &form1::OnXzffdrstoexcel);
  outputdata->addSeparator();
  entry(outputdata, QStringLiteral("Onekeyoutalltb"), QStringLiteral("一键导出所有表"),
        &form1::OnOnekeyoutalltb);

  QMenu* help = menu(bar, QStringLiteral("help"), QStringLiteral("帮助"));
  entry(help, QStringLiteral("usehelp"), QStringLiteral("使用帮助"), &form1::OnUsehelp);
  entry(help, QStringLiteral("about"), QStringLiteral("关于"), &form1::OnAbout);

  entry(bar, QStringLiteral("Exit"), QStringLiteral("退出"), &form1::OnExit);
}

void form1::BuildFrame() {
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  Line1 = new QFrame(central);
  Line1->setObjectName(QStringLiteral("Line1"));
  Line1->setFrameShape(QFrame::HLine);
  Line1->setFrameShadow(QFrame::Sunken);
  outer->addWidget(Line1);
  outer->addSpacing(20);  // 300 twips

  Frame1 = new QFrame(central);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setFrameShape(QFrame::NoFrame);
  Frame1->installEventFilter(this);
  auto* grid = new QGridLayout(Frame1);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(8);

  Label1 = MakeLabel(Frame1, QStringLiteral("Label1"), QStringLiteral("欢迎使用Kevomar！"));
  QFont big = Label1->font();
  big.setPointSize(big.pointSize() + 10);
  big.setBold(true);
  Label1->setFont(big);
  Label1->setAlignment(Qt::AlignCenter);
  grid->addWidget(Label1, 0, 0, 1, 5);

  const QStringList captions = {QStringLiteral("1：系统初始化"), QStringLiteral("2：考试科目设置"),
                                QStringLiteral("3：班级信息录入"), QStringLiteral("4：成绩录入"),
                                QStringLiteral("5：统计分析")};
  QLabel** labels[] = {&Label4, &Label5, &Label6, &Label7, &Label8};
  QToolButton** pictures[] = {&Picture1, &Picture2, &Picture3, &Picture4, &Picture5};
  for (int i = 0; i < 5; ++i) {
    *labels[i] = MakeLabel(Frame1, QStringLiteral("Label%1").arg(i + 4), captions[i]);
    (*labels[i])->setAlignment(Qt::AlignCenter);
    grid->addWidget(*labels[i], 1, i);
    *pictures[i] = MakePicture(Frame1, QStringLiteral("Picture%1").arg(i + 1),
                               QStringLiteral(":/icons/step%1.png").arg(i + 1), captions[i]);
    grid->addWidget(*pictures[i], 2, i, Qt::AlignCenter);
    connect(*pictures[i], &QToolButton::clicked, this, [this, i] { OnPicture(i + 1); });
  }

  Label3 = MakeLabel(Frame1, QStringLiteral("Label3"), QString());
  Label3->hide();
  grid->addWidget(Label3, 3, 0, 1, 5);
  Label2 = MakeLabel(Frame1, QStringLiteral("Label2"),
                     QStringLiteral("如果您是第一次使用，您可以先看一下帮助菜单中的帮助内容。"));
  grid->addWidget(Label2, 4, 0, 1, 4);
  auto* exitBox = new QHBoxLayout();
  Label9 = MakeLabel(Frame1, QStringLiteral("Label9"), QStringLiteral("退 出"));
  Picture7 = MakePicture(Frame1, QStringLiteral("Picture7"), QStringLiteral(":/icons/exit.png"),
                         QStringLiteral("退出"));
  Picture7->setIconSize(QSize(40, 40));
  exitBox->addStretch();
  exitBox->addWidget(Label9);
  exitBox->addWidget(Picture7);
  grid->addLayout(exitBox, 4, 4);
  connect(Picture7, &QToolButton::clicked, this, [this] { OnPicture(7); });

  outer->addWidget(Frame1, 0, Qt::AlignHCenter);
  outer->addSpacing(12);
  Guide = MakeLabel(central, QStringLiteral("Guide"), QString());
  Guide->setAlignment(Qt::AlignCenter);
  Guide->setTextFormat(Qt::RichText);
  Guide->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  connect(Guide, &QLabel::linkActivated, this, &form1::OnGuideLink);
  outer->addWidget(Guide);
  outer->addStretch();
  Label10 = MakeLabel(central, QStringLiteral("Label10"), ExcelVersionLine());
  Label10->setContentsMargins(12, 0, 12, 8);
  outer->addWidget(Label10);
  setCentralWidget(central);
}

void form1::ApplyRights() {
  for (const QString& name : DeniedEntries(ctx_.session.curUserType)) {
    if (QMenu* m = Menu(name)) {
      m->menuAction()->setEnabled(false);
    } else if (QAction* a = Entry(name)) {
      a->setEnabled(false);
    }
  }
}

void form1::OnPicture(int picture) {
  if (!PictureAllowed(ctx_.session.curUserType, picture)) {
    ctx_.prompter.Ask({QStringLiteral("没有操作权限！"), Message::Icon::Question,
                       Message::Buttons::Ok, QStringLiteral("提示信息")});
    return;
  }
  switch (picture) {
    case 1:
      OnReset();
      break;
    case 2:
      OnInputKmsetup();
      break;
    case 3:
      OnEnter();
      break;
    case 4:
      OnFenshuenter();
      break;
    case 5:
      OnDataanalysis();
      break;
    default:
      OnExit();
  }
}

void form1::RefreshGuide() {
  QList<GuideStep> steps;
  if (!Guarded(ctx_.prompter, [&] { steps = GuideSteps(ctx_.session); })) return;
  if (GuideFinished(steps)) {
    Guide->clear();
    Guide->hide();
    return;
  }
  QStringList parts;
  for (int i = 0; i < steps.size(); ++i) {
    const QString link =
        QStringLiteral("<a href=\"step%1\">%2</a>").arg(i + 1).arg(steps[i].caption);
    parts << (steps[i].done ? QStringLiteral("<span style=\"color:#2e7d32\">✔</span>") + link
                            : link);
  }
  Guide->setText(QStringLiteral("开始使用：") + parts.join(QStringLiteral(" → ")));
  Guide->show();
}

void form1::OnGuideLink(const QString& link) {
  // Each step goes where its menu entry goes, with the same rights and the same checks.
  static const QHash<QString, QString> kEntries = {
      {QStringLiteral("step1"), QStringLiteral("inputKmsetup")},
      {QStringLiteral("step2"), QStringLiteral("enter")},
      {QStringLiteral("step3"), QStringLiteral("fenshuenter")},
      {QStringLiteral("step4"), QStringLiteral("enter")},
      {QStringLiteral("step5"), QStringLiteral("dataanalysis")},
      {QStringLiteral("step6"), QStringLiteral("Dataquiry0")}};
  QAction* entry = Entry(kEntries.value(link));
  if (!entry) return;
  bool usable = entry->isEnabled();
  for (QObject* p = entry->parent(); p; p = p->parent()) {
    if (auto* m = qobject_cast<QMenu*>(p); m && !m->menuAction()->isEnabled()) usable = false;
  }
  if (!usable) {
    ctx_.prompter.Ask({QStringLiteral("没有操作权限！"), Message::Icon::Question,
                       Message::Buttons::Ok, QStringLiteral("提示信息")});
    return;
  }
  entry->trigger();
}

void form1::changeEvent(QEvent* event) {
  // Back from another window: the store may have moved on.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) RefreshGuide();
  QMainWindow::changeEvent(event);
}

void form1::mousePressEvent(QMouseEvent* event) {
  // The welcome texts go at the first click; they come back only with a new main window.
  Label1->clear();
  Label2->clear();
  Label3->clear();
  Label10->clear();
  QMainWindow::mousePressEvent(event);
}

bool form1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Frame1 && event->type() == QEvent::MouseButtonPress) {
    Label1->clear();
    Label2->clear();
    Label3->clear();
    return true;  // the bottom line stays: the click does not reach the window
  }
  return QMainWindow::eventFilter(watched, event);
}

void form1::closeEvent(QCloseEvent* event) {
  CloseOtherWindows();
  event->accept();
}

void form1::CloseOtherWindows() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w != this && w->isVisible()) w->close();
  }
}

bool form1::RequireTable(const QString& table) {
  bool found = false;
  Guarded(ctx_.prompter, [&] { found = ctx_.session.store().TableExists(table); });
  if (!found) msgKmsz();
  return found;
}

void form1::msgKmsz() {
  if (AskOpenSubjectSetup(ctx_.prompter)) OpenForm2(false);
}

void form1::OpenForm2(bool modal) {
  ctx_.navigator.Open(modal ? Navigator::Window::SubjectSetup : Navigator::Window::Subjects);
}

void form1::OnReset() {
  Guarded(ctx_.prompter,
          [this] { Reset(ctx_.session, ctx_.prompter, [this] { CloseOtherWindows(); }); });
}

void form1::OnUsersetup() { ctx_.navigator.Open(Navigator::Window::Users); }

void form1::OnEditpass() { ctx_.navigator.Open(Navigator::Window::Password); }

void form1::OnCopymdb() {
  Guarded(ctx_.prompter, [this] { BackupStore(ctx_.session, ctx_.prompter, ctx_.files); });
}

void form1::OnBakcopymdb() {
  Guarded(ctx_.prompter, [this] { RestoreStore(ctx_.session, ctx_.prompter, ctx_.files); });
}

void form1::OnYsmdb() {
  Guarded(ctx_.prompter, [this] { CompactStore(ctx_.session, ctx_.prompter, ctx_.files); });
}

void form1::OnRekey() {
  auto* w = new frmKey(ctx_, this);
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
}

void form1::OnInputKmsetup() { OpenForm2(true); }

void form1::OnFromexcelKmsetup() { ctx_.navigator.OpenImport(QStringLiteral("Kmszb")); }

void form1::OnCreateexcel() {
  BlankOutcome outcome = BlankOutcome::Cancelled;
  Guarded(ctx_.prompter,
          [&] { outcome = CreateBlankWorkbook(ctx_.session.store(), ctx_.prompter, ctx_.files); });
  if (outcome == BlankOutcome::NoSubjects) msgKmsz();
}

void form1::OnEnter() {
  if (!RequireTable(QStringLiteral("Bjxxb"))) return;
  ctx_.navigator.Open(Navigator::Window::Classes);
}

void form1::OnCfromexcel() {
  if (!RequireTable(QStringLiteral("Bjxxb"))) return;
  ctx_.navigator.OpenImport(QStringLiteral("Bjxxb"));
}

void form1::OnFenshuenter() {
  if (!RequireTable(QStringLiteral("Bjxxb"))) return;
  ctx_.navigator.Open(Navigator::Window::Scores);
}

void form1::OnFromexcel() {
  if (!RequireTable(QStringLiteral("Fszb"))) return;
  ctx_.navigator.OpenImport(QStringLiteral("Fszb"));
}

void form1::OnDataanalysis() {
  bool ok = false;
  Guarded(ctx_.prompter, [&] { ok = CanStartAnalysis(ctx_.session, ctx_.prompter); });
  if (!ok) return;
  ctx_.navigator.Open(Navigator::Window::Analysis);
}

void form1::OnDataquiry0() {
  bool ok = false;
  Guarded(ctx_.prompter, [&] { ok = CanStartQuery(ctx_.session, ctx_.prompter); });
  if (!ok) return;
  ctx_.navigator.Open(Navigator::Window::Query);
}

void form1::OnCharts() {
  bool ok = false;
  Guarded(ctx_.prompter, [&] { ok = CanStartQuery(ctx_.session, ctx_.prompter); });
  if (!ok) return;
  ctx_.navigator.Open(Navigator::Window::Charts);
}

void form1::ExportTable(const QString& table, const QString& sheet, const QString& title) {
  Guarded(ctx_.prompter, [&] {
    ExportTableToExcel(ctx_.session.store(), ctx_.prompter, ctx_.files, table, sheet, title);
  });
}

void form1::ExportBySubject(const QString& table, const QString& title) {
  Guarded(ctx_.prompter, [&] {
    ExportBySubjectToExcel(ctx_.session.store(), ctx_.prompter, ctx_.files, table, title);
  });
}

void form1::ExportSubjectTables(const QString& suffix) {
  Guarded(ctx_.prompter, [&] {
    ExportSubjectTablesToExcel(ctx_.session.store(), ctx_.prompter, ctx_.files, suffix);
  });
}

void form1::OnKmsetuptoexcel() { ExportTable("Kmszb", "sheet1", "科目设置表"); }
void form1::OnBjxxbtoexcel() { ExportTable("Bjxxb", "sheet1", "班级信息表"); }
void form1::OnFszbtoexcel() { ExportTable("Fszb", "sheet1", "分数总表"); }
void form1::OnPllyftoexcel() { ExportTable("Pllyfb", "sheet1", "片两率一分表"); }
void form1::OnXllyftoexcel() { ExportBySubject("Xllyfb", "校两率一分"); }
void form1::OnBllyftoexcel() { ExportBySubject("Bllyfb", "班两率一分"); }
void form1::OnJllyftoexcel() { ExportBySubject("Jllyfb", "教师两率一分"); }
void form1::OnXzfsjfbtoexcel() { ExportTable("Xzfsjfb", "sheet1", "校总分生均分"); }
void form1::OnBzfsjfbtoexcel() { ExportTable("Bzfsjfb", "sheet1", "班总分生均分"); }
void form1::OnZfmcbtoexcel() { ExportTable("Zfmcb", "sheet1", "总分排名"); }
void form1::OnFdrsbtoexcel() { ExportSubjectTables("单科分段人数表"); }
void form1::OnDkpmtoexcel() { ExportSubjectTables("单科排名表"); }
// The file and sheet name of this entry read "统表", as the menu has always written them.
void form1::OnBfdrsbtoexcel() { ExportTable("Zffdfstjb", "sheet1", "班总分分段人数统表"); }
void form1::OnXzffdrstoexcel() { ExportTable("XZffdfstjb", "sheet1", "校总分分段人数表"); }

void form1::OnOnekeyoutalltb() {
  Guarded(ctx_.prompter, [&] {
    Store& store = ctx_.session.store();
    // The workbooks are written on a worker; the window stays alive and 取消 leaves the folder
    // as it was.
    const auto writeBehindProgress = [&](const QString& folder, const std::vector<int>& kinds) {
      ProgressWindow progress(this, QStringLiteral("一键导出"), int(kinds.size()));
      progress.show();
      const QStringList stems = OneKeyStems();
      PendingWorkbooks pending;
      RunOnWorker([&] {
        pending = WriteWorkbookKindsAside(
            store, folder, kinds,
            [&](const KindResult& r) {
              progress.Step(r.outcome == KindOutcome::Written
                                ? QStringLiteral("已写好：%1.xlsx").arg(stems[r.kind - 1])
                                : QStringLiteral("未导出：%1.xlsx").arg(stems[r.kind - 1]));
            },
            [&] { return progress.Cancelled(); });
      });
      // A 取消 that came after the last workbook was written still keeps them all out.
      pending.cancelled = pending.cancelled || progress.Cancelled();
      progress.hide();
      return pending;
    };
    ExportAllTables(store, ctx_.prompter, ctx_.files, ctx_.opener, writeBehindProgress);
  });
}

void form1::OnUsehelp() { (new HelpWindow(this))->show(); }

void form1::OnAbout() { (new frmAbout(ctx_, this))->show(); }

void form1::OnExit() { close(); }

}  // namespace kv
