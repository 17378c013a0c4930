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

MainWindow::MainWindow(AppContext& ctx, QWidget* parent) : QMainWindow(parent), ctx_(ctx) {
  setObjectName(QStringLiteral("MainWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(MainTitle(ctx_.session.userName, ctx_.session.userType));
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

QAction* MainWindow::Entry(const QString& objectName) const {
  return findChild<QAction*>(objectName, Qt::FindChildrenRecursively);
}

QMenu* MainWindow::Menu(const QString& objectName) const {
  return findChild<QMenu*>(objectName, Qt::FindChildrenRecursively);
}

void MainWindow::BuildMenu() {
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
                      void (MainWindow::*handler)()) {
    QAction* a = new QAction(caption, owner);
    a->setObjectName(name);
    owner->addAction(a);
    connect(a, &QAction::triggered, this, handler);
    return a;
  };

  QMenu* setup = menu(bar, QStringLiteral("setup"), QStringLiteral("系统设置"));
  entry(setup, QStringLiteral("Reset"), QStringLiteral("初始化"), &MainWindow::OnReset);
  setup->addSeparator();
  entry(setup, QStringLiteral("usersetup"), QStringLiteral("用户管理"), &MainWindow::OnUsersetup);
  entry(setup, QStringLiteral("editpass"), QStringLiteral("用户密码修改"), &MainWindow::OnEditpass);
  setup->addSeparator();
  entry(setup, QStringLiteral("copymdb"), QStringLiteral("数据库备份"), &MainWindow::OnCopymdb);
  entry(setup, QStringLiteral("bakcopymdb"), QStringLiteral("数据库还原"),
        &MainWindow::OnBakcopymdb);
  entry(setup, QStringLiteral("ysmdb"), QStringLiteral("数据库压缩保存"), &MainWindow::OnYsmdb);
  entry(setup, QStringLiteral("rekey"), QStringLiteral("更改数据库密钥"), &MainWindow::OnRekey);

  QMenu* inputdata = menu(bar, QStringLiteral("inputdata"), QStringLiteral("数据录入"));
  QMenu* kmsetup = menu(inputdata, QStringLiteral("Kmsetup"), QStringLiteral("科目设置"));
  entry(kmsetup, QStringLiteral("inputKmsetup"), QStringLiteral("录入"),
        &MainWindow::OnInputKmsetup);
  entry(kmsetup, QStringLiteral("fromexcelKmsetup"), QStringLiteral("从Excel导入"),
        &MainWindow::OnFromexcelKmsetup);
  entry(inputdata, QStringLiteral("createexcel"), QStringLiteral("生成空表"),
        &MainWindow::OnCreateexcel);
  QMenu* classinf = menu(inputdata, QStringLiteral("classinf"), QStringLiteral("班级信息"));
  entry(classinf, QStringLiteral("enter"), QStringLiteral("录入\\修改"), &MainWindow::OnEnter);
  entry(classinf, QStringLiteral("cfromexcel"), QStringLiteral("导入Excel数据"),
        &MainWindow::OnCfromexcel);
  QMenu* fenshu = menu(inputdata, QStringLiteral("fenshu"), QStringLiteral("考试成绩"));
  entry(fenshu, QStringLiteral("fenshuenter"), QStringLiteral("录入\\修改"),
        &MainWindow::OnFenshuenter);
  entry(fenshu, QStringLiteral("fromexcel"), QStringLiteral("导入Excel数据"),
        &MainWindow::OnFromexcel);

  entry(bar, QStringLiteral("dataanalysis"), QStringLiteral("数据分析"),
        &MainWindow::OnDataanalysis);
  entry(bar, QStringLiteral("Dataquiry0"), QStringLiteral("数据查询"), &MainWindow::OnDataquiry0);
  entry(bar, QStringLiteral("charts"), QStringLiteral("图表"), &MainWindow::OnCharts);

  QMenu* outputdata = menu(bar, QStringLiteral("outputdata"), QStringLiteral("数据输出"));
  QMenu* tj =
      menu(outputdata, QStringLiteral("Tjjgtoexcel"), QStringLiteral("手动导出统计结果到Excel"));
  entry(tj, QStringLiteral("Kmsetuptoexcel"), QStringLiteral("导出科目设置表到Excel"),
        &MainWindow::OnKmsetuptoexcel);
  entry(tj, QStringLiteral("Bjxxbtoexcel"), QStringLiteral("导出班级信息表到Excel"),
        &MainWindow::OnBjxxbtoexcel);
  entry(tj, QStringLiteral("Fszbtoexcel"), QStringLiteral("导出分数总表到Excel"),
        &MainWindow::OnFszbtoexcel);
  tj->addSeparator();
  entry(tj, QStringLiteral("Pllyftoexcel"), QStringLiteral("导出片两率一分"),
        &MainWindow::OnPllyftoexcel);
  entry(tj, QStringLiteral("Xllyftoexcel"), QStringLiteral("导出分校两率一分"),
        &MainWindow::OnXllyftoexcel);
  entry(tj, QStringLiteral("Bllyftoexcel"), QStringLiteral("导出分班两率一分"),
        &MainWindow::OnBllyftoexcel);
  entry(tj, QStringLiteral("Jllyftoexcel"), QStringLiteral("导出分教师两率一分"),
        &MainWindow::OnJllyftoexcel);
  tj->addSeparator();
  entry(tj, QStringLiteral("Xzfsjfbtoexcel"), QStringLiteral("导出校总分生均分"),
        &MainWindow::OnXzfsjfbtoexcel);
  entry(tj, QStringLiteral("Bzfsjfbtoexcel"), QStringLiteral("导出班总分生均分"),
        &MainWindow::OnBzfsjfbtoexcel);
  entry(tj, QStringLiteral("Zfmcbtoexcel"), QStringLiteral("导出总分排名"),
        &MainWindow::OnZfmcbtoexcel);
  entry(tj, QStringLiteral("Fdrsbtoexcel"), QStringLiteral("导出单科分数段人数"),
        &MainWindow::OnFdrsbtoexcel);
  entry(tj, QStringLiteral("Dkpmtoexcel"), QStringLiteral("导出单科排名"),
        &MainWindow::OnDkpmtoexcel);
  tj->addSeparator();
  entry(tj, QStringLiteral("Bfdrsbtoexcel"), QStringLiteral("导出班总分分段人数表"),
        &MainWindow::OnBfdrsbtoexcel);
  entry(tj, QStringLiteral("Xzffdrstoexcel"), QStringLiteral("导出校总分分段人数表"),
        &MainWindow::OnXzffdrstoexcel);
  outputdata->addSeparator();
  entry(outputdata, QStringLiteral("Onekeyoutalltb"), QStringLiteral("一键导出所有表"),
        &MainWindow::OnOnekeyoutalltb);

  QMenu* help = menu(bar, QStringLiteral("help"), QStringLiteral("帮助"));
  entry(help, QStringLiteral("usehelp"), QStringLiteral("使用帮助"), &MainWindow::OnUsehelp);
  entry(help, QStringLiteral("about"), QStringLiteral("关于"), &MainWindow::OnAbout);

  entry(bar, QStringLiteral("Exit"), QStringLiteral("退出"), &MainWindow::OnExit);
}

void MainWindow::BuildFrame() {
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
  connect(Guide, &QLabel::linkActivated, this, &MainWindow::OnGuideLink);
  outer->addWidget(Guide);
  outer->addStretch();
  Label10 = MakeLabel(central, QStringLiteral("Label10"), ExcelVersionLine());
  Label10->setContentsMargins(12, 0, 12, 8);
  outer->addWidget(Label10);
  setCentralWidget(central);
}

void MainWindow::ApplyRights() {
  for (const QString& name : DeniedEntries(ctx_.session.userType)) {
    if (QMenu* m = Menu(name)) {
      m->menuAction()->setEnabled(false);
    } else if (QAction* a = Entry(name)) {
      a->setEnabled(false);
    }
  }
}

void MainWindow::OnPicture(int picture) {
  if (!PictureAllowed(ctx_.session.userType, picture)) {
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

void MainWindow::RefreshGuide() {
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

void MainWindow::OnGuideLink(const QString& link) {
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

void MainWindow::changeEvent(QEvent* event) {
  // Back from another window: the store may have moved on.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) RefreshGuide();
  QMainWindow::changeEvent(event);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  // The welcome texts go at the first click; they come back only with a new main window.
  Label1->clear();
  Label2->clear();
  Label3->clear();
  Label10->clear();
  QMainWindow::mousePressEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Frame1 && event->type() == QEvent::MouseButtonPress) {
    Label1->clear();
    Label2->clear();
    Label3->clear();
    return true;  // the bottom line stays: the click does not reach the window
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  CloseOtherWindows();
  event->accept();
}

void MainWindow::CloseOtherWindows() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w != this && w->isVisible()) w->close();
  }
}

bool MainWindow::RequireTable(const QString& table) {
  bool found = false;
  Guarded(ctx_.prompter, [&] { found = ctx_.session.store().TableExists(table); });
  if (!found) msgKmsz();
  return found;
}

void MainWindow::msgKmsz() {
  if (AskOpenSubjectSetup(ctx_.prompter)) OpenForm2(false);
}

void MainWindow::OpenForm2(bool modal) {
  ctx_.navigator.Open(modal ? Navigator::Window::SubjectSetup : Navigator::Window::Subjects);
}

void MainWindow::OnReset() {
  Guarded(ctx_.prompter,
          [this] { Reset(ctx_.session, ctx_.prompter, [this] { CloseOtherWindows(); }); });
}

void MainWindow::OnUsersetup() { ctx_.navigator.Open(Navigator::Window::Users); }

void MainWindow::OnEditpass() { ctx_.navigator.Open(Navigator::Window::Password); }

void MainWindow::OnCopymdb() {
  Guarded(ctx_.prompter, [this] { BackupStore(ctx_.session, ctx_.prompter, ctx_.files); });
}

void MainWindow::OnBakcopymdb() {
  Guarded(ctx_.prompter, [this] { RestoreStore(ctx_.session, ctx_.prompter, ctx_.files); });
}

void MainWindow::OnYsmdb() {
  Guarded(ctx_.prompter, [this] { CompactStore(ctx_.session, ctx_.prompter, ctx_.files); });
}

void MainWindow::OnRekey() {
  auto* w = new KeyWindow(ctx_, this);
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
}

void MainWindow::OnInputKmsetup() { OpenForm2(true); }

void MainWindow::OnFromexcelKmsetup() { ctx_.navigator.OpenImport(QStringLiteral("Kmszb")); }

void MainWindow::OnCreateexcel() {
  BlankOutcome outcome = BlankOutcome::Cancelled;
  Guarded(ctx_.prompter,
          [&] { outcome = CreateBlankWorkbook(ctx_.session.store(), ctx_.prompter, ctx_.files); });
  if (outcome == BlankOutcome::NoSubjects) msgKmsz();
}

void MainWindow::OnEnter() {
  if (!RequireTable(QStringLiteral("Bjxxb"))) return;
  ctx_.navigator.Open(Navigator::Window::Classes);
}

void MainWindow::OnCfromexcel() {
  if (!RequireTable(QStringLiteral("Bjxxb"))) return;
  ctx_.navigator.OpenImport(QStringLiteral("Bjxxb"));
}

void MainWindow::OnFenshuenter() {
  if (!RequireTable(QStringLiteral("Bjxxb"))) return;
  ctx_.navigator.Open(Navigator::Window::Scores);
}

void MainWindow::OnFromexcel() {
  if (!RequireTable(QStringLiteral("Fszb"))) return;
  ctx_.navigator.OpenImport(QStringLiteral("Fszb"));
}

void MainWindow::OnDataanalysis() {
  bool ok = false;
  Guarded(ctx_.prompter, [&] { ok = CanStartAnalysis(ctx_.session, ctx_.prompter); });
  if (!ok) return;
  ctx_.navigator.Open(Navigator::Window::Analysis);
}

void MainWindow::OnDataquiry0() {
  bool ok = false;
  Guarded(ctx_.prompter, [&] { ok = CanStartQuery(ctx_.session, ctx_.prompter); });
  if (!ok) return;
  ctx_.navigator.Open(Navigator::Window::Query);
}

void MainWindow::OnCharts() {
  bool ok = false;
  Guarded(ctx_.prompter, [&] { ok = CanStartQuery(ctx_.session, ctx_.prompter); });
  if (!ok) return;
  ctx_.navigator.Open(Navigator::Window::Charts);
}

void MainWindow::ExportTable(const QString& table, const QString& sheet, const QString& title) {
  Guarded(ctx_.prompter, [&] {
    ExportTableToExcel(ctx_.session.store(), ctx_.prompter, ctx_.files, table, sheet, title);
  });
}

void MainWindow::ExportBySubject(const QString& table, const QString& title) {
  Guarded(ctx_.prompter, [&] {
    ExportBySubjectToExcel(ctx_.session.store(), ctx_.prompter, ctx_.files, table, title);
  });
}

void MainWindow::ExportSubjectTables(const QString& suffix) {
  Guarded(ctx_.prompter, [&] {
    ExportSubjectTablesToExcel(ctx_.session.store(), ctx_.prompter, ctx_.files, suffix);
  });
}

void MainWindow::OnKmsetuptoexcel() { ExportTable("Kmszb", "sheet1", "科目设置表"); }
void MainWindow::OnBjxxbtoexcel() { ExportTable("Bjxxb", "sheet1", "班级信息表"); }
void MainWindow::OnFszbtoexcel() { ExportTable("Fszb", "sheet1", "分数总表"); }
void MainWindow::OnPllyftoexcel() { ExportTable("Pllyfb", "sheet1", "片两率一分表"); }
void MainWindow::OnXllyftoexcel() { ExportBySubject("Xllyfb", "校两率一分"); }
void MainWindow::OnBllyftoexcel() { ExportBySubject("Bllyfb", "班两率一分"); }
void MainWindow::OnJllyftoexcel() { ExportBySubject("Jllyfb", "教师两率一分"); }
void MainWindow::OnXzfsjfbtoexcel() { ExportTable("Xzfsjfb", "sheet1", "校总分生均分"); }
void MainWindow::OnBzfsjfbtoexcel() { ExportTable("Bzfsjfb", "sheet1", "班总分生均分"); }
void MainWindow::OnZfmcbtoexcel() { ExportTable("Zfmcb", "sheet1", "总分排名"); }
void MainWindow::OnFdrsbtoexcel() { ExportSubjectTables("单科分段人数表"); }
void MainWindow::OnDkpmtoexcel() { ExportSubjectTables("单科排名表"); }
// The file and sheet name of this entry read "统表", as the menu has always written them.
void MainWindow::OnBfdrsbtoexcel() { ExportTable("Zffdfstjb", "sheet1", "班总分分段人数统表"); }
void MainWindow::OnXzffdrstoexcel() { ExportTable("XZffdfstjb", "sheet1", "校总分分段人数表"); }

void MainWindow::OnOnekeyoutalltb() {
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

void MainWindow::OnUsehelp() { (new HelpWindow(this))->show(); }

void MainWindow::OnAbout() { (new AboutWindow(ctx_, this))->show(); }

void MainWindow::OnExit() { close(); }

}  // namespace kv
