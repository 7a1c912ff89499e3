// The solar event's configuration, rewards and texts, and the run's economy over its saved
// record: what the run pays, what a restart reads back, and what outside input cannot do.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/prefs.h"
#include "game/events/solar/solar_economy.h"
#include "game/events/solar/solar_rewards.h"
#include "game/localization/localization.h"
#include "game/state/save_scheduler.h"
#include "tests/support/mode_run_fixture.h"
#include "tests/support/shipped_bands.h"
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

using K = SolarShipUpgradeKind;

TEST(SolarConfig, StopsNamesAndHealthOfTheTrip) {
  const SolarEventConfig c;
  struct Case { std::int32_t stop; bool supernova; double hp; };
  // The supernova stages grow from the last stop by a factor of 3: stop 11 has 2.9e11 x 3 = 8.7e11
  // and stop 12 has 2.61e12. Stops 0 and -3 read as health 1, so dividing by it stays defined.
  for (const Case& k : {Case{1, false, 12000}, Case{4, false, 7e7}, Case{10, false, 2.9e11}, Case{11, true, 8.7e11},
                        Case{12, true, 2.61e12}, Case{0, false, 1}, Case{-3, false, 1}}) {
    EXPECT_EQ(c.IsSupernova(k.stop), k.supernova) << k.stop;
    // Compared as a ratio, so the tolerance of 1e-9 is relative and fits 12000 as well as 2.61e12.
    EXPECT_NEAR(c.StopTotalHp(k.stop).ToDouble() / k.hp, 1.0, 1e-9) << k.stop;
  }
  EXPECT_EQ(c.StopDef(0)->Name, "Supernova") << "below stop 1 the supernova's definition, yet no stage";
  EXPECT_TRUE(c.StopDef(11)->Rewards.empty());
  ASSERT_EQ(c.StopDef(4)->Rewards.size(), 1u);
  EXPECT_EQ(c.StopDef(4)->Rewards[0].Amount, 25);
  Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
  Loc::SetLanguage("en");
  struct Name { std::int32_t stop; const char* name; };
  // The numeral counts supernova stages, not stops: stop 24 is stage 14 after the ten named stops.
  // From stage 40 on digits are used, so stop 50 reads 40.
  for (const Name& k : {Name{1, "Pluto"}, Name{10, "Sun"}, Name{11, "Supernova I"}, Name{24, "Supernova XIV"},
                        Name{50, "Supernova 40"}})
    EXPECT_EQ(c.StopName(k.stop), k.name) << k.stop;
  struct Roman { std::int32_t n; const char* text; };
  for (const Roman& r : {Roman{1, "I"}, Roman{4, "IV"}, Roman{14, "XIV"}, Roman{39, "XXXIX"}, Roman{40, "40"},
                         Roman{0, "0"}})
    EXPECT_EQ(SolarEventConfig::Roman(r.n), r.text) << r.n;
}

TEST(SolarConfig, OverridesAreBoundedAndAListReplacesTheDefault) {
  SolarEventConfig c;
  ASSERT_TRUE(c.ApplyOverrides(R"({"DurationHours": 100000, "StartHourUtc": -5, "JoinCutoffMinutes": 99999,
      "Stops": [{"Name": "Rock", "TotalHp": -4, "Rewards": [{"Type": "SolarGem", "Amount": 2000000000}]}],
      "SupernovaHpGrowth": 0.2, "CollectorCap": -1, "BoostX2Multiplier": -3,
      "ShipUpgrades": [{"Kind": 42}, {"Kind": 0, "MaxLevel": 2, "Costs": [5, 0]}]})"));
  EXPECT_EQ(c.DurationSeconds(), 168 * 3600) << "the window's end from the clamped length";
  EXPECT_EQ(c.StartHour(), 0);
  // 99999 minutes are 5,999,940 seconds, far over the window's 604,800, so the cut-off is held at
  // the window's length after that length was itself clamped.
  EXPECT_EQ(c.JoinCutoffSeconds(), 168 * 3600) << "the cut-off never past the window";
  ASSERT_EQ(c->Stops.size(), 1u) << "the given list replaces the ten stops";
  EXPECT_EQ(c.StopTotalHp(1).ToDouble(), 1);
  // With one stop in the list, stop 3 is the second supernova stage. Growth 0.2 is raised to 1, so
  // its health stays at 1 instead of shrinking stage by stage.
  EXPECT_EQ(c.StopTotalHp(3).ToDouble(), 1) << "growth below 1 reads as 1";
  EXPECT_LE(c->Stops[0].Rewards[0].Amount, 100'000'000);
  EXPECT_EQ(c->CollectorCap, 1);
  EXPECT_EQ(c->BoostX2Multiplier, 1.f);
  ASSERT_EQ(c->ShipUpgrades.size(), 1u) << "an unknown kind is dropped";
  EXPECT_EQ(c.ShipUpgrade(K::DamageMultiplier), nullptr);
  // Text that is not an object or has a member of the wrong type changes nothing.
  for (const char* bad : {"[1]", "{", R"({"Stops": 5})", R"({"CollectorCap": "many"})"}) {
    EXPECT_FALSE(c.ApplyOverrides(bad)) << bad;
    // The single stop from the accepted text is still there: a refused text is dropped whole,
    // neither partly applied nor falling back to the ten default stops.
    EXPECT_EQ(c->Stops.size(), 1u) << bad;
  }
}

