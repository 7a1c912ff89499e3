#pragma once
// An exoplanet run over an in-memory store, the built-in configuration, a clock, a window and a gem
// wallet the test sets; tracked analytics events are kept.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/prefs.h"
#include "game/events/exoplanet/exoplanet_economy.h"
#include "game/state/save_scheduler.h"

namespace orv::events {

class ExoplanetRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = std::make_unique<MemoryPreferenceStore>();
    prefs = store.get();
    SetPrefs(std::move(store));
    // Play mode, so frame changes wait for the scheduler's flush as they do in the game.
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
    Rebuild();
    state->EnsureRunFor("w1");
  }

  void TearDown() override {
    economy.reset();
    state.reset();
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
  }

  // A new state and economy over the same store: what a restart reads back.
  void Rebuild() {
    economy.reset();
    state = std::make_unique<ExoplanetEventState>();
    ExoplanetEconomyHost host{
        .now = [this] { return now; },
        .boosts_usable = [this] { return usable; },
        .gems = [this] { return gems; },
        .spend_gems =
            [this](std::int64_t n, const std::string& sink) {
              if (gems < n) return false;
              gems -= n;
              sinks.push_back(sink);
              return true;
            },
        .prestige_multiplier = [this] { return multiplier; },
        .track = [this](const ExoplanetTracked& t) { tracked.push_back(t); }};
    economy = std::make_unique<ExoplanetEconomy>(&config, *state, std::move(host));
  }

  // Levels of the NewOrbit upgrade: the orbits beyond the first.
  void SetOrbits(std::int32_t orbits) { state->SetUpgradeLevel(0, orbits - 1); }

  ExoplanetEventConfig config;
  MemoryPreferenceStore* prefs = nullptr;
  std::unique_ptr<ExoplanetEventState> state;
  std::unique_ptr<ExoplanetEconomy> economy;
  std::int64_t now = 1'800'000'000;
  bool usable = true;
  std::int64_t gems = 0;
  double multiplier = 1;
  std::vector<std::string> sinks;
  std::vector<ExoplanetTracked> tracked;
};

}  // namespace orv::events
