/*
 * Flies a fleet over an asteroid field in small fixed ticks and checks how it spawns, holds
 * formation, mines, cools down and deals damage, then the shape of single weapons' shots. A test
 * first settles the configuration and run state, then builds the field and the fleet on it, and
 * from there moves time by updating the fleet or by ticking a weapon directly. Weapon tests start
 * from a helper that rebuilds the whole run around one weapon in slot 0, so damage statistics for
 * index 0 belong to that weapon alone. Upgrade levels are written straight into the state, so the
 * upgrades are invalidated after such a write.
 */
#include "game/events/asteroid/asteroid_fleet.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "asteroid_test_fixture.h"
#include "engine/platform/random.h"
#include "game/events/asteroid/asteroid_astro_lightning.h"
#include "game/events/asteroid/asteroid_cluster_bomb.h"
#include "game/events/asteroid/asteroid_resonator.h"
#include "game/events/asteroid/asteroid_ricochet_drill.h"
#include "game/events/asteroid/asteroid_singularity.h"
#include "game/events/asteroid/asteroid_field.h"
#include "game/events/asteroid/asteroid_grapple_ripper.h"
#include "game/events/asteroid/asteroid_ship.h"
#include "game/events/asteroid/asteroid_weapon.h"

namespace orv::events {
namespace {

class Fleet : public AsteroidRunTest {
 protected:
  void SetUp() override {
    AsteroidRunTest::SetUp();
    // A fixed seed makes random choices repeat from run to run. OnlyWeapon calls SetUp again, so a
    // loop over weapon kinds reseeds for each kind.
    EngineRandom::InitState(3);
  }
  // A field whose cells never break under a few shots, so every shot's damage is counted whole.
  void HardField() {
    // Starts from default data, so earlier changes to config are lost. OnlyWeapon therefore calls
    // this before it edits weapon 0.
    AsteroidEventConfigData d;
    d.Fields[0].TotalHp = 1e15;
    config = AsteroidEventConfig(d);
  }
  void Enter() {
    field = std::make_unique<AsteroidField>(*run, 1);
    // Needs run and field to exist already: the fleet is given a plain pointer to the field, which
    // the fixture keeps owning.
    fleet = std::make_unique<AsteroidFleet>(*run, run::PlayerShip{});
    fleet->SetField(field.get());
  }
  // Flies until the lead ship has a target in reach; false when it never gets there.
  bool FlyIntoReach(float max_seconds = 60) {
    // At most about 3600 ticks for the default 60 seconds. Only ship 0 is asked, so other ships
    // may still be out of reach on success.
    for (float t = 0; t < max_seconds; t += kDt) {
      fleet->Update(kDt);
      if (fleet->Ships()[0]->CanFire()) return true;
    }
    return false;
  }
  // A fresh run on a hard field whose only weapon (on every ship) is `kind` at its own interval,
  // the lead ship in reach; null when it never got there.
  AsteroidWeapon* OnlyWeapon(AsteroidWeaponKind kind, std::int32_t attack_speed_level = 0) {
    // Discards the run left by an earlier call, so upgrades, damage totals and cooldowns do not
    // carry over between kinds.
    SetUp();
    HardField();
    AsteroidEventConfigData d = config.data();
    // The kind's number is used as an index, so the default weapon table must stay in the order of
    // the enum.
    d.Weapons[0] = AsteroidEventConfigData::DefaultWeapons()[static_cast<std::size_t>(kind)];
    d.Weapons[0].OnEveryShip = true;
    config = AsteroidEventConfig(d);
    // The run starts only after the configuration is final, and the level below is set only once
    // the run's state exists.
    StartRun(std::string("only-") + AsteroidWeaponKindName(kind));
    state->SetUpgradeLevel(AsteroidUpgradeKind::AttackSpeed, attack_speed_level);
    run->upgrades.Invalidate();
    Enter();
    if (!FlyIntoReach()) return nullptr;
    // The caller does not own this pointer. It is stale once the fleet is reset or OnlyWeapon runs
    // again.
    return fleet->Ships()[0]->FindWeapon(0);
  }
  static constexpr float kDt = 1.0f / 60;
  // Declared before fleet, so it is destroyed after the fleet that points to it.
  std::unique_ptr<AsteroidField> field;
  std::unique_ptr<AsteroidFleet> fleet;
};

TEST_F(Fleet, SpawnsOwnedShipsWithTheirWeapons) {
  Enter();
  ASSERT_EQ(fleet->Ships().size(), 1u);
  EXPECT_TRUE(fleet->Ships()[0]->HasWeapon(0));
  const Vec2 entry = fleet->EntryPoint(0);
  // Exact equality holds because no update has moved the ship yet.
  EXPECT_EQ(fleet->Ships()[0]->Position(), entry);
  EXPECT_LT(entry.x, field->RockCenterWorld(0).x);

  state->SetAsteroidGems(100000, 0);
  state->AddAcr(BigDouble(1e30));
  ASSERT_TRUE(run->economy.TryUnlock(4, 0));
  // No update runs between the unlock and this check, so a purchase has to show on the ships
  // without waiting for a tick.
  EXPECT_TRUE(fleet->Ships()[0]->HasWeapon(4));
  ASSERT_TRUE(run->economy.TryBuyShip(1));  // bought while working: placed outside the anchor
  ASSERT_EQ(fleet->Ships().size(), 2u);
  const Vec2 anchor = field->CellPointToWorld(fleet->AnchorCell());
  EXPECT_NEAR(Vec2::Distance(fleet->Ships()[1]->Position(), anchor), AsteroidFleet::kGroupRadius * 2.5f, 1e-3f);
  EXPECT_TRUE(fleet->Ships()[1]->HasWeapon(0));  // the every-ship weapon reaches ships bought later
  EXPECT_FALSE(fleet->Ships()[1]->HasWeapon(4));
  // Ship 1 lacks weapon 4, so asking with 1 still finds the one carried by ship 0.
  EXPECT_EQ(fleet->FindWeapon(4, 1), fleet->Ships()[0]->FindWeapon(4));
}

TEST_F(Fleet, HoldFormationIsAVOpeningLeft) {
  // Giving ships 1 and 2 a slot before Enter makes them part of the fleet without buying them.
  state->SetShipSlots(1, 1);
  state->SetShipSlots(2, 1);
  Enter();
  ASSERT_EQ(fleet->Ships().size(), 3u);
  fleet->Hold(field->CellPointToWorld({40, 30}));
  struct Case {
    std::size_t slot;
    Vec2 cell;
  };
  // Ship 0 takes the held point (40, 30). The other two sit 3 cells behind it at x = 37, and 2.4
  // cells to either side, at y = 32.4 and 27.6.
  for (Case c : {Case{0, {40, 30}}, Case{1, {37, 32.4f}}, Case{2, {37, 27.6f}}}) {
    const Vec2 got = fleet->HoldSlot(*fleet->Ships()[c.slot]);
    EXPECT_NEAR(got.x, c.cell.x, 1e-4f) << c.slot;
    EXPECT_NEAR(got.y, c.cell.y, 1e-4f) << c.slot;
  }
  fleet->Update(0.5f);
  EXPECT_EQ(fleet->Ships()[0]->Heading(), (Vec2{1, 0}));
  // A held ship may not fire, whatever is in its reach.
  EXPECT_FALSE(fleet->Ships()[0]->CanFire());
  fleet->Release();
  EXPECT_FALSE(fleet->Holding());
}

TEST_F(Fleet, ShipsMineTheFieldWithoutEnteringCells) {
  state->SetShipSlots(1, 1);
  Enter();
  double earned = 0;
  for (float t = 0; t < 40; t += kDt) {
    fleet->Update(kDt);
    for (const AsteroidShip* s : fleet->Ships()) {
      const Vec2 c = field->WorldToCell(s->Position());
      // Flooring the cell-space position gives the cell that contains the ship. Testing after
      // every tick also catches a ship that only cuts through a corner for a moment.
      ASSERT_FALSE(field->IsSolid(static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y))))
          << "ship " << s->Index() << " inside a cell at " << t;
    }
  }
  earned = state->Run().Earned.ToDouble();
  EXPECT_GT(earned, 0);
  EXPECT_LT(field->SolidCount(), field->TotalCells());
}

