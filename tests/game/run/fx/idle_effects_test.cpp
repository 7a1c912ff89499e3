// The special cells' idle effects: the scan of the drawn window, the pulse beats and the
// explosive cells' arcs, driven on the test's clock.
#include <cfloat>
#include <cmath>
#include <memory>

#include "engine/render/line_renderer.h"
#include "fx_run_fixture.h"
#include "game/run/fx/block_break_fx.h"
#include "game/seams/loadout_hooks.h"
#include "game/state/records.h"

namespace orv::test {
namespace {

using run::BlockBreakFx;
using run::RunFxConfig;

class IdleFxTest : public FxRunTest {
 protected:
  void TearDown() override {
    SkillBuffs::SpecialBlockEffectMultiplierHandler = nullptr;
    FxRunTest::TearDown();
  }

  // Effects over `g` (cell size `cell`) whose renderer draws `window` (the whole grid when empty).
  BlockBreakFx* Build(run::MiningGrid* g, const RunFxConfig* config = nullptr, run::CellRect window = {},
                      float cell = 1.0f) {
    grid_ptr = g;
    frame = run::PlanetFrame(g, 0.5f * cell * static_cast<float>(g->Size()));
    if (window.Empty()) window = {0, 0, g->Size(), g->Size()};
    run::PlanetDrawnView view;
    view.DrawnWindow = [window]() -> std::optional<run::CellRect> { return window; };
    auto* fx = Make<BlockBreakFx>("planet");
    fx->SetDrawnView(std::move(view));
    fx->Init(&frame, config, nullptr);
    return fx;
  }
  // One frame at the test's clock, `dt` later.
  void Tick(BlockBreakFx* fx, float dt) {
    now += dt;
    fx->Step(dt);
  }
  // A grid of empty cells with the listed specials.
  static std::unique_ptr<run::MiningGrid> Sparse(int size, std::initializer_list<std::tuple<int, int, BlockKind>> cells) {
    return Filled(size, cells, false);
  }
  static int Live(const BlockBreakFx* fx) { return fx->IdlePulses()->ParticleCount(); }
  static float LargestParticle(const BlockBreakFx* fx) {
    std::vector<Particle> ps(static_cast<std::size_t>(Live(fx)));
    fx->IdlePulses()->GetParticles(ps);
    float m = 0;
    for (const Particle& p : ps) m = std::max(m, p.startSize);
    return m;
  }

  run::MiningGrid* grid_ptr = nullptr;
  run::PlanetFrame frame;
};

// The scan lists row by row from the lowest y, each row from the lowest x, inside the drawn
// window only, and stops at 256 listed cells: explosive cells past the cap claim no arc.
TEST_F(IdleFxTest, ScanListsRowByRowInsideTheWindowUpTo256) {
  auto g = Filled(40, {});
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if ((x + y) % 2 == 0) g->MutateKind(x, y, (x % 4 == 0) ? BlockKind::Gold : BlockKind::Energy);
  g->MutateKind(1, 2, BlockKind::Explosive);    // inside the first 256
  g->MutateKind(35, 38, BlockKind::Explosive);  // after the cap
  g->MutateKind(3, 40 - 1, BlockKind::Exotic);
  BlockBreakFx* fx = Build(g.get());
  Tick(fx, 0.016f);

  const auto& cells = fx->IdleCells();
  ASSERT_EQ(cells.size(), 256u);
  int i = 0;
  for (int y = 0; y < 40 && i < 256; ++y)
    for (int x = 0; x < 40 && i < 256; ++x) {
      if (!g->IsSolid(x, y) || g->GetKind(x, y) == BlockKind::Normal || g->GetKind(x, y) == BlockKind::Explosive) continue;
      ASSERT_EQ(cells[static_cast<std::size_t>(i)].X, x) << i;
      ASSERT_EQ(cells[static_cast<std::size_t>(i)].Y, y) << i;
      EXPECT_EQ(cells[static_cast<std::size_t>(i)].Kind, g->GetKind(x, y));
      ++i;
    }
  EXPECT_EQ(fx->ActiveArcs(), 1);
  EXPECT_EQ(fx->Arc(0).X, 1);
  EXPECT_EQ(fx->Arc(0).Y, 2);

  // A drawn window of 6 x 4 cells lists only what lies inside it.
  BlockBreakFx* windowed = Build(g.get(), nullptr, {10, 20, 6, 4});
  Tick(windowed, 0.016f);
  EXPECT_EQ(windowed->IdleCells().size(), 12u);
  for (const auto& c : windowed->IdleCells()) {
    EXPECT_TRUE(c.X >= 10 && c.X < 16 && c.Y >= 20 && c.Y < 24) << c.X << "," << c.Y;
  }
}

// Sixteen arcs at most; a seventeenth explosive cell gets the arc its neighbour freed, at the
// rescan after that neighbour was mined.
TEST_F(IdleFxTest, ExplosiveCellsClaimAtMostSixteenArcs) {
  auto g = Filled(20, {});
  for (int x = 0; x < 17; ++x) g->MutateKind(x, 3, BlockKind::Explosive);
  BlockBreakFx* fx = Build(g.get());
  Tick(fx, 0.016f);
  EXPECT_EQ(fx->ActiveArcs(), BlockBreakFx::kIdleArcPool);
  EXPECT_TRUE(fx->IdleCells().empty()) << "explosive cells are not listed for pulses";
  Tick(fx, 0.016f);  // claimed at the scan, drawn from the next frame
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(fx->Arc(i).X, i);
    EXPECT_TRUE(fx->Arc(i).Line->enabled());
  }

