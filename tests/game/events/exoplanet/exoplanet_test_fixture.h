#pragma once
// An exoplanet run over an in-memory store (the shared mode fixture), the built-in configuration, a clock, a window and a gem
// wallet the test sets; tracked analytics events are kept.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/events/exoplanet/exoplanet_economy.h"
#include "tests/support/mode_run_fixture.h"

namespace orv::events {

class ExoplanetRunTest : public ModeRunFixture<ExoplanetEventState, ExoplanetEconomy> {
 protected:
  std::unique_ptr<ExoplanetEconomy> Build() override {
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
    return std::make_unique<ExoplanetEconomy>(&config, *state, std::move(host));
  }

  // Levels of the NewOrbit upgrade: the orbits beyond the first.
  void SetOrbits(std::int32_t orbits) { state->SetUpgradeLevel(0, orbits - 1); }

  ExoplanetEventConfig config;
  bool usable = true;
  std::int64_t gems = 0;
  double multiplier = 1;
  std::vector<std::string> sinks;
  std::vector<ExoplanetTracked> tracked;
};

}  // namespace orv::events
