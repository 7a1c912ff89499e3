// The real gameplay scene, ticked through Engine::Tick, on the largest planet (radius 60) with all
// ten weapon kinds firing and the HUD loaded (the "run-all-kinds" scenario), and its big moments.
// Every figure is the main thread's CPU time (not wall time), the same as `--frame-stats`:
//   Simulation  one Engine::Tick without GL (pump, updates, routines, tweens, late update, end of frame),
//               back to back, paced at 60 frames a second as the client runs (SimulationPaced), and
//               with the caches emptied before each frame (SimulationCold: the client's first
//               700 frames, as `--frame-stats` measures them)
//   Submission  every camera's pass recorded into a DrawRecorder (the engine's CPU half of drawing);
//               SubmissionCold the same right after a tick that started on caches evicted as the
//               client's GL work leaves them, over the client's first 700 frames
//   NearlyClearedPlanet  the simulation with one cell left on the planet (the weapons' searches)
//   Event/...   the costliest frame (tick and submission) of a prestige, a travel, a planet change and a save flush on the
//               file store (commits on its writer thread), from the frame of the event until the
//               planet is built again; EventPaced/... the same with the frames paced at 60 a second
// Counters p50_ms, p99_ms and max_ms are over the measured frames.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/platform/clock.h"
#include "engine/platform/heap_pages.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/draw_recorder.h"
#include "engine/render/renderer_component.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"
#include "engine/ui/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_draw.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/progression/prestige_system.h"
#include "engine/platform/random.h"
#include "engine/platform/task.h"
#include "game/mining/planet_generator.h"
#include "game/run/screens/galaxy_popup.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/run/views/run_scenarios.h"
#include "game/mining/sector_progress.h"
#include "game/shell/controller_manager.h"
#include "game/shell/frame_stats.h"
#include "game/core/scenario.h"
#include "game/shell/shell_scenes.h"
#include "game/state/local_save.h"
#include "game/state/player_data.h"
#include "game/state/save_scheduler.h"
#include "bench/shell/scenario_scene.h"

namespace orv {
namespace {


// Frames the cold cases measure from the scenario's first on, as `--frames 700 --frame-stats`
// does: a fresh planet, boot's first frames and the tab pages built on idle frames included.
constexpr int kClientFrames = 700;

class GameplayScene : public bench::ScenarioScene {
 public:
  // `warm_frames` ticked and recorded before any case measures (0: the client's frames).
  explicit GameplayScene(int warm_frames = 600) : ScenarioScene("run-all-kinds", warm_frames) {}
  ~GameplayScene() { run::PlanetMiningSetup::TuneShip = nullptr; }
  // Back on the largest planet when a clear or a reset moved the run.
  void KeepOnLargestPlanet() {
    if (run::SectorProgress::Current() == 9 && run::SectorProgress::Galaxy() == 1) return;
    run::SectorProgress::TravelTo(1);
    run::SectorProgress::SetCurrent(9);
    run::OwnMainGameKinds(200);  // a prestige reset them
    if (auto* d = run::PlanetMiningSetup::Instance) d->Rebuild();
    for (int i = 0; i < 120; ++i) {
      Tick();
      Submit();
    }
  }
};

void Report(benchmark::State& state, const std::vector<double>& samples) {
  state.counters["p50_ms"] = Percentile(samples, 50) * 1000;
  state.counters["p99_ms"] = Percentile(samples, 99) * 1000;
  state.counters["max_ms"] = samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end()) * 1000;
}

// Each frame is ticked and recorded in both cases: effects that simulate only while drawn see
// the same frames as in the client; each case times its own half.
// A scene without its run measures an empty frame: say so instead of reporting it.
// So is a player without the ten kinds (the weapon list would draw fewer rows than the case says).
bool RunIsUp(benchmark::State& state) {
  if (!run::PlanetMiningSetup::Instance || !run::PlanetMiningSetup::Instance->Planet()) {
    state.SkipWithError("the gameplay scene has no run (are its features linked?)");
    return false;
  }
  if (PlayerData::GetOwnedAttacksOrdered().size() < 10) {
    state.SkipWithError("the player does not own the ten weapon kinds");
    return false;
  }
  return true;
}

// Cells broken a frame on the live planet from the frame it was first seen: the weight of the
// reward and effects work the measured frames carry.
class CellsBroken {
 public:
  void AfterFrame() {
    auto* d = run::PlanetMiningSetup::Instance;
    const int solid = d && d->Planet() && d->Planet()->Grid() ? d->Planet()->Grid()->SolidCount() : -1;
    if (solid < 0) return;
    if (last_ >= 0 && solid <= last_) broken_ += last_ - solid;
    if (last_ >= 0 || solid > 0) ++frames_;
    last_ = solid;
  }
  double PerFrame() const { return frames_ > 1 ? static_cast<double>(broken_) / (frames_ - 1) : 0; }

