// Beams, bolts and impacts: timing of the punch and fade, attached beams, bolt geometry from the
// seeded generator, reuse of the effect objects and the shared impact systems.
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "tests/game/weapons/fx/fx_fixture.h"

namespace orv::test {
namespace {

using weapons::AttackOrigin;
using weapons::BeamFx;
using weapons::BoltPath;
using weapons::ImpactFx;
using weapons::OriginList;
using weapons::PolyBeamFx;
using weapons::RuntimeFx;

using BeamFxTest = FxTest;

// Reads the gradient at position 0, the start of the line; the fade checks below take that one
// sample as the beam's alpha.
float AlphaOf(const LineRenderer* l) { return l->style.colorGradient.Evaluate(0).a; }

// The width starts at 1.6 times the base and falls by 6 per second: at +0.06 s it is 1.6 - 0.36 =
// 1.24. The alpha holds at 1 for the first half of the 0.08 s window and then runs linearly to 0,
// so +0.06 s gives 0.5 and +0.079 s gives 0.001 / 0.04 = 0.025.
TEST_F(BeamFxTest, PunchesWideNarrowsAndFadesOverItsWindow) {
  GameObject* ship = GameObject::Create("Ship");
  BeamFx beam(ship->transform(), "Beam0", {0.6f, 0.95f, 1, 1}, 0.06f, 0.08f);
  const float base = beam.BaseWidth();
  EXPECT_FLOAT_EQ(base, 0.18f);
  const float t = now;
  beam.Show({0, 0, 0}, {1, 0, 0});
  LineRenderer* l = beam.Line();
  ASSERT_TRUE(l->enabled());
  EXPECT_EQ(l->GetPosition(1).x, 1);
  // Along the line the width runs from 1 to 0.72 of the current width.
  EXPECT_FLOAT_EQ(l->style.widthCurve.Evaluate(1), 0.72f);
  struct Step {
    float at;
    bool visible;
    float width_scale;  // of the base width
    float alpha;
  };
  const Step steps[] = {
      {0.0f, true, 1.6f, 1.0f},   {0.02f, true, 1.48f, 1.0f}, {0.04f, true, 1.36f, 1.0f},
      {0.06f, true, 1.24f, 0.5f}, {0.079f, true, 1.126f, 0.025f}, {0.08f, false, 0, 0},
  };
  for (const Step& s : steps) {
    now = t + s.at;
    // The delta stays 0.02 although the clock moves unevenly, and the first step expects the full
    // 1.6 after a tick at +0. The expected values depend on the time since Show, not on summed
    // deltas.
    beam.Tick(0.02f);
    // The end of the window counts as over: at exactly +0.08 s the line is already off.
    ASSERT_EQ(l->enabled(), s.visible) << "at +" << s.at;
    // The zeros in the last row are fillers; a hidden line's width and alpha are not compared.
    if (!s.visible) continue;
    EXPECT_NEAR(l->style.widthMultiplier, s.width_scale * base, 1e-3f) << "at +" << s.at;
    EXPECT_NEAR(AlphaOf(l), s.alpha, 2e-3f) << "at +" << s.at;
  }
  // The same line comes back for the next shot.
  now += 1;
  beam.Show({0, 0, 0}, {0, 2, 0});
  EXPECT_EQ(beam.Line(), l);
  EXPECT_TRUE(l->enabled());
  // Showing again restarts the punch at its widest instead of carrying on from the narrowed width
  // of the first shot.
  EXPECT_NEAR(l->style.widthMultiplier, 1.6f * base, 1e-5f);
}

// The hit point is kept relative to the origin's position and facing. Facing (1, 0), the hit (2,
// 1) is 2 ahead and 1 to the left; from (5, 5) facing up that becomes (5 - 1, 5 + 2) = (4, 7). The
// direction (0, 3) is not of unit length, and its length must not stretch the offset.
TEST_F(BeamFxTest, AttachedBeamFollowsItsOriginAndEndsWithIt) {
  BeamFx beam(nullptr, "Beam0", Color::white(), 0.1f, 0.08f);
  OriginList origins{AttackOrigin::AtPoint({0, 0}, {1, 0})};
  const float t = now;
  // The start (9, 9) is a fallback for a source that can't be used; with a valid index the origin
  // gives the start.
  beam.ShowFrom(&origins, 0, {9, 9, 0}, {2, 1, 0});
  ASSERT_TRUE(beam.Attached());
  EXPECT_FLOAT_EQ(beam.LiveWindow(), 0.4f);  // never shorter than 0.4 s while attached
  EXPECT_FLOAT_EQ(beam.HideTime(), t + 0.4f);
  // The carrier moves to (5, 5) and turns to face up: the hit point turns with it.
  origins[0] = AttackOrigin::AtPoint({5, 5}, {0, 3});
  // This is past the beam's own 0.08 s but inside the 0.4 s attached minimum, so the line is still
  // up and can be measured.
  now = t + 0.1f;
  beam.Tick(0.1f);
  EXPECT_NEAR(beam.Line()->GetPosition(0).x, 5, 1e-5f);
  EXPECT_NEAR(beam.Line()->GetPosition(1).x, 4, 1e-5f);
  EXPECT_NEAR(beam.Line()->GetPosition(1).y, 7, 1e-5f);
  // The carrier drops the origin: the beam goes.
  origins.clear();
  // The beam looks the origin up through the list pointer on its tick, so emptying the list is
  // enough to end it. At +0.2 s the 0.4 s window is still open, which leaves the lost origin as
  // the reason it hides.
  now = t + 0.2f;
  beam.Tick(0.1f);
  EXPECT_FALSE(beam.Visible());
  EXPECT_FALSE(beam.Attached());
}

// With a bad index or a null source ShowFrom falls back to the start point it was given and to the
// beam's own 0.08 s, without the attached minimum.
TEST_F(BeamFxTest, ShowFromAnIndexOutsideTheSourceIsAFixedBeam) {
  BeamFx beam(nullptr, "Beam0", Color::white(), 0.1f, 0.08f);
  OriginList origins{AttackOrigin::AtPoint({0, 0}, {})};
  beam.ShowFrom(&origins, 3, {1, 1, 0}, {2, 2, 0});
  EXPECT_FALSE(beam.Attached());
  EXPECT_FLOAT_EQ(beam.LiveWindow(), 0.08f);
  EXPECT_EQ(beam.Line()->GetPosition(0).x, 1);
  beam.ShowFrom(nullptr, 0, {3, 3, 0}, {4, 4, 0});
  EXPECT_EQ(beam.Line()->GetPosition(0).x, 3);
  // An attached show with a bad index shows nothing.
  now += 5;
  // Lets the fixed beam from the last show run out first; otherwise it could still be visible and
  // hide what ShowAttached does. ShowAttached takes no start point, so it has nothing to fall back
  // on.
  beam.Tick(0);
  beam.ShowAttached(&origins, 1, {1, 1, 0});
  EXPECT_FALSE(beam.Visible());
}

TEST_F(BeamFxTest, StrikeLeavesFlashesAtBothEndsAndDust) {
  BeamFx beam(nullptr, "Beam0", {1, 0.55f, 0.2f, 1}, 0.1f, 0.12f);
  beam.Show({0, 0, 0}, {3, 0, 0});
  ASSERT_NE(ImpactFx::FlashSystem(), nullptr);
  // One flash and three sparks at each end; one dust mote at the hit.
  EXPECT_EQ(ImpactFx::FlashSystem()->ParticleCount(), 8);
  EXPECT_EQ(ImpactFx::DustSystem()->ParticleCount(), 1);
  const auto flash = ImpactFx::FlashSystem()->Particles()[0];
  EXPECT_FLOAT_EQ(flash.position.x, 3);
  EXPECT_FLOAT_EQ(flash.startSize, 0.35f);
  EXPECT_FLOAT_EQ(flash.startLifetime, 0.16f);
  EXPECT_FLOAT_EQ(flash.startColor.g, 0.55f);
  const auto muzzle = ImpactFx::FlashSystem()->Particles()[4];
  EXPECT_FLOAT_EQ(muzzle.position.x, 0);
  // The muzzle flash is the hit flash scaled by 0.45, here 0.1575 against 0.35.
  EXPECT_FLOAT_EQ(muzzle.startSize, 0.45f * 0.35f);
  // Spark speed and lifetime are random draws, so they are checked against their ranges; the small
  // slack on speed covers rounding in the hypotenuse.
  for (int i = 1; i < 4; ++i) {
    const auto& spark = ImpactFx::FlashSystem()->Particles()[static_cast<std::size_t>(i)];
    const float speed = std::hypot(spark.velocity.x, spark.velocity.y);
    EXPECT_GE(speed, 1.5f - 1e-4f);
    EXPECT_LE(speed, 3.0f + 1e-4f);
    EXPECT_GE(spark.startLifetime, 0.2f);
    EXPECT_LE(spark.startLifetime, 0.35f);
  }
  EXPECT_EQ(ImpactFx::Root()->transform()->parent(), RuntimeFx::SceneFxRoot());
}

using BoltPathTest = FxTest;

TEST_F(BoltPathTest, PointCountsFollowTheSubdivisions) {
  struct Case {
    int nodes, subdivisions, points;
  };
  // The count is (nodes - 1) x 2^subdivisions + 1, with subdivisions clamped to 0..3: 4 nodes at 3
  // give 3 x 8 + 1 = 25, while 7 counts as 3 (9 points) and -1 as 0 (2 points). Fewer than two
  // nodes have no segment, and the count is that of the nodes.
  const Case cases[] = {{2, 2, 5}, {2, 0, 2}, {2, 7, 9}, {2, -1, 2}, {3, 1, 5}, {4, 3, 25}, {1, 2, 1}, {0, 2, 0}};
  for (const Case& c : cases) {
    std::vector<Vec3> base;
    for (int i = 0; i < c.nodes; ++i) base.push_back({static_cast<float>(i), static_cast<float>(i % 2), 0.5f});
    std::vector<Vec3> out;
    const int n = BoltPath::Build(base, out, 0.3f, c.subdivisions, 42);
    ASSERT_EQ(n, c.points) << c.nodes << " nodes, " << c.subdivisions << " subdivisions";
    EXPECT_GE(static_cast<int>(out.size()), n);
    // One node or none would make the stride below divide by zero or a negative number.
    if (c.nodes < 2) continue;
    // Original nodes sit at multiples of the stride, for example at 0, 8, 16 and 24 of 25 points.
    // They must come through exactly, since displacement applies to the inserted midpoints.
    const int stride = (n - 1) / (c.nodes - 1);
    for (int i = 0; i < c.nodes; ++i) {
      EXPECT_EQ(out[static_cast<std::size_t>(i * stride)].x, base[static_cast<std::size_t>(i)].x);
      EXPECT_EQ(out[static_cast<std::size_t>(i * stride)].y, base[static_cast<std::size_t>(i)].y);
    }
    for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(i)].z, 0.5f);
  }
}

