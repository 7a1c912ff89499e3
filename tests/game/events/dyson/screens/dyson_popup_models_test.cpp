// The Dyson popups' view models and actions against the real event (economy, store, system) over
// a scripted server: the buy button's hold, milestone toasts, the strip's unlock row, fast
// generators, the info figures, the storage greeting's open rule and text, the store's cards, the
// prestige and the upgrades with the expand upgrade's cell claims.
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/format.h"
#include "engine/platform/prefs.h"
#include "game/events/dyson/dyson_event.h"
#include "game/events/dyson/screens/dyson_popup_models.h"
#include "game/events/dyson/screens/dyson_popups.h"
#include "game/events/dyson/screens/dyson_popups_demo.h"
#include "game/localization/localization.h"
#include "game/state/save_scheduler.h"

namespace orv::events {
namespace {

// Checks what the popups show and do by building a demo event in a chosen state, running one view
// model or action on it, and comparing the result with the economy or with localized text. Make
// replaces the whole event and its preference store, so each table row starts from nothing saved.
// The helpers E and Eco read the current demo, so Make must run before them. Language, preferences
// and the save scheduler are shared statics, which the fixture sets up and puts back around every
// test.
class DysonPopupModelsTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so a test that switches the language must return to English
  // itself. Expected texts are mostly looked up through the same string tables, which keeps the
  // tests independent of the wording.
  static void SetUpTestSuite() {
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
  }
  DysonPopupModelsTest() {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    // The hook is replaced before Attach, and the function handed to Attach returns a constant
    // 0.0, so no real time enters the scheduler during a test.
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
  }
  ~DysonPopupModelsTest() override {
    // The demo goes first, while the scheduler and the store that its event was built over are
    // still in place. Pending saves are dropped before detaching, and the fresh store at the end
    // leaves nothing for the next test.
    demo.reset();
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }
  // A fresh event over a fresh store: a table's cases share nothing saved.
  DysonPopupsDemo& Make(DysonPopupsDemo::Options o = {}) {
    // The order matters: the old event ends before its store is replaced, and discarding between
    // the two keeps its pending saves from landing in the new store.
    demo.reset();
    SaveScheduler::Discard();
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    demo = std::make_unique<DysonPopupsDemo>(std::move(o));
    // The reference is good only until the next Make, which destroys this demo. Cases should fetch
    // the event and economy again after each Make.
    return *demo;
  }
  DysonEvent& E() { return demo->event(); }
  DysonEconomy& Eco() { return demo->economy(); }
  // Writes the level straight into the state, so no points are spent and no price is asked; a test
  // can jump to a capped level directly.
  void SetUpgrade(DysonUpgradeKind k, std::int32_t level) {
    E().state().SetUpgradeLevel(static_cast<std::int32_t>(k), level);
  }
  // Expected durations go through the same formatter and options, so a case can be written in
  // seconds, such as D(7200) for two hours.
  static std::string D(double seconds) { return Loc::Duration(seconds, 2, false, false); }

