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

  QMenu* setupMenu = menu(bar, QStringLiteral("setup"), QStringLiteral("系统设置"));
  entry(setupMenu, QStringLiteral("reset"), QStringLiteral("初始化"), &MainWindow::OnReset);
  setupMenu->addSeparator();
  entry(setupMenu, QStringLiteral("users"), QStringLiteral("用户管理"), &MainWindow::OnUsers);
  entry(setupMenu, QStringLiteral("changePassword"), QStringLiteral("用户密码修改"),
        &MainWindow::OnChangePassword);
  setupMenu->addSeparator();
  entry(setupMenu, QStringLiteral("backup"), QStringLiteral("数据库备份"), &MainWindow::OnBackup);
  entry(setupMenu, QStringLiteral("restore"), QStringLiteral("数据库还原"), &MainWindow::OnRestore);
  entry(setupMenu, QStringLiteral("compact"), QStringLiteral("数据库压缩保存"),
        &MainWindow::OnCompact);
  entry(setupMenu, QStringLiteral("rekey"), QStringLiteral("更改数据库密钥"), &MainWindow::OnRekey);

  QMenu* entryMenu = menu(bar, QStringLiteral("dataEntry"), QStringLiteral("数据录入"));
  QMenu* subjectsMenu = menu(entryMenu, QStringLiteral("subjects"), QStringLiteral("科目设置"));
  entry(subjectsMenu, QStringLiteral("enterSubjects"), QStringLiteral("录入"),
        &MainWindow::OnEnterSubjects);
  entry(subjectsMenu, QStringLiteral("importSubjects"), QStringLiteral("从Excel导入"),
        &MainWindow::OnImportSubjects);
  entry(entryMenu, QStringLiteral("blankWorkbook"), QStringLiteral("生成空表"),
        &MainWindow::OnBlankWorkbook);
  QMenu* classesMenu = menu(entryMenu, QStringLiteral("classes"), QStringLiteral("班级信息"));
  entry(classesMenu, QStringLiteral("enterClasses"), QStringLiteral("录入\\修改"),
        &MainWindow::OnEnterClasses);
  entry(classesMenu, QStringLiteral("importClasses"), QStringLiteral("导入Excel数据"),
        &MainWindow::OnImportClasses);
  QMenu* scoresMenu = menu(entryMenu, QStringLiteral("scores"), QStringLiteral("考试成绩"));
  entry(scoresMenu, QStringLiteral("enterScores"), QStringLiteral("录入\\修改"),
        &MainWindow::OnEnterScores);
  entry(scoresMenu, QStringLiteral("importScores"), QStringLiteral("导入Excel数据"),
        &MainWindow::OnImportScores);

  entry(bar, QStringLiteral("analysis"), QStringLiteral("数据分析"), &MainWindow::OnAnalysis);
  entry(bar, QStringLiteral("archive"), QStringLiteral("考试档案"), &MainWindow::OnArchive);
  entry(bar, QStringLiteral("query"), QStringLiteral("数据查询"), &MainWindow::OnQuery);
  entry(bar, QStringLiteral("charts"), QStringLiteral("图表"), &MainWindow::OnCharts);

  QMenu* exportMenu = menu(bar, QStringLiteral("export"), QStringLiteral("数据输出"));
  QMenu* resultsMenu =
      menu(exportMenu, QStringLiteral("exportResults"), QStringLiteral("手动导出统计结果到Excel"));
  entry(resultsMenu, QStringLiteral("exportSubjects"), QStringLiteral("导出科目设置表到Excel"),
        &MainWindow::OnExportSubjects);
  entry(resultsMenu, QStringLiteral("exportClasses"), QStringLiteral("导出班级信息表到Excel"),
        &MainWindow::OnExportClasses);
  entry(resultsMenu, QStringLiteral("exportScores"), QStringLiteral("导出分数总表到Excel"),
        &MainWindow::OnExportScores);
  resultsMenu->addSeparator();
  entry(resultsMenu, QStringLiteral("exportAreaRates"), QStringLiteral("导出片两率一分"),
        &MainWindow::OnExportAreaRates);
  entry(resultsMenu, QStringLiteral("exportSchoolRates"), QStringLiteral("导出分校两率一分"),
        &MainWindow::OnExportSchoolRates);
  entry(resultsMenu, QStringLiteral("exportClassRates"), QStringLiteral("导出分班两率一分"),
        &MainWindow::OnExportClassRates);
  entry(resultsMenu, QStringLiteral("exportTeacherRates"), QStringLiteral("导出分教师两率一分"),
        &MainWindow::OnExportTeacherRates);
  resultsMenu->addSeparator();
  entry(resultsMenu, QStringLiteral("exportSchoolTotalMeans"), QStringLiteral("导出校总分生均分"),
        &MainWindow::OnExportSchoolTotalMeans);
  entry(resultsMenu, QStringLiteral("exportClassTotalMeans"), QStringLiteral("导出班总分生均分"),
        &MainWindow::OnExportClassTotalMeans);
  entry(resultsMenu, QStringLiteral("exportTotalRanks"), QStringLiteral("导出总分排名"),
        &MainWindow::OnExportTotalRanks);
  entry(resultsMenu, QStringLiteral("exportSubjectBands"), QStringLiteral("导出单科分数段人数"),
        &MainWindow::OnExportSubjectBands);
  entry(resultsMenu, QStringLiteral("exportSubjectRanks"), QStringLiteral("导出单科排名"),
        &MainWindow::OnExportSubjectRanks);
  resultsMenu->addSeparator();
  entry(resultsMenu, QStringLiteral("exportClassTotalBands"),
        QStringLiteral("导出班总分分段人数表"), &MainWindow::OnExportClassTotalBands);
  entry(resultsMenu, QStringLiteral("exportSchoolTotalBands"),
        QStringLiteral("导出校总分分段人数表"), &MainWindow::OnExportSchoolTotalBands);
  exportMenu->addSeparator();
  entry(exportMenu, QStringLiteral("exportAll"), QStringLiteral("一键导出所有表"),
        &MainWindow::OnExportAll);
  entry(exportMenu, QStringLiteral("reports"), QStringLiteral("生成报告"), &MainWindow::OnReports);

  QMenu* helpMenu = menu(bar, QStringLiteral("help"), QStringLiteral("帮助"));
  entry(helpMenu, QStringLiteral("helpContents"), QStringLiteral("使用帮助"),
        &MainWindow::OnHelpContents);
  entry(helpMenu, QStringLiteral("about"), QStringLiteral("关于"), &MainWindow::OnAbout);

  entry(bar, QStringLiteral("exit"), QStringLiteral("退出"), &MainWindow::OnExit);
}

