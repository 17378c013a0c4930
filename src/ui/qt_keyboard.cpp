#include "ui/qt_keyboard.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

namespace kv {

namespace {

const char kOrdered[] = "kvTabsOrdered";

// Controls that take focus as one piece: their inner widgets are theirs, not the window's.
bool IsWholeControl(const QWidget* w) {
  return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QAbstractScrollArea*>(w);
}

// Reading order: rows by their top edge (a widget starting above the middle of the row's first
// widget belongs to that row), each row left to right.
QList<QWidget*> ReadingOrder(QList<QWidget*> widgets, QWidget* window) {
  auto rect = [window](QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
  std::stable_sort(widgets.begin(), widgets.end(),
                   [&](QWidget* a, QWidget* b) { return rect(a).top() < rect(b).top(); });
  QList<QWidget*> out;
  for (qsizetype i = 0; i < widgets.size();) {
    const QRect first = rect(widgets[i]);
    qsizetype j = i + 1;
    while (j < widgets.size() && rect(widgets[j]).top() < first.top() + first.height() / 2) ++j;
    QList<QWidget*> row = widgets.mid(i, j - i);
    std::stable_sort(row.begin(), row.end(),
                     [&](QWidget* a, QWidget* b) { return rect(a).left() < rect(b).left(); });
    out += row;
    i = j;
  }
  return out;
}

void Collect(QWidget* container, QWidget* window, QList<QWidget*>& out) {
  QList<QWidget*> children;
  for (QObject* o : container->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && !w->isWindow()) children << w;
  }
  for (QWidget* w : ReadingOrder(children, window)) {
    if (IsWholeControl(w)) {
      if (w->focusPolicy() & Qt::TabFocus) out << w;
      continue;
    }
    if (w->focusPolicy() & Qt::TabFocus) out << w;
    Collect(w, window, out);
  }
}

}  // namespace

void KeyboardHabits::OrderTabs(QWidget* window) {
  QList<QWidget*> chain;
  Collect(window, window, chain);
  for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

bool KeyboardHabits::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* button = qobject_cast<QPushButton*>(watched);
    // In a dialog Enter already means its default button; elsewhere it presses the focused one.
    if (button && button->hasFocus() && button->isEnabled() &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        key->modifiers() == Qt::NoModifier && !qobject_cast<QDialog*>(button->window())) {
      button->click();
      return true;
    }
  } else if (event->type() == QEvent::Show) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->isWindow() && !qobject_cast<QDialog*>(w) && !w->property(kOrdered).toBool()) {
      w->setProperty(kOrdered, true);
      OrderTabs(w);
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kv
