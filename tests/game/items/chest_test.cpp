// Chests: the rarity walk, rolls and grants, pre-rolled loot, drop-rate texts, the Ultimate
// guarantee, the controller's queue, shop chests and the planet reward through the owed
// completion.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/platform/clock.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"
#include "game/core/server_clock.h"
#include "game/items/chest_controller.h"
#include "game/items/daily_free_chest.h"
#include "game/mining/owed_completion.h"
#include "game/seams/planet_completion_hooks.h"
#include "wire/save/saved_keys.h"
#include "game/state/metrics.h"
#include "tests/game/items/items_fixture.h"
#include "game/items/item_saved_keys.h"

namespace orv::test {
namespace {

using items::ChestConfig;
using items::ChestController;
using items::ChestControllerHooks;
using items::ChestDefinition;
using items::ChestService;
using R = ItemRarity;
using T = InventoryItemType;

// RarityAt takes a fraction from 0 to 1 of the total weight and walks the weights in rarity order.
// Both ends are included, so the walk has to skip entries of no weight at 0 and stop on the last
// weighted rarity at 1.
TEST(ChestRolls, TheWeightWalkNeverPicksAZeroWeight) {
  const ChestConfig cfg;
  const ChestDefinition& small = *cfg.Get(ChestType::Small);
  const ChestDefinition& tour = *cfg.Get(ChestType::Tournament);
  ChestDefinition zero = small;
  // A table with entries but no weight and a table with no entries are separate inputs. Both fall
  // back to Common instead of dividing by a zero total or reading past the end.
  for (auto& w : zero.RarityWeights) w.Weight = 0;
  ChestDefinition none = small;
  none.RarityWeights.clear();
  ChestDefinition negative = small;
  // The negative entry comes first on purpose of order: at fraction 0 the walk must pass over Rare
  // and land on Epic, so a weight below zero neither wins nor shifts the total.
  negative.RarityWeights = {{R::Rare, -5}, {R::Epic, 1}};
  struct Case {
    const ChestDefinition* def;
    float fraction;
    R want;
  };
  // Small weighs 70, 25 and 5, so its borders lie at 0.70 and 0.95: 0.699 is Common, 0.71 Rare,
  // 0.96 Epic. Tournament weighs 49, 30, 15, 5 and 1, so 0.985 falls between 0.94 and 0.99 and
  // gives Legendary.
  for (const Case& c : {Case{&small, 0, R::Common}, Case{&small, 0.699f, R::Common}, Case{&small, 0.71f, R::Rare},
                        Case{&small, 0.96f, R::Epic}, Case{&small, 1, R::Epic}, Case{&tour, 1, R::Ultimate},
                        Case{&tour, 0.985f, R::Legendary}, Case{&zero, 0.5f, R::Common}, Case{&none, 1, R::Common},
                        Case{&negative, 0, R::Epic}})
    EXPECT_EQ(ChestService::RarityAt(*c.def, c.fraction), c.want) << c.def->DisplayName << " at " << c.fraction;
}

TEST(ChestRates, TextsAndBuiltInRates) {
  struct Case {
    double v;
    const char* text;
  };
  // A tiny chance reads "< 0.01 %" so that it can be told from a true zero. Values round to two
  // decimals, and whole numbers drop them: 100 / 3 gives "33.33 %", 5 gives "5 %".
  for (const Case& c : {Case{0.004, "< 0.01 %"}, Case{100.0 / 3, "33.33 %"}, Case{0, "0 %"}, Case{100, "100 %"},
                        Case{0.01, "0.01 %"}, Case{5, "5 %"}})
    EXPECT_EQ(ChestConfig::RateText(c.v), c.text) << c.v;
  const ChestConfig cfg;
  using A = std::array<double, 5>;
  // The five slots are percentages in rarity order, from Common to Ultimate, and a rarity without
  // weight still holds its slot with 0.
  EXPECT_EQ(ChestConfig::Rates(cfg.Get(ChestType::Small)), (A{70, 25, 5, 0, 0}));
  EXPECT_EQ(ChestConfig::Rates(cfg.Get(ChestType::Large)), (A{40, 35, 20, 5, 0}));
  EXPECT_EQ(ChestConfig::Rates(cfg.Get(ChestType::Tournament)), (A{49, 30, 15, 5, 1}));
  ChestDefinition zero = *cfg.Get(ChestType::Small);
  for (auto& w : zero.RarityWeights) w.Weight = 0;
  // The rates shown must agree with the roll: a table without weight, or no definition at all,
  // rolls Common, so it reads as 100 % Common.
  EXPECT_EQ(ChestConfig::Rates(&zero), (A{100, 0, 0, 0, 0}));
  EXPECT_EQ(ChestConfig::Rates(nullptr), (A{100, 0, 0, 0, 0}));
}

TEST(ChestRates, AWeightPastAFloatsRangeCountsAsNone) {
  // 1e39 reads as an infinite float: it turns neither the chances shown into NaN nor every roll
  // into the last weighted rarity.
  const auto cfg = FromJsonText<ChestConfig>(
      R"({"Chests":[{"Type":0,"RarityWeights":[{"Rarity":0,"Weight":1e39},{"Rarity":1,"Weight":3},)"
      R"({"Rarity":2,"Weight":1}]}]})");
  ASSERT_TRUE(cfg);
  const ChestDefinition& def = cfg->Chests.at(0);
  // Checks the input itself: if the parser refused or capped 1e39, the expectations below would
  // pass without touching the infinite case.
  ASSERT_TRUE(std::isinf(def.RarityWeights.at(0).Weight));
  // With the infinite weight left out the total is 3 + 1 = 4, which gives 75 % and 25 %.
  EXPECT_EQ(ChestConfig::Rates(&def), (std::array<double, 5>{0, 75, 25, 0, 0}));
  struct Case {
    float fraction;
    R want;
  };
  // The border between Rare and Epic is at 3 / 4, so 0.74 and 0.76 sit on either side of it.
  // Fraction 0 must already skip the infinite Common entry.
  for (const Case& c : {Case{0, R::Rare}, Case{0.74f, R::Rare}, Case{0.76f, R::Epic}, Case{1, R::Epic}})
    EXPECT_EQ(ChestService::RarityAt(def, c.fraction), c.want) << c.fraction;
}

// Fixture with one item each of Common, Rare and Epic. The catalogue starts without a Legendary or
// an Ultimate, so tests that need one add it, and tests of the missing-rarity case rely on the
// gap.
class ChestTest : public ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    // A fixed seed makes the random rolls repeat from run to run, so a failure can be reproduced.
    EngineRandom::InitState(7);
    Def("hull_c", T::Hull, R::Common);
    Def("reactor_r", T::Reactor, R::Rare);
    Def("thruster_e", T::Thruster, R::Epic);
  }
  // One chest kind whose every roll is of `rarity`, with `count` items.
  void OnlyRarity(R rarity, int count) {
    // Starts from the built-in config and overwrites each chest kind, so the caller may roll any
    // kind. A single entry of weight 1 is the whole total, and every fraction lands on it.
    auto cfg = std::make_shared<ChestConfig>();
    for (auto& d : cfg->Chests) {
      d.ItemCount = count;
      d.RarityWeights = {{rarity, 1}};
    }
    ChestService::SetConfig(cfg);
  }
};

