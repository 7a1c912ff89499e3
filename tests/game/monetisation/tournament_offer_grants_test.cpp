// The tournament offers' packs: the second and third roll their Tournament chests at purchase so
// that they hold an Ultimate the player lacks (any Ultimate once every one is owned), queued with
// that loot; the first queues them unrolled. The offers' guarantee line follows what is owned.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/items/chest_service.h"
#include "game/monetisation/offer_kinds.h"
#include "game/seams/product_grants.h"
#include "tests/game/items/items_fixture.h"

namespace orv::test {
namespace {

using monetisation::OfferKinds;

struct OfferCase {
  const char* product;
  // Also picks the expected chest count, at index tier - 1.
  int tier;  // 1, 2 or 3
  bool all_owned;
};

// Sets up a catalogue with exactly two Ultimates, so that one blueprint leaves a single known one
// missing and two leave none.
class TournamentOfferGrantTest : public ItemsTest, public ::testing::WithParamInterface<OfferCase> {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    // The Commons give a roll something other than an Ultimate to land on; without them an
    // Ultimate would turn up even with no guarantee.
    Def("hull_c", InventoryItemType::Hull, ItemRarity::Common);
    Def("reactor_c", InventoryItemType::Reactor, ItemRarity::Common);
    Def("hull_u", InventoryItemType::Hull, ItemRarity::Ultimate);
    Def("reactor_u", InventoryItemType::Reactor, ItemRarity::Ultimate);
    // The guarantee line asks about items through these hooks, so they are installed once the
    // catalogue is filled and kept in a member for the whole test.
    reads = OfferKinds::InstallItemReads();
  }
  HookHandles reads;
};

constexpr const char* kGuarantee = "Popups.Offer.TournamentOffer.Guarantee";
constexpr const char* kGuaranteeAny = "Popups.Offer.TournamentOffer.GuaranteeAny";

TEST_P(TournamentOfferGrantTest, TheGuaranteeIsInTheQueuedLoot) {
  const OfferCase& c = GetParam();
  // The player holds one Ultimate as a blueprint, or both.
  PlayerData::AddBlueprint("hull_u");
  if (c.all_owned) PlayerData::AddBlueprint("reactor_u");
  // Asked before the grant, because an Ultimate waiting in the queue counts as owned: with one
  // missing, the answer afterwards would already be the other line.
  EXPECT_EQ(OfferKinds::TournamentGuaranteeKey(), c.all_owned ? kGuaranteeAny : kGuarantee);

  ASSERT_TRUE(ProductGrants::Grant(c.product));
  // The expected count comes from the product amounts themselves, so changing a pack's size
  // doesn't break the test.
  const std::int32_t tournament_chests = ProductAmounts{}.tournament[c.tier - 1].tournament;
  std::int32_t seen = 0;
  bool any_ultimate = false, got_missing = false;
  ChestType type;
  std::string source;
  std::vector<std::string> ids;
  // Empties the queue, one chest a pass; type, source and ids describe the chest just taken.
  while (PlayerData::TryDequeueChest(type, source, ids)) {
    EXPECT_EQ(source, ProductGrants::kPackSource);
    if (type != ChestType::Tournament) {
      EXPECT_TRUE(ids.empty()) << "only the Tournament chests are rolled at purchase";
      continue;
    }
    ++seen;
    if (c.tier == 1) {
      EXPECT_TRUE(ids.empty()) << "the first offer has no guarantee";
      continue;
    }
    EXPECT_EQ(ids.size(), 3u) << "a Tournament chest's full roll";
    // Gathered over the whole pack: one chest with an Ultimate is enough, and the others may hold
    // none.
    any_ultimate = any_ultimate || std::any_of(ids.begin(), ids.end(), [](const std::string& id) {
                     return id == "hull_u" || id == "reactor_u";
                   });
    // Only reactor_u can be missing here, since hull_u is owned in each case. A pack whose only
    // Ultimate is hull_u would pass the check above and fail this one.
    got_missing = got_missing || std::find(ids.begin(), ids.end(), "reactor_u") != ids.end();
  }
  // Guards the checks inside the loop, which would pass unseen if no Tournament chest had been
  // queued.
  EXPECT_EQ(seen, tournament_chests);
  if (c.tier > 1) {
    EXPECT_TRUE(any_ultimate);
    if (!c.all_owned) {
      EXPECT_TRUE(got_missing) << "the Ultimate the player lacked";
    }
  }
}

// With hull_u as the only Ultimate, the guarantee must pick it. No chest is opened between the two
// questions, so the line changes on the queued loot alone.
TEST_F(ItemsTest, AGuaranteedUltimateWaitingInTheQueueCountsAsOwnedForTheOfferLine) {
  Def("hull_c", InventoryItemType::Hull, ItemRarity::Common);
  Def("hull_u", InventoryItemType::Hull, ItemRarity::Ultimate);
  const HookHandles reads = OfferKinds::InstallItemReads();
  EXPECT_EQ(OfferKinds::TournamentGuaranteeKey(), kGuarantee);
  ASSERT_TRUE(ProductGrants::Grant("brasko.tournamentoffer2"));
  EXPECT_EQ(OfferKinds::TournamentGuaranteeKey(), kGuaranteeAny);
}

INSTANTIATE_TEST_SUITE_P(Offers, TournamentOfferGrantTest,
                         ::testing::Values(OfferCase{"brasko.tournamentoffer", 1, false},
                                           OfferCase{"brasko.tournamentoffer", 1, true},
                                           OfferCase{"brasko.tournamentoffer2", 2, false},
                                           OfferCase{"brasko.tournamentoffer2", 2, true},
                                           OfferCase{"brasko.tournamentoffer3", 3, false},
                                           OfferCase{"brasko.tournamentoffer3", 3, true}),
                         [](const ::testing::TestParamInfo<OfferCase>& i) {
                           // Test names must be unique and made of letters, digits and
                           // underscores, hence names such as Offer2UltimatesLeft.
                           return "Offer" + std::to_string(i.param.tier) +
                                  (i.param.all_owned ? "EveryUltimateOwned" : "UltimatesLeft");
                         });

}  // namespace
}  // namespace orv::test
