// The laser's and drill lance's view: each shot the logic times is drawn once by a reused beam.
#include "engine/core/engine.h"
#include "game/weapons/fx/line_weapon_fx.h"
#include "game/weapons/fx/runtime_fx.h"
#include "tests/game/weapons/weapons_fixture.h"

namespace orv::test {
namespace {

using weapons::AttackOrigin;
using weapons::BasicLineAttack;
using weapons::DrillLanceAttack;
using weapons::LineWeaponFx;
using weapons::RuntimeFx;

class LineWeaponFxTest : public WeaponsTest {
 protected:
  void SetUp() override {
    WeaponsTest::SetUp();
    Engine::Reset();
    RuntimeFx::ResetToDefaults();
    RuntimeFx::SetClock([this] { return now; });
    view = GameObject::Create("Ship");
    fx = view->AddComponent<LineWeaponFx>();
  }
  void TearDown() override {
    Engine::Reset();
    RuntimeFx::ResetToDefaults();
    WeaponsTest::TearDown();
  }
  AttackOrigin At(Vec2 cell, Vec2 dir) const {
    return {{cell.x - frame.WorldRadius(), cell.y - frame.WorldRadius()}, dir, 1000};
  }
  // One ship frame for a weapon: its shot (when asked) and its visuals, then the view's pass.
  void Frame(weapons::Attack& w, const AttackOrigin* shot, float dt = 1.0f / 60) {
    if (shot) w.Fire(*shot, 0, ship, frame, nullptr);
    w.TickVisuals(dt);
    fx->Sync();
    now += dt;
  }

