#pragma once
// The Dyson scene's look and tuning: colours of the ring's members, the star's light, the camera's
// framing. One place, so authored art can replace it; the defaults are the game's one look (the
// night-blue backdrop, cyan for the player, warm reds for the others).
#include <cstdint>
#include <vector>

#include "engine/base/math_types.h"
#include "game/events/dyson/scene/dyson_ring_source.h"

namespace orv::events {

struct DysonSceneLook {
  Color background{0.03f, 0.035f, 0.085f, 1};
  // Ring.
  Color my_cell{0.35f, 0.95f, 1, 1};
  std::vector<Color> other_cells{{1, 0.38f, 0.38f, 1},  {1, 0.52f, 0.32f, 1}, {0.95f, 0.36f, 0.56f, 1},
                                 {1, 0.62f, 0.42f, 1},  {0.88f, 0.3f, 0.42f, 1}, {1, 0.46f, 0.5f, 1}};
  Color my_glow{0.4f, 0.78f, 1, 1};
  Color other_glow{1, 0.36f, 0.34f, 1};
  Color empty_slot{1, 1, 1, 0.08f};
  Color guide_line{1, 1, 1, 0.16f};
  // Star.
  float drained_darken = 0.72f;
  Color surface_glow{1, 1, 1, 0.85f};
  float star_light_reach = 42;
  float star_light_intensity = 1;
  float star_shimmer = 1;
  float shadow_strength = 0.85f;
  float shadow_softness = 0.2f;
  // Camera.
  float visible_columns = 16;
  float default_zoom_out = 2.1f;
  float entry_zoom_out = 1.5f;
  float entry_zoom_seconds = 1.5f;
  float planet_surface_screen_y = 0.47f;
  float top_free_screen_y = 0.8f;
  float suction_gap = 5;
  // Turrets and beams.
  std::int32_t bubbles_per_beam = 6;

  // The twelve stars the bucket drains in turn; beyond the list the last repeats.
  std::vector<DysonStarLook> stars = DefaultStars();
  static std::vector<DysonStarLook> DefaultStars();
  // A star's look by number (1-based, clamped to the list); none for an empty list.
  std::optional<DysonStarLook> Star(std::int32_t planet) const;
};

}  // namespace orv::events
