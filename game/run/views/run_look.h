#pragma once
// The generated look of the mining run: the cell tiles of the planet (a fill block tinted per
// cell and a dark rim that separates neighbouring cells), the ship's hull and the glow that marks
// the ship. Every image is drawn here by code, so real art replaces them in this one place.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/sprite_factory.h"

namespace orv::run {

struct RunLook {
  // The fill and outline tiles of a planet whose cells are `cell_size` world units wide; both sit
  // on one texture (the cell grid draws its tiles from one atlas). The fill is white so that the
  // per-cell colour shows as it is.
  static SpritePtr InsideTile(float cell_size);
  static SpritePtr StrokeTile(float cell_size);
  // The ship seen from above, nose up, about 0.5 world units long, in its own colours.
  static SpritePtr ShipHull();
  // The same hull's outline in greys on a square, nose up, to be tinted (the hull gear's icon).
  static SpritePtr ShipSilhouette();
  // The same sprite made in `bands` steps of rows, the last adding it to the atlas (a step does
  // nothing once the sprite is there): a page warms it without one frame carrying it all.
  static std::vector<std::function<void()>> ShipSilhouetteSteps(int bands);
  // A soft cyan glow under the ship so it reads against the planet.
  static SpritePtr ShipMarker();
  // Renders `colour_at` (straight alpha) over a w x h image with 4 x 4 samples per pixel, in pixel
  // coordinates with y up: the drawing step of every generated look of the game's world objects.
  static PixelImage Render(int w, int h, const std::function<Color(float, float)>& colour_at);
  // Render's rows [y0, y1) into an image already sized.
  static void RenderRows(PixelImage& img, int y0, int y1, const std::function<Color(float, float)>& colour_at);
  // Whether (x, y) lies inside the polygon (even-odd rule), for outlines drawn through Render.
  static bool InPolygon(const std::vector<Vec2>& poly, float x, float y);
};

// InPolygon for the many points of a Render: where the polygon's edges cross a horizontal line is
// worked out once per line and kept, so a point costs a count over those crossings instead of a
// walk over every edge. Answers exactly what InPolygon answers. Holds a reference to `poly`.
class PolygonInside {
 public:
  explicit PolygonInside(const std::vector<Vec2>& poly) : poly_(poly) {}
  bool operator()(float x, float y);

 private:
  struct Line {
    std::uint32_t y_bits = 0;
    bool valid = false;
    std::vector<float> crossings;
  };
  const std::vector<Vec2>& poly_;
  // By the bits of y; a Render's 4 x 4 samples and their neighbours touch a dozen lines a row.
  std::array<Line, 64> lines_;
};

}  // namespace orv::run