// A refused text says which member is at fault.
TEST(SolarConfig, ARefusedTextNamesTheMemberAtFault) {
  // The path counts list entries from 0, so Stops[1].Regions[0] is the second stop's first region.
  // The first stop is well formed and must not be blamed.
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {R"({"CollectorCap":"many"})", "the member CollectorCap has the wrong type"},
      {R"({"Stops":[{"Name":"a"},{"Regions":[{"Body":3}]}]})", "the member Stops[1].Regions[0].Body has the wrong type"},
      {"{", "it is not JSON"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(ReadSolarConfig(c.text, &why)) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
  }
}

// The weapons' look is read from the file like the rest and bounded: a switch and a width as
// given, a negative time or a standing comet at their floor, colours inside [0, 1].
TEST(SolarConfig, TheWeaponSetIsReadAndBounded) {
  SolarEventConfig c;
  ASSERT_TRUE(c.ApplyOverrides(R"({"EventWeapons": {"Tendrils": false, "TendrilWidth": 0.3, "LashSeconds": -3,
      "CometCellsPerSecond": 0, "LashSeparation": -2, "TendrilCore": {"r": 2, "g": -1, "b": 0.5, "a": 1}}})"));
  const SolarWeaponSet& w = c->EventWeapons;
  EXPECT_FALSE(w.Tendrils);
  EXPECT_FLOAT_EQ(w.TendrilWidth, 0.3f);
  // The floors for a time and a speed lie above 0, -3 becoming 0.05 and 0 becoming 0.5, while a
  // separation may be 0.
  EXPECT_FLOAT_EQ(w.LashSeconds, 0.05f);
  EXPECT_FLOAT_EQ(w.CometCellsPerSecond, 0.5f);
  EXPECT_EQ(w.LashSeparation, 0);
  EXPECT_EQ(w.TendrilCore, (Color{1, 0, 0.5f, 1}));
  EXPECT_EQ(w.TendrilEdge, SolarWeaponSet{}.TendrilEdge) << "what the file leaves out keeps the default";
  EXPECT_FALSE(c.ApplyOverrides(R"({"EventWeapons": {"LashSeconds": "long"}})"));
}

// The weapons' and gem packs' names come from the current language's table, every built-in skin on
// a kind the weapons have; a name an operator's file gave (a renamed skin or pack, a skin added for
// another kind) stays as configured.
TEST(SolarConfig, WeaponAndPackNamesFollowTheLanguageAndKeepAnOperatorsOwn) {
  Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
  const SolarEventConfig built_in;
  SolarEventConfig own;
  ASSERT_TRUE(own.ApplyOverrides(R"({"Weapons": [{"Kind": 0, "Name": "Sun Spear"}, {"Kind": 1, "Name": "Solar Tendrils"},
      {"Kind": 7, "Name": "Solar Lance"}, {"Kind": 8, "Name": "Odd One"}], "PackMedium": {"Name": "Sunny Handful"}})"));
  struct Case {
    const char* language;
    const SolarEventConfig* config;
    std::int32_t kind;
    std::string weapon;
  };
  // The own configuration shows each path: Sun Spear is no built-in name and stays, Solar Tendrils
  // on its built-in kind 1 is translated, Solar Lance stays as written because it is built in for
  // kind 0 and not 7, and kind 2 is empty since the given list replaced the defaults.
  const Case weapons[] = {
      {"en", &built_in, 0, "Solar Lance"},    {"de", &built_in, 2, "Kometenbohrer"},
      {"de", &built_in, 10, "Sternbild"},     {"ja", &built_in, 11, "クレセントブーメラン"},
      {"ar", &built_in, 5, "قوس البلازما"},    {"de", &built_in, 9, ""},
      {"de", &built_in, 42, ""},              {"de", &own, 0, "Sun Spear"},
      {"ja", &own, 1, "ソーラーテンドリル"},   {"ar", &own, 7, "Solar Lance"},
      {"de", &own, 8, "Odd One"},             {"de", &own, 2, ""},
  };
  for (const Case& c : weapons) {
    Loc::SetLanguage(c.language);
    EXPECT_EQ(c.config->WeaponName(c.kind), c.weapon) << c.language << " kind " << c.kind;
  }
  struct PackCase {
    const char* language;
    const SolarEventConfig* config;
    std::int32_t size;
    std::string name;
  };
  // Only PackMedium was overridden, so size 0 of the own configuration is still translated while
  // size 1 shows the operator's name. Sizes run from 0 to 2, and 3 has no name.
  const PackCase packs[] = {
      {"en", &built_in, 0, "Small Solar Gems"}, {"de", &built_in, 2, "Große Solar-Edelsteine"},
      {"ja", &built_in, 1, "ソーラージェム（中）"}, {"ar", &own, 0, "جواهر صغيرة"},
      {"de", &own, 1, "Sunny Handful"},         {"de", &own, 3, ""},
  };
  for (const PackCase& c : packs) {
    Loc::SetLanguage(c.language);
    EXPECT_EQ(c.config->PackName(c.size), c.name) << c.language << " size " << c.size;
  }
  // The language is shared by the whole process, so it is set back to English for the tests that
  // run after.
  Loc::SetLanguage("en");
}