TEST_F(ChestTest, ItemCountBelowTwoRollsOneItem) {
  // Zero and negative counts are raised to 1, so a chest cannot come out empty because of its
  // configured count. A count of 5 shows that larger values pass through.
  for (auto [count, want] : std::vector<std::pair<int, std::size_t>>{{0, 1}, {-4, 1}, {1, 1}, {5, 5}}) {
    OnlyRarity(R::Common, count);
    EXPECT_EQ(ChestService::RollChest(ChestType::Large).size(), want) << count;
  }
}

TEST_F(ChestTest, TopRaritiesArriveAsBlueprintsAndMissingRaritiesDrawAnyItem) {
  Def("hull_l", T::Hull, R::Legendary);
  // The recorder has to be listening before the chest opens, since it counts change events as they
  // are raised.
  Recorder<> inventory(PlayerData::InventoryChanged);
  OnlyRarity(R::Legendary, 3);
  const auto rewards = ChestService::OpenChest(ChestType::Small);
  ASSERT_EQ(rewards.size(), 3u);
  // Legendary drops carry a Blueprint and no Model. hull_l is the sole Legendary in the catalogue,
  // so each of the three rolls must name it, and repeats are kept as separate blueprints.
  for (const auto& r : rewards) {
    EXPECT_TRUE(r.IsBlueprint);
    EXPECT_FALSE(r.Model);
    ASSERT_TRUE(r.Blueprint);
    EXPECT_EQ(r.Blueprint->ProducesItemId, "hull_l");
  }
  EXPECT_TRUE(PlayerData::OwnedInventoryItems().empty());
  EXPECT_EQ(PlayerData::OwnedBlueprints().size(), 3u);
  EXPECT_EQ(inventory.count(), 1u) << "one batch: one change";
  // No Ultimate in the catalogue: the draw takes any item.
  OnlyRarity(R::Ultimate, 4);
  // RollChest hands back catalogue entries as pointers, and the code that grants them reads
  // through those pointers. A rarity with no items must therefore widen the draw instead of
  // yielding null.
  for (const auto* d : ChestService::RollChest(ChestType::Small)) EXPECT_NE(d, nullptr);
}

