// What the asteroid event's own screens show, read from a run headless: the multiplier and gap
// rules, the weapon pick's kept offer, the weapon info, the fleet upgrades' rows, the shop's cards,
// the multiplier's factors, the collector, and the field-completed popup held while another shows.
#include <gtest/gtest.h>

#include "asteroid_test_fixture.h"
#include "game/events/asteroid/screens/asteroid_screen_models.h"
#include "game/events/asteroid/screens/asteroid_screens.h"
#include "engine/platform/format.h"
#include "game/localization/localization.h"
#include "game/state/notation.h"

namespace orv::events {
namespace {

class ScreenModels : public AsteroidRunTest {
 protected:
  void SetUp() override {
    AsteroidRunTest::SetUp();
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
  }
  std::string Disabled() const { return Loc::Get("Common.Disabled"); }
};

TEST(ScreenModelRules, MultiplierTextsAndGaps) {
  struct Case {
    double value;
    const char* bundle;
  } cases[] = {{2, "x2"}, {1.5, "x1.5"}, {2.345, "x2.35"}, {1, ""}, {0.5, ""}};
  for (const Case& c : cases) EXPECT_EQ(AsteroidScreenModels::BundleMultiplier(c.value), c.bundle) << c.value;
  EXPECT_EQ(AsteroidScreenModels::UpgradeMultiplier(1.5625), "\xC3\x97" "1.56");

  // The gap lifts the player strictly above the target, never less than one.
  struct Gap {
    double target, own, gap;
  } gaps[] = {{200, 100, 101}, {100, 100, 1}, {50, 100, 1}};
  for (const Gap& g : gaps)
    EXPECT_DOUBLE_EQ(AsteroidScreenModels::GapAbove(BigDouble(g.target), BigDouble(g.own)).ToDouble(), g.gap) << g.target;
}

TEST_F(ScreenModels, FactorsReadDisabledAtOneUnlessAlwaysShown) {
  EXPECT_EQ(AsteroidScreenModels::Factor(1.00005, false), Disabled());
  EXPECT_EQ(AsteroidScreenModels::Factor(1, true), "x1.00");
  EXPECT_EQ(AsteroidScreenModels::Factor(2, false), "x2.00");

  std::vector<InfoRow> rows = AsteroidScreenModels::BoostInfo(*run);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].value, "x1.00");
  for (int i : {1, 2, 3}) EXPECT_EQ(rows[static_cast<std::size_t>(i)].value, Disabled()) << i;
  EXPECT_EQ(rows[4].value, "x1.00");
  EXPECT_EQ(rows[5].value, "x1.00");

  // The x2 booster and the deluxe bundle show on their own rows and in the total.
  state->SetAsteroidGems(1000, 0);
  ASSERT_TRUE(run->boosts.TryUse(false));
  run->shop.GrantToRun(AsteroidShop::kBundleB);
  rows = AsteroidScreenModels::BoostInfo(*run);
  EXPECT_EQ(rows[1].value, "x2.00");
  EXPECT_EQ(rows[2].value, Disabled()) << "bundle A is not owned";
  EXPECT_EQ(rows[3].value, "x5.00");
  EXPECT_EQ(rows[5].value, "x10.00");
}

TEST_F(ScreenModels, WeaponPickKeepsItsOfferUntilRerolledOnce) {
  const WeaponPickView first = AsteroidScreenModels::WeaponPick(*run);
  ASSERT_EQ(first.offer.size(), static_cast<std::size_t>(AsteroidScreenModels::kPickCards));
  EXPECT_EQ(first.names.size(), first.offer.size());
  for (const std::string& n : first.names) EXPECT_FALSE(n.empty());
  EXPECT_TRUE(first.can_reroll);
  EXPECT_EQ(AsteroidScreenModels::WeaponPick(*run).offer, first.offer) << "reopening shows the same offer";

  const std::vector<std::int32_t> rerolled = run->economy.RerollPicks(AsteroidScreenModels::kPickCards);
  const WeaponPickView after = AsteroidScreenModels::WeaponPick(*run);
  EXPECT_EQ(after.offer, rerolled);
  EXPECT_FALSE(after.can_reroll) << "one reroll per offer";
}