// Every skin carries its description in the current language; the first entry of a kind gives it
// whatever its name, an operator's own text stays, and a kind without an entry or an emptied text
// has none (the main weapon's description shows then).
TEST(SolarConfig, WeaponDescriptionsFollowTheLanguageAndKeepAnOperatorsOwn) {
  Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
  const SolarEventConfig built_in;
  SolarEventConfig own;
  // Kind 0 appears twice to show that the first entry wins; its text equals the built-in one, so
  // it is translated despite the empty name. Kind 1 pairs a built-in name with an operator's text,
  // which stays, and kind 2's emptied text is not filled from the default.
  ASSERT_TRUE(own.ApplyOverrides(R"({"Weapons": [{"Kind": 0, "Name": "", "Description": "A searing beam of sunlight."},
      {"Kind": 0, "Name": "Sun Spear", "Description": "Not this one."}, {"Kind": 1, "Name": "Solar Tendrils",
      "Description": "Roots of fire."}, {"Kind": 2, "Name": "Comet Drill", "Description": ""}]})"));
  struct Case {
    const char* language;
    const SolarEventConfig* config;
    std::int32_t kind;
    std::string text;
  };
  const Case cases[] = {
      {"en", &built_in, 0, "A searing beam of sunlight."},
      {"en", &built_in, 11, "Golden crescents that loop out and back."},
      {"de", &built_in, 2, "Ein Komet, der jeden Block auf seinem Weg zerbricht."},
      {"ja", &built_in, 10, "つながって星座になる星々。"},
      {"de", &built_in, 9, ""},
      {"de", &built_in, 42, ""},
      {"de", &own, 0, "Ein sengender Strahl aus Sonnenlicht."},
      {"de", &own, 1, "Roots of fire."},
      {"de", &own, 2, ""},
      {"de", &own, 3, ""},
  };
  for (const Case& c : cases) {
    Loc::SetLanguage(c.language);
    EXPECT_EQ(c.config->WeaponDescription(c.kind), c.text) << c.language << " kind " << c.kind;
  }
  Loc::SetLanguage("en");
  // Walks the default list itself, so a skin added there without a description fails here without
  // a new case.
  for (const SolarWeaponSkin& skin : SolarEventConfigData::DefaultWeapons())
    EXPECT_FALSE(built_in.WeaponDescription(skin.Kind).empty()) << "kind " << skin.Kind;
}

TEST(SolarConfig, ShipUpgradeValuesAndPrices) {
  const SolarEventConfig c;
  // The values start at level 0, the state before a purchase, and the costs at level 1, the first
  // one sold. Hence the + 1 in the second loop below.
  struct Case { K kind; std::vector<double> values; std::vector<std::int64_t> costs; };
  // Damage grows by powers, 1.25 x 1.25 = 1.5625, and prices round to the nearest: 90 x 1.5 = 135,
  // then 202.5 gives 202 and 303.75 gives 304. Attack speed starts at 1.1 and multiplies by 1.117,
  // to 1.2287; move speed adds 0.129 a level after its 1.1.
  for (const Case& k : {
           Case{K::WeaponSlots, {0, 1, 2, 3}, {25, 75, 200, 600, 1500, 4000, 10000}},
           Case{K::DamageMultiplier, {1, 1.25, 1.5625, 1.953125}, {90, 135, 202, 304, 456, 683, 1025}},
           Case{K::AttackSpeed, {1, 1.1, 1.2287, 1.37246}, {90, 126, 176, 247, 346, 484, 678, 949, 1328, 1859}},
           Case{K::MoveSpeed, {1, 1.1, 1.229, 1.358}, {60, 90, 135, 202, 304, 456, 683, 1025}},
           Case{K::SpecialBlockFrequency, {1, 1.1, 1.28, 1.46}, {60, 90, 135, 202, 304, 456}},
       }) {
    const SolarShipUpgradeDef* d = c.ShipUpgrade(k.kind);
    ASSERT_NE(d, nullptr);
    for (std::size_t l = 0; l < k.values.size(); ++l)
      EXPECT_NEAR(d->ValueAt(static_cast<std::int32_t>(l)), k.values[l], 1e-4) << d->Name << " level " << l;
    for (std::size_t l = 0; l < k.costs.size(); ++l)
      EXPECT_EQ(d->CostOfLevel(static_cast<std::int32_t>(l) + 1), k.costs[l]) << d->Name << " level " << l + 1;
  }
  // Without a cap the price passes 2^63 at last and becomes a price no balance pays.
  EXPECT_EQ(c.ShipUpgrade(K::CreditMultiplier)->CostOfLevel(200), std::numeric_limits<std::int64_t>::max());
  // A list shorter than the level, or an entry of 0, falls back to the computed price.
  SolarShipUpgradeDef short_list{K::WeaponSlots, "", "", SolarUpgradeCurve::Linear, 1, 1, 0, 90, 1.5, {25, 0}};
  // Level 2's entry is 0 and level 3 has none, so both come from 90 x 1.5^(level - 1): 135, and
  // 202.5 giving 202.
  EXPECT_EQ(short_list.CostOfLevel(2), 135);
  EXPECT_EQ(short_list.CostOfLevel(3), 202);
}

// The server lifts a score's bound by the gems of the packs an account bought, as the shipped
// shop pays them.
TEST(SolarConfig, TheServersGemPacksAreTheShopsAtTheShippedGems) {
  const SolarEventConfig config = LoadSolarConfig(std::string(ORV_SOURCE_DIR) + "/assets");
  const PackProducts& packs = ModeDescriptors::Of(EventModeId::Solar).packs;
  const std::int64_t gems[] = {config->PackSmall.SolarGems, config->PackMedium.SolarGems, config->PackLarge.SolarGems};
  // Ids and gems are matched by position, so both sides must keep the order small, medium, large.
  // The null check comes first because a std::string must not be built from a null pointer.
  for (std::size_t i = 0; i < packs.ids.size(); ++i) {
    ASSERT_NE(packs.ids[i], nullptr);
    EXPECT_EQ(std::string(packs.ids[i]), SolarShop::kPacks[i]);
    EXPECT_EQ(packs.gems[i], gems[i]) << packs.ids[i];
  }
}

