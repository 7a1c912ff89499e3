// A frame of the Dyson ring on screen with a full bucket (100 seats, most of them draining, the
// player's seat at the top), ticked through Engine::Tick:
//   Simulation  one Engine::Tick without GL (the scene: input, camera, the star's edge and light,
//               the beams redrawn, the names' visibility; the ring, outlines, turrets and shadow
//               map when a board change asks for it, at most four times a second)
//   Submission  the camera's pass recorded into a DrawRecorder (the engine's CPU half of drawing)
// A member's cells change every 15 frames, as board answers would. Main-thread CPU time per frame
// (manual time); counters p50_ms, p99_ms and max_ms. Budgets: 0.3 ms p50 each in a release build.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/frame_bench.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/render/draw_recorder.h"
#include "game/events/dyson/scene/dyson_scene_demo.h"
#include "game/events/dyson/scene/dyson_session.h"

namespace orv::events {
namespace {

class RingScene {
 public:
  RingScene() {
    camera_ = orv::bench::FreshCamera();
    session_ = GameObject::Create("DysonEvent")->AddComponent<DysonSession>();
    session_->Init(&demo_, DysonSceneLook{}, camera_);
    for (int i = 0; i < 180; ++i) {  // past the entry zoom
      Tick();
      Submit();
    }
  }
  ~RingScene() { Engine::Reset(); }
  double Tick() {
    if (++frame_ % 15 == 0) demo_.SetCells(static_cast<std::int32_t>(frame_ / 15 % 100), 8 + frame_ % 13);
    const double start = clock::ThreadCpuSeconds();
    Engine::Tick(1.0 / 60);
    return clock::ThreadCpuSeconds() - start;
  }
  double Submit() {
    const double start = clock::ThreadCpuSeconds();
    recorder_.RecordCamera(*camera_);
    return clock::ThreadCpuSeconds() - start;
  }
  const DrawRecorder& Recorder() const { return recorder_; }
  int Rebuilds() const { return session_->RingRebuilds(); }

 private:
  DysonRingDemo demo_;
  Camera* camera_ = nullptr;
  DysonSession* session_ = nullptr;
  DrawRecorder recorder_;
  std::int64_t frame_ = 0;
};

template <bool kSimulation>
void Frame(benchmark::State& state) {
  RingScene scene;
  const int rebuilds = scene.Rebuilds();
  orv::bench::RunFrames<kSimulation>(state, scene);
  state.counters["ring_rebuilds"] = scene.Rebuilds() - rebuilds;
}

void BM_DysonRingSimulation(benchmark::State& s) { Frame<true>(s); }
void BM_DysonRingSubmission(benchmark::State& s) { Frame<false>(s); }

BENCHMARK(BM_DysonRingSimulation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK(BM_DysonRingSubmission)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2000);

}  // namespace
}  // namespace orv::events