TEST_F(ChestTest, PreRolledLootGrantsInOrderAndSkipsUnknownIds) {
  // Of four ids two resolve. The unknown and the empty id are left out without stopping the rest,
  // so the rewards close up and keep the order of the list.
  const auto rewards = ChestService::GrantItemIds({"thruster_e", "gone", "hull_c", ""});
  ASSERT_EQ(rewards.size(), 2u);
  EXPECT_EQ(rewards[0].Data->Id, "thruster_e");
  EXPECT_EQ(rewards[1].Data->Id, "hull_c");
  int warnings = 0;
  // Adds a bool per log line, which counts the lines naming the unknown id. It must be exactly
  // one.
  for (const auto& l : log_lines) warnings += l.find("Pre-rolled item 'gone'") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  ASSERT_EQ(PlayerData::OwnedInventoryItems().size(), 2u);
  EXPECT_EQ(PlayerData::OwnedInventoryItems()[0].Level, 1);
}

// BeginOpening receives the first chest together with a provider. Each later call of the provider
// takes one more chest off the queue, fills in its kind and rewards, and returns false once the
// queue is empty.
TEST_F(ChestTest, TheQueueOpensOldestFirstAndRollsAfreshWhenLootNoLongerResolves) {
  std::vector<ChestType> shown;
  items::ChestBatchProvider next;
  auto hold = ChestControllerHooks::BeginOpening.Install(
      [&](ChestType t, std::vector<items::ChestRewardEntry> rewards, items::ChestBatchProvider p) {
        shown.push_back(t);
        EXPECT_FALSE(rewards.empty());
        // The provider outlives the hook call, as a screen would keep it to ask for the next chest
        // later. The lambda writes to locals by reference, so they are declared before the hook is
        // installed.
        next = std::move(p);
      });
  // The stored id resolves to nothing, so granting it would give an empty chest. The controller
  // then has to roll new loot of the full size.
  const std::vector<std::string> stale{"removed_from_catalogue"};
  PlayerData::GrantChest(ChestType::Large, "tournament", &stale);
  PlayerData::GrantChest(ChestType::Small, "planet_complete", nullptr);
  PlayerData::GrantChest(ChestType::Tournament, "iap_pack", nullptr);
  ASSERT_TRUE(ChestController::OpenNextChest());
  ASSERT_EQ(shown, std::vector<ChestType>{ChestType::Large});
  // Five drops are the Large chest alone: the two behind it are not granted until the provider
  // asks for them. Top rarities land among the blueprints, so both lists are added up.
  EXPECT_EQ(PlayerData::OwnedInventoryItems().size() + PlayerData::OwnedBlueprints().size(), 5u);
  ChestType t;
  std::vector<items::ChestRewardEntry> rewards;
  ASSERT_TRUE(next(t, rewards));
  EXPECT_EQ(t, ChestType::Small);
  ASSERT_TRUE(next(t, rewards));
  EXPECT_EQ(t, ChestType::Tournament);
  EXPECT_FALSE(next(t, rewards));
  EXPECT_EQ(PlayerData::PendingChestCount(), 0);
}

// Without an opening hook OpenNextChest must refuse before it dequeues. If it took the chest
// first, the player would lose it unseen.
TEST_F(ChestTest, NoOpeningScreenLeavesTheQueueAsItIs) {
  PlayerData::GrantChest(ChestType::Small, "planet_complete", nullptr);
  EXPECT_FALSE(ChestController::OpenNextChest());
  EXPECT_EQ(PlayerData::PendingChestCount(), 1);
}

TEST_F(ChestTest, AShopChestIsPaidAndQueuedTogetherAndNeverChargedForNothing) {
  PlayerData::AwardGems(500, "test");
  // No screen: the chest waits in the queue, paid once.
  ASSERT_TRUE(ChestController::OpenChestNow(ChestType::Small, "store_gems", 200));
  EXPECT_EQ(PlayerData::Gems(), 300);
  EXPECT_EQ(PlayerData::PendingChestCount(), 1);
  // The loot is rolled at the purchase and stored with the queued chest, here the three items of a
  // Small one, so waiting does not change what was bought.
  EXPECT_EQ(PlayerData::PendingPreRolledItemIds().size(), 3u);
  // Too few gems: refused, nothing queued.
  EXPECT_FALSE(ChestController::OpenChestNow(ChestType::Large, "store_gems", 600));
  EXPECT_EQ(PlayerData::Gems(), 300);
  EXPECT_EQ(PlayerData::PendingChestCount(), 1);
  // An empty catalogue rolls nothing: the gems stay.
  items::ItemCatalog empty;
  items::ItemCatalog::SetActive(&empty);
  // The roll comes before the charge counts: with no loot to give, the purchase fails and 300 gems
  // stay 300.
  EXPECT_FALSE(ChestController::OpenChestNow(ChestType::Small, "store_gems", 200));
  EXPECT_EQ(PlayerData::Gems(), 300);
  // The active catalogue is a shared raw pointer, now aimed at a local object. It must point back
  // to the fixture's catalogue before that object goes out of scope.
  items::ItemCatalog::SetActive(catalog.get());
}

