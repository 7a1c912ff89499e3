// The ads layer as the app runs it, headless: the host on a root object steps the house-ad network
// and the controller with the engine's real time, a screen's rewarded-ad flow shows the full-screen
// ad, its close button waits out the countdown, and the tap that closes it pays the reward once.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/platform/prefs.h"
#include "game/localization/localization.h"
#include "game/monetisation/no_ads_pricing.h"
#include "game/monetisation/views/ads_host.h"
#include "game/state/player_data.h"
#include "services/ads/rewarded_ads.h"
#include "tests/support/ui_scene.h"

namespace orv::test {
namespace {

using monetisation::AdsHost;

class AdsHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::ResetHeadlessUiScene(720, 1280);
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    monetisation::AdsSettings::ResetToDefaults();
    Loc::SetLanguage("en");
    ads::HouseAdNetwork& net = AdsHost::Network();
    net.init_seconds = 0;
    net.default_script.load_seconds = 0.5;
    net.rewarded_countdown = 5;
    net.closable_early = false;
  }
  void TearDown() override {
    Engine::Reset();
    ads::RewardedAds::Install(nullptr);
    monetisation::AdsSettings::Changed.Clear();
  }
  static void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) Engine::Tick(0.1);
  }
};

TEST_F(AdsHostTest, AFlowShowsTheFullScreenAdWhoseCloseAfterTheCountdownPaysOnce) {
  GameObject* root = GameObject::Create("Root");
  AdsHost* host = root->AddComponent<AdsHost>();
  host->Init();
  EXPECT_EQ(ads::RewardedAds::StandIn(), nullptr) << "the controller is the service";
  EXPECT_FALSE(ads::RewardedAds::IsRewardedVideoLoaded());
  Run(3.2);  // the network starts 2 s in, then the primary slot loads
  ASSERT_TRUE(ads::RewardedAds::IsRewardedVideoLoaded());

  ads::RewardedAdFlow flow(ads::RewardedType::OfflineEarning);
  int rewarded = 0, gave_up = 0;
  ASSERT_TRUE(flow.TryStart([&] { ++rewarded; }, [&] { ++gave_up; }));
  Run(0.1);
  monetisation::HouseAdView* view = host->View();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->Root && view->Root->activeSelf());
  EXPECT_FALSE(view->CloseButton->interactable()) << "the countdown runs first";
  EXPECT_EQ(view->CloseCaption->text(), "5");
  view->CloseButton->Press();
  Run(5.1);
  EXPECT_TRUE(view->CloseButton->interactable());
  EXPECT_EQ(rewarded, 1) << "the reward comes at the countdown's end";
  view->CloseButton->Press();
  Run(3);
  EXPECT_FALSE(view->Root->activeSelf());
  EXPECT_EQ(rewarded, 1);
  EXPECT_EQ(gave_up, 0);
  EXPECT_FALSE(flow.Pending());

  Destroy(root);
  Run(0.1);
  EXPECT_NE(ads::RewardedAds::StandIn(), nullptr) << "the stand-in returns when the host goes";
}

// The host's controller feeds no-ads pricing: the first primary rewarded load bands the player at
// the network's revenue per impression x 1000 (the house network fills at $0.01: eCPM 10, Low).
TEST_F(AdsHostTest, ThePrimaryRewardedLoadBandsTheNoAdsPrice) {
  NoAdsPricing::ResetForTests();
  NoAdsPricing::Configure(true, std::nullopt, std::nullopt, true, std::nullopt, "");
  ASSERT_EQ(PlayerData::NoAdsEcpmBand(), NoAdsEcpmBand::Unknown);
  GameObject* root = GameObject::Create("Root");
  AdsHost* host = root->AddComponent<AdsHost>();
  host->Init();
  Run(3.2);
  ASSERT_TRUE(ads::RewardedAds::IsRewardedVideoLoaded());
  EXPECT_EQ(PlayerData::NoAdsEcpmBand(), NoAdsEcpmBand::Low);
  EXPECT_EQ(NoAdsPricing::ProductId(), NoAdsPricing::kLowProduct);
  Destroy(root);
  Run(0.1);
  NoAdsPricing::ResetForTests();
}

// The creative's looks are large textures: none is made while no ad shows, each is there at the
// first show.
TEST_F(AdsHostTest, TheCreativesLooksAreMadeAtTheFirstShow) {
  GameObject* root = GameObject::Create("Root");
  AdsHost* host = root->AddComponent<AdsHost>();
  host->Init();
  monetisation::HouseAdView* view = host->View();
  ASSERT_NE(view, nullptr);
  const Ref<ui::Image> looks[] = {view->GlowImage, view->RingImage, view->PlanetImage, view->LightImage};
  Run(3.2);
  for (const auto& look : looks) {
    ASSERT_TRUE(look);
    EXPECT_EQ(look->sprite(), nullptr) << look->gameObject()->name() << " made with no ad shown";
  }
  ads::RewardedAdFlow flow(ads::RewardedType::OfflineEarning);
  ASSERT_TRUE(flow.TryStart([] {}, [] {}));
  Run(0.1);
  ASSERT_TRUE(view->Root->activeSelf());
  for (const auto& look : looks) {
    ASSERT_NE(look->sprite(), nullptr) << look->gameObject()->name();
    ASSERT_NE(look->sprite()->GetTexture(), nullptr);
    EXPECT_EQ(look->sprite()->GetTexture()->Width(), 256) << look->gameObject()->name();
  }
  // The ad is closed as a player closes it, so no show is left open for the tests after this one.
  Run(5.1);
  view->CloseButton->Press();
  Run(3);
  ASSERT_FALSE(view->Root->activeSelf());
  EXPECT_FALSE(flow.Pending());
  Destroy(root);
  Run(0.1);
}

}  // namespace
}  // namespace orv::test
