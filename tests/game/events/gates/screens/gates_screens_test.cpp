// The gates event's screens over its system: the lobby's start button with tokens and without
// (a free token for a rewarded ad), the entry button's badge for a full stock of tokens, and the
// shop's cards: the built-in bundles and packs, buying open only
// with a current run the player joined, a bundle owned this week shown active and not for sale,
// and the multiplier written with at most two decimals; the ship upgrades' cards (level, effect,
// price, why a button is blocked, a buy, the cap) and the lobby bar's places.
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
#include "game/events/gates/screens/gates_upgrades_popup.h"
#include "game/localization/localization.h"
#include "game/state/save_scheduler.h"

namespace orv::gates {
namespace {

// Builds a gates system on a scripted server and in-memory preferences, then compares the plain
// view values the screens draw from with worked texts and flags. A fixture test may first change
// config, then calls Make to construct state and system, and Join when the case needs a current
// run. From there it moves tokens, gems or levels and asks for a new view, since an earlier one
// keeps its old values. The system's clocks stand still, so no window or day passes during a test.
// The last two tests need no fixture, as they feed in just a width or a number.
constexpr std::int64_t kTuesday = 1800316800;  // a window's start

class GatesScreensTest : public ::testing::Test {
 protected:
  // Preferences live in memory, and the save scheduler gets a runner hook that does nothing and a
  // clock stuck at 0. The language is fixed because the tests compare literal English texts.
  GatesScreensTest() : server(events::EventModeId::Gates) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    config.Retired = false;
  }
  // Members are destroyed after this body has run, so without the two resets the system and its
  // state would go away with the scheduler already detached. The system goes first because it was
  // constructed on the state.
  ~GatesScreensTest() override {
    gates.reset();
    state.reset();
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
  }
  // Separate from the constructor so that a test can adjust config first. The bucket is set last
  // because the window it belongs to comes from the finished system.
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
  // Relies on the scripted server answering before Join returns, as joined is read right after the
  // call. EnsureRun follows because buying needs a run and not just membership.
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

// Cards are compared by position, so their order is part of the expectation: the two bundles at 0
// and 1, then the three token packs.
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
  // The earlier view keeps its not-joined flags, so it has to be taken again after Join.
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
  // With the built-in 700 gems the text ends in the gem tag and the number; with 0 that part goes
  // together with the spaces before it.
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

TEST_F(GatesScreensTest, AJoinedPlayerStandsOnTheBoardByTheLevelsClearedAndTheEmptyLinesAreTheModes) {
  Make();
  const events::EventScreens screens = GatesScreensOf(*gates);
  ASSERT_TRUE(screens.own_row);
  EXPECT_FALSE(screens.own_row()) << "neither joined nor a run this week: no own row";
  Join();
  // Joined without a level: placed behind every member who cleared one.
  std::optional<events::BoardOwnRow> own = screens.own_row();
  ASSERT_TRUE(own);
  EXPECT_EQ(screens.format_score(own->score), "-");
  EXPECT_EQ(own->rank, gates->RankFor(0));
  // Clears levels 1, 2 and 3 in turn. The same own_row callback then reports level 3, so it reads
  // the state at each call.
  for (std::int32_t l = 1; l <= 3; ++l) {
    state->BeginRun(l);
    state->EndRun(l, true);
  }
  own = screens.own_row();
  ASSERT_TRUE(own);
  EXPECT_EQ(screens.format_score(own->score), "Level 3");
  EXPECT_EQ(own->rank, gates->RankFor(3));
  for (const std::string* key : {&screens.board_loading_key, &screens.board_empty_key, &screens.board_failed_key,
                                 &screens.board_unavailable_key}) {
    EXPECT_EQ(key->rfind("Events.Gates.", 0), 0u) << *key;
    EXPECT_NE(Loc::Get(*key), *key) << "an English text";
  }
}

TEST_F(GatesScreensTest, TheButtonsBadgeLightsForAFullStockOfTokensInAJoinedRun) {
  Make();
  const events::EventScreens screens = GatesScreensOf(*gates);
  ASSERT_TRUE(screens.badge);
  EXPECT_FALSE(screens.badge()) << "not joined";
  Join();
  // A fresh run starts with a full stock, so the badge is lit at once. Spending one token puts it
  // out: the rule is a full stock, not a token in hand.
  EXPECT_TRUE(screens.badge());
  ASSERT_TRUE(gates->economy().TrySpendToken());
  EXPECT_FALSE(screens.badge()) << "one token short";
}

// From zero tokens, two ads of 3 tokens give 3 and then 6, and the third request is refused by the
// limit of 2. The tokens are then spent again so that an empty stock meets an empty ad allowance.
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
  // Starting needs a loaded ad or no_ads, and nothing pending. The last row has a loaded ad and
  // still cannot start because one is showing.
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
    // The text counts the ads left out of the daily limit. Asking for a view uses none up, so it
    // stays at 2/2 for the four states.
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

// --- ship upgrades ---

std::string Gems(std::int64_t n) { return GatesGemsText(n); }

TEST_F(GatesScreensTest, TheUpgradeCardsShowLevelEffectAndPriceAndWhyTheyAreBlocked) {
  Make();
  // Not joined: nothing is owned or sold, every track at its level-0 effect.
  GatesUpgradesView v = GatesUpgradesViewOf(*gates);
  struct Case {
    GatesUpgradeTrack track;
    const char* effect;
    std::int32_t cost;
  };
  const Case cases[] = {
      {GatesUpgradeTrack::StartingDrones, "+0 \u2192 +1", 10},
      {GatesUpgradeTrack::Damage, "\u00d71.00 \u2192 \u00d71.04", 10},
      {GatesUpgradeTrack::FireRate, "\u00d71.00 \u2192 \u00d71.03", 15},
      {GatesUpgradeTrack::Armor, "0% fewer losses \u2192 1.6% fewer losses", 10},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(static_cast<int>(cases[i].track));
    const GatesUpgradeRow& r = v.rows[i];
    EXPECT_EQ(r.track, cases[i].track);
    EXPECT_EQ(r.level, "0/25");
    EXPECT_EQ(r.effect, cases[i].effect);
    EXPECT_EQ(r.cost, cases[i].cost);
    EXPECT_EQ(r.block, GatesUpgradeBlock::NoRun);
    EXPECT_FALSE(r.Interactable());
    EXPECT_NE(r.button.find("Join this week's run"), std::string::npos) << r.button;
    EXPECT_FALSE(r.name.empty());
    EXPECT_FALSE(r.description.empty());
  }
  // The economy must refuse by itself; the rule does not rest on the button being disabled.
  EXPECT_FALSE(gates->economy().TryBuyUpgrade(GatesUpgradeTrack::Damage)) << "no run to level";

  Join();
  // 14 falls between two prices: it covers damage at 10 and leaves fire rate at 15 one gem short.
  state->SetGateGems(14);
  v = GatesUpgradesViewOf(*gates);
  EXPECT_EQ(v.balance, Gems(14));
  EXPECT_EQ(v.rows[1].block, GatesUpgradeBlock::None);
  EXPECT_EQ(v.rows[1].button, Gems(10));
  EXPECT_TRUE(v.rows[1].Interactable());
  // Fire rate costs 15: one gem short, and the button says so.
  EXPECT_EQ(v.rows[2].block, GatesUpgradeBlock::Short);
  EXPECT_TRUE(v.rows[2].Tinted());
  EXPECT_NE(v.rows[2].button.find(Gems(1) + " short"), std::string::npos) << v.rows[2].button;
}

TEST_F(GatesScreensTest, ABuySpendsTheGemsAndLevelsTheTrackOnce) {
  Make();
  Join();
  int changed = 0;
  // The handler writes to the counter by reference. Declared after it, the connection is released
  // before the counter goes away.
  ScopedConnection c = gates->economy().Changed.Connect([&] { ++changed; });
  // With exactly the cost the button is enabled.
  state->SetGateGems(10);
  ASSERT_TRUE(GatesUpgradesViewOf(*gates).rows[1].Interactable());
  ASSERT_TRUE(gates->economy().TryBuyUpgrade(GatesUpgradeTrack::Damage));
  EXPECT_GT(changed, 0) << "open cards redraw";
  // How many signals a buy sends is left open, so the count is kept here and the refused buy below
  // is compared with it.
  const int after_buy = changed;
  EXPECT_EQ(gates->economy().GateGems(), 0);
  const GatesUpgradesView v = GatesUpgradesViewOf(*gates);
  EXPECT_EQ(v.rows[1].level, "1/25");
  EXPECT_EQ(v.rows[1].effect, "\u00d71.04 \u2192 \u00d71.09");
  EXPECT_EQ(v.rows[1].cost, 12);
  EXPECT_EQ(v.rows[1].block, GatesUpgradeBlock::Short) << "the rest does not cover the next level";
  EXPECT_EQ(state->Run().Upgrades.Damage, 1);
  // A buy that cannot be paid changes nothing.
  EXPECT_FALSE(gates->economy().TryBuyUpgrade(GatesUpgradeTrack::Damage));
  EXPECT_EQ(changed, after_buy);
  EXPECT_EQ(state->Run().Upgrades.Damage, 1);
}

TEST_F(GatesScreensTest, AMaxedTrackShowsItsCapAndMaxAndCannotBeBought) {
  config.Gameplay.UpgradeCap = 2;
  Make();
  Join();
  state->SetGateGems(1000);
  ASSERT_TRUE(gates->economy().TryBuyUpgrade(GatesUpgradeTrack::StartingDrones));
  ASSERT_TRUE(gates->economy().TryBuyUpgrade(GatesUpgradeTrack::StartingDrones));
  // 1000 - 10 - 12 = 978 gems are left at this point, so the refusal comes from the cap and not
  // from the balance.
  EXPECT_FALSE(gates->economy().TryBuyUpgrade(GatesUpgradeTrack::StartingDrones));
  const GatesUpgradeRow r = GatesUpgradesViewOf(*gates).rows[0];
  EXPECT_EQ(r.level, "2/2");
  EXPECT_EQ(r.effect, "+2 (max)");
  EXPECT_EQ(r.button, "Max");
  EXPECT_EQ(r.block, GatesUpgradeBlock::Maxed);
  EXPECT_FALSE(r.Interactable());
  EXPECT_FALSE(r.Tinted()) << "a maxed price keeps its colour";
  // At the cap there is no next price and cost holds this sentinel, which is why the button reads
  // Max instead of a number.
  EXPECT_EQ(r.cost, events::GatesEconomy::kUnaffordable);
  EXPECT_EQ(gates->economy().GateGems(), 1000 - 10 - 12);
}

TEST_F(GatesScreensTest, TheFreeTokenOfferCarriesTheAdMarkUnlessNoAdsIsOwned) {
  Make();
  Join();
  EXPECT_FALSE(GatesLobbyViewOf(*gates, {.loaded = true}).ad_mark) << "tokens left: no offer";
  while (gates->Tokens() > 0) ASSERT_TRUE(gates->economy().TrySpendToken());
  const GatesLobbyView with_ads = GatesLobbyViewOf(*gates, {.loaded = true});
  ASSERT_TRUE(with_ads.offers_ad);
  EXPECT_TRUE(with_ads.ad_mark);
  EXPECT_FALSE(GatesLobbyViewOf(*gates, {.no_ads = true}).ad_mark) << "no ad is watched";
}

TEST(GatesLobbyBar, TheShopMirrorsTheExitAndTheUpgradesSitBetweenStartAndShop) {
  // At the narrowest width, 300, the last check asks for an upgrades slot wider than 45, so
  // overlap cannot be avoided by shrinking that slot away.
  for (float width : {696.0f, 640.0f, 1256.0f, 300.0f}) {
    SCOPED_TRACE(width);
    const GatesBarLayout l = GatesLayBar(width);
    EXPECT_FLOAT_EQ(l.shop.x, -l.exit.x);
    EXPECT_FLOAT_EQ(l.shop.width, l.exit.width);
    // A slot's x is its centre, measured from the middle of the bar, so its edges lie half a width
    // to either side.
    const float start_right = l.start.x + l.start.width / 2, shop_left = l.shop.x - l.shop.width / 2;
    EXPECT_FLOAT_EQ(l.upgrades.x, (start_right + shop_left) / 2);
    // Left to right inside the bar, none over another.
    const GatesBarSlot order[] = {l.exit, l.start, l.upgrades, l.shop};
    EXPECT_GE(order[0].x - order[0].width / 2, -width / 2);
    EXPECT_LE(order[3].x + order[3].width / 2, width / 2);
    // Strictly less: two slots that touch already fail, whereas the outer two may reach the bar's
    // ends.
    for (int i = 0; i + 1 < 4; ++i) EXPECT_LT(order[i].x + order[i].width / 2, order[i + 1].x - order[i + 1].width / 2) << i;
    EXPECT_GT(l.upgrades.width, 0.15f * width);
  }
}

TEST(GatesShopText, TheMultiplierHasAtMostTwoDecimals) {
  struct Case {
    double value;
    const char* text;
  };
  // Rounded to two decimals, then stripped of trailing zeros: 1.256 becomes 1.26, while 2.999
  // becomes 3.00 and is written as 3.
  for (const Case& c : {Case{1.5, "x1.5"}, Case{2, "x2"}, Case{1.25, "x1.25"}, Case{1.256, "x1.26"}, Case{3.1, "x3.1"},
                        Case{2.999, "x3"}})
    EXPECT_EQ(GatesMultiplierText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace orv::gates
