/*
 * A warning strip that is visible only while ResultsStale reports the store's analysis results as
 * stale. It checks again when it is built, on every store-changed notification from the session,
 * and whenever the page calls Refresh. Its button opens the analysis window through the navigator.
 */
#include "ui/stale_banner_widget.h"

#include <QHBoxLayout>
#include <QStyle>

#include "store/progress.h"
#include "store/store_error.h"

namespace kv {

StaleBannerWidget::StaleBannerWidget(AppContext& ctx, QWidget* parent) : QFrame(parent), ctx_(ctx) {
  setObjectName(QStringLiteral("staleBanner"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  // A pale yellow strip is read as a warning without hiding the page under it.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xce));
  palette.setColor(QPalette::WindowText, QColor(0x5c, 0x3c, 0x00));
  setPalette(palette);

  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
  messageLabel_ = new QLabel(kStaleResultsText, this);
  messageLabel_->setObjectName(QStringLiteral("messageLabel"));
  reanalyseButton_ = new QPushButton(QStringLiteral("重新分析"), this);
  reanalyseButton_->setObjectName(QStringLiteral("reanalyseButton"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->addWidget(icon);
  layout->addWidget(messageLabel_, 1);
  layout->addWidget(reanalyseButton_);

  connect(reanalyseButton_, &QPushButton::clicked, this,
          [this] { ctx_.navigator.Open(Navigator::Window::Analysis); });
  // The listener captures this pointer, so the destructor removes it by the returned id before the
  // widget is destroyed.
  storeListener_ = ctx_.session.AddStoreChangedListener([this] { Refresh(); });
  Refresh();
}

StaleBannerWidget::~StaleBannerWidget() { ctx_.session.RemoveStoreChangedListener(storeListener_); }

void StaleBannerWidget::Refresh() {
  bool stale = false;
  try {
    stale = ResultsStale(ctx_.session.store());
  } catch (const StoreError&) {
    // A store that cannot be read now says so on the page's own actions.
  }
  // When the store cannot be read, stale stays false and the strip hides instead of showing a
  // warning it cannot back up.
  setVisible(stale);
}

}  // namespace kv
