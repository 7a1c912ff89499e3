// The tournament's rewards through the player record: a whole result, however many chests it
// holds, reaches the store in one commit.
#include <gtest/gtest.h>

#include "game/events/tournament/tournament.h"
#include "tests/game/state/state_fixture.h"

namespace orv::test {
namespace {

using events::Reward;
using events::RewardRegistry;
using events::Tournament;
using events::TournamentGrants;

class TournamentGrantsTest : public StateTest {};

TEST_F(TournamentGrantsTest, AResultOfManyChestsIsOneCommit) {
  RewardRegistry registry("Tournament");
  Tournament::RegisterRewards(registry, TournamentGrants::Player());
  PlayerData::EnsureLoaded();
  const std::int64_t gems = PlayerData::Gems();
  const int saves = store_->save_count();
  const std::vector<Reward> result = {{"ChestTournament", 7000}, {"Gem", 50}, {"ChestSmall", 3}, {"ChestLarge", 2}};
  EXPECT_EQ(registry.GrantAll(result), 4);
  EXPECT_EQ(store_->save_count(), saves + 1);
  EXPECT_EQ(PlayerData::PendingChestCount(), 7005);
  EXPECT_EQ(PlayerData::Gems(), gems + 50);

  // One grant on its own (outside a result) is one commit as well.
  TournamentGrants::Player().chest_large(40);
  EXPECT_EQ(store_->save_count(), saves + 2);
  EXPECT_EQ(PlayerData::PendingChestCount(), 7045);
}

}  // namespace
}  // namespace orv::test
