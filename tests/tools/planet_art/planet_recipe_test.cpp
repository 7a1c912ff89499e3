// The authoring tool's recipes: what a recipe file may say, and planets painted from them.
#include "tools/planet_art/planet_recipe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tests/support/image_compare.h"
#include "tests/support/temp_dir.h"

namespace orv::planetart {
namespace {

// Wraps the members of one planet in a whole recipe document. `fields` is pasted in as it stands,
// so a caller that appends kStations ends its own part with a comma.
std::string Planet(const std::string& fields) {
  return R"({"planets": [{)" + fields + R"(}]})";
}
// Each station leaves out one member on purpose: the first names no region and must read as Open,
// the second gives no cap and must read as 100.
const char* kStations = R"("stations": [{"tint": "#3E9A4A", "cap": 150}, {"region": "water", "tint": "#2A62B8"}])";

TEST(PlanetRecipe, ReadsAPlanet) {
  std::string problem;
  const auto r = ReadRecipes(Planet(R"("name": "Rock", "blocks": 1313, "barren": "#262524", "seed": 9, )" +
                                    std::string(kStations)),
                             &problem);
  ASSERT_TRUE(r.has_value()) << problem;
  ASSERT_EQ(r->size(), 1u);
  const PlanetRecipe& p = (*r)[0];
  EXPECT_EQ(p.name, "Rock");
  EXPECT_EQ(p.radius, 20);  // the disc of 1313 cells
  EXPECT_EQ(p.barren, Color32(0x26, 0x25, 0x24, 255));
  EXPECT_EQ(p.seed, 9u);
  ASSERT_EQ(p.stations.size(), 2u);
  EXPECT_EQ(p.stations[0].region, RegionKind::Open);
  EXPECT_EQ(p.stations[0].cap, 150);
  EXPECT_EQ(p.stations[1].region, RegionKind::Water);
  EXPECT_EQ(p.stations[1].tint, Color32(0x2A, 0x62, 0xB8, 255));
  EXPECT_EQ(p.stations[1].cap, 100);
}

// Every case is refused with a problem that points at its cause. The last case shows that radius 0
// is itself in range: it is refused only because its disc has fewer cells than the two stations
// need.
TEST(PlanetRecipe, RefusesBadRecipes) {
  const std::string st = kStations;
  const struct {
    const char* name;
    std::string json;
    // A fragment the problem must contain, not the whole text, so the rest of the message can
    // change freely. Stations are counted from 1 in it.
    const char* says;
  } cases[] = {
      {"not JSON", "{planets", "not a JSON object"},
      {"no planets", R"({"planets": []})", "no \"planets\""},
      {"no size", Planet(st), "neither \"radius\" nor \"blocks\""},
      {"radius too large", Planet(R"("radius": 256, )" + st), "\"radius\""},
      {"negative radius", Planet(R"("radius": -1, )" + st), "\"radius\""},
      {"blocks zero", Planet(R"("blocks": 0, )" + st), "\"blocks\""},
      {"barren not a colour", Planet(R"("radius": 5, "barren": "red", )" + st), "\"barren\""},
      {"no stations", Planet(R"("radius": 5, "stations": [])"), "\"stations\""},
      {"station without tint", Planet(R"("radius": 5, "stations": [{"cap": 3}])"), "station 1: \"tint\""},
      {"unknown region", Planet(R"("radius": 5, "stations": [{"tint": "#000000", "region": "lava"}])"), "\"region\""},
      {"cap zero", Planet(R"("radius": 5, "stations": [{"tint": "#000000", "cap": 0}])"), "\"cap\""},
      {"more stations than cells", Planet(R"("radius": 0, )" + st), "fewer cells than its stations"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string problem;
    EXPECT_FALSE(ReadRecipes(c.json, &problem).has_value());
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
  }
}

TEST(PlanetRecipe, PaintsEveryStationInOrder) {
  PlanetRecipe r;
  r.radius = 12;
  r.seed = 4;
  r.stations = {{"a", RegionKind::Polar, {200, 220, 230, 255}, 200},  {"b", RegionKind::Water, {30, 90, 180, 255}, 150},
                {"c", RegionKind::River, {50, 180, 220, 255}, 100},   {"d", RegionKind::Highland, {130, 90, 60, 255}, 100},
                {"e", RegionKind::Settlement, {166, 166, 166, 255}, 75}, {"f", RegionKind::Open, {60, 150, 70, 255}, 75}};
  const auto p = PaintPlanet(r);
  EXPECT_EQ(p.radius, 12);
  EXPECT_EQ(p.stations, 6);
  EXPECT_EQ(p.Cells(), terraform::PlanetDiscCells(12));
  // One set of order values per station: insert() reports false on a value already there, which is
  // how two cells sharing a place are caught.
  std::vector<std::set<int>> orders(6);
  for (int c = 0; c < p.Cells(); ++c) {
    const auto i = static_cast<std::size_t>(c);
    // Stops the test before a station number past the last one is used as an index into the six
    // sets.
    ASSERT_LT(p.station[i], 6);
    EXPECT_TRUE(orders[p.station[i]].insert(p.order[i]).second) << "two cells share an order value";
    EXPECT_EQ(p.alive[i].a, 255);
    EXPECT_EQ(p.dead[i].a, 255);
  }
  // Every station owns cells, each numbered 0 to its count - 1, with room roughly by cap.
  const double total_cap = 200 + 150 + 100 + 100 + 75 + 75;
  for (std::size_t s = 0; s < 6; ++s) {
    SCOPED_TRACE(s);
    ASSERT_FALSE(orders[s].empty());
    // The values are distinct, so a largest one of count - 1 leaves no gap: 0, 1, 3 would be three
    // values with a largest of 3, and fail.
    EXPECT_EQ(*orders[s].rbegin(), static_cast<int>(orders[s].size()) - 1);
    const double share = static_cast<double>(orders[s].size()) / p.Cells();
    // Caps sum to 700, so station "a" with 200 should get about 0.286 of the disc and passes
    // between 0.143 and 0.429.
    const double want = r.stations[s].cap / total_cap;
    EXPECT_GT(share, want * 0.5);
    EXPECT_LT(share, want * 1.5);
  }
  // The same recipe paints the same planet; another seed another one.
  const auto again = PaintPlanet(r);
  EXPECT_EQ(again.station, p.station);
  EXPECT_EQ(again.alive, p.alive);
  // Only the seed changes, so a different station map can come from nothing else.
  r.seed = 5;
  EXPECT_NE(PaintPlanet(r).station, p.station);
}

TEST(PlanetPicture, StationsByNearestTint) {
  // Top half red, bottom half blue (image rows are stored bottom-up in the helper).
  test::TempDir dir;
  const int w = 8, h = 8;
  std::vector<Color32> px(w * h);
  // Row 0 is the bottom here, so y from 4 to 7 is the red top half. The blue is half transparent
  // to give the opacity check below something to change.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<std::size_t>(y * w + x)] = y >= h / 2 ? Color32(250, 10, 10, 255) : Color32(5, 5, 240, 128);
  ASSERT_TRUE(test_support::SavePng(dir.File("p.png"), test_support::Image::FromPixels(w, h, px)));
  std::string problem;
  const auto picture = LoadPicture(dir.File("p.png"), &problem);
  ASSERT_TRUE(picture.has_value()) << problem;
  EXPECT_EQ(picture->width, w);
  EXPECT_EQ(picture->pixels.front(), Color32(250, 10, 10, 255));  // the file's top row first

  PlanetRecipe r;
  r.radius = 6;
  // The tints are near the picture's colours but not equal to them, so the checks on `alive` tell
  // a kept pixel from a painted tint. By squared channel differences the red pixel is 2700 from
  // the first tint and 98700 from the second.
  r.stations = {{"red", RegionKind::Open, {200, 0, 0, 255}, 100}, {"blue", RegionKind::Water, {0, 0, 200, 255}, 100}};
  const auto p = PaintPicture(r, *picture);
  EXPECT_EQ(p.stations, 2);
  // The disc is 13 cells across with its centre at (6, 6), and the first argument is the row
  // counted from the top. Rows 1 and 11 lie near the rim, row 3 near the middle of the red half.
  const int top = p.At(1, 6), bottom = p.At(11, 6), centre_up = p.At(3, 6);
  ASSERT_GE(top, 0);
  EXPECT_EQ(p.station[static_cast<std::size_t>(top)], 0);
  EXPECT_EQ(p.alive[static_cast<std::size_t>(top)], Color32(250, 10, 10, 255));
  EXPECT_EQ(p.station[static_cast<std::size_t>(bottom)], 1);
  EXPECT_EQ(p.alive[static_cast<std::size_t>(bottom)], Color32(5, 5, 240, 255));  // alive is opaque
  // Each half wakes from its middle: a cell near the red half's middle before its rim.
  EXPECT_LT(p.order[static_cast<std::size_t>(centre_up)], p.order[static_cast<std::size_t>(top)]);
  for (const Color32 c : p.dead) EXPECT_EQ(c.a, 255);
}

TEST(PlanetPicture, RefusesWhatItCannotRead) {
  test::TempDir dir;
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(dir.File("text.png")) << "not a picture";
  // A well-formed picture one pixel over the side limit, so only its size can be the reason for
  // refusal.
  ASSERT_TRUE(test_support::SavePng(dir.File("wide.png"),
                                    test_support::Image::FromPixels(kPictureMaxSide + 1, 1,
                                                                    std::vector<Color32>(kPictureMaxSide + 1))));
  for (const char* name : {"absent.png", "text.png", "wide.png"}) {
    SCOPED_TRACE(name);
    std::string problem;
    EXPECT_FALSE(LoadPicture(dir.File(name), &problem).has_value());
    EXPECT_NE(problem.find(name), std::string::npos) << problem;
  }
}

TEST(PlanetRecipe, ShippedRecipesRead) {
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tools/planet_art/recipes/route.json");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string problem;
  const auto r = ReadRecipes(text, &problem);
  ASSERT_TRUE(r.has_value()) << problem;
  // A disc of radius r is 2r + 1 cells across: radius 62 gives 125 and passes, 63 gives 127 and
  // fails.
  for (const auto& p : *r) {
    SCOPED_TRACE(p.name);
    // Drawn from their art on the event's grid of 128, a cell to spare on every side.
    EXPECT_LE(2 * p.radius + 1, 126);
  }
}

}  // namespace
}  // namespace orv::planetart
