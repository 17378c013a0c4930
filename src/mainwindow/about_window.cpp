/*
 * Builds the about dialog: the picture sits beside a column of five text labels, with a sunken
 * separator below them and the 确定 button pushed to the right by a stretch. Once the layout is set,
 * the size is fixed, and the box is centred over its parent when there is one. The dialog deletes
 * itself on close, so callers keep no pointer to it.
 */
#include "mainwindow/about_window.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kv {

AboutWindow::AboutWindow(AppContext& /*ctx*/, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
  setObjectName(QStringLiteral("AboutWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("关于本应用程序"));

  // Each label is a child of the dialog, so Qt frees it with the dialog, and its object name lets
  // it be found by name.
  auto label = [this](const QString& name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    return l;
  };
  iconPicture_ = new QLabel(this);
  iconPicture_->setObjectName(QStringLiteral("iconPicture"));
  iconPicture_->setPixmap(QPixmap(QStringLiteral(":/icons/kevomar.png")));
  titleLabel_ = label(QStringLiteral("titleLabel"), QStringLiteral("应用程序标题：Kevomar V4.0"));
  versionLabel_ = label(QStringLiteral("versionLabel"), QStringLiteral("版本：V4.0"));
  contactLabel_ = label(QStringLiteral("contactLabel"), QStringLiteral("使用中如有什么问题："));
  makerLabel_ = label(QStringLiteral("makerLabel"), QStringLiteral("Kevomar 开发组"));
  mailLabel_ = label(QStringLiteral("mailLabel"), QStringLiteral("请与本单位的系统管理员联系"));
  separatorLine_ = new QFrame(this);
  separatorLine_->setObjectName(QStringLiteral("separatorLine"));
  separatorLine_->setFrameShape(QFrame::HLine);
  separatorLine_->setFrameShadow(QFrame::Sunken);
  okButton_ = new QPushButton(QStringLiteral("确定"), this);
  okButton_->setObjectName(QStringLiteral("okButton"));
  okButton_->setDefault(true);  // Enter; Esc rejects the dialog, which closes it as well
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

  auto* texts = new QVBoxLayout();
  for (QLabel* l : {titleLabel_, versionLabel_, contactLabel_, makerLabel_, mailLabel_})
    texts->addWidget(l);
  auto* top = new QHBoxLayout();
  top->addWidget(iconPicture_, 0, Qt::AlignTop);
  top->addLayout(texts, 1);
  auto* bottom = new QHBoxLayout();
  bottom->addStretch();
  bottom->addWidget(okButton_);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(top);
  outer->addWidget(separatorLine_);
  outer->addLayout(bottom);
  setMinimumSize(382, 210);  // 5730 x 3150 twips
  // The fixed size is the layout's own wish grown to at least the minimum, so neither the user nor
  // a short text can shrink the box.
  setFixedSize(sizeHint().expandedTo(minimumSize()));
  // Without a parent there is nothing to centre on, and the window keeps the place the system
  // gives it.
  if (parent) move(parent->geometry().center() - rect().center());
}

}  // namespace kv
