// The terraform event made by its folder's registration: it is in the registry, its store's
// products reach it through the purchase path, and its numbers come from the remote configuration
// whether the event was made before the answer landed or after; an unreadable text keeps the
// shipped numbers. Dropping the made event undoes all of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/json_record.h"
#include "engine/platform/prefs.h"
#include "game/events/framework/event_mode_factories.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/terraform/terraform_event.h"
#include "game/localization/localization.h"
#include "game/remote/remote_config_controller.h"
#include "game/seams/product_grants.h"
#include "game/state/remote_gameplay_overrides.h"
#include "tests/support/mode_registration_fixture.h"

namespace orv::events {
namespace {

class TerraformRegistrationTest : public ModeRegistrationTest {
 protected:
  static std::int32_t X2Cost() { return TerraformEvent::Instance() ? TerraformEvent::Instance()->config()->BoostX2Cost : -1; }
};

TEST_F(TerraformRegistrationTest, TheMadeEventIsRegisteredAndTakesItsProducts) {
  {
    auto made = EventModeFactories::MakeAll(sources);
    ASSERT_NE(registry.Find(EventModeId::Terraform), nullptr);
    ASSERT_NE(TerraformEvent::Instance(), nullptr);
    EXPECT_TRUE(ProductGrants::HasOwner(TerraformShop::kPackLarge));
    // Outside any window the pack is kept for the next entry.
    EXPECT_TRUE(ProductGrants::Grant(TerraformShop::kPackLarge));
    EXPECT_EQ(TerraformEvent::Instance()->state().CarriedGrantCount(), 1);
  }
  EXPECT_EQ(registry.Find(EventModeId::Terraform), nullptr);
  EXPECT_EQ(TerraformEvent::Instance(), nullptr);
  EXPECT_FALSE(ProductGrants::HasOwner(TerraformShop::kPackLarge));
}

TEST_F(TerraformRegistrationTest, TheEventReadsItsKeyFromTheAnswerBeforeOrAfterItIsMade) {
  struct Case {
    const char* what;
    const char* answer;
    std::int32_t cost;
  } cases[] = {
      {"a readable text", R"({"terraform_event_config": "{\"BoostX2Cost\": 99}"})", 99},
      {"no key: the shipped numbers", R"({"remote_config_version": 3})", 150},
      {"not JSON: the shipped numbers", R"({"terraform_event_config": "{\"BoostX2Cost\": "})", 150},
      {"a member of the wrong type", R"({"terraform_event_config": "{\"BoostX2Cost\": \"big\"}"})", 150},
      {"not a text: the shipped numbers", R"({"terraform_event_config": {"BoostX2Cost": 99}})", 150},
  };
  for (const Case& c : cases) {
    for (const bool made_first : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (made_first ? ", made before the answer" : ", made after it"));
      Reset();
      std::vector<std::unique_ptr<MadeEventMode>> made;
      if (made_first) made = EventModeFactories::MakeAll(sources);
      Apply(c.answer);
      if (!made_first) made = EventModeFactories::MakeAll(sources);
      ASSERT_NE(registry.Find(EventModeId::Terraform), nullptr);
      EXPECT_EQ(X2Cost(), c.cost);
    }
  }
}

TEST_F(TerraformRegistrationTest, TheUnlockThresholdComesFromTheRemoteKey) {
  Apply(R"({"terraform_event_planets_to_unlock": 3})");
  RemoteGameplayOverrides::ApplyGameplayOverrides();
  auto made = EventModeFactories::MakeAll(sources);
  ASSERT_NE(TerraformEvent::Instance(), nullptr);
  EXPECT_EQ(TerraformEvent::Instance()->events().PlanetsToUnlock(), 3);
}

}  // namespace
}  // namespace orv::events
