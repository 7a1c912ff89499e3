// The minimap against a fixture grid: the planet's colour, pixels of broken cells, one upload per
// frame of only the changed rectangle, repaints when the grid changed without events, the
// texture kept across planets of one size, the slide to the ship and the satellite markers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/platform/random.h"
#include "engine/ui/kit/kit.h"
#include "game/mining/mining_grid.h"
#include "game/mining/planet_generator.h"
#include "game/hud/minimap_ui.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/game/hud/disc_grid.h"

namespace orv::widgets {
namespace {

TEST(MinimapColour, PlanetNumberCyclesTheListAndAConfiguredColourWins) {
  const auto list = DefaultMinimapColors();
  const Color fallback{0.55f, 0.7f, 1, 1};
  struct Case {
    int planet;
    std::optional<Color> configured;
    Color expected;
  };
  const Case cases[] = {
      {1, std::nullopt, list[0]},  {3, std::nullopt, list[2]},          {9, std::nullopt, list[0]},
      {0, std::nullopt, list[0]},  {-4, std::nullopt, list[0]},         {2, Color{1, 0, 0, 1}, Color{1, 0, 0, 1}},
      {2, Color{1, 0, 0, 0}, list[1]},  // a colour without alpha counts as none
  };
  for (const Case& c : cases) {
    const Color got = ResolveMinimapColor(c.planet, c.configured, list, fallback);
    EXPECT_EQ(Color32::FromColor(got), Color32::FromColor(c.expected)) << c.planet;
  }
  EXPECT_EQ(Color32::FromColor(ResolveMinimapColor(4, std::nullopt, {}, fallback)), Color32::FromColor(fallback));
}

TEST(MinimapPainter, BrokenCellsGoUpOncePerFrameAsOneRectangle) {
  auto grid = Disc(16, 6);
  MinimapPainter p;
  const Color32 fill{10, 20, 30, 255}, bg{0, 0, 0, 0};
  p.Bind(*grid, fill, bg);
  EXPECT_EQ(p.EndFrame(), MinimapPainter::Upload::Full);
  EXPECT_EQ(p.EndFrame(), MinimapPainter::Upload::None);
  EXPECT_EQ(p.pixels()[static_cast<std::size_t>(grid->Index(8, 8))], fill);
  EXPECT_EQ(p.pixels()[0], bg);

  grid->CellDestroyed.Connect([&](int x, int y, double, BlockKind) { p.CellDestroyed(x, y); });
  ASSERT_TRUE(grid->ForceDestroy(6, 7));
  ASSERT_TRUE(grid->ForceDestroy(9, 8));
  EXPECT_EQ(p.pixels()[static_cast<std::size_t>(grid->Index(6, 7))], bg);
  EXPECT_EQ(p.dirty().x0, 6);
  EXPECT_EQ(p.dirty().y0, 7);
  EXPECT_EQ(p.dirty().x1, 9);
  EXPECT_EQ(p.dirty().y1, 8);
  EXPECT_EQ(p.EndFrame(), MinimapPainter::Upload::Region);
  EXPECT_EQ(p.EndFrame(), MinimapPainter::Upload::None);
  EXPECT_EQ(p.trackedSolidCount(), grid->SolidCount());
}

// Each frame's rectangle holds only the cells broken since the last one was handed over, not
// every cell broken on the planet so far.
TEST(MinimapPainter, EachFrameHandsOverOnlyTheCellsBrokenSinceTheLast) {
  auto grid = Disc(32, 12);
  MinimapPainter p;
  p.Bind(*grid, {10, 20, 30, 255}, {0, 0, 0, 0});
  ASSERT_EQ(p.EndFrame(), MinimapPainter::Upload::Full);
  grid->CellDestroyed.Connect([&](int x, int y, double, BlockKind) { p.CellDestroyed(x, y); });
  using Box = MinimapPainter::Box;
  ASSERT_TRUE(grid->ForceDestroy(8, 9));
  ASSERT_EQ(p.EndFrame(), MinimapPainter::Upload::Region);
  EXPECT_EQ(p.region(), (Box{8, 9, 8, 9}));
  EXPECT_TRUE(p.dirty().empty());
  ASSERT_TRUE(grid->ForceDestroy(24, 22));
  ASSERT_TRUE(grid->ForceDestroy(23, 24));
  ASSERT_EQ(p.EndFrame(), MinimapPainter::Upload::Region);
  EXPECT_EQ(p.region(), (Box{23, 22, 24, 24}));
  EXPECT_EQ(p.EndFrame(), MinimapPainter::Upload::None);
}

TEST(MinimapPainter, CellsChangedWithoutAnEventBringAFullRepaint) {
  auto grid = Disc(16, 6);
  MinimapPainter p;
  p.Bind(*grid, {10, 20, 30, 255}, {0, 0, 0, 0});
  p.EndFrame();
  const std::vector<std::int32_t> idx{grid->Index(8, 8)};
  const std::vector<double> hp{0};
  const std::vector<std::uint8_t> kind{0};
  grid->ApplyOverrides(&idx, &hp, &kind);  // a restored save: no destroy events
  EXPECT_EQ(p.EndFrame(), MinimapPainter::Upload::Full);
  EXPECT_EQ(p.pixels()[static_cast<std::size_t>(grid->Index(8, 8))], (Color32{0, 0, 0, 0}));
}

TEST(MinimapPainter, RegionColoursOfTheWrongLengthAreIgnored) {
  auto grid = Disc(8, 3);
  MinimapPainter p;
  const Color32 fill{10, 20, 30, 255};
  p.Bind(*grid, fill, {0, 0, 0, 0}, std::vector<Color32>(10, Color32{200, 0, 0, 255}));
  EXPECT_EQ(p.pixels()[static_cast<std::size_t>(grid->Index(4, 4))], fill);
  p.Bind(*grid, fill, {0, 0, 0, 0}, std::vector<Color32>(64, Color32{200, 0, 0, 255}));
  EXPECT_EQ(p.pixels()[static_cast<std::size_t>(grid->Index(4, 4))], (Color32{200, 0, 0, 255}));
}

TEST(MinimapGeometry, FollowSlidesWithinItsTimeAndSatellitesOutsideSitOnTheRim) {
  MinimapFollow f;
  for (int i = 0; i < 41; ++i) f.Step(1.0f / 60, true, false);  // 0.683 s
  EXPECT_LT(f.follow01, 1);
  f.Step(1.0f / 60, true, false);
  EXPECT_FLOAT_EQ(f.follow01, 1);
  EXPECT_FLOAT_EQ(f.stretch01, 0);

  const Vec2 rim = SatelliteMapPosition({200, 50}, 100);  // far right of a 100 grid
  EXPECT_NEAR(std::hypot(rim.x - 0.5f, rim.y - 0.5f), 0.5f, 1e-5f);
  const Vec2 inside = SatelliteMapPosition({60, 50}, 100);
  EXPECT_NEAR(inside.x, 0.6f, 1e-5f);

  MinimapFollow s;
  s.stretch01 = 1;
  const Vec2 uv = s.Stretched({0.9f, 0.5f}, 30, 100);  // 0.4 out against a rim at 0.31
  EXPECT_NEAR(uv.x, 0.5f + 0.4f + 2 * (0.4f - 0.31f), 1e-5f);
  EXPECT_FLOAT_EQ(s.Stretched({0.6f, 0.5f}, 30, 100).x, 0.6f);  // inside the rim: unchanged
}

class MinimapViewTest : public ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
    auto frame = ui::kit::Rect(canvas).Size(200, 200);
    GameObject* img_go = ui::CreateUiObject("Map", frame.transform());
    auto* raw = img_go->AddComponent<ui::RawImage>();
    RectTransform::On(img_go)->Stretch();
    auto marker = ui::kit::Image(frame, ui::kit::Theme::Current().KnobSprite()).Size(16, 16);
    map = frame.object()->AddComponent<MinimapUI>();
    map->image = raw;
    map->shipMarker = marker.image();
  }
  MinimapUI* map = nullptr;
  FixedStepDriver driver{1.0 / 60.0};
};