void MainWindow::BuildFrame() {
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  menuLine_ = new QFrame(central);
  menuLine_->setObjectName(QStringLiteral("menuLine"));
  menuLine_->setFrameShape(QFrame::HLine);
  menuLine_->setFrameShadow(QFrame::Sunken);
  outer->addWidget(menuLine_);
  outer->addSpacing(20);  // 300 twips

  stepsFrame_ = new QFrame(central);
  stepsFrame_->setObjectName(QStringLiteral("stepsFrame"));
  stepsFrame_->setFrameShape(QFrame::NoFrame);
  stepsFrame_->installEventFilter(this);
  auto* grid = new QGridLayout(stepsFrame_);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(8);

  welcomeLabel_ =
      MakeLabel(stepsFrame_, QStringLiteral("welcomeLabel"), QStringLiteral("欢迎使用Kevomar！"));
  QFont big = welcomeLabel_->font();
  big.setPointSize(big.pointSize() + 10);
  big.setBold(true);
  welcomeLabel_->setFont(big);
  welcomeLabel_->setAlignment(Qt::AlignCenter);
  grid->addWidget(welcomeLabel_, 0, 0, 1, 5);

  const QStringList captions = {QStringLiteral("1：系统初始化"), QStringLiteral("2：考试科目设置"),
                                QStringLiteral("3：班级信息录入"), QStringLiteral("4：成绩录入"),
                                QStringLiteral("5：统计分析")};
  const QStringList steps = {QStringLiteral("reset"), QStringLiteral("subjects"),
                             QStringLiteral("classes"), QStringLiteral("scores"),
                             QStringLiteral("analysis")};
  QLabel** labels[] = {&resetLabel_, &subjectsLabel_, &classesLabel_, &scoresLabel_,
                       &analysisLabel_};
  QToolButton** pictures[] = {&resetButton_, &subjectsButton_, &classesButton_, &scoresButton_,
                              &analysisButton_};
  for (int i = 0; i < 5; ++i) {
    *labels[i] = MakeLabel(stepsFrame_, steps[i] + QStringLiteral("Label"), captions[i]);
    (*labels[i])->setAlignment(Qt::AlignCenter);
    grid->addWidget(*labels[i], 1, i);
    *pictures[i] = MakePicture(stepsFrame_, steps[i] + QStringLiteral("Button"),
                               QStringLiteral(":/icons/step%1.png").arg(i + 1), captions[i]);
    grid->addWidget(*pictures[i], 2, i, Qt::AlignCenter);
    connect(*pictures[i], &QToolButton::clicked, this, [this, i] { OnPicture(i + 1); });
  }

  excelNoteLabel_ = MakeLabel(stepsFrame_, QStringLiteral("excelNoteLabel"), QString());
  excelNoteLabel_->hide();
  grid->addWidget(excelNoteLabel_, 3, 0, 1, 5);
  helpNoteLabel_ =
      MakeLabel(stepsFrame_, QStringLiteral("helpNoteLabel"),
                QStringLiteral("如果您是第一次使用，您可以先看一下帮助菜单中的帮助内容。"));
  grid->addWidget(helpNoteLabel_, 4, 0, 1, 4);
  auto* exitBox = new QHBoxLayout();
  exitLabel_ = MakeLabel(stepsFrame_, QStringLiteral("exitLabel"), QStringLiteral("退 出"));
  exitButton_ = MakePicture(stepsFrame_, QStringLiteral("exitButton"),
                            QStringLiteral(":/icons/exit.png"), QStringLiteral("退出"));
  exitButton_->setIconSize(QSize(40, 40));
  exitBox->addStretch();
  exitBox->addWidget(exitLabel_);
  exitBox->addWidget(exitButton_);
  grid->addLayout(exitBox, 4, 4);
  connect(exitButton_, &QToolButton::clicked, this, [this] { OnPicture(7); });

  outer->addWidget(stepsFrame_, 0, Qt::AlignHCenter);
  outer->addSpacing(12);
  guide_ = MakeLabel(central, QStringLiteral("guide"), QString());
  guide_->setAlignment(Qt::AlignCenter);
  guide_->setTextFormat(Qt::RichText);
  guide_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  connect(guide_, &QLabel::linkActivated, this, &MainWindow::OnGuideLink);
  outer->addWidget(guide_);
  outer->addStretch();
  bottomLineLabel_ = MakeLabel(central, QStringLiteral("bottomLineLabel"), ExcelVersionLine());
  bottomLineLabel_->setContentsMargins(12, 0, 12, 8);
  outer->addWidget(bottomLineLabel_);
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
      OnEnterSubjects();
      break;
    case 3:
      OnEnterClasses();
      break;
    case 4:
      OnEnterScores();
      break;
    case 5:
      OnAnalysis();
      break;
    default:
      OnExit();
  }
}

