// The effects as a player sees them: a laser beam, a drill lance beam, a lightning bolt with its
// wrap and an impact burst with sparks over the backdrop of space, drawn headless and probed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/random.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "game/weapons/fx/beam_fx.h"
#include "game/weapons/fx/runtime_fx.h"
#include "game/weapons/fx/supernova_disc_fx.h"
#include "tests/support/gl_screen.h"

namespace orv::test {
namespace {

using weapons::BeamFx;
using weapons::ImpactFx;
using weapons::PolyBeamFx;
using weapons::RuntimeFx;

constexpr int kW = 360, kH = 480;
constexpr float kHalfHeight = 4.0f;  // world units from the centre to the top: 60 px per unit
const Color kBackdrop{0.02f, 0.02f, 0.06f, 1};

class FxScreenshotTest : public test_support::HeadlessScreenTest<kW, kH> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Window::IsOpen());
    Engine::Reset();
    RuntimeFx::ResetToDefaults();
    RuntimeFx::SetClock([this] { return now; });
    EngineRandom::InitState(11);
  }
  void TearDown() override {
    Engine::Reset();
    RuntimeFx::ResetToDefaults();
  }

  static Camera* MakeCamera() {
    Camera* cam = test_support::AddMainCamera(kBackdrop, "Camera");
    cam->orthographicSize = kHalfHeight;
    return cam;
  }
  // Screen pixel (origin bottom-left) of a world point.
  static std::pair<int, int> ToPixel(float x, float y) {
    const float ppu = kH / (2 * kHalfHeight);
    return {static_cast<int>(kW / 2 + x * ppu), static_cast<int>(kH / 2 + y * ppu)};
  }
  Color32 At(const std::vector<Color32>& px, float x, float y) const {
    auto [ix, iy] = ToPixel(x, y);
    return px[static_cast<std::size_t>(iy) * kW + ix];
  }
  static int Brightness(Color32 c) { return c.r + c.g + c.b; }

  float now = 1;
};

TEST_F(FxScreenshotTest, BeamBoltAndSparksReadDistinctly) {
  MakeCamera();
  GameObject* ship = GameObject::Create("Ship");
  // The laser: thin cyan; the drill lance: wider orange (durations long enough for a still).
  BeamFx laser(ship->transform(), "BasicAttackBeam0", {0.6f, 0.95f, 1, 1}, 0.06f, 0.6f);
  BeamFx lance(ship->transform(), "DrillLanceBeam0", {1, 0.55f, 0.2f, 1}, 0.1f, 0.6f);
  PolyBeamFx bolt(ship->transform(), "ChainArc0", {0.55f, 0.6f, 1, 1}, 0.05f, 0.6f, 0, true, true);
  laser.Show({-2.4f, 2.6f, 0}, {2.4f, 2.6f, 0});
  lance.Show({-2.4f, 1.2f, 0}, {2.4f, 1.2f, 0});
  const Vec3 nodes[] = {{-2.4f, -0.4f, 0}, {-0.8f, 0.0f, 0}, {0.8f, -0.8f, 0}, {2.4f, -0.4f, 0}};
  bolt.Show(nodes);
  ImpactFx::Burst({0, -2.6f, 0}, {1, 0.85f, 0.3f, 1}, 1.2f, 14);
  // A moment later: the punch has settled, the sparks have flown out a little.
  FixedStepDriver driver(1.0 / 60);
  driver.RunFrames(4);
  now += 0.11f;
  laser.Tick(0);
  lance.Tick(0);
  bolt.Tick(0);
  Renderer::RenderFrame();

  const std::filesystem::path dir = std::filesystem::path(ORV_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "weapons_fx_beam_bolt_sparks.png").string();
  ASSERT_TRUE(Renderer::CaptureScreenshot(path));
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  stbi_image_free(data);

  int pw = 0, ph = 0;
  const std::vector<Color32> px = Renderer::ReadScreenPixels(&pw, &ph);
  ASSERT_EQ(pw, kW);
  // Space stays dark away from the effects.
  const Color32 empty = At(px, -2.9f, -3.7f);
  EXPECT_LT(Brightness(empty), 40);
  // The beams' cores run hot and near-white along their whole length; their halos keep the hue.
  // The brightest pixel of a column near y (the core is thinner than a pixel row's spacing
  // allows to hit exactly).
  auto peak = [&](float x, float y) {
    int best = 0;
    for (float dy = -0.05f; dy <= 0.05f; dy += 1.0f / 120) best = std::max(best, Brightness(At(px, x, y + dy)));
    return best;
  };
  for (float x : {-1.5f, 0.0f, 1.5f}) {
    EXPECT_GT(peak(x, 2.6f), 550) << "laser core at " << x;
    EXPECT_GT(peak(x, 1.2f), 500) << "lance core at " << x;
  }
  const Color32 laser_halo = At(px, 0, 2.6f + 0.04f);
  EXPECT_GT(laser_halo.b, laser_halo.r + 40) << "the laser's halo is cyan";
  const Color32 lance_halo = At(px, 0, 1.2f + 0.06f);
  EXPECT_GT(lance_halo.r, lance_halo.b + 60) << "the lance's halo is orange";
  // The lance is drawn wider than the laser.
  auto width_at = [&](float y0) {
    int count = 0;
    for (float dy = -0.5f; dy <= 0.5f; dy += 1.0f / 60) count += Brightness(At(px, 0.5f, y0 + dy)) > 200;
    return count;
  };
  EXPECT_GT(width_at(1.2f), width_at(2.6f));
  // The bolt passes through its base nodes.
  EXPECT_GT(Brightness(At(px, -0.8f, 0.0f)), 300);
  EXPECT_GT(Brightness(At(px, 0.8f, -0.8f)), 300);
  // The burst: a bright core with gold around it.
  EXPECT_GT(Brightness(At(px, 0, -2.6f)), 600);
  const Color32 gold = At(px, 0.22f, -2.6f);
  EXPECT_GT(gold.r, gold.b + 40) << "the burst glows gold";
}

