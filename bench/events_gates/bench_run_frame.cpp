// A frame of the gates runner on screen at its largest army (the drawn drones at their cap, an
// army in the thousands, the bullet pool busy) fighting the boss, ticked through Engine::Tick:
//   Simulation  one Engine::Tick without GL: the session's fixed steps, the world's notifications
//               and the scene's sync (rock cells, gates, bullets, drones, rings, labels, overlay)
//   Submission  the camera's pass recorded into a DrawRecorder (the engine's CPU half of drawing)
// and one whole level simulated headless through the session with the autopilot. Main-thread CPU
// time; counters p50_ms, p99_ms and max_ms. Budgets (release): 0.3 ms p50 per frame each, 50 ms a level.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/frame_stats.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/render/draw_recorder.h"
#include "game/events/gates/scene/gates_autopilot.h"
#include "game/events/gates/scene/gates_run_scene.h"

namespace orv::gates {
namespace {

class BossScene {
 public:
  BossScene() {
    camera_ = bench::FreshScene();
    run_ = GameObject::Create("GatesEvent")->AddComponent<GatesRunScene>();
    run_->Init(GatesConfig{}, camera_);
    run_->DragSource = [this](const GatesSession& s) { return s.World() ? pilot_.Drag(*s.World(), s.TargetX()) : 0.0f; };
    Start();
  }
  ~BossScene() { Engine::Reset(); }
  // Level 40 with an army of thousands, played to the boss, which does not fall while measured.
  void Start() {
    GatesSession& s = run_->Session();
    s.Prepare(40);
    s.Begin(nullptr);
    s.World()->GainDrones(5000, {0, s.Config().ShipY});
    s.World()->BossSpawned.Connect([](GatesRock* b) {
      b->MaxHp = b->Hp = 1e12;
    });
    // Until the boss is in the army's range, so every unit fires into it.
    auto engaged = [&s] {
      const GatesRock* b = s.World()->Boss;
      return b && b->Pos.y - b->WorldRadius() < s.World()->RangeTop() - 1;
    };
    for (int i = 0; i < 60 * 40 && !engaged() && s.IsPlaying(); ++i) {
      Tick();
      Submit();
    }
  }
  double Tick() {
    GatesSession& s = run_->Session();
    if (!s.IsPlaying() || s.State() == GatesSessionState::Ending) Start();
    return bench::TimedTick();
  }
  double Submit() { return bench::TimedSubmit(recorder_, *camera_); }
  const DrawRecorder& Recorder() const { return recorder_; }
  GatesRunScene& Run() { return *run_; }

 private:
  Camera* camera_ = nullptr;
  GatesRunScene* run_ = nullptr;
  GatesAutopilot pilot_;
  DrawRecorder recorder_;
};

template <bool kSimulation>
void Frame(benchmark::State& state) {
  BossScene scene;
  double bullets = 0;
  const std::vector<double> samples = bench::TimeFrames(state, scene, kSimulation, [&] {
    if (const GatesWorld* w = scene.Run().Session().World()) bullets += w->BulletCount;
  });
  const GatesWorld* w = scene.Run().Session().World();
  state.counters["draw_calls"] = scene.Recorder().DrawCalls();
  state.counters["quads"] = scene.Run().QuadsDrawn();
  state.counters["drones_drawn"] = scene.Run().DronesDrawn();
  state.counters["army"] = w ? w->Army : 0;
  state.counters["bullets_mean"] = samples.empty() ? 0 : bullets / static_cast<double>(samples.size());
  state.counters["boss"] = w && w->Boss ? 1 : 0;
}

void BM_GatesRunSimulation(benchmark::State& s) { Frame<true>(s); }
void BM_GatesRunSubmission(benchmark::State& s) { Frame<false>(s); }
BENCHMARK(BM_GatesRunSimulation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1500);
BENCHMARK(BM_GatesRunSubmission)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1500);

// One level from its first drag to its report, headless, frames of 1/60 s.
void BM_GatesWholeLevel(benchmark::State& state) {
  log::SetEnabled(false);
  const int level = static_cast<int>(state.range(0));
  GatesAutopilot pilot;
  std::vector<double> samples;
  int frames = 0;
  for (auto _ : state) {
    const double start = clock::ThreadCpuSeconds();
    GatesSession s;
    s.Prepare(level);
    bool done = false;
    s.Begin([&done](const GatesRunOutcome&) { done = true; });
    frames = 0;
    while (!done && frames < 60 * 60) {
      const float dt = 1.0f / 60;
      s.Frame({.dt = dt, .unscaled_dt = dt, .drag = pilot.Drag(*s.World(), s.TargetX()), .held = true});
      s.World()->Shots.clear();
      ++frames;
    }
    const double cpu = clock::ThreadCpuSeconds() - start;
    state.SetIterationTime(cpu);
    samples.push_back(cpu);
  }
  bench::ReportFrameTimes(state, samples);
  state.counters["frames"] = frames;
}
BENCHMARK(BM_GatesWholeLevel)->Arg(1)->Arg(12)->Arg(40)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace orv::gates