TEST_F(ScreenModels, WeaponInfoOfAnUnownedAndAnOwnedWeapon) {
  // Find a weapon the run does not own.
  std::int32_t unowned = -1;
  for (std::int32_t w = 0; w < run->economy.WeaponCount(); ++w)
    if (!run->economy.IsWeaponOwned(w)) unowned = w;
  ASSERT_GE(unowned, 0);
  const WeaponInfoView v = AsteroidScreenModels::WeaponInfo(*run, unowned);
  ASSERT_EQ(v.rows.size(), 10u);
  EXPECT_EQ(v.rows[0].value, "0");
  EXPECT_EQ(v.rows[1].value, "0");
  EXPECT_EQ(v.rows[2].value, Disabled());
  for (int i : {4, 5, 6}) EXPECT_EQ(v.rows[static_cast<std::size_t>(i)].value, "\xE2\x80\x94") << i;
  EXPECT_EQ(v.rows[7].value, "0") << "statistics show for an unowned weapon too";

  // The only owned weapon has the whole share; the attack speed follows the fleet's multiplier.
  std::int32_t owned = -1;
  for (std::int32_t w = 0; w < run->economy.WeaponCount(); ++w)
    if (run->economy.IsWeaponOwned(w)) owned = w;
  ASSERT_GE(owned, 0);
  ASSERT_EQ(run->economy.OwnedWeaponCount(), 1);
  const WeaponInfoView o = AsteroidScreenModels::WeaponInfo(*run, owned);
  EXPECT_EQ(o.rows[0].value, std::to_string(run->economy.WeaponLevel(owned)));
  EXPECT_EQ(o.rows[6].value, "100.0%");
  const float interval = config->Weapons[static_cast<std::size_t>(owned)].FireInterval;
  EXPECT_EQ(o.rows[5].value, fmt::Format(run->economy.AttackSpeedMult() / std::max(interval, 0.01f), "0.00") + "/s");
  EXPECT_TRUE(AsteroidScreenModels::WeaponInfo(*run, 99).rows.empty()) << "an index outside the list";
}

TEST_F(ScreenModels, UpgradeRowsForShipsAndUpgrades) {
  const std::int32_t ships = run->economy.ShipCount();
  std::vector<UpgradeRowView> rows = AsteroidScreenModels::Upgrades(*run, false);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(ships) + config->Upgrades.size());
  // A ship not owned yet: locked, its start slots, the unlock price.
  std::size_t locked = rows.size();
  for (std::size_t i = 0; i < static_cast<std::size_t>(ships); ++i)
    if (!run->economy.IsShipOwned(static_cast<std::int32_t>(i))) locked = i;
  ASSERT_LT(locked, rows.size());
  const AsteroidShipDef& def = config->Ships[locked];
  EXPECT_EQ(rows[locked].level, Loc::Get("Events.Asteroid.Upgrades.ShipLocked"));
  EXPECT_EQ(rows[locked].effect, "0 \xE2\x86\x92 " + std::to_string(def.EffectiveStartSlots()));
  EXPECT_EQ(rows[locked].cost, Loc::Get("Events.Asteroid.Upgrades.UnlockCost", run->gems.Format(def.UnlockCost)));
  EXPECT_FALSE(rows[locked].affordable);

  // Bought with enough gems, the same row shows the ship's slots and the slot price.
  state->SetAsteroidGems(def.UnlockCost + 10, 0);
  EXPECT_TRUE(AsteroidScreenModels::Upgrades(*run, false)[locked].affordable);
  ASSERT_TRUE(AsteroidScreenModels::Buy(*run, rows[locked]));
  rows = AsteroidScreenModels::Upgrades(*run, false);
  EXPECT_EQ(rows[locked].level, Loc::Get("Events.Asteroid.Upgrades.ShipSlots", def.EffectiveStartSlots(), def.MaxSlots));

  // The first upgrade reads level 1 before any purchase, its value now and next.
  const UpgradeRowView& dmg = rows[static_cast<std::size_t>(ships)];
  EXPECT_EQ(dmg.level, Loc::Get("Common.LevelDot", 1));
  EXPECT_EQ(dmg.effect, "\xC3\x97" "1 \xE2\x86\x92 \xC3\x97" "1.25");
  EXPECT_EQ(dmg.cost, Loc::Get("Events.Asteroid.Upgrades.Cost", run->gems.Format(90)));

  // In the solo variant the one ship row is named as slots.
  EXPECT_EQ(AsteroidScreenModels::Upgrades(*run, true)[0].name, Loc::Get("Content.Solar.Upgrade.WeaponSlots.Name"));
}