// A weapon that counts its shots.
class CountingWeapon final : public AsteroidWeapon {
 public:
  // Built by hand and never added to the ship, so only the test's own Tick calls advance it.
  CountingWeapon(const AsteroidWeaponDef& def, AsteroidShip& ship) : AsteroidWeapon(def, 0, ship) {}
  int shots = 0;

 protected:
  void Build() override {}
  void Fire() override { ++shots; }
};

TEST_F(Fleet, CooldownFiresAtMostFourShotsATick) {
  Enter();
  ASSERT_TRUE(FlyIntoReach());
  AsteroidShip& ship = *fleet->Ships()[0];
  AsteroidWeaponDef def;
  def.FireInterval = 0.5f;
  CountingWeapon w(def, ship);
  w.SetCooldown(0);
  // Three seconds at 0.5 s would allow more than four shots. The cap drops the surplus time too,
  // so the cooldown ends at 0 instead of going negative and feeding later ticks.
  w.Tick(3);
  EXPECT_EQ(w.shots, 4);
  EXPECT_FLOAT_EQ(w.Cooldown(), 0);
  // Ready at 0, it fires at once and the elapsed 0.1 s counts toward the next shot: 0.5 - 0.1 =
  // 0.4 left, which is 0.2 of the way through.
  w.Tick(0.1f);
  EXPECT_EQ(w.shots, 5);
  EXPECT_FLOAT_EQ(w.Cooldown(), 0.4f);
  EXPECT_NEAR(w.CooldownProgress01(), 0.2f, 1e-6f);

  // Attack speed makes the cooldown drain faster and does not rescale what is left: 0.4 - 0.2 x
  // 1.1 = 0.18.
  state->SetUpgradeLevel(AsteroidUpgradeKind::AttackSpeed, 1);
  run->upgrades.Invalidate();
  w.Tick(0.2f);  // 0.22 s of cooldown at x1.1
  EXPECT_NEAR(w.Cooldown(), 0.18f, 1e-5f);
}

