// The view of the area and multi-target kinds: it mirrors what each weapon's logic exposes into
// lines, beams and bolts while the effect lives and hides them when it ends.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/random.h"
#include "fx_fixture.h"
#include "game/mining/planet_generator.h"
#include "game/seams/progression_hooks.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/attack_math.h"
#include "game/weapons/fx/area_weapon_fx.h"
#include "game/weapons/fx/supernova_disc_fx.h"
#include "game/weapons/fx/supernova_weapon_fx.h"
#include "game/weapons/supernova_attacks.h"

namespace orv::test {
namespace {

using namespace weapons;

class FxAreaWeaponsTest : public FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    grid = std::make_unique<run::MiningGrid>(30);
    std::vector<double> hp(900, 1e12);
    SubtractiveRandom rng(1);
    grid->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
    frame = run::PlanetFrame(grid.get(), 15);
    host = GameObject::Create("Ship");
    fx = host->AddComponent<AreaWeaponFx>();
  }
  void TearDown() override {
    PrestigeWeaponEffects::CountHandler = nullptr;
    FxTest::TearDown();
  }
  // Runs the weapon's frame and the view's sync, like the ship and LateUpdate do.
  void Frame(Attack& a, float dt, bool fire) {
    ship.AttackSpeed = fire ? 2.0f : 0.0f;
    a.Tick(dt, ship, frame, nullptr);
    a.TickVisuals(dt);
    now += dt;
    fx->Sync();
  }

  std::unique_ptr<run::MiningGrid> grid;
  run::PlanetFrame frame;
  run::PlayerShip ship;
  GameObject* host = nullptr;
  AreaWeaponFx* fx = nullptr;
};

TEST_F(FxAreaWeaponsTest, EveryKindIsDrawnWhileItsEffectLivesAndHiddenAfter) {
  AttackLoadoutConfig loadout;
  for (AttackKind kind : {AttackKind::ChainArc, AttackKind::ScatterBurst, AttackKind::TreeLightning, AttackKind::Mortar,
                          AttackKind::ShockwaveNova, AttackKind::RotatingStar, AttackKind::Shuriken}) {
    std::shared_ptr<Attack> a = loadout.Get(kind)->Build();
    ASSERT_TRUE(fx->Add(a)) << static_cast<int>(kind);
    EXPECT_FALSE(fx->Add(a)) << "drawn once";
    ship.SetState({0, -13}, {0, 1});
    int most = 0;
    Frame(*a, 0.02f, true);
    for (int i = 0; i < 20; ++i) {
      Frame(*a, 0.05f, false);
      most = std::max(most, fx->VisibleLines(a.get()));
    }
    EXPECT_GT(most, 0) << Attack::NameOf(kind);
    for (int i = 0; i < 200; ++i) Frame(*a, 0.05f, false);
    EXPECT_EQ(fx->VisibleLines(a.get()), 0) << Attack::NameOf(kind) << " after its effect";
    fx->Remove(a.get());
  }
  EXPECT_EQ(fx->WeaponCount(), 0);
}