TEST(SolarRewards, BandsGiveRankRanges) {
  const std::vector<RankBand> bands = {{"first", 1, 0, {}},  {"second", 2, 0, {}}, {"third", 3, 0, {}},
                                       {"top10", 0, 10, {}}, {"top25", 0, 25, {}}, {"top50", 0, 50, {}},
                                       {"rest", 0, 100, {}}};
  struct Case { std::int32_t members; std::vector<std::string> labels; };
  // A range starts one past the end of the range before, and a band that reaches no further drops
  // out. With 5 members the top 10, 25 and 50 percent end within the first three ranks, so the
  // last band takes 4-5; with 2 members the third place goes too.
  for (const Case& k : {Case{100, {"1", "2", "3", "4-10", "11-25", "26-50", "51-100"}},
                        Case{5, {"1", "2", "3", "4-5"}}, Case{2, {"1", "2"}}, Case{0, {}}}) {
    std::vector<std::string> got;
    for (const RankRange& r : SolarRewards::Ranges(bands, k.members)) got.push_back(r.Label());
    EXPECT_EQ(got, k.labels) << k.members << " members";
  }
  // The configuration's preview: its own three percentages after the three ranks.
  std::vector<std::string> preview;
  // 10, 20 and 50 percent of 100 members end at ranks 10, 20 and 50, and the remainder closes at
  // 100.
  for (const RankRange& r : SolarRewards::Ranges(SolarEventConfig().PreviewBands(), 100)) preview.push_back(r.Label());
  EXPECT_EQ(preview, (std::vector<std::string>{"1", "2", "3", "4-10", "11-20", "21-50", "51-100"}));
}

TEST(SolarRewards, GrantsByTypeCountsSolarGemsAndSkipsTheRest) {
  std::int64_t gems = 0, prestige = 0, solar = 0;
  std::int32_t chests = 0, satellite = 0;
  SolarRewardGrants g;
  g.gems = [&](std::int64_t n, const std::string& source) {
    gems += n;
    EXPECT_EQ(source, "solar_event");
  };
  g.prestige = [&](std::int64_t n, const std::string&) { prestige += n; };
  g.chests = [&](ChestType, std::int32_t n, const std::string&) { chests += n; };
  g.satellite_currency = [&](std::int32_t n, const std::string&) { satellite += n; };
  // The callback reports what was really added, and Grant sums these answers rather than the
  // listed amounts, so 10 listed gives 20.
  g.solar_gems = [&](std::int32_t n) {
    solar += 2 * n;  // income through a x2 multiplier
    return 2 * std::int64_t{n};
  };
  const SolarRewards rewards(g);
  // Mystery, the empty type and the zero amount must pass without a grant and without stopping the
  // entries after them.
  const std::int64_t added = rewards.Grant(
      {{"SolarGem", 10}, {"Gem", 50}, {"Mystery", 9}, {"ChestLarge", 2}, {"", 4}, {"Prestige", 3}, {"SolarGem", 0},
       {"SatelliteCurrency", 7}});
  EXPECT_EQ(added, 20) << "the solar gems actually added";
  EXPECT_EQ(gems, 50);
  EXPECT_EQ(prestige, 3);
  EXPECT_EQ(chests, 2);
  EXPECT_EQ(satellite, 7);
  EXPECT_EQ(rewards.Grant({}), 0);
  EXPECT_EQ(SolarRewards::DisplayName("SatelliteCurrency"), "");
  // An entry with amount 0 is passed over, so the answer is the chest that is really paid.
  EXPECT_EQ(SolarRewards::ChestTypeIn({{"ChestSmall", 0}, {"ChestTournament", 1}}), "ChestTournament");
  EXPECT_EQ(SolarRewards::ToRewards({{"SolarGem", 0}, {"Gem", 5}}).size(), 1u);
}

TEST(SolarTexts, CountdownAndMultipliers) {
  struct Minutes { double seconds; std::int64_t minutes; };
  // A begun minute counts as whole, so 61 seconds give 2 and 60 give 1. Half a second, negative
  // time and NaN give 0.
  for (const Minutes& k : {Minutes{61, 2}, Minutes{0, 0}, Minutes{0.5, 0}, Minutes{60, 1}, Minutes{-5, 0},
                           Minutes{NAN, 0}})
    EXPECT_EQ(SolarTexts::CountdownMinutes(k.seconds), k.minutes) << k.seconds;
  struct Mult { double value; const char* card; const char* hud; };
  // The card's text drops trailing zeros and is empty at 1 or below, where there is no bonus to
  // show; the other form keeps two decimals throughout.
  for (const Mult& k : {Mult{2, "x2", "x2.00"}, Mult{1.5, "x1.5", "x1.50"}, Mult{1.257, "x1.26", "x1.26"},
                        Mult{1, "", "x1.00"}, Mult{0.5, "", "x0.50"}}) {
    EXPECT_EQ(SolarTexts::Mult(k.value), k.card) << k.value;
    EXPECT_EQ(SolarTexts::MultiplierText(k.value), k.hud) << k.value;
  }
}

// A run over an in-memory store (the shared mode fixture); the window, the clock and the main
// game's gems are the test's.
class SolarRun : public ModeRunFixture<SolarEventState, SolarEconomy> {
 protected:
  std::unique_ptr<SolarEconomy> Build() override {
    SolarEconomyHost h;
    h.now = [this] { return now; };
    h.in_event_economy = [this] { return inside; };
    h.window_active = [this] { return active; };
    h.window_key = [this] { return key; };
    h.joined = [this] { return joined; };
    h.in_lineup = [this] { return active; };
    h.award_gems = [this](std::int64_t n, const std::string&) { main_gems += n; };
    h.set_slot_cap = [this](std::int32_t cap) { slot_cap = cap; };
    h.booster_granted = [this](const std::string& product, const std::string&, std::int32_t) {
      boosters.push_back(product);
    };
    return std::make_unique<SolarEconomy>(config, *state, std::move(h));
  }