  std::unique_ptr<DysonPopupsDemo> demo;
};

// ---- the buy button's hold ---------------------------------------------------------------------

TEST_F(DysonPopupModelsTest, AHoldBuysOnTheRisingRhythmAndItsReleaseBuysNothingMore) {
  struct Case {
    const char* what;
    double held;          // seconds between press and release
    std::int32_t levels;  // bought in all
  };
  // Up to 0.28 s no repeat has fired, so the release itself buys the one level. At 0.3 s the
  // repeat has bought it and the release must not buy a second. The last two rows differ by one
  // second at the full rate: 17 + 20 = 37.
  const Case cases[] = {
      {"a tap buys exactly one", 0.1, 1},
      {"a press just short of the first repeat is still a tap", 0.28, 1},
      {"the first repeat comes 0.3 s in, the release adds none", 0.3, 1},
      {"6 a second rising to 20 over the 1.5 s ramp", 1.8, 17},
      {"then 20 a second", 2.8, 37},
  };
  for (const Case& c : cases) {
    Make({.levels = {1}, .credits = 1e30});
    DysonGeneratorBuyer buyer(E(), 0);
    buyer.Press();
    std::int32_t bought = 0;
    // Rounded rather than truncated, because a product such as held * 100 can fall just below a
    // whole number and would then lose a 10 ms frame, which matters right at the 0.3 s edge.
    const int frames = static_cast<int>(std::lround(c.held * 100));
    for (int i = 0; i < frames; ++i) bought += buyer.Tick(0.01).levels;
    bought += buyer.Release().levels;
    EXPECT_EQ(bought, c.levels) << c.what;
    // The buyer's own count is checked against the economy, which started at level 1, so a level
    // reported but not bought, or the reverse, would show.
    EXPECT_EQ(Eco().Level(0), 1 + c.levels) << c.what;
  }
}

// The budget is the price of levels 2 to 4 plus one millionth, a margin for rounding between one
// price for three levels and three separate buys. The generator therefore ends at level 4.
TEST_F(DysonPopupModelsTest, AHoldEndsWhenTheNextLevelIsNoLongerAffordable) {
  Make({.levels = {1}, .credits = 0});
  // Three levels' worth, and not quite a fourth.
  Eco().EarnCredits(Eco().CostOf(0, 3) * BigDouble(1.000001));
  DysonGeneratorBuyer buyer(E(), 0);
  buyer.Press();
  std::int32_t bought = 0;
  // Two seconds of holding is time for more than 17 levels by the rhythm tested above, so it is
  // the money and not the time that stops the count at 3.
  for (int i = 0; i < 200; ++i) bought += buyer.Tick(0.01).levels;
  EXPECT_EQ(bought, 3);
  EXPECT_FALSE(buyer.Held()) << "the hold is over once a buy failed";
  // With credits for five more levels in hand, a release that buys nothing proves the hold has
  // ended, not that the money is short.
  Eco().EarnCredits(Eco().CostOf(0, 5));
  EXPECT_EQ(buyer.Release().levels, 0) << "the release of that hold buys nothing";
  EXPECT_EQ(Eco().Level(0), 4);
}

TEST_F(DysonPopupModelsTest, TheMilestoneToastComesOnceAtEachDoubling) {
  struct Case {
    std::int32_t from;
    std::size_t toasts;
  };
  // The level reached decides, not the level left: 24 to 25 and 49 to 50 land on a doubling, while
  // 25 to 26 is already past it and 1 to 2 is far from it.
  for (const Case c : {Case{24, 1}, Case{25, 0}, Case{49, 1}, Case{1, 0}}) {
    Make({.levels = {c.from}, .credits = 1e30});
    DysonGeneratorBuyer buyer(E(), 0);
    DysonGeneratorBuyer::Bought out;
    ASSERT_TRUE(buyer.Buy(out));
    ASSERT_EQ(out.toasts.size(), c.toasts) << "buying level " << c.from + 1;
    if (c.toasts) {
      // The toast names the step, not the total: it says x2 at level 50 as well, where two
      // doublings together make x4.
      EXPECT_EQ(out.toasts[0], Loc::Get("Events.Dyson.MilestoneToast", DysonPopupModels::GeneratorName(E(), 0), "x2"));
    }
  }
}

// ---- the strip ---------------------------------------------------------------------------------

TEST_F(DysonPopupModelsTest, TheUnlockRowHidesWithAllBuiltAndReturnsAfterAPrestige) {
  Make({.levels = {30, 30, 30, 30, 30, 30, 30, 30, 30, 30}, .credits = 5e6, .cells = 60});
  EXPECT_EQ(DysonPopupModels::BuiltCount(E()), 10);
  // The next field is a generator index counted from 0, and -1 means that none is left to unlock.
  EXPECT_EQ(DysonPopupModels::Unlock(E()).next, -1);
  ASSERT_TRUE(Eco().TryPrestige());
  EXPECT_EQ(DysonPopupModels::BuiltCount(E()), 1) << "only the first generator is back";
  const DysonUnlockView u = DysonPopupModels::Unlock(E());
  // Index 0 is the one generator still built, so the row offers index 1, and no missing cells lock
  // it.
  EXPECT_EQ(u.next, 1);
  EXPECT_FALSE(u.locked);
}

TEST_F(DysonPopupModelsTest, ALockedNextGeneratorNamesTheCellsMissingAndLeadsToTheUpgrades) {
  struct Case {
    std::int32_t cells;  // generator 2 needs 5
    std::string text;
  };
  // The text counts the cells still missing from the 5 needed: 5 - 2 = 3 uses the plural text with
  // a number, 5 - 4 = 1 has a text of its own.
  const Case cases[] = {{2, Loc::Get("Events.Dyson.Generator.ExpandMore", "3")},
                        {4, Loc::Get("Events.Dyson.Generator.ExpandOnce")}};
  for (const Case& c : cases) {
    // Levels for indexes 0 and 1 make index 2 the next one to unlock.
    Make({.levels = {5, 5}, .credits = 0, .cells = c.cells});
    const DysonUnlockView u = DysonPopupModels::Unlock(E());
    EXPECT_EQ(u.next, 2);
    EXPECT_TRUE(u.locked);
    EXPECT_EQ(u.text, c.text);
    EXPECT_TRUE(u.interactable) << "with no credits at all it still leads to the upgrades";
  }
}

TEST_F(DysonPopupModelsTest, AFastGeneratorShowsItsIncomeASecondAndAFullBar) {
  struct Case {
    std::int32_t speed;
    bool fast;
  };
  // The first generator's 1 s cycle: 11 speed levels (x2.1) bring it under the 0.5 s fast time.
  for (const Case c : {Case{0, false}, Case{11, true}}) {
    Make({.levels = {10}});
    // Each speed level adds 10 percent: 1 + 11 x 0.1 = 2.1, and 1 s / 2.1 is about 0.48 s. Level
    // 10 would land on 0.5 s exactly, so 11 is the first level clearly below the limit.
    SetUpgrade(DysonUpgradeKind::Speed, c.speed);
    const DysonGeneratorRowView r = DysonPopupModels::GeneratorRow(E(), 0);
    EXPECT_EQ(r.fast, c.fast);
    // A slow row shows what one whole cycle pays, a fast row what a second pays; the "/s" ending
    // tells the two apart.
    const std::string expected = c.fast ? "+" + DysonEconomy::FormatCredits(Eco().PerSecond(0)) + "/s"
                                        : "+" + DysonEconomy::FormatCredits(Eco().Payout(0));
    EXPECT_EQ(r.payout, expected);
    if (c.fast) { EXPECT_FLOAT_EQ(r.progress, 1.0f); }
  }
}

// The cycle and the rates carry the current language's unit words, in the info and in a fast row.
TEST_F(DysonPopupModelsTest, TheCycleAndTheRatesTakeTheLanguagesUnits) {
  struct Case {
    const char* language;
    std::string second, per_second;
  };
  // The space before the unit is part of what is expected: English, German and Russian have one,
  // Japanese and Arabic do not. German also shortens the unit differently in a cycle and in a
  // rate.
  const Case cases[] = {{"en", " s", "/s"}, {"de", " Sek", "/s"}, {"ja", "秒", "/秒"}, {"ar", "ث", "/ث"}, {"ru", " с", "/с"}};
  Make({.levels = {10}});
  SetUpgrade(DysonUpgradeKind::Speed, 11);
  // The figures are formatted once, before the language changes, so the loop also requires the
  // digits to stay the same and only the unit words to differ.
  const std::string cycle = fmt::Format(Eco().CycleSeconds(0), "0.##");
  const std::string rate = "+" + DysonEconomy::FormatCredits(Eco().PerSecond(0));
  for (const Case& c : cases) {
    Loc::SetLanguage(c.language);
    const DysonGeneratorInfoView v = DysonPopupModels::GeneratorInfo(E(), 0);
    ASSERT_EQ(v.rows.size(), 9u);
    EXPECT_EQ(v.rows[4].value, cycle + c.second) << c.language;
    EXPECT_TRUE(v.rows[7].value.ends_with(c.per_second)) << c.language << ": " << v.rows[7].value;
    EXPECT_EQ(DysonPopupModels::GeneratorRow(E(), 0).payout, rate + c.per_second) << c.language;
  }
  // Later tests rely on English, since some of them expect a literal "/s" and the suite sets the
  // language only once.
  Loc::SetLanguage("en");
}

TEST_F(DysonPopupModelsTest, TheInfoFiguresNameTheDoublingsAndTheNextMilestone) {
  struct Case {
    std::int32_t level;
    std::string mult, next;
  };
  // A milestone counts from its own level on: 25 already gives x2 and points to 50. Level 77 has
  // passed 25, 50 and 75, so 2 x 2 x 2 = 8, with 100 next.
  const Case cases[] = {{10, Loc::Get("Common.Disabled"), "25"}, {25, "x2", "50"}, {77, "x8", "100"}};
  for (const Case& c : cases) {
    Make({.levels = {c.level}});
    // Rows are read by position, here 0 for the level, 2 for the multiplier, 3 for the next
    // milestone and 5 for the income share, so reordering the view means updating these indexes.
    // The size check guards the indexing.
    const DysonGeneratorInfoView v = DysonPopupModels::GeneratorInfo(E(), 0);
    ASSERT_EQ(v.rows.size(), 9u);
    EXPECT_EQ(v.rows[0].value, std::to_string(c.level));
    EXPECT_EQ(v.rows[2].value, c.mult) << "level " << c.level;
    EXPECT_EQ(v.rows[3].value, c.next) << "level " << c.level;
    EXPECT_EQ(v.rows[5].value, "100.0%") << "the only generator earns all the income";
  }
}

// ---- the storage greeting ----------------------------------------------------------------------

TEST_F(DysonPopupModelsTest, TheStorageGreetingOpensOnlyAfterALongAbsenceWithSomethingStored) {
  struct Case {
    const char* what;
    std::int64_t away;
    bool showing, open, opens;
    int opened, queued;
    bool collected;  // paid at once by the return flow
  };
  // 180 s is the inclusive minimum. From there on the greeting opens, queues behind another popup,
  // or leaves the store alone when it is already open. Only when it cannot open at all are the
  // credits paid at once, so an absence is never left without a way to collect.
  const Case cases[] = {
      {"a short absence is paid at once", 60, false, false, true, 0, 0, true},
      {"the configured minimum opens it", 180, false, false, true, 1, 0, false},
      {"behind another popup it is queued", 600, true, false, true, 0, 1, false},
      {"one open already: neither paid nor opened", 600, false, true, true, 0, 0, false},
      {"no template: paid at once", 600, false, false, false, 0, 0, true},
      {"nothing stored: nothing", 0, false, false, true, 0, 0, false},
  };
  for (const Case& c : cases) {
    Make();
    int opened = 0, queued = 0;
    DysonStorageGreeting g;
    g.popup_showing = [&c] { return c.showing; };
    // The count rises only when opening succeeds; with opens false the expression stops early and
    // reports failure to the flow.
    g.open_now = [&] { return c.opens && ++opened > 0; };
    g.enqueue = [&](std::function<void()>) { return ++queued > 0; };
    g.is_open = [&c] { return c.open; };
    // The flow must be in place before AwayFor, because the return it plays out is what asks the
    // hooks.
    E().SetStoragePopup(g.Flow());
    const BigDouble before = Eco().Credits();
    demo->AwayFor(c.away);
    EXPECT_EQ(opened, c.opened) << c.what;
    EXPECT_EQ(queued, c.queued) << c.what;
    EXPECT_EQ(Eco().Credits() > before, c.collected) << c.what;
    // Credits are either paid or kept, never both: something stays stored exactly when there was
    // an absence and the return flow did not pay it.
    EXPECT_EQ(Eco().Stored().Sign() > 0, c.away > 0 && !c.collected) << c.what;
  }
}

TEST_F(DysonPopupModelsTest, AQueuedGreetingHoldsLaterReturnsAndOpensWhenItsTurnComes) {
  Make();
  int opened = 0;
  std::vector<std::function<void()>> queue;
  DysonStorageGreeting g;
  bool showing = true;
  g.popup_showing = [&] { return showing; };
  g.open_now = [&] { return ++opened > 0; };
  // The callback is kept instead of run, so the test decides when the greeting's turn comes.
  g.enqueue = [&](std::function<void()> show) {
    queue.push_back(std::move(show));
    return true;
  };
  // Reports no open greeting throughout, so what holds back the second return can only be the
  // greeting still waiting in the queue.
  g.is_open = [] { return false; };
  E().SetStoragePopup(g.Flow());
  demo->AwayFor(600);
  const BigDouble stored = Eco().Stored();
  demo->AwayFor(600);
  EXPECT_EQ(queue.size(), 1u) << "a second return while one waits queues no other";
  EXPECT_TRUE(Eco().Stored() > stored) << "and pays nothing: the waiting greeting shows the whole store";
  // Order matters: the other popup closes first, then the queued callback runs and opens the
  // greeting through open_now. With nothing showing any more, the third return opens directly
  // instead of queueing.
  showing = false;
  queue[0]();
  EXPECT_EQ(opened, 1);
  demo->AwayFor(600);
  EXPECT_EQ(opened, 2) << "once shown, the next return greets again";
}

TEST_F(DysonPopupModelsTest, TheStorageTextNamesTheAbsenceTheCreditsAndAFullStore) {
  struct Case {
    std::int64_t away;
    bool full;
  };
  // The base store holds two hours of income, so three hours away fills it and 40 minutes does
  // not.
  for (const Case c : {Case{3 * 3600, true}, Case{40 * 60, false}}) {
    Make();
    // A greeting that accepts to show but displays nothing keeps the return flow from paying, so
    // the credits are still stored when the text is built.
    E().SetStoragePopup({.open = [] { return false; }, .show = [] { return true; }});
    demo->AwayFor(c.away);
    ASSERT_EQ(!(Eco().Stored() < Eco().StorageCap()), c.full);
    const std::string text = DysonPopupModels::StorageDescription(E());
    const BigDouble shown = c.full ? Eco().StorageCap() : Eco().Stored();
    // The text gives the real absence, three hours in the full case, although the credits beside
    // it stop at the two-hour cap.
    EXPECT_NE(text.find("<color=#F2D24A>" + D(static_cast<double>(c.away)) + "</color>"), std::string::npos) << text;
    EXPECT_NE(text.find("<color=#F2D24A>" + DysonEconomy::FormatCredits(shown) + "</color>"), std::string::npos) << text;
    const std::string hint = Loc::Get("Events.Dyson.Storage.FullHint", D(2 * 3600));
    EXPECT_EQ(text.find(hint) != std::string::npos, c.full) << text;
  }
}

// ---- the store ---------------------------------------------------------------------------------

TEST_F(DysonPopupModelsTest, WarpCardsReadTheirHoursAndFollowTheIncome) {
  Make();
  const DysonShopView v = DysonPopupModels::Shop(E());
  const char* hours[] = {"2", "12", "72"};
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(v.warps[i].hours, Loc::DurationUnit(std::stoll(hours[i]), Loc::TimeUnit::Hours));
  // Whole hours use the plain hours unit, fractions the general duration format: 1.5 h is 5400 s
  // and 2.5 h is 9000 s.
  EXPECT_EQ(DysonPopupModels::WarpHours(1.5), D(5400)) << "a part hour reads as a duration";
  EXPECT_EQ(DysonPopupModels::WarpHours(2.5), Loc::Duration(9000, 2, false, false));
  // One more level of the first generator raises the income, and the views are snapshots, so the
  // store has to be read again to see the new amounts.
  ASSERT_TRUE(Eco().TryBuy(0, 1));
  const DysonShopView after = DysonPopupModels::Shop(E());
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NE(after.warps[i].amount, v.warps[i].amount) << "a level raises every warp";
    EXPECT_EQ(after.warps[i].amount, DysonEconomy::FormatCredits(E().shop().WarpPayout(after.warps[i].product)));
  }
}

