// Remote values and the hub: server-only reads checked after narrowing to the stored type, upper
// bounds, comma lists, direct reads over the registered defaults, and the fan-out to the ads
// settings and the gameplay overrides (including a configuration that lands after the first build).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/monetisation/ads_settings.h"
#include "game/monetisation/no_ads_pricing.h"
#include "game/monetisation/offer_kinds.h"
#include "game/remote/remote_config_controller.h"
#include "game/state/player_data.h"
#include "game/state/remote_config_keys.h"
#include "game/state/remote_gameplay_overrides.h"
#include "game/state/remote_values.h"
#include "game/supernova/supernova_system.h"

namespace orv::test {
namespace {

using monetisation::AdsSettings;

// Gives each test its own preference store and puts the shared static settings back to their
// defaults on both sides of the test, since the classes under test keep their state globally. Log
// lines at warning level are collected, so a test can check that a value was refused as well as
// what replaced it.
class RemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    // The bucket is stored before the cache is reset, so the next lookup finds 10 in the new store
    // and not a result kept from an earlier test.
    Prefs().SetInt(monetisation::AdTestGroup::kBucketKey, 10);
    monetisation::AdTestGroup::ResetCache();
    AdsSettings::ResetToDefaults();
    RemoteGameplayOverrides::Reset();
    RemoteConfigController::Reset();
    SupernovaSystem::ResetForTests();
    log::SetSink([this](log::Level level, const std::string& line) {
      if (level == log::Level::Warning) warnings.push_back(line);
    });
  }
  void TearDown() override {
    // The sink captures this, so it is removed before the fixture and its warnings vector are
    // destroyed.
    log::SetSink(nullptr);
    AdsSettings::ResetToDefaults();
    RemoteGameplayOverrides::Reset();
    RemoteConfigController::Reset();
    SupernovaSystem::ResetForTests();
  }
  // The parse result is dereferenced without a check, so the text passed in must be valid JSON.
  static RemoteValues Values(const char* json) { return RemoteValues(*ParseJson(json)); }
  std::vector<std::string> warnings;
};

TEST_F(RemoteConfigTest, TheKeyTableHoldsEveryKeyOnceWithItsRegisteredDefaults) {
  std::set<std::string_view> keys;
  int with_default = 0;
  for (const RemoteKeyDef& d : RemoteConfigKeys::All()) {
    // insert reports false in second when the key is already in the set, which makes a duplicate
    // fail here with its name.
    EXPECT_TRUE(keys.insert(d.key).second) << d.key;
    if (d.default_value) ++with_default;
  }
  // Both totals are exact, so adding or removing a key means updating them: 78 keys, of which 55
  // carry a default and 23 do not.
  EXPECT_EQ(keys.size(), 78u);
  EXPECT_EQ(with_default, 55);
}