  SolarEventConfig config;
  bool inside = true, active = true, joined = true;
  std::string key = "w1";
  std::int64_t main_gems = 0;
  std::int32_t slot_cap = 0;
  std::vector<std::string> boosters;
};

TEST_F(SolarRun, GemIncomeCarriesItsFractionAndDirectGrantsDoNot) {
  SolarGems& g = economy->gems;
  // The owned bundle multiplies income by 1.5: 5 gives 7.5, of which 7 are paid and 0.5 is
  // carried. The next 5 gives 7.5 + 0.5 = 8 and empties the carry.
  state->SetBundleOwned(false);  // x1.5 income
  EXPECT_EQ(g.AwardIncome(5), 7);
  EXPECT_DOUBLE_EQ(state->Run().SolarGemFraction, 0.5);
  EXPECT_EQ(g.PreviewIncome(5), 8) << "the carried half counts";
  EXPECT_EQ(g.AwardIncome(5), 8);
  EXPECT_EQ(state->Run().SolarGemFraction, 0);
  g.AwardIncome(1);  // 1.5: one gem, half carried
  g.AwardDirect(300);
  // Income of 7 + 8 + 1 and the 300 granted make 316; the carried half is no part of the balance.
  EXPECT_EQ(g.Balance(), 316);
  EXPECT_DOUBLE_EQ(state->Run().SolarGemFraction, 0.5) << "a direct grant keeps the fraction";
  for (double bad : {0.0, -3.0, double(NAN), double(INFINITY)}) EXPECT_EQ(g.AwardIncome(bad), 0) << bad;
  int changed = 0;
  g.Changed.Connect([&] { ++changed; });
  EXPECT_TRUE(g.TrySpend(0));
  EXPECT_EQ(changed, 1) << "a spend of 0 still tells";
  EXPECT_FALSE(g.TrySpend(317));
  EXPECT_FALSE(g.TrySpend(-1));
  EXPECT_TRUE(g.CanAfford(0));
  EXPECT_EQ(g.OnWeaponStars(2), 6) << "2 stars x 2 gems x 1.5";
  EXPECT_EQ(g.Format(12), "<sprite=0>12");
}

TEST_F(SolarRun, CollectorFillsByServerTimeAndShrinksItsIntervalPerStop) {
  SolarCollector& c = economy->collector;
  EXPECT_EQ(c.Collect(), 0) << "not started";
  c.StartIfNeeded();
  EXPECT_DOUBLE_EQ(c.IntervalSeconds(), 360);
  // 1180 seconds at 360 a gem are about 3.27 gems, of which 3 can be collected.
  now += 360 * 3 + 100;
  EXPECT_EQ(c.StoredWhole(), 3);
  now -= 5000;
  EXPECT_EQ(c.Stored(), 0) << "a clock that went back accrues nothing";
  now += 5000;
  c.Settle();  // before the stop changes, with the old rate
  // Nine advances reach stop 10 and raise the rate by 0.18 in all, so the interval falls from 360
  // to about 305 seconds.
  for (int i = 0; i < 9; ++i) state->AdvanceStop();
  EXPECT_NEAR(c.IntervalSeconds(), 360 / 1.18, 1e-4);
  // A million seconds at about 305 each would be over 3,200 gems, so the cap holds: the 120
  // collected below are 40 stored x 3.
  now += 1'000'000;
  EXPECT_TRUE(c.IsFull());
  EXPECT_EQ(c.SecondsUntilFull(), 0);
  state->SetBundleOwned(false);
  state->SetBundleOwned(true);  // income x3
  EXPECT_EQ(c.Collect(), 120);
  EXPECT_EQ(c.Stored(), 0);
  EXPECT_EQ(state->Run().CollectCount, 1);
  // Within the tolerance below a whole gem collects it.
  state->SetCollector({true, 2 - 1e-10, now});
  // The anchor is now, so no time has accrued and the 2 comes from the tolerance alone; plain
  // truncation would give 1.
  EXPECT_EQ(c.StoredWhole(), 2);
}