 private:
  int last_ = -1;
  long broken_ = 0;
  int frames_ = 0;
};

// What the frame's walks see: live components, those enabled on active objects, and of those
// the ones whose class takes Update or LateUpdate (the only ones the walks call).
void CountComponents(benchmark::State& state) {
  int live = 0, enabled = 0, walked = 0;
  for (Component* c : detail::AllComponents()) {
    if (!c) continue;
    ++live;
    if (!c->isActiveAndEnabled()) continue;
    ++enabled;
    if (c->frameCalls() != 0) ++walked;
  }
  state.counters["components"] = live;
  state.counters["enabled"] = enabled;
  state.counters["walked"] = walked;
}

void BM_Simulation(benchmark::State& state) {
  GameplayScene scene;
  if (!RunIsUp(state)) return;
  std::vector<double> samples;
  for (auto _ : state) {
    const double cpu = scene.Tick();
    scene.Submit();
    state.SetIterationTime(cpu);
    samples.push_back(cpu);
    if (samples.size() % 600 == 0) scene.KeepOnLargestPlanet();
  }
  Report(state, samples);
  CountComponents(state);
}
BENCHMARK(BM_Simulation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3000);

// As the client runs it: each frame starts on the next 1/60 s, so the main thread sleeps between
// frames (as it waits for the display) and each tick begins with caches that other work has used.
// Back to back (BM_Simulation) the same tick costs about half as much.
void BM_SimulationPaced(benchmark::State& state) {
  GameplayScene scene;
  if (!RunIsUp(state)) return;
  std::vector<double> samples;
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
  auto due = Clock::now();
  for (auto _ : state) {
    due += period;
    std::this_thread::sleep_until(due);
    const double cpu = scene.Tick();
    scene.Submit();
    state.SetIterationTime(cpu);
    samples.push_back(cpu);
    if (samples.size() % 600 == 0) {
      scene.KeepOnLargestPlanet();
      due = Clock::now();
    }
  }
  Report(state, samples);
}
BENCHMARK(BM_SimulationPaced)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1200);

