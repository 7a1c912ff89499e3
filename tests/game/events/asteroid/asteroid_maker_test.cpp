// The asteroid event as the online services make it from its folder's registration: its system in
// the registry it is given, the scene's hook and the store's grants of its products, all of them
// gone again when the made mode is dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/platform/prefs.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/asteroid_shop.h"
#include "game/events/asteroid/scene/asteroid_mode_session.h"
#include "game/events/framework/event_mode_factories.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/localization/localization.h"
#include "game/seams/product_grants.h"
#include "game/state/metrics.h"
#include "game/state/remote_gameplay_overrides.h"

namespace orv::events {
namespace {

TEST(AsteroidMakerTest, TheMadeEventIsRegisteredAndHookedForAsLongAsItLives) {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  Loc::SetAssetDir(ORV_SOURCE_DIR "/assets");
  const auto ids = EventModeFactories::Registered();
  ASSERT_NE(std::find(ids.begin(), ids.end(), EventModeId::Asteroid), ids.end());

  const EventsConfig schedule = EventsConfig::Defaults();
  EventModeRegistry registry;
  EventModeSources sources;
  sources.clock = {[] { return std::int64_t{1'800'000'000}; }, [] { return 10.0; }};
  sources.identity = {[] { return std::string("me"); }, [] { return std::string("Nova"); }, [] { return std::string(); }};
  sources.events = &schedule;
  sources.registry = &registry;
  {
    auto made = EventModeFactories::MakeAll(sources);
    // The other registered modes are made beside it.
    ASSERT_GE(made.size(), 1u);
    EventSystem* system = registry.Find(EventModeId::Asteroid);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(EventModeRegistry::Main().Find(EventModeId::Asteroid), nullptr) << "only the registry it was given";
    ASSERT_TRUE(AsteroidSceneHooks::Event);
    AsteroidEvent* event = AsteroidSceneHooks::Event();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(&event->system(), system);
    for (const char* product : {AsteroidShop::kBundleA, AsteroidShop::kPackLarge})
      EXPECT_TRUE(ProductGrants::HasOwner(product)) << product;
  }
  EXPECT_EQ(registry.Find(EventModeId::Asteroid), nullptr);
  EXPECT_FALSE(AsteroidSceneHooks::Event);
  EXPECT_FALSE(ProductGrants::HasOwner(AsteroidShop::kBundleA));
}

// The made mode opens at the remote planet count when one was sent, else at its configuration's.
TEST(AsteroidMakerTest, TheRemotePlanetCountDecidesWhenTheMadeModeOpens) {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  Loc::SetAssetDir(ORV_SOURCE_DIR "/assets");
  Metrics::Add("lifetime_planets_completed", 3);
  const EventsConfig schedule = EventsConfig::Defaults();
  struct Case {
    const char* config;
    bool open;
  } cases[] = {
      {R"({})", false},  // the configuration's 10
      {R"({"asteroid_event_planets_to_unlock": 3})", true},
      {R"({"asteroid_event_planets_to_unlock": 4})", false},
      {R"({"asteroid_event_planets_to_unlock": 0})", true},
      {R"({"asteroid_event_planets_to_unlock": -2})", false},  // refused: the configuration's
  };
  for (const Case& c : cases) {
    RemoteGameplayOverrides::Reset();
    ASSERT_TRUE(RemoteGameplayOverrides::Read(*ParseJson(c.config)));
    EventModeRegistry registry;
    EventModeSources sources;
    sources.clock = {[] { return std::int64_t{1'800'000'000}; }, [] { return 10.0; }};
    sources.identity = {[] { return std::string("me"); }, [] { return std::string("Nova"); }, [] { return std::string(); }};
    sources.events = &schedule;
    sources.registry = &registry;
    auto made = EventModeFactories::MakeAll(sources);
    EventSystem* system = registry.Find(EventModeId::Asteroid);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->Enabled(), c.open) << c.config;
  }
  RemoteGameplayOverrides::Reset();
}

}  // namespace
}  // namespace orv::events
