// The shop's packs through the product grants: the gems, the chests and the offer's climb of one
// purchase reach the store in one commit, also when no purchase batch surrounds the grant.
#include <gtest/gtest.h>

#include <string>

#include "game/seams/product_grants.h"
#include "tests/game/state/state_fixture.h"

namespace orv::test {
namespace {

class ProductGrantsTest : public StateTest {};

TEST_F(ProductGrantsTest, APackIsOneCommit) {
  struct Case {
    const char* product;
    std::int64_t gems;
    std::int32_t chests;
    std::int32_t climb;
  } cases[] = {
      {ProductGrants::kLargeChestOffer, 2400, 3, 0},
      {"brasko.tournamentoffer", 2400, 7, 1},
      {"brasko.tournamentoffer3", 2400, 35, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    PlayerData::EnsureLoaded();
    const std::int64_t gems = PlayerData::Gems();
    const std::int32_t chests = PlayerData::PendingChestCount();
    const int saves = store_->save_count();
    ASSERT_TRUE(ProductGrants::Grant(c.product));
    EXPECT_EQ(store_->save_count(), saves + 1);
    EXPECT_EQ(PlayerData::Gems(), gems + c.gems);
    EXPECT_EQ(PlayerData::PendingChestCount(), chests + c.chests);
    EXPECT_EQ(PlayerData::TournamentOfferClimb(), c.climb);
  }
}

}  // namespace
}  // namespace orv::test
