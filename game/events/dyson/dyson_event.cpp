/*
 * Joins the Dyson economy, saved state, event system and expander by filling two sets of
 * callbacks. Server seats come in through Port(), which hands their drain to the economy and saves
 * the player's row. Expand purchases go out through ExpandPorts(), which answers the expander from
 * live state and passes its claims to the event system. The system has to be started before
 * ConfigChanged, which sets the preview bands on it. Ring geometry is worked out again from the
 * current seat and star on each query.
 */
#include "game/events/dyson/dyson_event.h"

#include <algorithm>


namespace orv::events {

DysonEvent::DysonEvent(const EventsConfig& events, DysonEventConfig config, Sources sources, DysonHost host)
    : IdleModeEvent(std::move(config), std::move(sources)) {
  StartSystem(events, std::move(host), Port());
  ConfigChanged();
  // A new drain rate is news for the bucket's star: the report goes on its spacing rules.
  economy_->DrainRateChanged.Connect([this] { system().TrySubmitLive(false); });
  expander_ = std::make_unique<DysonExpander>(ExpandPorts());
}

// The ports read the system and economy when called and keep no copies, so claims stored while an
// answer is handled already count when the expander asks for the capacity again.
DysonExpandPorts DysonEvent::ExpandPorts() {
  DysonExpandPorts p;
  p.in_event = [this] { return system_->InEvent() && system().ScoringActive(); };
  p.can_afford = [this] {
    return !economy_->IsMaxed(DysonUpgradeKind::Expand) && economy_->CanAffordUpgrade(DysonUpgradeKind::Expand);
  };
  p.cells = [this] { return std::int64_t{economy_->Cells()}; };
  p.height = [this] { return RingHeight(); };
  p.capacity = [this] { return ExpandCapacity(); };
  p.buy_expand = [this] { return economy_->BuyExpand(); };
  // A claim travels inside a report, so a report on its way blocks it as much as another claim
  // does.
  p.report_in_flight = [this] { return system().SubmitInFlight() || system_->IsExpandInFlight(); };
  // A gap is shared with the neighbour on that side: the left seat fills it from its start, the
  // right seat from its end.
  p.gap_free = [this](bool right) -> std::int64_t {
    const DysonSeatRecord& own = system_->Seat();
    const DysonRingLayout l = Layout();
    // Without a seat both gaps read as zero, which makes ChooseClaimSide find no side to claim on.
    if (own.seat < 0) return 0;
    const std::int32_t n = std::max(1, l.bucket_size);
    // Seats wrap around the ring: with n = 8, seat 0 has seat 1 on its right and seat 7 on its
    // left. With n = 2 both sides name the same member, and the claim read below still differs by
    // side. A neighbour seat that no member holds leaves theirs at 0.
    const std::int32_t neighbour = right ? (own.seat + 1) % n : (own.seat + n - 1) % n;
    std::int64_t theirs = 0;
    if (neighbour != own.seat)
      for (const DysonMember& m : system_->Others())
        if (m.seat.seat == neighbour) theirs = right ? m.seat.claim_l : m.seat.claim_r;
    const std::int32_t h = RingHeight();
    return right ? l.GapFree(own.claim_r, theirs, h) : l.GapFree(theirs, own.claim_l, h);
  };
  p.claim_l = [this] { return system_->Seat().claim_l; };
  p.claim_r = [this] { return system_->Seat().claim_r; };
  p.send_claim = [this](bool right, DysonExpandPorts::ClaimAnswer answer) {
    const bool sent = system_->ClaimColumn(right ? "right" : "left", [answer](const DysonClaimOutcome& o) { answer(o); });
    // ClaimColumn returns false without calling its callback, so the refusal is answered here. The
    // expander lowers its in-flight flag only on an answer and would otherwise stay busy.
    if (!sent) answer(std::nullopt);
  };
  p.planet_seen = [this] { return state_.Run().PlanetKnown ? state_.PlanetSeen() : 0; };
  // The system's own claim handling has looked at the answer's star and the claims already.
  p.check_planet = [](std::int32_t) {};
  p.granted = [](const DysonClaimOutcome&) {};
  p.state_changed = [this] { system_->StateChanged.Emit(); };
  return p;
}

DysonRingLayout DysonEvent::Layout() const {
  return DysonRingLayout::At(system_->Ring(), system_->BucketSize(), system_->Planet());
}

std::int32_t DysonEvent::RingHeight() const { return DysonRing::HeightOf(system_->Planets(), system_->Planet()); }

std::int64_t DysonEvent::ExpandCapacity() const {
  const DysonSeatRecord& s = system_->Seat();
  return Layout().Capacity(s.claim_l, s.claim_r, RingHeight());
}

bool DysonEvent::ExpandBusy() const {
  return expander_->ClaimInFlight() || system_->IsExpandInFlight() || system_->system().IsWriteInFlight();
}

DysonEconomyPort DysonEvent::Port() {
  DysonEconomyPort p = BasePort();
  p.drained = [this] { return economy_->Drained(); };
  p.rate = [this] { return economy_->DrainRate(); };
  p.cells = [this] { return economy_->Cells(); };
  p.server_seat = [this](const DysonSeatRecord& seat, double drained_now) {
    // Comes before the key check, so the economy takes the server's drain even when there is no
    // joined run to save a row under.
    economy_->StartDrain(drained_now, economy_->Now());
    const std::string key = state_.JoinedKey();
    if (key.empty()) return;
    DysonPlayerRow row;
    row.joined = true;
    row.seat = seat.seat;
    row.claim_l = seat.claim_l;
    row.claim_r = seat.claim_r;
    row.rate = seat.rate;
    // One cell drains one unit a second: the rate the server holds is its cell count.
    row.cells = static_cast<std::int32_t>(std::clamp(seat.rate, 0.0, 1e9));
    // The saved join time is the fallback; the player's own board row, when there is one, replaces
    // it and also supplies the points.
    row.joined_at = state_.Run().JoinedAt;
    const std::string uid = system().Uid();
    for (const RowRecord& r : system().Board())
      if (r.user_id == uid) {
        row.joined_at = r.joined_at;
        row.points = r.best.HasScore() ? r.best.Value() : 0;
      }
    state_.ApplyServerState(key, &row);
  };
  p.planet_seen = [this] { return state_.Run().PlanetKnown ? state_.PlanetSeen() : 0; };
  p.set_planet_seen = [this](std::int32_t star) {
    // The first star known for a run is adopted; later ones only move the seen mark.
    if (!state_.Run().PlanetKnown) state_.AdoptPlanet(star);
    else state_.SetPlanetSeen(star);
  };
  return p;
}

}  // namespace orv::events
