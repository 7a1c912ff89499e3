#include "game/events/exoplanet/exoplanet_economy.h"

#include <algorithm>

namespace orv::events {
namespace {

constexpr std::int32_t kNewOrbit = static_cast<std::int32_t>(ExoplanetUpgradeKind::NewOrbit);

}  // namespace

// Without a stored configuration: the built-in values, no planets and no upgrade definitions.
const ExoplanetEventConfig& ExoplanetEconomyTraits::Absent() {
  static const ExoplanetEventConfig absent = [] {
    ExoplanetEventConfigData d;
    d.Planets.clear();
    d.Upgrades.clear();
    return ExoplanetEventConfig(std::move(d));
  }();
  return absent;
}

bool ExoplanetEconomy::IsUnlocked(std::int32_t index) const { return config().Generator(index) && index < Orbits(); }

std::int32_t ExoplanetEconomy::Orbits() const {
  const std::int64_t open = std::int64_t{UpgradeLevel(ExoplanetUpgradeKind::NewOrbit)} + 1;
  return static_cast<std::int32_t>(std::min<std::int64_t>(std::max(1, GeneratorCount()), open));
}

bool ExoplanetEconomy::KindMaxed(std::int32_t kind) const {
  return kind == kNewOrbit ? Orbits() >= GeneratorCount() : IdleEconomyOf::KindMaxed(kind);
}

BigDouble ExoplanetEconomy::KindCost(std::int32_t kind) const {
  if (kind != kNewOrbit) return IdleEconomyOf::KindCost(kind);
  const ExoplanetGeneratorDef* next = config().Generator(Orbits());
  return next ? BigDouble(next->OrbitCost) : BigDouble();
}

}  // namespace orv::events
