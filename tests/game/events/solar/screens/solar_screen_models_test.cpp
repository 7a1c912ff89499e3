// The solar screens' texts and rules as plain values over the scripted event: the worked texts of
// the cards, rows, HUD and collector, the upgrade rows against the real economy from the first
// purchase to the cap, the shop's cards outside and inside the run's window, the collector's
// offers, the boost info's rows, the stop-completed climb and gaps, the entry's route and note,
// the reward table's marks, the tab bar's places and the collector badge.
#include <gtest/gtest.h>

#include "game/events/solar/screens/solar_stop_icons.h"

#include <memory>

#include "engine/platform/prefs.h"
#include "game/events/solar/screens/solar_demo.h"
#include "game/events/solar/screens/solar_hud.h"
#include "game/events/solar/screens/solar_screen_models.h"
#include "game/events/solar/screens/solar_screens.h"
#include "game/localization/localization.h"
#include "game/state/save_scheduler.h"

namespace orv::events {
namespace {

// Checks the text and rule layer of the solar screens without drawing anything. Start builds a
// SolarDemo, a scripted event with a real economy, from the given options; a test then changes
// gems, levels, boosts, bundles or the clock through it and asks for a new view, as an earlier one
// does not follow the change. Eco and Gems reach through the current demo, so they need a Start
// first; tests on plain values do without. Calling Start again replaces the demo, and references
// into the old one die with it.
class SolarModels : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
  }
  // The demo goes before the scheduler is detached, and the fresh store at the end drops whatever
  // the test has saved.
  void TearDown() override {
    demo.reset();
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }
  SolarDemo& Start(SolarDemo::Options o = {}) {
    demo = std::make_unique<SolarDemo>(o);
    return *demo;
  }
  SolarEconomy& Eco() { return demo->economy(); }
  std::string Gems(std::int64_t n) { return Eco().gems.Format(n); }

  std::unique_ptr<SolarDemo> demo;
};

TEST_F(SolarModels, WorkedTexts) {
  struct Mult {
    double v;
    const char* card;  // the cards' form
    const char* row;   // the rows' form, not always shown
  };
  // The two forms differ around 1. At 1.00005 the card still writes x1 while the row counts it as
  // off, and at 0.5 the card stays empty while the row shows x0.50.
  for (const Mult& m : {Mult{2, "x2", "x2.00"}, Mult{1.5, "x1.5", "x1.50"}, Mult{1.25, "x1.25", "x1.25"},
                        Mult{1, "", "Disabled"}, Mult{1.00005, "x1", "Disabled"}, Mult{0.5, "", "x0.50"}}) {
    EXPECT_EQ(SolarScreenModels::Mult(m.v), m.card) << m.v;
    EXPECT_EQ(SolarScreenModels::MultRow(m.v, false), m.row) << m.v;
  }
  EXPECT_EQ(SolarScreenModels::MultRow(1, true), "x1.00") << "the base, upgrade and total rows always show a value";
  struct Interval {
    double seconds;
    const char* text;
  };
  // Seconds are rounded up, 45.2 to 46, but minutes to the nearest tenth: 360 / 1.02 is 352.9 s or
  // 5.88 min, written 5.9.
  for (const Interval& i : {Interval{45.2, "46s"}, Interval{59, "59s"}, Interval{360, "6 min"},
                            Interval{360 / 1.02, "5.9 min"}, Interval{360 / 1.18, "5.1 min"}})
    EXPECT_EQ(SolarScreenModels::IntervalText(i.seconds), i.text) << i.seconds;
  struct Clock {
    double multiplier, seconds;
    const char* text;
  };
  // A started second counts in full, so 1799.2 still reads 30:00. The hours appear at 3600.
  for (const Clock& c : {Clock{2, 1800, "x2  30:00"}, Clock{2, 1799.2, "x2  30:00"}, Clock{5, 3600, "x5  1:00:00"},
                         Clock{5, 59, "x5  0:59"}, Clock{2, 0, "x2  0:00"}})
    EXPECT_EQ(SolarScreenModels::BoostClock(c.multiplier, c.seconds), c.text) << c.seconds;
  struct Progress {
    double p;
    const char* text;
  };
  // Cut, not rounded: 0.999 stays at 99%, so 100% does not show before the progress reaches 1.
  // Negative and NaN input falls back to 0%.
  for (const Progress& p : {Progress{0, "0%"}, Progress{0.4299, "42%"}, Progress{0.999, "99%"}, Progress{1, "100%"},
                            Progress{-0.2, "0%"}, Progress{std::nan(""), "0%"}})
    EXPECT_EQ(SolarScreenModels::ProgressText(p.p), p.text) << p.p;
  EXPECT_EQ(SolarScreenModels::RankLabel(7), "Rank 7");
  EXPECT_EQ(SolarScreenModels::RankLabel(0), "Rank -") << "no rank below 1";
  EXPECT_EQ(SolarTexts::MultiplierText(2), "x2.00");
}