TEST_F(BoltPathTest, MidpointsMoveAlongTheNormalBySeededDraws) {
  // One subdivision of (0,0)-(2,0): the midpoint moves along (0, 1) by jag x 2 x (2r - 1), r the
  // seed's first draw; two subdivisions halve the jaggedness for the second level.
  const double r0 = 1559595546.0 / 2147483647.0;  // seed 0
  const double r42 = 1434747710.0 / 2147483647.0;  // seed 42
  struct Case {
    std::int32_t seed;
    double r;
  };
  for (const Case c : {Case{0, r0}, Case{42, r42}}) {
    const Vec3 base[] = {{0, 0, 0}, {2, 0, 0}};
    std::vector<Vec3> out;
    ASSERT_EQ(BoltPath::Build(base, out, 0.25f, 1, c.seed), 3);
    // For seed 0, r is about 0.7262, so y is 0.25 x 2 x 0.4525 = 0.226; for seed 42, r is about
    // 0.6681 and y about 0.168. x stays at 1 because the normal has no x part.
    EXPECT_FLOAT_EQ(out[1].x, 1);
    EXPECT_NEAR(out[1].y, 0.25 * 2 * (2 * c.r - 1), 1e-6) << "seed " << c.seed;
  }
  // Same seed, same bolt; another seed, another bolt.
  const Vec3 base[] = {{0, 0, 0}, {1, 1, 0}, {3, 0, 0}};
  std::vector<Vec3> a, b, c;
  BoltPath::Build(base, a, 0.2f, 3, 1234);
  BoltPath::Build(base, b, 0.2f, 3, 1234);
  BoltPath::Build(base, c, 0.2f, 3, 1235);
  bool differs = false;
  // The three vectors have equal sizes, as the point count depends on nodes and subdivisions and
  // not on the seed. The nodes match under both seeds, so a single differing y among the midpoints
  // is enough.
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].x, b[i].x);
    EXPECT_EQ(a[i].y, b[i].y);
    differs = differs || a[i].y != c[i].y;
  }
  EXPECT_TRUE(differs);
}

