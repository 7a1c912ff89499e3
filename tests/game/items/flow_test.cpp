// The opening screen's steps, the salvage preview and the two listing orders.
#include <gtest/gtest.h>

#include "game/items/chest_opening_flow.h"
#include "game/items/inventory_listing.h"
#include "game/items/salvage_preview.h"
#include "tests/game/items/items_fixture.h"

namespace orv::test {
namespace {

using items::ChestOpeningFlow;
using S = ChestOpeningFlow::Step;
using R = ItemRarity;
using T = InventoryItemType;

// These cases hand the flow a first chest's rewards through Begin, along with the function it
// calls for further batches, then check the step that each tap returns. The first batch comes
// straight from OpenChest, so it does not use up a queued chest.
class FlowTest : public ItemsTest {
 protected:
  // The base SetUp creates the catalogue that Def writes to, so it has to run first.
  void SetUp() override {
    ItemsTest::SetUp();
    Def("hull_c", T::Hull, R::Common);
  }
  // Each tap moves the same flow on, so a second call continues where the last one stopped.
  std::vector<S> Taps(ChestOpeningFlow& f, int n) {
    std::vector<S> out;
    for (int i = 0; i < n; ++i) out.push_back(f.Tap());
    return out;
  }
};

TEST_F(FlowTest, OneChestRevealsGridsAndClosesWithoutASummary) {
  ChestOpeningFlow f;
  f.Begin(ChestType::Small, items::ChestService::OpenChest(ChestType::Small), &items::ChestController::TryGetNextBatch);
  EXPECT_EQ(f.Remaining(), 3);
  // The tap that opens the chest also uncovers its first card, so Remaining drops from 3 to 2 and
  // only two RevealedCard steps follow.
  EXPECT_EQ(f.Tap(), S::OpenedChest);
  EXPECT_EQ(f.Remaining(), 2);
  EXPECT_EQ(Taps(f, 4), (std::vector<S>{S::RevealedCard, S::RevealedCard, S::Gridded, S::Closed}));
  EXPECT_FALSE(f.Active());
  // A closed flow ignores further taps until it is begun again.
  EXPECT_EQ(f.Tap(), S::None);
}

TEST_F(FlowTest, SteppedChestsEndInASummaryOfEveryCard) {
  // The granted chest stays queued behind the one passed to Begin. The flow fetches it after the
  // first grid, which therefore ends in NextChest instead of Closed.
  PlayerData::GrantChest(ChestType::Small, "planet_complete", nullptr);
  ChestOpeningFlow f;
  f.Begin(ChestType::Small, items::ChestService::OpenChest(ChestType::Small), &items::ChestController::TryGetNextBatch);
  EXPECT_EQ(Taps(f, 5), (std::vector<S>{S::OpenedChest, S::RevealedCard, S::RevealedCard, S::Gridded, S::NextChest}));
  EXPECT_EQ(Taps(f, 5), (std::vector<S>{S::OpenedChest, S::RevealedCard, S::RevealedCard, S::Gridded, S::Summary}));
  // Shown gathers cards across chests: two chests of three cards each.
  EXPECT_EQ(f.Shown().size(), 6u);
  // With true, the tap only finishes the running animation and the summary stays up; the plain tap
  // after it closes.
  EXPECT_EQ(f.Tap(true), S::SkippedAnimation);
  EXPECT_EQ(f.Tap(), S::Closed);
}

TEST_F(FlowTest, OpenAllTakesEveryQueuedChestInOneBatch) {
  for (int i = 0; i < 4; ++i) PlayerData::GrantChest(ChestType::Small, "battle_pass_free", nullptr);
  // Created after the grants, so that only the change made by OpenAll is counted.
  Recorder<> chests(PlayerData::ChestsChanged);
  ChestOpeningFlow f;
  f.Begin(ChestType::Small, items::ChestService::OpenChest(ChestType::Small), &items::ChestController::TryGetNextBatch);
  f.Tap();
  EXPECT_EQ(f.OpenAll(), S::Summary);
  // One chest on screen plus four queued, at three cards each, gives 15, including cards not yet
  // turned over.
  EXPECT_EQ(f.Shown().size(), 15u) << "the chest on screen and the four queued";
  EXPECT_EQ(PlayerData::PendingChestCount(), 0);
  EXPECT_EQ(chests.count(), 1u) << "one batch";
  // Once at the summary, OpenAll does nothing and does not close it; that still takes a tap.
  EXPECT_EQ(f.OpenAll(), S::None);
  EXPECT_EQ(f.Tap(), S::Closed);
}

TEST_F(FlowTest, AnEmptyChestGridsOnTheFirstTap) {
  ChestOpeningFlow f;
  // With no rewards there is no card to uncover, so OpenedChest is skipped. The null provider
  // means no chest follows.
  f.Begin(ChestType::Large, {}, nullptr);
  EXPECT_EQ(Taps(f, 2), (std::vector<S>{S::Gridded, S::Closed}));
}

TEST(SalvagePreviewTest, ClimbsLikeTheCommitAndStopsAtTheTop) {
  items::ItemLevelTable t;
  using P = items::SalvagePreview;
  struct Case {
    R rarity;
    int level, xp;
    std::int64_t gained;
    P want;
  };
  // Experience already held counts towards the climb. Common levels 1, 2 and 3 cost 5, 5 and 6, so
  // 3 + 13 = 16 reaches level 4 with nothing over, while 3 + 12 = 15 stops at level 3 with 5 left.
  // At level 50 the surplus is dropped and reads 0. The 1 << 40 gain does not fit in 32 bits, so
  // the sum has to stay in 64.
  for (const Case& c : {Case{R::Common, 1, 0, 4, {1, 4}}, Case{R::Common, 1, 0, 5, {2, 0}}, Case{R::Common, 1, 3, 13, {4, 0}}, Case{R::Common, 1, 3, 12, {3, 5}},
                        Case{R::Ultimate, 49, 0, 1391, {49, 1391}}, Case{R::Ultimate, 49, 0, 1392, {50, 0}},
                        Case{R::Rare, 50, 0, 999, {50, 0}}, Case{R::Epic, 1, 0, 1LL << 40, {50, 0}}})
    EXPECT_EQ(P::Of(t, c.rarity, c.level, c.xp, c.gained), c.want)
        << static_cast<int>(c.rarity) << " L" << c.level << " +" << c.gained;
}

class ListingTest : public ItemsTest {};

TEST_F(ListingTest, ThePageListsTheEquippedFirstAndTheFodderListsItLast) {
  Def("h_rare", T::Hull, R::Rare);
  Def("h_com_b", T::Hull, R::Common);
  Def("h_com_a", T::Hull, R::Common);
  Def("h_leg", T::Hull, R::Legendary);
  Def("r_epic", T::Reactor, R::Epic);
  const auto target = Own("h_rare", 3, "target");
  Own("h_com_b", 2, "b2");
  Own("h_com_a", 2, "a2");
  Own("h_com_a", 5, "a5");
  Own("r_epic", 9, "reactor");
  // Equipping a low common hull shows that being equipped outranks both rarity and level in the
  // two lists.
  PlayerData::SetEquippedItem(T::Hull, "b2", "manual");
  PlayerData::AddBlueprint("h_leg");
  PlayerData::AddBlueprint("r_epic");
  auto ids = [](const items::InventoryListing& l) {
    std::vector<std::string> out;
    for (const auto& i : l.Items) out.push_back(i.Item.InstanceId);
    return out;
  };
  const auto page = items::InventoryListing::ForPage(*catalog, T::Hull, true);
  // After the equipped b2 comes the higher rarity, then the higher level: the rare target at level
  // 3 precedes a5, and a5 precedes a2.
  EXPECT_EQ(ids(page), (std::vector<std::string>{"b2", "target", "a5", "a2"}));
  ASSERT_EQ(page.Blueprints.size(), 1u);
  EXPECT_TRUE(items::InventoryListing::ForPage(*catalog, T::Hull, false).Blueprints.empty()) << "focus mode";
  const auto fodder = items::InventoryListing::ForSalvage(*catalog, *PlayerData::GetInventoryItem(target), *catalog->Data("h_rare"));
  // Fodder runs from the lowest level up and leaves out the target itself and the reactor. The
  // equipped b2 comes after a5 although its level is lower.
  EXPECT_EQ(ids(fodder), (std::vector<std::string>{"a2", "a5", "b2"}));
  EXPECT_TRUE(fodder.Items.back().Equipped);
  // Total exceeds the three items by one, because the hull blueprint counts as fodder too and the
  // reactor blueprint does not.
  EXPECT_EQ(fodder.Total(), 4);
}

TEST(SummaryScrollTest, GlidesToTheBottomAsTheLastRowsPopIn) {
  constexpr float kRow = 168, kStagger = 0.08f, kPop = 0.25f;
  // The glide waits for the first card of the last row that fits whole, and ends when the last
  // card has popped. For 20 cards in a view of 500, two rows of 168 fit, so the delay is 4 * 0.08
  // = 0.32 s; the last pop ends at 19 * 0.08 + 0.25 = 1.77 s, leaving 1.45 s. With 5 cards that
  // leaves 0.25 s, which is raised to 0.3 s.
  const struct {
    const char* what;
    int cards;
    float content, view;
    bool scrollable, animate;
    float delay, duration, bottom;
  } cases[] = {
      {"fits: stays put", 6, 354, 600, false, false, 0, 0, 0},
      {"one unit over is no overflow", 6, 354, 353.5f, false, false, 0, 0, 0.5f},
      {"twenty cards, two rows in view", 20, 858, 500, true, true, 4 * kStagger, 19 * kStagger + kPop - 4 * kStagger, 358},
      {"the scroll takes at least 0.3 s", 5, 354, 340, true, true, 4 * kStagger, 0.3f, 14},
      {"no cards: scrollable, no glide", 0, 858, 500, true, false, 0, 0, 358},
  };
  for (const auto& c : cases) {
    // The second argument is the number of cards in a row, which turns visible rows into a card
    // index for the delay.
    const auto p = items::SummaryScroll::Plan(c.cards, 4, kRow, c.content, c.view, kStagger, kPop);
    EXPECT_EQ(p.scrollable, c.scrollable) << c.what;
    EXPECT_EQ(p.animate, c.animate) << c.what;
    EXPECT_NEAR(p.delay, c.delay, 1e-5f) << c.what;
    EXPECT_NEAR(p.duration, c.duration, 1e-5f) << c.what;
    EXPECT_NEAR(p.bottom, c.bottom, 1e-5f) << c.what;
  }
}

}  // namespace
}  // namespace orv::test
