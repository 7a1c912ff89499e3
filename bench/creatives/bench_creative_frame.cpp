// One frame of the busiest authored creative (terrain_gates: a terrain of 42000 cells under
// several weapons firing through two multiplying gates), over the same 600 frames every run (20 s
// at 30 frames a second) after the argument's frames of play: /0 is the clip from its start (its
// 12 s and more), /9000 five minutes on, when the picks have piled about 70 weapons on the ship
// and well over a thousand shots fly. `Simulation` is the frame's work through Engine::Tick (the
// director, the field's rebuild, the glow mesh and the interface); `Submission` is the camera pass
// recorded into a DrawRecorder (no GL). Both report the main thread's CPU a frame as p50 / p99 /
// max counters.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/frame_stats.h"
#include "creatives/view/creative_view.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/clock.h"
#include "engine/render/camera.h"
#include "engine/render/draw_recorder.h"

namespace orv::creatives {
namespace {

constexpr int kTimedFrames = 600;

struct Scene {
  CreativeRunner* runner = nullptr;
  FixedStepDriver driver{1.0 / 30.0};
  DrawRecorder recorder;
  explicit Scene(int warm_frames) {
    log::SetEnabled(false);
    Engine::Reset();
    auto read = LoadCreative(std::string(ORV_ASSET_DIR) + "/creatives/terrain_gates.json");
    // The scene's own pass: without a GL context the bloom's texture cannot be made, and its
    // composite is one quad of another camera.
    read.config->Bloom.Override = false;
    GameObject* root = GameObject::Create("Creative");
    runner = root->AddComponent<CreativeRunner>();
    runner->Run(std::move(*read.config));
    driver.RunFrames(warm_frames);
  }
  ~Scene() { Engine::Reset(); }
  double Tick() {
    const double start = clock::ThreadCpuSeconds();
    driver.RunFrames(1);
    return clock::ThreadCpuSeconds() - start;
  }
  double Submit() { return bench::TimedSubmit(recorder, *runner->SceneCamera()); }
};

void Report(benchmark::State& state, Scene& s) {
  state.counters["projectiles"] = s.runner->Director()->Effects().projectiles.Live();
  state.counters["weapons"] = s.runner->Director()->Player()->WeaponCount();
  state.counters["draw_calls"] = s.recorder.DrawCalls();
}

void BM_CreativeFrame_Simulation(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)));
  bench::TimeFrames(state, s, true, [] {});
  Report(state, s);
}

void BM_CreativeFrame_Submission(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)));
  bench::TimeFrames(state, s, false, [] {});
  Report(state, s);
}

BENCHMARK(BM_CreativeFrame_Simulation)->Arg(0)->Arg(9000)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreativeFrame_Submission)->Arg(0)->Arg(9000)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv::creatives
