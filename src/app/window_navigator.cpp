/*
 * Opens each kind of working window either as a named page of the host main window or, with no
 * host, as a top-level window of its own. Open maps a Window value to a page name and a factory
 * lambda. Show and Put are the two paths that choose between host and window: Show reuses an open
 * page, while Put sets a page that is already built in its place. Dialog-like windows go through
 * ShowDialog instead. Replace compares the names PageName returns, so those names must stay equal
 * to the ones Open, OpenChart and OpenImport pass.
 */
#include "app/window_navigator.h"

#include "analysis/analysis_window.h"
#include "charts/chart_window.h"
#include "excel/import_window.h"
#include "history/archive_window.h"
#include "lines/line_settings_window.h"
#include "mainwindow/main_window.h"
#include "masterdata/class_window.h"
#include "masterdata/score_window.h"
#include "masterdata/subject_window.h"
#include "query/query_window.h"
#include "reports/report_window.h"
#include "signin/password_window.h"
#include "signin/user_admin_window.h"
#include "store/table_title.h"
#include "ui/qt_dialogs.h"

namespace kv {

namespace {

// The page a window of the navigator's kinds lives on.
QString PageName(QWidget* w) {
  // These names must match the strings given to Show and Put below. Otherwise Replace would close
  // a window that is going onto its own page.
  if (qobject_cast<SubjectWindow*>(w)) return QStringLiteral("subjects");
  if (qobject_cast<ClassWindow*>(w)) return QStringLiteral("classes");
  if (qobject_cast<ScoreWindow*>(w)) return QStringLiteral("scores");
  if (qobject_cast<AnalysisWindow*>(w)) return QStringLiteral("analysis");
  if (qobject_cast<QueryWindow*>(w)) return QStringLiteral("query");
  if (qobject_cast<ChartWindow*>(w)) return QStringLiteral("charts");
  if (qobject_cast<ImportWindow*>(w)) return QStringLiteral("import");
  if (qobject_cast<ArchiveWindow*>(w)) return QStringLiteral("archive");
  if (qobject_cast<ReportWindow*>(w)) return QStringLiteral("reports");
  // Any other widget falls back to its class name. Replace then treats two widgets of the same
  // class as the same page.
  return w->metaObject()->className();
}

}  // namespace

// With a host, the host decides whether make is called. Without one, make runs every time, so each
// Open without a host makes a fresh window.
QWidget* WindowNavigator::Show(const QString& name, const std::function<QWidget*()>& make) {
  if (host_) return host_->ShowPage(name, make);
  QWidget* w = make();
  w->show();
  return w;
}

// Unlike Show, the page is already built here, so without a host it just becomes a window of its
// own.
void WindowNavigator::Put(const QString& name, QWidget* page) {
  if (host_) {
    host_->PutPage(name, page);
  } else {
    page->show();
  }
}

void WindowNavigator::Open(Window window) {
  switch (window) {
    case Window::Subjects:
      Show(QStringLiteral("subjects"), [this] { return new SubjectWindow(ctx_); });
      break;
    // This uses the same subjects page and factory as Window::Subjects.
    case Window::SubjectSetup:
      // A window of its own is modal; a page is simply shown.
      if (QWidget* w = Show(QStringLiteral("subjects"), [this] { return new SubjectWindow(ctx_); });
          w && !host_) {
        // Qt ignores a modality change on a visible window, so the window is hidden, made
        // application-modal and shown again.
        w->hide();
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
      }
      break;
    case Window::Classes:
      Show(QStringLiteral("classes"), [this] { return new ClassWindow(ctx_); });
      break;
    case Window::HeadCountCheck:
      // qobject_cast yields null if the classes page holds some other widget. In that case no
      // check runs; otherwise the shown class window runs its OnValidate.
      if (auto* w = qobject_cast<ClassWindow*>(
              Show(QStringLiteral("classes"), [this] { return new ClassWindow(ctx_); })))
        w->OnValidate();
      break;
    case Window::Scores:
      Show(QStringLiteral("scores"), [this] { return new ScoreWindow(ctx_); });
      break;
    case Window::Analysis:
      Show(QStringLiteral("analysis"), [this] { return new AnalysisWindow(ctx_); });
      break;
    case Window::Query:
      // The chart signal is connected only when a new query window is made. The query window is
      // the context, so the connection ends with it, and a reused page keeps the connection it got
      // when made.
      Show(QStringLiteral("query"), [this] {
        auto* query = new QueryWindow(ctx_);
        QObject::connect(
            query, &QueryWindow::ChartRequested, query,
            [this](const QString& subject, const QString& school, const QString& className) {
              OpenChart(subject, school, className);
            });
        return query;
      });
      break;
    case Window::Charts:
      // A default ChartRequest asks for a distribution of the first subject with no school or
      // class chosen.
      Show(QStringLiteral("charts"), [this] { return new ChartWindow(ctx_, ChartRequest{}); });
      break;
    case Window::Reports:
      Show(QStringLiteral("reports"), [this] { return new ReportWindow(ctx_); });
      break;
    case Window::Users:
      // Users, Password and LineSettings are never pages. ShowDialog gets the host, which is null
      // when there is none.
      ShowDialog(new UserAdminWindow(ctx_), host_);
      break;
    case Window::Password:
      ShowDialog(new PasswordWindow(ctx_), host_);
      break;
    case Window::Archive:
      Show(QStringLiteral("archive"), [this] { return new ArchiveWindow(ctx_); });
      break;
    case Window::LineSettings:
      ShowDialog(new LineSettingsWindow(ctx_), host_);
      break;
  }
}

// This always makes a distribution chart and always a new ChartWindow that takes the charts page's
// place, whereas Open(Window::Charts) lets Show reuse an open page.
void WindowNavigator::OpenChart(const QString& subject, const QString& school,
                                const QString& className) {
  ChartRequest request;
  request.kind = ChartKind::Distribution;
  request.subject = subject;
  request.school = school;
  request.className = className;
  Put(QStringLiteral("charts"), new ChartWindow(ctx_, request));
}

void WindowNavigator::OpenImport(const QString& table) {
  Put(QStringLiteral("import"), new ImportWindow(ctx_, table, TableTitle(table)));
}

// Only these three exact, case-sensitive table names reopen a page; an import of any other table
// opens nothing.
void WindowNavigator::Imported(const QString& table) {
  if (table == QLatin1String("Kmszb")) Open(Window::Subjects);
  if (table == QLatin1String("Bjxxb")) Open(Window::Classes);
  if (table == QLatin1String("Fszb")) Open(Window::Scores);
}

// With a host, next goes onto the page named after its own kind. current is closed only when it
// lived on a different page, because a page of the same name is put over by PutPage.
void WindowNavigator::Replace(QWidget* current, QWidget* next) {
  if (!host_) {
    Navigator::Replace(current, next);
    return;
  }
  const QString name = PageName(next);
  if (PageName(current) != name) current->close();
  host_->PutPage(name, next);
}

}  // namespace kv
