/*
 * Gives each screen test a fresh headless UI scene with its own popup controller, on top of the
 * run fixture's save. Open and Count step the frame driver and then search the scene by component
 * type, so tests need no pointer from the code that opens a screen. Teardown clears the tweens
 * before it resets the engine, and leaves the save to the base fixture, last.
 */
#pragma once
// The run's side screens on a fresh save: English texts, the popup factory on its canvas at the
// reference resolution, the screens' hooks neutral, and a fixed-step frame loop.
#include <string>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/render/layers.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/localization/localization.h"
#include "game/run/screens/galaxy_popup.h"
#include "game/run/screens/planet_completed_popup.h"
#include "game/seams/planet_completion_hooks.h"
#include "game/seams/popup_hooks.h"
#include "game/state/balance.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "run_fixture.h"
#include "tests/support/ui_scene.h"

namespace orv::test {

class ScreensTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    test_support::ResetHeadlessUiScene(720, 1280);
    Prefs().SetString("loc_language", "en");
    Loc::ForceInvariantCulture();
    Balance::ResetToDefaults();
    ResetScreenHooks();
    popups = gameui::GamePopupController::Create();
  }
  void TearDown() override {
    ResetScreenHooks();
    anim::Tweens::Clear();
    Engine::Reset();
    Input::Reset();
    PopupFactory::Installed = {};
    RunTest::TearDown();
  }
  // Runs before and after each test, since these are static values that would carry over into the
  // next one.
  static void ResetScreenHooks() {
    run::PlanetCompletedServices::Reset();
    run::GalaxyTravel::Reset();
    run::PlanetCompletionHooks::ShowPopup = nullptr;
    PlayerData::GemsPerPlanetComplete = 10;
  }
  void Frames(int n) { driver.RunFrames(n); }
  template <class T>
  T* Open() {
    // The search comes after one frame; it gives null when no T exists and the first one found
    // when there are several.
    Frames(1);
    auto found = FindObjectsOfType<T>();
    return found.empty() ? nullptr : found.front();
  }
  template <class T>
  int Count() {
    // Counting moves the test's clock on by two frames, 1/15 s.
    Frames(2);
    return static_cast<int>(FindObjectsOfType<T>().size());
  }
  bool Logged(const std::string& part) const {
    for (const auto& l : log_lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // A null label counts as not shown, and so does one under an inactive parent.
  static bool Shown(const Ref<ui::Label>& l) { return l && l->gameObject()->activeInHierarchy(); }

  FixedStepDriver driver{1.0 / 30.0};
  gameui::GamePopupController* popups = nullptr;
};

}  // namespace orv::test
