// Weapons, projectiles and gates against small fields.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "creatives/combat.h"
#include "engine/platform/log.h"

namespace orv::creatives {
namespace {

// Degrees counter-clockwise from +x, so a shot straight up reads 90 and one tilted to the left
// reads more than 90.
float AngleOf(Vec2 v) { return std::atan2(v.y, v.x) * kRad2Deg; }

// A full grid of unit cells covering x 0..w, y from `bottom` up.
DestructibleField Wall(int w, int h, float bottom = 0) {
  DestructibleField f;
  // Build takes the field's centre, so half the size is added to put the left edge at x = 0 and
  // the lower edge at `bottom`: Wall(10, 20, 2) covers y 2 to 22.
  f.Build(w, h, 1, Vec2(w / 2.0f, bottom + h / 2.0f), Color::white(), Color::white());
  f.SetCells([](float, float) { return true; });
  return f;
}
// The same grid without a SetCells call, which leaves it with no solid cell; shots and searches
// find nothing to hit in it.
DestructibleField Nothing(int w, int h) {
  DestructibleField f;
  f.Build(w, h, 1, Vec2(w / 2.0f, h / 2.0f), Color::white(), Color::white());
  return f;
}

// One muzzle at (5, 0) aiming up, with its own effects. Ctx hands out a span over `muzzle` and a
// pointer to `fx`, so the rig must outlive the context, and a muzzle changed before the call to
// Ctx is the one that fires.
struct Rig {
  CreativeEffects fx;
  MuzzlePoint muzzle{{5, 0, 0}, {0, 1}};
  WeaponContext Ctx(IDestructibleField* field) { return {std::span<const MuzzlePoint>(&muzzle, 1), field, nullptr, &fx, 0}; }
};

TEST(WeaponClock, ShotsFollowTheRateAndStopAtFourAFrame) {
  DestructibleField field = Nothing(10, 10);
  struct Case {
    float rate;
    int frames;
    int shots;
  };
  // At 1000 shots a second a frame of 1/30 s would owe 33 shots; the limit of 4 gives 3 x 4 = 12.
  // A rate of zero or below fires nothing instead of dividing by it or counting backwards.
  for (const Case c : {Case{1000, 3, 12}, Case{0, 30, 0}, Case{-1, 30, 0}}) {
    Rig rig;
    WeaponConfig w;
    w.FireRate = c.rate;
    auto weapon = CreativeWeapon::Build(&w);
    // The projectiles are not ticked here, so none moves, hits or expires, and Live() is a count
    // of the shots fired.
    for (int i = 0; i < c.frames; ++i) weapon->Tick(1 / 30.0f, rig.Ctx(&field));
    EXPECT_EQ(rig.fx.projectiles.Live(), c.shots) << c.rate;
  }
  // 4 a second at 30 frames a second: in the first frame, then every 7 or 8 frames.
  Rig rig;
  WeaponConfig w;
  // With the default rate of 4, shots are 30 / 4 = 7.5 frames apart, hence gaps of 7 or 8. The 90
  // frames are 3 s and have room for about 12 shots; the check for 11 leaves one to rounding at
  // the end.
  w.Lifetime = 100;
  auto weapon = CreativeWeapon::Build(&w);
  std::vector<int> shot_frames;
  for (int frame = 1; frame <= 90; ++frame) {
    const int before = rig.fx.projectiles.Live();
    weapon->Tick(1 / 30.0f, rig.Ctx(&field));
    if (rig.fx.projectiles.Live() > before) shot_frames.push_back(frame);
  }
  ASSERT_GE(shot_frames.size(), 11u);
  EXPECT_EQ(shot_frames[0], 1);
  for (std::size_t i = 1; i < shot_frames.size(); ++i) {
    const int gap = shot_frames[i] - shot_frames[i - 1];
    EXPECT_TRUE(gap == 7 || gap == 8) << gap;
  }
}

TEST(WeaponClock, NothingFiresWithoutMuzzlesOrTime) {
  DestructibleField field = Nothing(10, 10);
  Rig rig;
  WeaponConfig w;
  auto weapon = CreativeWeapon::Build(&w);
  // A fresh weapon fires on its first tick with time in it, so this also shows that a step of 0
  // does not release that first shot. The next call has a whole second but an empty muzzle span.
  weapon->Tick(0, rig.Ctx(&field));
  weapon->Tick(1, WeaponContext{{}, &field, nullptr, &rig.fx, 0});
  EXPECT_EQ(rig.fx.projectiles.Live(), 0);
}

// Fires one volley and returns the directions in slot order, not sorted, so the expected lists
// also fix the order of launch. Rounding to a hundredth of a degree lets the callers compare
// floats for equality.
std::vector<float> LaunchAngles(const WeaponConfig& w) {
  DestructibleField field = Nothing(10, 10);
  Rig rig;
  CreativeWeapon::Build(&w)->Fire(rig.Ctx(&field));
  std::vector<float> out;
  for (const Projectile& p : rig.fx.projectiles.Slots())
    if (p.alive) out.push_back(std::round(AngleOf(p.vel) * 100) / 100);
  return out;
}

// The spread is the whole angle of the fan, centred on the muzzle's aim at 90, and the step is
// spread / (count - 1). Three shots over 16 degrees are 8 apart, and five pellets over 32 degrees
// are also 8 apart. The missiles set no angle, so their 12 degree step comes from the defaults.
TEST(WeaponKinds, ProjectileFans) {
  WeaponConfig gun;
  gun.ShotCount = 3;
  gun.ShotSpreadDegrees = 16;
  EXPECT_EQ(LaunchAngles(gun), (std::vector<float>{82, 90, 98}));
  // A count of 0 is raised to one shot, which goes straight ahead and needs no division by count -
  // 1.
  gun.ShotCount = 0;
  EXPECT_EQ(LaunchAngles(gun), (std::vector<float>{90}));
  WeaponConfig spread;
  spread.Kind = WeaponKind::Spread;
  spread.PelletCount = 5;
  spread.SpreadDegrees = 32;
  EXPECT_EQ(LaunchAngles(spread), (std::vector<float>{74, 82, 90, 98, 106}));
  WeaponConfig missile;
  missile.Kind = WeaponKind::FlameMissile;
  missile.MissileCount = 3;
  EXPECT_EQ(LaunchAngles(missile), (std::vector<float>{78, 90, 102}));
}

TEST(WeaponKinds, ImpactRadiusIsOneCellLess) {
  struct Case {
    float cells;
    int broken;
  };
  // The hit is the wall's bottom row, so the square is cut off below it.
  for (const Case c : {Case{1.5f, 1}, Case{1, 1}, Case{2, 6}, Case{2.5f, 15}}) {
    DestructibleField field = Wall(10, 10, 5);
    Rig rig;
    WeaponConfig w;
    w.ImpactRadiusCells = c.cells;
    CreativeWeapon::Build(&w)->Fire(rig.Ctx(&field));
    // Flies the shot for at most one second and stops once it is gone; the bound keeps a shot that
    // misses from looping without end.
    for (int i = 0; i < 60 && rig.fx.projectiles.Live() > 0; ++i) rig.fx.projectiles.Tick(1 / 60.0f, &field, nullptr, &rig.fx);
    EXPECT_EQ(field.TotalDestroyed(), c.broken) << c.cells;
  }
}

TEST(WeaponKinds, BeamStopsAtTheFirstCellAndRailgunPierces) {
  DestructibleField empty = Nothing(10, 10);
  Rig rig;
  WeaponConfig beam;
  beam.Kind = WeaponKind::Beam;
  auto b = CreativeWeapon::Build(&beam);
  b->Fire(rig.Ctx(&empty));
  // The main line is entry 0, running from points[0] at the muzzle to points[1] at the far end.
  // ASSERT is used since the lines are indexed right after.
  ASSERT_GE(b->Lines().size(), 2u);
  EXPECT_NEAR(b->Lines()[0].points[1].y, 300, 1e-3);  // nothing ahead: the line runs to full range
  EXPECT_EQ(empty.TotalDestroyed(), 0);

  DestructibleField wall = Wall(10, 20, 2);
  b->Fire(rig.Ctx(&wall));
  // The beam ends at the centre of the first solid cell, half a cell above the wall's lower edge
  // at y = 2.
  EXPECT_NEAR(b->Lines()[0].points[1].y, 2.5f, 1e-4);
  EXPECT_EQ(wall.TotalDestroyed(), 6);  // 0.6 cells round to a 3 x 3 square, cut off below
  // A whole second is longer than the flash lasts, so the line is switched off; it stays in
  // Lines() with `enabled` false.
  b->TickVisuals(1);
  EXPECT_FALSE(b->Lines()[0].enabled);

  WeaponConfig rail = beam;
  rail.Kind = WeaponKind::Railgun;
  // The wall's top is at y = 22, so a range of 30 takes the shot out of the far side. The line
  // then ends at y = 30 in open space, and the damage is 3 columns x 20 rows = 60 cells.
  rail.BeamRangeCells = 30;
  DestructibleField wall2 = Wall(10, 20, 2);
  auto r = CreativeWeapon::Build(&rail);
  r->Fire(rig.Ctx(&wall2));
  EXPECT_EQ(wall2.TotalDestroyed(), 60);  // three columns of the whole wall
  EXPECT_NEAR(r->Lines()[0].points[1].y, 30, 1e-3);
}

TEST(WeaponKinds, PulseFindsTheNearestCellInAnyDirection) {
  DestructibleField field = Nothing(10, 10);
  field.SetCells([](float x, float y) { return x <= 1 && y <= 1; });  // three cells in the corner
  Rig rig;
  // The muzzle aims up while the cells lie to its left, so a search along the barrel would miss
  // them. One shot has to clear them all for the count to reach 0.
  rig.muzzle = {{5, 0.5f, 0}, {0, 1}};  // pointing away from it
  WeaponConfig pulse;
  pulse.Kind = WeaponKind::Pulse;
  CreativeWeapon::Build(&pulse)->Fire(rig.Ctx(&field));
  EXPECT_EQ(field.SolidCount(), 0);
}

TEST(WeaponKinds, LightningWithoutBranchesIsOneBoltWithALead) {
  DestructibleField field = Wall(10, 40, 3);
  Rig rig;
  WeaponConfig bolt;
  bolt.Kind = WeaponKind::Lightning;
  // With no branches there is a single line, and its length follows ChainCount: 5 segments add 5
  // points to the two of the lead from muzzle to first hit.
  bolt.LightningBranches = 0;
  bolt.ChainCount = 5;
  auto w = CreativeWeapon::Build(&bolt);
  w->Fire(rig.Ctx(&field));
  ASSERT_EQ(w->Lines().size(), 1u);
  EXPECT_EQ(w->Lines()[0].points.size(), 7u);  // muzzle, hit, five segments
  EXPECT_GT(field.TotalDestroyed(), 5);

  bolt.LightningBranches = 2;
  bolt.ChainCount = 10;
  DestructibleField field2 = Wall(10, 40, 3);
  auto branched = CreativeWeapon::Build(&bolt);
  branched->Fire(rig.Ctx(&field2));
  // Branches after segments 3, 6 and 9 (children of 7, 4, 2), the first two branching once more.
  const auto& lines = branched->Lines();
  // One main bolt, its three branches and four more below them make 8. Just the lit lines are
  // counted, so entries that are switched off would not disturb the result.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const FlashLine& l) { return l.enabled; }), 1 + 3 + 2 + 2);
}

TEST(WeaponKinds, ARemovedMortarsShellsBreakNothing) {
  DestructibleField field = Wall(10, 10, 5);
  Rig rig;
  WeaponConfig mortar;
  mortar.Kind = WeaponKind::Mortar;
  auto w = CreativeWeapon::Build(&mortar);
  w->Fire(rig.Ctx(&field));
  // Dispose comes while the shells are still in the air. The field and the blast list are both
  // checked after a full second of flight, since a shell could do harm by its hit or by a blast
  // queued for later.
  w->Dispose();
  for (int i = 0; i < 60; ++i) {
    rig.fx.projectiles.Tick(1 / 60.0f, &field, nullptr, &rig.fx);
    rig.fx.Tick(1 / 60.0f, &field);
  }
  EXPECT_EQ(field.TotalDestroyed(), 0);
  EXPECT_TRUE(rig.fx.blasts.empty());

  // The control: the same untouched field and settings, but the weapon is kept. Without it the
  // first half would also pass if mortar shells did no damage at all. The 45 cells are 9 columns
  // by 5 rows, the row hit and the four above it.
  auto live = CreativeWeapon::Build(&mortar);
  live->Fire(rig.Ctx(&field));
  for (int i = 0; i < 60; ++i) {
    // Projectiles move first and the effects after them, so a blast started by a landing shell is
    // worked on in the same frame.
    rig.fx.projectiles.Tick(1 / 60.0f, &field, nullptr, &rig.fx);
    rig.fx.Tick(1 / 60.0f, &field);
  }
  EXPECT_EQ(field.TotalDestroyed(), 45);  // 3.5 cells round to 4: 9 x 9, cut off below
}

TEST(WeaponKinds, ASpinStarSweepsWithItsArms) {
  DestructibleField field = Wall(30, 30, 5);
  Rig rig;
  rig.muzzle = {{15, 0, 0}, {0, 1}};
  WeaponConfig star;
  star.Kind = WeaponKind::SpinStar;
  CreativeWeapon::Build(&star)->Fire(rig.Ctx(&field));
  // 120 frames are 2 s, enough for the flight and the star's whole life, so the star list must be
  // empty again by then.
  for (int i = 0; i < 120; ++i) {
    rig.fx.projectiles.Tick(1 / 60.0f, &field, nullptr, &rig.fx);
    rig.fx.Tick(1 / 60.0f, &field);
  }
  EXPECT_TRUE(rig.fx.stars.empty());  // 1.1 s of life
  EXPECT_GT(field.TotalDestroyed(), 40);
}

// Gates ------------------------------------------------------------------------------------------

struct GateRig {
  // Holds gates, registry and effects together so that a test can fly projectiles through gates
  // with no field in the way.
  GateRegistry registry;
  std::vector<Gate> gates;
  CreativeEffects fx;
  // The gates are moved into the member first and registered after that, because the registry
  // works with their addresses. The vector must not grow, and the rig must not be copied, once
  // this has run. Tests may still change a gate in place, as the hidden gate does.
  GateRig(std::vector<Gate> g) : gates(std::move(g)) {
    for (auto& gate : gates) {
      gate.active = true;
      registry.Activate(&gate);
    }
  }
  void Fly(int frames) {
    // The field is null, so nothing but a gate or the end of its lifetime can change a projectile.
    for (int i = 0; i < frames; ++i) fx.projectiles.Tick(1 / 60.0f, nullptr, &registry, &fx);
  }
  std::vector<float> Angles() const {
    std::vector<float> out;
    for (const Projectile& p : fx.projectiles.Slots())
      if (p.alive) out.push_back(std::round(AngleOf(p.vel) * 100) / 100);
    // Copies may land in any free slot, so the angles are sorted before they are compared.
    std::sort(out.begin(), out.end());
    return out;
  }
};

// The gate sits on the line x = 0, where most shots here fly. A spread of 0 keeps the copies on
// one straight path, which the tests with several gates or a plain count rely on.
Gate GateAt(float y, int multiplier, float spread = 16) {
  Gate g;
  g.position = {0, y};
  g.multiplier = multiplier;
  g.spread_degrees = spread;
  return g;
}

TEST(Gates, AGateFansAProjectileIntoItsMultiplier) {
  GateRig rig({GateAt(1, 3)});
  rig.fx.projectiles.Launch({0, 0}, {0, 6}, 1, 0, 0, 10, Color::white(), 0.2f, {});
  // At 6 units a second, 30 frames carry the shot 3 units, well past the gate at y = 1. The
  // original and its copies share the 16 degrees: 90 - 8, 90 and 90 + 8.
  rig.Fly(30);
  EXPECT_EQ(rig.Angles(), (std::vector<float>{82, 90, 98}));
}

TEST(Gates, MultiplierOneOrZeroOnlyMarks) {
  // A multiplier of 0 must not remove the projectile. Both values leave one shot at its old angle
  // with the gate's bit set, here bit 0, so the mask reads 1.
  for (int m : {0, 1}) {
    GateRig rig({GateAt(1, m)});
    rig.fx.projectiles.Launch({0, 0}, {0, 6}, 1, 0, 0, 10, Color::white(), 0.2f, {});
    rig.Fly(30);
    EXPECT_EQ(rig.Angles(), (std::vector<float>{90}));
    EXPECT_EQ(rig.fx.projectiles.Slots()[0].gates_used, 1u);
  }
}

TEST(Gates, TwoGatesInARowMultiplyTheCopiesAgain) {
  GateRig rig({GateAt(1, 3, 0), GateAt(3, 2, 0)});
  rig.fx.projectiles.Launch({0, 0}, {0, 6}, 1, 0, 0, 10, Color::white(), 0.2f, {});
  // 60 frames cover 6 units, enough to pass both y = 1 and y = 3. The first gate turns one into 3
  // and the second doubles each of them: 3 x 2 = 6. Copies must therefore still be open to gates
  // that their source has not used.
  rig.Fly(60);
  EXPECT_EQ(rig.fx.projectiles.Live(), 6);
}

TEST(Gates, EachGateActsOncePerProjectileLine) {
  // Flying down through the gate and back up would cross it forwards again; the bit stops that.
  GateRig rig({GateAt(1, 3, 0)});
  rig.fx.projectiles.Launch({0, 0}, {0, 6}, 1, 0, 0, 10, Color::white(), 0.2f, {});
  rig.Fly(30);
  EXPECT_EQ(rig.fx.projectiles.Live(), 3);
  GateRig back({GateAt(1, 3, 0)});
  Projectile* p = back.fx.projectiles.Launch({0, 2}, {0, -6}, 1, 0, 0, 10, Color::white(), 0.2f, {});
  back.Fly(30);  // backwards through a forward-only gate: unchanged
  EXPECT_EQ(back.fx.projectiles.Live(), 1);
  // A crossing against the gate's direction leaves the mask at 0, so it does not use up the gate
  // for that projectile.
  EXPECT_EQ(p->gates_used, 0u);
}

TEST(Gates, ACrossingOutsideTheOpeningPassesByAndHiddenGatesDoNothing) {
  GateRig rig({GateAt(1, 3)});
  // The shot crosses the gate's height at x = 2, beyond the end of the opening, so meeting the
  // line is not enough: the crossing point must lie within the half width.
  rig.fx.projectiles.Launch({2, 0}, {0, 6}, 1, 0, 0, 10, Color::white(), 0.2f, {});
  rig.Fly(30);
  EXPECT_EQ(rig.fx.projectiles.Live(), 1);
  GateRig hidden({GateAt(1, 3)});
  // Switched off after it was registered, which shows that the gate's own flag is read in flight
  // and that a place in the registry does not suffice.
  hidden.gates[0].active = false;
  hidden.fx.projectiles.Launch({0, 0}, {0, 6}, 1, 0, 0, 10, Color::white(), 0.2f, {});
  hidden.Fly(30);
  EXPECT_EQ(hidden.fx.projectiles.Live(), 1);
}

TEST(Gates, ATwoWayGateMultipliesBothWaysAndAQuietOneDoesNotPunch) {
  struct Case {
    bool forward_only, pulse;
    Vec2 from, vel;
    int live;
    bool punched;
  };
  // In turn: a two-way gate crossed from above, a forward-only gate crossed from above, and a gate
  // crossed forwards with its pulse turned off. The second and third separate the two effects: no
  // copies and no punch, then copies without a punch.
  for (const Case c : {Case{false, true, {0, 2}, {0, -6}, 3, true}, Case{true, true, {0, 2}, {0, -6}, 1, false},
                       Case{true, false, {0, 0}, {0, 6}, 3, false}}) {
    Gate g = GateAt(1, 3);
    g.forward_only = c.forward_only;
    g.pulse_on_hit = c.pulse;
    GateRig rig({g});
    rig.fx.projectiles.Launch(c.from, c.vel, 1, 0, 0, 10, Color::white(), 0.2f, {});
    bool punched = false;
    for (int i = 0; i < 30; ++i) {
      rig.Fly(1);
      // The punch is a short animation, with punch_t at 0 or more while it runs, so it is looked
      // for after each frame; a single look at the end could come too late.
      punched = punched || rig.gates[0].punch_t >= 0;
    }
    EXPECT_EQ(rig.fx.projectiles.Live(), c.live) << c.forward_only << c.pulse;
    EXPECT_EQ(punched, c.punched) << c.forward_only << c.pulse;
  }
}

// Each registered gate owns one bit of a projectile's gates_used mask, which sets the limit at 32.
// A refused gate gets bit -1. Deactivating a gate gives its bit back, and the next gate to
// register takes it, here bit 5.
TEST(Gates, TheThirtyThirdGateIsNotRegistered) {
  std::vector<Gate> gates(33, GateAt(1, 2));
  GateRegistry registry;
  for (int i = 0; i < 32; ++i) EXPECT_TRUE(registry.Activate(&gates[i]));
  EXPECT_FALSE(registry.Activate(&gates[32]));
  EXPECT_EQ(gates[32].bit, -1);
  registry.Deactivate(&gates[5]);
  EXPECT_EQ(registry.Live(), 31);
  EXPECT_TRUE(registry.Activate(&gates[32]));
  EXPECT_EQ(gates[32].bit, 5);
}

TEST(Gates, CopiesStopAtTheLiveCap) {
  // Gates 32 times 32 would fan a handful of projectiles into millions.
  std::vector<Gate> many;
  // Eight shots through two gates of 32 would already be 8 x 32 x 32 = 8192, and through all four
  // 8388608. The heights 1 to 4 are well within the 12 units flown in 120 frames.
  for (int i = 0; i < 4; ++i) many.push_back(GateAt(1 + i, 32, 10));
  GateRig rig(std::move(many));
  for (int i = 0; i < 8; ++i) rig.fx.projectiles.Launch({0, 0}, {0, 6}, 1, 0, 0, 10, Color::white(), 0.2f, {});
  std::vector<std::string> lines;
  // The sink captures `lines` by reference, so it has to be taken out again before that vector
  // goes out of scope.
  log::SetSink([&](log::Level, const std::string& line) { lines.push_back(line); });
  rig.Fly(120);
  log::SetSink(nullptr);
  EXPECT_LE(rig.fx.projectiles.Live(), ProjectilePool::kMaxLive);
  // Staying under the limit proves little unless the limit was reached; these two counts show that
  // copies were turned away.
  EXPECT_GT(rig.fx.projectiles.Refused(), 0);
  EXPECT_GT(rig.fx.projectiles.DroppedCopies(), 0);
  // Said once while the scene stays at the cap, not once a frame.
  const auto told = std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("copies are dropped") != std::string::npos; });
  EXPECT_EQ(told, 1) << (lines.empty() ? std::string() : lines.front());
}

