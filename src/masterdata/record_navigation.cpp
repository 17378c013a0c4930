/*
 * Moves a row set for one of four navigation buttons and reports which buttons the caller should
 * turn on or off. A press at the matching boundary returns an empty effect with `moved` false and
 * leaves the row set where it was.
 */
#include "masterdata/record_navigation.h"

namespace kv {

NavEffect Navigate(RowSet& rs, NavButton button) {
  NavEffect e;
  auto on = [&](NavButton b) { e.enable[int(b)] = true; };
  auto off = [&](NavButton b) { e.disable[int(b)] = true; };
  switch (button) {
    case NavButton::First:
      if (rs.Bof()) return e;
      rs.MoveFirst();
      on(NavButton::Last);
      off(NavButton::First);
      break;
    case NavButton::Previous:
      if (rs.Bof()) return e;
      rs.MovePrevious();
      // Stepping back from the first row leaves the set before it, so the code moves onto the
      // first row again and disables 第一条; Next mirrors this at the last row.
      if (rs.Bof()) {
        rs.MoveFirst();
        off(NavButton::First);
      }
      on(NavButton::Next);
      on(NavButton::Last);
      break;
    case NavButton::Next:
      if (rs.Eof()) return e;
      rs.MoveNext();
      if (rs.Eof()) {
        rs.MoveLast();
        off(NavButton::Last);
      }
      on(NavButton::First);
      on(NavButton::Previous);
      break;
    case NavButton::Last:
      if (rs.Eof()) return e;
      rs.MoveLast();
      on(NavButton::First);
      off(NavButton::Last);
      break;
  }
  e.moved = true;
  return e;
}

}  // namespace kv
