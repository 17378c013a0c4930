#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace kv::test {

// The child of `parent` of type T with the object name `name`, at any depth. Throws when there is
// none, so that the test fails with the name instead of crashing.
template <class T>
T* NamedChild(const QObject& parent, const char* name) {
  T* child = parent.findChild<T*>(QString::fromLatin1(name));
  if (!child) throw std::runtime_error(std::string("no child named ") + name);
  return child;
}

}  // namespace kv::test
