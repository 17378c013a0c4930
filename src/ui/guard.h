#pragma once

#include <utility>

#include "store/store_error.h"
#include "ui/prompter.h"

namespace kv {

// Runs one user action; a StoreError abandons it with one critical message carrying the store's
// text (title "错误提示信息"). Returns false when the action was abandoned.
template <class F>
bool Guarded(Prompter& prompter, F&& action) {
  try {
    std::forward<F>(action)();
    return true;
  } catch (const StoreError& e) {
    prompter.Critical(e.text(), kStoreErrorTitle);
    return false;
  }
}

}  // namespace kv
