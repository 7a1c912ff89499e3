// The gates event's screens over its system: the lobby's start button with tokens and without
// (a free token for a rewarded ad), the entry button's badge for a full stock of tokens, and the
// shop's cards: the built-in bundles and packs, buying open only
// with a current run the player joined, a bundle owned this week shown active and not for sale,
// and the multiplier written with at most two decimals.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/prefs.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/theme.h"
#include "game/events/framework/scripted_event_server.h"
#include "game/events/gates/screens/gates_lobby_ui.h"
#include "game/events/gates/screens/gates_screens.h"
#include "game/events/gates/screens/gates_shop_popup.h"
#include "game/localization/localization.h"
#include "game/state/save_scheduler.h"

namespace orv::gates {
namespace {

constexpr std::int64_t kTuesday = 1800316800;  // a window's start

class GatesScreensTest : public ::testing::Test {
 protected:
  GatesScreensTest() : server(events::EventModeId::Gates) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    config.Retired = false;
  }
  ~GatesScreensTest() override {
    gates.reset();
    state.reset();
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
  }
  void Make() {
    std::string error;
    schedule = *events::ParseEventsConfig("{}", &error);
    state = std::make_unique<events::GatesEventState>();
    events::GatesEventSystem::Sources s;
    s.functions = &server.functions();
    s.clock = {[] { return kTuesday + 3600; }, [] { return 10.0; }};
    s.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); }, [] { return std::string("DE"); }};
    s.planets_completed = [] { return 100; };
    s.ignore_unlock = [] { return false; };
    s.award_gems = [](std::int64_t, const std::string&) {};
    s.track = [](const std::string&, const std::string&, const std::vector<AnalyticsValue>&) {};
    gates = std::make_unique<events::GatesEventSystem>(schedule, config, *state, std::move(s));
    server.SetBucket(gates->Window(), {.members = 4, .own_rank = 0});
  }
  void Join() {
    bool joined = false;
    gates->Join([&](const events::BoardReply& r) { joined = r.answer.success; });
    ASSERT_TRUE(joined);
    gates->EnsureRun();
  }

  GatesEventConfig config;
  events::EventsConfig schedule;
  events::ScriptedEventServer server;
  std::unique_ptr<events::GatesEventState> state;
  std::unique_ptr<events::GatesEventSystem> gates;
};

TEST_F(GatesScreensTest, TheBuiltInCardsAreForSaleOnlyInAJoinedRun) {
  Make();
  const std::string gem = ui::kit::SpriteTag(kIconGem);
  struct Case {
    const char* product;
    std::string detail;
  };
  const Case cases[] = {
      {"brasko.gatesoffer", "x1.5   20 tokens   " + gem + "100"},
      {"brasko.deluxegatesoffer", "x2   100 tokens   " + gem + "700"},
      {"brasko.gatestokens1", "8 tokens"},
      {"brasko.gatestokens2", "50 tokens"},
      {"brasko.gatestokens3", "100 tokens"},
  };
  GatesShopView v = GatesShopViewOf(*gates);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].product);
    EXPECT_EQ(v.cards[i].product, cases[i].product);
    EXPECT_EQ(v.cards[i].detail, cases[i].detail);
    EXPECT_FALSE(v.cards[i].name.empty());
    EXPECT_FALSE(v.cards[i].buyable) << "not joined";
  }
  Join();
  v = GatesShopViewOf(*gates);
  for (const GatesShopCard& c : v.cards) EXPECT_TRUE(c.buyable) << c.product;
}

TEST_F(GatesScreensTest, ABundleOwnedThisWeekIsActiveAndNotForSale) {
  Make();
  Join();
  gates->economy().GrantToRun(events::GatesEconomy::kCheapBundle);
  const GatesShopView v = GatesShopViewOf(*gates);
  EXPECT_TRUE(v.cards[0].owned);
  EXPECT_FALSE(v.cards[0].buyable);
  EXPECT_FALSE(v.cards[1].owned);
  EXPECT_TRUE(v.cards[1].buyable);
}

