// The five solar weapons: what the weapon set builds, the damage each deals against the damage per
// second it shows, and the rules of each weapon's own cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../../weapons/weapons_fixture.h"
#include "game/events/solar/solar_weapon_set.h"
#include "game/events/solar/solar_weapons.h"
#include "game/localization/localization.h"

namespace orv::test {
namespace {

using events::SolarWeaponSet;

// Builds solar weapons from one shared loadout and one shared weapon set, ticks them against the
// base fixture's ship, grid and frame, and reads damage back as hit points missing from the grid.
// Tests change the loadout before they build, so each value they check can be traced to its
// source. The later tests go through the run's own build function instead, with installed hooks
// that hand out a pointer to the same set. They therefore see a flag changed on the set at the
// next build.
class SolarWeaponsTest : public WeaponsTest {
 protected:
  double TotalLost() const {
    double lost = 0;
    for (int i = 0; i < grid->Size() * grid->Size(); ++i) lost += grid->MaxHp(i) - grid->Hp(i);
    return lost;
  }
  // Time is rounded up to whole steps, because the loop goes on while t is below the requested
  // seconds: 0.04 s at 1/60 s makes three ticks, about 0.05 s of simulated time. Damage and
  // drawing advance by the same step, the damage tick first.
  void Run(weapons::Attack& a, float seconds, float dt = 1.0f / 60) {
    for (float t = 0; t < seconds; t += dt) {
      a.Tick(dt, ship, frame, nullptr);
      a.TickVisuals(dt);
    }
  }
  // Passes on the null of a kind that has no variant, so the level is set only on a weapon that
  // was built.
  std::shared_ptr<weapons::Attack> Build(AttackKind kind, std::int32_t level = 400) const {
    auto a = set.Build(kind, &loadout);
    if (a) a->SetLevel(level);
    return a;
  }
  weapons::AttackLoadoutConfig loadout;
  SolarWeaponSet set;
};

constexpr AttackKind kSolarKinds[] = {AttackKind::RotatingStar, AttackKind::DrillLance, AttackKind::OrbitingSaw,
                                      AttackKind::TreeLightning, AttackKind::Shuriken};

TEST_F(SolarWeaponsTest, TheSetBuildsTheFiveVariantsAndNothingElse) {
  // Only the drill gets a value, so the loop below also catches an override copied from the wrong
  // kind's config: the other four must still read 0.
  loadout.DrillLance->EffectiveTargetsPerSecond = 7;
  for (AttackKind k : kSolarKinds) {
    auto a = set.Build(k, &loadout);
    ASSERT_NE(a, nullptr) << weapons::Attack::NameOf(k);
    EXPECT_EQ(a->Kind, k);
    EXPECT_EQ(a->Level, 1);
    EXPECT_EQ(a->EffectiveTargetsPerSecondOverride, k == AttackKind::DrillLance ? 7.0f : 0.0f);
  }
  EXPECT_NE(dynamic_cast<events::SolarTendrilsAttack*>(set.Build(AttackKind::RotatingStar, &loadout).get()), nullptr);
  EXPECT_NE(dynamic_cast<events::CometDrillAttack*>(set.Build(AttackKind::DrillLance, &loadout).get()), nullptr);
  EXPECT_NE(dynamic_cast<events::FlareLashAttack*>(set.Build(AttackKind::OrbitingSaw, &loadout).get()), nullptr);
  EXPECT_NE(dynamic_cast<events::ConstellationAttack*>(set.Build(AttackKind::TreeLightning, &loadout).get()), nullptr);
  EXPECT_NE(dynamic_cast<events::CrescentBoomerangAttack*>(set.Build(AttackKind::Shuriken, &loadout).get()), nullptr);
  for (AttackKind k : {AttackKind::Basic, AttackKind::Mortar, AttackKind::ChainArc, AttackKind::ScatterBurst,
                       AttackKind::ShockwaveNova, AttackKind::BlackHole})
    EXPECT_EQ(set.Build(k, &loadout), nullptr) << "no solar variant: the main weapon is built";
  EXPECT_EQ(set.Build(AttackKind::RotatingStar, nullptr), nullptr) << "no loadout";

  // Each toggle switches its own variant off.
  struct Toggle {
    // A pointer to member lets one loop body clear a different flag on each turn.
    bool SolarWeaponSet::*flag;
    AttackKind kind;
  };
  for (const auto [flag, kind] : {Toggle{&SolarWeaponSet::Tendrils, AttackKind::RotatingStar},
                                  Toggle{&SolarWeaponSet::CometDrill, AttackKind::DrillLance},
                                  Toggle{&SolarWeaponSet::FlareLash, AttackKind::OrbitingSaw},
                                  Toggle{&SolarWeaponSet::Constellation, AttackKind::TreeLightning},
                                  Toggle{&SolarWeaponSet::Boomerang, AttackKind::Shuriken}}) {
    // A fresh set for each turn keeps a single flag off at a time and leaves the fixture's set as
    // it was.
    SolarWeaponSet off;
    off.*flag = false;
    EXPECT_EQ(off.Build(kind, &loadout), nullptr) << weapons::Attack::NameOf(kind);
    // The other four must still build, which catches a flag wired to the wrong variant.
    for (AttackKind other : kSolarKinds)
      if (other != kind) { EXPECT_NE(off.Build(other, &loadout), nullptr); }
  }
}

// Each variant carries its own name in the current language, never a bare text key.
TEST_F(SolarWeaponsTest, TheVariantsAreNamedInTheLanguage) {
  Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
  struct Case {
    const char* language;
    AttackKind kind;
    std::string name;
  };
  const Case cases[] = {{"en", AttackKind::RotatingStar, "Solar Tendrils"},
                        {"en", AttackKind::TreeLightning, "Constellation"},
                        {"de", AttackKind::DrillLance, "Kometenbohrer"},
                        {"de", AttackKind::Shuriken, "Sichelbumerang"},
                        {"ja", AttackKind::OrbitingSaw, "フレアラッシュ"}};
  for (const Case& c : cases) {
    Loc::SetLanguage(c.language);
    // Built anew after each language switch, so a name that is looked up during the build comes
    // out in the language just set.
    auto a = set.Build(c.kind, &loadout);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Name, c.name) << c.language;
  }
  // The language is set through a static call and would outlast this test, so English is put back
  // for the tests that follow.
  Loc::SetLanguage("en");
}

TEST_F(SolarWeaponsTest, TheSetCarriesGameplayFromTheLoadoutAndTheLookFromItself) {
  // Duration, hop length and star count are gameplay and must come through from the loadout; the
  // black star colour is look and must not.
  loadout.RotatingStar->Tuning.Duration = 4;
  loadout.RotatingStar->Tuning.StarColor = {0, 0, 0, 1};
  loadout.TreeLightning->Tuning.HopCells = 9;
  loadout.Shuriken->Parameters.ShurikenCount = 3;
  auto tendrils = std::dynamic_pointer_cast<events::SolarTendrilsAttack>(set.Build(AttackKind::RotatingStar, &loadout));
  EXPECT_EQ(tendrils->Tuning.Duration, 4);
  EXPECT_NE(tendrils->Tuning.StarColor, (Color{0, 0, 0, 1})) << "the star's colour is not the tendrils'";
  auto tree = std::dynamic_pointer_cast<events::ConstellationAttack>(set.Build(AttackKind::TreeLightning, &loadout));
  EXPECT_EQ(tree->Tuning.HopCells, 9);
  EXPECT_EQ(tree->Tuning.SpreadDegrees, 80) << "the set's spread replaces the tree lightning's";
  EXPECT_EQ(tree->Tuning.SpreadJitterDeg, 8);
  auto crescent = std::dynamic_pointer_cast<events::CrescentBoomerangAttack>(set.Build(AttackKind::Shuriken, &loadout));
  // The count is read after a jump to level 300, so a level spec that replaced the loadout's 3
  // would show up here.
  crescent->SetLevel(300);
  EXPECT_EQ(crescent->ShurikenCount, 3) << "every star count maps to the one level spec";

  // A default set gives each variant its own defaults.
  const events::SolarTendrilsAttack t0;
  // Comparing with default-constructed weapons instead of literals lets a default be retuned
  // freely, yet fails as soon as the set and the weapon class disagree.
  EXPECT_EQ(tendrils->CoreColor, t0.CoreColor);
  EXPECT_EQ(tendrils->Width, t0.Width);
  EXPECT_EQ(tendrils->CurlDegrees, t0.CurlDegrees);
  const events::FlareLashAttack l0;
  auto lash = std::dynamic_pointer_cast<events::FlareLashAttack>(set.Build(AttackKind::OrbitingSaw, &loadout));
  EXPECT_EQ(lash->LashSeconds, l0.LashSeconds);
  EXPECT_EQ(lash->RestSeconds, l0.RestSeconds);
  EXPECT_EQ(lash->MinSeparationCells, l0.MinSeparationCells);
  EXPECT_EQ(lash->EdgeColor, l0.EdgeColor);
  const events::CometDrillAttack c0;
  auto comet = std::dynamic_pointer_cast<events::CometDrillAttack>(set.Build(AttackKind::DrillLance, &loadout));
  EXPECT_EQ(comet->CellsPerSecond, c0.CellsPerSecond);
  EXPECT_EQ(comet->TailColor, c0.TailColor);
  const events::CrescentBoomerangAttack b0;
  EXPECT_EQ(crescent->LoopWidth, b0.LoopWidth);
  EXPECT_EQ(crescent->GlowColor, b0.GlowColor);
}

// Where every hit lands, the damage dealt per second is the damage per second shown: inside solid
// rock with the coverage factors at one, and for the whips, which need room to pick targets apart,
// from the middle of a round pocket in the rock.
TEST_F(SolarWeaponsTest, ShownDpsEqualsDealtDamageForEachSolarWeapon) {
  // The window ends part way through a lash cycle, and the crescent's loop is estimated by sampling.
  struct Case { AttackKind kind; double tolerance; };
  // The tolerance is relative, as it is checked on dealt divided by shown: at 0.06 a weapon that
  // shows 1000 may deal between 940 and 1060.
  for (const auto [kind, tolerance] : {Case{AttackKind::RotatingStar, 0.03}, Case{AttackKind::DrillLance, 0.01},
                                       Case{AttackKind::OrbitingSaw, 0.06}, Case{AttackKind::TreeLightning, 0.03},
                                       Case{AttackKind::Shuriken, 0.1}}) {
    // The hit points per cell must stay far above what a weapon deals in the window, since a cell
    // that is destroyed drops out of the sum below and its loss would go uncounted.
    MakeFullGrid(128, 1e12);
    PlaceMuzzle({64.5f, 40.5f});
    ship.AttackDistance = 6;
    if (kind == AttackKind::OrbitingSaw) {
      // Clears the cells whose centres lie less than 4.5 cells from the muzzle. On the muzzle's
      // row, cell 68 has its centre 4 cells away and goes, while cell 69 is 5 away and stays as
      // the wall. The scanned box is wider than the circle, so it does not clip it.
      for (int y = 30; y < 52; ++y)
        for (int x = 54; x < 76; ++x)
          if (std::hypot(x + 0.5f - 64.5f, y + 0.5f - 40.5f) < 4.5f) grid->ForceDestroy(x, y);
      grid->ClearDirty();
      ship.AttackDistance = 8;
    }
    auto a = Build(kind);
    // The cast gives null for other kinds, so each factor is changed only on the weapon that has
    // it.
    if (auto* t = dynamic_cast<events::ConstellationAttack*>(a.get())) t->Tuning.CoverageFactor = 1;
    if (auto* c = dynamic_cast<events::CrescentBoomerangAttack*>(a.get())) c->Tuning.HitCoverageFactor = 1;
    const float seconds = 60;
    Run(*a, seconds);
    double lost = 0;
    // Cells without hit points are skipped, so the pocket carved before the run is not counted as
    // damage dealt by the weapon.
    for (int i = 0; i < grid->Size() * grid->Size(); ++i)
      if (grid->MaxHp(i) > 0 && grid->Hp(i) > 0) lost += grid->MaxHp(i) - grid->Hp(i);
    const double dealt = lost / seconds;
    const double shown = a->EffectiveDps(&ship);
    EXPECT_NEAR(dealt / shown, 1.0, tolerance) << weapons::Attack::NameOf(kind) << " dealt " << dealt << " shown " << shown;
  }
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

// The run builds its weapons through the installed hooks: the variants and the event's names only
// inside a solar stop, the saved unlock step and level on top, and the main weapons otherwise.
TEST_F(SolarWeaponsTest, TheRunBuildsSolarVariantsOnlyInsideAStop) {
  // Captured by reference, so changing it later switches the installed hooks without installing
  // them again.
  bool inside = true;
  events::SolarRunWeapons hooks{[&] { return inside; }, [this] { return &set; },
                                [](AttackKind k) { return k == AttackKind::Mortar ? std::string("Meteor Mortar") : std::string(); }};
  HookHandles installed = hooks.Install();
  // The last two values are the unlock step and the level. They differ, so a mix-up between them
  // would fail the checks below.
  auto tendrils = weapons::BuildAndAddAttack(loadout, ship, AttackState{AttackKind::RotatingStar, true, 3, 77});
  ASSERT_NE(dynamic_cast<events::SolarTendrilsAttack*>(tendrils.get()), nullptr);
  EXPECT_EQ(tendrils->Level, 77);
  EXPECT_EQ(tendrils->UnlockStep, 3);
  auto mortar = weapons::BuildAndAddAttack(loadout, ship, AttackState{AttackKind::Mortar, true, 1, 1});
  ASSERT_NE(dynamic_cast<weapons::MortarAttack*>(mortar.get()), nullptr);
  EXPECT_EQ(mortar->Name, "Meteor Mortar") << "a kind without a variant still carries the event's name";
  set.CometDrill = false;
  auto drill = weapons::BuildAndAddAttack(loadout, ship, AttackState{AttackKind::DrillLance, true, 1, 1});
  // Both casts matter: if the variant derived from the main weapon, the second check alone would
  // accept it too.
  EXPECT_EQ(dynamic_cast<events::CometDrillAttack*>(drill.get()), nullptr);
  EXPECT_NE(dynamic_cast<weapons::DrillLanceAttack*>(drill.get()), nullptr) << "switched off: the main weapon";

  // The hooks stay installed from here on; outside a stop, both the variant and the event's name
  // must disappear.
  inside = false;
  auto main = weapons::BuildAndAddAttack(loadout, ship, AttackState{AttackKind::RotatingStar, true, 1, 1});
  EXPECT_EQ(dynamic_cast<events::SolarTendrilsAttack*>(main.get()), nullptr);
  auto main_mortar = weapons::BuildAndAddAttack(loadout, ship, AttackState{AttackKind::Mortar, true, 1, 1});
  EXPECT_NE(main_mortar->Name, "Meteor Mortar");
}

}  // namespace
}  // namespace orv::test

