// The exotic screens' shared texts, the preview each star shows in the weapons popup, and the
// preview stage's loop: its regrown disc, its phases, the fixed seed of its shot and the pairing
// that makes two stages cut together.
#include <gtest/gtest.h>

#include "exotic_fixture.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"
#include "game/supernova/exotic/views/exotic_preview_stage.h"
#include "game/supernova/exotic/views/exotic_ui.h"
#include "game/weapons/attack_config.h"

namespace orv::test {
namespace {

using exotic::ExoticPreviewLoop;
using exotic::ExoticUi;
using Phase = ExoticPreviewLoop::Phase;
using K = AttackKind;

class ExoticScreensTest : public ExoticTest {
 protected:
  static std::shared_ptr<weapons::ExoticAttack> Weapon(K kind) {
    static const weapons::AttackLoadoutConfig loadout;
    return std::dynamic_pointer_cast<weapons::ExoticAttack>(loadout.Get(kind)->Build());
  }
  // The loop on its own grid, drawn in a frame of one world unit per cell; the ship hovers over the
  // disc's top, nose down.
  struct Stage {
    explicit Stage(K kind, std::int32_t star = 1, std::int32_t evo1 = 0, std::int32_t evo2 = 0)
        : loop(Weapon(kind), star, evo1, evo2), grid(loop.TakeGrid()), frame(grid.get(), 36) {
      ship.SetState({0, 30.5f - 36 + 1.6f}, {0, -1});
    }
    void Run(float seconds, float dt = 1.0f / 60) {
      for (float t = 0; t < seconds; t += dt) loop.Step(dt, ship, frame);
    }
    ExoticPreviewLoop loop;
    std::unique_ptr<run::MiningGrid> grid;
    run::PlanetFrame frame;
    run::PlayerShip ship;
  };
};

TEST_F(ExoticScreensTest, TheSharedTextsFollowTheirFormats) {
  struct Key { K kind; std::int32_t tier, option; const char* key; };
  for (const auto [kind, tier, option, key] :
       {Key{K::GravityClaw, 0, 1, "Content.Exotic.GravityClaw.Evo1A"}, Key{K::SolarScythe, 1, 2, "Content.Exotic.SolarScythe.Evo2B"},
        Key{K::IonCage, 1, 0, "Content.Exotic.IonCage.Evo2A"}})
    EXPECT_EQ(ExoticUi::EvolutionKey(kind, tier, option), key);
  struct Number { double value; const char* damage; const char* multiplier; };
  for (const auto [value, damage, multiplier] :
       {Number{1.5, "x1.50", "x1.5"}, Number{2, "x2.00", "x2"}, Number{168, "x168.00", "x168"}, Number{2.96, "x2.96", "x3"}}) {
    EXPECT_EQ(ExoticUi::DamageMultiplier(value), damage);
    EXPECT_EQ(ExoticUi::Multiplier(value), multiplier);
  }
  // Every option of every exotic weapon has its name and description in the English table.
  for (K kind : ExoticSystem::WeaponOrder)
    for (std::int32_t tier : {0, 1})
      for (std::int32_t option : {1, 2}) {
        EXPECT_TRUE(Loc::Has(ExoticUi::EvolutionKey(kind, tier, option) + ".Name")) << ExoticUi::EvolutionKey(kind, tier, option);
        EXPECT_TRUE(Loc::Has(ExoticUi::EvolutionKey(kind, tier, option) + ".Desc")) << ExoticUi::EvolutionKey(kind, tier, option);
      }
}

// A star's preview shows the evolutions chosen up to it; an evolution star still to choose shows
// its two options, the second tier keeping the first's choice.
TEST_F(ExoticScreensTest, EachStarPreviewsItsBuildOrItsTwoOptions) {
  Open();
  PlayerData::AddExoticShards(K::PrismLattice, 450000, false);  // five stars
  const std::int32_t first = ExoticSystem::EvolutionStar(0), second = ExoticSystem::EvolutionStar(1);
  auto a = ExoticUi::PreviewFor(K::PrismLattice, first);
  EXPECT_TRUE(a.split);
  EXPECT_EQ(a.tier, 0);
  EXPECT_EQ((std::array{a.left1, a.left2, a.right1, a.right2}), (std::array{1, 0, 2, 0}));
  ASSERT_TRUE(ExoticSystem::ChooseEvolution(K::PrismLattice, 0, 2));
  auto b = ExoticUi::PreviewFor(K::PrismLattice, first);
  EXPECT_FALSE(b.split);
  EXPECT_EQ(b.evo1, 2);
  EXPECT_NE(a.key, b.key);
  EXPECT_EQ(ExoticUi::PreviewFor(K::PrismLattice, 1).evo1, 0);  // below the evolution star
  auto c = ExoticUi::PreviewFor(K::PrismLattice, second);
  EXPECT_TRUE(c.split);
  EXPECT_EQ((std::array{c.left1, c.left2, c.right1, c.right2}), (std::array{2, 1, 2, 2}));
  EXPECT_EQ(ExoticUi::PreviewFor(K::PrismLattice, second).key, c.key);  // the same preview again
}

TEST_F(ExoticScreensTest, TheRegrownPlanetIsTheSameDiscThatOneHitBreaks) {
  Stage s(K::PrismLattice);
  int inside = 0;
  for (int y = 0; y < 72; ++y)
    for (int x = 0; x < 72; ++x) {
      const bool disc = (x - 36) * (x - 36) + (y - 36) * (y - 36) <= 930;
      inside += disc;
      EXPECT_EQ(s.grid->IsSolid(x, y), disc) << x << "," << y;
      if (disc) {
        EXPECT_EQ(s.grid->KindAt(s.grid->Index(x, y)), BlockKind::Normal);
        EXPECT_LE(s.grid->MaxHp(s.grid->Index(x, y)), std::max(1.0, s.loop.Weapon().Damage()));
      }
    }
  EXPECT_EQ(s.grid->SolidCount(), inside);
  EXPECT_TRUE(s.grid->Detached);
  EXPECT_TRUE(s.loop.Weapon().Muted);
}

// The loop fades in, waits, fires a shot with a fixed seed (the game's random sequence goes on as
// if nothing happened), lets it play, fades out over the regrown planet and starts again.
TEST_F(ExoticScreensTest, TheLoopCyclesThroughItsPhasesAndKeepsTheGamesRandomSequence) {
  Stage s(K::IonCage, 5, 1, 2);
  EXPECT_EQ(s.loop.phase(), Phase::FadeIn);
  EXPECT_FLOAT_EQ(s.loop.Fade(), 1);
  std::vector<Phase> seen{s.loop.phase()};
  bool checked = false;
  for (float t = 0; t < 12; t += 1.0f / 60) {
    if (s.loop.phase() == Phase::Firing && !checked) {
      // The firing frame draws from its own fixed seed and puts the game's sequence back.
      checked = true;
      EngineRandom::InitState(7);
      const float next = EngineRandom::Value();
      EngineRandom::InitState(7);
      s.loop.Step(1.0f / 60, s.ship, s.frame);
      EXPECT_EQ(s.loop.phase(), Phase::Live);
      EXPECT_FLOAT_EQ(EngineRandom::Value(), next);
    } else {
      s.loop.Step(1.0f / 60, s.ship, s.frame);
    }
    if (s.loop.phase() != seen.back()) seen.push_back(s.loop.phase());
    if (seen.size() >= 8) break;
  }
  EXPECT_TRUE(checked);
  ASSERT_GE(seen.size(), 7u);
  const std::vector<Phase> want{Phase::FadeIn, Phase::Calm, Phase::Firing, Phase::Live, Phase::Aftermath, Phase::FadeOut,
                                Phase::FadeIn};
  EXPECT_EQ(std::vector<Phase>(seen.begin(), seen.begin() + 7), want);
  EXPECT_TRUE(s.loop.HasAim());
  // The planet came back whole after the shot.
  EXPECT_EQ(s.grid->SolidCount(), [&] {
    int n = 0;
    for (int y = 0; y < 72; ++y)
      for (int x = 0; x < 72; ++x) n += (x - 36) * (x - 36) + (y - 36) * (y - 36) <= 930;
    return n;
  }());
}

// A paired stage waits in its aftermath for a partner whose shot runs longer, and cuts alone once
// it has waited its longest.
TEST_F(ExoticScreensTest, PairedStagesCutTogether) {
  Stage quick(K::PrismLattice), slow(K::PhotonCascade, 5, 2, 2);
  ExoticPreviewLoop::Pair(&quick.loop, &slow.loop);
  float quick_cut = -1, slow_cut = -1;
  for (float t = 0; t < 20 && (quick_cut < 0 || slow_cut < 0); t += 1.0f / 60) {
    quick.loop.Step(1.0f / 60, quick.ship, quick.frame);
    slow.loop.Step(1.0f / 60, slow.ship, slow.frame);
    if (quick_cut < 0 && quick.loop.phase() == Phase::FadeOut) quick_cut = t;
    if (slow_cut < 0 && slow.loop.phase() == Phase::FadeOut) slow_cut = t;
  }
  ASSERT_GE(quick_cut, 0);
  ASSERT_GE(slow_cut, 0);
  EXPECT_NEAR(quick_cut, slow_cut, 2.0f / 60);
  // Unpaired, the same quick stage cuts on its own time.
  Stage alone(K::PrismLattice);
  float alone_cut = -1;
  for (float t = 0; t < 20 && alone_cut < 0; t += 1.0f / 60) {
    alone.loop.Step(1.0f / 60, alone.ship, alone.frame);
    if (alone.loop.phase() == Phase::FadeOut) alone_cut = t;
  }
  EXPECT_LE(alone_cut, quick_cut);
}

}  // namespace
}  // namespace orv::test