TEST_F(SolarModels, UpgradeValuesAndRowsFromTheFirstPurchaseToTheCap) {
  Start({.solar_gems = 0});
  const SolarEventConfig& c = demo->solar().config();
  struct Value {
    SolarShipUpgradeKind kind;
    double value;
    const char* text;
  };
  // A slot value counts on top of the 3 slots at the start, so 7 gives 10. The multiplication sign
  // stands in a literal of its own because a hex escape takes in any hex digits that follow it.
  for (const Value& v : {Value{SolarShipUpgradeKind::WeaponSlots, 0, "3"}, Value{SolarShipUpgradeKind::WeaponSlots, 1, "4"},
                         Value{SolarShipUpgradeKind::WeaponSlots, 7, "10"}, Value{SolarShipUpgradeKind::DamageMultiplier, 1.25, "\xC3\x97" "1.25"},
                         Value{SolarShipUpgradeKind::AttackSpeed, 1.2287, "\xC3\x97" "1.23"},
                         Value{SolarShipUpgradeKind::MoveSpeed, 1, "\xC3\x97" "1"}})
    EXPECT_EQ(SolarScreenModels::ValueText(c, v.kind, v.value), v.text) << v.value;

  const auto slots = SolarShipUpgradeKind::WeaponSlots;
  SolarUpgradeRowView r = SolarScreenModels::Upgrade(Eco(), slots);
  EXPECT_EQ(r.name, "Weapon Slots");
  EXPECT_EQ(r.level, "Lv. 1");
  EXPECT_EQ(r.effect, "3 \xE2\x86\x92 4") << "before the first purchase the slot row reads 3 -> 4";
  EXPECT_EQ(r.cost, Gems(25));
  EXPECT_FALSE(r.interactable);
  EXPECT_TRUE(r.tinted) << "short of the price";
  // The return value is the key of the warning to show, empty for none. An empty key is no proof
  // of a purchase: a maxed row returns it as well.
  EXPECT_EQ(SolarScreenModels::BuyUpgrade(Eco(), slots), "Messages.Solar.NotEnoughSolarGems");
  EXPECT_EQ(Eco().upgrades.Level(slots), 0);

  Eco().gems.AwardDirect(25 + 75 + 200 + 600 + 1500 + 4000 + 10000);
  for (int i = 0; i < 7; ++i) ASSERT_EQ(SolarScreenModels::BuyUpgrade(Eco(), slots), "") << "level " << i + 1;
  EXPECT_EQ(Eco().gems.Balance(), 0) << "the seven listed prices, paid in full";
  r = SolarScreenModels::Upgrade(Eco(), slots);
  EXPECT_TRUE(r.maxed);
  EXPECT_EQ(r.cost, "Max");
  EXPECT_EQ(r.effect, "10 (max)");
  EXPECT_FALSE(r.interactable);
  EXPECT_FALSE(r.tinted) << "a maxed row's cost keeps its colour";
  EXPECT_EQ(SolarScreenModels::BuyUpgrade(Eco(), slots), "") << "a maxed row warns of nothing";

  Eco().gems.AwardDirect(90);
  r = SolarScreenModels::Upgrade(Eco(), SolarShipUpgradeKind::DamageMultiplier);
  EXPECT_EQ(r.effect, "\xC3\x97" "1 \xE2\x86\x92 \xC3\x97" "1.25");
  EXPECT_TRUE(r.interactable);
  EXPECT_FALSE(r.tinted);
  EXPECT_EQ(SolarScreenModels::UpgradeKinds(c).size(), 7u) << "one row per configured upgrade";
}