TEST_F(Fleet, OutOfReachStoresNoShots) {
  Enter();
  AsteroidShip& ship = *fleet->Ships()[0];
  // The fleet is never updated here, so the ship stays at its entry point, out of reach, for the
  // whole test.
  ASSERT_FALSE(ship.CanFire());
  AsteroidWeaponDef def;
  def.FireInterval = 0.5f;
  CountingWeapon w(def, ship);
  // Ten seconds would be worth about twenty shots. The cooldown waits at 0, so no backlog builds
  // up to be released on arrival.
  for (int i = 0; i < 10; ++i) w.Tick(1);
  EXPECT_EQ(w.shots, 0);
  EXPECT_FLOAT_EQ(w.Cooldown(), 0);
}

TEST_F(Fleet, ShownDpsIsTheDamageDealt) {
  for (std::int32_t k = 0; k < kAsteroidWeaponKindCount; ++k) {
    const auto kind = static_cast<AsteroidWeaponKind>(k);
    SCOPED_TRACE(AsteroidWeaponKindName(kind));
    // A little faster than the built-in rate, still slower than the longest shot (the prism lance's 10 s).
    AsteroidWeapon* w = OnlyWeapon(kind, 1);
    ASSERT_NE(w, nullptr);
    state->SetUpgradeLevel(AsteroidUpgradeKind::DamageMultiplier, 2);
    run->upgrades.Invalidate();
    // From a fresh cooldown, count exactly the shots of a whole number of intervals.
    run->stats.Flush();
    // Damage dealt before the counted shots is subtracted later, so flushing first keeps it out of
    // the difference.
    const BigDouble before = run->stats.Damage(0);
    // Shorter than one tick, so the first counted shot leaves on the first update.
    w->SetCooldown(0.0001f);
    const float interval = w->Def().FireInterval / run->economy.AttackSpeedMult();
    const int shots = kind == AsteroidWeaponKind::PrismLance ? 3 : 12;
    float t = 0;
    // Shots leave at 0, 1, 2 and so on intervals. Twelve shots end at 11 intervals and the loop
    // stops at 11.5, leaving half an interval on either side for tick rounding.
    while (t < interval * (shots - 0.5f)) {
      fleet->Update(kDt);
      // Losing reach would delay shots and make the count wrong, so it fails here instead of as a
      // puzzling damage ratio.
      ASSERT_TRUE(fleet->Ships()[0]->CanFire());
      t += kDt;
    }
    for (int i = 0; i < 60 * 11; ++i) {  // let the last shot land, firing no more
      // Set again on each tick so that no further shot can leave. The 11 seconds outlast the
      // longest shot.
      w->SetCooldown(1e9f);
      fleet->Update(kDt);
    }
    const double dealt = (run->stats.Damage(0) - before).ToDouble();
    // The shown rate is multiplied by whole intervals, not by the time simulated, because each
    // shot stands for one full interval of damage.
    const double shown = run->economy.WeaponLiveDps(0) * (shots * interval);
    EXPECT_NEAR(dealt / shown, 1.0, 0.02);
  }
}