TEST_F(ChestTest, EveryChestTakenFromTheQueueIsAnnouncedWithTheGemsPaidForIt) {
  std::vector<std::pair<std::string, std::int32_t>> opened;
  // Opened fires as a chest leaves the queue, both for the first one and for those the provider
  // pulls, and it carries the source, the loot and the price paid.
  ScopedConnection heard = ChestController::Opened.Connect(
      [&](ChestType, const std::string& source, const std::vector<items::ChestRewardEntry>& loot, std::int32_t gems) {
        EXPECT_FALSE(loot.empty());
        opened.emplace_back(source, gems);
      });
  items::ChestBatchProvider next;
  auto hold = ChestControllerHooks::BeginOpening.Install(
      [&](ChestType, std::vector<items::ChestRewardEntry>, items::ChestBatchProvider p) { next = std::move(p); });
  PlayerData::AwardGems(500, "test");
  PlayerData::GrantChest(ChestType::Small, "planet_complete", nullptr);
  // The bought chest opens before the older one, with its price; the older one follows at 0.
  ASSERT_TRUE(ChestController::OpenChestNow(ChestType::Small, "store_gems", 200));
  ChestType t;
  std::vector<items::ChestRewardEntry> rewards;
  // This pull announces the planet chest. Its price of 0 shows that the 200 gems belong to the
  // bought chest and do not carry over to the next.
  ASSERT_TRUE(next(t, rewards));
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, std::int32_t>>{{"store_gems", 200}, {"planet_complete", 0}}));
}

