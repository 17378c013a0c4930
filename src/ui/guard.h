#pragma once

#include <new>
#include <utility>

#include "store/store_error.h"
#include "ui/prompter.h"

namespace kv {

// Told when an action runs out of memory; its transaction has rolled back on the way out.
inline const QString kOutOfMemoryText = QStringLiteral("内存不足，操作已放弃，数据未改变。");

// Runs one user action; a StoreError abandons it with one critical message carrying the store's
// text (title "错误提示信息"), running out of memory likewise. Returns false when the action was
// abandoned.
template <class F>
bool Guarded(Prompter& prompter, F&& action) {
  try {
    std::forward<F>(action)();
    return true;
  } catch (const StoreError& e) {
    prompter.Critical(e.text(), kStoreErrorTitle);
    return false;
  } catch (const std::bad_alloc&) {
    prompter.Critical(kOutOfMemoryText, kStoreErrorTitle);
    return false;
  }
}

}  // namespace kv
