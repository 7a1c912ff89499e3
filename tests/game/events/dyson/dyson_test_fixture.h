#pragma once
// A Dyson run over an in-memory store (the shared mode fixture), the built-in configuration, a
// clock, a window and a gem wallet the test sets; tracked analytics events are kept.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/events/dyson/dyson_economy.h"
#include "tests/support/mode_run_fixture.h"

namespace orv::events {

class DysonRunTest : public ModeRunFixture<DysonEventState, DysonEconomy> {
 protected:
  std::unique_ptr<DysonEconomy> Build() override {
    DysonEconomyHost host{
        .now = [this] { return now; },
        .window_end = [this](const std::string& key) { return key == "w1" ? window_end : 0; },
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
        .track = [this](const DysonTracked& t) { tracked.push_back(t); }};
    return std::make_unique<DysonEconomy>(&config, *state, std::move(host));
  }

  // Levels of the Expand upgrade: the cells beyond the start cell.
  void SetCells(std::int32_t cells) { state->SetUpgradeLevel(0, cells - 1); }

  DysonEventConfig config;
  std::int64_t window_end = 1'800'000'000 + 72 * 3600;
  bool usable = true;
  std::int64_t gems = 0;
  double multiplier = 1;
  std::vector<std::string> sinks;
  std::vector<DysonTracked> tracked;
};

}  // namespace orv::events
