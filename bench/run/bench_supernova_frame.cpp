// One frame of the main run on the largest planet (radius 60) with the five supernova weapons
// (and, at Arg 2, the five exotic weapons) firing beside the ten main-game kinds: the run driver's
// build with the ship, the planet renderer and the run camera, ticked through the engine, so the
// effects fade on the game's clock and the particle systems live and die as in the game (stepped
// by hand, the clock stood still: beams never faded and particles piled up to their systems'
// limits, about 10,000). `Simulation` is the frame's tick; `DrawSubmission` times only the
// engine's draw submission of the camera pass after such a frame, recorded into a DrawRecorder
// (no GL), and counts what it was handed (lines shown, live particles, vertices). Targets: each
// within 1 ms.
#include <benchmark/benchmark.h>

#include <functional>
#include <span>

#include "bench/run/run_view_scene.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "game/weapons/attack.h"
#include "game/weapons/attack_config.h"

namespace orv {
namespace {

constexpr AttackKind kSupernova[] = {AttackKind::BlackHole, AttackKind::Starfall, AttackKind::VoidSeekers,
                                     AttackKind::Quasar, AttackKind::Nebula};
constexpr AttackKind kExotic[] = {AttackKind::PhotonCascade, AttackKind::IonCage, AttackKind::PrismLattice,
                                   AttackKind::GravityClaw, AttackKind::SolarScythe};

// Every main kind and every supernova kind on the ship, at fresh levels so the planet lasts.
// 0: the main kinds; 1: and the supernova kinds; 2: and the exotic kinds.
std::function<void(run::ShipView&)> EveryKind(std::int64_t mode) {
  const bool supernova = mode >= 1, exotic = mode >= 2;
  return [supernova, exotic](run::ShipView& view) {
    weapons::AttackLoadoutConfig loadout;
    run::PlayerShip& ship = view.Logic();
    auto owned = [&ship](AttackKind kind) {
      for (const auto& w : ship.Attacks())
        if (auto* a = dynamic_cast<weapons::Attack*>(w.get()); a && a->Kind == kind) return true;
      return false;
    };
    std::int32_t step = 1;
    for (AttackKind kind : std::span(kAllAttackKinds).first<10>())
      if (!owned(kind)) view.AddWeapon(weapons::BuildAndAddAttack(loadout, ship, AttackState{kind, true, step++, 20}));
    for (AttackKind kind : kSupernova)
      if (supernova && !owned(kind)) view.AddWeapon(weapons::BuildAndAddAttack(loadout, ship, AttackState{kind, true, 2, 1}));
    for (AttackKind kind : kExotic)
      if (exotic && !owned(kind)) view.AddWeapon(weapons::BuildAndAddAttack(loadout, ship, AttackState{kind, true, 2, 1}));
    ship.RepelStrength = 0.02f;
  };
}

struct Scene : bench::RunViewScene {
  explicit Scene(std::int64_t mode) : RunViewScene(EveryKind(mode), 240, 2000, true) {}
  int LiveSupernovaEffects() const {
    int n = 0;
    if (run::ShipView* ship = driver->Ship())
      for (const auto& w : ship->Logic().Attacks())
        if (auto* a = dynamic_cast<weapons::Attack*>(w.get()); a && static_cast<int>(a->Kind) >= 12 && a->HasLiveAction()) ++n;
    return n;
  }
};

// Arg 1: the five supernova weapons beside the main kinds; 2: the exotic weapons too; 0: the main
// kinds alone, for comparison.
void BM_SupernovaFrame_Simulation(benchmark::State& state) {
  Scene s(state.range(0));
  int live = 0, frames = 0;
  for (auto _ : state) {
    if (s.NeedsNewPlanet()) {
      state.PauseTiming();
      s.NewPlanet();
      state.ResumeTiming();
    }
    s.Frame();
    live += s.LiveSupernovaEffects();
    ++frames;
  }
  state.counters["supernova_live"] = frames ? static_cast<double>(live) / frames : 0;
  state.counters["solid_left"] = s.SolidLeft();
}

void BM_SupernovaFrame_DrawSubmission(benchmark::State& state) {
  Scene s(state.range(0));
  int draws = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (s.NeedsNewPlanet()) s.NewPlanet();
    s.Frame();
    state.ResumeTiming();
    s.recorder.RecordCamera(*s.cam);
    draws = s.recorder.DrawCalls();
  }
  state.counters["draw_calls"] = draws;
  state.counters["vertices"] = s.recorder.VertexCount();
  int particles = 0, lines = 0;
  for (ParticleSystem* p : FindObjectsOfType<ParticleSystem>()) particles += p->ParticleCount();
  for (LineRenderer* l : FindObjectsOfType<LineRenderer>()) lines += l->enabled();
  state.counters["particles"] = particles;
  state.counters["lines"] = lines;
}

// A fixed number of frames: the scene changes as they pile up (the planet empties and is built
// again), so every run measures the same sequence.
BENCHMARK(BM_SupernovaFrame_Simulation)->Arg(2)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_SupernovaFrame_DrawSubmission)->Arg(2)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
}  // namespace orv