// Each row sends at most one key, so a refusal gives exactly one warning. Neighbouring rows pin
// the limits as inclusive: offer_gem_reward_max takes 500 and refuses 501, and
// offline_ad_multiplier takes 1 and refuses 0.99. A number in quotes is accepted, so "12" reads as
// 12, while a boolean is not taken for a number.
TEST_F(RemoteConfigTest, ServerNumbersAreCheckedAsTheyWillBeStored) {
  struct Case {
    const char* json;
    const char* key;
    std::optional<double> got;  // nullopt: refused (with one warning) or absent
    bool warns;
  } cases[] = {
      {R"({"gems_per_planet_complete": 3000000000})", "gems_per_planet_complete", std::nullopt, true},
      {R"({"gems_per_planet_complete": 2147483647})", "gems_per_planet_complete", std::nullopt, true},
      {R"({"gems_per_planet_complete": 1000})", "gems_per_planet_complete", 1000, false},
      {R"({"gems_per_planet_complete": -1})", "gems_per_planet_complete", std::nullopt, true},
      {R"({"gems_per_planet_complete": 2.5})", "gems_per_planet_complete", std::nullopt, true},
      {R"({"gems_per_planet_complete": "12"})", "gems_per_planet_complete", 12, false},
      {R"({})", "gems_per_planet_complete", std::nullopt, false},
      {R"({"inter_ad_break_sec": 10})", "inter_ad_break_sec", 10, false},
      {R"({"inter_ad_break_sec": 10.5})", "inter_ad_break_sec", std::nullopt, true},
      {R"({"offline_efficiency": 1e39})", "offline_efficiency", std::nullopt, true},
      {R"({"offline_efficiency": "NaN"})", "offline_efficiency", std::nullopt, true},
      {R"({"offline_efficiency": "inf"})", "offline_efficiency", std::nullopt, true},
      {R"({"offline_ad_multiplier": 1})", "offline_ad_multiplier", 1, false},
      {R"({"offline_ad_multiplier": 0.99})", "offline_ad_multiplier", std::nullopt, true},
      {R"({"level_cost_growth": 1})", "level_cost_growth", 1, false},
      {R"({"level_cost_growth": 0.5})", "level_cost_growth", std::nullopt, true},
      {R"({"supernova_dm_multiplier": 0})", "supernova_dm_multiplier", std::nullopt, true},
      {R"({"supernova_dm_root": 1})", "supernova_dm_root", 1, false},
      {R"({"supernova_dm_root": 0.99})", "supernova_dm_root", std::nullopt, true},
      {R"({"ad_swap_inter_margin": true})", "ad_swap_inter_margin", std::nullopt, true},
      {R"({"offer_gem_reward_max": 500})", "offer_gem_reward_max", 500, false},
      {R"({"offer_gem_reward_max": 501})", "offer_gem_reward_max", std::nullopt, true},
      {R"({"offer_credit_reward_window_seconds": 0})", "offer_credit_reward_window_seconds", std::nullopt, true},
      {R"({"offer_credit_reward_window_seconds": 601})", "offer_credit_reward_window_seconds", std::nullopt, true},
      {R"({"offer_credit_reward_multiplier": 1000})", "offer_credit_reward_multiplier", 1000, false},
      {R"({"offer_credit_reward_multiplier": 1e6})", "offer_credit_reward_multiplier", std::nullopt, true},
  };
  for (const Case& c : cases) {
    warnings.clear();
    const RemoteValues r = Values(c.json);
    const RemoteKeyDef* def = RemoteConfigKeys::Find(c.key);
    ASSERT_NE(def, nullptr) << c.key;
    std::optional<double> got;
    // The reader follows the key's registered type, as narrowing is part of what is tested:
    // 3000000000 does not fit a 32-bit integer and 1e39 does not fit a float. All results are
    // widened to double so that one expected column serves the three readers; the accepted values
    // in the table are small whole numbers, which survive that exactly.
    if (def->type == RemoteKeyType::Int) {
      if (auto v = r.ReadInt(c.key)) got = *v;
    } else if (def->type == RemoteKeyType::Float) {
      if (auto v = r.ReadFloat(c.key)) got = *v;
    } else if (auto v = r.ReadDouble(c.key)) {
      got = *v;
    }
    EXPECT_EQ(got, c.got) << c.json;
    // This separates the two ways of getting no value: a key that was not sent is silent, a
    // refused one warns once.
    EXPECT_EQ(warnings.size(), c.warns ? 1u : 0u) << c.json;
    // EXPECT_EQ does not stop the test, so the emptiness check keeps warnings[0] from being read
    // when the count was wrong.
    if (c.warns && !warnings.empty()) {
      EXPECT_NE(warnings[0].find("out of range — ignoring the override."), std::string::npos) << warnings[0];
    }
  }
}

