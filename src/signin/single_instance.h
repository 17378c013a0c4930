#pragma once

#include <QLockFile>
#include <QString>

namespace kv {

class Prompter;

// One running copy per program folder: a lock file beside the store, held for the whole run.
// A lock left by a copy that crashed is taken over.
class SingleInstance {
 public:
  explicit SingleInstance(const QString& folder);
  // True when this is the only running copy.
  bool IsFirst() const { return first_; }
  // What a second copy says before it ends.
  static void RefuseSecondCopy(Prompter& prompter);

 private:
  QLockFile lock_;
  bool first_ = false;
};

}  // namespace kv
