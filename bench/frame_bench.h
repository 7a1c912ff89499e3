#pragma once
// Helpers of the scene frame benchmarks: a fresh engine with the main camera, the percentile of
// per-frame samples (nearest rank), and the loop of a scene whose Tick() and Submit() each answer the CPU seconds of one half of a frame
// (simulation, submission) and whose Recorder() is the submission's DrawRecorder. Both halves run
// every frame; the chosen half's time is the manual time. Counters p50_ms, p99_ms, max_ms and
// draw_calls.
#include <algorithm>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"

namespace orv::bench {

// The engine reset (quiet logs, no input) with a main camera on a screen of that size.
inline Camera* FreshCamera(int width = 720, int height = 1280) {
  log::SetEnabled(false);
  Engine::Reset();
  Input::Reset();
  Input::SetScreenSize(width, height);
  GameObject* go = GameObject::Create("Main Camera");
  go->setTag("MainCamera");
  auto* camera = go->AddComponent<Camera>();
  camera->SetAspect(static_cast<float>(width) / static_cast<float>(height));
  return camera;
}

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(std::min<double>(static_cast<double>(v.size() - 1), p / 100 * (v.size() - 1) + 0.5))];
}

template <bool kSimulation, class Scene>
void RunFrames(benchmark::State& state, Scene& scene) {
  std::vector<double> samples;
  for (auto _ : state) {
    const double tick = scene.Tick();
    const double submit = scene.Submit();
    const double cpu = kSimulation ? tick : submit;
    state.SetIterationTime(cpu);
    samples.push_back(cpu);
  }
  state.counters["p50_ms"] = Percentile(samples, 50) * 1000;
  state.counters["p99_ms"] = Percentile(samples, 99) * 1000;
  state.counters["max_ms"] = samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end()) * 1000;
  state.counters["draw_calls"] = scene.Recorder().DrawCalls();
}

}  // namespace orv::bench
