// The view of the area and multi-target kinds: it mirrors what each weapon's logic exposes into
// lines, beams and bolts while the effect lives and hides them when it ends.
#include <memory>

#include "engine/platform/random.h"
#include "fx_fixture.h"
#include "game/progression/progression_hooks.h"
#include "game/run/planet_generator.h"
#include "game/weapons/attack_config.h"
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
