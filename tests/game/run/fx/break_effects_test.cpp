// Block break effects: bursts, energy held for the motes and every way it is credited.
#include "fx_run_fixture.h"
#include "game/run/fx/block_break_fx.h"
#include "game/run/reward_router.h"
#include "game/state/economy.h"

namespace orv::test {
namespace {

using run::BlockBreakFx;
using run::RunFxConfig;

class BreakFxTest : public FxRunTest {
 protected:
  void SetUp() override {
    FxRunTest::SetUp();
    grid = Filled(10, {{1, 1, BlockKind::Energy}, {2, 1, BlockKind::Energy}, {5, 5, BlockKind::Gold}});
    frame = run::PlanetFrame(grid.get(), 5.0f);  // cell size 1, centred at the origin
    ship = GameObject::Create("ship")->transform();
    ship->setPosition({0, 0, 0});
    energy = std::make_unique<EnergyEconomy>();
    start = energy->Energy();
  }
  void TearDown() override {
    BlockBreakFx::BlockParticlesSetting = nullptr;
    BlockBreakFx::PlayBlockBreak = nullptr;
    FxRunTest::TearDown();
  }

  // Effects and a router wired as the run build wires them.
  BlockBreakFx* Build(const RunFxConfig* config, Transform* with_ship) {
    auto* fx = Make<BlockBreakFx>("planet");
    fx->Init(&frame, config, with_ship);
    router = std::make_unique<run::RewardRouter>(
        grid.get(), nullptr, energy.get(), 10, 1, [fx](int x, int y, std::int64_t n) { return fx->TryDeferEnergy(x, y, n); });
    fx->SetRewardRouter(router.get());
    return fx;
  }
  std::int64_t Gained() const { return energy->Energy() - start; }

  // A break template whose bursts total 12 particles, slow enough to stay where they are.
  static RunFxConfig TemplateConfig(float lifetime = 3.0f) {
    auto t = std::make_shared<ParticleSimulation>();
    t->main.startLifetime = lifetime;
    t->main.startSpeed = 0.f;
    t->main.startSize = 0.2f;
    t->emission.bursts = {ParticleBurst{0, 7.f}, ParticleBurst{0, 5.f}};
    RunFxConfig c;
    c.BreakParticlePrefab = t;
    return c;
  }

