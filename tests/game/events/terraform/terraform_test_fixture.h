#pragma once
// A terraform run over an in-memory store (the shared mode fixture), the built-in configuration, a
// server clock, an unscaled clock and a random source the test sets; tracked analytics events are
// kept. The run starts in window "w1" on planet 1.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game/events/terraform/terraform_economy.h"
#include "tests/support/mode_run_fixture.h"

namespace orv::events {

class TerraformRunTest : public ModeRunFixture<TerraformEventState, TerraformEconomy> {
 protected:
  void SetUp() override {
    ModeRunFixture::SetUp();
    // The shared fixture's run has no planet start; the mode's own start gives it one.
    state->Run().RunKey.clear();
    state->StartRunFor("w1", config);
  }

  std::unique_ptr<TerraformEconomy> Build() override {
    TerraformEconomyHost host{.unscaled_time = [this] { return unscaled; },
                              .server_now_ms = [this] { return now * 1000 + now_ms_extra; },
                              .boosts_usable = [this] { return usable; },
                              .random =
                                  [this] {
                                    if (draws.empty()) return 0.99;
                                    const double d = draws.front();
                                    draws.pop_front();
                                    return d;
                                  },
                              .track = [this](const TerraformTracked& t) { tracked.push_back(t); }};
    return std::make_unique<TerraformEconomy>(config, *state, std::move(host));
  }

  void SetUpgrade(TerraformUpgradeKind kind, std::int32_t level) { state->SetUpgradeLevel(kind, level); }
  void MaxAllStations() {
    for (std::int32_t i = 0; i < economy->StationCount(); ++i) economy->SetLevel(i, economy->StationCap(i), false);
  }

  TerraformEventConfig config;
  double unscaled = 100;
  std::int64_t now_ms_extra = 0;
  bool usable = true;
  // Draws the random source hands out in order; once empty it answers 0.99 (no extra ever).
  std::deque<double> draws;
  std::vector<TerraformTracked> tracked;
};

}  // namespace orv::events