// A locked ship's line counts its start slots in English: one slot, two slots.
TEST_F(ScreenModels, ALockedShipsLineCountsItsSlotsInEnglish) {
  const std::int32_t ships = run->economy.ShipCount();
  std::int32_t locked = -1;
  for (std::int32_t i = 0; i < ships; ++i)
    if (!run->economy.IsShipOwned(i)) locked = i;
  ASSERT_GE(locked, 0);
  const struct {
    std::int32_t start;
    const char* text;
  } cases[] = {{0, "Joins the fleet with 1 slot."}, {1, "Joins the fleet with 1 slot."}, {2, "Joins the fleet with 2 slots."}};
  for (const auto& c : cases) {
    AsteroidEventConfigData d = config.data();
    d.Ships[static_cast<std::size_t>(locked)].StartSlots = c.start;
    config = AsteroidEventConfig(d);
    EXPECT_EQ(AsteroidScreenModels::Upgrades(*run, false)[static_cast<std::size_t>(locked)].description, c.text) << c.start;
  }
}

TEST_F(ScreenModels, AMaxedUpgradeShowsMaxAndCannotBeBought) {
  AsteroidEventConfigData d;
  d.Upgrades = {{AsteroidUpgradeKind::AttackSpeed, AsteroidUpgradeCurve::Geometric, 1.1, 1.1, 1, 10, 1.5}};
  config = AsteroidEventConfig(d);
  run->upgrades.Invalidate();
  state->SetAsteroidGems(1000, 0);
  ASSERT_TRUE(run->upgrades.TryBuy(AsteroidUpgradeKind::AttackSpeed));
  const UpgradeRowView r = AsteroidScreenModels::Upgrades(*run, false).back();
  EXPECT_TRUE(r.maxed);
  EXPECT_FALSE(r.affordable);
  EXPECT_EQ(r.cost, Loc::Get("Common.Max"));
  EXPECT_EQ(r.effect, Loc::Get("Events.Asteroid.Upgrades.EffectMaxed", "\xC3\x97" "1.1"));
  EXPECT_FALSE(AsteroidScreenModels::Buy(*run, r));
  EXPECT_EQ(run->gems.Balance(), 990);
}

TEST_F(ScreenModels, ShopCardsFollowOwnershipBoostsAndTheUsableRun) {
  state->SetAsteroidGems(1000, 0);
  std::vector<ShopCardView> cards = AsteroidScreenModels::Shop(*run);
  ASSERT_EQ(cards.size(), 7u);
  for (const ShopCardView& c : cards) EXPECT_TRUE(c.buyable) << c.name;
  // Bundle A: x2 ACR, x1.5 gem income, 300 event gems, 100 gems by default.
  EXPECT_EQ(cards[0].details.size(), 4u);

  run->shop.GrantToRun(AsteroidShop::kBundleA);
  ASSERT_TRUE(run->boosts.TryUse(true));
  cards = AsteroidScreenModels::Shop(*run);
  EXPECT_TRUE(cards[0].owned);
  EXPECT_FALSE(cards[0].buyable);
  EXPECT_TRUE(cards[1].buyable) << "the other bundle stays buyable";
  EXPECT_TRUE(cards[6].active);
  EXPECT_TRUE(cards[6].cost.empty());
  EXPECT_EQ(cards[6].status, GameUtilities::FormatBoostTime(600));

  // Outside a usable run nothing can be bought.
  joined = false;
  for (const ShopCardView& c : AsteroidScreenModels::Shop(*run)) EXPECT_FALSE(c.buyable) << c.name;
}

// The gem packs' names come from the current language's table; a pack an operator's file renamed
// keeps its configured name in every language.
TEST_F(ScreenModels, PackNamesFollowTheLanguageAndKeepAnOperatorsOwn) {
  struct Case {
    const char* language;
    std::size_t card;
    std::string name;
  };
  const Case built_in[] = {{"en", 2, "Small Asteroid Gems"},
                           {"de", 3, "Mittlere Asteroiden-Edelsteine"},
                           {"ja", 4, "小惑星ジェム（大）"},
                           {"ar", 2, "جواهر صغيرة"}};
  for (const Case& c : built_in) {
    Loc::SetLanguage(c.language);
    const std::vector<ShopCardView> cards = AsteroidScreenModels::Shop(*run);
    ASSERT_EQ(cards.size(), 7u);
    EXPECT_EQ(cards[c.card].kind, ShopCardKind::Pack);
    EXPECT_EQ(cards[c.card].name, c.name) << c.language << " card " << c.card;
  }
  AsteroidEventConfigData own;
  own.PackMedium.Name = "Rubble Crate";
  config = AsteroidEventConfig{own};
  const Case renamed[] = {{"de", 3, "Rubble Crate"}, {"ja", 3, "Rubble Crate"}, {"de", 2, "Kleine Asteroiden-Edelsteine"}};
  for (const Case& c : renamed) {
    Loc::SetLanguage(c.language);
    EXPECT_EQ(AsteroidScreenModels::Shop(*run)[c.card].name, c.name) << c.language << " card " << c.card;
  }
  Loc::SetLanguage("en");
}