TEST_F(SolarRun, ShipUpgradesSellLevelsAndReadOneOutside) {
  SolarShipUpgrades& u = economy->upgrades;
  EXPECT_EQ(u.SlotCap(), 3);
  EXPECT_FALSE(u.TryBuy(K::WeaponSlots)) << "no gems";
  economy->gems.AwardDirect(20000);
  // Seven levels cost 25 + 75 + 200 + 600 + 1500 + 4000 + 10000 = 16400, and each adds a slot to
  // the first 3, up to 10.
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(u.TryBuy(K::WeaponSlots)) << i;
  EXPECT_FALSE(u.TryBuy(K::WeaponSlots)) << "maxed";
  EXPECT_EQ(u.SlotCap(), 10);
  EXPECT_EQ(slot_cap, 10);
  EXPECT_EQ(economy->gems.Balance(), 20000 - 16400);
  ASSERT_TRUE(u.TryBuy(K::DamageMultiplier));
  EXPECT_DOUBLE_EQ(u.DamageMult(), 1.25);
  inside = false;
  EXPECT_EQ(u.DamageMult(), 1) << "the main game is untouched";
  // Unlike the damage multiplier, the slot cap is read from the bought levels whether the player
  // is inside or not.
  EXPECT_EQ(u.SlotCap(), 10);
  // A kind the configuration lacks is maxed and priced past any balance.
  SolarEventConfig bare;
  ASSERT_TRUE(bare.ApplyOverrides(R"({"ShipUpgrades": []})"));
  // The empty host leaves the callbacks unset, and the economy must still answer these reads.
  SolarEconomy none(bare, *state, {});
  EXPECT_TRUE(none.upgrades.IsMaxed(K::AttackSpeed));
  EXPECT_EQ(none.upgrades.NextCost(K::AttackSpeed), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(none.upgrades.Value(K::AttackSpeed), 1);
}

TEST_F(SolarRun, BoostsAreBoughtOnceRunDownAndNeedTheWindowsRun) {
  SolarBoosts& b = economy->boosts;
  economy->gems.AwardDirect(1000);
  ASSERT_TRUE(b.TryUse(false));
  EXPECT_FALSE(b.TryUse(false)) << "a running boost is not extended";
  EXPECT_EQ(economy->gems.Balance(), 850);
  ASSERT_TRUE(b.TryUse(true));
  // The two boosts multiply: 2 x 5 = 10. Their prices were 150 and 300, which leaves 550 of the
  // 1000 gems.
  EXPECT_DOUBLE_EQ(b.CreditMultiplier(), 10);
  EXPECT_EQ(boosters, (std::vector<std::string>{"boost_x2", "boost_x5"}));
  EXPECT_EQ(state->Run().PurchaseCount, 2);
  int changed = 0;
  b.Changed.Connect([&] { ++changed; });
  b.Tick(0);
  EXPECT_EQ(b.SecondsLeft(true), 600.f);
  // 700 seconds run past the 600 of the x5 boost, which stops at 0 rather than below, and its end
  // is told once. The x2 boost had 1800 and goes on, so the multiplier falls to 2.
  b.Tick(700);
  EXPECT_EQ(b.SecondsLeft(true), 0.f);
  EXPECT_EQ(changed, 1);
  EXPECT_DOUBLE_EQ(b.CreditMultiplier(), 2);
  // Refused with the window over, not joined, or a run of another window.
  for (int k = 0; k < 3; ++k) {
    // Each pass breaks one condition: 0 closes the window, 1 takes the join away, 2 moves the key
    // to w2 while the run is still w1's. The x5 boost has run out by then, so a running boost is
    // not what refuses the purchase.
    active = k != 0;
    joined = k != 1;
    key = k == 2 ? "w2" : "w1";
    EXPECT_FALSE(b.TryUse(true)) << k;
  }
  EXPECT_EQ(economy->gems.Balance(), 550);
}

TEST_F(SolarRun, ShopCarriesPurchasesWithoutAWindowAndGrantsThemOnEntry) {
  SolarShop& s = economy->shop;
  EXPECT_FALSE(s.Grant("brasko.other"));
  active = false;
  ASSERT_TRUE(s.Grant(SolarShop::kBundleB));
  ASSERT_TRUE(s.Grant(SolarShop::kPacks[0]));
  ASSERT_TRUE(s.Grant(SolarShop::kPacks[0]));
  EXPECT_EQ(main_gems, 700) << "a bundle's gems at once";
  EXPECT_FALSE(s.OwnsBundle(true));
  EXPECT_EQ(state->CarriedGrantCount(), 3);
  // The next window: a new run, and the carried products go into it.
  active = true;
  key = "w2";
  // The run for w2 has to exist first, as the carried products go into the current run and a new
  // run starts with no gems and no bundles.
  state->EnsureRunFor("w2");
  s.ApplyCarriedGrants();
  EXPECT_TRUE(s.OwnsBundle(true));
  EXPECT_EQ(economy->gems.Balance(), 2100 + 300);
  EXPECT_EQ(state->CarriedGrantCount(), 0);
  EXPECT_DOUBLE_EQ(s.ScrMultiplier(), 5);
  // Bundle A twice in one run: its gems twice, its multipliers once.
  ASSERT_TRUE(s.Grant(SolarShop::kBundleA));
  ASSERT_TRUE(s.Grant(SolarShop::kBundleA));
  // Bundle B gives 5 and A gives 2, so both make 10 however often A is bought, while A's 300 gems
  // are added each time.
  EXPECT_DOUBLE_EQ(s.ScrMultiplier(), 10);
  EXPECT_DOUBLE_EQ(s.IncomeMultiplier(), 3);
  EXPECT_EQ(economy->gems.Balance(), 2400 + 600);
  EXPECT_DOUBLE_EQ(economy->CreditMultiplier(), 10);
  // A purchase during a window not yet entered starts that window's run.
  key = "w3";
  // The new run drops the 3000 gems of w2, so the 6000 are this one pack's alone.
  ASSERT_TRUE(s.Grant(SolarShop::kPacks[2]));
  EXPECT_EQ(state->RunKey(), "w3");
  EXPECT_EQ(economy->gems.Balance(), 6000);
  EXPECT_FALSE(s.OwnsBundle(false)) << "a bundle is owned for one run";
}

TEST_F(SolarRun, TheEconomySurvivesARestartAndANewWindowResetsIt) {
  economy->gems.AwardDirect(500);
  economy->upgrades.TryBuy(K::MoveSpeed);
  economy->boosts.TryUse(false);
  economy->collector.StartIfNeeded();
  state->Economy()->Earned = 12345;
  state->OnEconomyChanged(true);
  state->AddEaten(99);
  state->CapturePlanet({1, {3, 7}, {5.5, 2}, {1, 0}, true, 1, 2, 0, 1});
  // Advancing records the earned 12345 as the new stop's start score and drops the snapshot of
  // stop 1, so the capture for stop 2 has to come after it.
  state->AdvanceStop();
  state->CapturePlanet({2, {4}, {1}, {2}, false});
  active = false;
  economy->shop.Grant(SolarShop::kPacks[1]);
  // Saves are deferred, so they are written out before Rebuild reads the store.
  SaveScheduler::Flush();
  Rebuild();
  EXPECT_EQ(state->RunKey(), "w1");
  EXPECT_EQ(economy->gems.Balance(), 500 - 60 - 150);
  EXPECT_EQ(economy->upgrades.Level(K::MoveSpeed), 1);
  EXPECT_EQ(economy->boosts.SecondsLeft(false), 1800.f);
  EXPECT_TRUE(economy->collector.Started());
  EXPECT_EQ(state->ScrEarned(), BigDouble(12345));
  EXPECT_EQ(state->Run().StopStartScore, BigDouble(12345));
  EXPECT_EQ(state->Stop(), 2);
  EXPECT_FALSE(state->PlanetFor(1)) << "the stop's snapshot went with the stop";
  ASSERT_TRUE(state->PlanetFor(2));
  EXPECT_EQ(state->PlanetFor(2)->cell_index, std::vector<std::int32_t>{4});
  EXPECT_EQ(state->CarriedGrantCount(), 1);
  // A save replaced under the held record: the economy the overlay shares reads the new one.
  const std::shared_ptr<WeaponEconomy> shared = state->Economy();
  std::string text = prefs->GetString(SolarSavedKeys::kRecord, "");
  Json replaced = ParseJson(text).value();
  replaced["Run"]["Economy"]["Earned"] = Json{{"mantissa", 5.0}, {"exponent", 3}};
  prefs->SetString(SolarSavedKeys::kRecord, replaced.dump());
  // The pointer was taken before the reread, so the new record has to be filled into that same
  // object; a fresh object would leave its holder on the old 12345. The replaced number is 5.0 x
  // 10^3 = 5000.
  state->DropCache();
  EXPECT_EQ(shared->Earned, BigDouble(5000));
  // A new window: the run's economy goes, the carried products stay.
  state->EnsureRunFor("w2");
  EXPECT_EQ(state->Stop(), 1);
  EXPECT_EQ(economy->gems.Balance(), 0);
  EXPECT_EQ(state->ScrEarned(), BigDouble(0));
  EXPECT_FALSE(economy->collector.Started());
  EXPECT_EQ(state->CarriedGrantCount(), 1);
}

TEST_F(SolarRun, AnUnreadableOrForgedRecordIsKeptAsideOrBounded) {
  prefs->SetString(SolarSavedKeys::kRecord, "{\"Run\": {\"Stop\": ");
  Rebuild();
  EXPECT_EQ(state->Stop(), 1);
  EXPECT_TRUE(state->LastReadUnreadable());
  // The text is kept exactly as it was, so what could not be read is not lost when a new record is
  // saved in its place.
  EXPECT_EQ(prefs->GetString(std::string(SolarSavedKeys::kRecord) + ".unreadable", ""), "{\"Run\": {\"Stop\": ");
  // The text is valid JSON, so it is read and bounded value by value instead of being set aside:
  // stop -7 becomes 1, negative gems and levels 0, and a fraction of 7.5 also 0, as a carried one
  // lies below 1. The good level 2 beside the -3 is kept.
  prefs->SetString(SolarSavedKeys::kRecord,
                   R"({"Run": {"RunKey": "w1", "Stop": -7, "SolarGems": -50, "SolarGemFraction": 7.5,
                       "UpgradeLevels": [-3, 2], "BoostX5Seconds": -1, "HasPlanet": true, "CellIdx": [1, 2],
                       "CellHp": [1], "CellKind": [0, 0], "CollectorStored": -9},
                       "CarriedCounts": {"brasko.solargems1": 99999999999}})");
  Rebuild();
  EXPECT_FALSE(state->LastReadUnreadable());
  EXPECT_EQ(state->Stop(), 1);
  EXPECT_EQ(economy->gems.Balance(), 0);
  EXPECT_EQ(state->Run().SolarGemFraction, 0);
  EXPECT_EQ(state->UpgradeLevel(0), 0);
  EXPECT_EQ(state->UpgradeLevel(1), 2);
  EXPECT_EQ(economy->boosts.SecondsLeft(true), 0.f);
  EXPECT_FALSE(state->PlanetFor(0)) << "a snapshot whose lists disagree is dropped";
  EXPECT_EQ(state->Run().CollectorStored, 0);
  EXPECT_LE(state->CarriedGrantCount(), CarriedGrants::kMaxCount);
}

