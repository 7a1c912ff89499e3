// The asteroid minimap: the field letterboxed to the image, broken cells cleared pixel by pixel
// with one upload a frame, a marker per ship.
#include <gtest/gtest.h>

#include "engine/platform/random.h"
#include "game/events/asteroid/scene/asteroid_run_demo.h"
#include "game/events/asteroid/scene/asteroid_minimap_ui.h"
#include "game/events/asteroid/scene/asteroid_scene_view.h"
#include "engine/ui/kit/kit.h"
#include "tests/game/run/driver_fixture.h"

namespace orv::events {
namespace {

using R = AsteroidFieldGenerator::IntRect;

TEST(AsteroidMinimapLetterbox, CentresTheFieldInTheImagesProportions) {
  struct Case {
    R field;
    float w, h;
    R out;
  };
  const Case cases[] = {
      {{10, 20, 100, 40}, 180, 120, {10, 7, 100, 67}},   // wide field in a less wide image: taller
      {{10, 20, 40, 100}, 180, 120, {-45, 20, 150, 100}},  // tall field: wider
      {{0, 0, 60, 60}, 0, 0, {0, 0, 60, 60}},             // no image size: square
      {{5, 5, 0, 0}, 100, 100, {5, 5, 1, 1}},             // empty field: one cell
  };
  for (const Case& c : cases) {
    const R r = AsteroidMinimapUI::Letterbox(c.field, c.w, c.h);
    EXPECT_EQ(r.x, c.out.x);
    EXPECT_EQ(r.y, c.out.y);
    EXPECT_EQ(r.width, c.out.width);
    EXPECT_EQ(r.height, c.out.height);
  }
}

class AsteroidMinimap : public test::DriverTest {};

TEST_F(AsteroidMinimap, BrokenCellsClearTheirPixelWithOneUploadAFrame) {
  EngineRandom::InitState(8);
  auto event = AsteroidRunDemo::Make({});
  auto* scene = GameObject::Create("AsteroidEvent")->AddComponent<AsteroidSceneView>();
  scene->Init(*event, Camera::Main(), {});
  ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  auto* map = ui::kit::Rect(GameObject::Find("Canvas"), "Map").Size(180, 120).object()->AddComponent<AsteroidMinimapUI>();
  map->Bind(scene->Session());
  Frames(1);
  AsteroidField& f = *scene->Session()->Field();
  ASSERT_TRUE(map->Texture());
  EXPECT_EQ(map->Texture()->Width(), map->Shown().width);
  std::int32_t cell = -1;
  for (std::int32_t k = 0; k < f.Size() * f.Size() && cell < 0; ++k)
    if (f.IsSolid(k)) cell = k;
  ASSERT_GE(cell, 0);
  const int x = cell % f.Size(), y = cell / f.Size();
  EXPECT_EQ(map->PixelOf(x, y).a, 255);
  const int uploads = map->Uploads(), repaints = map->FullRepaints();
  f.Hit(x, y, 1e300);
  EXPECT_EQ(map->PixelOf(x, y).a, 0);
  Frames(1);
  EXPECT_LE(map->Uploads(), uploads + 1);
  EXPECT_EQ(map->FullRepaints(), repaints);  // one pixel, no repaint
  EXPECT_EQ(map->ShownMarkers(), static_cast<int>(scene->Session()->Fleet().Ships().size()));
  Destroy(map->gameObject());
  Destroy(scene->gameObject());
  Frames(1);
}

}  // namespace
}  // namespace orv::events
