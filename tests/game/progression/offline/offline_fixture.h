#pragma once
// The offline earnings over a fresh save with the popup factory up: a fixed income, the
// onboarding stage that unlocks the feature, no pending grant and the stand-in ad service.
#include "game/progression/offline/offline_earnings_controller.h"
#include "game/progression/offline/offline_earnings_popup.h"
#include "game/progression/offline_earnings.h"
#include "services/ads/rewarded_ads.h"
#include "tests/game/run/screens_fixture.h"

namespace orv::test {

class OfflineTest : public ScreensTest {
 protected:
  static constexpr std::int64_t kNow = kNowMs / 1000;

  void SetUp() override {
    ScreensTest::SetUp();
    OfflineEarnings::ResetToDefaults();
    OfflineEarnings::Installed = {};
    OfflineEarnings::Installed.income_per_second = [] { return BigDouble(10.0); };
    OfflineEarnings::DropCache();
    Prefs().DeleteKey(OfflineEarnings::kPendingKey);
    progression::OfflineEarningsController::Installed = {};
    ads::RewardedAds::Install(nullptr);
    PlayerData::SetOnboardingStage(2);
    *popups->Field("OfflineEarningsPopup") = progression::OfflineEarningsPopup::MakeTemplate();
  }
  void TearDown() override {
    progression::OfflineEarningsController::Installed = {};
    OfflineEarnings::Installed = {};
    OfflineEarnings::DropCache();
    ads::RewardedAds::Install(nullptr);
    ScreensTest::TearDown();
  }

  // A grant for `away` seconds, computed now and left pending.
  OfflineGrant PendingFor(std::int64_t away) {
    PlayerData::DebugSetOfflineLastSeen(kNow - away);
    OfflineGrant g;
    EXPECT_TRUE(OfflineEarnings::TryResolve(kNow, g));
    return g;
  }
  progression::OfflineEarningsPopup* OpenPopup() {
    const auto& pending = OfflineEarnings::Pending();
    progression::OfflineEarningsPopup::Show(pending ? *pending : OfflineGrant{});
    return Open<progression::OfflineEarningsPopup>();
  }
  static ads::StandInRewardedAds& Ads() { return *ads::RewardedAds::StandIn(); }
};

}  // namespace orv::test