// Displacement scales with segment length, so coincident nodes give no offset even at jaggedness
// 1, and the exact comparisons would also catch a NaN from normalising a zero vector. The buffer
// keeps its 40 entries: callers must use the returned 9, not the vector's size.
TEST_F(BoltPathTest, ZeroLengthSegmentsStayPutAndBuffersOnlyGrow) {
  const Vec3 same[] = {{1, 1, 0}, {1, 1, 0}};
  std::vector<Vec3> out(40);
  ASSERT_EQ(BoltPath::Build(same, out, 1.0f, 3, 5), 9);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(out[static_cast<std::size_t>(i)].x, 1);
    EXPECT_EQ(out[static_cast<std::size_t>(i)].y, 1);
  }
  EXPECT_EQ(out.size(), 40u);
}

using PolyBeamFxTest = FxTest;

TEST_F(PolyBeamFxTest, BoltShowsJaggedWithItsWrapAndFades) {
  PolyBeamFx bolt(nullptr, "Arc", {0.5f, 0.7f, 1, 1}, 0.1f, 0.2f, 0.0f, true, true);
  ASSERT_NE(bolt.WrapLine(), nullptr);
  EXPECT_EQ(bolt.WrapLine()->gameObject()->name(), "ArcWrap");
  EXPECT_FLOAT_EQ(bolt.WrapLine()->style.widthMultiplier, 0.4f * 0.3f);
  EXPECT_FLOAT_EQ(bolt.Line()->style.widthCurve.Evaluate(1), 0.55f);
  const Vec3 nodes[] = {{0, 0, 0}, {2, 0, 0}, {4, 1, 0}};
  const float t = now;
  bolt.Show(nodes);
  ASSERT_TRUE(bolt.Visible());
  EXPECT_EQ(bolt.Line()->PositionCount(), 9);  // two subdivisions by default
  EXPECT_TRUE(bolt.WrapLine()->enabled());
  EXPECT_EQ(bolt.WrapLine()->PositionCount(), 9);
  // The wrap is the colour moved 45% toward white at 85% of the alpha.
  const Color wrap = bolt.WrapLine()->style.colorGradient.Evaluate(0);
  EXPECT_NEAR(wrap.r, 0.725f, 1e-5f);
  EXPECT_NEAR(wrap.a, 0.85f, 1e-5f);
  // Fade over the last 40% of the window.
  struct Step {
    float at, alpha;
  };
  // The fade starts at 0.6 x 0.2 = 0.12 s and lasts 0.08 s, so +0.16 s is halfway.
  for (const Step s : {Step{0.1f, 1}, Step{0.12f, 1}, Step{0.16f, 0.5f}}) {
    now = t + s.at;
    bolt.Tick(0);
    EXPECT_NEAR(bolt.Line()->style.colorGradient.Evaluate(0).a, s.alpha, 2e-3f) << "at +" << s.at;
  }
  now = t + 0.2f;
  bolt.Tick(0);
  EXPECT_FALSE(bolt.Visible());
  EXPECT_FALSE(bolt.WrapLine()->enabled());
}

