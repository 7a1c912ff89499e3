// A frame of the exoplanet galaxy with a full bucket (100 systems on the arm, the player's with its
// planets) while a flight is under way between two far members, ticked through Engine::Tick:
//   Simulation  one Engine::Tick without GL (the scene: refresh and re-rank, rank motion, orbits,
//               the flight, the zoom look, planets redrawn, labels and payout texts)
//   Submission  the camera's pass recorded into a DrawRecorder (the engine's CPU half of drawing)
// A member's points change every 30 frames, as board answers would, and the built planets pay on
// their cycles. Main-thread CPU time per frame (manual time); counters p50_ms, p99_ms and max_ms.
// Budgets: 0.3 ms p50 each in a release build.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/frame_stats.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/render/draw_recorder.h"
#include "game/events/exoplanet/scene/exoplanet_galaxy_demo.h"
#include "game/events/exoplanet/scene/exoplanet_session.h"

namespace orv::events {
namespace {

class GalaxyScene {
 public:
  GalaxyScene() {
    camera_ = orv::bench::FreshScene();
    demo_ = std::make_unique<ExoplanetGalaxyDemo>(&config_);
    session_ = GameObject::Create("ExoplanetEvent")->AddComponent<ExoplanetSession>();
    session_->Init(&config_, demo_.get(), camera_, {0.02f, 0.02f, 0.06f, 1}, false);
    for (int i = 0; i < 120; ++i) {  // past the entry zoom
      Tick();
      Submit();
    }
  }
  ~GalaxyScene() { Engine::Reset(); }
  double Tick() {
    ++frame_;
    if (frame_ % 30 == 0) {
      auto& others = demo_->MutableOthers();
      ExoplanetMemberView& m = others[static_cast<std::size_t>(frame_ / 30 % others.size())];
      m.points += 900;
    }
    // Always a flight under way: between the arm's two ends.
    if (!session_->Model().view().flying()) {
      const ExoplanetSystem* to = session_->Model().Find(far_ ? "uid-2" : "uid-99");
      far_ = !far_;
      if (to) session_->LookAt(to->centre);
    }
    const double before = demo_->GeneratorClock();
    const double start = clock::ThreadCpuSeconds();
    demo_->Advance(1.0 / 60);
    for (std::int32_t p = 0; p < config_.GeneratorCount(); ++p) {
      if (!demo_->IsBuilt(p)) continue;
      const double cycle = demo_->BaseCycleSeconds(p);
      const double paid = std::floor(demo_->GeneratorClock() / cycle) - std::floor(before / cycle);
      if (paid > 0) session_->OnPaid(p, paid * 10);
    }
    Engine::Tick(1.0 / 60);
    return clock::ThreadCpuSeconds() - start;
  }
  double Submit() {
    const double start = clock::ThreadCpuSeconds();
    recorder_.RecordCamera(*camera_);
    return clock::ThreadCpuSeconds() - start;
  }
  const DrawRecorder& Recorder() const { return recorder_; }
  int Systems() const { return static_cast<int>(session_->Model().Systems().size()); }

 private:
  ExoplanetEventConfig config_;
  std::unique_ptr<ExoplanetGalaxyDemo> demo_;
  Camera* camera_ = nullptr;
  ExoplanetSession* session_ = nullptr;
  DrawRecorder recorder_;
  std::int64_t frame_ = 0;
  bool far_ = true;
};

template <bool kSimulation>
void Frame(benchmark::State& state) {
  GalaxyScene scene;
  orv::bench::TimeFrames(state, scene, kSimulation, [] {});
  state.counters["draw_calls"] = scene.Recorder().DrawCalls();
  state.counters["systems"] = scene.Systems();
}

void BM_ExoplanetGalaxySimulation(benchmark::State& s) { Frame<true>(s); }
void BM_ExoplanetGalaxySubmission(benchmark::State& s) { Frame<false>(s); }

BENCHMARK(BM_ExoplanetGalaxySimulation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK(BM_ExoplanetGalaxySubmission)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2000);

}  // namespace
}  // namespace orv::events
