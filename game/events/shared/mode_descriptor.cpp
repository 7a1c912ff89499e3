#include "game/events/shared/mode_descriptor.h"

namespace orv::events {

const std::array<ModeDescriptor, kEventModeCount>& ModeDescriptors::All() {
  using M = EventModeId;
  using S = ScoreModel;
  using W = WindowModel;
  using D = WireDialect;
  // Every mode bounds its first score from the join: the counted run (the tournament's prestige
  // run, every mode's event run) begins after it. The tournament's credits follow the main game's
  // progress, which a guest's server does not know: its first run may start at up to 1e30 a
  // newcomer, or that far above the account's last finished best. The Dyson, exoplanet, terraform
  // and asteroid bounds are the lines that cover their fastest measured runs (orv-event-rates,
  // docs/server-api.md) with half an order of magnitude to spare; the Dyson and exoplanet time
  // warps (the shops' products at their built-in hours) let the bound stand further on for each one
  // the account bought. The gates bound covers a won level every boss time plus ending (the fastest
  // any level can be finished) with a tenth to spare.
  // A stage is bounded by the mode's content: a run's stops, planets and fields, the exoplanet
  // system's planets, the Dyson cells a client can buy (the seat's capacity bounds them further).
  static const std::array<ModeDescriptor, kEventModeCount> all = {{
      {M::Tournament, "tournament", "[Tournament]", EventId::None,
       {"opentournament", "jointournament", "submittournamentscore", "claimtournamentreward"}, S::BigNumber,
       W::Weekdays, D::Tournament, false, false, true, "", false, 24, {60, 12, true, true, 30}, 0, {}},
      {M::Solar, "solar", "[SolarEvent]", EventId::Solar,
       {"opensolarevent", "joinsolarevent", "submitsolarscore", "claimsolarreward"}, S::BigNumber, W::LineupSlot,
       D::Event, true, true, false, "stop", false, 72, {40, 10, true}, kMaxRunStage, {}},
      {M::Gates, "gates", "[GatesEvent]", EventId::None,
       {"opengatesevent", "joingatesevent", "submitgateslevel", "claimgatesreward"}, S::Level, W::Weekly, D::Event,
       false, true, false, "", false, 72, {195, 10, true}, 0, {}},
      {M::Dyson, "dyson", "[DysonEvent]", EventId::Dyson,
       {"opendysonevent", "joindysonevent", "submitdysonscore", "claimdysonreward"}, S::Points, W::LineupSlot,
       D::Event, true, true, false, "cells", false, 72,
       {100, 3.3, true, false, -1, {{4.5, 20}, {5.45, 2}, {6.3, 0.3}, {6.8, 0.02}, {7.05, 0.003}}}, kDysonMaxCells,
       {{{"brasko.dysonwarp1", 2}, {"brasko.dysonwarp2", 12}, {"brasko.dysonwarp3", 72}}}},
      {M::Exoplanet, "exoplanet", "[ExoplanetEvent]", EventId::Exoplanet,
       {"openexoplanetevent", "joinexoplanetevent", "submitexoplanetscore", "claimexoplanetreward"}, S::Points,
       W::LineupSlot, D::Event, true, true, false, "planets", false, 72,
       {100, 3.95, true, false, -1, {{4.5, 20}, {5.7, 2}, {6.55, 0.5}, {7.6, 0.1}, {8.35, 0.01}}}, kExoplanetMaxPlanets,
       {{{"brasko.exoplanetwarp1", 2}, {"brasko.exoplanetwarp2", 12}, {"brasko.exoplanetwarp3", 72}}}},
      {M::Asteroid, "asteroid", "[AsteroidEvent]", EventId::Asteroid,
       {"openasteroidevent", "joinasteroidevent", "submitasteroidscore", "claimasteroidreward"}, S::BigNumber,
       W::LineupSlot, D::Event, true, true, false, "field", true, 72,
       {1000, 6, true, false, -1, {{8.6, 100}, {13.4, 20}, {15.9, 5}, {17.85, 1}, {19.6, 0.2}, {20.45, 0.05}, {21.2, 0.01}}},
       kMaxRunStage, {}},
      {M::Terraform, "terraform", "[TerraformEvent]", EventId::Terraform,
       {"openterraformevent", "jointerraformevent", "submitterraformscore", "claimterraformreward"}, S::BigNumber,
       W::LineupSlot, D::Event, true, true, false, "planet", false, 72,
       {300, 15.55, true, false, -1, {{19.45, 20}, {20.65, 2}, {21.35, 0.5}, {22.35, 0.05}, {23.1, 0.01}}},
       kMaxRunStage, {}},
  }};
  return all;
}

const ModeDescriptor& ModeDescriptors::Of(EventModeId id) { return All()[static_cast<std::size_t>(id)]; }

const ModeDescriptor* ModeDescriptors::Find(std::string_view name) {
  for (const auto& d : All())
    if (d.Name() == name) return &d;
  return nullptr;
}

}  // namespace orv::events
