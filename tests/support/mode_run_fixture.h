#pragma once
// A mode's state and what the test builds on it (its economy) over an in-memory store, in play
// mode: per-frame changes wait for the save scheduler's flush as they do in the game. `Rebuild()`
// makes both again over the same store, which is what a restart reads back. The run starts in
// window "w1".
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/platform/prefs.h"
#include "game/state/save_scheduler.h"

namespace orv::events {

template <typename State, typename Built>
class ModeRunFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = std::make_unique<MemoryPreferenceStore>();
    prefs = store.get();
    SetPrefs(std::move(store));
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
    Rebuild();
    state->EnsureRunFor("w1");
  }

  void TearDown() override {
    economy.reset();
    state.reset();
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
  }

  void Rebuild() {
    economy.reset();
    state = std::make_unique<State>();
    economy = Build();
  }

  // What the test keeps on the state; made after it, dropped before it.
  virtual std::unique_ptr<Built> Build() = 0;

  MemoryPreferenceStore* prefs = nullptr;
  std::unique_ptr<State> state;
  std::unique_ptr<Built> economy;
  std::int64_t now = 1'800'000'000;
};

}  // namespace orv::events
