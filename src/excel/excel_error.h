#pragma once

#include "store/store_error.h"

namespace kv {

// A workbook that cannot be read or written. Shown like a store error: one message, action ends.
class ExcelError : public StoreError {
 public:
  using StoreError::StoreError;
};

}  // namespace kv