TEST_F(SolarModels, TheShopsCardsOnTheRealEconomy) {
  Start({.solar_gems = 200});
  SolarShopView v = SolarScreenModels::Shop(Eco());
  EXPECT_EQ(v.bundles[0].product, SolarShop::kBundleA);
  EXPECT_EQ(v.bundles[1].product, SolarShop::kBundleB);
  EXPECT_EQ(v.bundles[0].scr_mult, "SCR x2");
  EXPECT_EQ(v.bundles[0].solar_gems, Gems(300));
  EXPECT_EQ(v.packs[2].product, "brasko.solargems3");
  EXPECT_EQ(v.packs[2].amount, Gems(6000));
  EXPECT_EQ(v.boosts[0].name, "x2.0 SCR boost");
  EXPECT_EQ(v.boosts[0].duration, "30 min");
  EXPECT_EQ(v.boosts[1].duration, "10 min");
  EXPECT_TRUE(v.bundles[0].buyable && v.packs[0].buyable && v.boosts[0].buyable);
  EXPECT_FALSE(v.boosts[1].affordable) << "300 against 200";

  // Buying the x2 boost through its card: paid from the wallet, running, not bought twice.
  EXPECT_EQ(SolarScreenModels::UseBoost(Eco(), false), "");
  EXPECT_EQ(Eco().gems.Balance(), 50);
  v = SolarScreenModels::Shop(Eco());
  EXPECT_TRUE(v.boosts[0].active);
  EXPECT_TRUE(v.boosts[0].cost.empty()) << "a running boost shows its time left instead";
  EXPECT_FALSE(v.boosts[0].status.empty());
  // The 50 gems left are less than the 150 it costs, and still no warning comes: a running boost
  // counts before a short balance.
  EXPECT_EQ(SolarScreenModels::UseBoost(Eco(), false), "") << "a running boost is neither stacked nor warned";
  EXPECT_EQ(Eco().gems.Balance(), 50);
  EXPECT_EQ(SolarScreenModels::UseBoost(Eco(), true), "Messages.Solar.NotEnoughSolarGems");

  // An owned bundle is not sold again.
  ASSERT_TRUE(Eco().shop.Grant(SolarShop::kBundleA));
  v = SolarScreenModels::Shop(Eco());
  EXPECT_TRUE(v.bundles[0].owned);
  EXPECT_FALSE(v.bundles[0].buyable);

  // Past the window (the run no longer the running window's), every buy button is off.
  demo->SetNow(demo->system().Window().EndsAt + 10);
  v = SolarScreenModels::Shop(Eco());
  for (const auto& b : v.bundles) EXPECT_FALSE(b.buyable);
  for (const auto& p : v.packs) EXPECT_FALSE(p.buyable);
  EXPECT_FALSE(v.boosts[1].buyable);
  EXPECT_FALSE(v.boosts[1].cost.empty()) << "the boost cards still show their cost";
  // The balance is still 50 against 300, so the empty key shows that the closed window also counts
  // before a short balance.
  EXPECT_EQ(SolarScreenModels::UseBoost(Eco(), true), "") << "outside the window the card tells, not the toast";
}

TEST_F(SolarModels, ATapOnAGreyedOutButtonReportsOnlyAShortBalance) {
  Start({.solar_gems = 100});
  using Tap = std::optional<SolarShortTap>;
  // A report holds the item, its price and the balance at the tap. The extra parentheses keep the
  // commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(SolarScreenModels::BoostShort(Eco(), false), (Tap{{"boost_x2", 150, 100}}));
  EXPECT_EQ(SolarScreenModels::BoostShort(Eco(), true), (Tap{{"boost_x5", 300, 100}}));
  EXPECT_EQ(SolarScreenModels::UpgradeShort(Eco(), SolarShipUpgradeKind::DamageMultiplier), Tap{})
      << "affordable: nothing was short";
  Eco().gems.AwardDirect(200);
  ASSERT_EQ(SolarScreenModels::UseBoost(Eco(), false), "");
  EXPECT_EQ(SolarScreenModels::BoostShort(Eco(), false), Tap{}) << "a running boost";
  demo->SetNow(demo->system().Window().EndsAt + 10);
  // Empties the purse, so the missing report for the x5 boost cannot come from having enough gems.
  // The upgrade after it does report, as that rule does not depend on the window.
  Eco().gems.TrySpend(Eco().gems.Balance());
  EXPECT_EQ(SolarScreenModels::BoostShort(Eco(), true), Tap{}) << "outside the window a tap sends no report";
  EXPECT_EQ(SolarScreenModels::UpgradeShort(Eco(), SolarShipUpgradeKind::DamageMultiplier), (Tap{{"ship_upgrade", 90, 0}}));
  for (int i = 0; i < 7; ++i) Eco().state().SetUpgradeLevel(0, i + 1);
  EXPECT_EQ(SolarScreenModels::UpgradeShort(Eco(), SolarShipUpgradeKind::WeaponSlots), Tap{}) << "maxed";
}

