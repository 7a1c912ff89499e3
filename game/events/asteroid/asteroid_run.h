#pragma once
// One asteroid run's economy, held together: the configuration, the saved state, the clock and
// what the run may know of the event's window, the signals the screens and the fleet listen to,
// and the pieces that read and write the run (economy, event gems, fleet upgrades, boosts, ad
// boost, collector, shop, rewards by type, weapon statistics). Every value lives in the state;
// the pieces keep only caches. Main thread only; signals are raised synchronously.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "game/events/asteroid/asteroid_boosts.h"
#include "game/events/asteroid/asteroid_config.h"
#include "game/events/asteroid/asteroid_economy.h"
#include "game/events/asteroid/asteroid_gems.h"
#include "game/events/asteroid/asteroid_shop.h"
#include "game/events/asteroid/asteroid_state.h"
#include "game/events/asteroid/asteroid_weapon_stats.h"

namespace orv::events {

// Grants outside the event's own run: the main game's gems, prestige points, chests and satellite
// currency. An absent one grants nothing.
struct AsteroidGrants {
  std::function<void(std::int64_t amount, const std::string& source)> gems, prestige;
  std::function<void(ChestType type, std::int32_t count, const std::string& source)> chests;
  std::function<void(std::int32_t amount, const std::string& source)> satellite_currency;
  // Through the player record and the satellites (dropped while they are locked).
  static AsteroidGrants Player();
};

// What the run may know of the event's window (the event system answers it).
struct AsteroidWindowInfo {
  // The running window's key while it is active and the mode is in the line-up; empty otherwise.
  std::function<std::string()> active_key;
  // The player joined the running window.
  std::function<bool()> joined;
  // The server's clock, Unix milliseconds.
  std::function<std::int64_t()> now_ms;
};

class AsteroidRun {
 public:
  AsteroidRun(const AsteroidEventConfig* config, AsteroidState& state, AsteroidWindowInfo window,
              AsteroidGrants grants);
  AsteroidRun(const AsteroidRun&) = delete;
  AsteroidRun& operator=(const AsteroidRun&) = delete;

  const AsteroidEventConfig* config() const { return config_; }
  void SetConfig(const AsteroidEventConfig* config);
  AsteroidState& state() { return state_; }
  const AsteroidWindowInfo& window() const { return window_; }
  const AsteroidGrants& grants() const { return grants_; }
  std::int64_t NowMs() const { return window_.now_ms ? window_.now_ms() : 0; }
  std::int64_t NowSeconds() const { return NowMs() / 1000; }
  // The window is active, joined, and this run belongs to it.
  bool RunIsCurrent() const;

  // `Changed`: any value of the run changed.
  Signal<> Changed;
  Signal<std::int32_t> WeaponUnlocked;
  Signal<> FleetChanged;
  Signal<std::int32_t, std::int32_t, std::int64_t> StarsEarned;  // weapon, stars, gems paid
  Signal<> MultiplierChanged;
  Signal<const BigDouble&> AcrAwarded;
  void RaiseMultiplierChanged() {
    MultiplierChanged();
    Changed();
  }

  AsteroidEconomy economy;
  AsteroidGems gems;
  AsteroidFleetUpgrades upgrades;
  AsteroidBoosts boosts;
  AsteroidAdBoost ad_boost;
  AsteroidCollector collector;
  AsteroidShop shop;
  AsteroidEventRewards rewards;
  AsteroidWeaponStats stats;

 private:
  const AsteroidEventConfig* config_;
  AsteroidState& state_;
  AsteroidWindowInfo window_;
  AsteroidGrants grants_;
};

}  // namespace orv::events
