// The terraform screens' models over the scripted event: stations open strictly in order and a
// level bought through the row's buyer spends and levels; every button that is off says why
// (maxed, short of POP or Terra Gems, outside the run, not sold); a product the store does not
// price is never offered; the station's figures at the cap; the upgrades' first level; the
// collector collects once; the HUD's percent.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/format.h"
#include "game/events/terraform/screens/terraform_screen_models.h"
#include "game/localization/localization.h"
#include "tests/game/events/terraform/screens/terraform_screens_scope.h"

namespace orv::events {
namespace {

// Holds one scripted demo through `scope`, made by Start. Ev() and Eco() look the demo up on each
// call, so they follow a second Start within a test; a reference or a buyer taken earlier should
// not be carried across it.
class TerraformScreenModelsTest : public ::testing::Test {
 protected:
  TerraformScreensDemo& Start(TerraformScreensDemo::Options o = {}) { return scope.Make(std::move(o)); }
  TerraformEvent& Ev() { return scope.demo->event(); }
  TerraformEconomy& Eco() { return scope.demo->economy(); }
  // Empties the POP wallet.
  void Spend() { Eco().state().Run().Wallet = BigDouble(0); }
  TerraformScreensScope scope;
};

TEST_F(TerraformScreenModelsTest, StationsOpenStrictlyInOrderThroughTheUnlockRow) {
  // No station is open, and the POP is plenty for the whole planet, so in the loop order alone
  // decides what is offered.
  Start({.levels = {}, .pop = 1e12});
  const std::int32_t count = Eco().StationCount();
  ASSERT_GE(count, 3);
  for (std::int32_t i = 0; i < 3; ++i) {
    // Before pass i exactly i stations are open, so the number built is also the index of the next
    // one: with 2 built, station 2 is offered.
    EXPECT_EQ(TerraformScreenModels::BuiltCount(Ev()), i);
    const IdleUnlockView u = TerraformScreenModels::Unlock(Ev());
    ASSERT_EQ(u.next, i) << "the lowest closed station is offered, none after it";
    EXPECT_NE(u.text.find(Eco().StationName(i)), std::string::npos) << u.text;
    EXPECT_NE(u.text.find(TerraformScreenModels::Pop(Eco().OpenCost(i))), std::string::npos) << u.text;
    EXPECT_TRUE(u.interactable);
    // The call takes no index; the economy picks the station, and the row's `next` must agree with
    // that pick.
    ASSERT_TRUE(Eco().TryOpenNext());
    EXPECT_FALSE(Eco().IsOpen(i + 1)) << "opening one station opens no other";
  }
  for (std::int32_t i = 3; i < count; ++i) ASSERT_TRUE(Eco().TryOpenNext());
  EXPECT_EQ(TerraformScreenModels::Unlock(Ev()).next, -1) << "with every station open the row hides";

  // The next station's price out of reach: the row is off.
  Start({.levels = {5}, .pop = 0});
  // Clears the wallet outright, so the price is out of reach whatever the start left in it.
  Spend();
  const IdleUnlockView off = TerraformScreenModels::Unlock(Ev());
  // One level entry opens station 0 alone, so station 1 is next. The row goes on naming it while
  // its button is off; -1 is kept for a planet with nothing left to open.
  EXPECT_EQ(off.next, 1);
  EXPECT_FALSE(off.interactable);
}

TEST_F(TerraformScreenModelsTest, ALevelBoughtThroughTheRowSpendsItsPriceAndLevels) {
  Start({.levels = {3}, .pop = 1e9});
  // Both figures are read before the purchase, because the wallet changes with it and LevelCost
  // then tells the price of the following level.
  const double before = Eco().Wallet().ToDouble(), cost = Eco().LevelCost(0);
  const IdleGeneratorRowView v = TerraformScreenModels::GeneratorRow(Ev(), 0);
  EXPECT_EQ(v.cost, TerraformScreenModels::Pop(cost));
  EXPECT_TRUE(v.affordable);
  EXPECT_EQ(v.level, "Lv. 3/" + std::to_string(Eco().StationCap(0)));
  TerraformGeneratorBuyer buyer(Ev(), 0);
  IdleBought out;
  ASSERT_TRUE(buyer.Buy(out));
  EXPECT_EQ(out.levels, 1);
  EXPECT_EQ(Eco().Level(0), 4);
  // The tolerance is relative to the wallet, about 1 POP for a wallet near 1e9, to absorb
  // floating-point rounding in the subtraction.
  EXPECT_NEAR(Eco().Wallet().ToDouble(), before - cost, before * 1e-9);
  EXPECT_EQ(TerraformScreenModels::GeneratorRow(Ev(), 0).level, "Lv. 4/" + std::to_string(Eco().StationCap(0)));

  // A level reaching a doubling: the economy tells it once (the scene's screen toasts it); the
  // row adds no toast of its own, so it is not told twice.
  const std::int32_t every = Ev().config().DoublingEvery();
  // One level short of the doubling, so the single level bought next reaches it: if a doubling
  // came every 25 levels, this would set 24 and the buyer would make it 25. The listener is
  // connected after this line, so just the purchase is counted.
  Eco().SetLevel(0, every - 1, false);
  int told = 0;
  Connection c = Eco().Doubled.Connect(nullptr, [&](std::int32_t, std::int32_t) { ++told; });
  IdleBought doubled;
  ASSERT_TRUE(buyer.Buy(doubled));
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(doubled.toasts.empty());
  // The listener writes to the local `told`, while the economy lives on in the fixture, so it is
  // disconnected before the local goes out of scope.
  c.Disconnect();
}

TEST_F(TerraformScreenModelsTest, AStationRowSaysWhyItsButtonIsOff) {
  Start({.levels = {1}, .pop = 0});
  const std::int32_t cap = Eco().StationCap(0);
  struct Case {
    const char* what;
    std::int32_t level;
    double pop;
    bool affordable, maxed;
    std::string cost, reason;  // empty cost: the price
  };
  // The third case has the same wealth as the first, which shows that the cap alone turns the
  // button off: a maxed row is not affordable at any wealth, and its reason speaks of the cap and
  // not of POP.
  const Case cases[] = {
      {"affordable", 2, 1e15, true, false, "", ""},
      {"short of POP", 2, 0, false, false, "", Loc::Get("Messages.Terraform.NotEnoughPop")},
      {"at its cap, however rich", cap, 1e15, false, true, Loc::Get("Common.Max"), Loc::Get("Messages.Terraform.StationMaxed")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Eco().SetLevel(0, c.level, false);
    // Emptied for each case, as the POP earned by an earlier one would otherwise still be there
    // and the case short of POP would find a rich wallet.
    Spend();
    if (c.pop > 0) Eco().Earn(c.pop);
    const IdleGeneratorRowView v = TerraformScreenModels::GeneratorRow(Ev(), 0);
    EXPECT_EQ(v.affordable, c.affordable);
    EXPECT_EQ(v.maxed, c.maxed);
    // An empty expectation stands for the live price at the case's level, so the table needs no
    // change when the prices do.
    EXPECT_EQ(v.cost, c.cost.empty() ? TerraformScreenModels::Pop(Eco().LevelCost(0)) : c.cost);
    EXPECT_EQ(v.disabled_reason, c.reason);
  }
  // A maxed station buys nothing through its row.
  TerraformGeneratorBuyer buyer(Ev(), 0);
  // Relies on the last case above having left the station at its cap with a rich wallet: the
  // refusal then comes from the cap and not from a lack of POP. Keep that case last.
  IdleBought out;
  EXPECT_FALSE(buyer.Buy(out));
  EXPECT_EQ(Eco().Level(0), cap);
}

TEST_F(TerraformScreenModelsTest, UpgradeRowsStartAtLevelOneAndSayWhyTheyAreOff) {
  Start({.terra_gems = 0});
  using K = TerraformUpgradeKind;
  const auto kinds = TerraformScreenModels::UpgradeKinds(Ev());
  EXPECT_EQ(kinds.size(), static_cast<std::size_t>(kTerraformUpgradeKinds));
  const TerraformUpgradeRowView pop = TerraformScreenModels::Upgrade(Ev(), K::PopMultiplier);
  // The label is one above the number of levels bought: none bought reads "Lv. 1", and the single
  // purchase below makes it "Lv. 2".
  EXPECT_EQ(pop.level, "Lv. 1") << "a level never bought reads as level 1";
  // The effect reads from the present value to the next level's; the escapes are the
  // multiplication sign and the right arrow.
  EXPECT_EQ(pop.effect, "\u00D71 \u2192 \u00D71.25");
  EXPECT_FALSE(pop.interactable);
  // The tint tells the two kinds of "off" apart: a row short of Terra Gems keeps it, a row at its
  // highest level, checked below, loses it.
  EXPECT_TRUE(pop.tinted);
  EXPECT_EQ(TerraformScreenModels::UpgradeDisabledReason(Ev(), K::PopMultiplier), Loc::Get("Messages.Terraform.NotEnoughTerraGems"));

  // Bought with the Terra Gems it costs: the level moves and the gems go.
  const std::int64_t cost = Eco().UpgradeNextCost(K::PopMultiplier);
  // Awards exactly the price. The button must therefore accept a balance equal to the cost, and
  // the balance of 0 after the purchase shows that the whole price was taken.
  Eco().AwardDirect(cost);
  EXPECT_TRUE(TerraformScreenModels::Upgrade(Ev(), K::PopMultiplier).interactable);
  EXPECT_EQ(TerraformScreenModels::UpgradeDisabledReason(Ev(), K::PopMultiplier), "");
  ASSERT_TRUE(Eco().TryBuyUpgrade(K::PopMultiplier));
  EXPECT_EQ(Eco().Gems(), 0);
  EXPECT_EQ(TerraformScreenModels::Upgrade(Ev(), K::PopMultiplier).level, "Lv. 2");

  // At its highest level: "Max", off, untinted, and its reason.
  const TerraformUpgradeDef* def = Eco().UpgradeDef(K::LuckyCycle);
  ASSERT_NE(def, nullptr);
  // Writes the level straight into the state, without paying. The balance is 0 by now, so the
  // reason checked below also shows that "maxed" is told ahead of "not enough Terra Gems".
  Eco().state().SetUpgradeLevel(K::LuckyCycle, def->MaxLevel);
  const TerraformUpgradeRowView maxed = TerraformScreenModels::Upgrade(Ev(), K::LuckyCycle);
  EXPECT_TRUE(maxed.maxed);
  EXPECT_EQ(maxed.cost, Loc::Get("Common.Max"));
  EXPECT_FALSE(maxed.interactable);
  EXPECT_FALSE(maxed.tinted);
  EXPECT_EQ(TerraformScreenModels::UpgradeDisabledReason(Ev(), K::LuckyCycle), Loc::Get("Messages.Terraform.UpgradeMaxed"));
}

TEST_F(TerraformScreenModelsTest, AProductTheStoreDoesNotPriceIsNeverOffered) {
  Start();
  // The store sells bundle A and the small pack only.
  StoreFront::PriceOf = [](const std::string& id) -> std::optional<StorePrice> {
    // Any other id gets no price, which is how a product unknown to the store looks to the models.
    if (id == TerraformShop::kBundleA || id == TerraformShop::kPackSmall) return StorePrice{"$4.99", "USD"};
    return std::nullopt;
  };
  const TerraformShopView v = TerraformScreenModels::Shop(Ev());
  EXPECT_TRUE(v.bundles[0].priced);
  EXPECT_EQ(v.bundles[0].price, "$4.99");
  EXPECT_TRUE(v.bundles[0].buyable);
  EXPECT_TRUE(v.packs[0].buyable);
  // These cards belong to a joined run and are not owned; the lack of a price is what turns them
  // off, and the reason says so.
  for (const TerraformProductCard* c : {&v.bundles[1], &v.packs[1], &v.packs[2]}) {
    SCOPED_TRACE(c->product);
    EXPECT_FALSE(c->priced);
    EXPECT_TRUE(c->price.empty());
    EXPECT_FALSE(c->buyable);
    EXPECT_EQ(c->disabled_reason, Loc::Get("Common.NotAvailable"));
  }
  // The packs carry their own names and Terra Gems, the bundles their multipliers and contents.
  EXPECT_EQ(v.packs[0].name, Ev().config().PackName(0));
  EXPECT_NE(v.packs[0].name, v.packs[1].name);
  EXPECT_NE(v.packs[1].name, v.packs[2].name);
  // Compared with the config's own amount, so a change of the pack's size does not break this. The
  // "x5" on the next line is literal and follows the second bundle's multiplier.
  EXPECT_EQ(v.packs[2].details, TerraformScreenModels::Gems(Ev().config(), Ev().config()->PackLarge.TerraGems));
  EXPECT_NE(v.bundles[1].details.find("x5"), std::string::npos) << v.bundles[1].details;

  // An owned bundle is marked and not sold again.
  Ev().shop().GrantToRun(TerraformShop::kBundleA);
  // Cards are snapshots, so this one is built again after the grant; `false` picks the first
  // bundle. The store still prices it, so here owning it is what stops the sale.
  const TerraformProductCard owned = TerraformScreenModels::Bundle(Ev(), false);
  EXPECT_TRUE(owned.owned);
  EXPECT_FALSE(owned.buyable);
  EXPECT_EQ(owned.disabled_reason, Loc::Get("Messages.Terraform.BundleOwned"));
}

TEST_F(TerraformScreenModelsTest, OutsideTheJoinedRunEveryBuyOfTheShopIsOff) {
  // Prices every product, so a missing price cannot be what turns the cards off below.
  StoreFront::PriceOf = [](const std::string&) -> std::optional<StorePrice> { return StorePrice{"$1.99", "USD"}; };
  Start({.join = false});
  const TerraformShopView v = TerraformScreenModels::Shop(Ev());
  const std::string outside = Loc::Get("Messages.Terraform.OutsideRun");
  // For the bundles just the button is checked; the packs and the boosts must also give being
  // outside the run as their reason.
  for (const TerraformProductCard& c : v.bundles) EXPECT_FALSE(c.buyable) << c.product;
  for (const TerraformProductCard& c : v.packs) {
    EXPECT_FALSE(c.buyable) << c.product;
    EXPECT_EQ(c.disabled_reason, outside);
  }
  for (const TerraformBoostCard& b : v.boosts) {
    EXPECT_FALSE(b.buyable);
    EXPECT_EQ(b.disabled_reason, outside);
  }
}

TEST_F(TerraformScreenModelsTest, ABoostCardCostsTerraGemsAndShowsItsTimeWhileItRuns) {
  Start({.terra_gems = 0});
  // `false` picks the x2 boost, here and in TryUseBoost below. Each view is a snapshot and has to
  // be built again after the balance or the boost changes.
  TerraformBoostCard x2 = TerraformScreenModels::Boost(Ev(), false);
  EXPECT_EQ(x2.cost, TerraformScreenModels::Gems(Ev().config(), Ev().config()->BoostX2Cost));
  EXPECT_FALSE(x2.buyable);
  EXPECT_EQ(x2.disabled_reason, Loc::Get("Messages.Terraform.NotEnoughTerraGems"));
  Eco().AwardDirect(Ev().config()->BoostX2Cost);
  x2 = TerraformScreenModels::Boost(Ev(), false);
  EXPECT_TRUE(x2.buyable);
  ASSERT_TRUE(Eco().TryUseBoost(false));
  x2 = TerraformScreenModels::Boost(Ev(), false);
  EXPECT_TRUE(x2.active);
  // While the boost runs, the card drops its price and shows the time left in its status.
  EXPECT_TRUE(x2.cost.empty());
  // No demo time is waited between the purchase and this view, so the full length shows: 30
  // minutes and no seconds.
  EXPECT_EQ(x2.status, "30 min 00 s");
  EXPECT_EQ(Eco().Gems(), 0);
}

TEST_F(TerraformScreenModelsTest, TheBoostInfoShowsEachInactiveSourceDisabled) {
  Start();
  const std::vector<InfoRow> rows = TerraformScreenModels::BoostInfo(Ev());
  // The rows are read by position below, so their number is asserted before any is indexed.
  ASSERT_EQ(rows.size(), 6u);
  const std::string off = Loc::Get("Common.Disabled");
  EXPECT_EQ(rows[0].value, "x1.00");
  EXPECT_EQ(rows[1].value, off);
  EXPECT_EQ(rows[2].value, off);
  EXPECT_EQ(rows[3].value, off);
  EXPECT_EQ(rows[4].value, "x1.00") << "the upgrade is always shown";
  EXPECT_EQ(rows[5].value, "x1.00");
  Ev().shop().GrantToRun(TerraformShop::kBundleB);
  const std::vector<InfoRow> b = TerraformScreenModels::BoostInfo(Ev());
  // The grant turns row 3 from disabled into a figure and lifts row 5 with it, from x1.00 to
  // x5.00, while the upgrade's row stood at x1.00.
  EXPECT_EQ(b[3].value, "x5.00");
  EXPECT_EQ(b[5].value, "x5.00");
}

TEST_F(TerraformScreenModelsTest, TheStationFiguresAtTheCap) {
  // Two stations are open, one level each. The first is then raised to its cap and the second
  // stays below its first doubling, so one planet gives both ends of the range.
  Start({.levels = {1, 1}});
  const std::int32_t cap = Eco().StationCap(0);
  Eco().SetLevel(0, cap, false);
  const IdleGeneratorInfoView v = TerraformScreenModels::GeneratorInfo(Ev(), 0);
  ASSERT_EQ(v.rows.size(), 9u);
  EXPECT_EQ(v.title, Eco().StationName(0));
  EXPECT_EQ(v.rows[0].value, std::to_string(cap) + "/" + std::to_string(cap));
  EXPECT_EQ(v.rows[3].value, "\u2014") << "no doubling past the cap";
  EXPECT_EQ(v.rows[8].value, Loc::Get("Common.Max"));
  // A station below one doubling shows its multiplier disabled; the shares add up to 100 %.
  const IdleGeneratorInfoView low = TerraformScreenModels::GeneratorInfo(Ev(), 1);
  EXPECT_EQ(low.rows[2].value, Loc::Get("Common.Disabled"));
  // std::stod reads the leading number and stops at the first character that is not part of it, so
  // a unit after the figure does no harm.
  const double share = std::stod(v.rows[5].value) + std::stod(low.rows[5].value);
  // With two stations open their shares make up the whole. The tolerance leaves room for two
  // displayed figures each rounded to a tenth: at most 0.05 off apiece, 0.1 together.
  EXPECT_NEAR(share, 100, 0.11);
  // A station outside the planet shows nothing.
  EXPECT_TRUE(TerraformScreenModels::GeneratorInfo(Ev(), Eco().StationCount()).rows.empty());
}

// A station's figures and name read in the current language: the cycle's and the rate's unit
// words, and the station's own name in the title.
TEST_F(TerraformScreenModelsTest, TheStationFiguresTakeTheLanguagesWords) {
  struct Case {
    const char* language;
    std::string second, per_second, title;
  };
  const Case cases[] = {{"en", " s", "/s", "Woodland"},
                        {"de", " Sek", "/s", "Waldland"},
                        {"ja", "秒", "/秒", "森林地帯"},
                        {"ar", "ث", "/ث", "غابات"}};
  Start({.levels = {3, 1}});
  // The expected titles are the station names of art planet 1, so the test stops here if the run
  // starts on another one.
  ASSERT_EQ(Eco().config().ArtPlanet(Eco().Planet()), 1);
  // Formatted once, ahead of the loop: the digits must be the same in each language and just the
  // unit after them changes, so " s" becomes " Sek" in German.
  const std::string cycle = fmt::Format(Eco().CycleSeconds(0), "0.##");
  for (const Case& c : cases) {
    // The view's strings are made when it is built, so the language is set first and the view
    // built anew for each case.
    Loc::SetLanguage(c.language);
    const IdleGeneratorInfoView v = TerraformScreenModels::GeneratorInfo(Ev(), 0);
    ASSERT_EQ(v.rows.size(), 9u);
    EXPECT_EQ(v.title, c.title);
    EXPECT_EQ(v.rows[4].value, cycle + c.second) << c.language;
    EXPECT_TRUE(v.rows[7].value.ends_with(c.per_second)) << c.language << ": " << v.rows[7].value;
  }
  // The language is shared by the whole process, so English is put back for the tests that follow.
  Loc::SetLanguage("en");
}

TEST_F(TerraformScreenModelsTest, TheCollectorCollectsOnceAndOffersOneBundleAtATime) {
  Start({.terra_gems = 0});
  TerraformCollectorView v = TerraformScreenModels::Collector(Ev());
  EXPECT_FALSE(v.can_collect) << "nothing whole stored yet";
  // The first flag offers bundle A, the second bundle B. B's turn comes once A is owned, and with
  // both owned neither is offered, as the end of this test checks.
  EXPECT_EQ(v.offers, (IdleOffers{true, false}));
  // The cast drops a fraction of a second, and the added second makes up for it. With an interval
  // of 100.5 s, three take 301.5 s; the cast gives 301 and the wait is 302, enough for the third
  // gem and well short of a fourth.
  scope.demo->Wait(static_cast<std::int64_t>(Eco().CollectorIntervalSeconds() * 3) + 1);
  v = TerraformScreenModels::Collector(Ev());
  ASSERT_TRUE(v.can_collect);
  EXPECT_EQ(v.stored, 3);
  EXPECT_EQ(v.rows[0].value, "3 / " + std::to_string(Eco().CollectorCapacity()));
  EXPECT_EQ(Eco().Collect(), 3);
  EXPECT_EQ(Eco().Gems(), 3);
  // The first collect emptied the store and no time has passed since, so there is nothing whole
  // left to pay and the balance stays at 3.
  EXPECT_EQ(Eco().Collect(), 0) << "a second collect pays nothing";
  EXPECT_FALSE(TerraformScreenModels::Collector(Ev()).can_collect);
  EXPECT_EQ(Eco().Gems(), 3);

  Ev().shop().GrantToRun(TerraformShop::kBundleA);
  EXPECT_EQ(TerraformScreenModels::Collector(Ev()).offers, (IdleOffers{false, true}));
  Ev().shop().GrantToRun(TerraformShop::kBundleB);
  EXPECT_EQ(TerraformScreenModels::Collector(Ev()).offers, (IdleOffers{false, false}));
}

TEST_F(TerraformScreenModelsTest, TheCollectorGreetsEveryEntryAfterTheFirst) {
  Start();
  // Start has already made the first entry, so the Leave and TryEnter below make the second, the
  // first one to be greeted.
  EXPECT_EQ(Ev().state().Run().Entries, 1);
  EXPECT_FALSE(TerraformScreenModels::CollectorGreets(Ev())) << "the first entry";
  Ev().events().Leave();
  ASSERT_TRUE(Ev().events().TryEnter());
  EXPECT_TRUE(TerraformScreenModels::CollectorGreets(Ev()));
  // Outside the joined run there is nothing to greet with.
  Start({.join = false});
  EXPECT_FALSE(TerraformScreenModels::CollectorGreets(Ev()));
}

TEST_F(TerraformScreenModelsTest, TheAdBoostButtonIsOffWhileTheBoostHoldsItsMost) {
  Start();
  const auto& c = Ev().config().data();
  // The second argument says whether an ad is on offer. Without it the button is off even though
  // the boost has room.
  TerraformAdBoostView v = TerraformScreenModels::AdBoost(Ev(), true);
  EXPECT_EQ(v.added, "+5 min");
  EXPECT_TRUE(v.interactable);
  EXPECT_FALSE(v.running);
  EXPECT_FALSE(TerraformScreenModels::AdBoost(Ev(), false).interactable) << "not offered";
  // The last argument tells that another popup is showing; an ad on offer and room in the boost do
  // not open the tap then.
  EXPECT_FALSE(TerraformScreenModels::AdTapOpens(Ev(), true, true)) << "over another popup";
  // Grants until the time added reaches the most, rounding the number of ads up: at 300 s an ad
  // and a most of 1000 s, i runs from 0 to 3 and four grants are made.
  for (int i = 0; i * c.AdBoostSecondsPerAd < c.AdBoostMaxSeconds; ++i) Eco().GrantAdBoost(2);
  v = TerraformScreenModels::AdBoost(Ev(), true);
  EXPECT_TRUE(v.running);
  EXPECT_FLOAT_EQ(v.fill, 1);
  EXPECT_FALSE(v.interactable);
  // No popup is in the way and an ad is on offer, so the full boost alone keeps the tap from
  // opening.
  EXPECT_FALSE(TerraformScreenModels::AdTapOpens(Ev(), true, false));
}

TEST(TerraformScreenTexts, PercentAndFormats) {
  struct Case {
    double p;
    bool completing;
    std::int32_t want;
  };
  // A percent is cut down and not rounded: 0.999 is 99.9 and reads 99, so 100 is not shown early.
  // While the planet is completing the same value reads 100. A negative or NaN progress reads 0.
  for (const Case& c : {Case{0.999, false, 99}, Case{0.999, true, 100}, Case{1.0, false, 100}, Case{-1, false, 0},
                        Case{std::nan(""), false, 0}})
    EXPECT_EQ(TerraformScreenModels::ProgressPercent(c.p, c.completing), c.want) << c.p;
  // A negative amount is shown as zero, without a minus sign.
  EXPECT_EQ(TerraformScreenModels::Pop(-5), TerraformScreenModels::Pop(0));
}

}  // namespace
}  // namespace orv::events
