#include "ui/qt_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace kv {

Button QtPrompter::Ask(const Message& m) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(m.title.isEmpty() ? QStringLiteral("Kevomar") : m.title);
  box.setText(m.text);
  switch (m.icon) {
    case Message::Icon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case Message::Icon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case Message::Icon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case Message::Icon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case Message::Icon::Critical:
      box.setIcon(QMessageBox::Critical);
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
  if (auto* b = box.button(QMessageBox::Ok)) b->setText(QStringLiteral("确定"));
  if (auto* b = box.button(QMessageBox::Cancel)) b->setText(QStringLiteral("取消"));
  if (auto* b = box.button(QMessageBox::Yes)) b->setText(QStringLiteral("是(&Y)"));
  if (auto* b = box.button(QMessageBox::No)) b->setText(QStringLiteral("否(&N)"));
  if (m.destructive) {
    const auto gentle =
        m.buttons == Message::Buttons::YesNo ? QMessageBox::No : QMessageBox::Cancel;
    box.setDefaultButton(gentle);
  }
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
  if (m.buttons == Message::Buttons::Ok) return Button::Ok;
  return Button::Cancel;
}

QString QtFileChooser::OpenFile(FilePurpose purpose, const QString& title,
                                const QString& defaultName, const QString& filter) {
  const QString path = QFileDialog::getOpenFileName(
      QApplication::activeWindow(), title, recent_.StartPath(purpose, defaultName), filter);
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
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace kv