TEST_F(DysonPopupModelsTest, FreeBoostsFromABundleShowOneLineAndMakeTheBoosterFree) {
  // The configured bundle gives two x2 boosts and no x5 ones, and zero gems means that only a free
  // use can make the booster buyable.
  Make({.gems = 0, .config = R"({"BundleA":{"Name":"A","PrestigeMultiplier":2,"Gems":100,"FreeBoostX2":2}})"});
  const DysonBundleView a = DysonPopupModels::Bundle(E(), false);
  EXPECT_EQ(a.free_boosts, Loc::Get("Events.Dyson.Shop.FreeBoostCount", "2", "2")) << "a single line, no x5 line";
  EXPECT_EQ(a.multiplier, "x2");
  EXPECT_FALSE(DysonPopupModels::Boost(E(), false).buyable) << "no gems, no free use yet";
  ASSERT_TRUE(E().shop().Grant(DysonShop::kBundleA));
  const DysonBoostView x2 = DysonPopupModels::Boost(E(), false);
  EXPECT_EQ(x2.cost, Loc::Get("Events.Dyson.Shop.FreeBoosts", "2"));
  EXPECT_TRUE(x2.buyable) << "buyable with 0 gems";
  EXPECT_TRUE(DysonPopupModels::Bundle(E(), false).owned);
  EXPECT_FALSE(DysonPopupModels::Bundle(E(), false).buyable);
  // A booster without free uses keeps its ordinary cost text and does not announce zero free ones.
  EXPECT_EQ(DysonPopupModels::Boost(E(), true).cost.find(Loc::Get("Events.Dyson.Shop.FreeBoosts", "0")), std::string::npos);
}

