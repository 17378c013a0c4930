#pragma once

#include <QString>

namespace kv {

// Hands a file or folder to the desktop (its default program). False when nothing opened it.
class Opener {
 public:
  virtual ~Opener() = default;
  virtual bool Open(const QString& path) = 0;
};

}  // namespace kv
