/*
 * Samples a planet's art, or a set of rings, into a 48 x 48 picture. Art with cells decides the
 * whole picture and returns early, so the station count and colours matter only without it. Pixels
 * neither path reaches keep the transparent black of the initial fill.
 */
#include "game/events/terraform/planet_icon.h"

#include <algorithm>
#include <cmath>

#include "game/events/terraform/terraform_layout.h"

namespace orv::terraform {

std::vector<Color32> PaintPlanetIcon(const PlanetArtPlanet* art, int stations, std::span<const Color> station_colors) {
  constexpr int kSide = kPlanetIconSide;
  std::vector<Color32> px(static_cast<std::size_t>(kSide * kSide), Color32(0, 0, 0, 0));
  if (art && art->Cells() > 0) {
    const int r2 = 2 * art->radius;
    const float side = static_cast<float>(art->Side());
    for (int r = 0; r < kSide; ++r) {
      // Art rows run from the top and picture rows from the bottom, hence the subtraction: at
      // radius 10 (side 21), r = 0 samples art row 20 and r = 47 art row 0.
      const int row = std::clamp(r2 - static_cast<int>(std::floor((static_cast<float>(r) + 0.5f) / kSide * side)), 0, r2);
      for (int k = 0; k < kSide; ++k) {
        const int col = std::clamp(static_cast<int>(std::floor((static_cast<float>(k) + 0.5f) / kSide * side)), 0, r2);
        const int at = art->At(row, col);
        if (at >= 0 && at < art->Cells()) px[static_cast<std::size_t>(r * kSide + k)] = art->alive[static_cast<std::size_t>(at)];
      }
    }
    return px;
  }
  const int m = std::max(1, stations);
  for (int r = 0; r < kSide; ++r) {
    for (int k = 0; k < kSide; ++k) {
      const float dr = static_cast<float>(r) - 23.5f, dk = static_cast<float>(k) - 23.5f;
      const float d = static_cast<float>(std::sqrt(static_cast<double>(dr * dr + dk * dk)));
      if (d > 23.0f) continue;
      // At d = 23 the quotient is m itself, one past the last ring, so it is capped at m - 1.
      const int s = std::min(static_cast<int>(std::floor(d / 23.0f * static_cast<float>(m))), m - 1);
      px[static_cast<std::size_t>(r * kSide + k)] = static_cast<std::size_t>(s) < station_colors.size()
                                                         ? ToColor32Even(station_colors[static_cast<std::size_t>(s)])
                                                         : Color32(255, 255, 255, 255);
    }
  }
  return px;
}

}  // namespace orv::terraform
