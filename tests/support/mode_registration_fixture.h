#pragma once
// A mode made by its folder's registration over the built-in schedule, a registry of the test's
// own, fixed clocks and an in-memory store, with the remote values (configuration answers and the
// gameplay overrides) cleared around each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/json_record.h"
#include "engine/platform/prefs.h"
#include "game/events/framework/event_mode_factories.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/localization/localization.h"
#include "game/remote/remote_config_controller.h"
#include "game/state/remote_gameplay_overrides.h"

namespace orv::events {

class ModeRegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    Loc::SetAssetDir(ORV_SOURCE_DIR "/assets");
    Reset();
    sources.clock = {[] { return std::int64_t{1'800'000'000}; }, [] { return 10.0; }};
    sources.identity = {[] { return std::string("me"); }, [] { return std::string("Nova"); }, [] { return std::string(); }};
    sources.events = &schedule;
    sources.registry = &registry;
  }
  void TearDown() override { Reset(); }
  static void Reset() {
    RemoteGameplayOverrides::Reset();
    RemoteConfigController::Reset();
  }
  // A remote configuration answer, applied as the hub applies it.
  static void Apply(const std::string& answer) {
    const auto j = ParseJson(answer);
    ASSERT_TRUE(j);
    RemoteConfigController::ApplyRemoteConfig(&*j);
  }

  const EventsConfig schedule = EventsConfig::Defaults();
  EventModeRegistry registry;
  EventModeSources sources;
};

}  // namespace orv::events