TEST_F(GatesScreensTest, ABundleWithoutGemsShowsNoGemCount) {
  config.DeluxeBundle.Gems = 0;
  Make();
  EXPECT_EQ(GatesShopViewOf(*gates).cards[1].detail, "x2   100 tokens");
}

TEST_F(GatesScreensTest, TheBoardWritesTheLevelCleared) {
  Make();
  const events::EventScreens screens = GatesScreensOf(*gates);
  ASSERT_TRUE(screens.format_score);
  struct Case {
    events::EventScore score;
    const char* text;
  };
  for (const Case& c : {Case{events::EventScore::None(), "-"}, Case{events::EventScore::FromValue(0), "-"},
                        Case{events::EventScore::FromValue(1), "Level 1"}, Case{events::EventScore::FromValue(14), "Level 14"}})
    EXPECT_EQ(screens.format_score(c.score), c.text);
}

TEST_F(GatesScreensTest, TheButtonsBadgeLightsForAFullStockOfTokensInAJoinedRun) {
  Make();
  const events::EventScreens screens = GatesScreensOf(*gates);
  ASSERT_TRUE(screens.badge);
  EXPECT_FALSE(screens.badge()) << "not joined";
  Join();
  EXPECT_TRUE(screens.badge());
  ASSERT_TRUE(gates->economy().TrySpendToken());
  EXPECT_FALSE(screens.badge()) << "one token short";
}

TEST_F(GatesScreensTest, WithoutATokenTheStartButtonOffersOneForAnAd) {
  config.DailyAdLimit = 2;
  config.AdTokens = 3;
  Make();
  Join();
  EXPECT_FALSE(GatesLobbyViewOf(*gates).offers_ad);
  while (gates->Tokens() > 0) ASSERT_TRUE(gates->economy().TrySpendToken());
  struct Case {
    const char* what;
    GatesAdState ad;
    bool can_start;
  };
  const Case cases[] = {
      {"an ad loaded", {.loaded = true}, true},
      {"no ad loaded", {}, false},
      {"a no-ads owner needs none", {.no_ads = true}, true},
      {"an ad showing", {.loaded = true, .pending = true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GatesLobbyView v = GatesLobbyViewOf(*gates, c.ad);
    EXPECT_TRUE(v.offers_ad);
    EXPECT_EQ(v.can_start, c.can_start);
    EXPECT_EQ(v.free, !c.ad.pending);
    EXPECT_NE(v.start.find("2/2"), std::string::npos) << v.start;
  }
  // A no-ads owner takes the ad's tokens at once, as long as ads are left today.
  EXPECT_TRUE(GatesTakeFreeTokenWithoutAd(*gates));
  EXPECT_EQ(gates->Tokens(), 3);
  EXPECT_TRUE(GatesTakeFreeTokenWithoutAd(*gates));
  EXPECT_FALSE(GatesTakeFreeTokenWithoutAd(*gates)) << "none left today";
  EXPECT_EQ(gates->Tokens(), 6);
  while (gates->Tokens() > 0) ASSERT_TRUE(gates->economy().TrySpendToken());
  const GatesLobbyView none_left = GatesLobbyViewOf(*gates, {.loaded = true});
  EXPECT_FALSE(none_left.can_start);
  EXPECT_NE(none_left.start.find("0/2"), std::string::npos) << none_left.start;
}

TEST(GatesShopText, TheMultiplierHasAtMostTwoDecimals) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : {Case{1.5, "x1.5"}, Case{2, "x2"}, Case{1.25, "x1.25"}, Case{1.256, "x1.26"}, Case{3.1, "x3.1"},
                        Case{2.999, "x3"}})
    EXPECT_EQ(GatesMultiplierText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace orv::gates
