// The drone-mining offers as the purchase grant gives them: the flag, the configured gems on the
// first grant only, and the offer's omnium exactly once, also when the completion is replayed.
#include <gtest/gtest.h>

#include "game/drones/drone_mining_save.h"
#include "game/drones/drone_omnium.h"
#include "game/seams/product_grants.h"
#include "tests/game/drones/drone_fixture.h"

namespace orv::test {
namespace {

using drones::DroneOmnium;
class DroneOfferGrantsTest : public DroneTest {
 protected:
  void SetUp() override {
    DroneTest::SetUp();
    grants = DroneOmnium::InstallProductGrants();
  }
  HookHandles grants;
};

TEST_F(DroneOfferGrantsTest, EachOfferPaysItsGemsAndOmniumOnce) {
  struct Case {
    const char* product;
    bool large;
  };
  for (const Case& c : {Case{"brasko.droneminingoffer", false}, Case{"brasko.largedroneminingoffer", true}}) {
    SCOPED_TRACE(c.product);
    const std::int64_t gems = PlayerData::Gems();
    const std::int32_t omnium = DroneOmnium::Count();
    ASSERT_TRUE(ProductGrants::Grant(c.product));
    EXPECT_EQ(PlayerData::Gems() - gems, c.large ? mining->LargeOfferGems : mining->SmallOfferGems);
    EXPECT_EQ(DroneOmnium::Count() - omnium, c.large ? mining->LargeOfferOmnium : mining->SmallOfferOmnium);
    EXPECT_TRUE(c.large ? PlayerData::HasLargeDroneMiningOffer() : PlayerData::HasDroneMiningOffer());

    // A replayed completion of a one-time product pays nothing more.
    ASSERT_TRUE(ProductGrants::Grant(c.product));
    EXPECT_EQ(PlayerData::Gems() - gems, c.large ? mining->LargeOfferGems : mining->SmallOfferGems);
    EXPECT_EQ(DroneOmnium::Count() - omnium, c.large ? mining->LargeOfferOmnium : mining->SmallOfferOmnium);
  }
}

TEST_F(DroneOfferGrantsTest, AGrantCutShortBeforeItsOmniumPaysTheOmniumWhenReplayed) {
  // The flag and gems reached the store, the omnium did not (a crash in between).
  ASSERT_TRUE(PlayerData::GrantDroneMiningOffer());
  const std::int64_t gems = PlayerData::Gems();
  ASSERT_TRUE(ProductGrants::Grant("brasko.droneminingoffer"));
  EXPECT_EQ(PlayerData::Gems(), gems) << "the gems came with the first grant";
  EXPECT_EQ(DroneOmnium::Count(), mining->SmallOfferOmnium);
}

}  // namespace
}  // namespace orv::test