// One bad entry discards the whole list, and the warning names it by an index counted from zero:
// in "1.5,,2" the empty text is entry 1. A comma always separates, so "1,5" is two tiers and not
// one and a half. A blank text counts as nothing sent and gives no warning.
TEST_F(RemoteConfigTest, CommaListsAreTakenWholeOrNotAtAll) {
  struct Case {
    const char* text;
    std::optional<std::vector<double>> tiers;
    const char* warning;
  } cases[] = {
      {"1.5, 2,3e2", std::vector<double>{1.5, 2, 300}, nullptr},
      {"1,5", std::vector<double>{1, 5}, nullptr},
      {"1.5,,2", std::nullopt, "entry 1 ('')"},
      {"1,-1", std::nullopt, "entry 1 ('-1')"},
      {"   ", std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    warnings.clear();
    EXPECT_EQ(RemoteValues::ParseTierList("tier_base_cost", c.text), c.tiers) << c.text;
    if (c.warning) {
      // Stops the test on a wrong count, because the next line reads the first warning.
      ASSERT_EQ(warnings.size(), 1u) << c.text;
      EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    } else {
      EXPECT_TRUE(warnings.empty()) << c.text;
    }
  }
  std::string sixty_four, sixty_five;
  for (int i = 1; i <= 65; ++i) (i <= 64 ? sixty_four : sixty_five) += std::to_string(i) + ",";
  // The order matters: sixty_four still ends in a comma here, so appending 65 gives a well-formed
  // list of 65 entries. Its own trailing comma is removed only afterwards, as it would otherwise
  // leave an empty last entry.
  sixty_five = sixty_four + "65";
  sixty_four.pop_back();
  // 64 prices are the most a list may hold; one more refuses all of them with a single warning
  // instead of cutting the list short.
  EXPECT_EQ(RemoteValues::ParsePriceList("supernova_price_weapon_slot", sixty_four)->size(), 64u);
  warnings.clear();
  EXPECT_FALSE(RemoteValues::ParsePriceList("supernova_price_weapon_slot", sixty_five));
  EXPECT_EQ(warnings.size(), 1u);
  // A price of zero is refused and takes the valid 100 and 300 with it. Spaces around a number, as
  // in the next line, do no harm.
  EXPECT_FALSE(RemoteValues::ParsePriceList("supernova_price_weapon_unlock", "100,0,300"));
  EXPECT_EQ(RemoteValues::ParsePriceList("supernova_price_weapon_unlock", " 7 "), std::vector<std::int64_t>{7});
}

TEST_F(RemoteConfigTest, DirectReadsFallBackToTheRegisteredDefaultAndServerReadsDoNot) {
  // The keys sit under "values" here and at the top level in most other tests; both forms are
  // read.
  const RemoteValues r = Values(R"({"values": {"weekend_event": "dyson"}})");
  EXPECT_EQ(r.GetString("weekend_event"), "dyson");
  EXPECT_EQ(r.GetString("ad_postbid_uplifts"), "0.3,0.2,0.1,0.05");
  EXPECT_EQ(r.GetLong("gates_event_planets_to_unlock"), 10);
  // The same key gives 10 through GetLong, from its registered default, and nothing through
  // ReadInt. Consumers with their own built-in value depend on that difference: a default reported
  // as a server value would overwrite theirs.
  EXPECT_FALSE(r.ReadInt("gates_event_planets_to_unlock")) << "not sent by the server";
  EXPECT_FALSE(r.HasRemoteValue("ad_postbid_uplifts"));
  // Without any configuration the caller's fallback wins, even though this key has a registered
  // default.
  const RemoteValues not_ready;
  EXPECT_EQ(not_ready.GetString("ad_postbid_uplifts", "x"), "x");
}

TEST_F(RemoteConfigTest, TheAdsKeysReachTheAdsSettingsAndABadValueKeepsTheBuiltInOne) {
  RemoteConfigController::ApplyRemoteConfig(Values(R"({
    "ad_swap_enabled": true, "ad_swap_inter_margin": 0.2, "inter_ad_break_sec": 30,
    "inter_cooldown_sec": 90, "ad_unit_ids_android": "rv_high:0123456789abcdef",
    "ad_unit_ids_ios": "rv_high:ffffffffffffffff", "inter_min_install_day": 0, "inter_enabled": "maybe"})"));
  // The valid keys take effect although others in the same configuration are refused, so each key
  // is judged on its own.
  EXPECT_TRUE(AdsSettings::SwapEnabled);
  EXPECT_DOUBLE_EQ(AdsSettings::SwapInterMargin, 0.2);
  EXPECT_FLOAT_EQ(AdsSettings::InterCooldownSeconds, 90);
  EXPECT_FLOAT_EQ(AdsSettings::AdBreakSeconds, 2) << "an ad break above 10 s keeps the built-in 2 s";
  EXPECT_EQ(AdsSettings::InterMinInstallDay, 2);
  // "maybe" is not a readable flag, so the built-in false stays.
  EXPECT_FALSE(AdsSettings::InterEnabled);
  EXPECT_EQ(AdsSettings::UnitIdOverride("rv_high"), "0123456789abcdef") << "the iOS key is never read";
  // One warning each for the ad break of 30, the install day of 0 and the unreadable flag. The iOS
  // key adds none.
  EXPECT_EQ(warnings.size(), 3u);
}

TEST_F(RemoteConfigTest, AConfigurationAfterTheFirstBuildOnlyReconfiguresAds) {
  RemoteConfigController::ApplyRemoteConfig(
      Values(R"({"remote_config_version": 7, "gems_per_planet_complete": 5, "ab_test_group": "b"})"));
  // Before the first build, gameplay values are open to change, so this configuration is stored in
  // full.
  EXPECT_EQ(RemoteGameplayOverrides::Values().GemsPerPlanetComplete, 5);
  EXPECT_EQ(RemoteConfigController::ConfigVersion(), 7);
  const auto& props = RemoteConfigController::UserProperties();
  ASSERT_EQ(props.size(), 6u);
  EXPECT_EQ(props[0], (std::pair<std::string, std::string>{"remote_config_version", "7"}));
  EXPECT_EQ(props[5], (std::pair<std::string, std::string>{"ab_test_group", "b"}));

  // Stands for the first build and latches the gameplay values for the session. The configuration
  // applied next may no longer change them.
  RemoteGameplayOverrides::ApplyGameplayOverrides();
  RemoteConfigController::ApplyRemoteConfig(
      Values(R"({"remote_config_version": 8, "gems_per_planet_complete": 9, "ad_swap_enabled": true})"));
  EXPECT_EQ(RemoteGameplayOverrides::Values().GemsPerPlanetComplete, 5);
  // The version stays with the gameplay values in use, so it still reads 7 after version 8
  // arrived, while the ads switch from that same configuration is already on.
  EXPECT_EQ(RemoteConfigController::ConfigVersion(), 7);
  EXPECT_TRUE(AdsSettings::SwapEnabled);
  EXPECT_EQ(RemoteConfigController::UserProperties().size(), 5u) << "no group sent: no group property";
}

// The pickup's reward values: the valid ones replace the built-in settings once per run; a
// refused or absent value leaves the built-in one.
TEST_F(RemoteConfigTest, ThePickupsRewardValuesReachItsSettingsOncePerRun) {
  struct Case {
    const char* name;
    const char* json;
    // True when at least one value was taken. In the third case four of the five values are
    // refused, yet the minimum of 50 is valid, so the call still reports true.
    bool applied;
    std::int32_t gem_min, gem_max;
    float window, multiplier;
    double min_flat;
  };
  // Default-constructed, so it holds the shipped values. It serves as the starting point of each
  // case and as what is put back at the end.
  const monetisation::RewardedAdOfferConfig built_in;
  const Case cases[] = {
      {"nothing sent", "{}", false, 5, 12, 30, 14, 0},
      {"every value",
       R"({"offer_gem_reward_min": 8, "offer_gem_reward_max": 20, "offer_credit_reward_window_seconds": 45.5,
           "offer_credit_reward_multiplier": 20, "offer_credit_reward_min_flat": 1000})",
       true, 8, 20, 45.5f, 20, 1000},
      {"refused values keep the built-in ones",
       R"({"offer_gem_reward_min": 3000000000, "offer_gem_reward_max": 9000, "offer_credit_reward_window_seconds": 0,
           "offer_credit_reward_multiplier": -1, "offer_credit_reward_min_flat": 50})",
       true, 5, 12, 30, 14, 50},
      {"inverted bounds are kept (the roll takes either order)", R"({"offer_gem_reward_min": 12, "offer_gem_reward_max": 5})",
       true, 12, 5, 30, 14, 0},
  };
  for (const Case& c : cases) {
    // The values are applied once per run, so without these resets the second case would find the
    // work already done. The active settings are global too and are put back to the built-in ones
    // before each case.
    RemoteGameplayOverrides::Reset();
    RemoteConfigController::Reset();
    monetisation::ActiveRewardedAdOfferConfig() = built_in;
    RemoteConfigController::ApplyRemoteConfig(Values(c.json));
    EXPECT_EQ(RemoteConfigController::ApplyOfferOverrides(), c.applied) << c.name;
    const monetisation::RewardedAdOfferConfig& got = monetisation::ActiveRewardedAdOfferConfig();
    EXPECT_EQ(got.GemRewardMin, c.gem_min) << c.name;
    EXPECT_EQ(got.GemRewardMax, c.gem_max) << c.name;
    EXPECT_FLOAT_EQ(got.CreditRewardWindowSeconds, c.window) << c.name;
    EXPECT_FLOAT_EQ(got.CreditRewardMultiplier, c.multiplier) << c.name;
    EXPECT_DOUBLE_EQ(got.CreditRewardMinFlat, c.min_flat) << c.name;
    EXPECT_EQ(got.DailyLimit, built_in.DailyLimit) << c.name << ": values without a key stay";
  }
  // A second build in the same run applies nothing again, even over settings changed since.
  monetisation::ActiveRewardedAdOfferConfig().GemRewardMin = 1;
  EXPECT_FALSE(RemoteConfigController::ApplyOfferOverrides());
  EXPECT_EQ(monetisation::ActiveRewardedAdOfferConfig().GemRewardMin, 1);
  // The fixture does not reset these settings, so the test restores them itself for the ones that
  // follow.
  monetisation::ActiveRewardedAdOfferConfig() = built_in;
}

