// One frame of the busiest authored creative (terrain_gates: a terrain of 42000 cells under
// several weapons firing through two multiplying gates), after 20 s of play so the picks have
// mounted their weapons. `Simulation` is the frame's work through Engine::Tick (the director, the
// field's rebuild, the glow mesh and the interface); `Submission` is the camera pass recorded into
// a DrawRecorder (no GL).
#include <benchmark/benchmark.h>

#include <string>

#include "creatives/view/creative_view.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/draw_recorder.h"

namespace orv::creatives {
namespace {

struct Scene {
  CreativeRunner* runner = nullptr;
  FixedStepDriver driver{1.0 / 30.0};
  Scene() {
    Engine::Reset();
    auto read = LoadCreative(std::string(ORV_ASSET_DIR) + "/creatives/terrain_gates.json");
    // The scene's own pass: without a GL context the bloom's texture cannot be made, and its
    // composite is one quad of another camera.
    read.config->Bloom.Override = false;
    GameObject* root = GameObject::Create("Creative");
    runner = root->AddComponent<CreativeRunner>();
    runner->Run(std::move(*read.config));
    driver.RunFrames(600);
  }
  ~Scene() { Engine::Reset(); }
};

void BM_CreativeFrame_Simulation(benchmark::State& state) {
  Scene s;
  for (auto _ : state) s.driver.RunFrames(1);
  state.counters["projectiles"] = s.runner->Director()->Effects().projectiles.Live();
  state.counters["weapons"] = s.runner->Director()->Player()->WeaponCount();
}

void BM_CreativeFrame_Submission(benchmark::State& state) {
  Scene s;
  DrawRecorder recorder;
  int draws = 0, submitted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.driver.RunFrames(1);
    state.ResumeTiming();
    submitted = recorder.RecordCamera(*s.runner->SceneCamera());
    draws = recorder.DrawCalls();
  }
  state.counters["draw_calls"] = draws;
  state.counters["renderers"] = submitted;
}

BENCHMARK(BM_CreativeFrame_Simulation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreativeFrame_Submission)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv::creatives
