#pragma once

#include <QLockFile>
#include <QString>

namespace kv {

// The one lock of a store, a file beside it, held by every process that writes to the store or
// its folder: the program for its whole run, the command line for one command. A lock left by a
// process that is gone is taken over.
class StoreLock {
 public:
  explicit StoreLock(const QString& storePath);
  bool Acquired() const { return acquired_; }
  static QString FileBeside(const QString& storePath);

 private:
  QLockFile lock_;
  bool acquired_ = false;
};

}  // namespace kv