TEST_F(DysonPopupModelsTest, OutsideAJoinedRunNothingIsBuyable) {
  // Not joining is the only option changed from the demo's defaults.
  Make({.join = false});
  const DysonShopView v = DysonPopupModels::Shop(E());
  for (const auto& b : v.bundles) EXPECT_FALSE(b.buyable);
  for (const auto& b : v.boosts) EXPECT_FALSE(b.buyable);
  for (const auto& w : v.warps) EXPECT_FALSE(w.buyable);
}

// ---- the prestige ------------------------------------------------------------------------------

TEST_F(DysonPopupModelsTest, ThePrestigeReadsTheGainBeforeAndAfterTheBundles) {
  // The two amounts add up to the base of the prestige: 400000 + 600000 = 1e6 lifetime credits,
  // worth 69 points. Both bundle rows read disabled and the total multiplier stays x1.0.
  Make({.credits = 400000, .lifetime = 600000});
  const std::string disabled = Loc::Get("Common.Disabled");
  DysonPrestigeView v = DysonPopupModels::Prestige(E());
  ASSERT_EQ(v.rows.size(), 6u);
  EXPECT_EQ(v.rows[0].value, DysonEconomy::FormatCredits(BigDouble(1e6)));
  EXPECT_EQ(v.rows[1].value, DysonEconomy::FormatPoints(BigDouble(69)));
  EXPECT_EQ(v.rows[2].value, disabled);
  EXPECT_EQ(v.rows[3].value, disabled);
  EXPECT_EQ(v.rows[4].value, "x1.0");
  EXPECT_EQ(v.rows[5].value, DysonEconomy::FormatPoints(BigDouble(69)));
  EXPECT_EQ(DysonPopupModels::Offers(E()), (DysonOffers{true, false}));

  // The first bundle doubles the gain, 69 x 2 = 138, while the base row still reads the gain
  // before bundles.
  ASSERT_TRUE(E().shop().Grant(DysonShop::kBundleA));
  v = DysonPopupModels::Prestige(E());
  EXPECT_EQ(v.rows[2].value, "x2.0");
  EXPECT_EQ(v.rows[4].value, "x2.0");
  EXPECT_EQ(v.rows[5].value, DysonEconomy::FormatPoints(BigDouble(138)));
  EXPECT_EQ(DysonPopupModels::Offers(E()), (DysonOffers{false, true})) << "the deluxe one is offered next";
  ASSERT_TRUE(E().shop().Grant(DysonShop::kBundleB));
  EXPECT_EQ(DysonPopupModels::Prestige(E()).rows[4].value, "x6.0");
  EXPECT_EQ(DysonPopupModels::Offers(E()), (DysonOffers{false, false}));

  const BigDouble points = Eco().Points();
  ASSERT_TRUE(v.can_prestige);
  ASSERT_TRUE(Eco().TryPrestige());
  // With both bundles the total is x6.0, so the prestige pays 69 x 6 = 414 and not the 138 in the
  // view read before the second grant.
  EXPECT_EQ(Eco().Points().ToDouble(), points.ToDouble() + 414);
  v = DysonPopupModels::Prestige(E());
  EXPECT_EQ(v.rows[1].value, DysonEconomy::FormatPoints(BigDouble(0))) << "right after a prestige the base is 0";
  EXPECT_FALSE(v.can_prestige);
}