// The black hole's disc and the nebula's wave drawn by their own shaders: a black core inside a
// bright, coloured swirl, nothing outside the disc; a cloud whose front takes the wave colour and
// whose tail the deep one.
TEST_F(FxScreenshotTest, BlackHoleDiscAndNebulaWaveDrawThroughTheirShaders) {
  MakeCamera();
  GameObject* root = GameObject::Create("Fx");
  weapons::FxQuad disc, wave;
  disc.At(root->transform(), "Disc", weapons::SupernovaDiscShaders::BlackHoleMaterial(), 3);
  disc.Place({0, 1.6f}, {4, 4}, 0);
  MaterialPropertyBlock& hole = disc.Values();
  hole.SetColor("_ColHot", {1, 0.88f, 1, 1});
  hole.SetColor("_ColMid", {0.58f, 0.32f, 1, 1});
  hole.SetColor("_ColRim", {0.25f, 0.5f, 1, 1});
  hole.SetFloat("_Core", 0.3f);
  hole.SetFloat("_Fade", 1);
  disc.Feed();
  wave.At(root->transform(), "Wave", weapons::SupernovaDiscShaders::NebulaMaterial(), 4);
  wave.Place({0, -2.2f}, {3, 3}, 0);  // up axis: the front at the top
  MaterialPropertyBlock& cloud = wave.Values();
  cloud.SetColor("_Color", {1, 0.38f, 0.86f, 1});    // pink front
  cloud.SetColor("_ColDeep", {0.1f, 0.16f, 0.55f, 1});  // navy tail
  cloud.SetFloat("_Fade", 1);
  wave.Feed();
  const std::string shot = test_support::CaptureFrame(std::filesystem::path(ORV_BINARY_DIR) / "screenshots", "weapons_fx_black_hole_nebula.png");

  int pw = 0, ph = 0;
  const std::vector<Color32> px = Renderer::ReadScreenPixels(&pw, &ph);
  ASSERT_EQ(pw, kW);
  const Color32 backdrop = At(px, 2.8f, 3.6f);
  EXPECT_LT(Brightness(At(px, 0, 1.6f)), 30) << "the core is black";
  // Around the core the swirl is bright and violet-blue somewhere on the ring.
  int brightest = 0;
  Color32 lit{};
  for (int k = 0; k < 24; ++k) {
    const float a = 6.2831853f * static_cast<float>(k) / 24;
    const Color32 c = At(px, 0.9f * std::cos(a), 1.6f + 0.9f * std::sin(a));
    if (Brightness(c) > brightest) brightest = Brightness(c), lit = c;
  }
  EXPECT_GT(brightest, 250);
  EXPECT_GT(lit.b, lit.g) << "the swirl keeps its hue";
  // Outside the disc only space shows.
  EXPECT_EQ(Brightness(At(px, 2.15f, 1.6f)), Brightness(backdrop));
  // The wave: the front is pinker than the tail, the tail bluer than the front.
  const Color32 front = At(px, 0, -2.2f + 0.8f), tail = At(px, 0, -2.2f - 0.6f);
  EXPECT_GT(front.r, tail.r + 20);
  EXPECT_GT(Brightness(front), Brightness(backdrop) + 60);
  EXPECT_EQ(Brightness(At(px, 2.6f, -2.2f)), Brightness(backdrop)) << "nothing beyond the cloud";
}

// The review scenario through the client: the weapons break the planet and their beams show.
struct Shot {
  int planet = 0;  // rock pixels
  int cyan = 0;    // hot laser pixels
  int orange = 0;  // hot lance pixels
};

Shot RunScenario(double seconds) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("orv_fx_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string png = (dir / "shot.png").string();
  const std::string cmd = "env -u SDL_VIDEODRIVER ORVANTIS_DATA_DIR=" + (dir / "data").string() + " \"" ORV_BINARY_DIR
                          "/orvantis\" --headless --unpaced --seed 3 --scenario weapons-fx --seconds " +
                          std::to_string(seconds) + " --screenshot " + png + " > /dev/null 2>&1";
  Shot out;
  if (std::system(cmd.c_str()) != 0) return out;
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(png.c_str(), &w, &h, &n, 4);
  if (!data) return out;
  for (int i = 0; i < w * h; ++i) {
    const unsigned char* p = data + static_cast<std::size_t>(i) * 4;
    const int r = p[0], g = p[1], b = p[2];
    if (r > 80 && r < 160 && b > 120 && b < 200 && g < r) ++out.planet;
    if (b > 200 && g > 180 && r < 200) ++out.cyan;
    if (r > 200 && g > 80 && g < 200 && b < 120) ++out.orange;
  }
  stbi_image_free(data);
  std::filesystem::remove_all(dir);
  return out;
}

TEST(FxScenarioTest, WeaponsBreakThePlanetWithTheirBeamsShowing) {
  // Fixed frames and a fixed seed: at 6.12 s both beams are fresh.
  const Shot early = RunScenario(0.5);
  const Shot later = RunScenario(6.12);
  ASSERT_GT(early.planet, 100000) << "the planet is drawn";
  EXPECT_LT(later.planet, early.planet * 0.8) << "the weapons broke cells";
  // The ships alone are about 300 pixels of their colours; the beams add far more.
  EXPECT_GT(later.cyan, 700) << "the laser's beam shows";
  EXPECT_GT(later.orange, 800) << "the drill lance's beam shows";
}

}  // namespace
}  // namespace orv::test