// A nova's front and crackle lines take every point the ring's own numbers give, frame after
// frame (the front from a circle worked out once per point count, the crackle from its seeded
// jitter); a mortar's and a shuriken's rings stay circles of their point counts.
TEST_F(FxAreaWeaponsTest, RingLinesTakeThePointsOfTheirRings) {
  AttackLoadoutConfig loadout;
  auto line_at = [&](std::size_t slot) -> const LineRenderer* {
    Transform* t = host->transform()->Find("WeaponLine" + std::to_string(slot));
    return t ? t->gameObject()->GetComponent<LineRenderer>() : nullptr;
  };
  std::shared_ptr<Attack> nova = loadout.Get(AttackKind::ShockwaveNova)->Build();
  ASSERT_TRUE(fx->Add(nova));
  const auto& rings = static_cast<const ShockwaveNovaAttack&>(*nova).Rings();
  ship.SetState({0, -13}, {0, 1});
  int checked = 0;
  for (int f = 0; f < 80; ++f) {
    Frame(*nova, 0.02f, f % 20 == 0);
    std::size_t slot = 0;
    for (const NovaRing& r : rings) {
      if (!r.Live || r.PrevRadiusCells <= 0) continue;
      const LineRenderer* front = line_at(slot++);
      const LineRenderer* crackle = line_at(slot++);
      ASSERT_TRUE(front && crackle);
      ASSERT_EQ(front->PositionCount(), NovaRing::kRingSegments);
      ASSERT_EQ(crackle->PositionCount(), NovaRing::kRingSegments);
      const std::vector<Vec2> jitter = r.CracklePoints();
      for (int k = 0; k < NovaRing::kRingSegments; ++k) {
        const float t = 2 * wmath::kPi * static_cast<float>(k) / static_cast<float>(NovaRing::kRingSegments);
        const Vec2 p = r.CentreWorld + Vec2{wmath::Cos(t), wmath::Sin(t)} * r.RadiusWorld();
        EXPECT_EQ(front->GetPosition(k), (Vec3{p.x, p.y, 0})) << "frame " << f << " point " << k;
        EXPECT_EQ(crackle->GetPosition(k), (Vec3{jitter[static_cast<std::size_t>(k)].x, jitter[static_cast<std::size_t>(k)].y, 0}))
            << "frame " << f << " point " << k;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 10);
  fx->Remove(nova.get());
  for (AttackKind kind : {AttackKind::Mortar, AttackKind::Shuriken}) {
    // A host of its own: the removed weapon's lines go at the end of the frame, under the same names.
    host = GameObject::Create("Ship");
    fx = host->AddComponent<AreaWeaponFx>();
    std::shared_ptr<Attack> a = loadout.Get(kind)->Build();
    ASSERT_TRUE(fx->Add(a));
    int rings_seen = 0;
    for (int f = 0; f < 120; ++f) {
      Frame(*a, 0.02f, f % 30 == 0);
      for (std::size_t slot = 0; const LineRenderer* l = line_at(slot); ++slot) {
        const int n = l->PositionCount();
        if (!l->enabled() || !l->Loop() || (n != MortarShell::kRingSegments && n != 14)) continue;
        Vec3 c{};
        for (int k = 0; k < n; ++k) c = c + l->GetPosition(k) * (1.0f / static_cast<float>(n));
        const Vec3 d0 = l->GetPosition(0) - c;
        const float radius = std::sqrt(d0.x * d0.x + d0.y * d0.y);
        for (int k = 0; k < n; ++k) {
          const float t = 2 * wmath::kPi * static_cast<float>(k) / static_cast<float>(n);
          const Vec3 d = l->GetPosition(k) - c;
          EXPECT_NEAR(d.x, radius * std::cos(t), 1e-3f * (1 + radius)) << Attack::NameOf(kind) << " point " << k;
          EXPECT_NEAR(d.y, radius * std::sin(t), 1e-3f * (1 + radius)) << Attack::NameOf(kind) << " point " << k;
        }
        ++rings_seen;
      }
    }
    EXPECT_GT(rings_seen, 0) << Attack::NameOf(kind);
    fx->Remove(a.get());
  }
}

// A bolt or pellet that went out is skipped until a shot shows it again: shown again it fades
// and goes out as the first time did.
TEST_F(FxAreaWeaponsTest, BoltsAndPelletsShowAgainAfterTheyWentOut) {
  AttackLoadoutConfig loadout;
  for (AttackKind kind : {AttackKind::ChainArc, AttackKind::ScatterBurst, AttackKind::TreeLightning}) {
    std::shared_ptr<Attack> a = loadout.Get(kind)->Build();
    ASSERT_TRUE(fx->Add(a));
    ship.SetState({0, -13}, {0, 1});
    for (int round = 0; round < 3; ++round) {
      // Firing until the weapon is ready again and its shot shows.
      int frames = 0;
      for (; frames < 200 && fx->VisibleLines(a.get()) == 0; ++frames) Frame(*a, 0.02f, true);
      EXPECT_GT(fx->VisibleLines(a.get()), 0) << Attack::NameOf(kind) << " round " << round;
      for (int i = 0; i < 200; ++i) Frame(*a, 0.05f, false);
      EXPECT_EQ(fx->VisibleLines(a.get()), 0) << Attack::NameOf(kind) << " round " << round << " after its effect";
    }
    fx->Remove(a.get());
  }
}

// A shuriken's curled blades take the points of their curve exactly: the sweep worked out once
// per point gives what the power did each frame.
TEST_F(FxAreaWeaponsTest, ShurikenBladesFollowTheirCurl) {
  AttackLoadoutConfig loadout;
  std::shared_ptr<Attack> a = loadout.Get(AttackKind::Shuriken)->Build();
  ASSERT_TRUE(fx->Add(a));
  const auto& shuriken = static_cast<const ShurikenAttack&>(*a);
  auto line_at = [&](std::size_t slot) -> const LineRenderer* {
    Transform* t = host->transform()->Find("WeaponLine" + std::to_string(slot));
    return t ? t->gameObject()->GetComponent<LineRenderer>() : nullptr;
  };
  ship.SetState({0, -13}, {0, 1});
  const float size = shuriken.Tuning.ShurikenSize, r = size / 2;
  int checked = 0;
  for (int f = 0; f < 120; ++f) {
    Frame(*a, 0.02f, f % 30 == 0);
    std::size_t slot = 0;
    for (const ShurikenBlade& b : shuriken.Blades()) {
      if (!b.InFlight) continue;
      ++slot;  // the hub
      for (int blade = 0; blade < 3; ++blade) {
        struct {
          float radius, base, tip;
        } const kCurls[] = {{0.86f * r, 120.0f * static_cast<float>(blade) + 7, 0.92f},
                            {r, 120.0f * static_cast<float>(blade), 1.0f}};
        for (const auto& c : kCurls) {
          const LineRenderer* sickle = line_at(slot++);
          ASSERT_TRUE(sickle && sickle->enabled());
          ASSERT_EQ(sickle->PositionCount(), 7);
          for (int j = 0; j < 7; ++j) {
            const float s = static_cast<float>(j) / 6 * c.tip;
            const float angle = c.base - 110.0f * wmath::Pow(s, 1.4f) - b.SpinDeg;
            const float dist = (0.3f + 0.7f * std::clamp(s, 0.0f, 1.0f)) * c.radius;
            const Vec2 p = b.Pos + wmath::FromAngleDeg(angle) * dist;
            EXPECT_EQ(sickle->GetPosition(j), (Vec3{p.x, p.y, 0})) << "frame " << f << " slot " << slot - 1 << " point " << j;
          }
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 60);
}

TEST_F(FxAreaWeaponsTest, SawBladesStayDrawnAndLineWeaponsAreNotTaken) {
  AttackLoadoutConfig loadout;
  std::shared_ptr<Attack> saw = loadout.OrbitingSaw->Build();
  EXPECT_FALSE(fx->Add(loadout.Basic->Build()));
  ASSERT_TRUE(fx->Add(saw));
  ship.SetState({0, -13}, {0, 1});
  Frame(*saw, 0.02f, true);
  for (int i = 0; i < 40; ++i) Frame(*saw, 0.05f, false);
  EXPECT_EQ(fx->VisibleLines(saw.get()), 2 * 3) << "three spokes per blade";
  saw.reset();
  fx->Sync();
  EXPECT_EQ(fx->WeaponCount(), 0) << "a weapon gone with its run takes its lines along";
}

// The black hole's disc and the nebula's wave are shader quads: shown while the effect draws,
// hidden once it is over, gone with the weapon.
TEST_F(FxAreaWeaponsTest, TheBlackHoleAndNebulaQuadsLiveWithTheirEffect) {
  auto* nova = host->AddComponent<SupernovaWeaponFx>();
  AttackLoadoutConfig loadout;
  for (AttackKind kind : {AttackKind::BlackHole, AttackKind::Nebula}) {
    SCOPED_TRACE(Attack::NameOf(kind));
    std::shared_ptr<Attack> a = loadout.Get(kind)->Build();
    ASSERT_TRUE(a);
    ASSERT_TRUE(nova->Add(a));
    ship.SetState({0, -13}, {0, 1});
    bool shown = false;
    Frame(*a, 0.02f, true);
    for (int i = 0; i < 40; ++i) {
      Frame(*a, 0.05f, false);
      nova->Sync();
      shown = shown || nova->QuadShown(a.get());
    }
    EXPECT_TRUE(shown);
    for (int i = 0; i < 400; ++i) {
      Frame(*a, 0.05f, false);
      nova->Sync();
    }
    EXPECT_FALSE(nova->QuadShown(a.get())) << "after its effect";
    nova->Remove(a.get());
    EXPECT_FALSE(nova->QuadShown(a.get()));
  }
}

// A shader quad keeps its values between frames: each frame overwrites them in place and the
// renderer draws that frame's values.
TEST_F(FxAreaWeaponsTest, AShaderQuadDrawsEachFramesValues) {
  FxQuad quad;
  MeshRenderer* r = quad.At(host->transform(), "Disc", SupernovaDiscShaders::BlackHoleMaterial(), 3);
  ASSERT_NE(r, nullptr);
  for (float spin : {0.5f, 1.5f, 2.5f}) {
    SCOPED_TRACE(spin);
    MaterialPropertyBlock& values = quad.Values();
    values.SetFloat("_Spin", spin);
    values.SetColor("_ColHot", Color(spin / 4, 0, 0, 1));
    quad.Feed();
    MaterialPropertyBlock drawn;
    r->GetPropertyBlock(drawn);
    EXPECT_EQ(drawn.GetFloat("_Spin"), spin);
    EXPECT_EQ(drawn.GetColor("_ColHot").r, spin / 4);
    EXPECT_EQ(drawn.Sheet().Values().size(), 2u) << "the same names, not a growing list";
  }
  FxQuad moved = std::move(quad);
  EXPECT_EQ(moved.Values().GetFloat("_Spin"), 2.5f);
  EXPECT_TRUE(moved.Shown());
}

}  // namespace
}  // namespace orv::test
