// A sector with explosive, energy and gold blocks drawn: coloured special cells, blast holes,
// bursts and "+N CR" texts, written under the build folder (screenshots/run/) and probed.
#include <gtest/gtest.h>

#include <filesystem>

#include "../driver_fixture.h"
#include "engine/platform/random.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/label.h"
#include "tests/support/gl_screen.h"
#include "tests/support/image_compare.h"

namespace orv::test {
namespace {

constexpr int kW = 360, kH = 640;

class SpecialBlocksShot : public test_support::HeadlessScreenTest<kW, kH, DriverTest> {
 protected:
  void TearDown() override {
    run::ExplosiveBlastFx::DropPool();
    DriverTest::TearDown();
  }

  static test_support::Image Shot(const std::string& name) {
    test_support::CaptureFrame(std::filesystem::path(ORV_BINARY_DIR) / "screenshots" / "run", name);
    return test_support::ReadScreen();
  }
  static Vec2 ToScreen(Vec2 world) {
    const Vec3 s = Camera::Main()->WorldToScreenPoint({world.x, world.y, 0});
    return {s.x, s.y};
  }
};

TEST_F(SpecialBlocksShot, SpecialBlocksBlastHolesAndCreditTexts) {
  Camera::Main()->ResetAspect();
  EngineRandom::InitState(11);
  run::PlanetMiningSetup::TuneShip = [](run::ShipView& view) { view.SetState({0, -3.5f}, {0, 1}); };
  std::pair<int, int> blasts[2];
  ScopedConnection built_link = run::PlanetMiningSetup::PlanetBuilt.Connect([&](run::PlanetRenderer* planet) {
    run::MiningGrid* g = planet->Grid();
    const int c = g->Size() / 2;
    for (int y = c - 12; y <= c + 12; ++y)
      for (int x = c - 12; x <= c + 12; ++x) {
        if (!g->IsSolid(x, y)) continue;
        const int h = (x * 7 + y * 13) % 9;
        if (h == 0) g->MutateKind(x, y, BlockKind::Energy);
        else if (h == 4) g->MutateKind(x, y, BlockKind::Gold);
        else if (h == 7 && (x + y) % 3 == 0) g->MutateKind(x, y, BlockKind::Explosive);
      }
    blasts[0] = {c - 5, c + 3};
    blasts[1] = {c + 5, c - 2};
    for (auto [x, y] : blasts) {
      g->MutateKind(x, y, BlockKind::Explosive);
      g->ForceDestroy(x, y);
    }
  });
  auto* d = GameObject::Create("PlanetMiningSetup")->AddComponent<run::PlanetMiningSetup>();
  d->SetConfig(run::MiningGameConfig::Load(ORV_SOURCE_DIR "/assets"));
  Frames(24);  // the rings have fired and the first pops have faded; the blast rings still show
  run::MiningGrid* g = d->Planet()->Grid();
  // The rings have fired: the cells around each blast are gone and paid.
  for (auto [x, y] : blasts)
    for (int j = -2; j <= 2; ++j)
      for (int i = -2; i <= 2; ++i) EXPECT_FALSE(g->IsSolid(x + i, y + j)) << x + i << "," << y + j;
  ASSERT_NE(run::FloatingTextManager::Instance, nullptr);
  int credit_texts = 0;
  for (auto* item : run::FloatingTextManager::Instance->Live()) {
    if (item->Category != run::FloatingTextManager::CatCredit) continue;
        const std::string& t = item->Text->text();
    EXPECT_EQ(t.rfind("+", 0), 0u) << t;
    EXPECT_NE(t.find(" CR"), std::string::npos) << t;
    ++credit_texts;
  }
  EXPECT_GE(credit_texts, 1);
  const test_support::Image img = Shot("run_special_blocks.png");
  ASSERT_FALSE(img.empty());

  // A special cell far from both blasts shows its kind's colour, not the rock's.
  const Color32 gold = Color32::FromColor(d->Planet()->GoldColor);
  const Color32 energy = Color32::FromColor(d->Planet()->EnergyColor);
  int gold_seen = 0, energy_seen = 0;
  const int c = g->Size() / 2;
  for (int y = c - 8; y <= c + 8; ++y)
    for (int x = c - 8; x <= c + 8; ++x) {
      if (!g->IsSolid(x, y)) continue;
      const BlockKind k = g->GetKind(x, y);
      if (k != BlockKind::Gold && k != BlockKind::Energy) continue;
      const Vec2 s = ToScreen(d->Planet()->CellCenterToWorld(x, y));
      if (!img.Contains(static_cast<int>(s.x), static_cast<int>(s.y))) continue;
      const Color32 px = img.At(static_cast<int>(s.x), static_cast<int>(s.y));
      if (k == BlockKind::Gold && test_support::ChannelDistance(px, gold) < 70) ++gold_seen;
      if (k == BlockKind::Energy && test_support::ChannelDistance(px, energy) < 70) ++energy_seen;
    }
  EXPECT_GE(gold_seen, 3);
  EXPECT_GE(energy_seen, 3);
  // The blast holes show space, darker than any rock, between the motes still flying out of them.
  int dark = 0, probed = 0;
  for (auto [bx, by] : blasts)
    for (int j = -2; j <= 2; ++j)
      for (int i = -2; i <= 2; ++i) {
        const Vec2 p = ToScreen(d->Planet()->CellCenterToWorld(bx + i, by + j));
        if (!img.Contains(static_cast<int>(p.x), static_cast<int>(p.y))) continue;
        const Color32 h = img.At(static_cast<int>(p.x), static_cast<int>(p.y));
        ++probed;
        if (static_cast<int>(h.r) + h.g + h.b < 3 * 90) ++dark;
      }
  EXPECT_EQ(probed, 50);
  EXPECT_GE(dark, 15) << "of " << probed;
}

// The idle effects drawn: gold and energy cells glow with their pulses and explosive cells carry a
// bright bolt, against the same frame drawn with the pulses cleared and the arcs hidden.
TEST_F(SpecialBlocksShot, IdlePulsesAndArcsLightTheirCells) {
  Camera::Main()->ResetAspect();
  EngineRandom::InitState(7);
  run::PlanetMiningSetup::TuneShip = [](run::ShipView& view) { view.SetState({0, -3.5f}, {0, 1}); };
  std::vector<std::pair<int, int>> pulsing, crackling;
  ScopedConnection built_link = run::PlanetMiningSetup::PlanetBuilt.Connect([&](run::PlanetRenderer* planet) {
    run::MiningGrid* g = planet->Grid();
    const int c = g->Size() / 2;
    pulsing.clear();
    crackling.clear();
    for (int k = -4; k <= 4; ++k) {
      g->MutateKind(c + 3 * k, c + 2, k % 2 ? BlockKind::Gold : BlockKind::Energy);
      pulsing.push_back({c + 3 * k, c + 2});
      g->MutateKind(c + 3 * k, c - 3, BlockKind::Explosive);
      crackling.push_back({c + 3 * k, c - 3});
    }
  });
  auto* d = GameObject::Create("PlanetMiningSetup")->AddComponent<run::PlanetMiningSetup>();
  d->SetConfig(run::MiningGameConfig::Load(ORV_SOURCE_DIR "/assets"));
  Frames(60);  // every listed cell has had its first beat, its glow still alive
  run::BlockBreakFx* fx = d->BreakFx();
  ASSERT_NE(fx, nullptr);
  ASSERT_NE(fx->IdlePulses(), nullptr);
  EXPECT_EQ(fx->ActiveArcs(), 9);
  const test_support::Image lit = Shot("run_idle_pulses_and_arcs.png");
  fx->IdlePulses()->Clear();
  for (int i = 0; i < run::BlockBreakFx::kIdleArcPool; ++i) {
    const auto& arc = fx->Arc(i);
    arc.Line->setEnabled(false);
    arc.Ghost->setEnabled(false);
    for (LineRenderer* b : arc.Branches) b->setEnabled(false);
  }
  Renderer::RenderFrame();
  const test_support::Image bare = test_support::ReadScreen();
  ASSERT_FALSE(lit.empty());

  // How much brighter the cell's few pixels are with the effects than without.
  auto lift = [&](int x, int y) {
    const Vec2 s = ToScreen(d->Planet()->CellCenterToWorld(x, y));
    int best = 0;
    for (int j = -2; j <= 2; ++j)
      for (int i = -2; i <= 2; ++i) {
        const int px = static_cast<int>(s.x) + i, py = static_cast<int>(s.y) + j;
        if (!lit.Contains(px, py)) continue;
        const Color32 a = lit.At(px, py), b = bare.At(px, py);
        best = std::max(best, (a.r + a.g + a.b) - (b.r + b.g + b.b));
      }
    return best;
  };
  int glowing = 0, bolts = 0;
  for (auto [x, y] : pulsing) glowing += lift(x, y) > 60 ? 1 : 0;
  for (auto [x, y] : crackling) bolts += lift(x, y) > 60 ? 1 : 0;
  EXPECT_GE(glowing, 6) << "of " << pulsing.size();
  EXPECT_GE(bolts, 6) << "of " << crackling.size();
  // A plain rock cell between them is untouched.
  const int c = d->Planet()->Grid()->Size() / 2;
  EXPECT_LT(lift(c + 1, c - 10), 10);
}

}  // namespace
}  // namespace orv::test