void MainWindow::RefreshGuide() {
  QList<GuideStep> steps;
  if (!Guarded(ctx_.prompter, [&] { steps = GuideSteps(ctx_.session); })) return;
  if (GuideFinished(steps)) {
    guide_->clear();
    guide_->hide();
    return;
  }
  QStringList parts;
  for (int i = 0; i < steps.size(); ++i) {
    const QString link =
        QStringLiteral("<a href=\"step%1\">%2</a>").arg(i + 1).arg(steps[i].caption);
    parts << (steps[i].done ? QStringLiteral("<span style=\"color:#2e7d32\">✔</span>") + link
                            : link);
  }
  guide_->setText(QStringLiteral("开始使用：") + parts.join(QStringLiteral(" → ")));
  guide_->show();
}

void MainWindow::OnGuideLink(const QString& link) {
  // Each step goes where its menu entry goes, with the same rights and the same checks.
  static const QHash<QString, QString> kEntries = {
      {QStringLiteral("step1"), QStringLiteral("enterSubjects")},
      {QStringLiteral("step2"), QStringLiteral("enterClasses")},
      {QStringLiteral("step3"), QStringLiteral("enterScores")},
      {QStringLiteral("step4"), QStringLiteral("enterClasses")},
      {QStringLiteral("step5"), QStringLiteral("analysis")},
      {QStringLiteral("step6"), QStringLiteral("query")}};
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
  welcomeLabel_->clear();
  helpNoteLabel_->clear();
  excelNoteLabel_->clear();
  bottomLineLabel_->clear();
  QMainWindow::mousePressEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == stepsFrame_ && event->type() == QEvent::MouseButtonPress) {
    welcomeLabel_->clear();
    helpNoteLabel_->clear();
    excelNoteLabel_->clear();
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
  if (!found) OfferSubjectSetup();
  return found;
}

void MainWindow::OfferSubjectSetup() {
  if (AskOpenSubjectSetup(ctx_.prompter)) OpenSubjectWindow(false);
}

void MainWindow::OpenSubjectWindow(bool modal) {
  ctx_.navigator.Open(modal ? Navigator::Window::SubjectSetup : Navigator::Window::Subjects);
}

void MainWindow::OnReset() {
  Guarded(ctx_.prompter,
          [this] { Reset(ctx_.session, ctx_.prompter, [this] { CloseOtherWindows(); }); });
}

void MainWindow::OnUsers() { ctx_.navigator.Open(Navigator::Window::Users); }

void MainWindow::OnChangePassword() { ctx_.navigator.Open(Navigator::Window::Password); }