// ---- the upgrades ------------------------------------------------------------------------------

TEST_F(DysonPopupModelsTest, UpgradeRowsReadTheirStepsAndTheirCaps) {
  // Points are plentiful, so a row that cannot be pressed is refused for its cap and not for its
  // price.
  Make({.points = 1e9});
  const std::string arrow = " \xE2\x86\x92 ";
  struct Case {
    DysonUpgradeKind kind;
    std::int32_t level;
    std::string effect, cost;
    bool interactable;
  };
  // The steps are linear: storage adds 900 s a level, so 7200 becomes 8100, and level 40 gives
  // 7200 + 40 x 900 = 43200 s, the 12 hours of the maxed text. An output level adds 30, so level 1
  // reads 30 to 60.
  const Case cases[] = {
      {DysonUpgradeKind::Storage, 0, D(7200) + arrow + D(8100), "", true},
      {DysonUpgradeKind::Storage, 40, Loc::Get("Events.Dyson.Upgrades.EffectMaxed", D(12 * 3600)), Loc::Get("Common.Max"), false},
      {DysonUpgradeKind::Speed, 0, "+" + Loc::Get("Events.Dyson.Upgrades.SpeedBonus", "0") + arrow + "+" +
                                       Loc::Get("Events.Dyson.Upgrades.SpeedBonus", "10"), "", true},
      {DysonUpgradeKind::Output, 1, "+" + Loc::Get("Events.Dyson.Upgrades.OutputBonus", "30") + arrow + "+" +
                                        Loc::Get("Events.Dyson.Upgrades.OutputBonus", "60"), "", true},
  };
  for (const Case& c : cases) {
    SetUpgrade(c.kind, c.level);
    const DysonUpgradeRowView r = DysonPopupModels::Upgrade(E(), c.kind, false, 24);
    EXPECT_EQ(r.effect, c.effect) << DysonUpgradeKindName(c.kind) << " " << c.level;
    // The shown level is one above the stored one, so an upgrade never bought reads as level 1.
    EXPECT_EQ(r.level, Loc::Get("Common.LevelDot", std::to_string(c.level + 1)));
    // An empty cost in the table means that the case does not check it.
    if (!c.cost.empty()) { EXPECT_EQ(r.cost, c.cost); }
    EXPECT_EQ(r.interactable, c.interactable);
    EXPECT_FALSE(r.tinted) << "a maxed cost keeps its colour, an affordable one too";
  }
}