  float now = 3;
  GameObject* view = nullptr;
  LineWeaponFx* fx = nullptr;
};

TEST_F(LineWeaponFxTest, LaserShotIsDrawnFromTheMuzzleToTheLastHitCell) {
  MakeGrid(10, {{5, 4, 1e9}, {6, 4, 1e9}});
  auto laser = std::make_shared<BasicLineAttack>();
  ASSERT_TRUE(fx->Add(laser));
  EXPECT_FALSE(fx->Add(laser));
  const AttackOrigin shot = At({2.5f, 4.5f}, {1, 0});
  Frame(*laser, &shot);
  const auto& beams = fx->BeamsOf(laser.get());
  ASSERT_EQ(beams.size(), 1u);
  LineRenderer* line = beams[0]->Line();
  EXPECT_EQ(line->gameObject()->name(), "BasicAttackBeam0");
  EXPECT_EQ(line->transform()->parent(), view->transform());
  ASSERT_TRUE(line->enabled());
  const Vec2 hit = frame.CellCenterToWorld(5, 4);
  EXPECT_FLOAT_EQ(line->GetPosition(0).x, shot.Position.x);
  EXPECT_FLOAT_EQ(line->GetPosition(1).x, hit.x);
  EXPECT_FLOAT_EQ(line->GetPosition(1).y, hit.y);
  EXPECT_FLOAT_EQ(line->style.colorGradient.Evaluate(0).g, 0.95f);
  const float shown_at = beams[0]->HideTime() - laser->Tuning.Beam.Duration;

  // Frames without a shot leave the beam to fade out over its own window.
  while (now < shown_at + 0.079f) Frame(*laser, nullptr);
  EXPECT_TRUE(line->enabled());
  Frame(*laser, nullptr);
  Frame(*laser, nullptr);
  EXPECT_FALSE(line->enabled());

  // The next shot from the same place reuses the same beam.
  Frame(*laser, &shot);
  EXPECT_TRUE(line->enabled());
  EXPECT_EQ(fx->BeamsOf(laser.get()).size(), 1u);
  EXPECT_GT(beams[0]->HideTime(), shown_at + 0.1f);
}

TEST_F(LineWeaponFxTest, EveryShotRestartsTheBeamEvenFromTheSameSpot) {
  MakeGrid(10, {{5, 4, 1e9}});
  auto laser = std::make_shared<BasicLineAttack>();
  fx->Add(laser);
  const AttackOrigin shot = At({2.5f, 4.5f}, {1, 0});
  // A weapon firing faster than its beam lasts: each frame's shot punches the beam again.
  for (int i = 0; i < 4; ++i) {
    Frame(*laser, &shot);
    const auto& beam = *fx->BeamsOf(laser.get())[0];
    EXPECT_NEAR(beam.HideTime(), now - 1.0f / 60 + laser->Tuning.Beam.Duration, 1e-4f) << "shot " << i;
  }
  // A frame longer than the beam (a raised time scale) still shows its shot.
  now += 1;
  Frame(*laser, &shot, 0.2f);
  EXPECT_TRUE(fx->BeamsOf(laser.get())[0]->Visible());
  // A shot that hits nothing draws nothing new.
  grid = GridWith(10, {});
  frame = run::PlanetFrame(grid.get(), 5);
  const float hide = fx->BeamsOf(laser.get())[0]->HideTime();
  Frame(*laser, &shot);
  EXPECT_EQ(fx->BeamsOf(laser.get())[0]->HideTime(), hide);
}

TEST_F(LineWeaponFxTest, DrillLanceIntoEmptySpaceDrawsItsFullReach) {
  MakeGrid(10, {});
  auto lance = std::make_shared<DrillLanceAttack>();
  lance->PierceCount = 6;
  ASSERT_TRUE(fx->Add(lance));
  const AttackOrigin shot = At({2.5f, 4.5f}, {0, 1});
  Frame(*lance, &shot);
  const auto& beams = fx->BeamsOf(lance.get());
  ASSERT_EQ(beams.size(), 1u);
  LineRenderer* line = beams[0]->Line();
  EXPECT_EQ(line->gameObject()->name(), "DrillLanceBeam0");
  ASSERT_TRUE(line->enabled());
  EXPECT_NEAR(line->GetPosition(1).y - line->GetPosition(0).y, 6 * frame.CellSize(), 1e-4f);
  EXPECT_FLOAT_EQ(beams[0]->BaseWidth(), 3 * 0.1f);
  EXPECT_FLOAT_EQ(line->style.colorGradient.Evaluate(0).g, 0.55f);
}

TEST_F(LineWeaponFxTest, ShotsBeforeTheViewAreNotReplayedAndAGoneWeaponTakesItsBeams) {
  MakeGrid(10, {{5, 4, 1e9}});
  auto laser = std::make_shared<BasicLineAttack>();
  const AttackOrigin shot = At({2.5f, 4.5f}, {1, 0});
  laser->Fire(shot, 0, ship, frame, nullptr);
  ASSERT_TRUE(fx->Add(laser));
  fx->Sync();
  EXPECT_TRUE(fx->BeamsOf(laser.get()).empty());
  Frame(*laser, &shot);
  ASSERT_EQ(fx->BeamsOf(laser.get()).size(), 1u);
  Ref<LineRenderer> line = fx->BeamsOf(laser.get())[0]->Line();

  laser.reset();  // the run was rebuilt
  FixedStepDriver driver(1.0 / 60);
  driver.RunFrames(1);  // LateUpdate drops the weapon; its line goes at the end of the frame
  EXPECT_EQ(fx->WeaponCount(), 0);
  EXPECT_FALSE(line);
}

TEST_F(LineWeaponFxTest, TheShipViewGoingTakesTheBeamsAndLeavesTheWeaponFiring) {
  MakeGrid(10, {{5, 4, 1e9}});
  auto laser = std::make_shared<BasicLineAttack>();
  fx->Add(laser);
  const AttackOrigin shot = At({2.5f, 4.5f}, {1, 0});
  Frame(*laser, &shot);
  Ref<LineRenderer> line = fx->BeamsOf(laser.get())[0]->Line();
  ASSERT_TRUE(line);
  Destroy(view);
  FixedStepDriver driver(1.0 / 60);
  driver.RunFrames(1);
  EXPECT_FALSE(line);
  laser->Fire(shot, 0, ship, frame, nullptr);
  laser->TickVisuals(1.0f / 60);
  EXPECT_EQ(laser->Beams()[0].Shot, 2u);
}

}  // namespace
}  // namespace orv::test
