/*
 * Derives the unlock check, cap and price of orbits from the NewOrbit level by way of Orbits();
 * other upgrade kinds go to the shared economy.
 */
#include "game/events/exoplanet/exoplanet_economy.h"

#include <algorithm>

namespace orv::events {
namespace {

constexpr std::int32_t kNewOrbit = static_cast<std::int32_t>(ExoplanetUpgradeKind::NewOrbit);

}  // namespace

bool ExoplanetEconomy::IsUnlocked(std::int32_t index) const { return config().Generator(index) && index < Orbits(); }

std::int32_t ExoplanetEconomy::Orbits() const {
  // Added in 64 bits so the largest level cannot overflow.
  const std::int64_t open = std::int64_t{UpgradeLevel(ExoplanetUpgradeKind::NewOrbit)} + 1;
  return static_cast<std::int32_t>(std::min<std::int64_t>(std::max(1, GeneratorCount()), open));
}

bool ExoplanetEconomy::KindMaxed(std::int32_t kind) const {
  return kind == kNewOrbit ? Orbits() >= GeneratorCount() : IdleEconomyOf::KindMaxed(kind);
}

BigDouble ExoplanetEconomy::KindCost(std::int32_t kind) const {
  if (kind != kNewOrbit) return IdleEconomyOf::KindCost(kind);
  // Indices start at 0, so the open count is the next planet's index: at level 0 that is 1,
  // Ferros, for 2 points by default.
  const ExoplanetGeneratorDef* next = config().Generator(Orbits());
  return next ? BigDouble(next->OrbitCost) : BigDouble();
}

}  // namespace orv::events
