#pragma once
// The main run's scene as the view benchmarks step it: an in-memory store with the save scheduler
// attached, sector 9, the run camera and the run driver's build on the largest planet, with the
// ship's weapons set by `tune`. A frame steps the ship, syncs the weapon views it carries, flushes
// the damage attribution and steps the planet renderer, the camera follow and the scheduler, by
// hand (no Engine::Tick, HUD or other cameras), or, `ticked`, runs one Engine::Tick.
#include <functional>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/draw_recorder.h"
#include "game/mining/run_state.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/state/player_data.h"
#include "game/state/save_scheduler.h"
#include "game/weapons/fx/area_weapon_fx.h"
#include "game/weapons/fx/line_weapon_fx.h"
#include "game/weapons/fx/supernova_weapon_fx.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::bench {

struct RunViewScene {
  double now = 0;
  Camera* cam = nullptr;
  run::PlanetMiningSetup* driver = nullptr;
  DrawRecorder recorder;
  // Frames stepped after each build before measuring, and the solid cells below which a planet
  // is replaced.
  int settle_frames;
  int min_solid;

  // Through the engine's tick: every component's update, the particle systems and the clock the
  // effects fade by, as the game runs; by hand, only the run's own components.
  bool through_engine;

  RunViewScene(std::function<void(run::ShipView&)> tune, int settle, int min_solid_cells, bool ticked = false)
      : settle_frames(settle), min_solid(min_solid_cells), through_engine(ticked) {
    Engine::Reset();
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    log::SetEnabled(false);
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([this] { return now; });
    run::SectorProgress::DropCache();
    run::RunState::DropCache();
    run::SectorProgress::SetCurrent(9);
    PlayerData::EnsureLoaded();
    GameObject* go = GameObject::Create("Main Camera");
    go->setTag("MainCamera");
    cam = go->AddComponent<Camera>();
    cam->SetAspect(720.0f / 1280.0f);
    run::PlanetMiningSetup::TuneShip = std::move(tune);
    driver = GameObject::Create("PlanetMiningSetup")->AddComponent<run::PlanetMiningSetup>();
    driver->SetConfig(std::make_shared<run::MiningGameConfig>());
    Engine::Tick(1.0 / 60);  // Start: the build
    for (int i = 0; i < settle_frames; ++i) Frame();
  }
  ~RunViewScene() {
    run::PlanetMiningSetup::TuneShip = nullptr;
    Engine::Reset();
    SaveScheduler::Detach();
  }
  RunViewScene(const RunViewScene&) = delete;
  RunViewScene& operator=(const RunViewScene&) = delete;

  void Frame() {
    constexpr float dt = 1.0f / 60;
    now += dt;
    if (through_engine) {
      Engine::Tick(dt);
      SaveScheduler::Tick();
      return;
    }
    if (run::ShipView* ship = driver->Ship()) {
      ship->Step(dt);
      // The beams, areas and impacts of the shots fired this frame.
      if (auto* fx = ship->GetComponent<weapons::LineWeaponFx>()) fx->Sync();
      if (auto* fx = ship->GetComponent<weapons::AreaWeaponFx>()) fx->Sync();
      if (auto* fx = ship->GetComponent<weapons::SupernovaWeaponFx>()) fx->Sync();
    }
    weapons::WeaponDamageAttribution::Flush();
    if (run::PlanetRenderer* planet = driver->Planet()) planet->Refresh(dt);
    if (run::CameraFollow* follow = driver->Follow()) follow->Step(dt);
    SaveScheduler::Tick();
  }
  bool NeedsNewPlanet() const {
    return !driver->Planet() || driver->Planet()->Grid()->SolidCount() < min_solid || driver->IsCompletionRunning();
  }
  void NewPlanet() {
    // A whole planet again: ticked through the engine the run saves its broken cells, which the
    // rebuild would lay over the new planet (and, the copy kept for the process, over the next
    // scene's), so every later frame would ask for a new planet.
    run::RunState::Clear();
    run::SectorProgress::SetCurrent(9);
    driver->Rebuild();
    Engine::Tick(1.0 / 60);  // the old planet's deferred destroys
    for (int i = 0; i < settle_frames; ++i) Frame();
  }
  int SolidLeft() const { return driver->Planet() ? driver->Planet()->Grid()->SolidCount() : 0; }
};

}  // namespace orv::bench
