#pragma once
// What the scene benchmarks share: a fresh engine with a portrait screen and its main camera, a
// sample's percentile, and the p50, p99 and max counters (milliseconds) of a run of CPU-time
// samples in seconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/render/draw_recorder.h"
#include "engine/render/camera.h"

namespace orv::bench {

// Logging off, the engine and input reset, a width x height screen and the main camera on it.
inline Camera* FreshScene(int width = 720, int height = 1280) {
  log::SetEnabled(false);
  Engine::Reset();
  Input::Reset();
  Input::SetScreenSize(width, height);
  GameObject* go = GameObject::Create("Main Camera");
  go->setTag("MainCamera");
  Camera* camera = go->AddComponent<Camera>();
  camera->SetAspect(static_cast<float>(width) / static_cast<float>(height));
  return camera;
}

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(std::min<double>(v.size() - 1, p / 100 * (v.size() - 1) + 0.5))];
}

inline void ReportFrameTimes(benchmark::State& state, const std::vector<double>& samples) {
  state.counters["p50_ms"] = Percentile(samples, 50) * 1000;
  state.counters["p99_ms"] = Percentile(samples, 99) * 1000;
  state.counters["max_ms"] = samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end()) * 1000;
}

// The main thread's CPU seconds of one engine tick, and of one camera pass recorded.
inline double TimedTick() {
  const double start = clock::ThreadCpuSeconds();
  Engine::Tick(1.0 / 60);
  return clock::ThreadCpuSeconds() - start;
}
inline double TimedSubmit(DrawRecorder& recorder, Camera& camera) {
  const double start = clock::ThreadCpuSeconds();
  recorder.RecordCamera(camera);
  return clock::ThreadCpuSeconds() - start;
}

// Runs the scene's two halves every frame (so each sees the frames the client gives it) and times
// the one asked for; `each` runs after every frame. Answers the samples, reported as above.
template <class Scene, class Each>
std::vector<double> TimeFrames(benchmark::State& state, Scene& scene, bool simulation, Each&& each) {
  std::vector<double> samples;
  for (auto _ : state) {
    const double tick = scene.Tick();
    const double submit = scene.Submit();
    const double cpu = simulation ? tick : submit;
    state.SetIterationTime(cpu);
    samples.push_back(cpu);
    each();
  }
  ReportFrameTimes(state, samples);
  return samples;
}

}  // namespace orv::bench
