// The exoplanet event made by its folder's registration: it is in the registry, its store's
// products reach it through the purchase path, and its numbers come from the remote
// configuration whether the event was made before the answer landed or after; an unreadable text
// keeps the shipped numbers. Dropping the made event undoes all of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/json_record.h"
#include "engine/platform/prefs.h"
#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/framework/event_mode_factories.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/localization/localization.h"
#include "game/remote/remote_config_controller.h"
#include "game/seams/product_grants.h"
#include "game/state/remote_gameplay_overrides.h"
#include "tests/support/mode_registration_fixture.h"

namespace orv::events {
namespace {

class ExoplanetRegistrationTest : public ModeRegistrationTest {
 protected:
  static double Scaler() { return ExoplanetEvent::Instance() ? ExoplanetEvent::Instance()->config()->GainScaler : -1; }
};

TEST_F(ExoplanetRegistrationTest, TheMadeEventIsRegisteredAndTakesItsProducts) {
  {
    auto made = EventModeFactories::MakeAll(sources);
    ASSERT_NE(registry.Find(EventModeId::Exoplanet), nullptr);
    ASSERT_NE(ExoplanetEvent::Instance(), nullptr);
    EXPECT_TRUE(ProductGrants::HasOwner(ExoplanetShop::kWarpLarge));
    // Outside any window the warp is kept for the next entry.
    EXPECT_TRUE(ProductGrants::Grant(ExoplanetShop::kWarpLarge));
    EXPECT_EQ(ExoplanetEvent::Instance()->state().CarriedGrantCount(), 1);
  }
  EXPECT_EQ(registry.Find(EventModeId::Exoplanet), nullptr);
  EXPECT_FALSE(ProductGrants::HasOwner(ExoplanetShop::kWarpLarge));
}

TEST_F(ExoplanetRegistrationTest, TheEventReadsItsKeyFromTheAnswerBeforeOrAfterItIsMade) {
  struct Case {
    const char* what;
    const char* answer;
    double scaler;
  } cases[] = {
      {"a readable text", R"({"exoplanet_event_config": "{\"GainScaler\": 250}"})", 250},
      {"no key: the shipped numbers", R"({"remote_config_version": 3})", 100},
      {"not JSON: the shipped numbers", R"({"exoplanet_event_config": "{\"GainScaler\": "})", 100},
      {"a member of the wrong type", R"({"exoplanet_event_config": "{\"GainScaler\": \"big\"}"})", 100},
      {"not a text: the shipped numbers", R"({"exoplanet_event_config": {"GainScaler": 250}})", 100},
  };
  for (const Case& c : cases) {
    for (const bool made_first : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (made_first ? ", made before the answer" : ", made after it"));
      Reset();
      std::vector<std::unique_ptr<MadeEventMode>> made;
      if (made_first) made = EventModeFactories::MakeAll(sources);
      Apply(c.answer);
      if (!made_first) made = EventModeFactories::MakeAll(sources);
      ASSERT_NE(registry.Find(EventModeId::Exoplanet), nullptr);
      EXPECT_DOUBLE_EQ(Scaler(), c.scaler);
    }
  }
}

TEST_F(ExoplanetRegistrationTest, TheUnlockThresholdComesFromTheRemoteKey) {
  Apply(R"({"exoplanet_event_planets_to_unlock": 3})");
  RemoteGameplayOverrides::ApplyGameplayOverrides();
  auto made = EventModeFactories::MakeAll(sources);
  ASSERT_NE(ExoplanetEvent::Instance(), nullptr);
  EXPECT_EQ(ExoplanetEvent::Instance()->events().PlanetsToUnlock(), 3);
}

}  // namespace
}  // namespace orv::events
