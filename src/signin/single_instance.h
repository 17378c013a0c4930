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

 private:
  StoreLock lock_;
};

}  // namespace kv
