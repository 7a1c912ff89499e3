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
#include "game/events/asteroid/views/asteroid_mode_session.h"
#include "game/events/framework/event_mode_factories.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/localization/localization.h"
#include "game/seams/product_grants.h"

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

}  // namespace
}  // namespace orv::events
