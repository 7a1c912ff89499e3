// One simulation frame of a large solar stop (the sun's planet, radius 60, on the run's grid): the
// ship steering, the five solar weapons and the other five main weapons firing into the grid, the
// rewards paid and the attribution flushed. Budget: 0.3 ms p50 per frame (release).
#include <benchmark/benchmark.h>

#include "bench/run/main_run_fixture.h"
#include "game/events/solar/solar_planet_generator.h"
#include "game/events/solar/solar_weapon_set.h"

namespace orv {
namespace {

using events::SolarPlanetGenerator;

// The sun's stop: a ragged star of five layers with sunspots.
class SunStop : public events::SolarStopSource {
 public:
  SunStop() {
    sun_.Name = "Sun";
    sun_.Pattern = events::SolarPlanetPattern::Star;
    sun_.RadiusCells = 60;
    sun_.TotalHp = 2.9e11;
    sun_.CoreToEdgeHpRatio = 6;
    sun_.GoldPercent = 0.8f;
    sun_.ExplosivePercent = 0.8f;
    sun_.Shading = 0.1f;
    sun_.Regions.resize(5);
  }
  const events::SolarStopPlanet* StopDef(std::int32_t) const override { return &sun_; }
  BigDouble StopTotalHp(std::int32_t) const override { return BigDouble(sun_.TotalHp); }

 private:
  events::SolarStopPlanet sun_;
};

struct SolarStop : bench::MainRunFixture {
  SunStop stops;
  events::SolarWeaponSet set;
  weapons::AttackLoadoutConfig loadout;
  HookHandles hooks;

  // level: every weapon's level (at 2e5 a sun's cell takes a few hits).
  explicit SolarStop(std::int32_t level) {
    hooks = events::SolarRunWeapons{[] { return true; }, [this] { return &set; }, {}}.Install();
    Build();
    std::int32_t step = 1;
    for (AttackKind k : {AttackKind::Basic, AttackKind::RotatingStar, AttackKind::DrillLance, AttackKind::Mortar,
                         AttackKind::OrbitingSaw, AttackKind::ChainArc, AttackKind::ScatterBurst,
                         AttackKind::ShockwaveNova, AttackKind::TreeLightning, AttackKind::Shuriken})
      weapons::BuildAndAddAttack(loadout, ship, AttackState{k, true, step++, level});
  }
  void Build() {
    router.reset();
    const auto planet = SolarPlanetGenerator::Generate(&stops, 10, cfg.GridSize, 1);
    grid = std::make_unique<run::MiningGrid>(cfg.GridSize, planet.Cells());
    frame = run::PlanetFrame(grid.get(), cfg.WorldRadius);
    router = std::make_unique<run::RewardRouter>(grid.get(), credit.get(), energy.get(), 10, 1);
    ship.Init(&frame, credit.get(), energy.get());
    ship.SetState({0, 0.5f + frame.CellSize() * static_cast<float>(planet.OuterRadiusCells + 1)}, {0, -1});
  }
  void Frame() {
    BeginFrame();  // the ship ticks its weapons and their drawing state
    EndFrame();
  }
};

void BM_SolarStopFrame(benchmark::State& state) {
  SolarStop s(static_cast<std::int32_t>(state.range(0)));
  bench::MeasureFrames(state, s, [&] { s.Frame(); }, [&] { s.Build(); });
}

// Cells that take a few hits, and a level where most hits break a cell.
BENCHMARK(BM_SolarStopFrame)->Arg(2000)->Arg(200000)->Unit(benchmark::kMicrosecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace orv