// The attack speed reads in the current language's unit.
TEST_F(ScreenModels, WeaponInfoAttackSpeedTakesTheLanguagesUnit) {
  std::int32_t owned = -1;
  for (std::int32_t w = 0; w < run->economy.WeaponCount(); ++w)
    if (run->economy.IsWeaponOwned(w)) owned = w;
  ASSERT_GE(owned, 0);
  const float interval = config->Weapons[static_cast<std::size_t>(owned)].FireInterval;
  const std::string speed = fmt::Format(run->economy.AttackSpeedMult() / std::max(interval, 0.01f), "0.00");
  const std::pair<const char*, const char*> cases[] = {{"de", "/s"}, {"ja", "/秒"}, {"ar", "/ث"}, {"tr", "/sn"}};
  for (const auto& [language, unit] : cases) {
    Loc::SetLanguage(language);
    EXPECT_EQ(AsteroidScreenModels::WeaponInfo(*run, owned).rows[5].value, speed + unit) << language;
  }
  Loc::SetLanguage("en");
}

TEST_F(ScreenModels, CollectorRateRewardAndOffers) {
  state->Run().Field = 11;  // ten fields cleared
  run->collector.StartIfNeeded();
  CollectorView v = AsteroidScreenModels::Collector(*run);
  EXPECT_NEAR(run->collector.IntervalSeconds(), 300, 1e-4);  // the configuration's bonus is single precision
  EXPECT_EQ(v.rate, run->gems.Format(1) + " / " + Loc::Get("Events.Asteroid.Collector.IntervalMinutes", "5"));
  EXPECT_FALSE(v.can_collect);
  EXPECT_TRUE(v.show_offer);
  EXPECT_FALSE(v.show_deluxe);
  EXPECT_EQ(v.total_mult, "x1.00");

  // Bundle A (gem income x1.5) and 7 gems stored: collecting pays 10 and keeps the half.
  run->shop.GrantToRun(AsteroidShop::kBundleA);
  now_ms += (7 * 300 + 1) * 1000;
  v = AsteroidScreenModels::Collector(*run);
  EXPECT_EQ(v.stored, "7 / " + std::to_string(run->collector.Cap()));
  EXPECT_EQ(v.total_reward, run->gems.Format(10));
  EXPECT_TRUE(v.can_collect);
  EXPECT_FALSE(v.show_offer);
  EXPECT_TRUE(v.show_deluxe);
  EXPECT_EQ(v.offer_mult, "x1.50");
  EXPECT_EQ(v.deluxe_mult, Disabled());

  now_ms += 1000LL * 300 * 100;
  EXPECT_EQ(AsteroidScreenModels::Collector(*run).full_in, Loc::Get("Events.Asteroid.Collector.Full"));
}

// The collector's time to full: whole minutes rounded up, in up to three units.
TEST(AsteroidScreenModelsCountdown, ShowsUpToThreeUnits) {
  Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
  Loc::SetLanguage("en");
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {{1, "1 min"},           {59, "1 min"},          {61, "2 min"},
               {6400, "1 h 47 min"},   {12000, "3 h 20 min"},  {26 * 3600 + 61, "1 d 2 h 2 min"},
               {2 * 86400, "2 d"}};
  for (const Case& c : cases) EXPECT_EQ(AsteroidScreenModels::Countdown(c.seconds), c.text) << c.seconds;
}

TEST(FieldCompletedGateTest, HeldWhileAPopupShowsAndReplacedByANewerOne) {
  FieldCompletedGate gate;
  int first_closed = 0;
  AsteroidFieldCompletion a;
  a.CompletedField = 2;
  gate.Offer(a, [&] { ++first_closed; });
  EXPECT_FALSE(gate.Poll(true)) << "another popup is open";
  EXPECT_TRUE(gate.Waiting());
  AsteroidFieldCompletion b;
  b.CompletedField = 3;
  gate.Offer(b, {});
  EXPECT_EQ(first_closed, 1) << "the replaced one's caller goes on";
  auto shown = gate.Poll(false);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->first.CompletedField, 3);
  EXPECT_FALSE(gate.Waiting());
  EXPECT_FALSE(gate.Poll(false));
}

}  // namespace
}  // namespace orv::events