// The shop builds its pickup through the hook the hub installs at start, once per run.
TEST_F(RemoteConfigTest, TheShopTakesTheRemoteOfferValuesThroughTheHubsHook) {
  const monetisation::RewardedAdOfferConfig built_in;
  RemoteGameplayOverrides::Reset();
  RemoteConfigController::Reset();
  monetisation::ActiveRewardedAdOfferConfig() = built_in;
  RemoteConfigController::ApplyRemoteConfig(Values(R"({"offer_gem_reward_min": 8, "offer_gem_reward_max": 20})"));
  // Checked with ASSERT because the next line calls the hook. The test never installs it, so it
  // has to be in place already from registration.
  ASSERT_TRUE(monetisation::OfferHooks::ApplyRemoteOfferValues) << "installed by the hub's registration";
  monetisation::OfferHooks::ApplyRemoteOfferValues();
  EXPECT_EQ(monetisation::ActiveRewardedAdOfferConfig().GemRewardMin, 8);
  EXPECT_EQ(monetisation::ActiveRewardedAdOfferConfig().GemRewardMax, 20);
  // Differs from both the built-in 5 and the remote 8, so the second call through the hook would
  // be caught if it wrote either of them.
  monetisation::ActiveRewardedAdOfferConfig().GemRewardMin = 1;
  monetisation::OfferHooks::ApplyRemoteOfferValues();
  EXPECT_EQ(monetisation::ActiveRewardedAdOfferConfig().GemRewardMin, 1) << "a second build applies nothing again";
  monetisation::ActiveRewardedAdOfferConfig() = built_in;
}

