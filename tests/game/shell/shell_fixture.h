/*
 * Gives the shell tests a shared base that resets the same state before and after a test, so that
 * handlers and overrides left by one cannot reach the next. A derived fixture calls
 * ShellTest::SetUp first and only then connects handlers or sets overrides, because the reset
 * wipes them. Tests move time through driver in steps of 1/60 second and read the results from
 * lines and from the store's flush count.
 */
#pragma once
// A fresh engine, an in-memory store, captured log lines and the shell's static state cleared.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/core/server_clock.h"
#include "game/seams/online_hooks.h"
#include "game/seams/popup_hooks.h"
#include "game/shell/controller_manager.h"
#include "game/shell/game_controller.h"
#include "game/shell/no_connection_popup.h"
#include "game/shell/remote_config_boot.h"
#include "game/shell/scene_loading_controller.h"
#include "game/shell/session_controller.h"
#include "game/shell/starter_scene_controller.h"
#include "game/shell/time_controller.h"

namespace orv::testing {

// Counts flushes, as a disk store would see them.
class CountingStore final : public MemoryPreferenceStore {
 public:
  bool Save() override {
    ++saves;
    return MemoryPreferenceStore::Save();
  }
  int saves = 0;
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStatics();
    Engine::Reset();
    anim::Tweens::Clear();
    Input::Reset();
    Input::SetScreenSize(720, 1280);
    auto store = std::make_unique<CountingStore>();
    // Kept before ownership moves to SetPrefs. The pointer is good until TearDown installs another
    // store.
    prefs = store.get();
    SetPrefs(std::move(store));
    log::SetEnabled(true);
    log::SetSink([this](log::Level, const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override {
    // Tween callbacks may capture locals of the test body, which are gone by now, so the tweens
    // are dropped before the engine is reset.
    anim::Tweens::Clear();
    Engine::Reset();
    ResetStatics();
    // The sink captures this and must be removed before the fixture dies. Doing it after the
    // engine reset still collects lines logged during the reset.
    log::SetSink(nullptr);
    log::SetEnabled(true);
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }
  static void ResetStatics() {
    TimeController::TimeFetchCompleted.Clear();
    RemoteConfigBoot::RemoteConfigReady.Clear();
    StarterSceneController::GameReady.Clear();
    GameController::StateChanged.Clear();
    SceneLoadingController::OnSceneTransitionStarted.Clear();
    SceneLoadingController::OnSceneTransitionComplete.Clear();
    PopupFactory::Installed = {};
    UserController::ClearHandlers();
    ServerClock::SetOffsetMs(0);
    SessionController::RealClock = nullptr;
    ControllerManager::SeedOverride.reset();
    ControllerManager::KeepLogging = true;
  }

  // Matches a part of a line, among all lines captured since the fixture was built.
  bool Logged(const std::string& part) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  // Counts matching lines, not matches: a line that holds the text twice counts once.
  int CountLogged(const std::string& part) const {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }

  FixedStepDriver driver{1.0 / 60.0};
  CountingStore* prefs = nullptr;
  std::vector<std::string> lines;
};

}  // namespace orv::testing
