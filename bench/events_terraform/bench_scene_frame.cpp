// A frame of the terraform scene inside the event with the largest planet of the shipped art being
// painted alive (the session over the entered event: the field, the grid backdrop and the
// starfield, the screen with its floaters and the minimap; every station gaining a level every
// other frame, so cells wake and cycles pay every frame), ticked through Engine::Tick:
//   Simulation  one Engine::Tick without GL (the event's frame, the session, the field's awakening,
//               the life layer's writes, the starfield, the floaters, the minimap's texels)
//   Submission  the camera's pass recorded into a DrawRecorder (the engine's CPU half of drawing)
// Main-thread CPU time per frame (manual time); counters p50_ms, p99_ms and max_ms. Budgets: 0.3 ms
// p50 each in a release build.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/frame_stats.h"
#include "engine/core/time.h"
#include "engine/platform/prefs.h"
#include "game/events/framework/scene_mode_session.h"
#include "game/events/terraform/scene/terraform_scene_demo.h"
#include "game/events/terraform/scene/terraform_screen_ui.h"
#include "game/events/terraform/scene/terraform_session.h"
#include "game/state/save_scheduler.h"

namespace orv::events {
namespace {

// Caps high enough that the planet is not done within the run.
TerraformEventConfig LongPlanets() {
  TerraformEventConfigData d = TerraformEventConfig().data();
  for (TerraformPlanetDef& p : d.Planets)
    for (TerraformStationDef& s : p.Stations) s.LevelCap = 1500;
  return TerraformEventConfig(d);
}

// The event's part of the frame and the player's: every station a level every other frame.
class Player final : public Component {
 public:
  TerraformSceneDemo* demo = nullptr;
  void Update() override {
    TerraformEvent& e = demo->event();
    demo->Advance(Time::unscaledDeltaTime());
    SceneModeSession<TerraformEvent>::Tick(e, Time::unscaledDeltaTime());
    TerraformEconomy& eco = e.economy();
    if (++frame_ % 2 != 0) return;
    for (std::int32_t s = 0; s < eco.StationCount(); ++s) eco.SetLevel(s, eco.Level(s) + 1, false);
  }

 private:
  std::int32_t frame_ = 0;
};

class SceneFrame {
 public:
  SceneFrame() {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
    camera_ = bench::FreshScene();
    std::string error;
    const auto schedule = ParseEventsConfig(R"({"lineup": {"weekend": "terraform", "weekday": "terraform"}})", &error);
    demo_ = std::make_unique<TerraformSceneDemo>(schedule ? *schedule : EventsConfig::Defaults(), LongPlanets(),
                                                 TerraformSceneDemo::Options{});
    if (!demo_->Enter()) return;
    TerraformEvent& e = demo_->event();
    e.economy().StartPlanet(demo_->LargestPlanet());
    // Every station open, so every one pays from the start.
    for (std::int32_t s = 0; s < e.economy().StationCount(); ++s) e.economy().SetLevel(s, 1, false);
    GameObject* root = GameObject::Create("TerraformEvent");
    TerraformScreenUI* screen = TerraformScreenUI::Build(root->transform(), e);
    auto* session = root->AddComponent<TerraformSession>();
    session->Init(e, camera_, {}, screen);
    session_ = session;
    GameObject::Create("Player")->AddComponent<Player>()->demo = demo_.get();
    for (int i = 0; i < 30; ++i) {
      Tick();
      Submit();
    }
  }
  ~SceneFrame() {
    Engine::Reset();
    demo_.reset();
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
  }
  bool Ready() const { return session_.get() != nullptr && session_->Field() != nullptr; }
  double Tick() { return bench::TimedTick(); }
  double Submit() { return bench::TimedSubmit(recorder_, *camera_); }
  const DrawRecorder& Recorder() const { return recorder_; }
  int Alive() const { return Ready() ? session_->Field()->AliveCount() : 0; }
  int Cells() const { return Ready() ? session_->Field()->TotalCells() : 0; }
  double Earned() { return demo_->event().state().Run().Earned.ToDouble(); }

 private:
  Camera* camera_ = nullptr;
  std::unique_ptr<TerraformSceneDemo> demo_;
  Ref<TerraformSession> session_;
  DrawRecorder recorder_;
};

template <bool kSimulation>
void Frame(benchmark::State& state) {
  SceneFrame scene;
  if (!scene.Ready()) return state.SkipWithError("the scene could not be entered");
  const int alive = scene.Alive();
  const double earned = scene.Earned();
  bench::TimeFrames(state, scene, kSimulation, [] {});
  state.counters["draw_calls"] = scene.Recorder().DrawCalls();
  state.counters["planet_cells"] = scene.Cells();
  state.counters["cells_woken"] = scene.Alive() - alive;
  state.counters["pop_earned"] = scene.Earned() - earned;
}

void BM_TerraformSceneSimulation(benchmark::State& s) { Frame<true>(s); }
void BM_TerraformSceneSubmission(benchmark::State& s) { Frame<false>(s); }

BENCHMARK(BM_TerraformSceneSimulation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK(BM_TerraformSceneSubmission)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2000);

}  // namespace
}  // namespace orv::events
