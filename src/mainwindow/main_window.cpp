/*
 * The main window pairs a menu bar holding every command with a body made of a page list beside a
 * stack of pages, each page wrapped in its own scroll frame. Menu entries and menus are looked up
 * by object name, and each list entry opens its page by running the matching menu entry, so rights
 * and table checks are the same both ways. pages_ maps a page name to its page and frame, and
 * openers_ maps it to the function that opens it. The list's selected row follows the shown page
 * through MarkPage without firing again. Geometry and the last page are saved in a settings file
 * beside the store.
 */
#include "mainwindow/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "excel/exports.h"
#include "mainwindow/about_window.h"
#include "mainwindow/help_window.h"
#include "mainwindow/key_window.h"
#include "mainwindow/maintenance.h"
#include "mainwindow/navigation.h"
#include "mainwindow/rights.h"
#include "ui/guard.h"
#include "ui/qt_controls.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_worker.h"

namespace kv {

namespace {

// The start page is built here, wrapped in AddPage, and is the one page that ClosePages keeps.
const QString kStart = QStringLiteral("start");

// Where the window keeps its size, position and last page: beside the store, so that each store
// (and each test's temporary one) has its own.
QString WindowSettingsPath(Session& session) {
  // The settings file is an ini file in the folder of the store's path, so a different store uses
  // a different file.
  return QFileInfo(session.store().path()).dir().filePath(QStringLiteral("kevomar_window.ini"));
}

}  // namespace

// The order matters: ApplyRights needs the entries that BuildMenu makes, BuildPages needs the list
// and start page from BuildFrame, and RefreshGuide needs guide_.
MainWindow::MainWindow(AppContext& ctx, QWidget* parent) : QMainWindow(parent), ctx_(ctx) {
  setObjectName(QStringLiteral("MainWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(MainTitle(ctx_.session.userName, ctx_.session.userType));
  BuildMenu();
  BuildFrame();
  BuildPages();
  ApplyRights();
  RefreshGuide();
  RestoreWindowState();
}

MainWindow::~MainWindow() {
  // The pages go with the window; their going must not call back into it.
  for (const PageSlot& slot : std::as_const(pages_)) {
    // Without this, a page's destroyed handler could run while the window is half torn down and
    // touch pages_ and pageStack_.
    if (slot.page) disconnect(slot.page, nullptr, this, nullptr);
  }
}

QAction* MainWindow::Entry(const QString& objectName) const {
  // The actions belong to menus under the menu bar, so only a recursive search reaches them; null
  // comes back when no child has the name.
  return findChild<QAction*>(objectName, Qt::FindChildrenRecursively);
}

QMenu* MainWindow::Menu(const QString& objectName) const {
  return findChild<QMenu*>(objectName, Qt::FindChildrenRecursively);
}

// The object names given here are the keys that Entry, Menu, RunEntry, OnGuideLink and
// DeniedEntries work with.
void MainWindow::BuildMenu() {
  QMenuBar* bar = menuBar();
  auto menu = [this](QWidget* owner, const QString& name, const QString& caption) {
    QMenu* m = new QMenu(caption, owner);
    m->setObjectName(name);
    // The suffix keeps a submenu's own action from answering Entry under the menu's name, so Entry
    // finds plain commands only.
    m->menuAction()->setObjectName(name + QStringLiteral("_menu"));
    // The owner is either the bar or a parent menu, and the cast picks which of the two addMenu
    // calls to make.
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
    // When the owner is the bar, the action becomes a top-level command with no menu under it, as
    // for 数据分析 and 退出.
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

  // These four commands sit directly on the bar, and the page list reaches them through RunEntry
  // by the same names.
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
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  pageList_ = new QListWidget(central);
  pageList_->setObjectName(QStringLiteral("pageList"));
  pageList_->setFrameShape(QFrame::NoFrame);
  pageList_->setSpacing(2);
  QFont listFont = pageList_->font();
  listFont.setPointSize(listFont.pointSize() + 2);
  pageList_->setFont(listFont);
  // The width stays fixed, and AddPage sets it again to the widest caption each time a page is
  // added.
  pageList_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  row->addWidget(pageList_);
  auto* rule = new QFrame(central);
  rule->setFrameShape(QFrame::VLine);
  rule->setFrameShadow(QFrame::Sunken);
  row->addWidget(rule);
  pageStack_ = new QStackedWidget(central);
  pageStack_->setObjectName(QStringLiteral("pageStack"));
  row->addWidget(pageStack_, 1);
  setCentralWidget(central);
  // Each choice in the list goes to OnPageChosen, which runs that page's opener.
  connect(pageList_, &QListWidget::currentRowChanged, this, &MainWindow::OnPageChosen);
  // The start page has to exist before BuildPages, because AddPage(kStart) wraps startPage_ in its
  // frame.
  BuildStartPage();
}

void MainWindow::BuildStartPage() {
  // The page is made without a parent, and the scroll area in AddPage takes ownership of it.
  startPage_ = new QWidget;
  startPage_->setObjectName(QStringLiteral("startPage"));
  // With the filter, the guide refreshes whenever the start page shows, and a click on the page
  // clears the welcome texts.
  startPage_->installEventFilter(this);
  auto* column = new QVBoxLayout(startPage_);
  column->setContentsMargins(32, 24, 32, 12);
  column->setSpacing(16);
  welcomeLabel_ =
      MakeLabel(startPage_, QStringLiteral("welcomeLabel"), QStringLiteral("欢迎使用Kevomar！"));
  QFont big = welcomeLabel_->font();
  big.setPointSize(big.pointSize() + 10);
  big.setBold(true);
  welcomeLabel_->setFont(big);
  column->addWidget(welcomeLabel_);
  guide_ = MakeLabel(startPage_, QStringLiteral("guide"), QString());
  guide_->setTextFormat(Qt::RichText);
  // The guide's links emit linkActivated to OnGuideLink instead of being opened as URLs.
  guide_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  QFont stepFont = guide_->font();
  stepFont.setPointSize(stepFont.pointSize() + 4);
  guide_->setFont(stepFont);
  connect(guide_, &QLabel::linkActivated, this, &MainWindow::OnGuideLink);
  column->addWidget(guide_);
  excelNoteLabel_ = MakeLabel(startPage_, QStringLiteral("excelNoteLabel"), QString());
  excelNoteLabel_->hide();
  column->addWidget(excelNoteLabel_);
  helpNoteLabel_ =
      MakeLabel(startPage_, QStringLiteral("helpNoteLabel"),
                QStringLiteral("如果您是第一次使用，您可以先看一下帮助菜单中的帮助内容。"));
  column->addWidget(helpNoteLabel_);
  column->addStretch();
  // The bottom line is a child of the window, not of the start page, so it stays in the status bar
  // whichever page is shown.
  bottomLineLabel_ = MakeLabel(this, QStringLiteral("bottomLineLabel"), ExcelVersionLine());
  bottomLineLabel_->setContentsMargins(12, 2, 12, 2);
  statusBar()->addWidget(bottomLineLabel_, 1);
  statusBar()->setSizeGripEnabled(false);
}

void MainWindow::BuildPages() {
  // The start page's opener only switches to it, since its frame is built in AddPage.
  AddPage(kStart, QStringLiteral("开始"), [this] { ShowPage(kStart, nullptr); });
  AddPage(QStringLiteral("subjects"), QStringLiteral("考试科目"),
          [this] { RunEntry(QStringLiteral("enterSubjects")); });
  AddPage(QStringLiteral("classes"), QStringLiteral("班级信息"),
          [this] { RunEntry(QStringLiteral("enterClasses")); });
  AddPage(QStringLiteral("scores"), QStringLiteral("学生成绩"),
          [this] { RunEntry(QStringLiteral("enterScores")); });
  // The import page shows the table it was opened for; from the list it is the scores' one.
  AddPage(QStringLiteral("import"), QStringLiteral("数据导入"), [this] {
    // An import page that is still open is shown again, with whatever table it was opened for.
    if (Page(QStringLiteral("import"))) {
      ShowPage(QStringLiteral("import"), nullptr);
    } else {
      RunEntry(QStringLiteral("importScores"));
    }
  });
  AddPage(QStringLiteral("analysis"), QStringLiteral("数据分析"),
          [this] { RunEntry(QStringLiteral("analysis")); });
  AddPage(QStringLiteral("query"), QStringLiteral("数据查询"),
          [this] { RunEntry(QStringLiteral("query")); });
  AddPage(QStringLiteral("charts"), QStringLiteral("图表"),
          [this] { RunEntry(QStringLiteral("charts")); });
  AddPage(QStringLiteral("archive"), QStringLiteral("考试档案"),
          [this] { RunEntry(QStringLiteral("archive")); });
  AddPage(QStringLiteral("reports"), QStringLiteral("报告"),
          [this] { RunEntry(QStringLiteral("reports")); });
}

// AddPage records the page's opener and resizes the list to fit every caption. For example, if the
// widest caption measures 64 pixels, the list gets fixed at 112 pixels. Each row is twice the font
// height tall.
void MainWindow::AddPage(const QString& name, const QString& caption, std::function<void()> open) {
  auto* item = new QListWidgetItem(caption, pageList_);
  item->setData(Qt::UserRole, name);
  item->setSizeHint(QSize(0, pageList_->fontMetrics().height() * 2));
  openers_.insert(name, std::move(open));
  int widest = 0;
  for (int row = 0; row < pageList_->count(); ++row)
    widest =
        std::max(widest, pageList_->fontMetrics().horizontalAdvance(pageList_->item(row)->text()));
  pageList_->setFixedWidth(widest + 48);
  // Only the start page gets its frame here; every other page gets one in PutPage when it is first
  // opened.
  if (name == kStart) {
    auto* frame = new QScrollArea;
    frame->setFrameShape(QFrame::NoFrame);
    frame->setWidgetResizable(true);
    frame->setWidget(startPage_);
    pageStack_->addWidget(frame);
    pages_.insert(kStart, {startPage_, frame});
    MarkPage(kStart);
  }
}

QWidget* MainWindow::Page(const QString& name) const {
  const auto it = pages_.constFind(name);
  // A page that closed itself is hidden until its deletion comes round.
  if (it == pages_.constEnd() || !it->page || it->page->isHidden()) return nullptr;
  return it->page;
}

// The shown page is found by its frame. When the stack shows a frame that is no longer in pages_,
// the answer falls back to kStart.
QString MainWindow::CurrentPage() const {
  for (auto it = pages_.constBegin(); it != pages_.constEnd(); ++it) {
    if (it->frame == pageStack_->currentWidget()) return it.key();
  }
  return kStart;
}

// An open page is brought to the front. Otherwise make builds one, and with no make nothing opens
// and null is returned, which is how openers switch to a page that must already exist.
QWidget* MainWindow::ShowPage(const QString& name, const std::function<QWidget*()>& make) {
  if (QWidget* open = Page(name)) {
    pageStack_->setCurrentWidget(pages_.value(name).frame);
    MarkPage(name);
    return open;
  }
  if (!make) return nullptr;
  QWidget* page = make();
  PutPage(name, page);
  return page;
}

void MainWindow::PutPage(const QString& name, QWidget* page) {
  // Taking the old slot first lets the new page replace it under the same name while the old one
  // is still closed below.
  const PageSlot old = pages_.take(name);
  auto* frame = new QScrollArea;
  frame->setObjectName(name + QStringLiteral("Frame"));
  frame->setFrameShape(QFrame::NoFrame);
  frame->setWidgetResizable(true);
  frame->setWidget(page);  // a child now: no title bar, no window of its own
  page->show();
  pageStack_->addWidget(frame);
  pages_.insert(name, {page, frame});
  // When the page is destroyed, its slot is found by frame and not by name, because a later page
  // may have taken the same name; erasing by name would drop the newer page.
  connect(page, &QObject::destroyed, this, [this, frame] {
    const bool shown = pageStack_->currentWidget() == frame;
    for (auto it = pages_.begin(); it != pages_.end(); ++it) {
      if (it->frame == frame) {
        pages_.erase(it);
        break;
      }
    }
    // deleteLater is used because the frame is still unwinding the destruction of its child.
    frame->deleteLater();
    // If the vanished page was on screen, the stack goes back to the start page instead of showing
    // an empty frame.
    if (shown) ShowPage(kStart, nullptr);
  });
  pageStack_->setCurrentWidget(frame);
  MarkPage(name);
  // The old page is asked to close only after the new one is shown, and it may refuse.
  if (old.page && old.page != page && !old.page->isHidden()) old.page->close();
  // A page that refused to close stays in its frame but is no longer listed; hide it.
  if (old.frame && old.frame != frame && old.page) old.frame->hide();
}

// Every page but the start page is removed. Each slot is taken before its frame is deleted, so the
// page's destroyed handler finds no slot left to erase.
void MainWindow::ClosePages() {
  const QList<QString> names = pages_.keys();
  for (const QString& name : names) {
    if (name == kStart) continue;
    const PageSlot slot = pages_.take(name);
    // Deleted now, not later: the store is about to change and the page must not re-read it.
    delete slot.frame;
  }
  ShowPage(kStart, nullptr);
}

void MainWindow::MarkPage(const QString& name) {
  for (int row = 0; row < pageList_->count(); ++row) {
    if (pageList_->item(row)->data(Qt::UserRole).toString() == name) {
      // Blocking signals keeps setCurrentRow from firing OnPageChosen and running the opener
      // again. When no row carries the name, the selection stays as it was.
      const QSignalBlocker quiet(pageList_);
      pageList_->setCurrentRow(row);
      return;
    }
  }
}

void MainWindow::OnPageChosen(int row) {
  // A row of -1 means nothing is selected, and there is no page to open.
  if (row < 0) return;
  const QString name = pageList_->item(row)->data(Qt::UserRole).toString();
  if (const auto open = openers_.value(name)) open();
  // A page that could not open leaves the list on the page still shown.
  MarkPage(CurrentPage());
}

void MainWindow::ApplyRights() {
  // A denied menu is disabled through its menuAction, which also blocks everything under it. A
  // denied single entry is disabled on its own, and names that match neither are ignored.
  for (const QString& name : DeniedEntries(ctx_.session.userType)) {
    if (QMenu* m = Menu(name)) {
      m->menuAction()->setEnabled(false);
    } else if (QAction* a = Entry(name)) {
      a->setEnabled(false);
    }
  }
}

void MainWindow::RunEntry(const QString& objectName) {
  QAction* entry = Entry(objectName);
  if (!entry) return;
  bool usable = entry->isEnabled();
  // Walking up the parents means an enabled entry inside a disabled menu still counts as denied.
  // For example, enterScores under scores under dataEntry is refused when dataEntry is denied.
  for (QObject* p = entry->parent(); p; p = p->parent()) {
    if (auto* m = qobject_cast<QMenu*>(p); m && !m->menuAction()->isEnabled()) usable = false;
  }
  if (!usable) {
    ctx_.prompter.Ask({QStringLiteral("没有操作权限！"), Message::Icon::Question,
                       Message::Buttons::Ok, QStringLiteral("提示信息")});
    return;
  }
  // trigger runs the handler connected in BuildMenu, just as a menu click would.
  entry->trigger();
}

void MainWindow::RefreshGuide() {
  QList<GuideStep> steps;
  // If GuideSteps fails, the guide keeps its previous text.
  if (!Guarded(ctx_.prompter, [&] { steps = GuideSteps(ctx_.session); })) return;
  QStringList lines;
  for (int i = 0; i < steps.size(); ++i) {
    // Links are numbered from 1, so the first step's href is "step1", which is the key OnGuideLink
    // maps back to an entry.
    const QString link =
        QStringLiteral("<a href=\"step%1\">%2</a>").arg(i + 1).arg(steps[i].caption);
    lines << (steps[i].done ? QStringLiteral("<span style=\"color:#2e7d32\">✔</span> ") + link
                            : QStringLiteral("<span style=\"color:#c0c0c0\">○</span> ") + link);
  }
  const QString head = GuideFinished(steps) ? QStringLiteral("各步都已完成，可以查询与导出结果：")
                                            : QStringLiteral("开始使用：");
  guide_->setText(head + QStringLiteral("<br><br>") + lines.join(QStringLiteral("<br><br>")));
}

void MainWindow::OnGuideLink(const QString& link) {
  // Each step goes where its menu entry goes, with the same rights and the same checks; the
  // head-count step runs the check on the class page.
  static const QHash<QString, QString> kEntries = {
      {QStringLiteral("step1"), QStringLiteral("enterSubjects")},
      {QStringLiteral("step2"), QStringLiteral("enterClasses")},
      {QStringLiteral("step3"), QStringLiteral("enterScores")},
      {QStringLiteral("step4"), QStringLiteral("enterClasses")},
      {QStringLiteral("step5"), QStringLiteral("analysis")},
      {QStringLiteral("step6"), QStringLiteral("query")}};
  // The head-count step bypasses RunEntry only when both the entry and the 数据录入 menu are enabled.
  // Otherwise it falls through to RunEntry, which shows the 没有操作权限 message.
  if (link == QLatin1String("step4")) {
    QAction* entry = Entry(kEntries.value(link));
    if (entry && entry->isEnabled() &&
        Menu(QStringLiteral("dataEntry"))->menuAction()->isEnabled()) {
      // When Bjxxb is missing, RequireTable has already offered the subject setup, and nothing
      // more happens.
      if (RequireTable(QStringLiteral("Bjxxb")))
        ctx_.navigator.Open(Navigator::Window::HeadCountCheck);
      return;
    }
  }
  RunEntry(kEntries.value(link));
}

void MainWindow::changeEvent(QEvent* event) {
  // Back from a dialog: the store may have moved on.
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
  if (watched == startPage_ && event->type() == QEvent::Show) RefreshGuide();
  if (watched == startPage_ && event->type() == QEvent::MouseButtonPress) {
    welcomeLabel_->clear();
    helpNoteLabel_->clear();
    excelNoteLabel_->clear();
    // Consuming the press keeps mousePressEvent from also clearing the status bar's line.
    return true;  // the bottom line stays: the click does not reach the window
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A page that is still working (an analysis, an import) keeps the window open.
  for (const QString& name : pages_.keys()) {
    QWidget* page = Page(name);
    // The first page that refuses to close cancels the whole close, and the window's state is not
    // saved.
    if (page && page != startPage_ && !page->close()) {
      event->ignore();
      return;
    }
  }
  SaveWindowState();
  // Dialogs and other top-level windows are closed only once every page has agreed to close.
  CloseOtherWindows();
  event->accept();
}

void MainWindow::CloseOtherWindows() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Every visible top-level window except this one is closed, including windows opened through
    // the navigator.
    if (w != this && w->isVisible()) w->close();
  }
}

void MainWindow::RestoreWindowState() {
  QSettings settings(WindowSettingsPath(ctx_.session), QSettings::IniFormat);
  // When no primary screen is reported, a fixed rectangle is used so the sizing below still has
  // bounds.
  const QRect available = QGuiApplication::primaryScreen()
                              ? QGuiApplication::primaryScreen()->availableGeometry()
                              : QRect(0, 0, 1366, 728);
  // restoreGeometry fails on an empty value, which is the case on the first start with a given
  // store.
  if (!restoreGeometry(settings.value(QStringLiteral("window/geometry")).toByteArray())) {
    // First start: most of the screen, the page list and a page side by side.
    resize(QSize(available.width() * 9 / 10, available.height() * 9 / 10)
               .expandedTo(QSize(1000, 620))
               .boundedTo(available.size()));
    move(available.center() - rect().center());
  }
}

// Only a page with an opener is reopened, and it goes through that opener, so rights and table
// checks apply again. The start page is skipped because it is already shown.
void MainWindow::ShowLastPage() {
  const QString last = QSettings(WindowSettingsPath(ctx_.session), QSettings::IniFormat)
                           .value(QStringLiteral("window/page"))
                           .toString();
  if (!last.isEmpty() && last != kStart && openers_.contains(last)) openers_.value(last)();
}

void MainWindow::SaveWindowState() const {
  QSettings settings(WindowSettingsPath(ctx_.session), QSettings::IniFormat);
  settings.setValue(QStringLiteral("window/geometry"), saveGeometry());
  // The name of the page shown at close is what ShowLastPage reopens next time.
  settings.setValue(QStringLiteral("window/page"), CurrentPage());
}

// If the check itself fails under Guarded, found stays false and the subject setup is offered as
// for a missing table.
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
  // The modal flag only picks which navigator window opens: SubjectSetup or Subjects.
  ctx_.navigator.Open(modal ? Navigator::Window::SubjectSetup : Navigator::Window::Subjects);
}

void MainWindow::OnReset() {
  Guarded(ctx_.prompter, [this] {
    // The callback is where Reset shuts the pages and other windows, so nothing keeps reading the
    // store it changes.
    Reset(ctx_.session, ctx_.prompter, [this] {
      ClosePages();
      CloseOtherWindows();
    });
  });
  // The guide refreshes even when the reset was declined or failed.
  RefreshGuide();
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

void MainWindow::OnRekey() { ShowDialog(new KeyWindow(ctx_), this); }

void MainWindow::OnEnterSubjects() { OpenSubjectWindow(true); }

void MainWindow::OnImportSubjects() { ctx_.navigator.OpenImport(QStringLiteral("Kmszb")); }

void MainWindow::OnBlankWorkbook() {
  // The outcome starts as Cancelled, so a failed call offers nothing. Only a missing subjects
  // table leads to the subject setup offer.
  BlankOutcome outcome = BlankOutcome::Cancelled;
  Guarded(ctx_.prompter,
          [&] { outcome = CreateBlankWorkbook(ctx_.session.store(), ctx_.prompter, ctx_.files); });
  if (outcome == BlankOutcome::NoSubjects) OfferSubjectSetup();
}

void MainWindow::OnEnterClasses() {
  // The class windows need Bjxxb, and RequireTable offers the subject setup when it is missing.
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
  // The score import needs Fszb, while entering scores by hand needs only Bjxxb.
  if (!RequireTable(QStringLiteral("Fszb"))) return;
  ctx_.navigator.OpenImport(QStringLiteral("Fszb"));
}

void MainWindow::OnAnalysis() {
  bool ok = false;
  // The analysis window opens only when CanStartAnalysis agrees. Any reason for refusing is told
  // by that call through the prompter.
  Guarded(ctx_.prompter, [&] { ok = CanStartAnalysis(ctx_.session, ctx_.prompter); });
  if (!ok) return;
  ctx_.navigator.Open(Navigator::Window::Analysis);
}

void MainWindow::OnArchive() { ctx_.navigator.Open(Navigator::Window::Archive); }

void MainWindow::OnQuery() {
  bool ok = false;
  // Query, charts and reports all share the CanStartQuery check before their windows open.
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

// The three export helpers differ only in which exporter they call; each runs it under Guarded so
// that failures go to the prompter.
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
  // Only this export's file and sheet name differ from its menu caption.
  ExportTable("Zffdfstjb", "sheet1", "班总分分段人数统表");
}
void MainWindow::OnExportSchoolTotalBands() {
  ExportTable("XZffdfstjb", "sheet1", "校总分分段人数表");
}

// ExportAllTables chooses the folder and the kinds, then calls writeBehindProgress to write them.
// Each kind finished on the worker advances the progress window by one.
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
      // The progress window is hidden, not closed, because it lives on this stack frame and is
      // destroyed on return.
      progress.hide();
      return pending;
    };
    ExportAllTables(store, ctx_.prompter, ctx_.files, ctx_.opener, writeBehindProgress);
  });
}

void MainWindow::OnHelpContents() { ShowDialog(new HelpWindow, this, false); }

void MainWindow::OnAbout() { ShowDialog(new AboutWindow(ctx_), this); }

// close() goes through closeEvent, so a page that is still working can refuse to close.
void MainWindow::OnExit() { close(); }

}  // namespace kv
