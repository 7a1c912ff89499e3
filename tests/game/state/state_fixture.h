#pragma once
// A fresh player state per test: an in-memory preference store, no cached records, built-in
// limits and balance values, neutral hooks, a fixed clock and a seeded shared generator.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/clock.h"
#include "engine/platform/json_record.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"
#include "game/core/server_clock.h"
#include "game/seams/drone_hooks.h"
#include "game/seams/game_events.h"
#include "game/seams/game_tracking.h"
#include "game/seams/loadout_hooks.h"
#include "game/seams/online_hooks.h"
#include "game/seams/progression_hooks.h"
#include "game/seams/run_hooks.h"
#include "game/seams/satellite_hooks.h"
#include "game/seams/event_run_hooks.h"
#include "game/seams/supernova_hooks.h"
#include "game/state/balance.h"
#include "game/state/economy.h"
#include "game/state/local_save.h"
#include "game/state/metrics.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"
#include "game/state/records.h"
#include "game/state/remote_gameplay_overrides.h"
#include "game/state/save_scheduler.h"
#include "game/progression/onboarding/onboarding_saved_keys.h"

namespace orv::test {

// 2024-03-10 12:00:00 UTC.
inline constexpr std::int64_t kNowMs = 1710072000000LL;

// The call slots (Hook) a test assigns are put back by the test main after every test; these are
// the plain statics and registries it cannot see.
inline void ResetHooks() {
  RarityRules::ConfiguredCounts.reset();
  InventoryItemRegistry::Instance = nullptr;
  for (int slot = 1; slot <= OnboardingSavedKeys::kCacheSlot; ++slot)
    LocalSave::UnregisterCacheDropper(static_cast<LocalSave::CacheSlot>(slot));
  for (int slot = SaveScheduler::kFirstOwnerWriter; slot <= 20; ++slot) SaveScheduler::UnregisterWriter(slot);
}

class StateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = std::make_unique<MemoryPreferenceStore>();
    store_ = store.get();
    SetPrefs(std::move(store));
    clock::SetFakeUnixMillis(kNowMs);
    clock::SetFakeLocalOffsetSeconds(0);
    ServerClock::SetOffsetMs(0);
    EngineRandom::InitState(1234);
    ResetHooks();
    SaveScheduler::Detach();
    SaveScheduler::Discard();
    SaveScheduler::Interval = 3.0f;
    PlayerData::DropCache();
    PlayerData::ResetLimits();
    Metrics::DropCache();
    Balance::ResetToDefaults();
    RemoteGameplayOverrides::Reset();
  }

  void TearDown() override {
    PlayerData::DropCache();
    Metrics::DropCache();
    SaveScheduler::Detach();
    SaveScheduler::Discard();
    ResetHooks();
    clock::ClearFakeTime();
  }

  // Advances the fake device clock.
  void SetNowMs(std::int64_t ms) { clock::SetFakeUnixMillis(ms); }

  // Installs a stored player record built from a default one.
  template <typename Edit>
  void StoreRecord(Edit edit) {
    PlayerDataDto d;
    edit(d);
    Prefs().SetString(PlayerData::kKey, ToJsonText(d));
  }

  // The stored player record as parsed JSON.
  Json StoredJson() const { return *ParseJson(store_->GetString(PlayerData::kKey)); }

  MemoryPreferenceStore* store_ = nullptr;
};

// Records every emission of a signal.
template <typename... Args>
struct Recorder {
  explicit Recorder(Signal<Args...>& s) : conn(s.Connect([this](Args... a) { calls.emplace_back(a...); })) {}
  std::vector<std::tuple<Args...>> calls;
  ScopedConnection conn;
  std::size_t count() const { return calls.size(); }
};

}  // namespace orv::test
