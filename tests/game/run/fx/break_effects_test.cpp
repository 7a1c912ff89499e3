// Block break effects: bursts, energy held for the motes and every way it is credited.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "fx_run_fixture.h"
#include "game/run/fx/block_break_fx.h"
#include "game/mining/reward_router.h"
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

// Every float of two particles has the same bits; a NaN only needs to be NaN in both (its sign
// and payload follow the operand order the compiler picks for a sum or a product).
bool SameBits(const Particle& a, const Particle& b) {
  static_assert(sizeof(Particle) == 16 * sizeof(float));
  float fa[16], fb[16];
  std::memcpy(fa, &a, sizeof fa);
  std::memcpy(fb, &b, sizeof fb);
  for (int i = 0; i < 15; ++i)
    if (std::memcmp(&fa[i], &fb[i], sizeof(float)) != 0 && !(std::isnan(fa[i]) && std::isnan(fb[i]))) return false;
  return a.randomSeed == b.randomSeed;
}

// The loot pass that steers four or eight particles at a time leaves every particle on the bits
// the one-by-one pass gives: over runs of every length around the groups of four and eight (the
// odd ones falling in either), with particles that wait, arrive, fly far or close, near the
// lifetime floor, and the odd ones (at the target, NaN, signed zeros, no lifetime left).
TEST(SteerMotes, FourAtATimeEndsOnTheBitsOfOneByOne) {
  std::mt19937 rng(7);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  run::MoteSteer s;
  s.Target = {1.5f, -2.25f, 0};
  s.Dt = 1.0f / 60;
  // A radius the odd particle below can stand on exactly.
  s.ArriveRadius = 0.5f;
  auto particle = [&] {
    Particle q;
    const float r = uniform(0, 1) < 0.1f ? uniform(0, 0.5f) : uniform(0.5f, 12);
    const float a = uniform(0, 6.2831853f);
    q.position = {s.Target.x + r * std::cos(a), s.Target.y + r * std::sin(a), uniform(-1, 1)};
    q.velocity = {uniform(-2, 2), uniform(-2, 2), uniform(-2, 2)};
    q.startLifetime = uniform(0.45f, 1.2f);
    q.remainingLifetime = uniform(-0.05f, q.startLifetime);
    q.randomSeed = static_cast<std::uint32_t>(rng());
    return q;
  };
  std::vector<Particle> odd(7);
  for (Particle& q : odd) {
    q = particle();
    q.remainingLifetime = 0.01f;  // past every delay
  }
  odd[0].position = s.Target;
  odd[1].position.x = std::numeric_limits<float>::quiet_NaN();
  odd[2].position = {-0.0f, -0.0f, -0.0f};
  odd[2].velocity = {-0.0f, 0.0f, -0.0f};
  odd[3].remainingLifetime = 0;
  odd[4].remainingLifetime = -0.0f;
  odd[5].position = {s.Target.x + 0.5f, s.Target.y, 0};  // on the arrive radius
  odd[6].remainingLifetime = std::numeric_limits<float>::quiet_NaN();
  int waited = 0, arrived = 0, moved = 0;
  for (const std::size_t n : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 12u, 15u, 16u, 17u, 64u, 203u}) {
    for (const bool with_odd : {false, true}) {
      std::vector<Particle> a;
      for (std::size_t i = 0; i < n; ++i) a.push_back(particle());
      if (with_odd) a.insert(a.begin() + static_cast<std::ptrdiff_t>(n / 2), odd.begin(), odd.end());
      std::vector<Particle> b = a;
      const std::vector<Particle> before = a;
      const int got = run::SteerMotes(a, s);
      EXPECT_EQ(got, run::SteerMotesOneByOne(b, s)) << n;
      for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_TRUE(SameBits(a[i], b[i])) << "particle " << i << " of " << a.size();
        if (a[i].remainingLifetime == 0 && before[i].remainingLifetime != 0) ++arrived;
        else if (std::memcmp(&a[i], &before[i], sizeof(Particle)) == 0) ++waited;
        else ++moved;
      }
    }
  }
  // The runs reached every branch of the pass.
  EXPECT_GT(waited, 20);
  EXPECT_GT(arrived, 20);
  EXPECT_GT(moved, 200);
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