TEST_F(SolarModels, TheCollectorOffersTheBundlesInTurn) {
  Start({.collector_seconds = 12 * 360});
  SolarCollectorView v = SolarScreenModels::Collector(Eco());
  // 360 seconds make one gem, so 12 * 360 seconds store 12 of the 40 the collector holds.
  EXPECT_EQ(v.stored, "12 / 40");
  EXPECT_TRUE(v.can_collect);
  EXPECT_EQ(v.total_reward, Gems(12));
  EXPECT_EQ(v.solar_mult, "Disabled");
  EXPECT_EQ(v.total_mult, "x1.00");
  EXPECT_TRUE(v.offer_a);
  EXPECT_FALSE(v.offer_b);
  ASSERT_TRUE(Eco().shop.Grant(SolarShop::kBundleA));
  v = SolarScreenModels::Collector(Eco());
  EXPECT_EQ(v.solar_mult, "x1.50");
  // The multiplier also applies to gems stored before the bundle was owned: 12 * 1.5 = 18.
  EXPECT_EQ(v.total_reward, Gems(18)) << "what a collect pays now, the bundle's multiplier in";
  EXPECT_FALSE(v.offer_a);
  EXPECT_TRUE(v.offer_b) << "the deluxe offer follows the first";
  ASSERT_TRUE(Eco().shop.Grant(SolarShop::kBundleB));
  v = SolarScreenModels::Collector(Eco());
  EXPECT_FALSE(v.offer_a || v.offer_b) << "neither once both are owned";
  EXPECT_EQ(v.total_mult, "x3.00");
  EXPECT_GT(Eco().collector.Collect(), 0);
  v = SolarScreenModels::Collector(Eco());
  EXPECT_FALSE(v.can_collect) << "an empty collector";
  EXPECT_EQ(v.stored, "0 / 40");

  // At 360 seconds a gem the 40 places fill in 4 hours, so 40 hours go far beyond the cap.
  demo->SetNow(demo->Now() + 40 * 3600);
  v = SolarScreenModels::Collector(Eco());
  EXPECT_TRUE(v.full);
  EXPECT_EQ(v.full_in, "Full");
}

TEST_F(SolarModels, TheBoostInfoRows) {
  Start({.solar_gems = 1000});
  auto values = [&](double ad) {
    std::vector<std::string> out;
    for (const InfoRow& r : SolarScreenModels::BoostInfo(Eco(), ad)) out.push_back(r.value);
    return out;
  };
  EXPECT_EQ(values(1), (std::vector<std::string>{"x1.00", "Disabled", "Disabled", "Disabled", "x1.00", "x1.00"}))
      << "base, upgrade and total always; boosts and bundles disabled while off";
  ASSERT_EQ(SolarScreenModels::UseBoost(Eco(), false), "");
  ASSERT_TRUE(Eco().shop.Grant(SolarShop::kBundleA));
  ASSERT_TRUE(Eco().upgrades.TryBuy(SolarShipUpgradeKind::CreditMultiplier));
  // The total is the product of the rows: 3 * 2 * 1.25 = 7.5, with the ad's 1.5 already inside the
  // x3.00. The economy's own multiplier leaves the ad out and is 5, which is why the next check
  // multiplies it by 1.5.
  EXPECT_EQ(values(1.5), (std::vector<std::string>{"x1.00", "x3.00", "x2.00", "Disabled", "x1.25", "x7.50"}));
  EXPECT_DOUBLE_EQ(Eco().CreditMultiplier() * 1.5, 7.5) << "the total is the economy's multiplier with the ad's";
}

