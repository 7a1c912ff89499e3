// The ad ladder's confirmation popup, headless: a watched ad pays the rung it showed (read before
// the watch counts) once the popup has closed and counts one watch; closing pays nothing; a no-ads
// owner is paid at once; an ad that gives up leaves it open and unlocked.
#include <gtest/gtest.h>

#include <vector>

#include "popup_fixture.h"
#include "game/monetisation/views/ad_info_popup.h"

namespace orv::test {
namespace {

using monetisation::AdInfoPopup;
using monetisation::AdMultiplierLadder;

class AdInfoPopupTest : public PopupStateTest {
 protected:
  AdInfoPopup* Open(AdLadderKind kind = AdLadderKind::CreditBoost) {
    AdInfoPopup::Show(kind, [this](float m) {
      earned.push_back(m);
      open_when_paid = popups->IsPopupActive();
    }, 2, 5);
    Frames(3);
    return dynamic_cast<AdInfoPopup*>(popups->ActivePopup());
  }
  std::vector<float> earned;
  bool open_when_paid = true;
};

TEST_F(AdInfoPopupTest, AWatchPaysTheShownRungOnceAfterClosing) {
  for (int i = 0; i < 11; ++i) AdMultiplierLadder::CreditBoost.RegisterWatch();
  AdInfoPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->MultiplierText->text(), "x3.1");
  popup->OnMainButton();
  popup->OnMainButton();
  Frames(3);
  ASSERT_EQ(earned.size(), 1u);
  EXPECT_FLOAT_EQ(earned[0], 3.1f) << "the rung before the watch counts";
  EXPECT_FALSE(open_when_paid) << "paid once the popup is gone";
  EXPECT_EQ(AdMultiplierLadder::CreditBoost.Watches(), 12);
}

TEST_F(AdInfoPopupTest, ClosingPaysNothingAndANoAdsOwnerIsPaidAtOnce) {
  AdInfoPopup* popup = Open(AdLadderKind::Prestige);
  ASSERT_NE(popup, nullptr);
  popup->OnCloseButton();
  Frames(3);
  EXPECT_TRUE(earned.empty());
  EXPECT_EQ(AdMultiplierLadder::Prestige.Watches(), 0);

  PlayerData::GrantNoAds();
  ads::RewardedAds::StandIn()->loaded = false;  // no ad needed
  popup = Open(AdLadderKind::Prestige);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->MainButton->interactable());
  popup->OnMainButton();
  Frames(3);
  ASSERT_EQ(earned.size(), 1u);
  EXPECT_FLOAT_EQ(earned[0], 2.0f);
  EXPECT_EQ(AdMultiplierLadder::Prestige.Watches(), 1) << "the watch counts for a no-ads owner too";
}

TEST_F(AdInfoPopupTest, AnAdThatGivesUpLeavesItOpenAndUnlocked) {
  ads::RewardedAds::StandIn()->reward = false;
  AdInfoPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  popup->OnMainButton();
  Frames(3);
  EXPECT_TRUE(earned.empty());
  EXPECT_TRUE(popups->IsPopupActive());
  EXPECT_FALSE(popup->locked());
  EXPECT_EQ(AdMultiplierLadder::CreditBoost.Watches(), 0);
}

}  // namespace
}  // namespace orv::test
