// The pickup's channels as the client has them, by their stored numbers: each channel's reward
// kinds, the keys its daily count is saved under, its gem range (only the main one's is set by the
// remote values), the claim popup's title and glyph, and who pays each reward.
#include <gtest/gtest.h>

#include "popup_fixture.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/theme.h"
#include "game/core/server_clock.h"
#include "game/monetisation/views/rewarded_ad_offer_popup.h"
#include "game/remote/remote_config_controller.h"
#include "game/state/remote_gameplay_overrides.h"

namespace orv::test {
namespace {

using monetisation::OfferChannel;
using monetisation::OfferReward;
using monetisation::OfferRewardKind;
using monetisation::RewardedAdOfferConfig;
using monetisation::RewardedAdOfferPopup;
using monetisation::RewardedOfferState;

// How a claim is paid: into the player's gems or credits, into the player's credits only inside an
// event economy, or handed to the mode that owns the channel.
enum class Paid { Gems, Credits, CreditsInsideEventEconomy, ByTheMode };

// One row holds all that the tests expect of a channel. The numbers and keys are written out
// instead of taken from the game's constants, so renumbering or renaming one fails here.
struct Channel {
  const char* name;
  std::int32_t channel, gem_kind, credit_kind;
  const char *count_key, *date_key;
  std::int32_t gem_min, gem_max;  // with the remote values applied
  const char *gem_title, *credit_title;
  int gem_glyph;
  Paid gems_paid, credits_paid;
};

// No reward kind appears in two rows, which lets a reward's kind alone name its channel.
const Channel kChannels[] = {
    {"main", 0, 0, 1, "rewardedoffer.dailycount", "rewardedoffer.dailydate", 3, 4, "Popups.RewardedAdOffer.GemTitle",
     "Popups.RewardedAdOffer.CreditTitle", kIconGem, Paid::Gems, Paid::Credits},
    {"solar", 1, 2, 3, "rewardedoffer.solar.dailycount", "rewardedoffer.solar.dailydate", 10, 25,
     "Popups.RewardedAdOffer.SolarGemTitle", "Popups.RewardedAdOffer.SolarCreditTitle", kIconGem, Paid::ByTheMode,
     Paid::CreditsInsideEventEconomy},
    {"asteroid", 2, 4, 5, "rewardedoffer.asteroid.dailycount", "rewardedoffer.asteroid.dailydate", 10, 25,
     "Popups.RewardedAdOffer.AsteroidGemTitle", "Popups.RewardedAdOffer.AsteroidCreditTitle", kIconCrystal,
     Paid::ByTheMode, Paid::ByTheMode},
};

OfferChannel ChannelOf(const Channel& c) { return static_cast<OfferChannel>(c.channel); }
OfferRewardKind Kind(std::int32_t k) { return static_cast<OfferRewardKind>(k); }

class OfferChannelsTest : public PopupStateTest {
 protected:
  // The event economy is static state on PlayerData, and the claim test ends its last pass inside
  // it. It is left before the base teardown so that it cannot leak into the next test.
  void TearDown() override {
    if (PlayerData::InEventEconomy()) PlayerData::ExitEventEconomy();
    PopupStateTest::TearDown();
  }
  // Fills in both gems and credits whatever the kind, so a popup that paid the wrong one would
  // show up in the balances. Returns null if the active popup is of another type.
  RewardedAdOfferPopup* Open(OfferRewardKind kind) {
    OfferReward r;
    r.Kind = kind;
    r.Gems = 9;
    r.Credits = BigDouble(500);
    RewardedAdOfferPopup::Show(r, {});
    Frames(3);
    return dynamic_cast<RewardedAdOfferPopup*>(popups->ActivePopup());
  }
};

TEST_F(OfferChannelsTest, EachChannelRollsItsOwnKindsInItsOwnGemRange) {
  RewardedAdOfferConfig config;
  RemoteGameplayValues remote;
  remote.OfferGemRewardMin = 3;
  remote.OfferGemRewardMax = 4;
  // The overrides move the main range to 3 to 4, while the two event channels must keep their own
  // 10 to 25.
  ASSERT_TRUE(RemoteConfigController::ApplyOfferOverrides(remote, config));
  for (const Channel& c : kChannels) {
    SCOPED_TRACE(c.name);
    // 0.0 and 0.99 sit at the two ends of the roll: gems take the low part, credits the high one.
    EXPECT_EQ(config.RollKind(ChannelOf(c), 0.0), Kind(c.gem_kind));
    EXPECT_EQ(config.RollKind(ChannelOf(c), 0.99), Kind(c.credit_kind));
    // Only the kind is set on the reward, so Channel() has to work the channel out from it.
    for (std::int32_t k : {c.gem_kind, c.credit_kind}) {
      OfferReward r;
      r.Kind = Kind(k);
      EXPECT_EQ(r.Channel(), ChannelOf(c)) << k;
    }
    std::int64_t lo = INT64_MAX, hi = INT64_MIN;
    // Both ends of the range must turn up. The widest has 16 values, 10 to 25, so 3000 rolls make
    // missing one very unlikely.
    for (int i = 0; i < 3000; ++i) {
      const std::int64_t g = config.RollGems(Kind(c.gem_kind));
      lo = std::min(lo, g);
      hi = std::max(hi, g);
    }
    EXPECT_EQ(lo, c.gem_min);
    EXPECT_EQ(hi, c.gem_max);
    EXPECT_EQ(config.RollGems(Kind(c.credit_kind)), 0) << "a credit reward has no gems";
  }
}

TEST_F(OfferChannelsTest, EachChannelCountsItsDayUnderItsOwnKeys) {
  for (const Channel& c : kChannels) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RewardedOfferState::CountKeyOf(ChannelOf(c)), c.count_key);
    EXPECT_EQ(RewardedOfferState::DateKeyOf(ChannelOf(c)), c.date_key);
    // Two increments on each channel. A count shared between channels would read 4 on the second
    // one.
    RewardedOfferState::IncrementDailyCount(ChannelOf(c));
    RewardedOfferState::IncrementDailyCount(ChannelOf(c));
    // Reads the store directly under the literal keys, so a matching mistake in the writer and the
    // reader cannot hide.
    EXPECT_EQ(Prefs().GetInt(c.count_key, 0), 2);
    EXPECT_EQ(Prefs().GetString(c.date_key), ServerClock::UtcDateKey());
    EXPECT_EQ(RewardedOfferState::GetDailyCount(ChannelOf(c)), 2);
  }
}

