/*
 * Connects the solar event system and the run driver's mode switch in both directions. HostOver
 * gives the event system callbacks that question or steer the driver, and Install registers the
 * answers through which the switch reaches back into the event system. Both sides look up the
 * current instance on each call, so a missing driver or event system yields a plain answer or no
 * action.
 */
#include "game/events/solar/solar_mode_session.h"

#include "game/events/solar/solar_event_system.h"
#include "game/run/player_ship.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/seams/event_mode_hooks.h"
#include "game/state/player_data.h"

namespace orv::events {
namespace {

using H = EventModeHooks;

run::PlanetMiningSetup* Driver() { return run::PlanetMiningSetup::Instance; }

SolarHost HostOver() {
  SolarHost h;
  h.in_event = [] { return Driver() && Driver()->InEventMode(EventModeId::Solar); };
  h.other_mode_running = [] {
    run::PlanetMiningSetup* d = Driver();
    // With no driver this answers yes, so the run counts as held and an entry is refused before
    // enter_run is tried.
    return !d || (d->EventModes().Active() && *d->EventModes().Active() != EventModeId::Solar);
  };
  h.completing = [] { return Driver() && Driver()->IsCompletionRunning(); };
  h.enter_run = [] {
    run::PlanetMiningSetup* d = Driver();
    return d && d->EnterSolarEvent();
  };
  h.exit_run = [](bool time_up) {
    if (run::PlanetMiningSetup* d = Driver()) d->ExitSolarEvent(time_up);
  };
  h.paused = [] { return run::PlayerShip::GamePaused && run::PlayerShip::GamePaused(); };
  h.set_cost_stop = [](std::int32_t stop) { PlayerData::SetEventCostPlanet(stop); };
  return h;
}

}  // namespace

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
    // The record's economy goes in together with a callback that passes economy changes, with
    // their immediate flag, back to the record.
    PlayerData::EnterEventEconomy(state.Economy(), state.Stop(), s->economy().upgrades.SlotCap(),
                                  [&state](bool immediate) { state.OnEconomyChanged(immediate); });
  });
  held += H::LeaveRunEconomy.Install([] { PlayerData::ExitEventEconomy(); });
  held += H::FinishEventRun.Install([](bool) {
    if (SolarEventSystem* s = SolarEventSystem::Instance()) s->FlushFinalScore();
  });
  held += H::CompleteStop.Install([]() -> std::int64_t {
    SolarEventSystem* s = SolarEventSystem::Instance();
    // Completing the stop is the effect and the gems are only its report; without an event system
    // nothing completes and the answer is 0.
    return s ? s->CompleteStop().solar_gems_awarded : 0;
  });
  return held;
}

void SolarModeSession::Tick(SolarEventSystem& solar, float dt) {
  if (solar.InEvent()) solar.Tick(dt);
  else solar.TickOutside();
}

}  // namespace orv::events