#include "game/events/solar/solar_planet_generator.h"
#include "game/mining/planet_generator.h"
#include "game/state/economy.h"

namespace orv::test {
namespace {

// A stop's planet laid into the run's grid and mined by the ship with the five solar weapons
// beside the main ones: each one damages the planet and is credited for it.
TEST_F(SolarWeaponsTest, TheFiveSolarWeaponsMineAGeneratedStopOnTheRunsGrid) {
  // Both overrides ignore the index, so whichever stop the generator asks for gets this planet and
  // these total hit points. The definition is returned by address, so the values filled in below
  // are what the generator reads.
  struct Stop : events::SolarStopSource {
    events::SolarStopPlanet def;
    const events::SolarStopPlanet* StopDef(std::int32_t) const override { return &def; }
    BigDouble StopTotalHp(std::int32_t) const override { return BigDouble(4e6); }
  } stop;
  stop.def.Pattern = events::SolarPlanetPattern::Bands;
  stop.def.RadiusCells = 30;
  stop.def.Regions.resize(3);
  run::PlanetConfig cfg;
  const auto planet = events::SolarPlanetGenerator::Generate(&stop, 3, cfg.GridSize, 1);
  grid = std::make_unique<run::MiningGrid>(cfg.GridSize, planet.Cells());
  EXPECT_NEAR(grid->TotalHp(), planet.TotalHp.ToDouble(), 1e-6 * grid->TotalHp());
  // The frame takes a raw pointer to the grid, so it must be remade once the grid is replaced, and
  // before the ship is given the frame.
  frame = run::PlanetFrame(grid.get(), cfg.WorldRadius);
  CreditEconomy credit;
  EnergyEconomy energy;
  ship.Init(&frame, &credit, &energy);
  ship.RepelStrength = 0.02f;
  // Places the ship on the y axis just outside the planet, with the second vector pointing back
  // towards it. For an outer radius of 30 cells the height is 31 cell sizes plus 0.5.
  ship.SetState({0, 0.5f + frame.CellSize() * static_cast<float>(planet.OuterRadiusCells + 1)}, {0, -1});
  HookHandles hooks = events::SolarRunWeapons{[] { return true; }, [this] { return &set; }, {}}.Install();
  std::int32_t step = 1;
  // The weapons get unlock steps 1 to 6 in this order. Basic has no solar variant, so it is built
  // as the main weapon even inside the stop.
  for (AttackKind k : {AttackKind::Basic, AttackKind::RotatingStar, AttackKind::DrillLance, AttackKind::OrbitingSaw,
                       AttackKind::TreeLightning, AttackKind::Shuriken})
    ASSERT_NE(weapons::BuildAndAddAttack(loadout, ship, AttackState{k, true, step++, 50}), nullptr);
  const double hp0 = grid->TotalHp();
  // Runs 1200 ticks, which is 20 s. The ship's tick drives the weapons added to it, and the flush
  // follows in the same step, so the last tick's hits are flushed before the totals are read.
  for (int i = 0; i < 60 * 20; ++i) {
    ship.Tick(1.0f / 60);
    weapons::WeaponDamageAttribution::Flush();
  }
  EXPECT_LT(grid->TotalHp(), hp0);
  // The drop in total hit points could come from the basic weapon alone, so each solar kind must
  // also show damage credited to itself.
  for (AttackKind k : kSolarKinds)
    EXPECT_GT(weapons::WeaponDamageAttribution::Damage(k).ToDouble(), 0) << weapons::Attack::NameOf(k);
}

}  // namespace
}  // namespace orv::test
