// The ship's trail strength over the travel intensity, and the dust's range and hand-over.
#include "fx_run_fixture.h"
#include "game/run/fx/block_break_fx.h"
#include "game/run/fx/ship_trail_fx.h"

namespace orv::test {
namespace {

using run::AmbientDustFx;
using run::ShipTrailFx;

// Drives the trail and the dust by hand, calling LateUpdate and Step with chosen intensities and
// times. A hand-over parks an effect's visuals in static state, where the next instance's Init
// adopts them. TearDown empties both slots first, or one test's leftovers could be adopted in the
// next.
class ShipTrailTest : public FxRunTest {
 protected:
  void TearDown() override {
    ShipTrailFx::DropParked();
    AmbientDustFx::DropParked();
    FxRunTest::TearDown();
  }
};

TEST_F(ShipTrailTest, IntensityShapesWidthAlphaLifetimeAndEmission) {
  Transform* ship = GameObject::Create("ship")->transform();
  auto* trail = ship->gameObject()->AddComponent<ShipTrailFx>();
  float intensity = 0;
  // The lambda reads the local by reference, so each LateUpdate sees the intensity set just before
  // it.
  trail->Init(ship, [&] { return intensity; }, {0, -0.5f, 0}, nullptr);
  // The factor 0.104 is 3t² - 2t³ at t = 0.2 (0.12 - 0.016). At t = 0.03 that curve still gives a
  // width near 0.0017, which the table writes as 0, hence the wider tolerance there. Alpha
  // differs: 0.0405 and 0.27 are 0.9 * 1.5t, but t = 1 stops at 0.9.
  struct Case {
    float t;
    bool emits;
    float glow_width;
    float head_alpha;  // of the core, whose colour keeps the configured alpha 0.9
    float life;
  } cases[] = {{0.03f, false, 0.0f, 0.0405f, 0.48f},
               {0.2f, true, 0.104f * 0.3f * 2.1f, 0.27f, (0.8f + 0.5f * 0.104f) * 0.6f},
               {1.0f, true, 0.63f, 0.9f, 0.78f}};
  for (const Case& c : cases) {
    intensity = c.t;
    trail->LateUpdate();
    EXPECT_EQ(trail->Glow()->emitting, c.emits) << c.t;
    EXPECT_NEAR(trail->Glow()->style.widthMultiplier, c.glow_width, c.t < 0.05f ? 0.01f : 1e-4f) << c.t;
    EXPECT_NEAR(trail->Core()->style.widthMultiplier, c.glow_width / 3.0f, 0.01f) << c.t;
    EXPECT_NEAR(trail->Core()->style.colorGradient.Evaluate(0).a, c.head_alpha, 1e-3f) << c.t;
    EXPECT_NEAR(trail->Glow()->time, c.life, 1e-3f) << c.t;
  }
}

TEST_F(ShipTrailTest, AHandOverMovesTheTrailAndTheNextShipAdoptsIt) {
  Transform* ship = GameObject::Create("ship")->transform();
  auto* trail = ship->gameObject()->AddComponent<ShipTrailFx>();
  trail->Init(ship, [] { return 1.0f; }, {}, nullptr);
  // Fetched before the hand-over, because the old component's Glow() is null afterwards while the
  // renderer lives on.
  TrailRenderer* glow = trail->Glow();
  const Vec3 pts[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  glow->SetPositions(pts);
  trail->HandOverShifted({-10, 5, 0});
  EXPECT_TRUE(ShipTrailFx::HasParked());
  EXPECT_EQ(trail->Glow(), nullptr);
  EXPECT_FLOAT_EQ(glow->GetPosition(2).x, -8.0f);
  EXPECT_FLOAT_EQ(glow->GetPosition(2).y, 5.0f);
  Transform* next = GameObject::Create("next ship")->transform();
  auto* again = next->gameObject()->AddComponent<ShipTrailFx>();
  again->Init(next, nullptr, {}, nullptr);
  EXPECT_EQ(again->Glow(), glow);
  EXPECT_EQ(glow->transform()->parent(), next);
  EXPECT_FALSE(ShipTrailFx::HasParked());
}

TEST_F(ShipTrailTest, DustFollowsTheShipOutOfRangeAndContinuesAcrossAHandOver) {
  auto templ = std::make_shared<ParticleSimulation>();
  templ->main.startLifetime = 2.0f;
  templ->emission.rateOverTime = 5.f;
  Transform* ship = GameObject::Create("ship")->transform();
  auto* dust = GameObject::Create("planet")->AddComponent<AmbientDustFx>();
  dust->Init(ship, templ, 0.5f);
  EXPECT_FLOAT_EQ(dust->RangeSq(), 1.0f);  // a range below 1 counts as 1
  dust->Init(ship, templ, 10);
  EXPECT_FLOAT_EQ(dust->LingerSeconds(), 2.25f);
  dust->Step(now);
  ParticleSystem* first = dust->Current();
  ASSERT_NE(first, nullptr);
  ship->setPosition({10.5f, 0, 0});
  dust->Step(now);
  ParticleSystem* second = dust->Current();
  EXPECT_NE(second, first);
  EXPECT_FALSE(first->IsEmitting());
  EXPECT_FLOAT_EQ(dust->PlacedAt().x, 10.5f);
  // The retired system is only reused once its particles had time to fade.
  ship->setPosition({21, 0, 0});
  // The first system retired at now, so 1.0 s is short of the 2.25 s linger. At 2.3 s it is free
  // again, while the second, retired at 1.0 s, has had 1.3 s.
  dust->Step(now + 1.0f);
  EXPECT_NE(dust->Current(), first);
  ship->setPosition({32, 0, 0});
  dust->Step(now + 2.3f);
  EXPECT_EQ(dust->Current(), first);

  // The last placement, x = 32, shifts to 2, where the ship is put next. Unshifted it would be 30
  // away, beyond the range of 10, and the Step below would place another system.
  dust->HandOverShifted({-30, 0, 0});
  EXPECT_EQ(dust->Current(), nullptr);
  auto* next = GameObject::Create("next planet")->AddComponent<AmbientDustFx>();
  ship->setPosition({2, 0, 0});
  next->Init(ship, templ, 10);
  EXPECT_EQ(next->Current(), first);
  EXPECT_FLOAT_EQ(next->PlacedAt().x, 2.0f);
  next->Step(now + 2.4f);
  EXPECT_EQ(next->Current(), first);  // within range of its shifted placement: no new system
}

}  // namespace
}  // namespace orv::test