// The shooter ------------------------------------------------------------------------------------

TEST(ShooterWeapons, SlotsReplaceInsideAndAppendOutside) {
  // An index inside the list replaces that weapon and any other index appends, so -1 and 5 both
  // add one and the count reaches 3 without gaps. Slot 1 then exists and is replaced.
  Shooter s;
  WeaponConfig a, b, c;
  s.SetWeaponInSlot(0, CreativeWeapon::Build(&a));
  s.SetWeaponInSlot(-1, CreativeWeapon::Build(&b));
  s.SetWeaponInSlot(5, CreativeWeapon::Build(&c));
  ASSERT_EQ(s.WeaponCount(), 3);
  s.SetWeaponInSlot(1, CreativeWeapon::Build(&a));
  EXPECT_EQ(s.WeaponCount(), 3);
  // Config() gives back the address passed to Build, so a weapon points at its caller's config and
  // the config must stay alive while the weapon is in use.
  EXPECT_EQ(s.Weapons()[1]->Config(), &a);
}

TEST(ShooterMuzzles, CountIsClampedAndIdleOnesHide) {
  struct Case {
    int asked, kept;
  };
  // With the built-in template the count is held between 1 and kTemplateMuzzles, so 0 still leaves
  // a muzzle to fire from.
  for (const Case c : {Case{0, 1}, Case{3, 3}, Case{50, Shooter::kTemplateMuzzles}}) {
    Shooter s;
    PlayerSettings ps;
    ps.MuzzleCount = c.asked;
    s.ApplySettings(ps);
    EXPECT_EQ(s.MuzzleCount(), c.kept);
  }
  DestructibleField field = Nothing(10, 10);
  CreativeEffects fx;
  Shooter s;
  PlayerSettings ps;
  ps.MuzzleCount = 3;
  ps.MuzzleMotion = MuzzleMotion::ContinuousOrbit;
  s.ApplySettings(ps);
  s.Init(&field, nullptr, &fx, {0, 1});
  WeaponConfig w;
  // Three muzzles but one weapon: the muzzles without a weapon are hidden, and the orbit is shared
  // out among those in use rather than among all three.
  s.SetWeaponInSlot(0, CreativeWeapon::Build(&w));
  s.Tick(1 / 60.0f, 0);
  EXPECT_TRUE(s.MuzzleVisible(0));
  EXPECT_FALSE(s.MuzzleVisible(1));
  EXPECT_FALSE(s.MuzzleVisible(2));
  // Alone on the orbit, it sits at base angle 0 (ahead of the body turned to heading (0, 1) is +x
  // turned by the body's -90 + 90).
  const MuzzlePoint m = s.MuzzleWorld(0);
  EXPECT_NEAR(AngleOf(m.direction), 0, 1e-3);
}

