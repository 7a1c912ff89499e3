#pragma once
// Lays out one asteroid field from the configuration, the field number and the special-block
// frequency: a square grid holding a zig-zag chain of five or six rocks (and a moon beside the main
// rock in moon fields), with every cell's HP, block kind, colour and hit-flash colour. The same
// inputs give the same field, cell for cell: every draw comes from the seeded subtractive generator
// in a fixed order.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/platform/math.h"
#include "game/events/asteroid/asteroid_config.h"
#include "game/seams/block_kind.h"

namespace orv::events {

class AsteroidFieldGenerator {
 public:
  struct Crater {
    float X = 0, Y = 0, R = 0;  // offset from the rock's centre in grid axes
  };
  // One rock while it is laid out.
  struct Spec {
    float Cx = 0, Cy = 0, R = 0, Rot = 0;
    AsteroidShape Shape = AsteroidShape::Round;
    std::int32_t Seed = 0;
    bool Main = false;
    float Tint = 1;
    std::vector<Crater> Craters;
    std::int32_t MaxDepth = 1;
  };
  struct Rock {
    Vec2 Center;
    float Radius = 0;
    std::int32_t Cells = 0;
    bool IsMain = false;
  };
  struct IntRect {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
  };
  struct Result {
    std::int32_t GridSize = 0;
    std::vector<double> Hp;
    std::vector<BlockKind> Kinds;
    std::vector<Color> Base, Flash;
    std::vector<std::int32_t> RockOf;
    std::vector<Rock> Rocks;
    IntRect FieldRect;
    double TotalHp = 0;
    // The cell targets of the chain's rocks, left to right (before the moon).
    std::vector<std::int32_t> Targets;
  };

  static Result Generate(const AsteroidEventConfig& config, std::int32_t field, float gold_frequency);
  static std::int32_t SeedFor(std::int32_t field, std::string_view name);
  // A size x size RGBA image of the field's main rock (and its moon), row 0 at the bottom.
  static std::vector<std::uint8_t> IconPixels(const AsteroidEventConfig& config, std::int32_t field, std::int32_t size);

  // The building blocks, public for their own tests.
  static float Hash01(std::int32_t x, std::int32_t y, std::int32_t seed);
  static float ValueNoise(float x, float y, std::int32_t seed);
  static float Fbm(float x, float y, std::int32_t seed);
  static bool Inside(AsteroidShape shape, float x, float y, std::int32_t seed);
  static std::int32_t CountCells(const Spec& s);
  static std::vector<Crater> BuildCraters(const Spec& s);
  static std::int32_t RegionOf(const AsteroidFieldDef& def, const Spec& s, std::int32_t regions, float dx, float dy,
                               float lx, float ly);
  static Color Shade(std::int32_t x, std::int32_t y, std::int32_t seed, Color body, float shading, float rim,
                     float tint);
};

}  // namespace orv::events
