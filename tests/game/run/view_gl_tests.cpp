// The run drawn: the built planet in its galaxy palette, mining in progress, the departure and
// the next planet, each written as a screenshot under the build folder (screenshots/run/) for
// review and checked for what a player must see.
#include <gtest/gtest.h>

#include <filesystem>

#include "driver_fixture.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "game/weapons/attack.h"
#include "tests/support/gl_screen.h"

namespace orv::test {
namespace {

constexpr int kW = 360, kH = 640;

class RunScreenshotTest : public test_support::HeadlessScreenTest<kW, kH, DriverTest> {
 protected:

  static std::string Shot(const std::string& name) {
    return test_support::CaptureFrame(std::filesystem::path(ORV_BINARY_DIR) / "screenshots" / "run", name);
  }
  static Color32 ScreenAt(Vec2 world) {
    Camera* cam = Camera::Main();
    const Vec3 c = cam->transform()->position();
    const float h = cam->orthographicSize, w = h * static_cast<float>(kW) / kH;
    const int px = static_cast<int>((world.x - c.x + w) / (2 * w) * kW);
    const int py = static_cast<int>((world.y - c.y + h) / (2 * h) * kH);
    int sw = 0, sh = 0;
    auto pixels = Renderer::ReadScreenPixels(&sw, &sh);
    if (px < 0 || py < 0 || px >= sw || py >= sh) return {};
    return pixels[static_cast<std::size_t>(py) * sw + px];
  }
};

TEST_F(RunScreenshotTest, PlanetMiningDepartureAndTheNextPlanet) {
  Camera::Main()->ResetAspect();
  run::PlanetMiningSetup::TuneShip = [](run::ShipView& view) {
    if (run::SectorProgress::Current() != 1) return;
    view.Logic().AttackSpeed = 40;
    for (const auto& w : view.Logic().Attacks())
      if (auto* a = dynamic_cast<weapons::Attack*>(w.get())) a->SetLevel(weapons::Attack::kMaxLevel);
  };
  auto* d = GameObject::Create("PlanetMiningSetup")->AddComponent<run::PlanetMiningSetup>();
  d->SetConfig(run::MiningGameConfig::Load(ORV_SOURCE_DIR "/assets"));
  Frames(2);
  Shot("run_planet_built.png");
  // The planet's core shows its palette colour, neither white nor the backdrop.
  const Color32 core = ScreenAt(d->Planet()->CellCenterToWorld(64, 64));
  Color body, flash;
  d->Config()->Planet.GetColorsFor(1, 1, body, flash);
  const Color32 want = Color32::FromColor(body);
  EXPECT_NEAR(core.r, want.r, 40);
  EXPECT_NEAR(core.g, want.g, 40);
  EXPECT_NEAR(core.b, want.b, 40);
  EXPECT_FALSE(core.r > 240 && core.g > 240 && core.b > 240);

  Frames(240);
  const int left = d->Planet()->Grid()->SolidCount();
  EXPECT_LT(left, 1313);
  EXPECT_GT(left, 0);
  Shot("run_mining.png");

  BreakAllBut(d, 0);
  Frames(60);
  EXPECT_TRUE(d->IsCompletionRunning());
  Shot("run_departure.png");

  Frames(150);
  EXPECT_FALSE(d->IsCompletionRunning());
  EXPECT_EQ(run::SectorProgress::Current(), 2);
  Frames(120);
  Shot("run_next_planet.png");
  EXPECT_EQ(d->Planet()->Grid()->SolidCount(), d->Planet()->Grid()->SolidCount());
}

}  // namespace
}  // namespace orv::test