TEST_F(OfferChannelsTest, TheClaimShowsEachKindsTitleAndGlyphAndPaysItsOwner) {
  std::vector<OfferReward> handed;
  // The handler holds a reference to handed, so it is disconnected at the end of the test, before
  // the vector goes.
  Connection heard = RewardedAdOfferPopup::EventRewardGranted.Connect([&](const OfferReward& r) { handed.push_back(r); });
  struct Claim {
    std::int32_t kind;
    const char* title;
    int glyph;
    Paid paid;
  };
  for (const Channel& c : kChannels) {
    const Claim claims[] = {{c.gem_kind, c.gem_title, c.gem_glyph, c.gems_paid},
                            {c.credit_kind, c.credit_title, kIconCredits, c.credits_paid}};
    for (const Claim& k : claims) {
      // Each claim runs outside and then inside the event economy. This matters for the solar
      // credits, which pay 500 inside and nothing outside; the other claims pay the same in both.
      for (bool economy : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(k.kind) + (economy ? " in the economy" : ""));
        if (economy && !PlayerData::InEventEconomy()) PlayerData::EnterEventEconomy(std::make_shared<WeaponEconomy>(), 0, 0, {});
        if (!economy && PlayerData::InEventEconomy()) PlayerData::ExitEventEconomy();
        // Clears the count left by the previous pass, so that exactly 1 is expected after each
        // claim.
        Prefs().DeleteKey(c.count_key);
        handed.clear();
        // Balances are read after the economy switch and before the popup opens, which leaves the
        // claim as the one thing between the two readings.
        const std::int64_t gems = PlayerData::Gems();
        const BigDouble wallet = PlayerData::Wallet();
        RewardedAdOfferPopup* popup = Open(Kind(k.kind));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->TitleText->text(), Loc::Get(k.title));
        EXPECT_NE(popup->RewardText->text().find(ui::kit::SpriteTag(k.glyph)), std::string::npos)
            << popup->RewardText->text();
        popup->OnAdButton();
        Frames(3);
        const bool to_gems = k.paid == Paid::Gems;
        // Solar credits outside the economy reach neither the wallet nor the event: the wallet
        // stays put and handed stays empty, yet the claim still counts for the day.
        const bool to_credits = k.paid == Paid::Credits || (k.paid == Paid::CreditsInsideEventEconomy && economy);
        EXPECT_EQ(PlayerData::Gems(), gems + (to_gems ? 9 : 0));
        EXPECT_EQ(PlayerData::Wallet(), wallet + BigDouble(to_credits ? 500 : 0));
        // Stops the test on a mismatch. The check below still guards front(), because an empty
        // list is the right result for rewards the player is paid directly.
        ASSERT_EQ(handed.size(), k.paid == Paid::ByTheMode ? 1u : 0u);
        if (!handed.empty()) {
          EXPECT_EQ(handed.front().Kind, Kind(k.kind));
        }
        EXPECT_EQ(Prefs().GetInt(c.count_key, 0), 1) << "the claim counts on its channel, paid or not";
      }
    }
  }
  heard.Disconnect();
}

}  // namespace
}  // namespace orv::test
