#pragma once

#include <QString>
#include <stdexcept>

namespace kv {

// The one error type of the store. text() is a Chinese sentence fit to show the user as it is.
class StoreError : public std::runtime_error {
 public:
  // Why a store did not open, where callers act differently on it.
  enum class Kind { General, Busy, WrongKey, NotAStore };
  explicit StoreError(const QString& text, Kind kind = Kind::General)
      : std::runtime_error(text.toStdString()), text_(text), kind_(kind) {}
  const QString& text() const { return text_; }
  Kind kind() const { return kind_; }

 private:
  QString text_;
  Kind kind_;
};

// A store that another process holds: its lock, or SQLite's own locks beyond the busy timeout.
inline const QString kStoreBusyText =
    QStringLiteral("数据库正被占用，请关闭正在使用它的程序后再试");

}  // namespace kv
