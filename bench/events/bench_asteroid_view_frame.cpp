// A frame of the asteroid event on screen: field 6 with the full fleet (three ships, all ten
// weapon kinds) firing, the scene view over the session, ticked through Engine::Tick:
//   Simulation  one Engine::Tick without GL (the session: fleet, weapons, field, camera; the
//               field's renderer, explosions and break effects; the fleet's hulls and weapon
//               looks; the starfield and backdrop meshes)
//   Submission  the camera's pass recorded into a DrawRecorder (the engine's CPU half of drawing)
// Main-thread CPU time per frame (manual time); counters p50_ms, p99_ms and max_ms. Budgets: 1 ms
// each in a release build. The field is rebuilt (untimed) when fewer than 200 cells are left.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/frame_stats.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"
#include "engine/render/camera.h"
#include "engine/render/draw_recorder.h"
#include "game/events/asteroid/scene/asteroid_run_demo.h"
#include "game/events/asteroid/scene/asteroid_scene_view.h"
#include "game/state/balance.h"
#include "game/state/save_scheduler.h"

namespace orv::events {
namespace {

class AsteroidScene {
 public:
  explicit AsteroidScene(double field_hp) : hp_(field_hp) {
    log::SetEnabled(false);
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    Engine::Reset();
    Input::Reset();
    Input::SetScreenSize(720, 1280);
    Balance::ResetToDefaults();
    EngineRandom::InitState(7);
    GameObject* go = GameObject::Create("Main Camera");
    go->setTag("MainCamera");
    camera_ = go->AddComponent<Camera>();
    Build();
  }
  ~AsteroidScene() {
    Engine::Reset();
    SetPrefs(nullptr);
  }
  void Build() {
    if (view_) Destroy(view_->gameObject());
    view_ = nullptr;
    Engine::Tick(1.0 / 60);
    event_ = AsteroidRunDemo::Make({.field = 6, .weapon_level = 25, .field_hp = hp_});
    view_ = GameObject::Create("AsteroidEvent")->AddComponent<AsteroidSceneView>();
    view_->Init(*event_, camera_, {});
    for (int i = 0; i < 600; ++i) {  // past the overview, the fleet at work
      Tick();
      Submit();
    }
  }
  double Tick() {
    const double start = clock::ThreadCpuSeconds();
    Engine::Tick(1.0 / 60);
    SaveScheduler::Tick();
    return clock::ThreadCpuSeconds() - start;
  }
  double Submit() {
    const double start = clock::ThreadCpuSeconds();
    recorder_.RecordCamera(*camera_);
    return clock::ThreadCpuSeconds() - start;
  }
  void KeepMining() {
    AsteroidField* f = view_->Session()->Field();
    if (!f || f->SolidCount() < 200 || view_->Session()->IsCompleting()) Build();
  }
  const DrawRecorder& Recorder() const { return recorder_; }

 private:
  double hp_;
  Camera* camera_ = nullptr;
  std::unique_ptr<AsteroidEvent> event_;
  AsteroidSceneView* view_ = nullptr;
  DrawRecorder recorder_;
};

// Both halves run every frame in both cases, so effects see the frames the client gives them.
template <bool kSimulation>
void Frame(benchmark::State& state, double field_hp) {
  AsteroidScene scene(field_hp);
  std::size_t frames = 0;
  bench::TimeFrames(state, scene, kSimulation, [&] {
    if (++frames % 120 == 0) {
      state.PauseTiming();
      scene.KeepMining();
      state.ResumeTiming();
    }
  });
  state.counters["draw_calls"] = scene.Recorder().DrawCalls();
}

// Cells that take many shots (every weapon's shot and damage over time) and cells that break
// under most hits (payouts, flashes, explosions and break effects every frame).
void BM_AsteroidViewSimulation_Hard(benchmark::State& s) { Frame<true>(s, 1e15); }
void BM_AsteroidViewSimulation_Breaking(benchmark::State& s) { Frame<true>(s, 2e5); }
void BM_AsteroidViewSubmission_Hard(benchmark::State& s) { Frame<false>(s, 1e15); }
void BM_AsteroidViewSubmission_Breaking(benchmark::State& s) { Frame<false>(s, 2e5); }

BENCHMARK(BM_AsteroidViewSimulation_Hard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK(BM_AsteroidViewSimulation_Breaking)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK(BM_AsteroidViewSubmission_Hard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK(BM_AsteroidViewSubmission_Breaking)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2000);

}  // namespace
}  // namespace orv::events
