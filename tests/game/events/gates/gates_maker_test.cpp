// The gates event as the online services make it from its folder's registration: its system in
// the registry it is given, the owner of its five store products and a configuration that is not
// retired, all of it gone again when the made mode is dropped.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/prefs.h"
#include "game/events/framework/event_mode_factories.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/gates/gates_event_system.h"
#include "game/localization/localization.h"
#include "game/seams/product_grants.h"

namespace orv::events {
namespace {

TEST(GatesMakerTest, TheMadeEventOwnsItsSystemAndProductsForAsLongAsItLives) {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  Loc::SetAssetDir(ORV_SOURCE_DIR "/assets");
  const EventsConfig schedule = EventsConfig::Defaults();
  EventModeRegistry registry;
  EventModeSources sources;
  sources.clock = {[] { return std::int64_t{1'800'000'000}; }, [] { return 10.0; }};
  sources.identity = {[] { return std::string("me"); }, [] { return std::string("Nova"); }, [] { return std::string(); }};
  sources.events = &schedule;
  sources.registry = &registry;
  const char* products[] = {"brasko.gatesoffer", "brasko.deluxegatesoffer", "brasko.gatestokens1",
                            "brasko.gatestokens2", "brasko.gatestokens3"};
  {
    auto made = EventModeFactories::MakeAll(sources);
    ASSERT_NE(registry.Find(EventModeId::Gates), nullptr);
    GatesEventSystem* gates = GatesEventSystem::Instance();
    ASSERT_NE(gates, nullptr);
    EXPECT_EQ(&gates->system(), registry.Find(EventModeId::Gates));
    EXPECT_FALSE(gates->IsRetired());
    EXPECT_FALSE(registry.Find(EventModeId::Gates)->IsInRunningEvent()) << "not joined: nobody gives way";
    for (const char* id : products) EXPECT_TRUE(ProductGrants::HasOwner(id)) << id;
  }
  EXPECT_EQ(registry.Find(EventModeId::Gates), nullptr);
  EXPECT_EQ(GatesEventSystem::Instance(), nullptr);
  for (const char* id : products) EXPECT_FALSE(ProductGrants::HasOwner(id)) << id;
}

}  // namespace
}  // namespace orv::events
