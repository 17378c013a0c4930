#include "app/window_navigator.h"

#include "analysis/analysis_window.h"
#include "charts/chart_window.h"
#include "excel/import_window.h"
#include "history/archive_window.h"
#include "lines/line_settings_window.h"
#include "masterdata/class_window.h"
#include "masterdata/score_window.h"
#include "masterdata/subject_window.h"
#include "query/query_window.h"
#include "reports/report_window.h"
#include "signin/password_window.h"
#include "signin/user_admin_window.h"
#include "store/table_title.h"

namespace kv {

void WindowNavigator::Open(Window window) {
  QWidget* w = nullptr;
  switch (window) {
    case Window::Subjects:
      w = new SubjectWindow(ctx_);
      break;
    case Window::SubjectSetup:
      w = new SubjectWindow(ctx_);
      w->setWindowModality(Qt::ApplicationModal);
      break;
    case Window::Classes:
      w = new ClassWindow(ctx_);
      break;
    case Window::Scores:
      w = new ScoreWindow(ctx_);
      break;
    case Window::Analysis:
      w = new AnalysisWindow(ctx_);
      break;
    case Window::Query: {
      auto* query = new QueryWindow(ctx_);
      QObject::connect(query, &QueryWindow::ChartRequested, query,
                       [this](const QString& subject, const QString& school,
                              const QString& className) { OpenChart(subject, school, className); });
      w = query;
      break;
    }
    case Window::Charts:
      w = new ChartWindow(ctx_, ChartRequest{});
      break;
    case Window::Reports:
      w = new ReportWindow(ctx_);
      break;
    case Window::Users:
      w = new UserAdminWindow(ctx_);
      break;
    case Window::Password:
      w = new PasswordWindow(ctx_);
      break;
    case Window::Archive:
      // A page of its own; as a window until the main window holds pages.
      w = new ArchiveWindow(ctx_);
      w->setWindowFlag(Qt::Window);
      w->setAttribute(Qt::WA_DeleteOnClose);
    case Window::LineSettings:
      w = new LineSettingsWindow(ctx_);
      w->setWindowModality(Qt::ApplicationModal);
      break;
  }
  w->show();
}

void WindowNavigator::OpenChart(const QString& subject, const QString& school,
                                const QString& className) {
  (new ChartWindow(ctx_, {ChartKind::Distribution, subject, school, className}))->show();
}

void WindowNavigator::OpenImport(const QString& table) {
  (new ImportWindow(ctx_, table, TableTitle(table)))->show();
}

void WindowNavigator::Imported(const QString& table) {
  if (table == QLatin1String("Kmszb")) Open(Window::Subjects);
  if (table == QLatin1String("Bjxxb")) Open(Window::Classes);
  if (table == QLatin1String("Fszb")) Open(Window::Scores);
}

}  // namespace kv