TEST_F(Fleet, GrappleRipsAWedgeBehindTheAnchor) {
  // The cast gives null both when the ship never got in reach and when the kind built another
  // class, so the next check covers both.
  auto* g = dynamic_cast<AsteroidGrappleRipper*>(OnlyWeapon(AsteroidWeaponKind::GrappleRipper));
  ASSERT_NE(g, nullptr);
  g->SetCooldown(0);
  for (int i = 0; i < 60 && g->Wedge().empty(); ++i) fleet->Update(kDt);
  ASSERT_FALSE(g->Wedge().empty());
  EXPECT_LE(g->Wedge().size(), 10u);
  EXPECT_EQ(g->Wedge()[0], g->Anchor());
}

TEST_F(Fleet, LightningSharesWeighTheForks) {
  auto* bolt = dynamic_cast<AsteroidAstroLightning*>(OnlyWeapon(AsteroidWeaponKind::AstroLightning));
  ASSERT_NE(bolt, nullptr);
  bolt->SetCooldown(0);
  fleet->Update(kDt);
  // The strike may occupy either of two slots, so the live one is taken and then checked.
  const auto& tree = bolt->Trees()[0].Live ? bolt->Trees()[0] : bolt->Trees()[1];
  ASSERT_TRUE(tree.Live);
  EXPECT_LE(tree.Plans.size(), 7u);
  EXPECT_LE(tree.Cells.size(), 31u);
  double sum = 0, w = 0;
  for (const auto& b : tree.Plans)
    for (std::int32_t i = 0; i < b.CellCount; ++i) {
      sum += tree.Cells[b.CellStart + i].Share;
      // A cell weighs 0.7 to the power of its branch's depth, with negative depths counted as 0.
      // Three cells at depth 0 and two at depth 1 give w = 3 + 1.4 = 4.4.
      w += std::pow(0.7, std::max(0, b.Depth));
    }
  EXPECT_NEAR(sum, bolt->StrikeBudget(), bolt->StrikeBudget() * 1e-9);
  // The first cell has weight 1, so it gets the budget divided by the total weight.
  EXPECT_NEAR(tree.Cells[0].Share, bolt->StrikeBudget() / w, bolt->StrikeBudget() * 1e-9);
  bolt->OnFieldChanged();
  EXPECT_FALSE(bolt->Trees()[0].Live || bolt->Trees()[1].Live);
}

