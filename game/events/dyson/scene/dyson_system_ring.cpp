/*
 * Turns the event's configuration into a drawable look and answers the scene's questions about the
 * ring from the event system and the economy. Most answers are read afresh on each call; only the
 * list of other members is cached. The system's three signals all lead to Changed(), which raises
 * the revision and marks that cache stale, and the next Others() call rebuilds it.
 */
#include "game/events/dyson/scene/dyson_system_ring.h"

#include <algorithm>
#include <cmath>

namespace orv::events {
namespace {

// The finite test comes first because std::clamp would let a NaN through. Infinities take the
// fallback as well, not the nearer limit.
float Held(float v, float lo, float hi, float fallback) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }
Color ColourOf(const DysonColor& c) {
  return {Held(c[0], 0, 1, 1), Held(c[1], 0, 1, 1), Held(c[2], 0, 1, 1), Held(c[3], 0, 1, 1)};
}

}  // namespace

DysonSceneLook DysonSceneLookOf(const DysonEventConfigData& c) {
  DysonSceneLook l;
  l.my_cell = ColourOf(c.MyCellColor);
  l.other_cells.clear();
  for (const DysonColor& o : c.OtherCellColors) l.other_cells.push_back(ColourOf(o));
  l.my_glow = ColourOf(c.MyGlowColor);
  l.other_glow = ColourOf(c.OtherGlowColor);
  l.empty_slot = ColourOf(c.EmptySlotColor);
  l.guide_line = ColourOf(c.GuideLineColor);
  l.surface_glow = ColourOf(c.SurfaceGlowColor);
  // From here on the fallback is the field's own default, still in place when Held reads it.
  l.drained_darken = Held(c.DrainedDarken, 0, 1, l.drained_darken);
  l.star_light_reach = Held(c.StarLightReach, 0, 1000, l.star_light_reach);
  l.star_light_intensity = Held(c.StarLightIntensity, 0, 10, l.star_light_intensity);
  l.star_shimmer = Held(c.StarShimmer, 0, 10, l.star_shimmer);
  l.shadow_strength = Held(c.ShadowStrength, 0, 1, l.shadow_strength);
  l.shadow_softness = Held(c.ShadowSoftness, 0, 10, l.shadow_softness);
  l.visible_columns = Held(c.VisibleColumns, 1, 1000, l.visible_columns);
  l.default_zoom_out = Held(c.DefaultZoomOut, 1, 100, l.default_zoom_out);
  l.entry_zoom_out = Held(c.EntryZoomOut, 1, 100, l.entry_zoom_out);
  l.entry_zoom_seconds = Held(c.EntryZoomSeconds, 0, 60, l.entry_zoom_seconds);
  l.planet_surface_screen_y = Held(c.PlanetSurfaceScreenY, 0.1f, 0.9f, l.planet_surface_screen_y);
  l.top_free_screen_y = Held(c.TopFreeScreenY, 0, 1, l.top_free_screen_y);
  l.suction_gap = Held(c.SuctionGap, 0, 1000, l.suction_gap);
  // The default stars give way only to a list with entries; one configured star replaces them all.
  if (!c.Stars.empty()) {
    l.stars.clear();
    for (const DysonStarDef& s : c.Stars) l.stars.push_back({ColourOf(s.Body), ColourOf(s.Glow)});
  }
  return l;
}

// The handlers capture this, so the destructor disconnects them and the object must stay where it
// was built.
DysonSystemRing::DysonSystemRing(DysonEventSystem& system, Economy economy, DysonSceneLook look)
    : system_(system), economy_(std::move(economy)), look_(std::move(look)) {
  state_ = system_.StateChanged.Connect([this] { Changed(); });
  board_ = system_.BoardDataReceived.Connect([this](const BoardAnswer*) { Changed(); });
  planet_ = system_.PlanetCompleted.Connect([this](const DysonPlanetCompletion&) { Changed(); });
}

DysonSystemRing::~DysonSystemRing() {
  state_.Disconnect();
  board_.Disconnect();
  planet_.Disconnect();
}

DysonRingLayout DysonSystemRing::Layout() const {
  return DysonRingLayout::At(system_.Ring(), system_.BucketSize(), system_.Planet());
}

std::int32_t DysonSystemRing::Height() const { return DysonRing::HeightOf(system_.Planets(), system_.Planet()); }

// Share of the current planet's energy not yet drained. If the planet starts at 1000, the next at
// 3000 and the bucket has drained 1500, then 1 - 500 / 2000 = 0.75 is left.
float DysonSystemRing::EnergyLeft01() const {
  const std::int32_t p = system_.Planet();
  const DysonPlanetsParams& params = system_.Planets();
  const double start = DysonRing::EnergyBefore(params, p);
  const double span = DysonRing::EnergyBefore(params, p + 1) - start;
  // Written as a negation so that a NaN span also counts as a full star, along with zero and
  // negative ones.
  if (!(span > 0)) return 1;
  const double left = 1 - (system_.BucketDrained() - start) / span;
  return std::isfinite(left) ? static_cast<float>(std::clamp(left, 0.0, 1.0)) : 1.0f;
}

// The span points into the cache, so fetch it again after a change instead of keeping it: the
// rebuild clears and refills the vector.
std::span<const DysonMemberView> DysonSystemRing::Others() const {
  if (stale_) {
    stale_ = false;
    others_.clear();
    for (const DysonMember& m : system_.Others()) {
      others_.push_back({m.user_id, m.name, m.seat.seat, m.cells, m.seat.claim_l, m.seat.claim_r, m.seat.rate});
    }
  }
  return others_;
}

// Cells and rate come from the local economy, the seat and claims from the system. Without an
// economy callback, cells are 0 and the rate is the one in the seat record.
DysonMemberView DysonSystemRing::Own() const {
  const DysonSeatRecord& s = system_.Seat();
  DysonMemberView v;
  v.uid = system_.system().Uid();
  v.name = system_.system().DisplayName();
  v.seat = s.seat;
  v.claim_l = s.claim_l;
  v.claim_r = s.claim_r;
  v.cells = economy_.cells ? economy_.cells() : 0;
  v.rate = economy_.rate ? economy_.rate() : s.rate;
  return v;
}

// The player's own seat is checked first because it is answered from the seat record, not from the
// members' list. A negative seat, or one that nobody holds, gives 0.
std::int64_t DysonSystemRing::ClaimROf(std::int32_t seat) const {
  if (seat < 0) return 0;
  if (seat == system_.Seat().seat) return system_.Seat().claim_r;
  for (const DysonMemberView& m : Others())
    if (m.seat == seat) return m.claim_r;
  return 0;
}

}  // namespace orv::events
