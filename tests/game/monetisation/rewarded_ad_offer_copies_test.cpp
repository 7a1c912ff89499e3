// The rewarded-ad pickup's copies on the engine's objects, headless: the solar event's copy takes
// its settings through the same seam as the main game's (its channel and daily count, playable only
// in the solar mode inside the event economy in the ad-ROAS mode, the main run's income, cleared
// by a prestige), and the main copy keeps to the main run.
#include <gtest/gtest.h>

#include "popup_fixture.h"
#include "engine/core/time.h"
#include "game/analytics/acquisition_info.h"
#include "game/events/solar/solar_ads.h"
#include "game/monetisation/ads_settings.h"
#include "game/monetisation/boost_ads.h"
#include "game/monetisation/views/rewarded_ad_offer_ui.h"
#include "game/progression/prestige_system.h"
#include "game/hud/gameplay_ui.h"

namespace orv::test {
namespace {

using events::EventModeId;
using monetisation::AdRoasMode;
using monetisation::OfferChannel;
using monetisation::RewardedAdOfferUI;
using monetisation::RewardedOfferState;

class PickupCopiesTest : public PopupStateTest {
 protected:
  void TearDown() override {
    gameui::GameplayUI::ActiveMode.reset();
    if (PlayerData::InEventEconomy()) PlayerData::ExitEventEconomy();
    AdRoasMode::Acquisition = nullptr;
    monetisation::AdsSettings::ResetToDefaults();
    AdRoasMode::Reset();
    PopupStateTest::TearDown();
  }
  RewardedAdOfferUI* Build(RewardedAdOfferUI::Copy copy) {
    RewardedAdOfferUI* ui = RewardedAdOfferUI::BuildOnHud(ui::CreateUiObject("Hud"));
    ui->InitCopy(Time::realtimeSinceStartup(), std::move(copy));
    return ui;
  }
  static void SetAdRoas(bool on) {
    static AcquisitionInfo info;
    info.Network = "Unity";
    info.Campaign = "US_Adroas_2024";
    monetisation::AdsSettings::AdRoasNewAdsEnabled = on;
    AdRoasMode::Acquisition = [] { return &info; };
    AdRoasMode::Reset();
    ASSERT_EQ(AdRoasMode::IsActive(), on);
  }
  static void SetEventEconomy(bool on) {
    if (on && !PlayerData::InEventEconomy()) PlayerData::EnterEventEconomy(std::make_shared<WeaponEconomy>(), 0, 0, {});
    if (!on && PlayerData::InEventEconomy()) PlayerData::ExitEventEconomy();
  }
  // Whether the copy arms once its initial delay has passed.
  static bool ArmsAfterTheDelay(RewardedAdOfferUI& ui) {
    monetisation::RewardedAdPickup* p = ui.Pickup();
    p->Frame(Time::realtimeSinceStartup() + p->Config().InitialDelay + 1, 1.0f / 60);
    return p->armed();
  }
};

TEST_F(PickupCopiesTest, TheSolarCopyPlaysOnlyInTheSolarModeInsideTheEconomyInTheAdRoasMode) {
  struct Case {
    const char* name;
    std::optional<EventModeId> mode;
    bool economy, ad_roas, arms;
  };
  const Case cases[] = {
      {"all three", EventModeId::Solar, true, true, true},
      {"the main run's HUD", std::nullopt, true, true, false},
      {"another mode's HUD", EventModeId::Asteroid, true, true, false},
      {"outside the event economy", EventModeId::Solar, false, true, false},
      {"outside the ad-ROAS mode", EventModeId::Solar, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gameui::GameplayUI::ActiveMode = c.mode;
    SetEventEconomy(c.economy);
    SetAdRoas(c.ad_roas);
    RewardedAdOfferUI* solar = Build(RewardedAdOfferUI::MainRunModeCopy(events::solar::kOfferChannel));
    EXPECT_EQ(RewardedAdOfferUI::MainRunModeCopyPlayable(events::solar::kOfferChannel), c.arms);
    EXPECT_FALSE(solar->Pickup()->armed()) << "an event's copy waits its initial delay";
    EXPECT_EQ(ArmsAfterTheDelay(*solar), c.arms);
    RewardedAdOfferUI* main = Build(RewardedAdOfferUI::MainCopy());
    EXPECT_EQ(ArmsAfterTheDelay(*main), !c.mode) << "the main copy plays only on the main run";
    Destroy(solar->gameObject());
    Destroy(main->gameObject());
    Frames(1);
  }
}

TEST_F(PickupCopiesTest, TheSolarCopyCountsItsOwnChannelAndPricesByTheMainRunsIncome) {
  gameui::GameplayUI::ActiveMode = EventModeId::Solar;
  SetEventEconomy(true);
  SetAdRoas(true);
  RewardedAdOfferUI* solar = Build(RewardedAdOfferUI::MainRunModeCopy(events::solar::kOfferChannel));
  monetisation::RewardedAdPickup* p = solar->Pickup();
  // The main channel's day spent leaves the solar copy its own claims.
  for (std::int32_t i = 0; i < p->Config().DailyLimit; ++i) RewardedOfferState::IncrementDailyCount(OfferChannel::Main);
  EXPECT_TRUE(ArmsAfterTheDelay(*solar));
  EXPECT_EQ(p->ResolveReward(Time::realtimeSinceStartup(), true).Channel(), events::solar::kOfferChannel);
  // Credits paid inside the event are the copy's income until a prestige starts it over.
  PlayerData::Award(BigDouble(1000));
  const double now = Time::realtimeSinceStartup();
  EXPECT_GT(p->Income().SumLast(now, 60), BigDouble(0));
  PrestigeSystem::PrestigePerformed.Emit();
  EXPECT_EQ(p->Income().SumLast(now, 60), BigDouble(0));
}

// A prestige starts the main copy's income over with the window it had: what is paid after it
// counts alone and still drops out after the configured seconds.
TEST_F(PickupCopiesTest, APrestigeStartsTheIncomeOverWithTheSameWindow) {
  RewardedAdOfferUI* main = Build(RewardedAdOfferUI::MainCopy());
  monetisation::RewardedAdPickup* p = main->Pickup();
  const float window = p->Config().CreditRewardWindowSeconds;
  ASSERT_LT(window, monetisation::IncomeWindow{}.RetentionSeconds) << "a window the default would not keep";
  const double now = Time::realtimeSinceStartup();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    p->Income().Record(now, BigDouble(100));
    PrestigeSystem::PrestigePerformed.Emit();
    EXPECT_EQ(p->Income().Size(), 0u);
    p->Income().Record(now, BigDouble(7));
    EXPECT_EQ(p->Income().SumLast(now, 60), BigDouble(7));
    // Recorded past the window: the earlier payment drops out.
    p->Income().Record(now + window + 1, BigDouble(5));
    EXPECT_EQ(p->Income().SumLast(now + window + 1, 60), BigDouble(5));
    Frames(40);  // the cleared entries are freed meanwhile; the live window is not touched
    EXPECT_EQ(p->Income().SumLast(now + window + 1, 60), BigDouble(5));
    PrestigeSystem::PrestigePerformed.Emit();
  }
}

}  // namespace
}  // namespace orv::test
