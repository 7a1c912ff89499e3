#pragma once
// A mode's live scene as the client draws it: its "<mode>-live" scenario, which loads the
// gameplay scene (HUD, tab bar, overlay) and walks into the mode through the HUD's button and the
// entry popup, through the engine's tick without GL. Each mode's benchmark program registers the
// three cases with RegisterLiveModeBenchmarks; every figure is main-thread CPU, as `--frame-stats`:
//   Entry       from the scenario's first frame to five seconds inside the mode, unpaced; the
//               costliest frame (tick and submission) from frame 4 on, which frame it was, its two
//               halves, and the frame the mode was entered at
//   Simulation  one tick a frame inside the mode, from just after the entry on (30 s of frames),
//               each frame starting as the client's does (ClientFrameStart)
//   Submission  every camera's pass recorded into a DrawRecorder right after such a tick
// Counters p50_ms, p99_ms and max_ms are over the measured frames (Entry: over its runs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>
#include <sched.h>

#include "bench/frame_stats.h"
#include "bench/shell/scenario_scene.h"
#include "engine/platform/heap_pages.h"
#include "game/run/views/planet_mining_setup.h"
#include "wire/events/event_mode_id.h"

namespace orv::bench {

// Frames of the entry case: the walk's tap at frame 4, its join at 8 and five seconds inside.
constexpr int kLiveEntryFrames = 9 + 300;
// Frames ticked before the steady cases measure: the walk's join (frame 8) and the frames of the
// entry itself; the first seconds inside are measured, as the client's figures hold them.
constexpr int kLiveWarmFrames = 12;
constexpr int kLiveMeasuredFrames = 1800;

inline bool LiveModeActive(events::EventModeId mode) {
  auto* d = run::PlanetMiningSetup::Instance;
  return d && d->EventModes().Active() == mode;
}

inline void LiveReport(benchmark::State& state, const std::vector<double>& samples) {
  state.counters["p50_ms"] = Percentile(samples, 50) * 1000;
  state.counters["p99_ms"] = Percentile(samples, 99) * 1000;
  state.counters["max_ms"] = samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end()) * 1000;
}

// The client asks for huge pages under its heap first thing in main, and keeps them after each
// frame; the frames measured here run on the same pages.
inline void AfterLiveFrame() { platform::KeepHeapHugePages(); }

// What a client frame starts on: the caches the GL work left (CacheEvictor), on whichever core the
// main thread wakes on after presenting (it sleeps several times a frame while the rasterizer
// threads draw, and comes back on another core every two or three frames). Each frame here
// starts on the next core; on caches emptied alone, the same tick costs half the client's.
class ClientFrameStart {
 public:
  ClientFrameStart() { sched_getaffinity(0, sizeof allowed_, &allowed_); }
  ~ClientFrameStart() { sched_setaffinity(0, sizeof allowed_, &allowed_); }
  ClientFrameStart(const ClientFrameStart&) = delete;
  ClientFrameStart& operator=(const ClientFrameStart&) = delete;
  bool ok() const { return evictor_.ok(); }
  void Begin() {
    evictor_.Evict();
    for (int i = 0; i < CPU_SETSIZE; ++i) {
      cpu_ = (cpu_ + 1) % CPU_SETSIZE;
      if (!CPU_ISSET(cpu_, &allowed_)) continue;
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu_, &one);
      sched_setaffinity(0, sizeof one, &one);
      return;
    }
  }

 private:
  CacheEvictor evictor_;
  cpu_set_t allowed_{};
  int cpu_ = 0;
};

inline void LiveEntry(benchmark::State& state, const char* scenario, events::EventModeId mode) {
  std::vector<double> worst, worst_frame, worst_tick, worst_submit, entered_at;
  for (auto _ : state) {
    ScenarioScene scene(scenario, 0);
    if (!scene.opened()) {
      state.SkipWithError("no such scenario (are the scenarios linked?)");
      return;
    }
    ClientFrameStart start;
    double max_cpu = 0, max_tick = 0;
    int max_at = -1, entered = -1;
    for (int frame = 0; frame < kLiveEntryFrames; ++frame) {
      start.Begin();
      const double tick = scene.Tick();
      const double cpu = tick + scene.Submit();
      AfterLiveFrame();
      if (entered < 0 && LiveModeActive(mode)) entered = frame;
      // The scene's first frames build the gameplay scene itself, before the walk begins.
      if (frame >= 4 && cpu > max_cpu) {
        max_cpu = cpu;
        max_tick = tick;
        max_at = frame;
      }
    }
    if (entered < 0) {
      state.SkipWithError("the walk did not enter the mode");
      return;
    }
    state.SetIterationTime(max_cpu);
    worst.push_back(max_cpu);
    worst_frame.push_back(max_at);
    worst_tick.push_back(max_tick);
    worst_submit.push_back(max_cpu - max_tick);
    entered_at.push_back(entered);
  }
  LiveReport(state, worst);
  state.counters["worst_frame"] = Percentile(worst_frame, 50);
  state.counters["worst_tick_p50_ms"] = Percentile(worst_tick, 50) * 1000;
  state.counters["worst_submit_p50_ms"] = Percentile(worst_submit, 50) * 1000;
  state.counters["entered_frame"] = Percentile(entered_at, 50);
}

// `submission`: the case times every camera's pass; otherwise the tick.
inline void LiveSteady(benchmark::State& state, const char* scenario, events::EventModeId mode, bool submission) {
  ScenarioScene scene(scenario, kLiveWarmFrames);
  if (!scene.opened()) {
    state.SkipWithError("no such scenario (are the scenarios linked?)");
    return;
  }
  if (!LiveModeActive(mode)) {
    state.SkipWithError("the walk did not enter the mode");
    return;
  }
  ClientFrameStart start;
  if (!start.ok()) {
    state.SkipWithError("no memory for the buffer that empties the caches");
    return;
  }
  std::vector<double> samples;
  for (auto _ : state) {
    start.Begin();
    const double tick = scene.Tick();
    const double submit = scene.Submit();
    AfterLiveFrame();
    const double cpu = submission ? submit : tick;
    state.SetIterationTime(cpu);
    samples.push_back(cpu);
  }
  if (!LiveModeActive(mode)) {
    state.SkipWithError("the mode was left while measured");
    return;
  }
  LiveReport(state, samples);
}

// Registers Entry, Simulation and Submission for the mode's live scenario.
inline bool RegisterLiveModeBenchmarks(const char* scenario, events::EventModeId mode) {
  [[maybe_unused]] static const bool advised = platform::AdviseHeapHugePages().advised;
  benchmark::RegisterBenchmark("BM_Entry", [=](benchmark::State& s) { LiveEntry(s, scenario, mode); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("BM_Simulation", [=](benchmark::State& s) { LiveSteady(s, scenario, mode, false); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(kLiveMeasuredFrames);
  benchmark::RegisterBenchmark("BM_Submission", [=](benchmark::State& s) { LiveSteady(s, scenario, mode, true); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(kLiveMeasuredFrames);
  return true;
}

}  // namespace orv::bench
