// The asteroid HUD's plain parts: what is read when (wallets, rank on board data, the upgrades
// badge), the bottom bar's places in and out of the ad-ROAS mode, the ad boost button's state and
// taps, the tone rock is drawn in, the event gem's own glyph and the strip rows' stars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "game/events/asteroid/asteroid_ads.h"
#include "engine/render/icon_sheet.h"
#include "game/events/asteroid/scene/asteroid_boost_ad_button_ui.h"
#include "game/events/asteroid/scene/asteroid_hud_cadence.h"
#include "game/events/asteroid/scene/asteroid_hud_model.h"
#include "game/events/asteroid/scene/asteroid_look.h"
#include "game/events/asteroid/scene/asteroid_strip_model.h"
#include "game/events/asteroid/scene/asteroid_tab_bar_layout.h"
#include "game/localization/localization.h"
#include "game/state/balance.h"
#include "engine/platform/random.h"
#include "game/events/asteroid/scene/asteroid_hud_ui.h"
#include "game/events/asteroid/scene/asteroid_rewarded_ad_offer_ui.h"
#include "game/events/asteroid/scene/asteroid_run_demo.h"
#include "game/events/asteroid/scene/asteroid_scene_view.h"
#include "game/analytics/acquisition_info.h"
#include "game/monetisation/ads_settings.h"
#include "game/monetisation/boost_ads.h"
#include "game/events/asteroid/screens/asteroid_screen_models.h"
#include "tests/game/events/asteroid/asteroid_test_fixture.h"
#include "tests/game/run/driver_fixture.h"
#include "tests/support/ui_scene.h"