TEST_F(MinimapViewTest, TwoCellsInOneFrameAreOneUploadOfTheirRectangle) {
  auto grid = Disc(32, 12);
  map->SetPlanet(grid.get(), {});
  ASSERT_TRUE(map->texture());
  EXPECT_EQ(map->texture()->name, "MinimapGrid");
  EXPECT_EQ(map->texture()->GetFilterMode(), FilterMode::Point);
  const int after_build = map->uploads();
  driver.RunFrames(1);
  EXPECT_EQ(map->uploads(), after_build);
  grid->ForceDestroy(10, 12);
  grid->ForceDestroy(13, 14);
  driver.RunFrames(1);
  EXPECT_EQ(map->uploads(), after_build + 1);
  EXPECT_EQ(map->fullRepaints(), 1);
  EXPECT_EQ(map->texture()->GetPixel32(10, 12), (Color32{0, 0, 0, 0}));
  EXPECT_EQ(map->texture()->GetPixel32(16, 16), Color32::FromColor(DefaultMinimapColors()[0]));
  driver.RunFrames(3);
  EXPECT_EQ(map->uploads(), after_build + 1);
}

// The upload queued in LateUpdate waits for the render phase; a map destroyed at the end of that
// frame, or switched off before it draws, neither sends into freed memory nor loses the pixels.
TEST_F(MinimapViewTest, AnUploadQueuedLateInTheFrameGoesOutOrIsDroppedWithTheMap) {
  struct LastLate : Component {
    std::function<void()> then;
    void LateUpdate() override {
      if (then) then();
      then = nullptr;
    }
  };
  auto grid = Disc(32, 12);
  map->SetPlanet(grid.get(), {});
  auto* last = GameObject::Create("Last")->AddComponent<LastLate>();  // made after the map: runs after it
  const int before = map->uploads();
  grid->ForceDestroy(10, 12);
  last->then = [this] { map->gameObject()->SetActive(false); };
  driver.RunFrames(1);
  EXPECT_EQ(map->uploads(), before + 1);
  EXPECT_EQ(map->texture()->GetPixel32(10, 12), (Color32{0, 0, 0, 0}));

  map->gameObject()->SetActive(true);
  driver.RunFrames(1);
  grid->ForceDestroy(13, 14);
  last->then = [this] { Destroy(map->gameObject()); };
  driver.RunFrames(2);
  EXPECT_EQ(FindObjectOfType<MinimapUI>(true), nullptr);
}

