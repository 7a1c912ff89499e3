#pragma once
// A mode's live scene as the client draws it: its "<mode>-live" scenario, which loads the
// gameplay scene (HUD, tab bar, overlay) and walks into the mode through the HUD's button and the
// entry popup, run by the client's own frame loop (RunClientLoop) in the client's headless window:
// SDL's offscreen surface with a GL ES context on the software driver, the renderer recording and
// playing every camera, each frame presented with one frame in flight, the heap, sound and code
// pages set up as the client's main sets them. Each mode's benchmark program registers the three
// cases with RegisterLiveModeBenchmarks; every figure is main-thread CPU, read where
// `--frame-stats` reads it (the engine's simulation part, the cameras' submission times):
//   Entry       the scenario's frames, unpaced (as the walk commands run the client), to five
//               seconds inside the mode: the costliest frame (simulation and submission) from frame
//               4 on, which frame it was, its two halves, and the frame the mode was entered at
//   Simulation  the scenario's frames paced at 60 a second, as the client runs for a player, the
//               frames from kLiveWarmFrames on (`--seconds 30` and its rows 13 on)
//   Submission  the same frames' submission
// Counters p50_ms, p99_ms and max_ms are over the measured frames (Entry: over its runs); the
// steady cases also give the other half's p50 and p99, and their time is the p50.
// One window serves the whole program, so the driver's shaders are compiled in the first case.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "bench/frame_stats.h"
#include "bench/shell/scenario_scene.h"
#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/platform/code_pages.h"
#include "engine/platform/heap_pages.h"
#include "engine/platform/log.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "game/localization/localization.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/shell/client_loop.h"
#include "wire/events/event_mode_id.h"

namespace orv::bench {

// Frames of the entry case: the walk's tap at frame 4, its join at 8 and five seconds inside.
constexpr int kLiveEntryFrames = 9 + 300;
// Frames before the steady cases measure: boot's, the walk's join (frame 8) and the entry's; the
// first seconds inside are measured, as the client's figures hold them.
constexpr int kLiveWarmFrames = 12;
// To the client's 30 s (`--seconds 30`: 1,800 frames).
constexpr int kLiveMeasuredFrames = 1800 - kLiveWarmFrames;
// As the client's main: idle code pages given back after this many frames.
constexpr int kReleaseCodeAfterFrames = 180;

inline bool LiveModeActive(events::EventModeId mode) {
  auto* d = run::PlanetMiningSetup::Instance;
  return d && d->EventModes().Active() == mode;
}

inline void LiveReport(benchmark::State& state, const std::vector<double>& samples, const std::string& prefix = "") {
  state.counters[prefix + "p50_ms"] = Percentile(samples, 50) * 1000;
  state.counters[prefix + "p99_ms"] = Percentile(samples, 99) * 1000;
  if (prefix.empty()) {
    state.counters["max_ms"] = samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end()) * 1000;
  }
}

// The client's start, as main makes it: the heap's options before anything is allocated, huge
// pages under the heap with the cushion above its top faulted in.
inline bool PrepareClientHeap() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  const platform::HeapPagesReport r = platform::AdviseHeapHugePages();
  platform::PopulateHeapAhead();
  return r.advised;
}

// The rest of main's start, once a program: the invariant culture and the duration formatter,
// the headless window (offscreen driver, GL ES 3.0 on the software driver, the renderer
// installed), the start's idle code pages given back, 60 frames a second, sound on SDL's dummy
// device. False when no context could be made.
inline bool OpenClientWindow() {
  static const bool open = [] {
    Loc::ForceInvariantCulture();
    log::SetEnabled(false);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    WindowOptions options;
    options.headless = true;
    if (!Window::Open(options)) return false;
    platform::ReleaseIdleCodePages();
    if (Application::targetFrameRate <= 0) Application::targetFrameRate = 60;
    AudioSystem::Init();
    return true;
  }();
  return open;
}

struct ClientFrameCpu {
  double simulation = 0;
  double submission = 0;
};