TEST_F(PolyBeamFxTest, FlickerReRollsOnItsIntervalAndAReshowKeepsThePattern) {
  PolyBeamFx bolt(nullptr, "Arc", Color::white(), 0.1f, 1.0f, 0.0f, true, false);
  const Vec3 nodes[] = {{0, 0, 0}, {3, 0, 0}};
  const float t = now;
  bolt.Show(nodes);
  const std::int32_t first = bolt.Seed();
  // Point 2 is the middle of the five points of this one-segment bolt, the first midpoint to be
  // displaced.
  const float y1 = bolt.Line()->GetPosition(2).y;
  now = t + 0.05f;
  bolt.Show(nodes);  // still visible: same pattern
  EXPECT_EQ(bolt.Seed(), first);
  EXPECT_EQ(bolt.Line()->GetPosition(2).y, y1);
  bolt.Tick(0);
  EXPECT_EQ(bolt.Seed(), first);
  // This is 0.081 s after the first show but just 0.031 s after the second: showing a visible bolt
  // again does not put off its next re-roll.
  now = t + 0.081f;
  bolt.Tick(0);
  EXPECT_NE(bolt.Seed(), first);
}

// Between re-rolls a still bolt hands its line the same points (the ribbon is kept); new nodes,
// a moved origin and a new jaggedness reshape it at once.
TEST_F(PolyBeamFxTest, AStillBoltKeepsItsPointsUntilSomethingReshapesIt) {
  PolyBeamFx bolt(nullptr, "Arc", Color::white(), 0.1f, 1.0f, 0.0f, true, true);
  OriginList origins{AttackOrigin::AtPoint({0, 0}, {})};
  const Vec3 nodes[] = {{0, 0, 0}, {3, 0, 0}, {5, 2, 0}};
  const float t = now;
  bolt.ShowAttached(&origins, 0, nodes);
  // Compares how often each line was given new points, for the bolt and its wrap together.
  auto versions = [&] { return std::pair{bolt.Line()->PositionsVersion(), bolt.WrapLine()->PositionsVersion()}; };
  const auto shown = versions();
  now = t + 0.03f;
  bolt.Tick(0);
  EXPECT_EQ(versions(), shown) << "still, before the re-roll";

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // Both ends match the first path; the moved middle node alone has to trigger the rebuild.
  const Vec3 other[] = {{0, 0, 0}, {2, 1, 0}, {5, 2, 0}};
  const Change changes[] = {
      {"new nodes", [&] { bolt.ShowAttached(&origins, 0, other); }},
      {"moved origin", [&] { origins[0] = AttackOrigin::AtPoint({1, 0}, {}); }},
      {"jaggedness", [&] { RuntimeFx::SetBoltJaggedness(0.3f); }},
  };
  // The clock stays at +0.03 s for the whole loop, so a re-roll can't be what reshapes the bolt.
  // The second tick changes nothing and must leave both versions alone. The changes build on one
  // another, as the bolt is not reset between them.
  for (const Change& c : changes) {
    const auto before = versions();
    const Vec3 mid_before = bolt.Line()->GetPosition(2);
    c.apply();
    bolt.Tick(0);
    EXPECT_NE(versions().first, before.first) << c.what;
    EXPECT_FALSE(bolt.Line()->GetPosition(2) == mid_before) << c.what;
    const auto after = versions();
    bolt.Tick(0);
    EXPECT_EQ(versions(), after) << "still again after " << c.what;
  }
  EXPECT_TRUE(bolt.Visible());
}

