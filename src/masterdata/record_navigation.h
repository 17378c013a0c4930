#pragma once

#include "store/row_set.h"

namespace kv {

// The four navigation buttons of the class and score windows.
enum class NavButton { First, Previous, Next, Last };

// Which buttons a move enables and disables (unnamed buttons keep their state).
struct NavEffect {
  bool moved = false;
  bool enable[4] = {false, false, false, false};
  bool disable[4] = {false, false, false, false};
};

// Moves `rs` as the button does: 第一条/上一条 do nothing before the first row, 下一条/最后一条
// nothing after the last; 上一条 and 下一条 stop at the ends and then disable 第一条/最后一条.
NavEffect Navigate(RowSet& rs, NavButton button);

}  // namespace kv