// `frames` frames of the client's loop over the scene opened; `after(frame)` runs after each
// frame is presented (frames from 0), once its figures are in.
template <class After>
std::vector<ClientFrameCpu> RunClientFrames(int frames, bool paced, After&& after) {
  std::vector<ClientFrameCpu> out;
  out.reserve(static_cast<std::size_t>(frames));
  ClientLoop loop;
  loop.limits.frames = frames;
  loop.paced = paced;
  loop.release_code_after_frames = kReleaseCodeAfterFrames;
  loop.after_frame = [&](double, double) {
    ClientFrameCpu f;
    f.simulation = Engine::LastFrameCpu().simulation;
    for (const Renderer::CameraCpu& c : Renderer::LastCameraCpu()) f.submission += c.submit_seconds;
    out.push_back(f);
    after(static_cast<int>(out.size()) - 1);
  };
  RunClientLoop(loop);
  return out;
}

inline bool LiveSceneOpened(benchmark::State& state, const ScenarioScene& scene) {
  if (!scene.opened()) state.SkipWithError("no such scenario (are the scenarios linked?)");
  return scene.opened();
}

inline void LiveEntry(benchmark::State& state, const char* scenario, events::EventModeId mode) {
  if (!OpenClientWindow()) {
    state.SkipWithError("no headless GL context");
    return;
  }
  std::vector<double> worst, worst_frame, worst_tick, worst_submit, entered_at;
  for (auto _ : state) {
    ScenarioScene scene(scenario, 0);
    if (!LiveSceneOpened(state, scene)) return;
    int entered = -1;
    const std::vector<ClientFrameCpu> frames = RunClientFrames(kLiveEntryFrames, false, [&](int frame) {
      if (entered < 0 && LiveModeActive(mode)) entered = frame;
    });
    if (entered < 0) {
      state.SkipWithError("the walk did not enter the mode");
      return;
    }
    // The scene's first frames build the gameplay scene itself, before the walk begins.
    double max_cpu = 0, max_tick = 0;
    int max_at = -1;
    for (int i = 4; i < static_cast<int>(frames.size()); ++i) {
      const double cpu = frames[i].simulation + frames[i].submission;
      if (cpu <= max_cpu) continue;
      max_cpu = cpu;
      max_tick = frames[i].simulation;
      max_at = i;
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

// `submission`: the case reports the submission first; otherwise the simulation.
inline void LiveSteady(benchmark::State& state, const char* scenario, events::EventModeId mode, bool submission) {
  if (!OpenClientWindow()) {
    state.SkipWithError("no headless GL context");
    return;
  }
  std::vector<double> simulation, submitted;
  for (auto _ : state) {
    ScenarioScene scene(scenario, 0);
    if (!LiveSceneOpened(state, scene)) return;
    bool entered = true;
    const std::vector<ClientFrameCpu> frames =
        RunClientFrames(kLiveWarmFrames + kLiveMeasuredFrames, true, [&](int frame) {
          if (frame + 1 == kLiveWarmFrames) entered = LiveModeActive(mode);
        });
    if (!entered) {
      state.SkipWithError("the walk did not enter the mode");
      return;
    }
    if (!LiveModeActive(mode)) {
      state.SkipWithError("the mode was left while measured");
      return;
    }
    for (std::size_t i = kLiveWarmFrames; i < frames.size(); ++i) {
      simulation.push_back(frames[i].simulation);
      submitted.push_back(frames[i].submission);
    }
    state.SetIterationTime(Percentile(submission ? submitted : simulation, 50));
  }
  LiveReport(state, submission ? submitted : simulation);
  LiveReport(state, submission ? simulation : submitted, submission ? "simulation_" : "submission_");
}

// Registers Entry, Simulation and Submission for the mode's live scenario.
inline bool RegisterLiveModeBenchmarks(const char* scenario, events::EventModeId mode) {
  [[maybe_unused]] static const bool heap = PrepareClientHeap();
  benchmark::RegisterBenchmark("BM_Entry", [=](benchmark::State& s) { LiveEntry(s, scenario, mode); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("BM_Simulation", [=](benchmark::State& s) { LiveSteady(s, scenario, mode, false); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("BM_Submission", [=](benchmark::State& s) { LiveSteady(s, scenario, mode, true); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  return true;
}

}  // namespace orv::bench
