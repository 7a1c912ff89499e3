#include "game/events/solar/screens/solar_stop_icons.h"

#include <algorithm>
#include <string>

#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_factory.h"
#include "game/events/solar/solar_planet_generator.h"
#include "game/events/solar/scene/solar_run_stops.h"

namespace orv::events {

SpritePtr SolarStopIcons::Get(const SolarEventConfig& config, std::int32_t stop) {
  const SolarStopDef* def = stop >= 1 && stop <= static_cast<std::int32_t>(config->Stops.size()) ? config.StopDef(stop) : nullptr;
  if (!def) return nullptr;
  const SolarConfigStops stops(config);
  // Just large enough for the whole planet with its rings and moons, one cell of space round it.
  const std::int32_t outer = SolarPlanetGenerator::OuterRadiusFor(&stops, stop, kMaxCells);
  const std::int32_t grid = std::clamp(2 * outer + 3, 9, kMaxCells);
  // The picture follows the stop's number and name (its seed), its pattern and its colours.
  std::string key = "solar.stop." + std::to_string(stop) + "." + def->Name + "." + std::to_string(static_cast<int>(def->Pattern)) +
                    "." + std::to_string(grid);
  for (const auto& r : def->Regions) key += "." + r.Body;
  if (SpritePtr s = SpriteAtlas::Shared().Find(key)) return s;
  const SolarPlanetGenerator::Result planet = SolarPlanetGenerator::Generate(&stops, stop, grid, 0);
  PixelImage img;
  img.width = img.height = grid;
  img.pixels.resize(static_cast<std::size_t>(grid) * static_cast<std::size_t>(grid));
  // Lifted towards white, as the route's tints: a planet's body colours are dark for a small
  // picture on a dark panel (the outer planets would read as holes).
  constexpr float kLift = 0.3f;
  for (std::size_t i = 0; i < img.pixels.size() && i < planet.Base.size(); ++i) {
    const Color c = planet.Base[i];
    img.pixels[i] = Color32::FromColor(Color{c.r + (1 - c.r) * kLift, c.g + (1 - c.g) * kLift, c.b + (1 - c.b) * kLift, c.a});
  }
  return SpriteAtlas::Shared().Add(key, img, {0.5f, 0.5f}, static_cast<float>(grid));
}

}  // namespace orv::events
