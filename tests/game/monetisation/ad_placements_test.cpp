// The numbers and names that leave the game: each rewarded placement's number and the name the ad
// network and analytics receive for it, each boost ladder's kind, rungs and popup ad, and each
// offer channel's ad, whichever folder registers them; and a number never changes its name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/analytics/analytics_ids.h"
#include "game/monetisation/boost_ads.h"
#include "game/monetisation/rewarded_offer.h"
#include "services/ads/rewarded_ads.h"

namespace orv {
namespace {

using monetisation::AdMultiplierLadder;

TEST(AdPlacementsTest, EveryPlacementNumberKeepsTheNameItIsSentUnder) {
  struct Case {
    std::int32_t number;
    const char* name;
  };
  const Case cases[] = {
      {-1, "unknown"},
      {0, "unknown"},
      {1, "unknown"},
      {2, "offline_earning"},
      {3, "unknown"},
      {4, "unknown"},
      {5, "unknown"},
      {6, "rewarded_chest"},
      {7, "unknown"},
      {8, "drone_mining"},
      {9, "drone_mining"},
      {10, "drone_mining"},
      {11, "unknown"},
      {12, "unknown"},
      {13, "speed_boost_ad"},
      {14, "prestige_ad"},
      {15, "rewarded_offer"},
      {16, "attack_reroll"},
      {17, "cr_boost_ad"},
      {18, "solar_boost_ad"},
      {19, "solar_rewarded_offer"},
      {20, "gates_tokens"},
      {21, "asteroid_boost_ad"},
      {22, "asteroid_rewarded_offer"},
      {23, "terraform_boost_ad"},
      {24, "unknown"},
      {1000, "unknown"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(ads::RewardedTypeName(static_cast<ads::RewardedType>(c.number)), c.name) << "network, " << c.number;
    EXPECT_EQ(AnalyticsIds::AdPlacement(c.number), c.name) << "analytics, " << c.number;
  }
}

TEST(AdPlacementsTest, EveryLadderKindKeepsItsNumberRungsAndTheAdItsPopupPlays) {
  struct Case {
    std::int32_t kind;
    float start, step, max;
    std::int32_t placement;  // the confirmation popup's ad
    const char* title;  // the others follow it: Desc, MaxDesc, Button
  };
  // A kind nobody registered climbs the credit boost's rungs under its own kind, so that its
  // watches never land on a main ladder's counter.
  const Case cases[] = {
      {0, 2.0f, 0.1f, 5.0f, 17, "Popups.AdInfo.CreditBoostTitle"},
      {1, 2.0f, 0.1f, 5.0f, 18, "Popups.AdInfo.SolarBoostTitle"},
      {2, 2.0f, 0.1f, 6.0f, 14, "Popups.AdInfo.PrestigeTitle"},
      {3, 2.0f, 0.1f, 5.0f, 21, "Popups.AdInfo.AsteroidBoostTitle"},
      {4, 2.0f, 0.1f, 5.0f, 23, "Popups.AdInfo.TerraformBoostTitle"},
      {5, 2.0f, 0.1f, 5.0f, 17, "Popups.AdInfo.CreditBoostTitle"},
      {-1, 2.0f, 0.1f, 5.0f, 17, "Popups.AdInfo.CreditBoostTitle"},
  };
  for (const Case& c : cases) {
    const monetisation::AdLadderEntry e = monetisation::AdLadders::For(static_cast<AdLadderKind>(c.kind));
    const AdMultiplierLadder l = AdMultiplierLadder::For(static_cast<AdLadderKind>(c.kind));
    EXPECT_EQ(static_cast<std::int32_t>(l.Kind), c.kind);
    EXPECT_FLOAT_EQ(l.Start, c.start) << c.kind;
    EXPECT_FLOAT_EQ(l.Step, c.step) << c.kind;
    EXPECT_FLOAT_EQ(l.Max, c.max) << c.kind;
    EXPECT_EQ(static_cast<std::int32_t>(e.placement), c.placement) << c.kind;
    const std::string title = c.title, stem = title.substr(0, title.size() - 5);
    EXPECT_EQ(e.title, title) << c.kind;
    EXPECT_EQ(e.desc, stem + "Desc") << c.kind;
    EXPECT_EQ(e.max_desc, stem + "MaxDesc") << c.kind;
    EXPECT_EQ(e.button, stem + "Button") << c.kind;
  }
}

TEST(AdPlacementsTest, EachEventOfferChannelPlaysUnderItsOwnPlacement) {
  using monetisation::OfferChannel;
  using monetisation::OfferChannelPlacements;
  struct Case {
    std::int32_t channel;
    std::int32_t placement;
  };
  const Case cases[] = {{0, 15}, {1, 19}, {2, 22}, {3, 15}};
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<std::int32_t>(OfferChannelPlacements::For(static_cast<OfferChannel>(c.channel))), c.placement)
        << c.channel;
}

TEST(AdPlacementsTest, ANumberKeepsTheFirstNameItWasGiven) {
  struct Case {
    std::int32_t number;
    const char* name;
    bool accepted;
    const char* sent_as;
  };
  const Case cases[] = {
      {13, "other_boost", false, "speed_boost_ad"},          // the ads layer's own
      {0, "nothing", false, "unknown"},                      // no placement
      {18, "another_solar_boost", false, "solar_boost_ad"},  // a mode's, registered at start
      {9001, "", false, "unknown"},                          // a placement needs a name
  };
  for (const Case& c : cases) {
    const auto type = static_cast<ads::RewardedType>(c.number);
    EXPECT_EQ(ads::RewardedPlacements::Register(type, c.name), c.accepted) << c.number;
    EXPECT_STREQ(ads::RewardedTypeName(type), c.sent_as) << c.number;
  }
  // A fresh number takes its name once (the registry lives for the process).
  ads::RewardedPlacements::Register(static_cast<ads::RewardedType>(9002), "fresh_placement");
  EXPECT_STREQ(ads::RewardedTypeName(static_cast<ads::RewardedType>(9002)), "fresh_placement");
  EXPECT_FALSE(ads::RewardedPlacements::Register(static_cast<ads::RewardedType>(9002), "again"));
  EXPECT_STREQ(ads::RewardedTypeName(static_cast<ads::RewardedType>(9002)), "fresh_placement");
}

TEST(AdPlacementsTest, AMainLadderOrATakenKindCannotBeRegisteredOver) {
  using monetisation::AdLadderEntry;
  using monetisation::AdLadders;
  const AdLadderEntry over_credit{{AdLadderKind::CreditBoost, 1.0f, 1.0f, 9.0f}, ads::RewardedType::None, "T", "D", "M", "B"};
  const AdLadderEntry over_solar{{static_cast<AdLadderKind>(1), 1.0f, 1.0f, 9.0f}, ads::RewardedType::None, "T", "D", "M", "B"};
  const AdLadderEntry no_texts{{static_cast<AdLadderKind>(77), 1.0f, 1.0f, 9.0f}, ads::RewardedType::None, "T", nullptr, "M", "B"};
  EXPECT_FALSE(AdLadders::Register(over_credit));
  EXPECT_FALSE(AdLadders::Register(over_solar));
  EXPECT_FALSE(AdLadders::Register(no_texts));
  EXPECT_FLOAT_EQ(AdMultiplierLadder::For(AdLadderKind::CreditBoost).Max, 5.0f);
  EXPECT_FLOAT_EQ(AdMultiplierLadder::For(static_cast<AdLadderKind>(1)).Max, 5.0f);
  EXPECT_FLOAT_EQ(AdMultiplierLadder::For(static_cast<AdLadderKind>(77)).Start, 2.0f);
}

}  // namespace
}  // namespace orv