// A ship of the template with the settings, placed and started on the field.
std::unique_ptr<Shooter> Ship(const ShooterTemplate& t, const PlayerSettings& ps, Vec2 at, IDestructibleField* field,
                              CreativeEffects* fx) {
  // Template, settings and position are set before Init, and Init comes before the first Tick. The
  // shooter holds on to the field and effects pointers, so both must outlive the ship that the
  // caller receives.
  auto s = std::make_unique<Shooter>();
  s->SetTemplate(t);
  s->ApplySettings(ps);
  s->position = at;
  s->Init(field, nullptr, fx, {0, 1});
  return s;
}

// A ship without muzzles fires from its centre where its template aims.
TEST(ShooterAim, AWeaponWithoutAMuzzleFiresWhereTheTemplateAims) {
  // One solid cell at (8, 2), its centre (8.5, 2.5); the ship stands at (2, 2.5) heading up.
  DestructibleField field = Nothing(10, 10);
  field.SetCells([](float x, float y) { return x >= 8 && x <= 9 && y >= 2 && y <= 3; });
  DestructibleField empty = Nothing(10, 10);
  struct Case {
    AimMode aim;
    bool use_target;
    Vec2 target;
    bool solid;  // the field holds the cell
    Vec2 want;
  };
  const Case cases[] = {
      {AimMode::Forward, true, {2, 0}, true, {0, 1}},           // the heading, whatever else is set
      {AimMode::NearestCell, false, {}, true, {1, 0}},          // at the one cell, to the right
      {AimMode::NearestCell, false, {}, false, {0, 1}},         // no cell anywhere: the heading
      {AimMode::TowardTarget, true, {2, -1.5f}, true, {0, -1}}, // at the point, below
      {AimMode::TowardTarget, true, {2, 2.5f}, true, {0, 1}},   // standing on it: the heading
      {AimMode::TowardTarget, false, {2, -1.5f}, true, {0, 1}}, // no point set: the heading
  };
  for (const Case& c : cases) {
    ShooterTemplate t;
    // An empty list is kept as it is, with no built-in muzzles put in its place. MuzzleCount is
    // then 0, unlike the usual minimum of 1, and the weapon still fires, from the ship's centre.
    t.Muzzles.clear();
    t.Aim = c.aim;
    t.UseTarget = c.use_target;
    t.Target = c.target;
    CreativeEffects fx;
    PlayerSettings ps;
    ps.RotateBodyToHeading = false;
    // Standing at (2, 2.5) puts the ship level with the cell's centre, so the nearest-cell aim is
    // exactly (1, 0) and needs no looser tolerance.
    auto s = Ship(t, ps, {2, 2.5f}, c.solid ? &field : &empty, &fx);
    EXPECT_EQ(s->MuzzleCount(), 0);
    WeaponConfig w;
    s->SetWeaponInSlot(0, CreativeWeapon::Build(&w));
    s->Tick(1 / 30.0f, 0);
    ASSERT_EQ(fx.projectiles.Live(), 1) << static_cast<int>(c.aim);
    const Projectile& p = fx.projectiles.Slots()[0];
    // Normalised, so the check is on direction alone and does not depend on the projectile speed.
    EXPECT_NEAR(p.vel.normalized().x, c.want.x, 1e-4) << static_cast<int>(c.aim) << " " << c.target.y;
    EXPECT_NEAR(p.vel.normalized().y, c.want.y, 1e-4) << static_cast<int>(c.aim) << " " << c.target.y;
  }
}