TEST_F(ChestTest, ABoughtOrDailyChestOpensFirstWithItsOwnSourceAndTheQueueFollows) {
  enum class Bought { Gems, DailyFree };
  struct Case {
    const char* name;
    std::vector<ChestType> queued;
    ChestType kind;
    Bought how;
  };
  const Case cases[] = {
      {"empty queue, Small for gems", {}, ChestType::Small, Bought::Gems},
      {"one planet chest, Large for gems", {ChestType::Small}, ChestType::Large, Bought::Gems},
      {"three queued, Tournament for gems",
       {ChestType::Small, ChestType::Tournament, ChestType::Large},
       ChestType::Tournament,
       Bought::Gems},
      {"empty queue, the day's free chest", {}, ChestType::Small, Bought::DailyFree},
      {"two queued, the day's free chest", {ChestType::Large, ChestType::Tournament}, ChestType::Small, Bought::DailyFree},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one player record, so chests left by a failed case are drained here and
    // cannot shift the counts of the next.
    while (PlayerData::PendingChestCount() > 0) {
      ChestType t;
      std::string s;
      std::vector<std::string> ids;
      PlayerData::TryDequeueChest(t, s, ids);
    }
    // Two cases claim the daily chest on the same server day, so the stored claim date is cleared
    // or the second claim would be refused.
    Prefs().SetString(ItemSavedKeys::kFreeChestDate, "");
    for (ChestType q : c.queued) PlayerData::GrantChest(q, "planet_complete", nullptr);
    struct Shown {
      ChestType type;
      std::string source;
      std::int32_t gems;
      // The defaulted comparison checks kind, source and gems together, so one expectation covers
      // a whole announcement.
      bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> opened;
    ScopedConnection heard = ChestController::Opened.Connect(
        [&](ChestType t, const std::string& source, const std::vector<items::ChestRewardEntry>&, std::int32_t gems) {
          opened.push_back({t, source, gems});
        });
    std::optional<ChestType> first_shown;
    items::ChestBatchProvider next;
    auto hold = ChestControllerHooks::BeginOpening.Install(
        [&](ChestType t, std::vector<items::ChestRewardEntry> loot, items::ChestBatchProvider p) {
          EXPECT_FALSE(loot.empty());
          first_shown = t;
          next = std::move(p);
        });
    // The metric grows across the cases, so the test compares against the value read just before
    // opening.
    const double before = Metrics::Get("lifetime_chests_opened");
    const std::int32_t price = ChestService::Config().Get(c.kind)->GemPrice;
    // Awards exactly the price, which makes a purchase affordable whatever the config asks. The
    // daily cases get the gems too, but their expected price stays 0.
    PlayerData::AwardGems(price, "test");
    if (c.how == Bought::Gems) {
      ASSERT_TRUE(ChestController::OpenChestNow(c.kind, "store_gems", price));
    } else {
      ASSERT_TRUE(items::DailyFreeChest::Claim());
    }
    const Shown own{c.kind, c.how == Bought::Gems ? "store_gems" : "daily_free", c.how == Bought::Gems ? price : 0};
    ASSERT_TRUE(first_shown.has_value());
    EXPECT_EQ(*first_shown, c.kind);
    ASSERT_EQ(opened.size(), 1u) << "one chest opened at once";
    EXPECT_EQ(opened[0], own);
    EXPECT_EQ(Metrics::Get("lifetime_chests_opened"), before + 1) << "the quest count heard it";
    // The older chests stay queued, oldest first, and follow on the same screen.
    EXPECT_EQ(PlayerData::PendingChestCount(), static_cast<std::int32_t>(c.queued.size()));
    ChestType t;
    std::vector<items::ChestRewardEntry> rewards;
    // Each pull must yield the queued kinds in the order they were granted. A chest placed in
    // front for opening must not reorder those behind it.
    for (ChestType q : c.queued) {
      ASSERT_TRUE(next(t, rewards));
      EXPECT_EQ(t, q);
      EXPECT_EQ(opened.back(), (Shown{q, "planet_complete", 0}));
    }
    EXPECT_FALSE(next(t, rewards));
  }
}

TEST_F(ChestTest, ABoughtChestKeepsItsPriceAcrossARestart) {
  PlayerData::AwardGems(500, "test");
  PlayerData::GrantChest(ChestType::Small, "planet_complete", nullptr);
  // No opening screen: both chests wait in the queue when the process ends.
  ASSERT_TRUE(ChestController::OpenChestNow(ChestType::Large, "store_gems", 200));
  // Writes the store out before the cache is dropped, as a process that ends normally would leave
  // it.
  Prefs().Save();
  // The price is in the stored record, not only in this process.
  EXPECT_EQ(FromJsonText<PlayerDataDto>(Prefs().GetString(PlayerData::kKey))->PendingChestGemCosts,
            (std::vector<std::int32_t>{200, 0}));
  // Dropping the cache makes the next access read the stored record, which plays the part of a new
  // process.
  PlayerData::DropCache();
  std::vector<std::pair<std::string, std::int32_t>> opened;
  ScopedConnection heard = ChestController::Opened.Connect(
      [&](ChestType, const std::string& source, const std::vector<items::ChestRewardEntry>&, std::int32_t gems) {
        opened.emplace_back(source, gems);
      });
  items::ChestBatchProvider next;
  auto hold = ChestControllerHooks::BeginOpening.Install(
      [&](ChestType, std::vector<items::ChestRewardEntry>, items::ChestBatchProvider p) { next = std::move(p); });
  ASSERT_TRUE(ChestController::OpenNextChest());
  ChestType t;
  std::vector<items::ChestRewardEntry> rewards;
  ASSERT_TRUE(next(t, rewards));
  EXPECT_EQ(t, ChestType::Small) << "the bought Large chest opened first";
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, std::int32_t>>{{"store_gems", 200}, {"planet_complete", 0}}));
  // Prices sit in a list parallel to the queue, so taking both chests must empty it as well. A
  // leftover entry would attach to the next chest queued.
  EXPECT_TRUE(PlayerData::Record().PendingChestGemCosts.empty());
}

