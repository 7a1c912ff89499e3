// The shop's chests: each chest's button state (the daily free Small chest, the price against
// the gems, a kind the configuration lacks) and buying one (free once a day, then paid under the
// shop's sink, refused without the gems with nothing spent), and the shortfall reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/prefs.h"
#include "game/items/chest_config.h"
#include "game/items/chest_service.h"
#include "game/items/daily_free_chest.h"
#include "game/monetisation/store_chests.h"
#include "game/monetisation/store_shop.h"
#include "game/seams/game_events.h"
#include "wire/save/saved_keys.h"
#include "tests/game/items/items_fixture.h"
#include "game/items/item_saved_keys.h"

namespace orv::test {
namespace {

using monetisation::StoreChests;
using monetisation::StoreShop;

class StoreChestsTest : public ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    Def("hull_c", InventoryItemType::Hull, ItemRarity::Common);
    items::DailyFreeChest::OnboardingDone = [this] { return onboarded; };
    GameEvents::OnSpend = [this](const std::string&, std::int64_t amount, const std::string& sink, std::int64_t,
                                 const std::optional<std::string>&, std::int32_t,
                                 const std::optional<std::string>&) { spends.emplace_back(sink, amount); };
    StoreShop::CurrencyShort = [this](const std::string&, const std::string& sink, std::int64_t cost, std::int64_t) {
      shortfalls.emplace_back(sink, cost);
    };
  }
  void TearDown() override {
    items::DailyFreeChest::OnboardingDone = nullptr;
    ItemsTest::TearDown();
  }
  bool onboarded = true;
  std::vector<std::pair<std::string, std::int64_t>> spends, shortfalls;
};

TEST_F(StoreChestsTest, ButtonStatesFollowTheFreeChestAndTheGems) {
  const items::ChestConfig built_in;
  const std::int32_t small = built_in.Get(ChestType::Small)->GemPrice;
  const std::int32_t large = built_in.Get(ChestType::Large)->GemPrice;
  struct Case {
    const char* name;
    bool onboarded, claimed_today;
    std::int64_t gems;
    bool small_free, small_affordable, large_affordable;
  };
  const Case cases[] = {
      {"onboarding not done: the Small chest costs gems", false, false, 0, false, false, false},
      {"after onboarding the day's Small chest is free", true, false, 0, true, true, false},
      {"claimed today: priced again", true, true, small, false, true, false},
      {"enough gems for both", true, true, large, false, true, true},
  };
  for (const Case& c : cases) {
    onboarded = c.onboarded;
    Prefs().SetString(ItemSavedKeys::kFreeChestDate, c.claimed_today ? items::DailyFreeChest::TodayKey() : "");
    PlayerData::TrySpendGems(PlayerData::Gems(), "test");
    PlayerData::AwardGems(c.gems, "test");
    const auto s = StoreChests::State(ChestType::Small);
    const auto l = StoreChests::State(ChestType::Large);
    EXPECT_TRUE(s.available && l.available) << c.name;
    EXPECT_EQ(s.free, c.small_free) << c.name;
    EXPECT_EQ(s.affordable, c.small_affordable) << c.name;
    EXPECT_EQ(l.affordable, c.large_affordable) << c.name;
    EXPECT_FALSE(l.free) << c.name << ": only the Small chest is free";
    EXPECT_EQ(l.price, large) << c.name;
    EXPECT_EQ(s.item_count, built_in.Get(ChestType::Small)->ItemCount) << c.name;
  }
  // A kind the configuration does not define cannot be bought.
  auto cfg = std::make_shared<items::ChestConfig>();
  std::erase_if(cfg->Chests, [](const items::ChestDefinition& d) { return d.Type == ChestType::Tournament; });
  items::ChestService::SetConfig(cfg);
  EXPECT_FALSE(StoreChests::State(ChestType::Tournament).available);
  EXPECT_EQ(StoreChests::BuyChest(ChestType::Tournament), StoreChests::Buy::Unavailable);
}

TEST_F(StoreChestsTest, TheDaysFreeChestThenGemsAndNeverAChargeWithoutTheGems) {
  const std::int32_t small = StoreChests::State(ChestType::Small).price;
  PlayerData::AwardGems(small + 10, "test");
  // Free: queued without a spend and the day is claimed.
  EXPECT_EQ(StoreChests::BuyChest(ChestType::Small), StoreChests::Buy::Opened);
  EXPECT_EQ(PlayerData::PendingChestCount(), 1);
  EXPECT_TRUE(spends.empty());
  EXPECT_FALSE(items::DailyFreeChest::IsAvailable());
  // Then the price, under the shop's chest sink.
  EXPECT_EQ(StoreChests::BuyChest(ChestType::Small), StoreChests::Buy::Opened);
  EXPECT_EQ(PlayerData::PendingChestCount(), 2);
  EXPECT_EQ(spends, (std::vector<std::pair<std::string, std::int64_t>>{{"store_chest", small}}));
  EXPECT_EQ(PlayerData::Gems(), 10);
  // Too few gems: nothing spent or queued.
  EXPECT_EQ(StoreChests::BuyChest(ChestType::Large), StoreChests::Buy::NotEnoughGems);
  EXPECT_EQ(PlayerData::Gems(), 10);
  EXPECT_EQ(PlayerData::PendingChestCount(), 2);
  // A tap on the disabled button reports the shortfall; a free chest has none.
  StoreChests::ReportShortfall(ChestType::Large);
  EXPECT_EQ(shortfalls, (std::vector<std::pair<std::string, std::int64_t>>{
                            {"store_chest", StoreChests::State(ChestType::Large).price}}));
}

}  // namespace
}  // namespace orv::test
