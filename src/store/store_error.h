#pragma once

#include <QString>
#include <stdexcept>

namespace kv {

// The one error type of the store. text() is a Chinese sentence fit to show the user as it is.
class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

}  // namespace kv
