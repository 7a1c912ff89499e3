#pragma once
// The exoplanet run's idle economy: the framework's idle run configured with ECR credits from the
// ten planets and EP points, plus what is the star system's own: the NewOrbit upgrade opens the
// planets' orbits one by one, each at the price in points of the planet whose orbit opens, and
// only planets on open orbits may be bought. Main thread only; signals are raised synchronously.
#include <cstdint>

#include "game/events/exoplanet/exoplanet_config.h"
#include "game/events/exoplanet/exoplanet_state.h"
#include "game/events/framework/idle_run_economy.h"

namespace orv::events {

using ExoplanetTracked = IdleTracked;
using ExoplanetEconomyHost = IdleEconomyHost;

struct ExoplanetEconomyTraits {
  using Config = ExoplanetEventConfig;
  using State = ExoplanetEventState;
  using Kind = ExoplanetUpgradeKind;
  static constexpr IdleRunParams kParams{
      .credit_unit = "ECR", .sink_prefix = "exoplanet", .generator_bought = "planet_bought"};
  static const char* KindName(Kind kind) { return ExoplanetUpgradeKindName(kind); }
};

class ExoplanetEconomy : public IdleEconomyOf<ExoplanetEconomyTraits> {
 public:
  using IdleEconomyOf::IdleEconomyOf;

  std::int32_t PlanetsBuilt() const { return GeneratorsBuilt(); }
  // The planet exists and its orbit is open.
  bool IsUnlocked(std::int32_t index) const override;
  // Open orbits: at least 1, at most the planet count.
  std::int32_t Orbits() const;

 protected:
  // NewOrbit: capped by the planets there are, priced by the planet whose orbit opens next.
  bool KindMaxed(std::int32_t kind) const override;
  BigDouble KindCost(std::int32_t kind) const override;
};

}  // namespace orv::events