TEST_F(Fleet, ResonatorStrikesTheNearestSurfaceOfOneRock) {
  auto* r = dynamic_cast<AsteroidResonator*>(OnlyWeapon(AsteroidWeaponKind::Resonator));
  ASSERT_NE(r, nullptr);
  r->SetCooldown(0);
  for (int i = 0; i < 120 && r->CurrentPhase() != AsteroidResonator::Phase::Ripple; ++i) fleet->Update(kDt);
  ASSERT_EQ(r->CurrentPhase(), AsteroidResonator::Phase::Ripple);
  const auto& cells = r->Struck();
  ASSERT_FALSE(cells.empty());
  EXPECT_LE(cells.size(), 12u);
  // Cells are stored as y * Size + x, so the remainder gives x and the quotient gives y.
  const std::int32_t rock = field->RockAt(cells[0] % field->Size(), cells[0] / field->Size());
  for (std::int32_t k : cells) {
    // The hard field keeps struck cells standing, so they can still be tested as surface after the
    // strike begins.
    EXPECT_TRUE(field->IsSurface(k % field->Size(), k / field->Size()));
    EXPECT_EQ(field->RockAt(k % field->Size(), k / field->Size()), rock);
  }
}

TEST_F(Fleet, ClusterBombLandsFourBombletsApart) {
  auto* b = dynamic_cast<AsteroidClusterBomb*>(OnlyWeapon(AsteroidWeaponKind::ClusterBomb));
  ASSERT_NE(b, nullptr);
  b->SetCooldown(0);
  for (int i = 0; i < 60 && b->CurrentPhase() != AsteroidClusterBomb::Phase::Burst; ++i) fleet->Update(kDt);
  ASSERT_EQ(b->CurrentPhase(), AsteroidClusterBomb::Phase::Burst);
  const auto& picked = b->Picked();
  ASSERT_EQ(picked.size(), 4u);
  // Keeps the order of first appearance, which the repeat check at the end relies on.
  std::vector<std::int32_t> distinct;
  for (std::int32_t k : picked)
    if (std::find(distinct.begin(), distinct.end(), k) == distinct.end()) distinct.push_back(k);
  for (std::size_t i = 0; i < distinct.size(); ++i)
    for (std::size_t j = i + 1; j < distinct.size(); ++j) {
      const float dx = static_cast<float>(distinct[i] % field->Size() - distinct[j] % field->Size());
      const float dy = static_cast<float>(distinct[i] / field->Size() - distinct[j] / field->Size());
      // Squared distance, so landings are at least 2 cells apart: an offset of (2, 0) gives 4 and
      // passes, (1, 1) gives 2 and fails.
      EXPECT_GE(dx * dx + dy * dy, 4);
    }
  // Fewer distinct landings repeat in order: a, b, a, b or a, b, c, a.
  for (std::size_t i = distinct.size(); i < 4; ++i) EXPECT_EQ(picked[i], picked[i % distinct.size()]);
}

// The bits trail as "Bit", 0.14 wide at the head tapering to 0.15 of that; a bit fading out after
// its end is not launched again until the fade is over.
TEST_F(Fleet, RicochetBitsTaperAndFadeBeforeRelaunching) {
  auto* d = dynamic_cast<AsteroidRicochetDrill*>(OnlyWeapon(AsteroidWeaponKind::RicochetDrill));
  ASSERT_NE(d, nullptr);
  for (const AsteroidFxLine& l : d->Lines()) {
    EXPECT_EQ(l.name, "Bit");
    EXPECT_FLOAT_EQ(l.width, 0.14f);
    EXPECT_FLOAT_EQ(l.end_width, 0.15f * 0.14f);
  }
  int fading_ticks = 0;
  for (int i = 0; i < 60 * 12; ++i) {
    // Taken before the update, because the update may end a fade or start a new one. A bit whose
    // fade ends during this tick must still not launch in it.
    std::array<bool, 3> fading{};
    for (std::size_t k = 0; k < 3; ++k) fading[k] = !d->Bits()[k].Alive && d->Bits()[k].Fade > 0;
    d->SetCooldown(0);  // fire whenever a bit is free
    fleet->Update(kDt);
    for (std::size_t k = 0; k < 3; ++k) {
      if (!fading[k]) continue;
      ++fading_ticks;
      EXPECT_FALSE(d->Bits()[k].Alive) << "bit " << k << " relaunched while it faded";
    }
  }
  // Without this the test would pass even if no bit had ever been seen fading.
  EXPECT_GT(fading_ticks, 0) << "no bit ever faded";
}

