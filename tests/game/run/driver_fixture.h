/*
 * Runs saving and frames on one hand-driven clock, so tests decide when time passes. SetUp hands
 * that clock to the save scheduler and empties the process-wide hooks and signals before a driver
 * exists; StartDriver then needs the camera already made. A test that calls Engine::Reset to play
 * a restart makes a new camera before starting again.
 */
#pragma once
// The run driver in a scene of its own on a fresh save: a main camera, the driver with the
// built-in configuration, and a fixed-step frame loop.
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/seams/planet_completion_hooks.h"
#include "game/state/save_scheduler.h"
#include "run_fixture.h"

namespace orv::test {

class DriverTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([this] { return clock; });
    run::PlanetCompletionHooks::ShowPopup = nullptr;
    run::PlanetCompletionHooks::GrantReward = nullptr;
    run::PlanetCompletionHooks::MainScreenCovered = nullptr;
    run::PlanetMiningSetup::PlanetBuilt.Clear();
    run::PlanetMiningSetup::PlanetCompleted.Clear();
    MakeCamera();
  }
  static Camera* MakeCamera() {
    GameObject* go = GameObject::Create("Main Camera");
    go->setTag("MainCamera");
    auto* cam = go->AddComponent<Camera>();
    cam->SetAspect(720.0f / 1280.0f);
    return cam;
  }
  void TearDown() override {
    // Reset comes first, while the scheduler is still attached and its clock, a member of this
    // fixture, is alive.
    Engine::Reset();
    SaveScheduler::Detach();
    run::PlanetCompletionHooks::ShowPopup = nullptr;
    run::PlanetCompletionHooks::MainScreenCovered = nullptr;
    run::PlanetMiningSetup::PlanetBuilt.Clear();
    run::PlanetMiningSetup::PlanetCompleted.Clear();
    RunTest::TearDown();
  }

  run::PlanetMiningSetup* StartDriver() {
    auto* d = GameObject::Create("PlanetMiningSetup")->AddComponent<run::PlanetMiningSetup>();
    d->SetConfig(std::make_shared<run::MiningGameConfig>());
    Frames(1);
    return d;
  }
  // The clock moves before the tick and the scheduler runs after it, so a save falling due sees
  // that frame's changes; 60 default frames make one second.
  void Frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) {
      clock += dt;
      Engine::Tick(dt);
      SaveScheduler::Tick();
    }
  }
  // Breaks every solid cell of the live planet but `leave`.
  static void BreakAllBut(run::PlanetMiningSetup* d, int leave) {
    // Cells go row by row: at size 128, i = 130 is x 2, y 1. With `leave` 0 the last break starts
    // the completion inside this call.
    run::MiningGrid* g = d->Planet()->Grid();
    for (int i = 0; i < g->Size() * g->Size() && g->SolidCount() > leave; ++i)
      if (g->IsSolid(i % g->Size(), i / g->Size())) g->ForceDestroy(i % g->Size(), i / g->Size());
  }
  bool Logged(const std::string& part) const {
    for (const auto& l : log_lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  double clock = 100;
};

}  // namespace orv::test
