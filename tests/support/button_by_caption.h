#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QString>

namespace kv::test {

// The button of `parent` that shows `caption`, or nullptr: for a window whose control names
// another test does not need to know.
inline QAbstractButton* ButtonByCaption(const QObject* parent, const QString& caption) {
  for (QAbstractButton* b : parent->findChildren<QAbstractButton*>()) {
    if (b->text() == caption) return b;
  }
  return nullptr;
}

}  // namespace kv::test