// The price list must have one entry per queued chest after loading, whatever length was stored.
// Entries are matched by position and held between 0 and 1000000, so 2000000000 reads as 1000000
// and -5 as 0.
TEST_F(ChestTest, StoredChestPricesFollowTheQueueAndAreBounded) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> stored;
    std::vector<std::int32_t> want;
  };
  const Case cases[] = {
      {"a record from before the prices reads 0", {}, {0, 0, 0}},
      {"a short list is filled with 0", {40}, {40, 0, 0}},
      {"a long list is cut to the queue", {1, 2, 3, 4}, {1, 2, 3}},
      {"negative and huge prices are bounded", {-5, 2000000000, 250}, {0, 1000000, 250}},
  };
  for (const Case& c : cases) {
    // Edits the stored record directly, so the cache must be dropped afterwards or the dequeues
    // would still see the earlier state.
    StoreRecord([&](PlayerDataDto& d) {
      d.PendingChests = {0, 1, 2};
      d.PendingChestGemCosts = c.stored;
    });
    PlayerData::DropCache();
    std::vector<std::int32_t> got;
    ChestType t;
    std::string source;
    std::vector<std::string> ids;
    // Starts at a value no bounded price can have, so a dequeue that failed to write the price
    // would show up as -1.
    std::int32_t cost = -1;
    while (PlayerData::TryDequeueChest(t, source, ids, &cost)) got.push_back(cost);
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST_F(ChestTest, TheDailyFreeChestComesOncePerServerDayAfterOnboarding) {
  using items::DailyFreeChest;
  int changed = 0;
  auto link = DailyFreeChest::Changed.Connect([&] { ++changed; });
  // OnboardingDone is an optional check: when set and false it blocks both the offer and the
  // claim, and when null there is no gate.
  DailyFreeChest::OnboardingDone = [] { return false; };
  EXPECT_FALSE(DailyFreeChest::IsAvailable()) << "not during onboarding";
  EXPECT_FALSE(DailyFreeChest::Claim());
  DailyFreeChest::OnboardingDone = nullptr;
  // Never claimed, or a damaged date: today's chest waits.
  for (const char* stored : {"", "garbage", "2001-01-01"}) {
    Prefs().SetString(ItemSavedKeys::kFreeChestDate, stored);
    EXPECT_TRUE(DailyFreeChest::IsAvailable()) << stored;
  }
  // An empty catalogue rolls nothing: nothing is queued and the day stays unclaimed.
  items::ItemCatalog empty;
  items::ItemCatalog::SetActive(&empty);
  EXPECT_FALSE(DailyFreeChest::Claim());
  EXPECT_TRUE(DailyFreeChest::IsAvailable());
  items::ItemCatalog::SetActive(catalog.get());
  // No opening screen: the chest waits in the queue, pre-rolled, and the day is claimed with it.
  ASSERT_TRUE(DailyFreeChest::Claim());
  EXPECT_EQ(PlayerData::PendingChestCount(), 1);
  EXPECT_EQ(PlayerData::PendingPreRolledItemIds().size(), 3u);
  EXPECT_EQ(Prefs().GetString(ItemSavedKeys::kFreeChestDate), DailyFreeChest::TodayKey());
  EXPECT_EQ(PlayerData::Gems(), 0) << "free";
  // One change for the whole test so far: the claims refused by onboarding and by the empty
  // catalogue raised none.
  EXPECT_EQ(changed, 1);
  EXPECT_FALSE(DailyFreeChest::Claim()) << "once a day";
  EXPECT_EQ(PlayerData::PendingChestCount(), 1);
  // The next server day brings the next one.
  const std::int64_t offset = ServerClock::OffsetMs();
  // Shifts server time by 24 hours through the offset while the device clock stands still, then
  // puts it back so the later steps see the original day.
  ServerClock::SetOffsetMs(offset + 86400LL * 1000);
  EXPECT_TRUE(DailyFreeChest::IsAvailable());
  ServerClock::SetOffsetMs(offset);
  ChestType type;
  std::string source;
  std::vector<std::string> ids;
  ASSERT_TRUE(PlayerData::TryDequeueChest(type, source, ids));
  EXPECT_EQ(type, ChestType::Small);
  EXPECT_EQ(source, "daily_free");
  // The slot refers to the local counter while the signal is static, so it is disconnected before
  // the counter goes away.
  link.Disconnect();
}

TEST_F(ChestTest, TheDailyChestFollowsServerDaysWhateverTheDeviceClockDoes) {
  using items::DailyFreeChest;
  constexpr std::int64_t kDay = 86400LL * 1000;
  const std::int64_t device0 = kNowMs;
  // Each step moves the device clock and, when the time is fetched, sets what the server says;
  // then the day's chest is claimed if it is offered.
  struct Step {
    const char* name;
    std::int64_t device_ms;            // the device clock, from the start
    std::optional<std::int64_t> server_ms;  // a fetch answering this server time, from the start
    bool claims;
  };
  const Step steps[] = {
      {"before any fetch the device clock grants nothing", 0, std::nullopt, false},
      {"fetched: today's chest", 0, 0, true},
      {"once a day", 0, std::nullopt, false},
      {"the device clock set a day ahead", kDay, std::nullopt, false},
      {"fetched again: still the same server day", kDay, 0, false},
      {"set back two days, fetched: the same server day", -kDay, 0, false},
      {"set back without a fetch", -2 * kDay, std::nullopt, false},
      {"the next server day", -2 * kDay, kDay, true},
      {"the device clock forward again: nothing more", 3 * kDay, std::nullopt, false},
      {"a server day before the claim's gives nothing", 3 * kDay, 0, false},
      {"two server days later", 3 * kDay, 3 * kDay, true},
  };
  // Begins as if no server time had been fetched, with no claim stored, so the first step is
  // refused for lack of server time alone.
  ServerClock::MarkUntrusted();
  Prefs().SetString(ItemSavedKeys::kFreeChestDate, "");
  int claimed = 0;
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    clock::SetFakeUnixMillis(device0 + st.device_ms);
    // The offset is server time minus device time. With the device set back a day and the server
    // still at the start, it is plus one day, which cancels the change. Steps without a fetch keep
    // the old offset, yet a jump of the device clock must not open a new day.
    if (st.server_ms) ServerClock::SetOffsetMs((device0 + *st.server_ms) - (device0 + st.device_ms));
    const bool offered = DailyFreeChest::IsAvailable();
    EXPECT_EQ(offered, st.claims);
    if (offered) {
      ASSERT_TRUE(DailyFreeChest::Claim());
      ++claimed;
    } else {
      EXPECT_FALSE(DailyFreeChest::Claim());
    }
    // No opening screen is installed, so every claimed chest stays queued, and the count rises
    // exactly with the successful claims.
    EXPECT_EQ(PlayerData::PendingChestCount(), claimed);
  }
  // Going to the background leaves the clock untrusted until the next fetch.
  clock::SetFakeUnixMillis(device0 + 10 * kDay);
  ServerClock::SetOffsetMs(0);
  EXPECT_TRUE(DailyFreeChest::IsAvailable());
  ServerClock::MarkUntrusted();
  EXPECT_FALSE(DailyFreeChest::IsAvailable());
  // A claim stored under a date no server gave (old device-clock claims) does not hold it back.
  ServerClock::SetOffsetMs(0);
  Prefs().SetString(ItemSavedKeys::kFreeChestDate, "20991231");
  EXPECT_TRUE(DailyFreeChest::IsAvailable());
  Prefs().SetString(ItemSavedKeys::kFreeChestDate, "damaged");
  EXPECT_TRUE(DailyFreeChest::IsAvailable());
}

