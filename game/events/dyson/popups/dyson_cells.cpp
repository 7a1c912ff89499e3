/*
 * Connects the expander's decision about buying a ring cell to the live event. The constructor
 * fills a table of ports with closures over the event's system and economy, so the expander reads
 * current figures at each call. The ring layout, the star's height and the claims of the
 * neighbouring seats give the capacity and the gap room.
 */
#include "game/events/dyson/popups/dyson_cells.h"

#include <limits>
#include <optional>

namespace orv::events {

// Some ports capture `this`, so the object must stay at its address while the expander lives.
// `event_` is declared before `expander_` and is therefore set when this lambda reads it.
DysonCells::DysonCells(DysonEvent& event) : event_(event), expander_([this] {
  DysonExpandPorts p;
  DysonEventSystem& sys = event_.events();
  DysonEconomy& eco = event_.economy();
  p.in_event = [&sys] { return sys.InEvent() && sys.system().ScoringActive(); };
  p.can_afford = [&eco] { return eco.CanAffordUpgrade(DysonUpgradeKind::Expand); };
  p.cells = [&eco] { return static_cast<std::int64_t>(eco.Cells()); };
  p.capacity = [this] { return Capacity(); };
  p.buy_expand = [&eco] { return eco.BuyExpand(); };
  p.report_in_flight = [&sys] { return sys.system().IsWriteInFlight(); };
  p.gap_free = [this](bool right) { return GapFree(right); };
  p.claim_l = [&sys] { return sys.Seat().claim_l; };
  p.claim_r = [&sys] { return sys.Seat().claim_r; };
  p.height = [this] { return Height(); };
  p.send_claim = [&sys](bool right, DysonExpandPorts::ClaimAnswer answer) {
    // Shared with the callback, which may run inside ClaimColumn or after this function has
    // returned.
    auto once = std::make_shared<bool>(false);
    const bool sent = sys.ClaimColumn(right ? "right" : "left", [answer, once](const DysonClaimOutcome& o) {
      *once = true;
      answer(o);
    });
    // An unsent claim still needs an answer, or the expander would wait for ever; the flag
    // prevents a second one if the callback already ran.
    if (!sent && !*once) answer(std::nullopt);
  };
  // The system checks its star on every claim's answer itself.
  p.planet_seen = [] { return std::numeric_limits<std::int32_t>::max(); };
  p.check_planet = [](std::int32_t) {};
  p.granted = [](const DysonClaimOutcome&) {};
  p.state_changed = [&sys] { sys.StateChanged.Emit(); };
  return p;
}()) {}

void DysonCells::TryExpand(DysonExpander::Done done) { expander_.TryExpand(std::move(done)); }

bool DysonCells::Busy() const {
  DysonEventSystem& sys = event_.events();
  return expander_.ClaimInFlight() || sys.IsExpandInFlight() || sys.system().IsWriteInFlight();
}

DysonRingLayout DysonCells::Layout() const {
  DysonEventSystem& sys = event_.events();
  return DysonRingLayout::At(sys.Ring(), event_.config()->BucketSize, sys.Planet());
}

std::int32_t DysonCells::Height() const {
  DysonEventSystem& sys = event_.events();
  return DysonRing::HeightOf(sys.Planets(), sys.Planet());
}

std::int64_t DysonCells::Capacity() const {
  const DysonSeatRecord& s = event_.events().Seat();
  return Layout().Capacity(s.claim_l, s.claim_r, Height());
}

std::int64_t DysonCells::ClaimOf(std::int32_t seat, bool right) const {
  DysonEventSystem& sys = event_.events();
  if (seat == sys.Seat().seat) return right ? sys.Seat().claim_r : sys.Seat().claim_l;
  for (const DysonMember& m : sys.Others())
    if (m.seat.seat == seat) return right ? m.seat.claim_r : m.seat.claim_l;
  // A seat that no listed member holds has claimed nothing.
  return 0;
}

std::int64_t DysonCells::GapFree(bool right) const {
  const std::int32_t seat = event_.events().Seat().seat;
  // Must precede the neighbour arithmetic: with 8 seats, seat -1 would give (-1 + 8 - 1) % 8 = 6,
  // another seat's claims.
  if (seat < 0) return 0;
  const DysonRingLayout l = Layout();
  const std::int32_t n = l.bucket_size;
  // A gap is claimed by its left seat from its start and by its right seat from its end.
  if (right) return l.GapFree(ClaimOf(seat, true), ClaimOf((seat + 1) % n, false), Height());
  // Adding n keeps the left neighbour in range: seat 0 of 8 gives 7, while (0 - 1) % 8 is -1 in
  // C++.
  return l.GapFree(ClaimOf((seat + n - 1) % n, true), ClaimOf(seat, false), Height());
}

}  // namespace orv::events
