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

  auto label = [this](const QString& name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    return l;
  };
  picIcon = new QLabel(this);
  picIcon->setObjectName(QStringLiteral("picIcon"));
  picIcon->setPixmap(QPixmap(QStringLiteral(":/icons/kevomar.png")));
  lblTitle = label(QStringLiteral("lblTitle"), QStringLiteral("应用程序标题：Kevomar V4.0"));
  lblVersion = label(QStringLiteral("lblVersion"), QStringLiteral("版本：V4.0"));
  lblContact =
      label(QStringLiteral("lblContact"), QStringLiteral("使用中如有什么问题请与本人联系："));
  lblMaker = label(QStringLiteral("lblMaker"), QStringLiteral("Kevomar 开发组"));
  lblMail = label(QStringLiteral("lblMail"), QStringLiteral("请与本单位的系统管理员联系"));
  Line1 = new QFrame(this);
  Line1->setObjectName(QStringLiteral("Line1"));
  Line1->setFrameShape(QFrame::HLine);
  Line1->setFrameShadow(QFrame::Sunken);
  cmdOK = new QPushButton(QStringLiteral("确定"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setDefault(true);  // Enter; Esc rejects the dialog, which closes it as well
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

  auto* texts = new QVBoxLayout();
  for (QLabel* l : {lblTitle, lblVersion, lblContact, lblMaker, lblMail}) texts->addWidget(l);
  auto* top = new QHBoxLayout();
  top->addWidget(picIcon, 0, Qt::AlignTop);
  top->addLayout(texts, 1);
  auto* bottom = new QHBoxLayout();
  bottom->addStretch();
  bottom->addWidget(cmdOK);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(top);
  outer->addWidget(Line1);
  outer->addLayout(bottom);
  setMinimumSize(382, 210);  // 5730 x 3150 twips
  setFixedSize(sizeHint().expandedTo(minimumSize()));
  if (parent) move(parent->geometry().center() - rect().center());
}

}  // namespace kv