TEST_F(ChestTest, TheGuaranteedBatchHoldsAMissingUltimate) {
  Def("hull_u", T::Hull, R::Ultimate);
  Def("reactor_u", T::Reactor, R::Ultimate);
  // An Ultimate weighs 1 in 100 in a Tournament chest, so a single batch could hold one by luck.
  // Twenty rounds make luck an unlikely cause, and rolling grants nothing, so the Ultimates stay
  // missing throughout.
  for (int round = 0; round < 20; ++round) {
    const auto batch = ChestService::RollGuaranteedUltimateBatch(ChestType::Tournament, 3);
    ASSERT_EQ(batch.size(), 3u);
    int ultimates = 0;
    for (const auto& chest : batch)
      for (const auto* d : chest) ultimates += d->Rarity == R::Ultimate;
    EXPECT_GE(ultimates, 1) << round;
  }
  // A queued chest's pre-rolled Ultimate counts as owned.
  const std::vector<std::string> loot{"hull_u", "reactor_u"};
  // Neither Ultimate has been granted yet; both exist just as pre-rolled ids in the queue.
  // Counting them keeps the guarantee from picking an item the player is already due to receive.
  PlayerData::GrantChest(ChestType::Tournament, "iap_pack", &loot);
  EXPECT_TRUE(ChestService::OwnsEveryUltimate());
  const auto batch = ChestService::RollGuaranteedUltimateBatch(ChestType::Tournament, 2);
  int ultimates = 0;
  for (const auto& chest : batch)
    for (const auto* d : chest) ultimates += d->Rarity == R::Ultimate;
  EXPECT_GE(ultimates, 1) << "owning every Ultimate still gets one";
  items::ItemCatalog none;
  items::ItemCatalog::SetActive(&none);
  // An empty catalogue must not count as a complete set, although there is no Ultimate left to
  // miss.
  EXPECT_FALSE(ChestService::OwnsEveryUltimate()) << "no Ultimate in the catalogue";
  items::ItemCatalog::SetActive(catalog.get());
}

// Connects the planet-completion hook to the controller, so settling an owed completion runs the
// real reward path with gems and chest.
class PlanetRewardTest : public ChestTest {
 protected:
  void SetUp() override {
    ChestTest::SetUp();
    hold = run::PlanetCompletionHooks::GrantReward.Install(&ChestController::GrantPlanetReward);
  }
  void TearDown() override {
    // Gives up the hook before the base class takes down the state that the reward code works on.
    hold = HookHandle{};
    ChestTest::TearDown();
  }
  HookHandle hold;
};