TEST_F(DysonPopupModelsTest, TheExpandRowWaitsWhileAClaimOrReportIsOut) {
  Make({.points = 1e6});
  // The third argument says that the server is being waited on, the last is the seat's room in
  // cells. With a million points in hand, the wait alone blocks the button.
  const DysonUpgradeRowView busy = DysonPopupModels::Upgrade(E(), DysonUpgradeKind::Expand, true, 24);
  EXPECT_EQ(busy.cost, Loc::Get("Common.Loading"));
  EXPECT_FALSE(busy.interactable);
  EXPECT_FALSE(busy.tinted);
  const DysonUpgradeRowView idle = DysonPopupModels::Upgrade(E(), DysonUpgradeKind::Expand, false, 24);
  EXPECT_TRUE(idle.interactable);
  EXPECT_EQ(idle.cost, Loc::Get("Events.Dyson.Upgrades.Cost", DysonEconomy::FormatPoints(Eco().UpgradeCost(DysonUpgradeKind::Expand))));
  // The target is the next locked generator's cells (generator 3 needs 14), else the seat's room.
  EXPECT_EQ(idle.effect, Loc::Get("Events.Dyson.Upgrades.Cells", "6", "14"));
  const DysonUpgradeRowView other = DysonPopupModels::Upgrade(E(), DysonUpgradeKind::Speed, true, 24);
  EXPECT_TRUE(other.interactable) << "only the expand row waits on the server";
}

