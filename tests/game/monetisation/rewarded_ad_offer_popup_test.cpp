// The pickup's claim popup on the engine's objects, headless: the reward paid once after the ad
// (at once for a no-ads owner), the day's claim counted, a spent day disabling the button with its
// countdown, and an ad that gives up leaving the popup open and unpaid.
#include <gtest/gtest.h>

#include "popup_fixture.h"
#include "game/monetisation/views/rewarded_ad_offer_popup.h"

namespace orv::test {
namespace {

using monetisation::OfferChannel;
using monetisation::OfferReward;
using monetisation::OfferRewardKind;
using monetisation::RewardedAdOfferPopup;
using monetisation::RewardedOfferState;

class ClaimPopupTest : public PopupStateTest {
 protected:
  RewardedAdOfferPopup* Open(OfferRewardKind kind, std::int64_t gems, double credits = 0) {
    OfferReward r;
    r.Kind = kind;
    r.Gems = gems;
    r.Credits = BigDouble(credits);
    RewardedAdOfferPopup::Show(r, {});
    Frames(3);
    return dynamic_cast<RewardedAdOfferPopup*>(popups->ActivePopup());
  }
};

TEST_F(ClaimPopupTest, TheAdPaysOnceAndCountsTheClaim) {
  struct Case {
    const char* name;
    bool no_ads;
  };
  for (const Case& c : {Case{"after the ad", false}, Case{"a no-ads owner at once", true}}) {
    SCOPED_TRACE(c.name);
    if (c.no_ads) PlayerData::GrantNoAds();
    const std::int64_t gems = PlayerData::Gems();
    const std::int32_t count = RewardedOfferState::GetDailyCount(OfferChannel::Main);
    RewardedAdOfferPopup* popup = Open(OfferRewardKind::Gems, 9);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->AdButtonText->text().find("<sprite") == std::string::npos, c.no_ads) << "the ad glyph";
    popup->OnAdButton();
    popup->OnAdButton();
    Frames(3);
    EXPECT_EQ(PlayerData::Gems(), gems + 9);
    EXPECT_EQ(RewardedOfferState::GetDailyCount(OfferChannel::Main), count + 1);
    EXPECT_FALSE(popups->IsPopupActive());
  }
}

TEST_F(ClaimPopupTest, CreditsPaidByTheClaimAreNotIncome) {
  monetisation::IncomeWindow window;
  Connection c = PlayerData::CreditsAwarded.Connect([&window](BigDouble a) { window.Record(1, a); });
  RewardedAdOfferPopup* popup = Open(OfferRewardKind::Credits, 0, 500);
  ASSERT_NE(popup, nullptr);
  popup->OnAdButton();
  Frames(3);
  EXPECT_EQ(PlayerData::Wallet(), BigDouble(500));
  EXPECT_EQ(window.Size(), 0u);
  c.Disconnect();
}

TEST_F(ClaimPopupTest, AnAdThatGivesUpLeavesThePopupOpenAndUnpaid) {
  ads::RewardedAds::StandIn()->reward = false;
  RewardedAdOfferPopup* popup = Open(OfferRewardKind::Gems, 9);
  ASSERT_NE(popup, nullptr);
  popup->OnAdButton();
  Frames(3);
  EXPECT_FALSE(popup->granted());
  EXPECT_TRUE(popups->IsPopupActive());
  EXPECT_EQ(RewardedOfferState::GetDailyCount(OfferChannel::Main), 0);
  EXPECT_TRUE(popup->CloseButton->interactable()) << "unlocked again";
}

TEST_F(ClaimPopupTest, ASpentDayDisablesTheButtonWithTheCountdown) {
  for (int i = 0; i < 50; ++i) RewardedOfferState::IncrementDailyCount(OfferChannel::Main);
  RewardedAdOfferPopup* popup = Open(OfferRewardKind::Gems, 9);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->limit_reached());
  EXPECT_FALSE(popup->AdButton->interactable());
  const std::int64_t gems = PlayerData::Gems();
  popup->OnAdButton();
  EXPECT_EQ(PlayerData::Gems(), gems);
  // The next UTC day frees the claims while the popup is open.
  SetNowMs(kNowMs + 12 * 3600 * 1000LL + 1000);
  Frames(2);
  EXPECT_FALSE(popup->limit_reached());
  EXPECT_TRUE(popup->AdButton->interactable());
}

}  // namespace
}  // namespace orv::test