TEST(ShooterAim, TheTemplatesMuzzlesProbeAndTargetAreTheShipsOwn) {
  // Two muzzles of the template, MuzzleCount 5 keeps both; the second fires along its angle.
  ShooterTemplate t;
  t.Muzzles = {{{0, 0.5f}, 90}, {{0.5f, 0}, 0}};
  PlayerSettings ps;
  ps.MuzzleCount = 5;
  // No sweep, so the muzzles stay at the angles the template gives: the second lies half a unit to
  // the right and fires along +x.
  ps.SweepArcDegrees = 0;
  DestructibleField open = Nothing(10, 10);
  CreativeEffects fx;
  auto s = Ship(t, ps, {}, &open, &fx);
  EXPECT_EQ(s->MuzzleCount(), 2);
  s->Tick(1 / 30.0f, 0);
  EXPECT_NEAR(s->MuzzleWorld(1).direction.x, 1, 1e-4);
  EXPECT_NEAR(s->MuzzleWorld(1).position.x, 0.5f, 1e-4);

  // A longer probe stops a runner farther from the cells: 1.5 ahead of a wall 1 away.
  DestructibleField wall = Wall(10, 10, 1);
  PlayerSettings runner;
  runner.Move = MoveMode::ForwardRunner;
  // From y = 0 the short probe ends at 0.55, in the open, so the ship can start to move. The long
  // one ends at 1.5, inside the wall that begins at y = 1, so the ship does not leave y = 0.
  for (const auto& [probe, moves] : {std::pair{0.55f, true}, std::pair{1.5f, false}}) {
    ShooterTemplate long_nose;
    long_nose.FrontProbe = probe;
    auto r = Ship(long_nose, runner, {5, 0}, &wall, &fx);
    for (int i = 0; i < 10; ++i) r->Tick(1 / 30.0f, i / 30.0f);
    EXPECT_EQ(r->position.y > 0, moves) << probe;
  }

  // The Orbit movement circles the template's target, not its start.
  ShooterTemplate around;
  around.UseTarget = true;
  around.Target = {4, 4};
  PlayerSettings orbit;
  orbit.Move = MoveMode::Orbit;
  orbit.OrbitMoveRadius = 2;
  orbit.OrbitMoveDegPerSec = 90;
  auto o = Ship(around, orbit, {1, 1}, &open, &fx);
  // One second at 90 degrees a second is a quarter turn from angle 0, which ends straight above
  // the target: (4, 4 + 2). Circling the start would have given (1, 3).
  o->Tick(1, 0);
  EXPECT_NEAR(o->position.x, 4, 1e-4);
  EXPECT_NEAR(o->position.y, 6, 1e-4);
}