TEST_F(MinimapViewTest, SameSizeKeepsTheTextureAnotherSizeReplacesIt) {
  auto a = Disc(32, 12), b = Disc(32, 10), c = Disc(48, 20);
  map->SetPlanet(a.get(), {});
  Texture2D* first = map->texture().get();
  map->SetPlanet(b.get(), {});
  EXPECT_EQ(map->texture().get(), first);
  // The old grid no longer reaches the map.
  a->ForceDestroy(16, 16);
  EXPECT_FALSE(map->painter().pendingApply());
  map->SetPlanet(c.get(), {});
  EXPECT_NE(map->texture().get(), first);
  EXPECT_EQ(map->texture()->Width(), 48);
  EXPECT_EQ(map->image->texture().get(), map->texture().get());
}

TEST_F(MinimapViewTest, ClearedPlanetSlidesToTheShipAndHidesTheSatellites) {
  auto grid = Disc(32, 12);
  MinimapSource src;
  src.ship_cell = [] { return std::optional<Vec2>(Vec2{24, 16}); };
  src.satellite_count = [] { return 3; };
  src.satellite_cell = [](int i) { return Vec2{16.0f + 4 * i, 60}; };
  map->SetPlanet(grid.get(), std::move(src));
  driver.RunFrames(1);
  EXPECT_EQ(map->activeSatelliteMarkers(), 3);
  map->OnPlanetCompleted();
  driver.RunFrames(1);
  EXPECT_EQ(map->activeSatelliteMarkers(), 0);
  driver.RunSeconds(0.72);
  EXPECT_FLOAT_EQ(map->follow.follow01, 1);
  EXPECT_NEAR(map->image->uvRect().x, 24.0f / 32 - 0.5f, 1e-5f);
  // A new planet clears the departure.
  map->SetPlanet(grid.get(), {});
  EXPECT_FALSE(map->departed());
}

// The ship marker shows only while the run has a ship, at the ship's cell, in the hull's colour.
TEST_F(MinimapViewTest, TheShipMarkerFollowsTheShipInItsHullColourAndHidesWithoutOne) {
  auto grid = Disc(32, 12);
  GameObject* marker = map->shipMarker->gameObject();
  marker->SetActive(false);  // as the HUD builds it
  std::optional<Vec2> ship = Vec2{8, 16};
  MinimapSource src;
  src.ship_cell = [&ship] { return ship; };
  src.ship_hull_color = [] { return std::optional<Color>(Color{0.2f, 0.9f, 0.4f, 1}); };
  map->SetPlanet(grid.get(), std::move(src));
  driver.RunFrames(1);
  ASSERT_TRUE(marker->activeSelf());
  EXPECT_EQ(map->shipMarker->color(), (Color{0.2f, 0.9f, 0.4f, 1}));
  const Rect area = map->image->rectTransform()->rect();
  // A quarter of the way across, half way up: the whole planet shows while the ship works.
  EXPECT_NEAR(map->shipMarker->rectTransform()->anchoredPosition().x, area.xMin() + 0.25f * area.width, 1e-3f);
  EXPECT_NEAR(map->shipMarker->rectTransform()->anchoredPosition().y, area.yMin() + 0.5f * area.height, 1e-3f);
  ship.reset();
  driver.RunFrames(1);
  EXPECT_FALSE(marker->activeSelf());
}

}  // namespace
}  // namespace orv::widgets
