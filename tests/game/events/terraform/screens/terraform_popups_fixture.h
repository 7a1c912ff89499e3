/*
 * Gives each test a clean headless UI with a popup controller and leaves the event to Start, which
 * a test calls with its own options, again for each case if it loops. Start registers the demo's
 * event system, installs the popups over the event and runs a few frames. Stop takes this back
 * before the demo goes, and both Start and TearDown begin with it.
 */
#pragma once
// The terraform popups over the scripted event on a headless 720 x 1280 screen with a popup
// controller; Start() makes the event (registered, its traits and templates installed).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/terraform/screens/terraform_leaderboard_demo.h"
#include "game/events/terraform/screens/terraform_rank_popups.h"
#include "game/localization/localization.h"
#include "game/seams/popup_hooks.h"
#include "game/state/save_scheduler.h"
#include "game/ui/game_popup_controller.h"
#include "tests/support/ui_scene.h"

namespace orv::events {

class TerraformPopupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    test_support::ResetHeadlessUiScene(720, 1280);
    popups = gameui::GamePopupController::Create();
  }
  void TearDown() override {
    Stop();
    anim::Tweens::Clear();
    Engine::Reset();
    Input::Reset();
    PopupFactory::Installed = {};
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }
  void Start(TerraformLeaderboardDemo::Options o = {}) {
    Stop();
    // Each start reads a store of its own: no run of an earlier one carries over.
    SaveScheduler::Discard();
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    demo = std::make_unique<TerraformLeaderboardDemo>(o);
    EventModeRegistry::Main().Register(demo->event().system());
    TerraformRankPopups::Install(demo->event(), popups);
    Frames();
  }
  void Stop() {
    // Reaches the system through the demo, so it must run before the reset below. Without a demo,
    // as at the first Start, this is skipped and the uninstall still runs.
    if (demo) EventModeRegistry::Main().Unregister(demo->event().system());
    TerraformRankPopups::Uninstall();
    demo.reset();
  }
  void Frames(int n = 3) { driver.RunFrames(n); }
  template <class P>
  P* Open() {
    // Matches by dynamic type; null means no popup of class P is open, so callers assert on the
    // result before using it.
    for (gameui::Popup* p : popups->OpenPopups())
      if (auto* t = dynamic_cast<P*>(p)) return t;
    return nullptr;
  }
  TerraformEvent& Event() { return demo->event(); }

  // Thirty steps make one second: the default of 3 frames is a tenth of a second, Frames(90) three
  // seconds.
  FixedStepDriver driver{1.0 / 30.0};
  gameui::GamePopupController* popups = nullptr;
  std::unique_ptr<TerraformLeaderboardDemo> demo;
};

}  // namespace orv::events
