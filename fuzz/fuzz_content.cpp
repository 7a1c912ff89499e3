// Authored content files: the planet and the ship readers take any text; a text they refuse
// leaves the configuration exactly as it was, and one they take keeps finite block chances within
// 100 percent together and gives colours for any planet.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/platform/log.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_quiet_log.h"
#include "game/run/planet_content.h"
#include "game/run/ship_content.h"

namespace {

using namespace orv::run;

bool SameColor(const orv::Color& a, const orv::Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool SamePlanet(const PlanetConfig& a, const PlanetConfig& b) {
  return a.GridSize == b.GridSize && a.WorldRadius == b.WorldRadius &&
         a.RenderWindowHalfRadius == b.RenderWindowHalfRadius && SameColor(a.PlanetColor, b.PlanetColor) &&
         a.GalaxyPalettes.size() == b.GalaxyPalettes.size() && a.ExplosivePercent == b.ExplosivePercent &&
         a.EnergyPercent == b.EnergyPercent && a.GoldPercent == b.GoldPercent &&
         a.ExplosiveRadiusCells == b.ExplosiveRadiusCells && SameColor(a.GoldHitFlash, b.GoldHitFlash) &&
         a.ExplosionDelayPerRing == b.ExplosionDelayPerRing;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  PlanetConfig planet;
  const PlanetConfig before = planet;
  if (ReadPlanetConfig(text, planet)) {
    // Finite chances that were scaled back add up to 100 at most.
    const float e = planet.ExplosivePercent, n = planet.EnergyPercent, g = planet.GoldPercent;
    if (std::isfinite(e + n + g) && e >= 0 && n >= 0 && g >= 0) ORV_FUZZ_CHECK(e + n + g <= 100.01f);
    orv::Color body, flash;
    planet.GetColorsFor(3, 7, body, flash);
  } else {
    ORV_FUZZ_CHECK(SamePlanet(planet, before));
  }

  ShipConfig ship;
  const float spawn = ship.SpawnYOffset, arrival = ship.ArrivalExtraSeconds;
  if (!ReadShipConfig(text, ship)) {
    ORV_FUZZ_CHECK(ship.SpawnYOffset == spawn && ship.ArrivalExtraSeconds == arrival && ship.HullRarityColors.empty());
  } else {
    (void)ShipConfig::ResolveHullRarityColor(&ship, static_cast<std::int32_t>(size) - 3);
  }
  return 0;
}
