// The ads settings: uplift, set and unit-id texts, the stored test configuration, segments, a
// configuration without keys, and the install's bucket.
#include "tests/game/monetisation/ads_fixture.h"

namespace orv::test {
namespace {

using monetisation::AdsRemoteConfig;
using monetisation::AdTestArm;

TEST_F(AdsTest, UpliftTextsAreAcceptedWholeOrRejectedWithOneWarning) {
  // The cases mark the range: a step must be above 0 and at most 5, so 5 passes while 0 and 5.01
  // fail. One bad or empty entry rejects the whole text, including the good 0.3 before "abc".
  // Spaces and exponents are accepted.
  struct Case {
    const char* text;
    std::vector<double> steps;  // empty: rejected
  } cases[] = {
      {"0.3,0.2,0.1,0.05", {0.3, 0.2, 0.1, 0.05}},
      {" 0.5 , 1e-1", {0.5, 0.1}},
      {"5", {5}},
      {"0.3,abc", {}},
      {"0.3,0", {}},
      {"5.01", {}},
      {"0.2,,0.1", {}},
  };
  for (const Case& c : cases) {
    // Cleared for each case so that the count below covers this text's warnings alone.
    log_lines.clear();
    const auto got = AdsSettings::ParseUplifts(c.text);
    if (c.steps.empty()) {
      EXPECT_FALSE(got) << c.text;
      EXPECT_EQ(log_lines.size(), 1u) << c.text;
    } else {
      ASSERT_TRUE(got) << c.text;
      EXPECT_EQ(*got, c.steps) << c.text;
      EXPECT_TRUE(log_lines.empty()) << c.text;
    }
  }
  AdsRemoteConfig config;
  config.PostBidUplifts = "0.4,x";
  AdsSettings::Configure(config);
  // The rejected text leaves the built-in steps in force; its valid first entry, 0.4, is not used.
  EXPECT_EQ(AdsSettings::PostBidUplifts(), (std::vector<double>{0.3, 0.2, 0.1, 0.05}));
  config.PostBidUplifts = "5";
  AdsSettings::Configure(config);
  EXPECT_EQ(AdsSettings::PostBidUplifts(), std::vector<double>{5});
}

TEST_F(AdsTest, UnitIdEntriesAreTrimmedLowerCasedAndMalformedOnesSkipped) {
  const auto ids = AdsSettings::ParseUnitIds(std::string(" RV_High : AbC:1 ,in_high:,:dead, nocolon ,rv_mid:1,rv_mid:2,"));
  // An entry splits at its first colon, so " RV_High : AbC:1 " gives the code rv_high and the id
  // "AbC:1", whose case is kept. When a code is repeated the last entry wins, which is why rv_mid
  // is "2".
  EXPECT_EQ(ids, (std::map<std::string, std::string>{{"rv_high", "AbC:1"}, {"rv_mid", "2"}}));
  EXPECT_TRUE(Logged("ad unit entry ':dead' is not 'code:id' — skipped."));
  EXPECT_TRUE(Logged("ad unit entry 'nocolon' is not 'code:id' — skipped."));
  EXPECT_FALSE(Logged("in_high")) << "an empty id is dropped without a warning";
  EXPECT_TRUE(AdsSettings::ParseUnitIds(std::string("   ")).empty());
}

TEST_F(AdsTest, TheStoredTestConfigurationReadsAsTwoIntegersOrTestOff) {
  // The percentage is clamped to 0..100, so 150 becomes 100 and -5 becomes 0. A text that is not
  // exactly two integers turns the test off and sets 50. The case "1" follows one that left 30,
  // which shows that malformed text resets the percentage and does not keep the previous one.
  struct Case {
    const char* text;
    bool on;
    int pct;
  } cases[] = {{"1,150", true, 100}, {"1, -5", true, 0}, {" 0 ,30", false, 30}, {"1", false, 50},
               {"1,x", false, 50},   {"1,2,3", false, 50}, {"", false, 50}};
  for (const Case& c : cases) {
    AdsSettings::ApplyTestConfig(c.text);
    EXPECT_EQ(AdsSettings::TestEnabled, c.on) << c.text;
    EXPECT_EQ(AdsSettings::TestOptimisedPct, c.pct) << c.text;
  }
}

TEST_F(AdsTest, InterSegmentsAdmitTheirMembersOrEveryoneWithAStar) {
  // Under the built-in settings adroas is admitted, while organic and a player without a segment
  // are not.
  EXPECT_TRUE(AdsSettings::IsInterSegment(std::string("adroas")));
  EXPECT_FALSE(AdsSettings::IsInterSegment(std::string("organic")));
  EXPECT_FALSE(AdsSettings::IsInterSegment(std::nullopt));
  AdsRemoteConfig config;
  config.InterSegments = "Organic, *";
  AdsSettings::Configure(config);
  // The star admits even a player whose segment is unknown, which a list of names alone cannot do.
  EXPECT_TRUE(AdsSettings::IsInterSegment(std::nullopt));
  EXPECT_TRUE(AdsSettings::IsInterSegment(std::string("organic")));
}

TEST_F(AdsTest, AConfigurationWithoutKeysRestoresEveryDefaultAndStoresIt) {
  AdsRemoteConfig config;
  config.SwapEnabled = true;
  config.SwapInterMargin = 0.5;
  config.UnitIds = "rv_high:1234";
  config.DisabledSlots = "RV_MID";
  config.AdBreakSeconds = 4;
  config.TestEnabled = true;
  config.TestOptimisedPct = 70;
  int changed = 0;
  auto conn = AdsSettings::Changed.Connect([&] { ++changed; });
  AdsSettings::Configure(config);
  EXPECT_TRUE(AdsSettings::SwapEnabled);
  // The setting was written as "RV_MID", so the lookup must not depend on its case.
  EXPECT_TRUE(AdsSettings::IsSlotDisabled("rv_mid"));
  EXPECT_EQ(AdsSettings::UnitIdOverride("rv_high"), "1234");
  EXPECT_EQ(Prefs().GetString(AdsSettings::kUnitIdsKey), "rv_high:1234");
  // The stored text is the on flag and the percentage, the same form that ApplyTestConfig reads.
  EXPECT_EQ(Prefs().GetString(AdsSettings::kTestConfigKey), "1,70");

  // Missing keys do not mean "leave as is": each value checked below returns to its default, and
  // the stored texts are overwritten too, so the next run cannot bring back the old ones.
  AdsSettings::Configure({});
  EXPECT_EQ(changed, 2);
  EXPECT_FALSE(AdsSettings::SwapEnabled);
  EXPECT_EQ(AdsSettings::SwapInterMargin, 0);
  EXPECT_FALSE(AdsSettings::IsSlotDisabled("rv_mid"));
  EXPECT_FALSE(AdsSettings::UnitIdOverride("rv_high"));
  EXPECT_FLOAT_EQ(AdsSettings::AdBreakSeconds, 2);
  EXPECT_EQ(Prefs().GetString(AdsSettings::kUnitIdsKey), "");
  EXPECT_EQ(Prefs().GetString(AdsSettings::kTestConfigKey), "0,50");

  // The next run starts from what the last configuration stored.
  Prefs().SetString(AdsSettings::kUnitIdsKey, "in_high:77");
  Prefs().SetString(AdsSettings::kTestConfigKey, "1,20");
  // Resetting clears the values in memory but not the stored texts, so what LoadPersisted yields
  // can only have come from the store.
  AdsSettings::ResetToDefaults();
  AdsSettings::LoadPersisted();
  EXPECT_EQ(AdsSettings::UnitIdOverride("in_high"), "77");
  EXPECT_TRUE(AdsSettings::TestEnabled);
  EXPECT_EQ(AdsSettings::TestOptimisedPct, 20);
  EXPECT_NE(AdsSettings::Describe().find("swap False (fallback True, margin 0), multi_unit False, postbid False [0.3,0.2,0.1,0.05]"),
            std::string::npos)
      << AdsSettings::Describe();
}

TEST_F(AdsTest, TheBucketIsDrawnOnceAndGivesTheArm) {
  // Buckets run from 0 to 99, so a stored 100 counts as no bucket and a new one is drawn. The draw
  // is stored, which keeps the install in the same arm on later runs.
  Prefs().SetInt(AdTestGroup::kBucketKey, 100);
  AdTestGroup::ResetCache();
  const int drawn = AdTestGroup::Bucket();
  EXPECT_GE(drawn, 0);
  EXPECT_LE(drawn, 99);
  EXPECT_EQ(Prefs().GetInt(AdTestGroup::kBucketKey), drawn);
  EXPECT_EQ(AdTestGroup::Bucket(), drawn);

  Prefs().SetInt(AdTestGroup::kBucketKey, 0);
  AdTestGroup::ResetCache();
  // With the test off there is no arm, even at 100 percent.
  EXPECT_EQ(AdTestGroup::Resolve(false, 100), AdTestArm::None);
  // Bucket 0 is optimised when it lies below the percentage: 0 is not below 0, so Control, but it
  // is below 1, so Optimised.
  EXPECT_EQ(AdTestGroup::Resolve(true, 0), AdTestArm::Control);
  EXPECT_EQ(AdTestGroup::Resolve(true, 1), AdTestArm::Optimised);
  EXPECT_STREQ(AdTestGroup::Name(AdTestArm::Optimised), "optimised");
}

}  // namespace
}  // namespace orv::test
