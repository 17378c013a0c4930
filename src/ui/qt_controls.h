#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRect>

namespace kv {

// Window layouts are given in twips; 15 twips make a pixel at 96 dpi.
inline int Tw(int twips) { return qRound(twips / 15.0); }
inline QRect TwRect(int x, int y, int w, int h) { return QRect(Tw(x), Tw(y), Tw(w), Tw(h)); }

// A control with its objectName and place, owned by `parent`.
// A label without a size (a rectangle of width 0) takes the size of its text at r's corner; left
// without `r` it waits for a layout.
inline QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, QRect r = {}) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  if (r.isValid()) {
    l->setGeometry(r);
  } else {
    l->adjustSize();
    l->move(r.topLeft());
  }
  return l;
}

inline QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect r) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(name));
  b->setGeometry(r);
  return b;
}

// An editable list box whose first entry is `first`.
inline QComboBox* MakeCombo(QWidget* parent, const char* name, const QString& first, QRect r) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->setEditable(true);
  c->addItem(first);
  c->setGeometry(r);
  return c;
}

}  // namespace kv