void MainWindow::OnBackup() {
  Guarded(ctx_.prompter, [this] { BackupStore(ctx_.session, ctx_.prompter, ctx_.files); });
}

void MainWindow::OnRestore() {
  Guarded(ctx_.prompter, [this] { RestoreStore(ctx_.session, ctx_.prompter, ctx_.files); });
}

void MainWindow::OnCompact() {
  Guarded(ctx_.prompter, [this] { CompactStore(ctx_.session, ctx_.prompter, ctx_.files); });
}

void MainWindow::OnRekey() {
  auto* w = new KeyWindow(ctx_, this);
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
}

void MainWindow::OnEnterSubjects() { OpenSubjectWindow(true); }

void MainWindow::OnImportSubjects() { ctx_.navigator.OpenImport(QStringLiteral("Kmszb")); }

void MainWindow::OnBlankWorkbook() {
  BlankOutcome outcome = BlankOutcome::Cancelled;
  Guarded(ctx_.prompter,
          [&] { outcome = CreateBlankWorkbook(ctx_.session.store(), ctx_.prompter, ctx_.files); });
  if (outcome == BlankOutcome::NoSubjects) OfferSubjectSetup();
}

void MainWindow::OnEnterClasses() {
  if (!RequireTable(QStringLiteral("Bjxxb"))) return;
  ctx_.navigator.Open(Navigator::Window::Classes);
}

void MainWindow::OnImportClasses() {
  if (!RequireTable(QStringLiteral("Bjxxb"))) return;
  ctx_.navigator.OpenImport(QStringLiteral("Bjxxb"));
}

void MainWindow::OnEnterScores() {
  if (!RequireTable(QStringLiteral("Bjxxb"))) return;
  ctx_.navigator.Open(Navigator::Window::Scores);
}

void MainWindow::OnImportScores() {
  if (!RequireTable(QStringLiteral("Fszb"))) return;
  ctx_.navigator.OpenImport(QStringLiteral("Fszb"));
}

void MainWindow::OnAnalysis() {
  bool ok = false;
  Guarded(ctx_.prompter, [&] { ok = CanStartAnalysis(ctx_.session, ctx_.prompter); });
  if (!ok) return;
  ctx_.navigator.Open(Navigator::Window::Analysis);
}

void MainWindow::OnArchive() { ctx_.navigator.Open(Navigator::Window::Archive); }

void MainWindow::OnQuery() {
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

void MainWindow::OnReports() {
  bool ok = false;
  Guarded(ctx_.prompter, [&] { ok = CanStartQuery(ctx_.session, ctx_.prompter); });
  if (!ok) return;
  ctx_.navigator.Open(Navigator::Window::Reports);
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

void MainWindow::OnExportSubjects() { ExportTable("Kmszb", "sheet1", "科目设置表"); }
void MainWindow::OnExportClasses() { ExportTable("Bjxxb", "sheet1", "班级信息表"); }
void MainWindow::OnExportScores() { ExportTable("Fszb", "sheet1", "分数总表"); }
void MainWindow::OnExportAreaRates() { ExportTable("Pllyfb", "sheet1", "片两率一分表"); }
void MainWindow::OnExportSchoolRates() { ExportBySubject("Xllyfb", "校两率一分"); }
void MainWindow::OnExportClassRates() { ExportBySubject("Bllyfb", "班两率一分"); }
void MainWindow::OnExportTeacherRates() { ExportBySubject("Jllyfb", "教师两率一分"); }
void MainWindow::OnExportSchoolTotalMeans() { ExportTable("Xzfsjfb", "sheet1", "校总分生均分"); }
void MainWindow::OnExportClassTotalMeans() { ExportTable("Bzfsjfb", "sheet1", "班总分生均分"); }
void MainWindow::OnExportTotalRanks() { ExportTable("Zfmcb", "sheet1", "总分排名"); }
void MainWindow::OnExportSubjectBands() { ExportSubjectTables("单科分段人数表"); }
void MainWindow::OnExportSubjectRanks() { ExportSubjectTables("单科排名表"); }
// The file and sheet name of this entry read "统表", as the menu has always written them.
void MainWindow::OnExportClassTotalBands() {
  ExportTable("Zffdfstjb", "sheet1", "班总分分段人数统表");
}
void MainWindow::OnExportSchoolTotalBands() {
  ExportTable("XZffdfstjb", "sheet1", "校总分分段人数表");
}

void MainWindow::OnExportAll() {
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

void MainWindow::OnHelpContents() { (new HelpWindow(this))->show(); }

void MainWindow::OnAbout() { (new AboutWindow(ctx_, this))->show(); }

void MainWindow::OnExit() { close(); }

}  // namespace kv
