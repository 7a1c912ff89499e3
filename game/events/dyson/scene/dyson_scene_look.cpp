#include "game/events/dyson/scene/dyson_scene_look.h"

#include <algorithm>

namespace orv::events {

std::vector<DysonStarLook> DysonSceneLook::DefaultStars() {
  // From a warm dwarf to a blue giant and on through the exotic ones: each body is a deep tone of
  // its glow, so a drained star darkens towards the backdrop rather than greys.
  return {
      {{0.42f, 0.16f, 0.05f}, {1.0f, 0.62f, 0.24f}},   // ember
      {{0.45f, 0.28f, 0.05f}, {1.0f, 0.82f, 0.32f}},   // amber
      {{0.40f, 0.08f, 0.06f}, {1.0f, 0.42f, 0.30f}},   // red giant
      {{0.42f, 0.36f, 0.20f}, {1.0f, 0.95f, 0.70f}},   // pale yellow
      {{0.18f, 0.30f, 0.45f}, {0.60f, 0.85f, 1.0f}},   // blue-white
      {{0.10f, 0.18f, 0.48f}, {0.45f, 0.62f, 1.0f}},   // blue giant
      {{0.30f, 0.12f, 0.45f}, {0.78f, 0.50f, 1.0f}},   // violet
      {{0.08f, 0.36f, 0.34f}, {0.40f, 1.0f, 0.86f}},   // teal
      {{0.40f, 0.10f, 0.30f}, {1.0f, 0.45f, 0.80f}},   // magenta
      {{0.30f, 0.36f, 0.10f}, {0.82f, 1.0f, 0.40f}},   // chartreuse
      {{0.36f, 0.36f, 0.40f}, {0.95f, 0.96f, 1.0f}},   // white dwarf
      {{0.45f, 0.20f, 0.02f}, {1.0f, 0.70f, 0.10f}},   // supergiant
  };
}

std::optional<DysonStarLook> DysonSceneLook::Star(std::int32_t planet) const {
  if (stars.empty()) return std::nullopt;
  const auto i = std::clamp<std::int64_t>(std::int64_t{planet} - 1, 0, static_cast<std::int64_t>(stars.size()) - 1);
  return stars[static_cast<std::size_t>(i)];
}

}  // namespace orv::events