TEST_F(SolarModels, TheStopCompletedClimbAndGaps) {
  struct Case {
    const char* what;
    std::int32_t own_rank, before;
    const char* climb;
    bool rank_gap, band_gap;
  };
  // The climb is the rank before minus the rank now: 14 - 9 = 5. A rank before of 0 means none yet
  // and is counted from place 40, giving 31. An equal or worse rank shows no climb, and rank 1 has
  // no gaps because nobody stands above.
  for (const Case& c : {Case{"climbed five places", 9, 14, "\xE2\x96\xB2" "5", true, true},
                        Case{"first stop without a score", 9, 0, "\xE2\x96\xB2" "31", true, true},
                        Case{"no place climbed", 9, 9, "", true, true}, Case{"worse", 9, 8, "", true, true},
                        Case{"first: nothing above", 1, 3, "\xE2\x96\xB2" "2", false, false}}) {
    Start({.own_rank = c.own_rank});
    SolarStopResult stop;
    stop.stop_name = "Saturn";
    stop.next_stop_name = "Jupiter";
    stop.rank_before = c.before;
    stop.solar_gems_awarded = c.before == 0 ? 0 : 120;
    const std::int32_t rank = demo->system().CurrentRank();
    ASSERT_EQ(rank, c.own_rank) << c.what;
    const SolarStopCompletedView v = SolarScreenModels::StopCompleted(demo->solar(), stop, rank);
    EXPECT_EQ(v.title, "Saturn cleared!");
    EXPECT_EQ(v.next, "Next stop: Jupiter");
    EXPECT_EQ(v.reward.empty(), stop.solar_gems_awarded == 0) << c.what << ": a stop that paid nothing shows no block";
    EXPECT_EQ(v.climb.climb, c.climb) << c.what;
    EXPECT_EQ(!v.climb.next_rank_gap.empty(), c.rank_gap) << c.what;
    EXPECT_EQ(!v.climb.next_band_gap.empty(), c.band_gap) << c.what;
  }
  // The member above with exactly the player's score: passing takes one more.
  Start({.own_rank = 9, .earned = SolarDemo::RowScore(8)});
  const SolarStopCompletedView v = SolarScreenModels::StopCompleted(demo->solar(), {}, 9);
  EXPECT_EQ(v.climb.next_rank_gap, "1 SCR more to pass the next pilot");
}

TEST_F(SolarModels, TheEntrysRouteNoteAndTheRewardTablesMarks) {
  Start({.inside = false, .stop = 4});
  SolarEventSystem& s = demo->solar();
  EXPECT_EQ(SolarScreens::RouteReached(s), 4) << "stops 1 to 4 opaque";
  EXPECT_EQ(SolarScreens::EntryNote(s), "Your ship is at " + s.StopName(4) + ".");
  EXPECT_EQ(SolarScreens::TableRank(s), 9);
  const std::vector<ExtraRewardRow> rows = SolarScreens::MilestoneRows(s);
  ASSERT_FALSE(rows.empty());
  // Being at stop 4 means stops 1 to 3 are cleared, which are the indices 0 to 2.
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].marked, i < 3) << "milestones 1 to 3 paid: " << rows[i].label;
  // The window changed: the run is another's.
  demo->SetNow(demo->system().Window().EndsAt + 7 * 24 * 3600);
  // Called after the clock has moved, so that the system takes up the new window before the run is
  // read. The run flown to stop 4 then no longer counts, and the route is back at 1.
  demo->system().RefreshLocalState();
  EXPECT_EQ(SolarScreens::RouteReached(s), 1);
  EXPECT_EQ(SolarScreens::EntryNote(s), "Your voyage starts at " + s.StopName(1) + ".");
  for (const ExtraRewardRow& r : SolarScreens::MilestoneRows(s)) EXPECT_FALSE(r.marked) << r.label;

  Start({.own_rank = 0});
  // The reference s points into the demo that Start has just replaced, so the new one is asked
  // through demo.
  EXPECT_EQ(SolarScreens::TableRank(demo->solar()), 0) << "not joined: no band marked";
}

