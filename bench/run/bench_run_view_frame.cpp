// One frame of the main run as the gameplay scene runs it, on the largest planet (radius 60)
// under laser and drill lance fire: the run driver's build with the ship, the planet renderer and
// the run camera. `Simulation` is the frame's game work (ship, weapons and their beam views,
// grid, rewards, the planet renderer's window, dirty cells and flashes, the camera);
// `WithDrawing` adds the engine's own draw submission of the camera pass, recorded into a
// DrawRecorder (no GL). The components are stepped by hand, without Engine::Tick, the HUD or the
// other cameras: this is the run's own share only; the real scene's frame is measured by
// bench_shell_gameplay_frame (bench/shell) and the client's --frame-stats.
#include <benchmark/benchmark.h>

#include <functional>

#include "bench/run/run_view_scene.h"
#include "game/weapons/attack.h"
#include "game/weapons/attack_config.h"

namespace orv {
namespace {

// Both weapons on the ship, strong enough that most hits break a cell.
std::function<void(run::ShipView&)> LaserAndLance(std::int32_t level) {
  return [level](run::ShipView& view) {
    weapons::AttackLoadoutConfig loadout;
    if (view.Logic().Attacks().size() < 2)
      weapons::BuildAndAddAttack(loadout, view.Logic(), AttackState{AttackKind::DrillLance, true, 2, level});
    for (const auto& w : view.Logic().Attacks())
      if (auto* a = dynamic_cast<weapons::Attack*>(w.get())) a->SetLevel(level);
    view.Logic().RepelStrength = 0.02f;
  };
}

void RunViewFrame(benchmark::State& state, bool draw) {
  bench::RunViewScene s(LaserAndLance(2000), 600, 200);
  int draws = 0;
  for (auto _ : state) {
    if (s.NeedsNewPlanet()) {
      state.PauseTiming();
      s.NewPlanet();
      state.ResumeTiming();
    }
    s.Frame();
    if (draw) {
      s.recorder.RecordCamera(*s.cam);
      draws = s.recorder.DrawCalls();
    }
  }
  if (draw) state.counters["draw_calls"] = draws;
  state.counters["solid_left"] = s.SolidLeft();
}

void BM_MainRunFrame_Simulation(benchmark::State& state) { RunViewFrame(state, false); }
void BM_MainRunFrame_WithDrawing(benchmark::State& state) { RunViewFrame(state, true); }

BENCHMARK(BM_MainRunFrame_Simulation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainRunFrame_WithDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv
