// One frame of the main run as the gameplay scene runs it, on the largest planet (radius 60)
// under laser and drill lance fire: the run driver's build with the ship, the planet renderer and
// the run camera. `Simulation` is the frame's game work (ship, weapons and their beam views,
// grid, rewards, the planet renderer's window, dirty cells and flashes, the camera);
// `WithDrawing` adds the engine's own draw submission of the camera pass, recorded into a
// DrawRecorder (no GL). The components are stepped by hand, without Engine::Tick, the HUD or the
// other cameras: this is the run's own share only; the real scene's frame is measured by
// bench_shell_gameplay_frame (bench/shell) and the client's --frame-stats.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/draw_recorder.h"
#include "game/run/sector_progress.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/state/player_data.h"
#include "game/state/save_scheduler.h"
#include "game/weapons/attack.h"
#include "game/weapons/fx/line_weapon_fx.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv {
namespace {

struct Scene {
  double now = 0;
  Camera* cam = nullptr;
  run::PlanetMiningSetup* driver = nullptr;
  DrawRecorder recorder;

  explicit Scene(std::int32_t level) {
    Engine::Reset();
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    log::SetEnabled(false);
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([this] { return now; });
    run::SectorProgress::DropCache();
    run::SectorProgress::SetCurrent(9);
    PlayerData::EnsureLoaded();
    GameObject* go = GameObject::Create("Main Camera");
    go->setTag("MainCamera");
    cam = go->AddComponent<Camera>();
    cam->SetAspect(720.0f / 1280.0f);
    // Both weapons on the ship, strong enough that most hits break a cell.
    run::PlanetMiningSetup::TuneShip = [level](run::ShipView& view) {
      weapons::AttackLoadoutConfig loadout;
      if (view.Logic().Attacks().size() < 2)
        weapons::BuildAndAddAttack(loadout, view.Logic(), AttackState{AttackKind::DrillLance, true, 2, level});
      for (const auto& w : view.Logic().Attacks())
        if (auto* a = dynamic_cast<weapons::Attack*>(w.get())) a->SetLevel(level);
      view.Logic().RepelStrength = 0.02f;
    };
    driver = GameObject::Create("PlanetMiningSetup")->AddComponent<run::PlanetMiningSetup>();
    driver->SetConfig(std::make_shared<run::MiningGameConfig>());
    Engine::Tick(1.0 / 60);  // Start: the build
    for (int i = 0; i < 600; ++i) Frame(false);
  }
  ~Scene() {
    run::PlanetMiningSetup::TuneShip = nullptr;
    Engine::Reset();
    SaveScheduler::Detach();
  }
  void Frame(bool draw) {
    constexpr float dt = 1.0f / 60;
    now += dt;
    if (run::ShipView* ship = driver->Ship()) {
      ship->Step(dt);
      // The beams and impacts of the shots fired this frame.
      if (auto* fx = ship->GetComponent<weapons::LineWeaponFx>()) fx->Sync();
    }
    weapons::WeaponDamageAttribution::Flush();
    if (run::PlanetRenderer* planet = driver->Planet()) planet->Refresh(dt);
    if (run::CameraFollow* follow = driver->Follow()) follow->Step(dt);
    SaveScheduler::Tick();
    if (draw) recorder.RecordCamera(*cam);
  }
  bool NeedsNewPlanet() const {
    return !driver->Planet() || driver->Planet()->Grid()->SolidCount() < 200 || driver->IsCompletionRunning();
  }
  void NewPlanet() {
    run::SectorProgress::SetCurrent(9);
    driver->Rebuild();
    Engine::Tick(1.0 / 60);  // the old planet's deferred destroys
    for (int i = 0; i < 600; ++i) Frame(false);
  }
};

void RunViewFrame(benchmark::State& state, bool draw) {
  Scene s(2000);
  int draws = 0;
  for (auto _ : state) {
    if (s.NeedsNewPlanet()) {
      state.PauseTiming();
      s.NewPlanet();
      state.ResumeTiming();
    }
    s.Frame(draw);
    if (draw) draws = s.recorder.DrawCalls();
  }
  if (draw) state.counters["draw_calls"] = draws;
  state.counters["solid_left"] = s.driver->Planet() ? s.driver->Planet()->Grid()->SolidCount() : 0;
}

void BM_MainRunFrame_Simulation(benchmark::State& state) { RunViewFrame(state, false); }
void BM_MainRunFrame_WithDrawing(benchmark::State& state) { RunViewFrame(state, true); }

BENCHMARK(BM_MainRunFrame_Simulation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainRunFrame_WithDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv
