/*
 * Ties the solar event system to the run driver through small closures: a host the system calls,
 * and hook answers the run calls. The closures look up the system and driver when called, so most
 * of them cope with either being absent. Damage and ship pose travel in a circle: CaptureStop
 * stores them in the event state, and StopPlanet and LaySnapshot bring them back when the run is
 * rebuilt on that stop. The ad ladder is redirected separately, for as long as a
 * SolarAdLadderWatches object lives.
 */
#include "game/events/solar/scene/solar_mode_session.h"

#include <string>

#include "engine/platform/log.h"
#include "game/events/solar/solar_planet_generator.h"
#include "game/events/solar/scene/solar_weapon_fx.h"
#include "game/events/solar/solar_ads.h"
#include "game/events/solar/solar_event_system.h"
#include "game/events/solar/scene/solar_run_stops.h"
#include "game/monetisation/boost_ads.h"
#include "game/mining/mining_grid.h"
#include "game/mining/player_ship.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/run/views/ship_view.h"
#include "game/seams/event_mode_hooks.h"
#include "game/seams/event_run_hooks.h"
#include "game/state/player_data.h"

namespace orv::events {
namespace {

using H = EventModeHooks;
using R = EventRunHooks;

// Read afresh on each call and may be null, which is why callers test it before use.
run::PlanetMiningSetup* Driver() { return run::PlanetMiningSetup::Instance; }

// Gives the system only while the event is being played. Answers built on it fall back to a
// neutral value outside, so they leave the main run unchanged.
SolarEventSystem* Inside() {
  SolarEventSystem* s = SolarEventSystem::Instance();
  return s && s->InEvent() ? s : nullptr;
}

SolarHost HostOver() {
  SolarHost h;
  h.in_event = [] { return Driver() && Driver()->InEventMode(EventModeId::Solar); };
  h.other_mode_running = [] {
    // A missing driver counts as another mode running. With a driver, no active mode or Solar
    // gives false and any other mode gives true.
    run::PlanetMiningSetup* d = Driver();
    return !d || (d->EventModes().Active() && *d->EventModes().Active() != EventModeId::Solar);
  };
  h.completing = [] { return Driver() && Driver()->IsCompletionRunning(); };
  h.enter_run = [] {
    run::PlanetMiningSetup* d = Driver();
    return d && d->EnterEventMode(EventModeId::Solar);
  };
  h.exit_run = [](bool time_up) {
    if (run::PlanetMiningSetup* d = Driver()) d->ExitEventMode(EventModeId::Solar, time_up);
  };
  // With no pause handler installed the run counts as not paused.
  h.paused = [] { return run::PlayerShip::GamePaused && run::PlayerShip::GamePaused(); };
  h.set_cost_stop = [](std::int32_t stop) { PlayerData::SetEventCostPlanet(stop); };
  h.show_collector = [] {
    if (SolarModeSession::ShowCollector) SolarModeSession::ShowCollector();
  };
  return h;
}

// The current stop's planet, generated with the special block upgrade as its gold frequency, and
// the ship's pose its snapshot kept.
std::optional<EventRunPlanet> StopPlanet(SolarEventSystem& s, std::int32_t grid_size) {
  const SolarConfigStops stops(s.config());
  const std::int32_t stop = s.state().Stop();
  EventRunPlanet planet =
      SolarPlanetGenerator::Generate(&stops, stop, grid_size, static_cast<float>(s.economy().upgrades.SpecialBlockFreqMult()))
          .TakeForRun();
  // Without a snapshot, or with one taken when no ship existed, the pose stays as the generator
  // left it.
  if (const auto snap = s.state().PlanetFor(stop); snap && snap->has_ship)
    planet.ShipPose = std::pair{Vec2{snap->ship_x, snap->ship_y}, Vec2{snap->heading_x, snap->heading_y}};
  return planet;
}

// Must run on a grid generated for the same stop, since the snapshot holds damaged cells by index
// and not the whole planet. A stop never captured keeps its fresh grid.
void LaySnapshot(SolarEventSystem& s, run::MiningGrid& grid) {
  const std::int32_t stop = s.state().Stop();
  const auto snap = s.state().PlanetFor(stop);
  if (!snap) return;
  // The three lists belong together entry by entry, in the order CaptureDamage filled them.
  grid.ApplyOverrides(&snap->cell_index, &snap->cell_hp, &snap->cell_kind);
  log::Info("SolarEvent", s.StopName(stop) + ": restored " + std::to_string(snap->cell_index.size()) +
                              " damaged cell(s), " + std::to_string(grid.SolidCount()) + " solid remaining.");
}

}  // namespace

void SolarModeSession::CaptureStop(SolarEventSystem& solar) {
  run::PlanetMiningSetup* d = Driver();
  // While a cleared stop completes, the grid is the old stop's and the state already on the next.
  if (!d || d->IsCompletionRunning()) return;
  // No planet view or no grid means there is nothing to record, and the earlier snapshot is left
  // alone.
  const run::MiningGrid* grid = d->Planet() ? d->Planet()->Grid() : nullptr;
  if (!grid) return;
  SolarPlanetSnapshot snap;
  // The snapshot is filed under the state's current stop, so the grid has to belong to that stop;
  // the completion check above protects this.
  snap.stop = solar.state().Stop();
  grid->CaptureDamage(snap.cell_index, snap.cell_hp, snap.cell_kind);
  // The ship is optional: without a view the cell damage is still kept, just with no pose.
  if (const run::ShipView* ship = d->Ship()) {
    snap.has_ship = true;
    const Vec2 at = ship->Logic().Position(), heading = ship->Logic().Heading();
    snap.ship_x = at.x;
    snap.ship_y = at.y;
    snap.heading_x = heading.x;
    snap.heading_y = heading.y;
  }
  solar.state().CapturePlanet(snap);
}

// The returned handles keep the answers in place, so the caller has to hold them for as long as
// the mode should respond.
HookHandles SolarModeSession::Install(SolarEventSystem& solar) {
  HookHandles held;
  solar.SetHost(HostOver());
  held += H::HasConfig.Install(EventModeId::Solar, [] {
    SolarEventSystem* s = SolarEventSystem::Instance();
    return s && s->config()->Enabled;
  });
  // The run's wallet and weapons while inside: the record's own, costs at the current stop.
  held += H::EnterRunEconomy.Install([](double, double) {
    SolarEventSystem* s = SolarEventSystem::Instance();
    if (!s) return;
    SolarEventState& state = s->state();
    // The callback holds the state by reference, so the state must outlive the event economy that
    // reports changes to it.
    PlayerData::EnterEventEconomy(state.Economy(), state.Stop(), s->economy().upgrades.SlotCap(),
                                  [&state](bool immediate) { state.OnEconomyChanged(immediate); });
  });
  held += H::LeaveRunEconomy.Install([] { PlayerData::ExitEventEconomy(); });
  // Still inside: the stop as it was left, then the score.
  held += H::FinishEventRun.Install([](bool) {
    if (SolarEventSystem* s = SolarEventSystem::Instance()) {
      // Once the event is no longer being played the stop is not captured, but the final score is
      // still flushed.
      if (s->InEvent()) CaptureStop(*s);
      s->FlushFinalScore();
    }
  });
  held += H::SaveEventSnapshot.Install([] {
    if (SolarEventSystem* s = Inside()) CaptureStop(*s);
  });
  held += H::RunPlanet.Install([](std::int32_t grid_size) -> std::optional<EventRunPlanet> {
    SolarEventSystem* s = Inside();
    return s ? StopPlanet(*s, grid_size) : std::nullopt;
  });
  // Uses the same stop, config and grid size as StopPlanet, so the radius describes the planet the
  // run will get.
  held += H::RunPlanetRadius.Install([](std::int32_t grid_size) -> std::optional<std::int32_t> {
    SolarEventSystem* s = Inside();
    if (!s) return std::nullopt;
    const SolarConfigStops stops(s->config());
    return SolarPlanetGenerator::OuterRadiusFor(&stops, s->state().Stop(), grid_size);
  });
  held += H::LayRunSnapshot.Install([](run::MiningGrid& grid) {
    if (SolarEventSystem* s = Inside()) LaySnapshot(*s, grid);
  });
  // The solar variants draw through their own view on the ship.
  held += run::ShipWeaponViews::AttachVariant.Install([](run::ShipView& ship, const std::shared_ptr<run::ShipWeapon>& weapon) {
    auto attack = std::dynamic_pointer_cast<weapons::Attack>(weapon);
    // False declines a weapon that is no Attack or that the solar view does not draw.
    if (!attack || !SolarWeaponFx::Draws(attack.get())) return false;
    auto* fx = ship.GetComponent<SolarWeaponFx>();
    // One view per ship is created on first need and reused, so a second solar weapon joins the
    // first in it.
    if (!fx) fx = ship.AddComponent<SolarWeaponFx>();
    fx->Add(attack);
    return true;
  });
  // The count returned is the solar gems awarded for the cleared stop, or 0 without a system.
  held += H::CompleteStop.Install([]() -> std::int64_t {
    SolarEventSystem* s = SolarEventSystem::Instance();
    return s ? s->CompleteStop().solar_gems_awarded : 0;
  });

  // The run's factors while inside (each reads 1 outside the event economy), its weapon
  // statistics and its weapon stars.
  held += R::DamageMultHandler.Install([] {
    SolarEventSystem* s = Inside();
    return s ? static_cast<float>(s->economy().upgrades.DamageMult()) : 1.0f;
  });
  held += R::AttackSpeedMultHandler.Install([] {
    SolarEventSystem* s = Inside();
    return s ? static_cast<float>(s->economy().upgrades.AttackSpeedMult()) : 1.0f;
  });
  held += R::MoveSpeedMultHandler.Install([] {
    SolarEventSystem* s = Inside();
    return s ? static_cast<float>(s->economy().upgrades.MoveSpeedMult()) : 1.0f;
  });
  held += R::GoldBlockValueMultHandler.Install([] {
    SolarEventSystem* s = Inside();
    return s ? static_cast<float>(s->economy().upgrades.GoldBlockValueMult()) : 1.0f;
  });
  // The credit factors stay double, while the damage, speed and gold block factors above are
  // narrowed to float.
  held += R::ShipCreditMultHandler.Install([] {
    SolarEventSystem* s = Inside();
    return s ? s->economy().upgrades.CreditMult() : 1.0;
  });
  held += R::ShopCreditMultiplierHandler.Install([] {
    SolarEventSystem* s = Inside();
    return s ? s->economy().shop.ScrMultiplier() : 1.0;
  });
  held += R::BoostCreditMultiplierHandler.Install([] {
    SolarEventSystem* s = Inside();
    return s ? s->economy().boosts.CreditMultiplier() : 1.0;
  });
  held += R::AddWeaponStatsHandler.Install([](std::int32_t kind, double hp, double best, std::int32_t blocks) {
    if (SolarEventSystem* s = Inside()) s->state().AddWeaponStats(kind, BigDouble(hp), BigDouble(best), blocks);
  });
  held += R::OnWeaponStarsHandler.Install([](std::int32_t stars) {
    if (SolarEventSystem* s = Inside()) s->economy().gems.OnWeaponStars(stars);
  });
  return held;
}

// Exactly one of the two paths runs per frame, so boosts and the window's end are not advanced
// while outside.
void SolarModeSession::Tick(SolarEventSystem& solar, float dt) {
  if (solar.InEvent()) solar.Tick(dt);
  else solar.TickOutside();
}

// The earlier handlers are copied in the initialiser list, before the body replaces them; copying
// later would save the new closures and lose the old ones.
SolarAdLadderWatches::SolarAdLadderWatches()
    : prev_watches_(monetisation::AdMultiplierLadder::EventWatches),
      prev_register_(monetisation::AdMultiplierLadder::EventRegisterWatch) {
  using L = monetisation::AdMultiplierLadder;
  // The closure captures its own copy of the earlier handler, not this object, so it never reaches
  // into the members.
  L::EventWatches = [prev = prev_watches_](AdLadderKind k) -> std::int32_t {
    // The solar kind is answered here even without a system, as 0; it is not passed on. Other
    // kinds go to the earlier handler, or read 0 if there was none.
    if (k == solar::kBoostLadder) {
      SolarEventSystem* s = SolarEventSystem::Instance();
      return s ? s->state().Run().AdBoostWatches : 0;
    }
    return prev ? prev(k) : 0;
  };
  L::EventRegisterWatch = [prev = prev_register_](AdLadderKind k) {
    if (k == solar::kBoostLadder) {
      if (SolarEventSystem* s = SolarEventSystem::Instance()) s->state().CountAdBoostWatch();
      // Returns whether or not a system was found, so a solar watch is never counted by the
      // earlier handler as well.
      return;
    }
    if (prev) prev(k);
  };
}

// Puts back exactly what was saved, so overlapping objects must end in reverse order: if A is made
// before B but destroyed first, B's end would reinstall A's closures.
SolarAdLadderWatches::~SolarAdLadderWatches() {
  monetisation::AdMultiplierLadder::EventWatches = prev_watches_;
  monetisation::AdMultiplierLadder::EventRegisterWatch = prev_register_;
}

}  // namespace orv::events