TEST_F(DysonPopupModelsTest, TheExpandUpgradeBuysWithinTheSeatAndReportsNoRoomPastIt) {
  struct Case {
    std::int32_t cells;
    double points;
    DysonExpandOutcome outcome;
    std::int32_t cells_after;
  };
  // Without a seat the player owns its home block only: 6 columns of 4 rows.
  const Case cases[] = {
      {6, 1e6, DysonExpandOutcome::Done, 7},
      {24, 1e9, DysonExpandOutcome::NoRoom, 24},
      {6, 0, DysonExpandOutcome::NotEnoughPoints, 6},
  };
  for (const Case& c : cases) {
    Make({.points = c.points, .cells = c.cells});
    EXPECT_EQ(E().ExpandCapacity(), 24);
    // Empty until the callback runs. Nothing is pumped before it is checked, so these outcomes
    // must be reported before TryExpand returns.
    std::optional<DysonExpandOutcome> got;
    E().expander().TryExpand([&](DysonExpandOutcome o) { got = o; });
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, c.outcome);
    EXPECT_EQ(Eco().Cells(), c.cells_after);
  }
  struct Warning {
    DysonExpandOutcome outcome;
    const char* key;
  };
  // An empty key means no warning: Done needs none, and Busy passes in silence.
  for (const Warning w : {Warning{DysonExpandOutcome::Done, ""}, Warning{DysonExpandOutcome::NotEnoughPoints, "Messages.Dyson.NotEnoughDysonPoints"},
                          Warning{DysonExpandOutcome::NoRoom, "Messages.Dyson.NoRoom"}, Warning{DysonExpandOutcome::Busy, ""},
                          Warning{DysonExpandOutcome::Failed, "Messages.ConnectionFailed"},
                          Warning{DysonExpandOutcome::NotInEvent, "Events.Dyson.EventOver"}}) {
    EXPECT_EQ(DysonPopupModels::ExpandWarning(w.outcome), w.key);
    // A key that is returned must also exist in the string tables, or the player would get no
    // proper text for the warning.
    if (*w.key) { EXPECT_TRUE(Loc::Has(w.key)) << w.key; }
  }
}

}  // namespace
}  // namespace orv::events
