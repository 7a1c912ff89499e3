/*
 * Builds an AsteroidRun whose window and reward callbacks are lambdas over the fixture's own
 * fields, so a test steers the run by assigning those fields and reads its payouts from the log.
 * SetUp leaves it joined to the key "w1".
 */
#pragma once
// A run over an in-memory store, the built-in configuration and a window the test sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/prefs.h"
#include "game/events/asteroid/asteroid_run.h"
#include "game/state/balance.h"

namespace orv::events {

// Amounts add up, while chests and gem_sources get one entry per call: gem grants of 40 and 50
// leave 90 and two sources.
struct GrantLog {
  std::int64_t gems = 0, prestige = 0, satellite = 0;
  std::vector<std::pair<ChestType, std::int32_t>> chests;
  std::vector<std::string> gem_sources;
};

class AsteroidRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    Balance::ResetToDefaults();
    state = std::make_unique<AsteroidState>();
    // Read at each call, so a later change to a field needs no rebuilt run.
    AsteroidWindowInfo window{.active_key = [this] { return active_key; },
                              .joined = [this] { return joined; },
                              .now_ms = [this] { return now_ms; }};
    AsteroidGrants grants;
    grants.gems = [this](std::int64_t n, const std::string& source) {
      log.gems += n;
      log.gem_sources.push_back(source);
    };
    grants.prestige = [this](std::int64_t n, const std::string&) { log.prestige += n; };
    grants.chests = [this](ChestType t, std::int32_t n, const std::string&) { log.chests.push_back({t, n}); };
    grants.satellite_currency = [this](std::int32_t n, const std::string&) { log.satellite += n; };
    run = std::make_unique<AsteroidRun>(&config, *state, window, grants);
    StartRun("w1");
  }

  void StartRun(const std::string& key, bool solo = false) {
    active_key = key;
    joined = true;
    state->EnsureRunFor(key, &config, solo);
    // The same run object serves every key, so its upgrades are invalidated once the state has
    // moved to the new one.
    run->upgrades.Invalidate();
  }

  AsteroidEventConfig config{AsteroidEventConfigData{}};
  // Declared before run, which is built on it, and so destroyed after it.
  std::unique_ptr<AsteroidState> state;
  std::unique_ptr<AsteroidRun> run;
  std::string active_key;
  bool joined = false;
  std::int64_t now_ms = 1'700'000'000'000;
  GrantLog log;
};

}  // namespace orv::events