// A record as the game wrote it before the framework kept the result stamp, the bucket's shape and
// the carried grants: the same steps write the same bytes, and the record reads back and is
// written again unchanged.
constexpr const char* kRecordedSolarText =
    R"({"Event":{"JoinedKey":"w1","LastJoinedKey":"w1","LeagueIndex":2,"BestSm":3.5,"BestSe":11,"RewardPend)"
    R"(ing":false,"GrantedResultKey":"","NotifySeenKey":"w1","PendingKey":"w1","PendingSm":4.25,"PendingSe")"
    R"(:12,"PendingStage":3,"PendingAttempts":0,"ConfigVersion":"v9","ConfigJson":"{\"b\":2}"},"ResultCheck)"
    R"(edFor":"w0@21","MemberCount":100,"LastRank":12,"CarriedCounts":{"brasko.solaroffer":1,"brasko.solarp)"
    R"(ack":2},"Run":{"RunKey":"w1","Stop":2,"Economy":{"Credits":{"mantissa":1.25,"exponent":40},"Earned":)"
    R"({"mantissa":3.5,"exponent":41},"GlobalUnlockCount":0,"AttackStates":[],"PendingUnlockPicks":[],"Pend)"
    R"(ingUnlockRerolled":false},"StopStartScore":{"mantissa":3.5,"exponent":41},"Eaten":{"mantissa":2.505,)"
    R"("exponent":2},"MilestonesPaidThrough":1,"WeaponDamage":[{"mantissa":0.0,"exponent":0},{"mantissa":0.)"
    R"(0,"exponent":0},{"mantissa":1.0,"exponent":3}],"WeaponBestHit":[{"mantissa":0.0,"exponent":0},{"mant)"
    R"(issa":0.0,"exponent":0},{"mantissa":7.7,"exponent":1}],"WeaponBlocks":[0,0,5],"HasPlanet":true,"Plan)"
    R"(etStop":2,"CellIdx":[3,9],"CellHp":[1.5,0.25],"CellKind":[1,2],"HasShip":true,"ShipX":1.5,"ShipY":-2)"
    R"(.0,"HeadingX":0.0,"HeadingY":1.0,"BoostX2Seconds":300.0,"BoostX5Seconds":0.0,"PurchaseCount":1,"AdBo)"
    R"(ostWatches":1,"SolarGems":321,"SolarGemFraction":0.5,"UpgradeLevels":[0,0,0,4],"BundleA":true,"Bundl)"
    R"(eB":false,"CollectorStarted":true,"CollectorStored":2.5,"CollectorAnchor":1800000000,"CollectCount":)"
    R"(1,"Entries":1}})";