TEST(ShooterMove, AForwardRunnerFacingCellsStandsStill) {
  // The cells begin 0.3 ahead of the ship, within its default probe. The position is compared
  // exactly because not even a small step may be taken.
  DestructibleField field = Wall(10, 10, 0.3f);
  CreativeEffects fx;
  Shooter s;
  PlayerSettings ps;
  ps.Move = MoveMode::ForwardRunner;
  s.ApplySettings(ps);
  s.position = {5, 0};
  s.Init(&field, nullptr, &fx, {0, 1});
  for (int i = 0; i < 30; ++i) s.Tick(1 / 30.0f, i / 30.0f);
  EXPECT_EQ(s.position, Vec2(5, 0));
  DestructibleField open = Nothing(10, 10);
  // The control with the same settings and no cells ahead: it does move, so standing still above
  // is due to the wall.
  Shooter free;
  free.ApplySettings(ps);
  free.Init(&open, nullptr, &fx, {0, 1});
  for (int i = 0; i < 30; ++i) free.Tick(1 / 30.0f, i / 30.0f);
  EXPECT_GT(free.position.y, 0.5f);
}

TEST(ShooterMove, OrbitCirclesItsStartFacingTheCentre) {
  DestructibleField field = Nothing(10, 10);
  CreativeEffects fx;
  Shooter s;
  PlayerSettings ps;
  ps.Move = MoveMode::Orbit;
  ps.OrbitMoveRadius = 2;
  ps.OrbitMoveDegPerSec = 90;
  s.ApplySettings(ps);
  s.position = {1, 1};
  s.Init(&field, nullptr, &fx, {0, 1});
  // With no target in use, the start at (1, 1) is the centre. A quarter turn ends at (1, 3), from
  // where the centre is straight down, hence a heading of y = -1.
  s.Tick(1, 0);
  EXPECT_NEAR(s.position.x, 1, 1e-4);
  EXPECT_NEAR(s.position.y, 3, 1e-4);
  EXPECT_NEAR(s.Heading().y, -1, 1e-4);
}

}  // namespace
}  // namespace orv::creatives
