// A frame of the run over a planet crowded with special cells: one in three energy, gold or
// exotic and one in twenty explosive, so the scan lists its full 256 cells and all 16 arcs
// crackle. `IdleStep` is the break effects' own frame (rescans every 0.4 s, due pulses, arcs);
// `IdleFrame` is the engine tick around it (the pulse particles simulated, the arc lines rebuilt);
// `IdleFrameWithDrawing` adds the camera pass recorded into a DrawRecorder (no GL).
// Budget: the run frame's simulation share is 1 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"
#include "engine/render/camera.h"
#include "engine/render/draw_recorder.h"
#include "game/run/fx/block_break_fx.h"
#include "game/mining/planet_generator.h"
#include "game/state/player_data.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv {
namespace {

constexpr int kSize = 128;
constexpr int kWindowHalf = 50;

struct Scene {
  std::unique_ptr<run::MiningGrid> grid = std::make_unique<run::MiningGrid>(kSize);
  run::PlanetFrame frame{grid.get(), 6.0f};
  run::RunFxConfig fx_config = run::ShippedRunFxConfig();
  run::BlockBreakFx* fx = nullptr;
  Camera* cam = nullptr;
  DrawRecorder recorder;
  float now = 1;

  Scene() {
    Engine::Reset();
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    log::SetEnabled(false);
    PlayerData::EnsureLoaded();
    EngineRandom::InitState(3);
    weapons::RuntimeFx::SetClock([this] { return now; });
    GameObject* go = GameObject::Create("Main Camera");
    go->setTag("MainCamera");
    go->transform()->setPosition({0, 0, -10});
    cam = go->AddComponent<Camera>();
    cam->orthographicSize = 4;
    cam->SetAspect(720.0f / 1280.0f);

    std::vector<double> hp(static_cast<std::size_t>(kSize * kSize), 50.0);
    SubtractiveRandom rng(9);
    grid->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
    for (int i = 0; i < kSize * kSize; ++i) {
      const int h = static_cast<int>((static_cast<unsigned>(i) * 2654435761u) >> 24) % 60;
      const int x = i % kSize, y = i / kSize;
      if (h < 3) grid->MutateKind(x, y, BlockKind::Explosive);
      else if (h < 10) grid->MutateKind(x, y, BlockKind::Energy);
      else if (h < 17) grid->MutateKind(x, y, BlockKind::Gold);
      else if (h < 23) grid->MutateKind(x, y, BlockKind::Exotic);
    }
    grid->ClearDirty();

    run::PlanetDrawnView view;
    const int c = kSize / 2;
    view.DrawnWindow = [c]() -> std::optional<run::CellRect> {
      return run::CellRect{c - kWindowHalf, c - kWindowHalf, 2 * kWindowHalf + 1, 2 * kWindowHalf + 1};
    };
    fx = GameObject::Create("planet")->AddComponent<run::BlockBreakFx>();
    fx->SetDrawnView(std::move(view));
    fx->Init(&frame, &fx_config, nullptr);
    for (int i = 0; i < 180; ++i) Frame(false);  // three seconds: every listed cell has pulsed
  }
  ~Scene() {
    Engine::Reset();
    weapons::RuntimeFx::ResetToDefaults();
  }

  void Frame(bool draw) {
    now += 1.0f / 60;
    Engine::Tick(1.0 / 60);
    if (draw) recorder.RecordCamera(*cam);
  }
};

void Counters(benchmark::State& state, const Scene& scene) {
  state.counters["listed"] = static_cast<double>(scene.fx->IdleCells().size());
  state.counters["arcs"] = scene.fx->ActiveArcs();
  state.counters["particles"] = scene.fx->IdlePulses()->ParticleCount();
}

void BM_IdleStep(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.now += 1.0f / 60;
    scene.fx->Step(1.0f / 60);
  }
  Counters(state, scene);
}
BENCHMARK(BM_IdleStep)->Unit(benchmark::kMicrosecond);

void BM_IdleFrame(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.Frame(false);
  Counters(state, scene);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void BM_IdleFrameWithDrawing(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.Frame(true);
  state.counters["draw_calls"] = static_cast<double>(scene.recorder.Commands().size());
}
BENCHMARK(BM_IdleFrameWithDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv
