#pragma once
// A scenario's scene opened as the client opens it (`orvantis --scenario NAME`): a throw-away
// preference store of its own, the client's service root for scenarios that ask for it, first-seen
// glyphs on workers, the worker pool, the shell's scenes and one seed, then frames through the
// engine's tick without GL, every camera recorded into a DrawRecorder; or, with the client's
// headless window open, its frames are the client loop's own (live_mode_frames.h). What the
// gameplay frame and the modes' live-scene benchmarks share, so each times the scene the client
// draws.
#include <stdlib.h>
#include <unistd.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bench/shell/cache_size.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/task.h"
#include "engine/render/camera.h"
#include "engine/render/draw_recorder.h"
#include "engine/render/window.h"
#include "engine/ui/font.h"
#include "game/core/scenario.h"
#include "game/shell/controller_manager.h"
#include "game/shell/frame_stats.h"
#include "game/shell/shell_scenes.h"
#include "game/state/local_save.h"

namespace orv::bench {

class ScenarioScene {
 public:
  // `warm_frames` ticked and recorded before any case measures (0: the client's frames from the
  // scenario's first). Without the scenario, opened() is false and nothing runs.
  ScenarioScene(const char* scenario_name, int warm_frames) {
    log::SetEnabled(false);
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "orv-bench-frame-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    auto store = SqlitePreferenceStore::Open(dir_ + "/prefs.db");
    store->HoldSavesWhile([] { return Engine::inFrame(); });
    SetPrefs(std::move(store));
    // A player of its own, as a fresh client process has: without this the cached player data,
    // run and progress of the case before (its broken cells among them) would carry over.
    LocalSave::DropCaches();
    LocalSave::Replaced.Emit();
    Engine::Reset();
    Input::Reset();
    // In the client's window, the display as that window reports it (the client's own start).
    if (Window::IsOpen()) {
      Input::QueryDisplay(Window::Handle());
    } else {
      Input::SetScreenSize(720, 1280);
    }
    // As the client: first-seen glyphs are rasterised on workers (not while dumping, whose
    // frames must not depend on when a worker finishes).
    ui::fonts::SetRasteriseOffThread(getenv("ORV_BENCH_DUMP") == nullptr);
    detail::StartWorkerPool();  // as the client's start does
    RegisterShellScenes();
    // One seed for every run: the same sparks and shots, so runs and builds can be compared.
    // Seeded here as well, since a scene without controllers has none to seed from the override.
    ControllerManager::SeedOverride = 1;
    ControllerManager::ApplySeed(1);
    const Scenario* scenario = Scenarios::Find(scenario_name);
    if (!scenario) return;
    // The client's own service root (the "-live" scenarios walk in over it).
    ScenarioContext ctx{Prefs(), dir_, "", [] { ControllerManager::Create(); }};
    scenario->run(ctx);
    opened_ = true;
    FrameCpu::measure = true;
    for (int i = 0; i < warm_frames; ++i) {
      Engine::Tick(1.0 / 60);
      Submit();
    }
  }
  ~ScenarioScene() {
    FrameCpu::measure = false;
    ControllerManager::SeedOverride.reset();
    ControllerManager::ApplySeed(std::nullopt);
    Engine::Reset();
    SetPrefs(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ScenarioScene(const ScenarioScene&) = delete;
  ScenarioScene& operator=(const ScenarioScene&) = delete;

  bool opened() const { return opened_; }
  const DrawRecorder& recorder() const { return recorder_; }
  // One tick; its simulation CPU in seconds.
  double Tick() {
    Engine::Tick(1.0 / 60);
    return Engine::LastFrameCpu().simulation;
  }
  // Every camera's pass recorded; CPU seconds. `per_camera`, when given, gets each camera's own
  // seconds in drawing order.
  double Submit(std::vector<double>* per_camera = nullptr) {
    const double start = clock::ThreadCpuSeconds();
    double at = start;
    std::size_t i = 0;
    for (Camera* c : Camera::AllCameras()) {
      recorder_.RecordCamera(*c);
      if (!per_camera) continue;
      const double now = clock::ThreadCpuSeconds();
      if (per_camera->size() <= i) per_camera->push_back(0);
      (*per_camera)[i++] = now - at;
      at = now;
    }
    return clock::ThreadCpuSeconds() - start;
  }

 private:
  std::string dir_;
  DrawRecorder recorder_;
  bool opened_ = false;
};

// Every frame starts on caches emptied on purpose: a buffer twice the last-level cache (64 MB at
// least, in small pages so the TLB empties too) is written between frames, so each tick pays for
// every line and page it touches, as after the client's GL work (which also leaves dirty lines),
// but the same every time instead of depending on what else the machine ran.
class CacheEvictor {
 public:
  CacheEvictor() : bytes_(std::max<std::size_t>(std::size_t{64} << 20, LastLevelCacheBytes() * 2)) {
    void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    madvise(p, bytes_, MADV_NOHUGEPAGE);
    lines_ = static_cast<volatile std::uint64_t*>(p);
  }
  ~CacheEvictor() {
    if (lines_) munmap(const_cast<std::uint64_t*>(lines_), bytes_);
  }
  CacheEvictor(const CacheEvictor&) = delete;
  CacheEvictor& operator=(const CacheEvictor&) = delete;
  bool ok() const { return lines_ != nullptr; }
  // One write to every line.
  void Evict() {
    const std::size_t stride = 64 / sizeof(std::uint64_t);
    for (std::size_t i = 0, n = bytes_ / sizeof(std::uint64_t); i < n; i += stride) lines_[i] = lines_[i] + 1;
  }

 private:
  std::size_t bytes_ = 0;
  volatile std::uint64_t* lines_ = nullptr;
};

}  // namespace orv::bench