TEST_F(RemoteConfigTest, AFailedFetchLeavesEveryConsumerItsOwnValue) {
  // Set away from its default first. If it reads true afterwards, the null configuration really
  // did reset the ads settings and did not just leave them alone.
  AdsSettings::SwapInterFallback = false;
  RemoteConfigController::ApplyRemoteConfig(nullptr);
  EXPECT_TRUE(AdsSettings::SwapInterFallback) << "the ads settings' own default";
  // These overrides are optional values, and being unset is what tells a consumer to use its own
  // number. A failed fetch must therefore leave them empty instead of filling in defaults, and
  // without warnings, as no value was refused.
  EXPECT_FALSE(RemoteGameplayOverrides::Values().SupernovaEnabled);
  EXPECT_FALSE(RemoteGameplayOverrides::Values().GemsPerPlanetComplete);
  EXPECT_TRUE(RemoteConfigController::NoAds().LowPriceEnabled);
  EXPECT_FALSE(RemoteConfigController::NoAds().Enabled);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(RemoteConfigTest, TheSupernovaSwitchAndNumbersReachTheSupernovaLayerBeforeTheFirstBuild) {
  const SupernovaConfig shipped;
  // Config points at a local object, so it is set back to null at the end of the test, before that
  // object goes out of scope.
  SupernovaSystem::Config = &shipped;
  RemoteConfigController::ApplyRemoteConfig(Values(R"({"supernova_enabled": false, "supernova_dm_root": 3,
    "supernova_price_weapon_unlock": "30,400"})"));
  EXPECT_FALSE(SupernovaSystem::Enabled());
  EXPECT_DOUBLE_EQ(SupernovaSystem::Cfg().GainRoot, 3);
  // Two prices were sent for a list of five: 30 and 400 take the first two places, and the
  // remaining three keep the shipped prices.
  EXPECT_EQ(SupernovaSystem::Cfg().WeaponUnlockCosts,
            (std::vector<std::int64_t>{30, 400, 6500, 65000, 600000}))
      << "a remote list replaces the leading prices only";

  // A failed fetch is the shipped layer: switched on, no numbers.
  RemoteGameplayOverrides::Reset();
  RemoteConfigController::ApplyRemoteConfig(nullptr);
  EXPECT_TRUE(SupernovaSystem::Enabled());
  // Compares addresses, not contents: with no remote numbers, Cfg hands out the shipped object
  // itself and not a merged copy.
  EXPECT_EQ(&SupernovaSystem::Cfg(), &shipped);

  // After the first build the session keeps what it runs with.
  RemoteGameplayOverrides::ApplyGameplayOverrides();
  RemoteConfigController::ApplyRemoteConfig(Values(R"({"supernova_enabled": false})"));
  EXPECT_TRUE(SupernovaSystem::Enabled());
  SupernovaSystem::Config = nullptr;
}

// Each event mode's unlock threshold is read under the key its folder registered, by the mode's
// name; one the server did not send stays unset, and a key cannot be registered twice.
TEST_F(RemoteConfigTest, EachModesUnlockThresholdIsReadUnderItsRegisteredKey) {
  // Reads straight into the overrides without going through the hub, so only the threshold keys
  // are involved.
  ASSERT_TRUE(RemoteGameplayOverrides::Read(Values(R"({"values": {"asteroid_event_planets_to_unlock": 7}})")));
  const auto& unlock = RemoteGameplayOverrides::Values().EventPlanetsToUnlock;
  std::vector<std::string> modes;
  for (const auto& [mode, value] : unlock) modes.push_back(mode);
  // The modes are listed even when the server sent nothing for them, since they come from
  // registration. The comparison also checks the order, which is alphabetical.
  EXPECT_EQ(modes, (std::vector<std::string>{"asteroid", "dyson", "exoplanet", "gates", "solar", "terraform"}));
  EXPECT_EQ(unlock.at("asteroid"), 7);
  // The entry exists but holds no value, so at() does not throw and the mode can tell that no
  // threshold was sent.
  EXPECT_FALSE(unlock.at("solar")) << "not sent by the server";
  // A second registration is refused as a whole: it returns false, and the first default of 10 is
  // kept, not replaced by 3.
  EXPECT_FALSE(RemoteConfigKeys::Register({"solar_event_planets_to_unlock", RemoteKeyType::Int, RemoteRead::Server, "3"}));
  EXPECT_EQ(RemoteConfigKeys::Find("solar_event_planets_to_unlock")->default_value, "10");
}

// Values a hostile or mistyped configuration sends: each is refused with a warning that names its
// range, and the game keeps its own value; the same values at the edge of the range are taken.
TEST_F(RemoteConfigTest, HostileValuesAreRefusedAndTheDefaultsKept) {
  struct Case {
    const char* json;
    // Each consumer keeps its own value in a different form: lists stay empty, optional overrides
    // stay unset, and the ads and pricing settings still hold their built-in number. The list
    // cases also show that a valid neighbour is dropped: in "10,1e61" the 10 does not survive.
    std::function<bool()> kept_default;
  } cases[] = {
      {R"({"tier_base_damage": "1e300"})", [] { return RemoteGameplayOverrides::Values().TierBaseDamage.empty(); }},
      {R"({"tier_base_damage": "10,1e61"})", [] { return RemoteGameplayOverrides::Values().TierBaseDamage.empty(); }},
      {R"({"tier_base_cost": "1e-300"})", [] { return RemoteGameplayOverrides::Values().TierBaseCost.empty(); }},
      {R"({"tier_base_cost": "0.5,100"})", [] { return RemoteGameplayOverrides::Values().TierBaseCost.empty(); }},
      {R"({"gems_per_planet_complete": 2147483647})", [] { return !RemoteGameplayOverrides::Values().GemsPerPlanetComplete; }},
      {R"({"offline_efficiency": 3e38})", [] { return !RemoteGameplayOverrides::Values().OfflineEfficiency; }},
      {R"({"offline_base_cap_hours": 1e30})", [] { return !RemoteGameplayOverrides::Values().OfflineBaseCapHours; }},
      {R"({"supernova_price_weapon_slot": "5,9000000000000000000"})",
       [] { return !RemoteGameplayOverrides::Values().SupernovaNumbers; }},
      {R"({"inter_session_start_delay_sec": 0})", [] { return AdsSettings::InterSessionStartDelaySeconds == 60; }},
      {R"({"inter_cooldown_sec": 0})", [] { return AdsSettings::InterCooldownSeconds == 120; }},
      {R"({"inter_break_cooldown_sec": 0})", [] { return AdsSettings::InterBreakCooldownSeconds == 60; }},
      {R"({"inter_idle_trigger_sec": 1e9})", [] { return AdsSettings::InterIdleTriggerSeconds == 120; }},
      {R"({"noads_ecpm_high_min": 1e300})", [] { return NoAdsPricing::settings().high_min_ecpm == 300; }},
  };
  for (const Case& c : cases) {
    // All of this state is global, so it is reset before each case; a value left by the previous
    // one could otherwise pass for a kept default.
    RemoteGameplayOverrides::Reset();
    RemoteConfigController::Reset();
    AdsSettings::ResetToDefaults();
    NoAdsPricing::ResetForTests();
    warnings.clear();
    RemoteConfigController::ApplyRemoteConfig(Values(c.json));
    EXPECT_TRUE(c.kept_default()) << c.json;
    // Has to stop the test when no warning came, as the next line reads the first one.
    ASSERT_FALSE(warnings.empty()) << c.json;
    EXPECT_NE(warnings[0].find(" Range "), std::string::npos) << warnings[0];
  }
  // The edges are taken.
  RemoteGameplayOverrides::Reset();
  RemoteConfigController::Reset();
  AdsSettings::ResetToDefaults();
  warnings.clear();
  // Mirrors the refused cases from the other side: 1e60 is taken where 1e61 was not, a base cost
  // of 1 where 0.5 was not, and delays of 10 and 30 seconds where 0 was not.
  RemoteConfigController::ApplyRemoteConfig(Values(
      R"({"tier_base_damage": "1,1e60", "tier_base_cost": "1", "gems_per_planet_complete": 1000, "offline_efficiency": 1,
          "inter_session_start_delay_sec": 10, "inter_cooldown_sec": 30})"));
  EXPECT_EQ(RemoteGameplayOverrides::Values().TierBaseDamage, (std::vector<double>{1, 1e60}));
  EXPECT_EQ(RemoteGameplayOverrides::Values().TierBaseCost, (std::vector<double>{1}));
  EXPECT_EQ(RemoteGameplayOverrides::Values().GemsPerPlanetComplete, 1000);
  EXPECT_EQ(RemoteGameplayOverrides::Values().OfflineEfficiency, 1.0f);
  EXPECT_EQ(AdsSettings::InterSessionStartDelaySeconds, 10);
  EXPECT_EQ(AdsSettings::InterCooldownSeconds, 30);
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty vector.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  NoAdsPricing::ResetForTests();
}

// Every numeric key, the game's and those the modes register, has a ceiling and says why.
TEST_F(RemoteConfigTest, EveryNumericKeyHasADocumentedCeiling) {
  for (const RemoteKeyDef& d : RemoteConfigKeys::All()) {
    // Flags and texts have no numeric range, so only integer, float and double keys need one.
    if (d.type == RemoteKeyType::Flag || d.type == RemoteKeyType::Text) continue;
    EXPECT_TRUE(d.max.has_value()) << d.key;
    EXPECT_FALSE(d.why.empty()) << d.key;
    // Strictly greater, because a ceiling equal to the floor would leave a single permitted value.
    // The check on max avoids reading an empty optional after the expectation above has failed.
    if (d.max) { EXPECT_GT(*d.max, d.min) << d.key; }
  }
}

// The hub configures no-ads pricing and the no-ads popup's layout on every apply, also after the
// session's gameplay values latched.
TEST_F(RemoteConfigTest, TheNoAdsKeysReachNoAdsPricingAndThePopup) {
  // The fixture does not reset the pricing, so this test does it at the start and at the end.
  NoAdsPricing::ResetForTests();
  RemoteConfigController::ApplyRemoteConfig(Values(
      R"({"noads_ecpm_pricing": true, "noads_ecpm_low_max": 20, "noads_ecpm_high_min": 400,
          "noads_ecpm_low_price": false, "noads_ecpm_att_divisor": 2, "noads_price_override": "high",
          "show_new_noads_popup": true})"));
  const NoAdsPricing::Settings& s = NoAdsPricing::settings();
  EXPECT_TRUE(s.enabled);
  EXPECT_EQ(s.low_max_ecpm, 20);
  EXPECT_EQ(s.high_min_ecpm, 400);
  EXPECT_FALSE(s.low_price_enabled);
  EXPECT_EQ(s.att_ecpm_divisor, 2);
  EXPECT_EQ(s.override_band, NoAdsEcpmBand::High);
  EXPECT_TRUE(monetisation::OfferKinds::ShowNewNoAdsPopup);

  // Latches the gameplay values before the next configuration, which the pricing must still
  // follow.
  RemoteGameplayOverrides::ApplyGameplayOverrides();
  RemoteConfigController::ApplyRemoteConfig(Values(R"({"noads_ecpm_pricing": false})"));
  EXPECT_FALSE(NoAdsPricing::settings().enabled) << "pricing follows a configuration after the latch";
  // The second configuration did not mention this key, and it reads the default 50, not the 20
  // from before. Each apply starts from the defaults and does not build on the previous
  // configuration.
  EXPECT_EQ(NoAdsPricing::settings().low_max_ecpm, 50);

  // A failed fetch configures the defaults, so an eCPM that came first is banded.
  NoAdsPricing::ResetForTests();
  // Records an ad before any configuration exists. The value is held and the band stays Unknown,
  // because the thresholds are not settled yet; once the defaults are in, 500 lies above the high
  // minimum of 300 and the band becomes High.
  NoAdsPricing::RecordAdLoaded(500);
  EXPECT_EQ(PlayerData::NoAdsEcpmBand(), NoAdsEcpmBand::Unknown) << "held until configured";
  RemoteConfigController::ApplyRemoteConfig(static_cast<const Json*>(nullptr));
  EXPECT_EQ(PlayerData::NoAdsEcpmBand(), NoAdsEcpmBand::High);
  NoAdsPricing::ResetForTests();
  // A global flag that the fixture's TearDown does not touch, so it is switched off by hand for
  // later tests.
  monetisation::OfferKinds::ShowNewNoAdsPopup = false;
}

}  // namespace
}  // namespace orv::test
