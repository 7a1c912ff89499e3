// The numbers and names that leave the game: each rewarded placement's number and the name the ad
// network and analytics receive for it, and each boost ladder's kind and rungs, as sent today,
// whichever folder brings them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/analytics/analytics_ids.h"
#include "game/monetisation/boost_ads.h"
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

TEST(AdPlacementsTest, EveryLadderKindKeepsItsNumberAndRungs) {
  struct Case {
    std::int32_t kind;
    std::int32_t read_as;  // an unknown kind reads as the credit boost's ladder
    float start, step, max;
  };
  const Case cases[] = {
      {0, 0, 2.0f, 0.1f, 5.0f},   // credit boost
      {1, 1, 2.0f, 0.1f, 5.0f},   // solar boost
      {2, 2, 2.0f, 0.1f, 6.0f},   // prestige
      {3, 3, 2.0f, 0.1f, 5.0f},   // asteroid boost
      {4, 4, 2.0f, 0.1f, 5.0f},   // terraform boost
      {5, 0, 2.0f, 0.1f, 5.0f},
      {-1, 0, 2.0f, 0.1f, 5.0f},
  };
  for (const Case& c : cases) {
    const AdMultiplierLadder& l = AdMultiplierLadder::For(static_cast<AdLadderKind>(c.kind));
    EXPECT_EQ(static_cast<std::int32_t>(l.Kind), c.read_as) << c.kind;
    EXPECT_FLOAT_EQ(l.Start, c.start) << c.kind;
    EXPECT_FLOAT_EQ(l.Step, c.step) << c.kind;
    EXPECT_FLOAT_EQ(l.Max, c.max) << c.kind;
  }
}

}  // namespace
}  // namespace orv