  g->ForceDestroy(4, 3);
  Tick(fx, 0.016f);  // the arc on the mined cell switches off on the next frame
  EXPECT_FALSE(fx->Arc(4).Active);
  EXPECT_FALSE(fx->Arc(4).Line->enabled());
  EXPECT_EQ(fx->ActiveArcs(), 15);

  for (int f = 0; f < 30; ++f) Tick(fx, 0.016f);  // past the next rescan
  EXPECT_EQ(fx->ActiveArcs(), 16);
  EXPECT_EQ(fx->Arc(4).X, 16);
  // The freed arc starts fresh on its new cell: no ghost of the bolt it drew on the mined one.
  EXPECT_FALSE(fx->Arc(4).HasGhost);
  for (int i = 0; i < 16; ++i) {
    if (i == 4) continue;
    EXPECT_EQ(fx->Arc(i).X, i) << "an arc keeps its cell across rescans";
  }
}

// Each cell beats at hash(x, y) / 1024 of the period: the first beat at or after the scan.
TEST_F(IdleFxTest, PulsePhaseComesFromTheCellHash) {
  struct Case {
    int x, y;
    float next;  // period 0.8 s, scanned at t = 10
  };
  const Case cases[] = {{0, 0, 10.4f}, {1, 0, 10.472656f}, {0, 1, 10.524219f},
                        {3, 7, 10.660938f}, {12, 5, 10.255469f}, {40, 33, 10.192969f}};
  for (const Case& c : cases)
    EXPECT_NEAR(BlockBreakFx::NextPulseTime(c.x, c.y, 0.8f, 10.0f), c.next, 1e-4f) << c.x << "," << c.y;
  // A scan time on a beat is that beat.
  EXPECT_NEAR(BlockBreakFx::NextPulseTime(0, 0, 0.8f, 10.4f), 10.4f, 1e-4f);

  auto g = Sparse(48, {{12, 5, BlockKind::Gold}, {40, 33, BlockKind::Energy}, {3, 7, BlockKind::Exotic}});
  BlockBreakFx* fx = Build(g.get());
  now = 10.0f - 0.016f;
  Tick(fx, 0.016f);
  ASSERT_EQ(fx->IdleCells().size(), 3u);
  EXPECT_NEAR(fx->IdleCells()[0].NextPulseAt, 10.255469f, 1e-4f);  // (12, 5) in the row y = 5
  EXPECT_NEAR(fx->IdleCells()[1].NextPulseAt, 10.660938f, 1e-4f);  // (3, 7)
  EXPECT_NEAR(fx->IdleCells()[2].NextPulseAt, 10.192969f, 1e-4f);  // (40, 33)

  // Nothing before the beat, a pulse at it, the next one a period later.
  now = 10.18f;
  fx->Step(0.016f);
  EXPECT_EQ(Live(fx), 0);
  now = 10.2f;
  fx->Step(0.016f);
  EXPECT_EQ(Live(fx), 3) << "an energy pulse: one glow and two motes";
  EXPECT_NEAR(fx->IdleCells()[2].NextPulseAt, 10.992969f, 1e-4f);
}

// ShimmerPerSecond 0 counts as 1 (a beat every 8 s); the shimmer off builds no idle effects.
TEST_F(IdleFxTest, ShimmerSettings) {
  auto g = Sparse(8, {{2, 2, BlockKind::Gold}, {4, 4, BlockKind::Explosive}});
  RunFxConfig slow;
  slow.ShimmerPerSecond = 0;
  EXPECT_FLOAT_EQ(Build(g.get(), &slow)->PulsePeriod(), 8.0f);
  EXPECT_FLOAT_EQ(Build(g.get())->PulsePeriod(), 0.8f);

  RunFxConfig off;
  off.EnableSpecialShimmer = false;
  BlockBreakFx* fx = Build(g.get(), &off);
  for (int f = 0; f < 60; ++f) Tick(fx, 0.016f);
  EXPECT_EQ(fx->IdlePulses(), nullptr);
  EXPECT_EQ(fx->ActiveArcs(), 0);
  EXPECT_TRUE(fx->IdleCells().empty());
}

// A skill's special-block multiplier: energy and gold beat 1.5 times as often with larger motes,
// exotic cells keep their beat, and a strike throws 4 sparks instead of 2 and strikes sooner.
TEST_F(IdleFxTest, AmplificationQuickensAndEnlarges) {
  struct Case {
    float multiplier;
    float energy_period, exotic_period;
    float largest_energy;  // g x 1.15 x cell
    int strike_sparks;
  };
  const Case cases[] = {{1, 0.8f, 0.8f, 1.15f, 2}, {2, 0.8f / 1.5f, 0.8f, 1.25f * 1.15f, 4}, {0.5f, 0.8f, 0.8f, 1.15f, 2}};
  for (const Case& c : cases) {
    SkillBuffs::SpecialBlockEffectMultiplierHandler = [m = c.multiplier] { return m; };
    const float amp = std::max(1.0f, c.multiplier);
    auto g = Sparse(8, {{0, 0, BlockKind::Energy}});
    BlockBreakFx* fx = Build(g.get());
    EXPECT_NEAR(fx->PulsePeriodOf(BlockKind::Energy, amp), c.energy_period, 1e-5f);
    EXPECT_NEAR(fx->PulsePeriodOf(BlockKind::Gold, amp), c.energy_period, 1e-5f);
    EXPECT_NEAR(fx->PulsePeriodOf(BlockKind::Exotic, amp), c.exotic_period, 1e-5f);
    fx->Step(0.016f);  // the scan
    now = fx->IdleCells().at(0).NextPulseAt;
    fx->Step(0.016f);
    ASSERT_GE(Live(fx), 3);
    EXPECT_NEAR(LargestParticle(fx), c.largest_energy, 1e-4f) << c.multiplier;

    auto e = Sparse(8, {{3, 3, BlockKind::Explosive}});
    BlockBreakFx* arcs = Build(e.get());
    Tick(arcs, 0.016f);  // claims the arc
    Tick(arcs, 0.016f);  // first strike
    EXPECT_EQ(Live(arcs), c.strike_sparks) << c.multiplier;
    const auto& arc = arcs->Arc(0);
    EXPECT_LE(arc.NextStrikeAt - arc.StrikeAt, 0.5f / amp + 1e-5f);
    EXPECT_GE(arc.NextStrikeAt - arc.StrikeAt, 0.05f / amp - 1e-5f);
  }
}

// A listed cell that was mined or changed kind is skipped at its beat and stays silent until the
// rescan lists it again as what it is now.
TEST_F(IdleFxTest, ChangedCellIsSilentUntilTheRescan) {
  // Scanned at 10.1: (0, 0) beats at 10.4, (1, 0) at 10.4727, the rescan comes at 10.5.
  auto g = Sparse(8, {{0, 0, BlockKind::Gold}, {1, 0, BlockKind::Gold}});
  BlockBreakFx* fx = Build(g.get());
  now = 10.1f;
  fx->Step(0.016f);  // the scan
  ASSERT_EQ(fx->IdleCells().size(), 2u);
  const float scanned = now;
  g->MutateKind(0, 0, BlockKind::Energy);
  g->ForceDestroy(1, 0);
  now = std::max(fx->IdleCells()[0].NextPulseAt, fx->IdleCells()[1].NextPulseAt);
  ASSERT_LT(now, scanned + BlockBreakFx::kIdleRescanInterval);
  fx->Step(0.016f);
  EXPECT_EQ(Live(fx), 0);
  EXPECT_EQ(fx->IdleCells()[0].NextPulseAt, FLT_MAX);
  EXPECT_EQ(fx->IdleCells()[1].NextPulseAt, FLT_MAX);
  now = scanned + 0.5f;  // the rescan
  fx->Step(0.016f);
  ASSERT_EQ(fx->IdleCells().size(), 1u);
  EXPECT_EQ(fx->IdleCells()[0].Kind, BlockKind::Energy);
  EXPECT_GE(fx->IdleCells()[0].NextPulseAt, now);
  EXPECT_LE(fx->IdleCells()[0].NextPulseAt, now + 0.8f);
  now = fx->IdleCells()[0].NextPulseAt;
  fx->Step(0.016f);
  EXPECT_EQ(Live(fx), 3) << "it beats again as an energy cell";
}

// The player's block-particle setting hides bursts, not the idle pulses and arcs.
TEST_F(IdleFxTest, ParticlesOffStillPulsesAndCrackles) {
  BlockBreakFx::BlockParticlesSetting = [] { return false; };
  auto g = Sparse(8, {{0, 0, BlockKind::Exotic}, {4, 4, BlockKind::Explosive}});
  BlockBreakFx* fx = Build(g.get());
  ASSERT_FALSE(fx->ParticlesAllowed());
  fx->Step(0.016f);  // the scan
  now = fx->IdleCells().at(0).NextPulseAt;
  fx->Step(0.016f);
  EXPECT_GE(Live(fx), 3) << "the exotic pulse and the arc's sparks";
  EXPECT_TRUE(fx->Arc(0).Active);
  EXPECT_TRUE(fx->Arc(0).Line->enabled());
  fx->SetParticlesEnabled(false);
  EXPECT_GE(Live(fx), 3) << "switching particles off clears bursts, not the idle pulses";
}

// A strike lays a jagged bolt across its cell at the cell's slant: every point stays in the
// cell's square, the bolt runs through the middle, and on the run's fine cells (under a tenth of
// a world unit) its sideways offset scales with the cell instead of pushing it onto an edge.
TEST_F(IdleFxTest, StrikesStayInsideTheirCell) {
  for (float cell : {1.0f, 0.094f}) {
    auto g = Sparse(8, {{3, 3, BlockKind::Explosive}});
    BlockBreakFx* fx = Build(g.get(), nullptr, {}, cell);
    const Vec2 p = frame.CellCenterToWorld(3, 3);
    const float limit = 0.46f * cell;
    float off_centre = 0;
    int strikes = 0;
    float last = 0;
    for (int f = 0; f < 600; ++f) {
      Tick(fx, 0.016f);
      const auto& arc = fx->Arc(0);
      if (arc.StrikeAt == last) continue;
      last = arc.StrikeAt;
      ++strikes;
      Vec2 mid{};
      for (const Vec3& q : arc.Pts) {
        EXPECT_LE(std::abs(q.x - p.x), limit + 1e-5f);
        EXPECT_LE(std::abs(q.y - p.y), limit + 1e-5f);
        mid.x += q.x / BlockBreakFx::kIdleArcPts;
        mid.y += q.y / BlockBreakFx::kIdleArcPts;
      }
      off_centre += std::hypot(mid.x - p.x, mid.y - p.y);
      EXPECT_GE(arc.BranchCount, 2);
      EXPECT_LE(arc.BranchCount, 4);
      for (int j = 0; j < arc.BranchCount; ++j)
        for (const Vec3& q : arc.BranchPts[static_cast<std::size_t>(j)]) {
          EXPECT_LE(std::abs(q.x - p.x), limit + 1e-5f);
          EXPECT_LE(std::abs(q.y - p.y), limit + 1e-5f);
        }
    }
    ASSERT_GT(strikes, 20);
    EXPECT_LT(off_centre / static_cast<float>(strikes), 0.25f * cell) << cell;
  }
}

// A bolt's branches flash with its strike and go dark as it fades; a strike with fewer branches
// than the last leaves none of the old ones on, and a mined cell takes its whole arc with it.
TEST_F(IdleFxTest, ArcBranchesShowWithTheirStrikeOnly) {
  auto g = Sparse(8, {{3, 3, BlockKind::Explosive}});
  BlockBreakFx* fx = Build(g.get());
  int lit_frames = 0, dark_frames = 0, fewer = 0;
  int last_count = 0;
  for (int f = 0; f < 900; ++f) {
    Tick(fx, 0.016f);
    const auto& arc = fx->Arc(0);
    ASSERT_TRUE(arc.Active);
    // The scan claims the arc after the frame's arcs were drawn: lit from the next frame on.
    if (f > 0) {
      EXPECT_TRUE(arc.Line->enabled()) << "frame " << f;
      EXPECT_EQ(arc.Ghost->enabled(), arc.HasGhost) << "frame " << f;
    }
    int lit = 0;
    for (int j = 0; j < BlockBreakFx::kIdleBranchMax; ++j) {
      const bool on = arc.Branches[static_cast<std::size_t>(j)]->enabled();
      if (j >= arc.BranchCount) {
        EXPECT_FALSE(on) << "branch " << j << " of " << arc.BranchCount << ", frame " << f;
      }
      lit += on ? 1 : 0;
    }
    (lit > 0 ? lit_frames : dark_frames) += 1;
    if (arc.BranchCount < last_count) ++fewer;
    last_count = arc.BranchCount;
  }
  EXPECT_GT(lit_frames, 0);
  EXPECT_GT(dark_frames, 0);
  EXPECT_GT(fewer, 0) << "no strike drew fewer branches than the one before";
  g->ForceDestroy(3, 3);
  now += BlockBreakFx::kIdleRescanInterval;
  fx->Step(0.016f);
  const auto& arc = fx->Arc(0);
  EXPECT_FALSE(arc.Active);
  EXPECT_FALSE(arc.Line->enabled());
  for (LineRenderer* b : arc.Branches) EXPECT_FALSE(b->enabled());
  EXPECT_FALSE(arc.Ghost->enabled());
}

// An arc hidden when its cell leaves the drawn window shows its lines again when it serves a cell
// that comes into view: an arc's frame switches on only lines it has not shown since.
TEST_F(IdleFxTest, AnArcHiddenAndClaimedAgainShowsItsLines) {
  auto g = Sparse(8, {{1, 1, BlockKind::Explosive}, {6, 6, BlockKind::Explosive}});
  BlockBreakFx* fx = Build(g.get());
  auto shown = std::make_shared<run::CellRect>(run::CellRect{0, 0, 3, 3});
  run::PlanetDrawnView view;
  view.DrawnWindow = [shown]() -> std::optional<run::CellRect> { return *shown; };
  fx->SetDrawnView(std::move(view));
  const auto& arc = fx->Arc(0);
  const run::CellRect windows[] = {{0, 0, 3, 3}, {5, 5, 3, 3}, {0, 0, 3, 3}};
  for (const run::CellRect& w : windows) {
    *shown = w;
    now += BlockBreakFx::kIdleRescanInterval;
    bool branch_lit = false, ghost_lit = false, served = false;
    for (int f = 0; f < 300; ++f) {
      Tick(fx, 0.016f);
      // Claimed by a frame's scan, the arc is drawn from the next frame on.
      const bool serves_arc0 = arc.Active && arc.X == 1;
      const bool drawn = serves_arc0 && served;
      served = serves_arc0;
      if (serves_arc0 && !drawn) continue;
      if (!serves_arc0) {
        EXPECT_FALSE(arc.Line->enabled()) << "frame " << f;
        EXPECT_FALSE(arc.Ghost->enabled()) << "frame " << f;
        continue;
      }
      EXPECT_TRUE(arc.Line->enabled()) << "frame " << f;
      EXPECT_EQ(arc.Ghost->enabled(), arc.HasGhost) << "frame " << f;
      for (LineRenderer* b : arc.Branches) branch_lit = branch_lit || b->enabled();
      ghost_lit = ghost_lit || arc.HasGhost;
    }
    if (w.x == 0) {
      EXPECT_TRUE(arc.Active);
      EXPECT_TRUE(branch_lit);
      EXPECT_TRUE(ghost_lit);
    }
  }
}


// What a frame leaves of an arc's lines: shown or not, and the points and look of the shown ones.
struct LineState {
  bool enabled = false;
  std::vector<Vec3> points;
  LineStyle style;
  bool operator==(const LineState&) const = default;
};
std::vector<LineState> ArcLineStates(const BlockBreakFx* fx) {
  std::vector<LineState> out;
  for (int i = 0; i < BlockBreakFx::kIdleArcPool; ++i) {
    const auto& arc = fx->Arc(i);
    std::vector<LineRenderer*> lines{arc.Line};
    for (LineRenderer* b : arc.Branches) lines.push_back(b);
    lines.push_back(arc.Ghost);
    for (LineRenderer* l : lines) {
      LineState s;
      s.enabled = l->enabled();
      if (s.enabled) {
        for (int k = 0; k < l->PositionCount(); ++k) s.points.push_back(l->GetPosition(k));
        s.style = l->style;
      }
      out.push_back(std::move(s));
    }
  }
  return out;
}

// The lines of a planet's arcs handed over to the next planet's effects: switched off meanwhile,
// taken whole by the next Init (none made), under its object as new ones are, with the look new
// ones have, and drawn frame for frame as new lines would be.
TEST_F(IdleFxTest, ArcLinesHandedOverAreTheNextEffectsOwnAndDrawAsNewOnes) {
  auto g = Filled(20, {});
  for (int x = 0; x < 17; ++x) g->MutateKind(x, 3 + x % 4, BlockKind::Explosive);
  BlockBreakFx* old_fx = Build(g.get());
  for (int f = 0; f < 40; ++f) Tick(old_fx, 0.016f);
  ASSERT_EQ(old_fx->ActiveArcs(), BlockBreakFx::kIdleArcPool);
  std::vector<LineRenderer*> handed;
  for (int i = 0; i < BlockBreakFx::kIdleArcPool; ++i) {
    const auto& arc = old_fx->Arc(i);
    handed.push_back(arc.Line);
    for (LineRenderer* b : arc.Branches) handed.push_back(b);
    handed.push_back(arc.Ghost);
  }
  old_fx->HandOverArcLines();
  EXPECT_EQ(old_fx->ActiveArcs(), 0);
  for (LineRenderer* l : handed) EXPECT_FALSE(l->enabled());
  for (int f = 0; f < 5; ++f) Tick(old_fx, 0.016f);  // its idle effects stay off
  EXPECT_EQ(old_fx->ActiveArcs(), 0);
  for (LineRenderer* l : handed) EXPECT_FALSE(l->enabled());
  DestroyImmediate(old_fx->gameObject());
  for (LineRenderer* l : handed) ASSERT_TRUE(Ref<LineRenderer>(l)) << "parked lines outlive the planet";

  // A new glow width and material reach the lines taken again as they reach new ones.
  weapons::RuntimeFx::Configure(1.7f, weapons::RuntimeFx::BeamCoreFraction(), weapons::RuntimeFx::SparkCoreFraction(),
                                weapons::RuntimeFx::CoreSharpness());
  const float start = now;
  EngineRandom::InitState(9);
  BlockBreakFx* taken = Build(g.get());
  std::size_t k = 0;
  for (int i = 0; i < BlockBreakFx::kIdleArcPool; ++i) {
    const auto& arc = taken->Arc(i);
    EXPECT_EQ(arc.Line, handed[k++]);
    for (LineRenderer* b : arc.Branches) EXPECT_EQ(b, handed[k++]);
    EXPECT_EQ(arc.Ghost, handed[k++]);
  }
  const auto lines_of = [](const BlockBreakFx* fx) {
    std::vector<const LineRenderer*> out;
    for (int i = 0; i < BlockBreakFx::kIdleArcPool; ++i) {
      const auto& arc = fx->Arc(i);
      out.push_back(arc.Line);
      for (const LineRenderer* b : arc.Branches) out.push_back(b);
      out.push_back(arc.Ghost);
    }
    return out;
  };
  struct Look {
    std::string name;
    const Transform* under = nullptr;
    Vec3 at;
    int order = 0;
    const Material* material = nullptr;
    float width = 0;
    int points = 0;
    bool enabled = false;
    bool operator==(const Look&) const = default;
  };
  const auto looks_of = [&](const BlockBreakFx* fx) {
    std::vector<Look> out;
    for (const LineRenderer* l : lines_of(fx))
      out.push_back({l->gameObject()->name(), l->transform()->parent()->parent(), l->transform()->localPosition(),
                     l->SortingOrder(), l->SharedMaterial().get(), l->style.widthMultiplier, l->PositionCount(),
                     l->enabled()});
    return out;
  };
  std::vector<Look> taken_looks = looks_of(taken);
  for (Look& l : taken_looks) {
    EXPECT_EQ(l.under, taken->transform());
    l.under = nullptr;
  }
  std::vector<std::string> taken_children;
  for (int c = 0; c < taken->transform()->childCount(); ++c)
    taken_children.push_back(taken->transform()->GetChild(c)->gameObject()->name());

  std::vector<std::vector<LineState>> taken_frames;
  for (int f = 0; f < 60; ++f) {
    Tick(taken, 0.016f);
    taken_frames.push_back(ArcLineStates(taken));
  }
  // The same planet again on new lines, from the same clock and random state.
  now = start;
  EngineRandom::InitState(9);
  BlockBreakFx* fresh = Build(g.get());
  for (LineRenderer* l : handed) EXPECT_NE(fresh->Arc(0).Line, l) << "nothing left to take";
  // Made where new ones are, with the look new ones have (their points and colours are set
  // before they show).
  std::vector<std::string> fresh_children;
  for (int c = 0; c < fresh->transform()->childCount(); ++c)
    fresh_children.push_back(fresh->transform()->GetChild(c)->gameObject()->name());
  EXPECT_EQ(fresh_children, taken_children);
  std::vector<Look> fresh_looks = looks_of(fresh);
  for (Look& l : fresh_looks) {
    EXPECT_EQ(l.under, fresh->transform());
    l.under = nullptr;
  }
  EXPECT_EQ(fresh_looks, taken_looks);
  for (int f = 0; f < 60; ++f) {
    Tick(fresh, 0.016f);
    ASSERT_EQ(ArcLineStates(fresh), taken_frames[static_cast<std::size_t>(f)]) << "frame " << f;
  }
}

// Parked lines that are no longer whole (one ended meanwhile) are not taken: the next effects
// make their own, and the rest of the pool goes.
TEST_F(IdleFxTest, ArcLinesNoLongerWholeAreNotTaken) {
  auto g = Sparse(8, {{3, 3, BlockKind::Explosive}});
  BlockBreakFx* old_fx = Build(g.get());
  Tick(old_fx, 0.016f);
  LineRenderer* first = old_fx->Arc(0).Line;
  LineRenderer* gone = old_fx->Arc(5).Ghost;
  old_fx->HandOverArcLines();
  DestroyImmediate(old_fx->gameObject());
  DestroyImmediate(gone->gameObject());
  BlockBreakFx* fx = Build(g.get());
  EXPECT_NE(fx->Arc(0).Line, first);
  for (int i = 0; i < BlockBreakFx::kIdleArcPool; ++i) ASSERT_NE(fx->Arc(i).Ghost, nullptr);
  for (int f = 0; f < 30; ++f) Tick(fx, 0.016f);
  EXPECT_TRUE(fx->Arc(0).Active);
  EXPECT_TRUE(fx->Arc(0).Line->enabled());
}

}  // namespace
}  // namespace orv::test