// The board's stop column: each member's stop by name with its picture (stops below 1 read as
// the first), the own row's as flown in this window's run.
TEST_F(SolarModels, TheBoardRowsShowEachMembersStop) {
  Start({.inside = false, .stop = 4});
  SolarEventSystem& s = demo->solar();
  // The callbacks are taken once and used past the change of window, so they must look at the
  // system's present state at each call.
  const EventScreens screens = SolarScreens::Of(s);
  ASSERT_TRUE(screens.row_stage && screens.own_stage);
  for (const std::int32_t stop : {0, 1, 4, 7}) {
    SCOPED_TRACE(stop);
    const RowStage cell = screens.row_stage(stop);
    EXPECT_EQ(cell.text, s.StopName(std::max(1, stop)));
    EXPECT_EQ(cell.icon, SolarStopIcons::Get(s.config(), std::max(1, stop)));
  }
  // Catches a column that names each stop alike, which the comparison with StopName would miss.
  EXPECT_NE(screens.row_stage(1).text, screens.row_stage(4).text);
  EXPECT_EQ(screens.own_stage(), 4);
  demo->SetNow(demo->system().Window().EndsAt + 7 * 24 * 3600);
  demo->system().RefreshLocalState();
  EXPECT_EQ(screens.own_stage(), 1) << "another window's run: the route's start";
}

TEST_F(SolarModels, TheTabBarsPlacesAndGuards) {
  // Without the boost the authored places; with it the shop mirrors the exit and the upgrades
  // stand midway between the boost's right edge and the shop's left edge.
  SolarTabLayout l = SolarTabLayout::Of(false, 255, 0, -340, -170, -40, 170);
  EXPECT_FLOAT_EQ(l.shop_x, 255);
  EXPECT_FLOAT_EQ(l.upgrades_x, 0);
  l = SolarTabLayout::Of(true, 255, 0, -340, -170, -40, 170);
  EXPECT_FLOAT_EQ(l.shop_x, 255);
  // The shop is placed opposite the exit: the mean of -340 and -170 is -255, so 255. Its left edge
  // is 255 - 85 = 170, and midway between that and the boost's right edge at -40 is 65.
  EXPECT_FLOAT_EQ(l.upgrades_x, (-40 + 255 - 85) / 2.0f);
  l = SolarTabLayout::Of(true, 255, 0, -300, -100, 60, 120);
  EXPECT_FLOAT_EQ(l.shop_x, 200);
  EXPECT_FLOAT_EQ(l.upgrades_x, (60 + 200 - 60) / 2.0f);
  struct Guard {
    bool controller, popup_open, opens;
  };
  for (const Guard& g : {Guard{true, false, true}, Guard{true, true, false}, Guard{false, false, false}})
    EXPECT_EQ(SolarHudRules::CanOpen(g.controller, g.popup_open), g.opens);
}

TEST_F(SolarModels, TheCollectorBadge) {
  struct Case {
    bool inside, joined, same_run, full, shown;
  };
  // The first case meets the four conditions; each other case flips a single one, so that one
  // alone must hide the badge.
  for (const Case& c : {Case{false, true, true, true, true}, Case{true, true, true, true, false},
                        Case{false, false, true, true, false}, Case{false, true, false, true, false},
                        Case{false, true, true, false, false}})
    EXPECT_EQ(SolarCollectorBadge::Full(c.inside, c.joined, c.same_run, c.full), c.shown);
  const std::string key = SolarCollectorBadge::FillKey("2027-01-19", 3);
  // The key joins both arguments. Unseen compares it with the last key seen, so a raised number
  // lights the badge again while an equal key keeps it off.
  EXPECT_EQ(key, "2027-01-19:3");
  EXPECT_TRUE(SolarCollectorBadge::Unseen(true, key, ""));
  EXPECT_FALSE(SolarCollectorBadge::Unseen(true, key, key)) << "seen";
  EXPECT_TRUE(SolarCollectorBadge::Unseen(true, SolarCollectorBadge::FillKey("2027-01-19", 4), key))
      << "a new fill after the next collection";
}

}  // namespace
}  // namespace orv::events
