#pragma once
// Procedural planet recipes for the terraform art file: a planet's radius, its barren colour and
// its stations (kind, tint, level cap). The painter lays the stations out as regions that grow
// from their own seed points with room in proportion to their caps, and shades every cell as a
// lit sphere, so a recipe is all the art a planet needs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/events/terraform/planet_art.h"

namespace orv::planetart {

// Where a station's region is drawn on the globe.
enum class RegionKind { Open, Polar, Water, Highland, River, Settlement };

struct StationRecipe {
  std::string name;
  RegionKind region = RegionKind::Open;
  Color32 tint{255, 255, 255, 255};
  int cap = 100;  // its room on the planet follows its cap, as the game fills it by level
};

struct PlanetRecipe {
  std::string name;
  // A PNG painted onto the disc instead of the procedural look (relative to the recipe file).
  std::string picture;
  int radius = 20;
  Color32 barren{36, 33, 31, 255};
  std::uint32_t seed = 1;
  std::vector<StationRecipe> stations;
};

// The recipes of a recipe file (JSON: {"planets": [{"name", "radius" or "blocks", "barren",
// "seed", "picture", "stations": [{"name", "region", "tint", "cap"}]}]}); none, with the planet and
// field at fault in *problem, when a value is missing or out of range.
std::optional<std::vector<PlanetRecipe>> ReadRecipes(std::string_view json, std::string* problem);

// The radius whose disc holds about `blocks` cells.
int RadiusForBlocks(int blocks);

// Paints one planet. The same recipe gives the same cells.
terraform::PlanetArtPlanet PaintPlanet(const PlanetRecipe& recipe);

// A picture, row 0 at the top as image files are.
struct Picture {
  int width = 0, height = 0;
  std::vector<Color32> pixels;
};
inline constexpr int kPictureMaxSide = 4096;
// A PNG (or any image the decoder reads), at most kPictureMaxSide a side; none with the reason.
std::optional<Picture> LoadPicture(const std::string& path, std::string* problem);
// The picture stretched over the disc: each cell takes the colour under it alive and goes to the
// station whose tint is nearest that colour; each station wakes from its middle outward; the dead
// look is the recipe's barren ground as PaintPlanet lays it.
terraform::PlanetArtPlanet PaintPicture(const PlanetRecipe& recipe, const Picture& picture);

}  // namespace orv::planetart