// A live hole draws its black core, centred on it and as wide as the hole is grown.
TEST_F(Fleet, SingularityDrawsItsBlackCore) {
  auto* s = dynamic_cast<AsteroidSingularity*>(OnlyWeapon(AsteroidWeaponKind::Singularity));
  ASSERT_NE(s, nullptr);
  s->SetCooldown(0);
  for (int i = 0; i < 30; ++i) fleet->Update(kDt);
  const auto& h = s->Holes()[0].Alive ? s->Holes()[0] : s->Holes()[1];
  ASSERT_TRUE(h.Alive);
  // The hole stores an index into the weapon's lines, not a line of its own.
  const AsteroidFxLine& core = s->Lines()[h.Core];
  EXPECT_EQ(core.name, "Core");
  ASSERT_TRUE(core.visible);
  EXPECT_EQ(core.start, (Color{0, 0, 0, 1}));
  EXPECT_TRUE(core.closed);
  const Vec2 at = field->CellPointToWorld(h.Cell);
  // The core is a closed ring of radius across / 4 drawn with width across / 2, so the stroke
  // reaches from the centre out to across / 2. At Scale 1, across is 1.31, the radius 0.3275 and
  // the width 0.655.
  const float across = 1.3f * h.Scale + 0.01f;
  Vec2 mean{};
  for (const Vec2& p : core.points) {
    EXPECT_NEAR((p - at).magnitude(), across / 4, 1e-3f);
    // Averages the points. Equal distances alone would also allow an arc bunched on one side,
    // while a mean at the centre rules that out.
    mean += p / static_cast<float>(core.points.size());
  }
  EXPECT_NEAR((mean - at).magnitude(), 0, 1e-3f);
  EXPECT_FLOAT_EQ(core.width, across / 2) << "the disc is filled to its centre";
  s->OnFieldChanged();
  EXPECT_FALSE(s->Lines()[h.Core].visible);
}

// A shot under way when the ship moves to another field deals nothing there.
TEST_F(Fleet, ANewFieldDropsShotsUnderWay) {
  for (std::int32_t k = 0; k < kAsteroidWeaponKindCount; ++k) {
    const auto kind = static_cast<AsteroidWeaponKind>(k);
    SCOPED_TRACE(AsteroidWeaponKindName(kind));
    AsteroidWeapon* w = OnlyWeapon(kind);
    ASSERT_NE(w, nullptr);
    w->SetCooldown(0);
    fleet->Update(kDt);  // the shot leaves
    run->stats.Flush();
    // Taken after the first tick, so damage dealt at once on the old field is already included and
    // only later damage would break the equality.
    const BigDouble before = run->stats.Damage(0);
    AsteroidField other(*run, 2);
    fleet->SetField(&other);
    for (int i = 0; i < 60 * 11; ++i) {
      w->SetCooldown(1e9f);
      fleet->Update(kDt);
    }
    EXPECT_EQ(run->stats.Damage(0), before);
    for (const AsteroidFxLine& l : w->Lines()) EXPECT_FALSE(l.visible) << l.name;
    // The fleet points to the local field, so it is dropped before that field goes out of scope.
    // The weapon pointer is dead from here on.
    fleet.reset();
  }
}

}  // namespace
}  // namespace orv::events