namespace orv::events {
namespace {

TEST(AsteroidHudCadence, WalletsTenTimesASecondRankEveryTwoSecondsOrOnBoardDataBadgeTwiceASecond) {
  AsteroidHudCadence c;
  int wallet = 0, rank = 0, badge = 0;
  // Two seconds of 60 frames a second, starting enabled: everything is due on the first frame.
  for (int f = 0; f < 120; ++f) {
    const auto d = c.Frame(100.0 + f / 60.0);
    wallet += d.wallet;
    rank += d.rank;
    badge += d.badge;
  }
  EXPECT_EQ(wallet, 20);
  EXPECT_EQ(rank, 1);
  EXPECT_EQ(badge, 4);

  // Board data makes the rank due at the next frame only.
  c.BoardArrived();
  EXPECT_TRUE(c.Frame(102.01).rank);
  EXPECT_FALSE(c.Frame(102.02).rank);
  // Held or released gems redraw the wallets at once; enabling makes everything due.
  c.WalletNow();
  EXPECT_TRUE(c.Frame(102.03).wallet);
  c.Reset();
  const auto d = c.Frame(102.04);
  EXPECT_TRUE(d.wallet && d.rank && d.badge);
}

TEST(AsteroidHudCadence, TheModelKeepsItsWalletsAndRankBetweenReads) {
  AsteroidHudModel m;
  AsteroidHudModel::Inputs in;
  in.gems = 10;
  in.rank = 7;
  m.Update(in);
  EXPECT_EQ(m.gems.value, 10);
  const std::string ranked = m.rank.value;
  // Not due: whatever the inputs say, nothing of them is shown or marked changed.
  in.gems = 99;
  in.rank = 0;
  m.Update(in, {});
  EXPECT_FALSE(m.gems.changed || m.rank.changed || m.acr.changed);
  EXPECT_EQ(m.gems.value, 10);
  EXPECT_EQ(m.rank.value, ranked);
  m.Update(in, {.wallet = true, .rank = true});
  EXPECT_EQ(m.gems.value, 99);
  EXPECT_EQ(m.rank.value, Loc::Get("Events.Asteroid.RankLabel", "-")) << "no rank shows a dash";
  // A panel enabled again reads the wallets whatever the cadence.
  in.gems = 5;
  m.Invalidate();
  m.Update(in, {});
  EXPECT_EQ(m.gems.value, 5);
}

TEST(AsteroidTabBarLayout, TheModeShowsTheBoostMirrorsTheShopAndCentresTheUpgrades) {
  const AsteroidTabBarLayout::Authored a{.exit_x = -250, .shop_x = 250, .upgrades_x = 0, .boost_x = 0,
                                          .shop_width = 180, .boost_width = 120};
  const auto off = AsteroidTabBarLayout::For(a, false);
  EXPECT_FALSE(off.boost_shown);
  EXPECT_FLOAT_EQ(off.shop_x, 250);
  EXPECT_FLOAT_EQ(off.upgrades_x, 0);
  // The rule as written for a centred boost button: ((-e - shop / 2) + boost / 2) / 2.
  const auto on = AsteroidTabBarLayout::For(a, true);
  EXPECT_TRUE(on.boost_shown);
  EXPECT_FLOAT_EQ(on.shop_x, 250);
  EXPECT_FLOAT_EQ(on.upgrades_x, ((250 - 90) + 60) / 2.0f);
  // An exit on the right mirrors the shop to the left; a boost authored off centre measures its
  // right edge from where it is.
  AsteroidTabBarLayout::Authored b = a;
  b.exit_x = 200;
  b.boost_x = -100;
  const auto mirrored = AsteroidTabBarLayout::For(b, true);
  EXPECT_FLOAT_EQ(mirrored.shop_x, -200);
  EXPECT_FLOAT_EQ(mirrored.upgrades_x, ((-200 - 90) + (-100 + 60)) / 2.0f);
}

TEST(AsteroidBoostAdButton, FillsAgainstTheCapAndOpensOnlyInTheModeBelowTheCap) {
  struct Case {
    float remaining;
    bool interactable, counting;
    float fill;
  };
  for (const Case& c : {Case{0, true, false, 0}, Case{300, true, true, 0.2f}, Case{1499.5f, true, true, 1499.5f / 1500},
                        Case{1500, false, true, 1}, Case{-4, true, false, 0}, Case{std::nanf(""), true, false, 0}}) {
    SCOPED_TRACE(c.remaining);
    const auto s = AsteroidBoostAdButtonUI::Evaluate(c.remaining, 1500);
    EXPECT_EQ(s.interactable, c.interactable);
    EXPECT_EQ(s.remaining, c.counting);
    EXPECT_FLOAT_EQ(s.fill, c.fill);
  }
  EXPECT_TRUE(AsteroidBoostAdButtonUI::TapOpens(0, 1500, true, false));
  EXPECT_FALSE(AsteroidBoostAdButtonUI::TapOpens(0, 1500, false, false)) << "the mode is off";
  EXPECT_FALSE(AsteroidBoostAdButtonUI::TapOpens(0, 1500, true, true)) << "a popup is open";
  EXPECT_FALSE(AsteroidBoostAdButtonUI::TapOpens(1500, 1500, true, false)) << "the boost is full";
  // A cap below one second still counts as one.
  EXPECT_FLOAT_EQ(AsteroidBoostAdButtonUI::Evaluate(0.5f, 0).fill, 0.5f);
}

TEST(AsteroidLook, RockIsLiftedOffTheBackdropKeepingItsHue) {
  const Color backdrop{0.02f, 0.02f, 0.06f, 1};
  auto contrast = [](float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); };
  for (const Color c : {Color{0.06f, 0.09f, 0.17f, 1}, Color{0.17f, 0.12f, 0.07f, 1}, Color{0, 0, 0, 1}, Color{0.02f, 0.2f, 0.02f, 1}}) {
    const Color t = AsteroidLook::RockTone(c);
    EXPECT_GE(AsteroidLook::Luminance(t), AsteroidLook::kRockLuminance - 1e-3f);
    EXPECT_GE(contrast(AsteroidLook::Luminance(t), AsteroidLook::Luminance(backdrop)), 3.0f);
    // The same hue: the channels keep their order.
    EXPECT_EQ(c.r <= c.g, t.r <= t.g);
    EXPECT_EQ(c.g <= c.b, t.g <= t.b);
  }
  // Light rock is drawn as authored.
  const Color light{0.6f, 0.55f, 0.5f, 1};
  EXPECT_EQ(AsteroidLook::RockTone(light), light);
}

class AsteroidHudParts : public AsteroidRunTest {};

TEST_F(AsteroidHudParts, TheEventGemHasItsOwnGlyphAndStripRowsCarryTheirStars) {
  // The gem readouts write the crystal glyph, not the credits coin or the main game's gem.
  EXPECT_EQ(config->GemSpriteIndex, kIconCrystal);
  EXPECT_EQ(run->gems.Format(12), "<sprite=" + std::to_string(kIconCrystal) + ">12");
  EXPECT_NE(kIconCrystal, kIconCredits);
  EXPECT_NE(kIconCrystal, kIconGem);
  // An authored index outside the icon set falls back to the crystal.
  AsteroidEventConfigData d;
  d.GemSpriteIndex = 999;
  const auto read = ReadAsteroidConfig(nlohmann::json(d).dump());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ((*read)->GemSpriteIndex, kIconCrystal);

  for (const std::int32_t level : {1, 25, 26, 60, 250}) {
    state->SetWeaponLevel(0, level, 0);
    const AsteroidStripRow r = AsteroidStripModel::Row(run->economy, config, 0);
    EXPECT_EQ(r.stars, Balance::MilestonesReached(level)) << level;
    EXPECT_FLOAT_EQ(r.star_progress01, Balance::MilestoneProgress01(level)) << level;
  }
}

class AsteroidHudOnScreen : public test::DriverTest {
 protected:
  void Build() {
    EngineRandom::InitState(4);
    event = AsteroidRunDemo::Make({});
    scene = GameObject::Create("AsteroidEvent")->AddComponent<AsteroidSceneView>();
    scene->Init(*event, Camera::Main(), {});
    hud = scene->gameObject()->AddComponent<AsteroidHudUI>();
    hud->Build(*event, scene->Session());
    Frames(2);
  }
  void TearDown() override {
    if (scene) Destroy(scene->gameObject());
    Frames(1);
    monetisation::AdRoasMode::Acquisition = nullptr;
    monetisation::AdsSettings::ResetToDefaults();
    monetisation::AdRoasMode::Reset();
    test::DriverTest::TearDown();
  }
  std::unique_ptr<AsteroidEvent> event;
  AsteroidSceneView* scene = nullptr;
  AsteroidHudUI* hud = nullptr;
};

TEST_F(AsteroidHudOnScreen, WalletsWaitForTheirCadenceAndTheBadgeFollowsWhatIsAffordable) {
  Build();
  hud->clock_override = 500;
  hud->Refresh();
  const std::int64_t shown = hud->Model().gems.value;
  // Gems paid between reads stay off the readout until the next read is due.
  event->run().gems.AwardDirect(1000000, "test");
  hud->clock_override = 500.05;
  hud->Refresh();
  EXPECT_EQ(hud->Model().gems.value, shown);
  hud->clock_override = 500.11;
  hud->Refresh();
  EXPECT_EQ(hud->Model().gems.value, shown + 1000000);
  // A million gems buy some fleet upgrade: the badge shows at its next check.
  hud->clock_override = 501;
  hud->Refresh();
  EXPECT_TRUE(hud->UpgradesBadgeShown());
  EXPECT_TRUE(AsteroidScreenModels::AnythingAffordable(event->run()));
}

// On every shape the session frames the field in what the HUD leaves open: no part of the HUD
// (panel, ship tabs, strip, bar, the minimap and the collector) reaches into that area. A strip row's cooldown gauge has a line of its own under
// the row's texts. The demo's clock sits inside a running window, so the panel counts down.
TEST_F(AsteroidHudOnScreen, TheFieldsAreaIsWhatTheHudLeavesOpenOnEveryShape) {
  for (const test_support::ScreenShape shape :
       {test_support::ScreenShape{720, 1280}, test_support::ScreenShape{720, 1560}, test_support::ScreenShape{1280, 720}}) {
    SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
    if (scene) Destroy(scene->gameObject());
    Frames(1);
    Input::SetScreenSize(shape.width, shape.height);
    Camera::Main()->SetAspect(static_cast<float>(shape.width) / static_cast<float>(shape.height));
    Build();
    const bool landscape = shape.width > shape.height;
    EXPECT_EQ(hud->Landscape(), landscape);
    const AsteroidSession* s = scene->Session();
    const Rect area{s->AreaLeft() * shape.width, s->BandBottom() * shape.height, s->AreaWidth() * shape.width,
                    s->Band() * shape.height};
    EXPECT_GT(area.width * area.height, 0.3f * shape.width * shape.height) << "the field keeps a good part of the screen";
    const std::vector<std::string> parts = {"AsteroidPanel",  "AsteroidShipTabs", "AsteroidWeaponStrip",
                                            "AsteroidTabBar", "AsteroidMinimap",  "CollectorButton"};
    for (const std::string& name : parts) {
      Transform* t = hud->transform()->Find("AsteroidHud/" + name);
      ASSERT_NE(t, nullptr) << name;
      Vec3 c[4];
      t->gameObject()->GetComponent<ui::RectTransform>()->GetWorldCorners(c);
      const bool apart = c[2].x <= area.x + 1 || c[0].x >= area.x + area.width - 1 || c[2].y <= area.y + 1 ||
                         c[0].y >= area.y + area.height - 1;
      EXPECT_TRUE(apart) << name << " reaches into the field's area";
    }
    // The first strip row: every text ends above the gauge's line.
    Transform* row = hud->transform()->Find("AsteroidHud/AsteroidWeaponStrip/WeaponRow");
    ASSERT_NE(row, nullptr);
    Transform* gauge = row->Find("Cooldown");
    ASSERT_NE(gauge, nullptr);
    Vec3 g[4];
    gauge->gameObject()->GetComponent<ui::RectTransform>()->GetWorldCorners(g);
    for (ui::Label* l : row->gameObject()->GetComponentsInChildren<ui::Label>()) {
      if (l->transform()->parent() != row) continue;  // the buttons' captions sit beside it
      Vec3 c[4];
      l->rectTransform()->GetWorldCorners(c);
      EXPECT_GE(c[0].y, g[1].y + 6) << "\"" << l->text() << "\" runs into the cooldown gauge";
    }
    EXPECT_TRUE(event->system().Window().IsActive);
    EXPECT_GT(hud->Model().timer.value.size(), 0u);
    EXPECT_EQ(hud->Model().timer.value.find(" 0 s"), std::string::npos) << hud->Model().timer.value;
  }
  // A window resized to another shape: the session frames for the camera's new aspect.
  Camera::Main()->SetAspect(1.5f);
  Frames(1);
  EXPECT_FLOAT_EQ(scene->Session()->Aspect(), 1.5f);
}

TEST_F(AsteroidHudOnScreen, TheBarShowsTheBoostButtonOnlyInTheAdRoasMode) {
  Build();
  ASSERT_NE(hud->BoostButton(), nullptr);
  EXPECT_FALSE(hud->BarLayout().boost_shown);
  EXPECT_FALSE(hud->BoostButton()->gameObject()->activeSelf());
  // The mode on: the button shows and the shop and upgrades move at once.
  monetisation::AdsSettings::AdRoasNewAdsEnabled = true;
  static AcquisitionInfo info;
  info.Network = "Unity";
  info.Campaign = "US_Adroas_2024";
  monetisation::AdRoasMode::Acquisition = [] { return &info; };
  monetisation::AdRoasMode::Reset();
  ASSERT_TRUE(monetisation::AdRoasMode::IsActive());
  monetisation::AdRoasMode::Changed.Emit();
  EXPECT_TRUE(hud->BarLayout().boost_shown);
  EXPECT_TRUE(hud->BoostButton()->gameObject()->activeSelf());
  EXPECT_NE(hud->BarLayout().upgrades_x, 0.0f);
}

TEST_F(AsteroidHudOnScreen, InTheAdRoasModeThePickupArmsAndSpawnsOnAFieldCellWithTheCrystal) {
  Build();
  monetisation::AdsSettings::AdRoasNewAdsEnabled = true;
  static AcquisitionInfo info;
  info.Network = "Unity";
  info.Campaign = "US_Adroas_2024";
  monetisation::AdRoasMode::Acquisition = [] { return &info; };
  monetisation::AdRoasMode::Reset();
  monetisation::RewardedAdPickup* p = hud->OfferPickup()->Pickup();
  ASSERT_NE(p, nullptr);
  // Past the initial delay (stepped on its own clock): armed, then the fleet's next break spawns it.
  p->Frame(Time::realtimeSinceStartup() + p->Config().InitialDelay + 1, 1.0f / 60);
  ASSERT_TRUE(p->armed());
  for (int i = 0; i < 600 && !p->active(); ++i) Frames(1);
  EXPECT_TRUE(p->active()) << "a broken cell of the field on screen spawns the pickup";
  // A tap rolls an asteroid reward and hides the pickup until the popups close.
  const auto reward = p->Tap(Time::realtimeSinceStartup(), true);
  ASSERT_TRUE(reward.has_value());
  EXPECT_EQ(reward->Channel(), asteroid::kOfferChannel);
  EXPECT_FALSE(p->active());
}

TEST_F(AsteroidHudOnScreen, ThePickupsClaimPaysEventGemsAndAcrOnlyInsideUncounted) {
  Build();
  ASSERT_NE(hud->OfferPickup(), nullptr);
  monetisation::RewardedAdPickup* p = hud->OfferPickup()->Pickup();
  ASSERT_NE(p, nullptr);
  AsteroidRun& run = event->run();
  const std::int64_t gems = run.gems.Balance();
  monetisation::OfferReward g;
  g.Kind = asteroid::kOfferGems;
  g.Gems = 17;
  AsteroidRewardedAdOfferUI::Pay(*event, g, false);
  EXPECT_EQ(run.gems.Balance(), gems + 17) << "gems are paid also outside";

  monetisation::OfferReward c;
  c.Kind = asteroid::kOfferCredits;
  c.Credits = BigDouble(5000);
  const BigDouble wallet = run.economy.Wallet();
  AsteroidRewardedAdOfferUI::Pay(*event, c, false);
  EXPECT_EQ(run.economy.Wallet(), wallet) << "no ACR once the player has left";
  const BigDouble income = p->Income().SumLast(Time::realtimeSinceStartup(), 60);
  AsteroidRewardedAdOfferUI::Pay(*event, c, true);
  EXPECT_EQ(run.economy.Wallet(), wallet + BigDouble(5000));
  EXPECT_EQ(p->Income().SumLast(Time::realtimeSinceStartup(), 60), income) << "the claim is not income";
  // Fleet income is: it prices the next credit reward.
  run.economy.AwardAcr(BigDouble(300));
  EXPECT_EQ(p->Income().SumLast(Time::realtimeSinceStartup(), 60), income + BigDouble(300));

  // Other channels are not the asteroid's to pay.
  monetisation::OfferReward main;
  main.Kind = monetisation::OfferRewardKind::Gems;
  main.Gems = 40;
  AsteroidRewardedAdOfferUI::Pay(*event, main, true);
  EXPECT_EQ(run.gems.Balance(), gems + 17);
  // Outside the ad-ROAS mode the asteroid copy never arms.
  for (int i = 0; i < 5; ++i) p->Frame(Time::realtimeSinceStartup() + 1000 * (i + 1), 1.0f / 60);
  EXPECT_FALSE(p->armed());
}

}  // namespace
}  // namespace orv::events
