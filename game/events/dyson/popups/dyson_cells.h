#pragma once
// The expand upgrade's buy over the live event: the expander's decision (a plain buy within the
// seat's capacity, else a gap cell claimed through the server first) on the event system's seat,
// ring and column claims. One per event; the popups share it so a claim in flight is one for all.
#include <cstdint>
#include <functional>

#include "game/events/dyson/dyson_event.h"
#include "game/events/dyson/dyson_expand.h"

namespace orv::events {

class DysonCells {
 public:
  explicit DysonCells(DysonEvent& event);

  // Buys one ring cell; `done` hears the outcome exactly once.
  void TryExpand(DysonExpander::Done done);
  // A cell claim, a report or a join is out: the expand row waits.
  bool Busy() const;
  // The cells the seat may own at the current star (its home block and its claims).
  std::int64_t Capacity() const;
  // Free cells of the gap on one side of the seat (0 without a seat).
  std::int64_t GapFree(bool right) const;

 private:
  DysonRingLayout Layout() const;
  std::int32_t Height() const;
  // The gap claims of the seat `seat` (the player's own from its seat record).
  std::int64_t ClaimOf(std::int32_t seat, bool right) const;

  DysonEvent& event_;
  DysonExpander expander_;
};

}  // namespace orv::events
