// A frame of the special block demonstration while its popup is open: the stage's loop, the
// planet renderer's late frame, the break effects and (explosive) the blast rings, as the engine
// ticks them; `WithDrawing` adds the stage camera's pass recorded into a DrawRecorder (no GL).
// Budget: 0.5 ms of the 16.7 ms frame, averaged over whole loops of shots, blasts and refills.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"
#include "engine/render/draw_recorder.h"
#include "game/run/fx/block_explosion_runner.h"
#include "game/mining/planet_generator.h"
#include "game/run/screens/reveal_demo_scene.h"
#include "game/state/player_data.h"

namespace orv {
namespace {

struct Demo {
  run::PlanetConfig config;
  run::SpecialBlockDemoScene* scene = nullptr;
  DrawRecorder recorder;

  explicit Demo(BlockKind kind) {
    Engine::Reset();
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    log::SetEnabled(false);
    PlayerData::EnsureLoaded();
    EngineRandom::InitState(3);
    scene = run::SpecialBlockDemoScene::Spawn(kind, &config, nullptr, {}, true, 1.8f);
  }
  ~Demo() {
    Engine::Reset();
    run::ExplosiveBlastFx::DropPool();
  }
  void Frame(bool draw) {
    Engine::Tick(1.0 / 60);
    if (draw) recorder.RecordCamera(*scene->Cam());
  }
};

void BM_DemoFrame(benchmark::State& state) {
  Demo demo(static_cast<BlockKind>(state.range(0)));
  for (auto _ : state) demo.Frame(false);
  state.counters["particles"] = demo.scene->BreakFx()->LiveParticles();
}
BENCHMARK(BM_DemoFrame)->Arg(static_cast<int>(BlockKind::Explosive))->Arg(static_cast<int>(BlockKind::Energy))
    ->Unit(benchmark::kMicrosecond);

void BM_DemoFrameWithDrawing(benchmark::State& state) {
  Demo demo(BlockKind::Explosive);
  for (auto _ : state) demo.Frame(true);
  state.counters["draw_calls"] = static_cast<double>(demo.recorder.Commands().size());
}
BENCHMARK(BM_DemoFrameWithDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv
