/*
 * Builds one run around its shared state and connects its rewards to the main game. The pieces are
 * constructed before config_, state_, window_ and grants_ are set, so their constructors may keep
 * the reference to the run but must not read its values through it.
 */
#include "game/events/asteroid/asteroid_run.h"

#include "game/satellites/satellite_system.h"
#include "game/state/player_data.h"

namespace orv::events {

AsteroidGrants AsteroidGrants::Player() {
  AsteroidGrants g;
  g.gems = [](std::int64_t n, const std::string& source) { PlayerData::AwardGems(n, source); };
  g.prestige = [](std::int64_t n, const std::string& source) { PlayerData::AwardPrestige(n, source); };
  g.chests = [](ChestType type, std::int32_t n, const std::string& source) {
    // A count above 100 is cut to 100 chests, and zero or less grants none.
    for (std::int32_t i = 0; i < n && i < 100; ++i) PlayerData::GrantChest(type, source, nullptr);
  };
  g.satellite_currency = [](std::int32_t n, const std::string& source) {
    if (satellites::SatelliteSystem::IsUnlocked()) satellites::SatelliteSystem::GrantReward(n, source);
  };
  return g;
}

AsteroidRun::AsteroidRun(const AsteroidEventConfig* config, AsteroidState& state, AsteroidWindowInfo window,
                         AsteroidGrants grants)
    : economy(*this),
      gems(*this),
      upgrades(*this),
      boosts(*this),
      ad_boost(*this),
      collector(*this),
      shop(*this),
      rewards(*this),
      stats(state),
      config_(config),
      state_(state),
      window_(std::move(window)),
      grants_(std::move(grants)) {}

void AsteroidRun::SetConfig(const AsteroidEventConfig* config) {
  config_ = config;
  // Invalidated after the pointer changes, so upgrades rebuilt from here on read the new
  // configuration.
  upgrades.Invalidate();
}

bool AsteroidRun::RunIsCurrent() const {
  // Without a callback the key is empty, which counts as no run.
  const std::string key = window_.active_key ? window_.active_key() : std::string();
  return !key.empty() && window_.joined && window_.joined() && state_.RunKey() == key;
}

}  // namespace orv::events
