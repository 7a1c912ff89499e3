// The minimap drawn for real (headless GL): a cell broken during a frame is already clear on the
// screen that frame (its upload goes out before the first draw), and each frame sends only the
// pixels of the cells broken since the last.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/platform/random.h"
#include "engine/ui/kit/kit.h"
#include "game/mining/mining_grid.h"
#include "game/mining/planet_generator.h"
#include "game/hud/minimap_ui.h"
#include "tests/support/gl_screen.h"
#include "tests/game/hud/disc_grid.h"

namespace orv::widgets {
namespace {

constexpr int kW = 480, kH = 720, kGrid = 32;
const Color32 kBackdrop{0, 0, 60, 255};

class MinimapGlTest : public test_support::HeadlessScreenTest<kW, kH> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Window::IsOpen());
    test_support::ResetUiScene(kW, kH);
    test_support::AddMainCamera(kBackdrop.ToColor());
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
    auto frame = ui::kit::Rect(canvas).Size(320, 320);
    GameObject* img_go = ui::CreateUiObject("Map", frame.transform());
    auto* raw = img_go->AddComponent<ui::RawImage>();
    ui::RectTransform::On(img_go)->Stretch();
    map = frame.object()->AddComponent<MinimapUI>();
    map->image = raw;
    map->shipMarker = ui::kit::Image(frame, ui::kit::Theme::Current().KnobSprite()).Size(16, 16).image();
    grid = Disc(kGrid, 12);
    map->SetPlanet(grid.get(), {});
  }
  void TearDown() override { Engine::Reset(); }

  // The screen's pixel at the centre of a cell's square on the map.
  Color32 Shown(int x, int y) {
    Vec3 c[4];
    map->image->rectTransform()->GetWorldCorners(c);
    const float sx = c[0].x + (static_cast<float>(x) + 0.5f) / kGrid * (c[2].x - c[0].x);
    const float sy = c[0].y + (static_cast<float>(y) + 0.5f) / kGrid * (c[2].y - c[0].y);
    const test_support::Image img = test_support::ReadScreen();
    return img.At(static_cast<int>(sx), static_cast<int>(sy));
  }

  MinimapUI* map = nullptr;
  std::unique_ptr<run::MiningGrid> grid;
  FixedStepDriver driver{1.0 / 60.0};
};

TEST_F(MinimapGlTest, ABrokenCellIsClearOnTheScreenOfTheFrameThatBrokeIt) {
  struct Breaker : Component {
    run::MiningGrid* grid = nullptr;
    int x = -1, y = -1;
    void Update() override {
      if (x >= 0) grid->ForceDestroy(x, y);
      x = -1;
    }
  };
  auto* breaker = GameObject::Create("Breaker")->AddComponent<Breaker>();
  breaker->grid = grid.get();
  driver.RunFrames(1);
  const Color32 fill = Color32::FromColor(DefaultMinimapColors()[0]);
  ASSERT_LE(test_support::ChannelDistance(Shown(8, 9), fill), 2);
  ASSERT_LE(test_support::ChannelDistance(Shown(24, 22), fill), 2);
  const std::uint64_t sent = map->texture()->UploadedBytes();

  breaker->x = 8, breaker->y = 9;
  driver.RunFrames(1);
  EXPECT_LE(test_support::ChannelDistance(Shown(8, 9), kBackdrop), 2);
  EXPECT_LE(test_support::ChannelDistance(Shown(24, 22), fill), 2);
  EXPECT_EQ(map->texture()->UploadedBytes() - sent, sizeof(Color32));

  // A cell far from the first: only its pixel goes, not the box around both.
  breaker->x = 24, breaker->y = 22;
  driver.RunFrames(1);
  EXPECT_LE(test_support::ChannelDistance(Shown(24, 22), kBackdrop), 2);
  EXPECT_LE(test_support::ChannelDistance(Shown(16, 16), fill), 2);
  EXPECT_EQ(map->texture()->UploadedBytes() - sent, 2 * sizeof(Color32));
}

}  // namespace
}  // namespace orv::widgets
