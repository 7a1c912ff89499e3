// A frame of the terraform field on screen with the largest planet of the shipped art being
// painted alive (every station gaining a level every other frame, a few cells waking a frame),
// ticked through Engine::Tick:
//   Simulation  one Engine::Tick without GL (the field's awakening, the life layer's writes, the
//               planet renderer's dirty cells)
//   Submission  the camera's pass recorded into a DrawRecorder (the engine's CPU half of drawing)
// Main-thread CPU time per frame (manual time); counters p50_ms, p99_ms and max_ms. Budgets: 0.3 ms
// p50 each in a release build.
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "game/events/terraform/planet_art_files.h"
#include "game/events/terraform/scene/terraform_field_view.h"

namespace orv::terraform {
namespace {

constexpr int kCap = 1000;

// The economy's part: levels rising while the planet is the current one.
class Leveller final : public Component {
 public:
  Ref<TerraformFieldView> view;
  std::vector<int> levels;
  void Update() override {
    TerraformFieldView* v = view.get();
    if (!v || !v->Field()) return;
    if (++frame_ % 2 == 0)
      for (int& l : levels) l = std::min(kCap, l + 1);
    v->Field()->Step(1, levels);
  }

 private:
  int frame_ = 0;
};

class FieldScene {
 public:
  FieldScene() {
    log::SetEnabled(false);
    Engine::Reset();
    Input::Reset();
    Input::SetScreenSize(720, 1280);
    GameObject* go = GameObject::Create("Main Camera");
    go->setTag("MainCamera");
    go->transform()->setPosition({0, 0, -10});
    camera_ = go->AddComponent<Camera>();
    camera_->SetAspect(720.0f / 1280);
    const auto file = PlanetArtFiles::For(PlanetArtFiles::BuildTreePath());
    const PlanetArtPlanet* largest = nullptr;
    for (const auto& p : file->art.Planets())
      if (!largest || p.Cells() > largest->Cells()) largest = &p;
    if (!largest) return;
    const std::vector<int> caps(static_cast<std::size_t>(largest->stations), kCap);
    auto* view = GameObject::Create("TerraformField 1")->AddComponent<TerraformFieldView>();
    view->Init(TerraformField::Build(1, TerraformLayout::FromArt(*largest, 128, largest->stations), caps, {}));
    camera_->orthographicSize = (view->Field()->Radius() + 3) * 1280.0f / 720;
    auto* leveller = GameObject::Create("Leveller")->AddComponent<Leveller>();
    leveller->view = view;
    leveller->levels.assign(caps.size(), 0);
    view_ = view;
    for (int i = 0; i < 10; ++i) {
      Tick();
      Submit();
    }
  }
  ~FieldScene() { Engine::Reset(); }
  bool Ready() const { return view_.get() != nullptr; }
  double Tick() {
    const double start = clock::ThreadCpuSeconds();
    Engine::Tick(1.0 / 60);
    return clock::ThreadCpuSeconds() - start;
  }
  double Submit() {
    const double start = clock::ThreadCpuSeconds();
    recorder_.RecordCamera(*camera_);
    return clock::ThreadCpuSeconds() - start;
  }
  const DrawRecorder& Recorder() const { return recorder_; }
  int Alive() const { return view_.get() ? view_->Field()->AliveCount() : 0; }

 private:
  Camera* camera_ = nullptr;
  Ref<TerraformFieldView> view_;
  DrawRecorder recorder_;
};

template <bool kSimulation>
void Frame(benchmark::State& state) {
  FieldScene scene;
  if (!scene.Ready()) return state.SkipWithError("no shipped planet art");
  const int alive = scene.Alive();
  bench::TimeFrames(state, scene, kSimulation, [] {});
  state.counters["draw_calls"] = scene.Recorder().DrawCalls();
  state.counters["cells_woken"] = scene.Alive() - alive;
}

void BM_TerraformFieldSimulation(benchmark::State& s) { Frame<true>(s); }
void BM_TerraformFieldSubmission(benchmark::State& s) { Frame<false>(s); }

BENCHMARK(BM_TerraformFieldSimulation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK(BM_TerraformFieldSubmission)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2000);

}  // namespace
}  // namespace orv::terraform
