/*
 * Qt versions of the desktop services: message boxes with drawn round signs and Chinese button
 * labels, file and folder dialogs that start in and remember a folder for each purpose through
 * recent_, and opening files with the desktop's default program. Every dialog is parented to the
 * active window. Ask turns every way of closing a box into one of the four Button values.
 */
#include "ui/qt_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QUrl>

namespace kv {

namespace {

// A flat round sign in the colour of its kind. Without a desktop icon theme Qt falls back to
// pictures from another era; these look the same on every desktop and at every scale.
QPixmap SignPixmap(const QColor& colour, const QString& glyph) {
  // Drawn at the screen's pixel ratio so the sign stays sharp: a ratio of 2 gives an 80×80 pixmap
  // that still counts as 40×40.
  const qreal scale = qApp->devicePixelRatio();
  QPixmap pixmap(QSize(40, 40) * scale);
  pixmap.setDevicePixelRatio(scale);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  // A 2-pixel margin keeps the antialiased edge of the 36-pixel circle inside the pixmap.
  painter.drawEllipse(QRectF(2, 2, 36, 36));
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(24);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRectF(2, 2, 36, 36), Qt::AlignCenter, glyph);
  return pixmap;
}

}  // namespace

QString QtPrompter::AskSecret(const Message& m) {
  bool ok = false;
  const QString text = QInputDialog::getText(
      QApplication::activeWindow(), m.title.isEmpty() ? QStringLiteral("Kevomar") : m.title, m.text,
      QLineEdit::Password, QString(), &ok);
  return ok ? text : QString();
}

Button QtPrompter::Ask(const Message& m) {
  // A stack object shown with exec(), so Ask returns only after the user answers.
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(m.title.isEmpty() ? QStringLiteral("Kevomar") : m.title);
  box.setText(m.text);
  switch (m.icon) {
    case Message::Icon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case Message::Icon::Information:
      box.setIcon(QMessageBox::Information);
      box.setIconPixmap(SignPixmap(QColor(0x1e, 0x88, 0xe5), QStringLiteral("i")));
      break;
    case Message::Icon::Question:
      box.setIcon(QMessageBox::Question);
      box.setIconPixmap(SignPixmap(QColor(0x1e, 0x88, 0xe5), QStringLiteral("?")));
      break;
    case Message::Icon::Warning:
      box.setIcon(QMessageBox::Warning);
      box.setIconPixmap(SignPixmap(QColor(0xf5, 0x9e, 0x0b), QStringLiteral("!")));
      break;
    case Message::Icon::Critical:
      box.setIcon(QMessageBox::Critical);
      box.setIconPixmap(SignPixmap(QColor(0xd3, 0x2f, 0x2f), QStringLiteral("×")));
      break;
  }
  QMessageBox::StandardButtons buttons;
  switch (m.buttons) {
    case Message::Buttons::Ok:
      buttons = QMessageBox::Ok;
      break;
    case Message::Buttons::OkCancel:
      buttons = QMessageBox::Ok | QMessageBox::Cancel;
      break;
    case Message::Buttons::YesNo:
      buttons = QMessageBox::Yes | QMessageBox::No;
      break;
    case Message::Buttons::YesNoCancel:
      buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      break;
  }
  box.setStandardButtons(buttons);
  // The labels are set after setStandardButtons; a button the box lacks returns null and is
  // skipped.
  if (auto* b = box.button(QMessageBox::Ok)) b->setText(QStringLiteral("确定"));
  if (auto* b = box.button(QMessageBox::Cancel)) b->setText(QStringLiteral("取消"));
  if (auto* b = box.button(QMessageBox::Yes)) b->setText(QStringLiteral("是(&Y)"));
  if (auto* b = box.button(QMessageBox::No)) b->setText(QStringLiteral("否(&N)"));
  for (QAbstractButton* b : box.buttons()) b->setIcon(QIcon());  // words only, as elsewhere
  if (m.destructive) {
    // No for a Yes/No box, Cancel for the others, so Enter on a destructive question takes the
    // answer that changes nothing.
    const auto gentle =
        m.buttons == Message::Buttons::YesNo ? QMessageBox::No : QMessageBox::Cancel;
    box.setDefaultButton(gentle);
  }
  // exec() returns the standard button that was pressed; Ok and an Esc or close-box result fall
  // through to the defaults below.
  switch (box.exec()) {
    case QMessageBox::Yes:
      return Button::Yes;
    case QMessageBox::No:
      return Button::No;
    case QMessageBox::Cancel:
      return Button::Cancel;
    default:
      break;
  }
  // Closing the box with Esc or its close button counts as its gentlest answer.
  if (m.buttons == Message::Buttons::YesNo) return Button::No;
  // An Ok-only box answers Ok whether pressed or closed; a closed OkCancel or YesNoCancel box
  // answers Cancel.
  if (m.buttons == Message::Buttons::Ok) return Button::Ok;
  return Button::Cancel;
}

QString QtFileChooser::OpenFile(FilePurpose purpose, const QString& title,
                                const QString& defaultName, const QString& filter) {
  // StartPath is given the default name, so the dialog opens in this purpose's last folder with
  // the name already suggested.
  const QString path = QFileDialog::getOpenFileName(
      QApplication::activeWindow(), title, recent_.StartPath(purpose, defaultName), filter);
  // The path is passed to Remember even when it is empty from a cancel; the file dialogs pass
  // false here and Folder passes true.
  recent_.Remember(purpose, path, false);
  return path;
}

QString QtFileChooser::SaveFile(FilePurpose purpose, const QString& title,
                                const QString& defaultName, const QString& filter) {
  // The overwrite question is the program's own, so the dialog does not ask it.
  const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), title,
                                                    recent_.StartPath(purpose, defaultName), filter,
                                                    nullptr, QFileDialog::DontConfirmOverwrite);
  recent_.Remember(purpose, path, false);
  return path;
}

QString QtFileChooser::Folder(FilePurpose purpose, const QString& title) {
  const QString folder = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title,
                                                           recent_.StartPath(purpose, {}));
  recent_.Remember(purpose, folder, true);
  return folder;
}

bool QtOpener::Open(const QString& path) {
  // fromLocalFile keeps characters such as spaces or '#' in the path from being read as URL
  // syntax; the result is openUrl's own success flag.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace kv
