/*
 * Adjusts the shared idle screen models where planets depend on open orbits, and formats the
 * planet count for the HUD. Each override takes the base model's result first and replaces only
 * its text.
 */
#include "game/events/exoplanet/screens/exoplanet_screen_models.h"

#include <algorithm>

#include "engine/platform/format.h"
#include "game/localization/localization.h"

namespace orv::events {

ExoplanetUpgradeRowView ExoplanetScreenModels::Upgrade(ExoplanetEvent& event, ExoplanetUpgradeKind kind) {
  ExoplanetUpgradeRowView v = Base::Upgrade(event, kind);
  if (kind != ExoplanetUpgradeKind::NewOrbit) return v;
  // The orbits open of the planets there are.
  const ExoplanetEconomy& e = event.economy();
  v.effect = Loc::Get("Events.Exoplanet.Upgrades.Orbits", IdleScreenTexts::Int(e.Orbits()),
                      IdleScreenTexts::Int(e.GeneratorCount()));
  // The new text replaced the base's, so the maxed form has to be applied again.
  if (v.maxed) v.effect = Maxed(v.effect);
  return v;
}

IdleUnlockView ExoplanetScreenModels::Unlock(ExoplanetEvent& event) {
  IdleUnlockView v = Base::Unlock(event);
  // Only an existing next planet that is still locked gets the orbit hint.
  if (v.next >= 0 && v.locked) v.text = Loc::Get("Events.Exoplanet.Generator.NeedsOrbit");
  return v;
}

// 3 of 8 gives 0.375; 3 of 0 divides by 1 and is clamped to 1.
float ExoplanetHudRules::PlanetsFill(std::int32_t built, std::int32_t count) {
  const std::int32_t n = std::max(1, count);
  return std::clamp(static_cast<float>(built) / static_cast<float>(n), 0.0f, 1.0f);
}

// Only the count is raised to 1, so 0 of 0 reads "0/1".
std::string ExoplanetHudRules::PlanetsText(std::int32_t built, std::int32_t count) {
  return fmt::ToInvariant(static_cast<std::int64_t>(built)) + "/" +
         fmt::ToInvariant(static_cast<std::int64_t>(std::max(1, count)));
}

}  // namespace orv::events
