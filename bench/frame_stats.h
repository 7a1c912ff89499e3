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
#include "engine/platform/log.h"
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

}  // namespace orv::bench
