#pragma once

#include <QString>

#include "store/store_lock.h"

namespace kv {

class Prompter;

// One running copy per program folder: the store's lock (shared with the command line), held
// for the whole run. A lock left by a copy that crashed is taken over.
class SingleInstance {
 public:
  explicit SingleInstance(const QString& folder);
  // True when this is the only running copy.
  bool IsFirst() const { return lock_.Acquired(); }
  // What a second copy says before it ends.
  static void RefuseSecondCopy(Prompter& prompter);
  // What a copy that did not get the lock says: a second copy, or one whose folder cannot be
  // written (read-only, disk full), which is told so.
  void Refuse(Prompter& prompter) const;

 private:
  StoreLock lock_;
};

}  // namespace kv