TEST_F(PlanetRewardTest, AStopBetweenThePopupAndItsCloseGrantsOnceAtTheNextStart) {
  const std::int64_t gems = PlayerData::Gems();
  run::OwedCompletion::Owe(1, 1, /*first_clear=*/true);
  Prefs().Save();
  // The process ends here; the next start reads the store afresh.
  PlayerData::DropCache();
  run::SectorProgress::DropCache();
  // The first call finds the stored debt and pays it; the second finds none and returns false, so
  // a repeated start cannot pay twice.
  EXPECT_TRUE(run::OwedCompletion::Grant());
  EXPECT_FALSE(run::OwedCompletion::Grant());
  EXPECT_EQ(PlayerData::Gems(), gems + PlayerData::GemsPerPlanetComplete);
  EXPECT_EQ(PlayerData::PendingChestCount(), 1);
  ChestType type;
  std::string source;
  std::vector<std::string> ids;
  ASSERT_TRUE(PlayerData::TryDequeueChest(type, source, ids));
  EXPECT_EQ(type, ChestType::Small);
  EXPECT_EQ(source, "planet_complete");
  // The same planet again in that galaxy pays nothing.
  run::OwedCompletion::Owe(1, 1, true);
  // True here means that a debt was settled, not that something was paid: the planet was already
  // rewarded, so no chest joins the queue emptied above.
  EXPECT_TRUE(run::OwedCompletion::Grant());
  EXPECT_EQ(PlayerData::PendingChestCount(), 0);
}

TEST_F(PlanetRewardTest, OnboardingHoldsBackOneChestAndZeroGemsStillQueueTheChest) {
  int suppress = 1;
  // Compares before it counts down: the first call sees 1 and suppresses, the next sees 0 and lets
  // the chest through.
  auto s = ChestControllerHooks::ConsumePlanetChestSuppression.Install([&] { return suppress-- > 0; });
  int flights = 0;
  auto f = ChestControllerHooks::PlayPlanetGemFly.Install([&](std::int64_t) { ++flights; });
  // Suppression holds back the chest alone; the gems are still paid, so their flight plays.
  ChestController::GrantPlanetReward(1, 1);
  EXPECT_EQ(PlayerData::PendingChestCount(), 0);
  EXPECT_EQ(flights, 1);
  const auto saved = PlayerData::GemsPerPlanetComplete;
  PlayerData::GemsPerPlanetComplete = 0;
  const std::int64_t gems = PlayerData::Gems();
  ChestController::GrantPlanetReward(1, 2);
  // The reward size is shared static state, so it is restored right after the call, before the
  // expectations run.
  PlayerData::GemsPerPlanetComplete = saved;
  EXPECT_EQ(PlayerData::PendingChestCount(), 1);
  EXPECT_EQ(PlayerData::Gems(), gems);
  // With nothing to pay there is no gem flight, but the chest must not depend on the gem amount.
  EXPECT_EQ(flights, 1);
}

TEST_F(ChestTest, StoredLevelsExperienceAndChestKindsAreBounded) {
  InventoryDto inv;
  // The last two numbers are level and experience. The first two entries break a bound at each
  // end: level 9000 becomes 50 and -2 becomes 1, while experience is held between 0 and
  // kMaxItemXP. The third is in range and must load unchanged.
  inv.OwnedInventoryItems = {{"a", "hull_c", 9000, -5}, {"b", "hull_c", -2, 2000000000}, {"c", "hull_c", 7, 3}};
  Prefs().SetString(PlayerData::kInventoryKey, ToJsonText(inv));
  StoreRecord([](PlayerDataDto& d) {
    d.PendingChests = {2, 77, -1};
  });
  PlayerData::DropCache();
  PlayerData::EnsureLoaded();
  const auto& items = PlayerData::OwnedInventoryItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Level, 50);
  EXPECT_EQ(items[0].CurrentXP, 0);
  EXPECT_EQ(items[1].Level, 1);
  EXPECT_EQ(items[1].CurrentXP, PlayerData::kMaxItemXP);
  EXPECT_EQ(items[2].Level, 7);
  EXPECT_EQ(items[2].CurrentXP, 3);
  ChestType t;
  std::string source;
  std::vector<std::string> ids;
  std::vector<ChestType> kinds;
  while (PlayerData::TryDequeueChest(t, source, ids)) kinds.push_back(t);
  // Unknown kinds 77 and -1 become Small chests instead of being dropped, so the queue keeps its
  // length and the lists matched to it by position stay aligned.
  EXPECT_EQ(kinds, (std::vector<ChestType>{ChestType::Tournament, ChestType::Small, ChestType::Small}));
}

}  // namespace
}  // namespace orv::test