TEST_F(PolyBeamFxTest, FewerThanTwoNodesHideAndAttachedNodesMoveWithTheOrigin) {
  PolyBeamFx bolt(nullptr, "Arc", Color::white(), 0.1f, 0.1f, 0.0f, false, false);
  const Vec3 one[] = {{1, 1, 0}};
  bolt.Show(one);
  EXPECT_FALSE(bolt.Visible());

  OriginList origins{AttackOrigin::AtPoint({0, 0}, {})};
  const Vec3 nodes[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
  bolt.ShowAttached(&origins, 0, nodes);
  ASSERT_TRUE(bolt.Visible());
  EXPECT_EQ(bolt.Line()->PositionCount(), 6);  // not fractal: the nodes themselves
  origins[0] = AttackOrigin::AtPoint({1, 2}, {});
  now += 0.2f;  // beyond the duration, inside the attached minimum of 0.4 s
  bolt.Tick(0);
  ASSERT_TRUE(bolt.Visible());
  EXPECT_FLOAT_EQ(bolt.Line()->GetPosition(5).x, 6);
  EXPECT_FLOAT_EQ(bolt.Line()->GetPosition(5).y, 2);
  // A shorter path reuses the grown buffers.
  const Vec3 three[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  bolt.Show(three);
  EXPECT_EQ(bolt.NodeCount(), 3);
  EXPECT_EQ(bolt.NodeCapacity(), 6u);
  // The line's count has to shrink with the path, or the three old points left in the buffer would
  // still be drawn.
  EXPECT_EQ(bolt.Line()->PositionCount(), 3);
  origins.clear();
  // The clock has not moved since Show, so the fixed bolt's 0.1 s window is still open.
  bolt.ShowAttached(&origins, 0, three);  // invalid source: detaches, the fixed bolt stays
  EXPECT_TRUE(bolt.Visible());
}

using ImpactFxTest = FxTest;

TEST_F(ImpactFxTest, DustIsBudgetedAtTwoMotesAndFour) {
  struct Step {
    float at;
    int new_motes;
    float budget;
  };
  // The budget refills at 20 motes per second up to 4, and a call spends at most 2 whole motes. At
  // 1 s it is full, 4 - 2 = 2; at 1.01 s it is 2 + 0.2 - 2 = 0.2; at 1.06 s 0.2 + 1 allows one
  // mote and leaves 0.2. The first call has a single mote to spend.
  const Step steps[] = {{0, 1, 0}, {0, 0, 0}, {1, 2, 2}, {1.01f, 2, 0.2f}, {1.06f, 1, 0.2f}};
  const float t = now;
  int total = 0;
  for (const Step& s : steps) {
    now = t + s.at;
    ImpactFx::Dust({0, 0, 0}, {1, 1, 1, 0.8f});
    total += s.new_motes;
    ASSERT_EQ(ImpactFx::DustSystem()->ParticleCount(), total) << "at +" << s.at;
    EXPECT_NEAR(ImpactFx::DustBudget(), s.budget, 1e-3f) << "at +" << s.at;
  }
  for (const Particle& p : ImpactFx::DustSystem()->Particles()) {
    // Dust takes half the alpha of the colour it is given, 0.8 here.
    EXPECT_FLOAT_EQ(p.startColor.a, 0.4f);
    EXPECT_LE(std::hypot(p.position.x, p.position.y), 0.15f + 1e-5f);
    EXPECT_GE(p.startSize, 0.04f);
    EXPECT_LE(p.startSize, 0.09f);
  }
  // No rate, no dust.
  RuntimeFx::SetDigDustPerSecond(0);
  // At the earlier rate five seconds would have filled the budget.
  now += 5;
  ImpactFx::Dust({0, 0, 0}, Color::white());
  EXPECT_EQ(ImpactFx::DustSystem()->ParticleCount(), total);
}

TEST_F(ImpactFxTest, WithoutFlashesOnlyDustIsMade) {
  RuntimeFx::ConfigureWeaponFeel(0.08f, 0.14f, 2, 1.6f, false, 0.35f, 20);
  ImpactFx::Flash({0, 0, 0}, Color::white(), 1);
  ImpactFx::Burst({0, 0, 0}, Color::white(), 1, 12);
  // The impact objects are made on first use, and with flashes off neither call gets that far. The
  // dust call then creates both systems, which is why the flash system exists below but is empty.
  EXPECT_EQ(ImpactFx::Root(), nullptr);
  EXPECT_EQ(ImpactFx::FlashSystem(), nullptr);
  ImpactFx::Dust({0, 0, 0}, Color::white());
  ASSERT_NE(ImpactFx::DustSystem(), nullptr);
  EXPECT_EQ(ImpactFx::DustSystem()->ParticleCount(), 1);
  EXPECT_EQ(ImpactFx::FlashSystem()->ParticleCount(), 0);
}

TEST_F(ImpactFxTest, BurstAndTheSystemsComeBackAfterTheyWereDestroyed) {
  ImpactFx::Burst({1, 1, 0}, {1, 0, 0, 1}, 2, 10);
  ParticleSystem* flash = ImpactFx::FlashSystem();
  // One flash, one white core and the 10 sparks asked for. The burst colour has no green, so green
  // at 1 in particle 1 identifies the core.
  ASSERT_EQ(flash->ParticleCount(), 12);
  EXPECT_FLOAT_EQ(flash->Particles()[0].startSize, 2 * 0.35f * 2.2f);
  EXPECT_FLOAT_EQ(flash->Particles()[1].startColor.g, 1);  // the white core
  EXPECT_EQ(flash->SortingOrder(), 6);
  EXPECT_EQ(ImpactFx::DustSystem()->SortingOrder(), 3);
  // A scene change takes the "[FX]" root and everything under it.
  DestroyImmediate(RuntimeFx::SceneFxRoot()->gameObject());
  // The accessor must report null once the objects are destroyed, not hand back the old pointer;
  // the next flash then builds a new pair.
  EXPECT_EQ(ImpactFx::FlashSystem(), nullptr);
  ImpactFx::Flash({0, 0, 0}, Color::white(), 1);
  ASSERT_NE(ImpactFx::FlashSystem(), nullptr);
  EXPECT_EQ(ImpactFx::FlashSystem()->ParticleCount(), 4);
  // A feel change rebuilds them too.
  GameObject* before = ImpactFx::Root();
  // Flashes stay on here: the configure call by itself drops the systems, and the next effect
  // makes them under the new settings.
  RuntimeFx::ConfigureWeaponFeel(0.08f, 0.14f, 2, 1.6f, true, 0.35f, 20);
  EXPECT_EQ(ImpactFx::FlashSystem(), nullptr);
  ImpactFx::Flash({0, 0, 0}, Color::white(), 1);
  EXPECT_NE(ImpactFx::Root(), before);
  EXPECT_EQ(ImpactFx::FlashSystem()->ParticleCount(), 4);
}

}  // namespace
}  // namespace orv::test