TEST_F(SolarRun, ARecordWrittenBeforeReadsAndWritesBackByteForByte) {
  state->ApplyServerState("w1", true, 2, EventScore{3.5, 11});
  state->StagePendingSubmit("w1", EventScore{4.25, 12}, 3);
  state->SetConfig("v9", R"({"b":2})");
  state->MarkNotifySeen("w1");
  state->MarkResultChecked("w0@21");
  state->SetBucketShape(100, 12);
  // The record lists the counts by product in name order, so solaroffer comes first though it is
  // carried last.
  state->CarryGrant("brasko.solarpack");
  state->CarryGrant("brasko.solarpack");
  state->CarryGrant("brasko.solaroffer");
  // The economy is set before AdvanceStop, which copies Earned into StopStartScore; the recorded
  // text has 3.5 x 10^41 in both places.
  state->Run().Economy.Credits = BigDouble::FromParts(1.25, 40);
  state->Run().Economy.Earned = BigDouble::FromParts(3.5, 41);
  state->OnEconomyChanged(true);
  state->AdvanceStop();
  state->SetMilestonesPaidThrough(1);
  state->AddEaten(250.5);
  // The index is 2, so the lists are filled with zeros for 0 and 1, and the hit of 77 is written
  // as 7.7 x 10^1.
  state->AddWeaponStats(2, 1000, 77, 5);
  state->CapturePlanet({.stop = 2, .cell_index = {3, 9}, .cell_hp = {1.5, 0.25}, .cell_kind = {1, 2},
                        .has_ship = true, .ship_x = 1.5f, .ship_y = -2.f, .heading_x = 0.f, .heading_y = 1.f});
  state->SetSolarGems(321, 0.5);
  state->SetUpgradeLevel(3, 4);
  state->SetBundleOwned(false);
  state->SetCollector({.Started = true, .Stored = 2.5, .Anchor = now});
  state->CountCollect();
  state->AddBoostPurchase(false, 300);
  state->CountAdBoostWatch();
  state->CountEntry();
  state->Save();
  EXPECT_EQ(prefs->GetString(SolarSavedKeys::kRecord), kRecordedSolarText);

  // The store is emptied so that the second half reads the constant and not what the first half
  // saved; saving without a change must then give the same bytes.
  prefs->DeleteAll();
  prefs->SetString(SolarSavedKeys::kRecord, kRecordedSolarText);
  Rebuild();
  EXPECT_EQ(state->ResultCheckedFor(), "w0@21");
  EXPECT_EQ(state->MemberCount(), 100);
  EXPECT_EQ(state->LastRank(), 12);
  EXPECT_EQ(state->CarriedGrantCount(), 3);
  EXPECT_EQ(state->Stop(), 2);
  ASSERT_TRUE(state->PlanetFor(2).has_value());
  state->Save();
  EXPECT_EQ(prefs->GetString(SolarSavedKeys::kRecord), kRecordedSolarText);
  EXPECT_FALSE(state->LastReadUnreadable());

  // A new run keeps the bucket's shape and the carried grants beside it.
  EXPECT_TRUE(state->EnsureRunFor("w2"));
  EXPECT_EQ(state->MemberCount(), 100);
  EXPECT_EQ(state->CarriedGrantCount(), 3);
  EXPECT_EQ(state->Stop(), 1);
}

// The reward table shown before the server's bands are cached is what the server pays: the
// shipped preview is the server's shipped bands.
TEST(SolarConfig, TheShippedPreviewIsWhatTheServerPays) {
  const std::string dir = std::string(ORV_SOURCE_DIR) + "/assets";
  // Both sides are read from what ships, so a change to one without the other fails here.
  testing::ExpectSameBands(LoadSolarConfig(dir).PreviewBands(), testing::ShippedServerBands(EventModeId::Solar));
}

}  // namespace
}  // namespace orv::events