  std::unique_ptr<run::MiningGrid> grid;
  run::PlanetFrame frame;
  Transform* ship = nullptr;
  std::unique_ptr<EnergyEconomy> energy;
  std::unique_ptr<run::RewardRouter> router;
  std::int64_t start = 0;
};

TEST_F(BreakFxTest, HeldEnergyIsCreditedAtTeardownIntoTheEconomyOfThatMoment) {
  BlockBreakFx* fx = Build(nullptr, ship);
  grid->StampPoint(1, 1, 5);
  grid->StampPoint(2, 1, 5);
  EXPECT_EQ(fx->PendingEnergy(), 2);
  EXPECT_EQ(Gained(), 0);
  fx->Teardown();
  EXPECT_EQ(fx->PendingEnergy(), 0);
  EXPECT_EQ(Gained(), 2);
  // The run then drops its economy and the planet object goes at the end of the frame: the
  // destroy finds nothing left to credit and no economy to reach.
  router.reset();
  energy.reset();
  DestroyImmediate(fx->gameObject());
  EnergyEconomy after;
  EXPECT_EQ(after.Energy() - start, 2);
}

// The router pays what it holds when it detaches first; the effects then forget it, so motes
// that arrive later and the effects' own teardown pay nothing twice.
TEST_F(BreakFxTest, ARouterDetachedFirstPaysOnceAndTheEffectsForgetIt) {
  const RunFxConfig config = TemplateConfig();
  BlockBreakFx* fx = Build(&config, ship);
  Transform* bar = GameObject::Create("bar")->transform();
  bar->setPosition(Vec3{frame.CellCenterToWorld(1, 1).x, frame.CellCenterToWorld(1, 1).y, 0});
  fx->EnergyWorldTargetOverride = bar;
  grid->StampPoint(1, 1, 5);
  grid->StampPoint(2, 1, 5);
  EXPECT_EQ(fx->PendingEnergy(), 2);
  router->Detach();
  EXPECT_EQ(Gained(), 2);
  EXPECT_EQ(fx->PendingEnergy(), 0);
  for (int i = 0; i < 20; ++i) {
    fx->EnergyEmitter()->Advance(0.05f);
    fx->Step(0.05f);
  }
  router.reset();
  fx->Teardown();
  DestroyImmediate(fx->gameObject());
  EXPECT_EQ(Gained(), 2);
}

TEST_F(BreakFxTest, EnergyIsPaidAtOnceWhenTheMotesCannotCarryIt) {
  struct Case {
    const char* what;
    bool ship;
    bool particles;
    bool collect;
  } cases[] = {{"no ship", false, true, true}, {"particles off", true, false, true}, {"collect off", true, true, false}};
  for (const Case& c : cases) {
    router.reset();
    Engine::Reset();
    grid = Filled(10, {{1, 1, BlockKind::Energy}});
    frame = run::PlanetFrame(grid.get(), 5.0f);
    ship = GameObject::Create("ship")->transform();
    BlockBreakFx::BlockParticlesSetting = [&] { return c.particles; };
    RunFxConfig config;
    config.EnableCollectMotes = c.collect;
    const std::int64_t before = Gained();
    BlockBreakFx* fx = Build(&config, c.ship ? ship : nullptr);
    grid->StampPoint(1, 1, 5);
    EXPECT_EQ(fx->PendingEnergy(), 0) << c.what;
    EXPECT_EQ(Gained() - before, 1) << c.what;
    if (!c.particles) {
      EXPECT_EQ(fx->LiveParticles(), 0) << c.what;
    }
  }
}

TEST_F(BreakFxTest, EachArrivingMoteCreditsOneHeldUnitAndTheRestNothing) {
  const RunFxConfig config = TemplateConfig();
  BlockBreakFx* fx = Build(&config, ship);
  EXPECT_EQ(fx->BreakBurstCount(), 12);
  Transform* bar = GameObject::Create("bar")->transform();
  bar->setPosition(Vec3{frame.CellCenterToWorld(1, 1).x, frame.CellCenterToWorld(1, 1).y, 0});
  fx->EnergyWorldTargetOverride = bar;
  int notices = 0;
  fx->EnergyArrivedOverride = [&] { ++notices; };
  grid->StampPoint(1, 1, 5);
  grid->StampPoint(2, 1, 5);
  EXPECT_EQ(fx->PendingEnergy(), 2);
  ASSERT_EQ(fx->EnergyEmitter()->ParticleCount(), 40);  // (12 + 8) per energy block
  fx->EnergyEmitter()->Advance(0.1f);
  fx->Step(0.1f);  // inside the collect delay: nothing moves yet
  EXPECT_EQ(notices, 0);
  fx->EnergyEmitter()->Advance(0.4f);
  fx->Step(0.05f);
  EXPECT_GT(notices, 2);  // the target sits on the first block: its motes arrive together
  EXPECT_EQ(fx->PendingEnergy(), 0);
  EXPECT_EQ(Gained(), 2);
  for (int i = 0; i < 60; ++i) {
    fx->EnergyEmitter()->Advance(0.05f);
    fx->Step(0.05f);
  }
  EXPECT_EQ(Gained(), 2);
}

TEST_F(BreakFxTest, MotesThatExpireOnTheWayLeaveTheirEnergyCreditedInTheFirstEmptyFrame) {
  const RunFxConfig config = TemplateConfig(0.2f);
  BlockBreakFx* fx = Build(&config, ship);
  Transform* bar = GameObject::Create("bar")->transform();
  bar->setPosition({500, 500, 0});
  fx->EnergyWorldTargetOverride = bar;
  grid->StampPoint(1, 1, 5);
  EXPECT_EQ(fx->PendingEnergy(), 1);
  fx->Step(0.1f);
  EXPECT_EQ(Gained(), 0);
  fx->EnergyEmitter()->Advance(0.6f);  // 0.2 s x 2.6 lifetime: every mote is gone
  ASSERT_EQ(fx->EnergyEmitter()->ParticleCount(), 0);
  fx->Step(0.016f);
  EXPECT_EQ(fx->PendingEnergy(), 0);
  EXPECT_EQ(Gained(), 1);
}

TEST_F(BreakFxTest, SwitchingParticlesOffClearsBurstsAndCreditsHeldEnergyAtOnce) {
  std::vector<BlockKind> sounds;
  BlockBreakFx::PlayBlockBreak = [&](BlockKind k) { sounds.push_back(k); };
  BlockBreakFx* fx = Build(nullptr, ship);
  grid->StampPoint(1, 1, 5);
  grid->StampPoint(5, 5, 5);
  EXPECT_EQ(fx->PendingEnergy(), 1);
  EXPECT_EQ(fx->LiveParticles(), 2 * (4 + 1));  // per-kind sparks and a pop spark per break
  fx->SetParticlesEnabled(false);
  EXPECT_EQ(fx->LiveParticles(), 0);
  EXPECT_EQ(fx->PendingEnergy(), 0);
  EXPECT_EQ(Gained(), 1);
  grid->StampPoint(2, 1, 5);  // still heard, not shown, paid at once
  EXPECT_EQ(fx->LiveParticles(), 0);
  EXPECT_EQ(Gained(), 2);
  EXPECT_EQ(sounds, (std::vector<BlockKind>{BlockKind::Energy, BlockKind::Gold, BlockKind::Energy}));
}

TEST_F(BreakFxTest, DetonationBurstsFromTheTemplateOrTheFallbackSparks) {
  BlockBreakFx* plain = Build(nullptr, ship);
  plain->EmitDetonation(4, 4);
  EXPECT_EQ(plain->LiveParticles(), 16);
  Engine::Reset();
  const RunFxConfig config = TemplateConfig();
  BlockBreakFx* templated = Build(&config, ship);
  templated->EmitDetonation(4, 4);
  EXPECT_EQ(templated->LiveParticles(), 12);
}

TEST(AuthoredBurstCount, SumsRoundedBurstsAndFallsBackToTwelve) {
  ParticleSimulation t;
  EXPECT_EQ(run::AuthoredBurstCount(t), 12);
  t.emission.bursts = {ParticleBurst{0, 2.5f}, ParticleBurst{0, 3.5f}, ParticleBurst{0, -4.f}};
  EXPECT_EQ(run::AuthoredBurstCount(t), 6);
  t.emission.bursts = {ParticleBurst{0, 0.4f}};
  EXPECT_EQ(run::AuthoredBurstCount(t), 12);
}

}  // namespace
}  // namespace orv::test