// An object's place in the scene, as the listings below print it: "Root/Child/.../Object/".
std::string PathOf(Transform* t) {
  std::string path;
  for (; t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
  return path;
}

using bench::CacheEvictor;

// The client asks for huge pages under its heap first thing in main (the cushion above its top
// faulted in from the first frame); the frames measured here run on the same pages.
[[maybe_unused]] const bool kHeapPagesAdvised = [] {
  const orv::platform::HeapPagesReport r = orv::platform::AdviseHeapHugePages();
  orv::platform::PopulateHeapAhead();
  return r.advised;
}();

int ColdFrames(int fallback) {
  const char* v = getenv("ORV_BENCH_COLD_FRAMES");
  if (!v) return fallback;
  char* end = nullptr;
  const long n = strtol(v, &end, 10);
  return end != v && *end == 0 && n > 0 && n <= 100000 ? static_cast<int>(n) : fallback;
}

// perf's control pipes (ORV_BENCH_PERF_CTL=CTL,ACK, as given to `perf record --control
// fifo:CTL,ACK -D -1`): perf samples inside the measured ticks and submissions only, not in
// the eviction that dwarfs them.
class PerfWindow {
 public:
  PerfWindow() {
    const char* v = getenv("ORV_BENCH_PERF_CTL");
    const char* comma = v ? strchr(v, ',') : nullptr;
    if (!comma) return;
    ctl_ = fopen(std::string(v, comma).c_str(), "w");
    ack_ = fopen(comma + 1, "r");
  }
  ~PerfWindow() {
    if (ctl_) fclose(ctl_);
    if (ack_) fclose(ack_);
  }
  PerfWindow(const PerfWindow&) = delete;
  PerfWindow& operator=(const PerfWindow&) = delete;
  void Enable() { Send("enable\n"); }
  void Disable() { Send("disable\n"); }

 private:
  // Waits for perf's ack, so no sample of the window is lost or taken outside it.
  void Send(const char* command) {
    if (!ctl_ || !ack_) return;
    fputs(command, ctl_);
    fflush(ctl_);
    char ack[8];
    if (!fgets(ack, sizeof ack, ack_)) ack_ = nullptr;
  }
  FILE* ctl_ = nullptr;
  FILE* ack_ = nullptr;
};

PerfWindow& Perf() {
  static PerfWindow window;
  return window;
}

// Which frame of an event perf samples, counted from the event's (0).
int PerfFrame() {
  static const int frame = [] {
    const char* v = getenv("ORV_BENCH_PERF_FRAME");
    char* end = nullptr;
    const long n = v ? strtol(v, &end, 10) : 0;
    return v && end != v && *end == 0 && n >= 0 && n < 2000 ? static_cast<int>(n) : 0;
  }();
  return frame;
}

// ORV_BENCH_EVENT_FRAMES=FILE: every frame of every event, as "event,iteration,frame,tick_ms,submit_ms"
// lines, to see how an event's cost spreads over the frames after it.
FILE* EventFramesOut() {
  static FILE* out = [] {
    const char* v = getenv("ORV_BENCH_EVENT_FRAMES");
    return v && *v ? fopen(v, "w") : nullptr;
  }();
  return out;
}

// The frame of an event a profiler looks at, apart for the same reason (callgrind
// --toggle-collect='*EventFrame*').
[[gnu::noinline]] void EventFrame(GameplayScene& scene, double& tick, double& cpu) {
  Perf().Enable();
  tick = scene.Tick();
  cpu = tick + scene.Submit();
  Perf().Disable();
}

// Apart so a profiler can be told to count inside the measured ticks only
// (callgrind --collect-atstart=no --toggle-collect='*ColdTick*'; perf through Perf()).
[[gnu::noinline]] double ColdTick(GameplayScene& scene) {
  Perf().Enable();
  const double cpu = scene.Tick();
  Perf().Disable();
  return cpu;
}
// The same for the measured submissions (--toggle-collect='*ColdSubmit*').
// Not a tail call: the profiler must see it return, or it keeps counting past it.
[[gnu::noinline]] double ColdSubmit(GameplayScene& scene, std::vector<double>& per_camera) {
  Perf().Enable();
  const double cpu = scene.Submit(&per_camera);
  Perf().Disable();
  benchmark::DoNotOptimize(cpu);
  return cpu;
}

bool EvictorIsUp(benchmark::State& state, const CacheEvictor& evictor) {
  if (!evictor.ok()) state.SkipWithError("no memory for the buffer that empties the caches");
  return evictor.ok();
}

void BM_SimulationCold(benchmark::State& state) {
  // The run is built on the scenario's first frames, which are measured as well: whether it
  // came up is asked after them.
  GameplayScene scene(0);
  CacheEvictor evictor;
  if (!EvictorIsUp(state, evictor)) return;
  CellsBroken cells;
  std::vector<double> samples;
  for (auto _ : state) {
    evictor.Evict();
    const double cpu = ColdTick(scene);
    scene.Submit();
    state.SetIterationTime(cpu);
    samples.push_back(cpu);
    cells.AfterFrame();
    orv::platform::KeepHeapHugePagesPopulated();  // as the client does after each frame
    if (samples.size() % 600 == 0) scene.KeepOnLargestPlanet();
  }
  if (!RunIsUp(state)) return;
  Report(state, samples);
  state.counters["cells_per_frame"] = cells.PerFrame();
}
BENCHMARK(BM_SimulationCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(ColdFrames(kClientFrames));

void BM_SubmissionAllCameras(benchmark::State& state) {
  GameplayScene scene;
  if (!RunIsUp(state)) return;
  std::vector<double> samples;
  for (auto _ : state) {
    scene.Tick();
    const double cpu = scene.Submit();
    state.SetIterationTime(cpu);
    samples.push_back(cpu);
    if (samples.size() % 600 == 0) scene.KeepOnLargestPlanet();
  }
  Report(state, samples);
}
BENCHMARK(BM_SubmissionAllCameras)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3000);

// The client's frame starts on the caches llvmpipe's GL work of the frame before left (CacheEvictor),
// and records every camera right after the frame's tick: the submission is timed there, on what the
// tick brought back into the caches, as `--frame-stats` times it. Counters per camera in drawing
// order (cam0_p50_ms is the main camera, cam1 the interface overlay).
void BM_SubmissionCold(benchmark::State& state) {
  // The run is built on the scenario's first frames, which are measured as well: whether it
  // came up is asked after them.
  GameplayScene scene(0);
  CacheEvictor evictor;
  if (!EvictorIsUp(state, evictor)) return;
  CellsBroken cells;
  std::vector<double> samples, per_camera;
  std::vector<std::vector<double>> camera_samples;
  for (auto _ : state) {
    evictor.Evict();
    scene.Tick();
    const double cpu = ColdSubmit(scene, per_camera);
    state.SetIterationTime(cpu);
    samples.push_back(cpu);
    cells.AfterFrame();
    orv::platform::KeepHeapHugePagesPopulated();
    if (camera_samples.size() < per_camera.size()) camera_samples.resize(per_camera.size());
    for (std::size_t i = 0; i < per_camera.size(); ++i) camera_samples[i].push_back(per_camera[i]);
    if (samples.size() % 600 == 0) scene.KeepOnLargestPlanet();
  }
  if (!RunIsUp(state)) return;
  Report(state, samples);
  state.counters["cells_per_frame"] = cells.PerFrame();
  // How much of the interface changes from one frame to the next (outside the timing): graphics
  // drawn, and those whose mesh was rebuilt per frame.
  std::vector<std::pair<ui::Graphic*, std::uint64_t>> graphics;
  for (Component* c : detail::AllComponents())
    if (auto* g = dynamic_cast<ui::Graphic*>(c); g && g->isActiveAndEnabled()) graphics.push_back({g, g->meshVersion()});
  constexpr int kLooked = 100;
  int rebuilt = 0;
  for (int f = 0; f < kLooked; ++f) {
    scene.Tick();
    scene.Submit();
    for (auto& [g, version] : graphics) {
      if (g->meshVersion() == version) continue;
      ++rebuilt;
      version = g->meshVersion();
      if (getenv("ORV_BENCH_LIST_REBUILDS"))
        fprintf(stderr, "rebuilt %s %s\n", dynamic_cast<ui::Label*>(g) ? "label" : "graphic", PathOf(g->transform()).c_str());
    }
  }
  // What the culling walk visits against what each camera draws.
  int renderers = 0, renderers_enabled = 0, renderers_walked = 0;
  for (std::size_t i = 0; i < RendererComponent::All().size(); ++i) {
    const RendererComponent* r = RendererComponent::All()[i];
    if (!r) continue;
    ++renderers;
    if (r->isActiveAndEnabled()) ++renderers_enabled;
    if (RendererComponent::MayDraw()[i]) ++renderers_walked;
  }
  state.counters["renderers"] = renderers;
  state.counters["renderers_enabled"] = renderers_enabled;
  state.counters["renderers_walked"] = renderers_walked;
  {
    DrawRecorder recorder;
    std::size_t i = 0;
    for (Camera* c : Camera::AllCameras()) state.counters["cam" + std::to_string(i++) + "_drawn"] = recorder.RecordCamera(*c);
  }
  int drawn = 0;
  for (ui::Canvas* c : ui::Canvas::AllCanvases()) drawn += c->lastDrawnGraphics();
  state.counters["ui_drawn"] = drawn;
  state.counters["ui_rebuilt_per_frame"] = rebuilt / static_cast<double>(kLooked);
  for (std::size_t i = 0; i < camera_samples.size(); ++i) {
    state.counters["cam" + std::to_string(i) + "_p50_ms"] = Percentile(camera_samples[i], 50) * 1000;
    state.counters["cam" + std::to_string(i) + "_p99_ms"] = Percentile(camera_samples[i], 99) * 1000;
  }
}
BENCHMARK(BM_SubmissionCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(ColdFrames(kClientFrames));

// With ORV_BENCH_DUMP=FILE, what every camera recorded over 300 frames is written to FILE
// (commands, then vertices, indices and squares as bytes): two builds that must draw the same compare
// their files. Materials and textures are written by id, which follow creation order.
void BM_DumpRecording(benchmark::State& state) {
  const char* path = getenv("ORV_BENCH_DUMP");
  if (!path) {
    state.SkipWithError("set ORV_BENCH_DUMP to the file to write");
    return;
  }
  GameplayScene scene;
  if (!RunIsUp(state)) return;
  FILE* out = fopen(path, "wb");
  if (!out) {
    state.SkipWithError("cannot open the dump file");
    return;
  }
  std::vector<std::uint64_t> hashes;
  for (auto _ : state) {
    for (int frame = 0; frame < 300; ++frame) {
      scene.Tick();
      int camera_index = 0;
      for (Camera* c : Camera::AllCameras()) {
        DrawRecorder recorder;
        recorder.RecordCamera(*c);
        const std::uint32_t head[3] = {static_cast<std::uint32_t>(frame), static_cast<std::uint32_t>(camera_index++),
                                       static_cast<std::uint32_t>(recorder.Commands().size())};
        fwrite(head, sizeof head, 1, out);
        for (const DrawRecorder::Command& cmd : recorder.Commands()) {
          const std::uint64_t fields[6] = {cmd.material ? cmd.material->Id() : 0u, cmd.texture ? cmd.texture->Id() : 0u,
                                           cmd.block_hash, cmd.mesh ? static_cast<std::uint64_t>(cmd.mesh->VertexCount()) : 0u,
                                           cmd.squares ? cmd.square_start : cmd.index_start,
                                           cmd.squares ? cmd.square_count : cmd.index_count};
          fwrite(fields, sizeof fields, 1, out);
        }
        const std::uint64_t sizes[3] = {recorder.Vertices().size(), recorder.Indices().size(), recorder.SquareList().size()};
        fwrite(sizes, sizeof sizes, 1, out);
        fwrite(recorder.Vertices().data(), sizeof(BatchVertex), recorder.Vertices().size(), out);
        fwrite(recorder.Indices().data(), sizeof(std::uint32_t), recorder.Indices().size(), out);
        fwrite(recorder.SquareList().data(), sizeof(Square), recorder.SquareList().size(), out);
      }
    }
  }
  fclose(out);
}
BENCHMARK(BM_DumpRecording)->Iterations(1);

bool SameRecording(const DrawRecorder& a, const DrawRecorder& b) {
  if (a.Commands().size() != b.Commands().size() || a.Vertices().size() != b.Vertices().size() ||
      a.Indices().size() != b.Indices().size() || a.SquareList().size() != b.SquareList().size())
    return false;
  for (std::size_t i = 0; i < a.Commands().size(); ++i) {
    const DrawRecorder::Command &x = a.Commands()[i], &y = b.Commands()[i];
    if (x.material != y.material || x.texture != y.texture || x.block_hash != y.block_hash || x.mesh != y.mesh ||
        x.index_start != y.index_start || x.index_count != y.index_count || x.squares != y.squares ||
        x.square_start != y.square_start || x.square_count != y.square_count)
      return false;
  }
  return memcmp(a.Vertices().data(), b.Vertices().data(), a.Vertices().size_bytes()) == 0 &&
         memcmp(a.Indices().data(), b.Indices().data(), a.Indices().size_bytes()) == 0 &&
         memcmp(a.SquareList().data(), b.SquareList().data(), a.SquareList().size_bytes()) == 0;
}

// The interface drawn from the canvases' kept walks against a fresh walk of every tree that culls
// no subtree out of its masks, in the same frame (the scene's own frames differ from run to run):
// the overlay camera's recording must be byte for byte the same in every frame. Counters: frames
// whose recording differed, per camera (the main camera's effects step while drawn, so only the
// overlay's pair is the same state), and how often a kept walk was walked again.
void BM_KeptWalkAgainstFreshWalk(benchmark::State& state) {
  GameplayScene scene;
  if (!RunIsUp(state)) return;
  constexpr int kFrames = 600;
  std::vector<int> differing;
  std::uint64_t walks = 0;
  for (auto _ : state) {
    DrawRecorder kept, fresh;
    for (int frame = 0; frame < kFrames; ++frame) {
      scene.Tick();
      std::uint64_t before = 0;
      for (ui::Canvas* c : ui::Canvas::AllCanvases()) before += c->treeWalks();
      std::size_t i = 0;
      for (Camera* c : Camera::AllCameras()) {
        ui::detail::SetKeptWalks(true);
        kept.RecordCamera(*c);
        ui::detail::SetKeptWalks(false);
        ui::detail::SetMaskCulling(false);
        fresh.RecordCamera(*c);
        ui::detail::SetKeptWalks(true);
        ui::detail::SetMaskCulling(true);
        if (differing.size() <= i) differing.push_back(0);
        if (!SameRecording(kept, fresh)) ++differing[i];
        ++i;
      }
      for (ui::Canvas* c : ui::Canvas::AllCanvases()) walks += c->treeWalks();
      walks -= before;
    }
  }
  for (std::size_t i = 0; i < differing.size(); ++i) state.counters["cam" + std::to_string(i) + "_differing"] = differing[i];
  state.counters["walks_per_frame"] = static_cast<double>(walks) / kFrames;
  state.counters["canvases"] = static_cast<double>(ui::Canvas::AllCanvases().size());
}
BENCHMARK(BM_KeptWalkAgainstFreshWalk)->Iterations(1);

// The main camera drawn with what the renderers keep across frames (switched-off renderers
// skipped by their bytes, lines built straight while they change or kept while still) against a
// pass that walks every renderer and builds every line afresh, in the same frame: the recordings
// must be byte for byte the same. Counters: frames whose recordings differed, per camera, and the
// lines built straight per frame.
void BM_KeptRenderersAgainstFreshPass(benchmark::State& state) {
  GameplayScene scene;
  if (!RunIsUp(state)) return;
  constexpr int kFrames = 600;
  std::vector<int> differing;
  std::uint64_t straight = 0;
  auto straight_builds = [] {
    std::uint64_t n = 0;
    for (RendererComponent* r : RendererComponent::All())
      if (auto* line = dynamic_cast<LineRenderer*>(r)) n += line->StraightBuilds();
    return n;
  };
  for (auto _ : state) {
    DrawRecorder kept, fresh;
    for (int frame = 0; frame < kFrames; ++frame) {
      scene.Tick();
      const std::uint64_t before = straight_builds();
      std::size_t i = 0;
      for (Camera* c : Camera::AllCameras()) {
        kept.RecordCamera(*c);
        Renderer::SetSkipSwitchedOff(false);
        LineRenderer::SetKeepRibbons(false);
        fresh.RecordCamera(*c);
        Renderer::SetSkipSwitchedOff(true);
        LineRenderer::SetKeepRibbons(true);
        if (differing.size() <= i) differing.push_back(0);
        if (!SameRecording(kept, fresh)) ++differing[i];
        ++i;
      }
      straight += straight_builds() - before;
    }
  }
  for (std::size_t i = 0; i < differing.size(); ++i) state.counters["cam" + std::to_string(i) + "_differing"] = differing[i];
  state.counters["straight_lines_per_frame"] = static_cast<double>(straight) / kFrames;
  // ORV_BENCH_LIST_LINES: every line ever built straight, by path, with its points and its
  // straight builds since it was made (the scene's first frames included).
  if (getenv("ORV_BENCH_LIST_LINES"))
    for (RendererComponent* r : RendererComponent::All())
      if (auto* line = dynamic_cast<LineRenderer*>(r); line && line->StraightBuilds() > 0)
        fprintf(stderr, "line %s points=%d world=%d straight=%llu\n", PathOf(line->transform()).c_str(),
                line->PositionCount(), line->useWorldSpace ? 1 : 0,
                static_cast<unsigned long long>(line->StraightBuilds()));
}
BENCHMARK(BM_KeptRenderersAgainstFreshPass)->Iterations(1);

struct Event {
  const char* name;
  std::function<void()> prepare;  // before the measured frames
  std::function<void()> act;      // inside the first measured frame
  bool rebuilds;
};

run::MiningGrid* LiveGrid() {
  auto* d = run::PlanetMiningSetup::Instance;
  return d && d->Planet() ? d->Planet()->Grid() : nullptr;
}

// Breaks the live planet's solid cells but `leave`.
void BreakAllBut(int leave) {
  run::MiningGrid* g = LiveGrid();
  if (!g) return;
  for (int i = 0; i < g->Size() * g->Size() && g->SolidCount() > leave; ++i)
    if (g->IsSolid(i % g->Size(), i / g->Size())) g->ForceDestroy(i % g->Size(), i / g->Size());
}

// Breaks every cell but the last, and makes that one too strong for the weapons to break while
// the effects settle: the planet stays one cell from cleared until the bench breaks it.
void LeaveOneStrongCell() {
  BreakAllBut(1);
  run::MiningGrid* g = LiveGrid();
  if (!g || g->SolidCount() != 1) return;
  std::vector<double> hp(static_cast<std::size_t>(g->Size() * g->Size()), 0.0);
  for (std::size_t i = 0; i < hp.size(); ++i)
    if (g->Hp(static_cast<int>(i)) > 0) hp[i] = 1e30;
  SubtractiveRandom rng(1);
  g->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
}

// The weapons on a planet one cell from cleared: every search crosses the empty grid to the one
// cell left. The frame should cost no more than on a full planet (BM_Simulation).
void BM_NearlyClearedPlanet(benchmark::State& state) {
  GameplayScene scene;
  if (!RunIsUp(state)) return;
  LeaveOneStrongCell();
  for (int i = 0; i < 400; ++i) {
    scene.Tick();
    scene.Submit();
  }
  std::vector<double> samples;
  for (auto _ : state) {
    const double cpu = scene.Tick();
    scene.Submit();
    state.SetIterationTime(cpu);
    samples.push_back(cpu);
  }
  run::MiningGrid* g = LiveGrid();
  if (!g || g->SolidCount() != 1) state.SkipWithError("the planet did not stay one cell from cleared");
  Report(state, samples);
}
BENCHMARK(BM_NearlyClearedPlanet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1200);

// `paced`: from the event on, each frame starts on the next 1/60 s as in the client (the worker
// making the next planet's cells then has a frame's time; caches are colder, as in BM_SimulationPaced).
void BM_Event(benchmark::State& state, const Event& event, bool paced) {
  GameplayScene scene;
  if (!RunIsUp(state)) return;
  // The player has seen the whole HUD: travel and prestige are tapped on the prestige tab, which
  // the onboarding shows only from its third stage on (the frame-budget scenario is a new player's).
  PlayerData::SetOnboardingStage(static_cast<std::int32_t>(progression::Stage::Completed));
  // Told as the game tells a stage change, so the HUD shows it now and not in the first event's frame.
  progression::OnboardingController::Changed.Emit();
  std::vector<double> worst;
  std::vector<double> worst_at;  // which frame from the event's was the costliest
  std::vector<double> worst_tick, worst_submit;  // the costliest frame's two halves
  int made_ahead = 0;            // builds that laid the cells a worker made before them
  int iteration = 0;
  for (auto _ : state) {
    scene.KeepOnLargestPlanet();
    run::SectorProgress::UnlockGalaxy(2);
    if (event.prepare) event.prepare();
    SaveScheduler::Flush();
    // Long enough for the effects of what `prepare` broke to settle.
    for (int i = 0; i < 400; ++i) {
      scene.Tick();
      scene.Submit();
    }
    int builds = 0;
    auto link = run::PlanetMiningSetup::PlanetBuilt.Connect([&](run::PlanetRenderer*) { ++builds; });
    // Run by the next frame's pump: inside the frame, as a tap's answer would be.
    PostToMainThread(event.act);
    double max_cpu = 0, max_tick = 0;
    int max_frame = 0;
    // The event's frame and those after it, until the planet is built again and the save is out.
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / 60));
    auto due = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 2000; ++frame) {
      if (paced) std::this_thread::sleep_until(due += period);
      // The frame's whole main-thread CPU: its tick and every camera's submission (perf's
      // window: the event's own frame, or the one ORV_BENCH_PERF_FRAME counts from it).
      double tick = 0, cpu = 0;
      if (frame == PerfFrame()) {
        EventFrame(scene, tick, cpu);
      } else {
        tick = scene.Tick();
        cpu = tick + scene.Submit();
      }
      if (FILE* out = EventFramesOut())
        fprintf(out, "%s,%d,%d,%.4f,%.4f\n", event.name, iteration, frame, tick * 1000, (cpu - tick) * 1000);
      if (cpu > max_cpu) {
        max_cpu = cpu;
        max_tick = tick;
        max_frame = frame;
      }
      if ((!event.rebuilds || builds > 0) && !SaveScheduler::IsDirty() && frame > 2) break;
    }
    link.Disconnect();
    if (builds > 0 && run::PlanetMiningSetup::Instance && run::PlanetMiningSetup::Instance->LastBuildMadeAhead()) ++made_ahead;
    state.SetIterationTime(max_cpu);
    worst.push_back(max_cpu);
    worst_at.push_back(max_frame);
    worst_tick.push_back(max_tick);
    worst_submit.push_back(max_cpu - max_tick);
    Prefs().WaitForCommits();
    ++iteration;
  }
  Report(state, worst);
  state.counters["worst_frame"] = Percentile(worst_at, 50);
  state.counters["worst_tick_p50_ms"] = Percentile(worst_tick, 50) * 1000;
  state.counters["worst_submit_p50_ms"] = Percentile(worst_submit, 50) * 1000;
  if (event.rebuilds) state.counters["made_ahead"] = static_cast<double>(made_ahead) / static_cast<double>(worst.size());
}

const Event kEvents[] = {
    {"prestige", nullptr, [] { PrestigeSystem::PerformPrestigeInto(run::SectorProgress::Galaxy(), 1.0f, true, false); }, true},
    {"travel", nullptr, [] { run::GalaxyTravel::TravelToGalaxy(2, 1.0); }, true},
    // The planet's last cell breaks (the rest went before, the weapons searching the empty
    // planet for it meanwhile): the completion runs, then the next planet is built.
    {"planet_change", [] { LeaveOneStrongCell(); }, [] { BreakAllBut(0); }, true},
    {"save_flush", nullptr,
     [] {
       PlayerData::AwardEnergy(1);
       SaveScheduler::Flush();
     },
     false},
};

[[maybe_unused]] const bool kRegistered = [] {
  for (const bool paced : {false, true})
    for (const Event& e : kEvents)
      benchmark::RegisterBenchmark((std::string(paced ? "BM_EventPaced/" : "BM_Event/") + e.name).c_str(),
                                   [&e, paced](benchmark::State& s) { BM_Event(s, e, paced); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(8);
  return true;
}();

}  // namespace
}  // namespace orv
