// The configuration every idle mode shares, on a small mode's records: overrides read over the
// current values (a list replaces a list, a wrong type refuses the whole text and names the
// member), the bounds of the shared members, unknown upgrade kinds dropped, and the configuration
// read without a stored one.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/events/framework/idle_mode_config.h"

namespace orv::events {
namespace {

// Runs the shared IdleModeConfig template over a small mode made of plain records. TinyData holds
// the values with their defaults, and TinyTraits tells the template where the generators are,
// which kinds exist and how values are bounded. Each test starts from a config of its own, either
// the defaults or AbsentData, so no state passes between them. The enum skips 1, which gives the
// override test a kind to see dropped.
enum class TinyKind : std::int32_t { Own = 0, Output = 2, Storage = 3, Speed = 4 };
// Takes the raw number, since a kind read from text may be no enumerator; 1 lies inside the range
// yet is refused, so a range check would not do.
bool IsTinyKind(std::int32_t v) { return v == 0 || v == 2 || v == 3 || v == 4; }
const char* TinyKindName(TinyKind k) { return k == TinyKind::Own ? "Own" : "Other"; }

struct TinyGen {
  std::string Name = "Gen";
  std::array<float, 4> Color{1, 1, 1, 1};
  double BaseCost = 4, CostGrowth = 1.07, BasePayout = 1, CycleSeconds = 1;
};
ORV_RECORD(TinyGen, Name, Color, BaseCost, CostGrowth, BasePayout, CycleSeconds)

struct TinyBundle {
  std::string Name = "Bundle";
  double PrestigeMultiplier = 2;
  std::int32_t TinyPoints = 0, Gems = 0, FreeBoostX2 = 0, FreeBoostX5 = 0;
};
ORV_RECORD(TinyBundle, Name, PrestigeMultiplier, TinyPoints, Gems, FreeBoostX2, FreeBoostX5)

struct TinyReward {
  std::string Type = "TinyPoints";
  std::int32_t Amount = 10;
};
ORV_RECORD(TinyReward, Type, Amount)
ORV_IDLE_RANK_BAND_RECORD(TinyReward)
ORV_IDLE_UPGRADE_RECORD(TinyKind)

struct TinyData {
  std::int32_t PlanetsToUnlock = 10, StartHourUtc = 0, JoinCutoffMinutes = 30, BucketSize = 100;
  // Two by default: a replaced list shows as a count of 1, a refused text as a count still at 2.
  std::vector<TinyGen> Gens{{"First", {1, 1, 1, 1}, 4, 1.07, 1, 1}, {"Second", {1, 1, 1, 1}, 60, 1.15, 40, 2}};
  std::int32_t PayoutDoublingEvery = 25;
  float FastCycleSeconds = 0.5f;
  double GainScaler = 100, GainExponent = 0.46;
  // There is no Storage here, so once an override lists only Storage, a lookup of Speed tells a
  // replaced list from a merged one.
  std::vector<IdleUpgradeDef<TinyKind>> Upgrades{{TinyKind::Own, "Own", "", {}, 1, 1.2, 1, 0},
                                                 {TinyKind::Speed, "Speed", "", {}, 3, 1.6, 0.1, 0}};
  float StorageBaseHours = 2;
  std::int32_t StoragePopupMinSeconds = 180;
  float BoostX2Multiplier = 2, BoostX5Multiplier = 5;
  std::int32_t BoostX2Seconds = 1800, BoostX5Seconds = 600, BoostX2GemCost = 50, BoostX5GemCost = 100;
  TinyBundle BundleA, BundleB;
  float TimeWarpSmallHours = 2, TimeWarpMediumHours = 12, TimeWarpLargeHours = 72;
  std::vector<IdleRankBand<TinyReward>> RankRewardsPreview = IdleDefaultRankBands<IdleRankBand<TinyReward>>();
  std::vector<IdleRewardIcon> RewardIcons;
};
ORV_RECORD(TinyData, PlanetsToUnlock, StartHourUtc, JoinCutoffMinutes, BucketSize, Gens, PayoutDoublingEvery,
           FastCycleSeconds, GainScaler, GainExponent, Upgrades, StorageBaseHours, StoragePopupMinSeconds,
           BoostX2Multiplier, BoostX5Multiplier, BoostX2Seconds, BoostX5Seconds, BoostX2GemCost, BoostX5GemCost,
           BundleA, BundleB, TimeWarpSmallHours, TimeWarpMediumHours, TimeWarpLargeHours, RankRewardsPreview,
           RewardIcons)

struct TinyTraits {
  using Generator = TinyGen;
  using Upgrade = IdleUpgradeDef<TinyKind>;
  using Kind = TinyKind;
  // A pointer to member lets the template reach the list whatever the mode calls it.
  static constexpr auto kGenerators = &TinyData::Gens;
  static constexpr const char* kContent = "Tiny";
  static constexpr const char* kGeneratorFallback = "Gizmo";
  // The bundle's points member has a name of the mode's own, so it is passed by pointer for the
  // shared bounds to reach; a TinyPoints of -5 becomes 0.
  static void Normalise(TinyData& d) { NormaliseIdleConfig(d, d.Gens, IsTinyKind, &TinyBundle::TinyPoints); }
  static bool IsKind(std::int32_t v) { return IsTinyKind(v); }
  static const char* KindName(TinyKind k) { return TinyKindName(k); }
};

using TinyConfig = IdleModeConfig<TinyData, TinyTraits>;

TEST(IdleModeConfig, OverridesReadOverTheValuesAndAreBounded) {
  TinyConfig c;
  ASSERT_EQ(c.GeneratorCount(), 2);
  std::string why;
  // Values out of range are corrected, not refused: CostGrowth 1e9 comes back as 1000, MaxLevel -4
  // as 0, BucketSize 0 as 1 and GainExponent 0 as 1e-6.
  ASSERT_TRUE(c.ApplyOverrides(R"({"Gens": [{"Name": "Only", "BaseCost": 9, "CostGrowth": 1e9}],
      "Upgrades": [{"Kind": 1, "Name": "Nothing"}, {"Kind": 3, "Name": "Store", "MaxLevel": -4}],
      "BucketSize": 0, "BundleB": {"TinyPoints": -5}, "GainExponent": 0})", &why))
      << why;
  // A list given replaces its list; a kind no upgrade has is dropped.
  ASSERT_EQ(c.GeneratorCount(), 1);
  EXPECT_EQ(c.Generator(0)->Name, "Only");
  EXPECT_DOUBLE_EQ(c.Generator(0)->CostGrowth, 1000);
  EXPECT_EQ(c.Ladder().Count(), 1);
  // 9 is the BaseCost from the text against a default of 4, so the ladder has to follow the
  // overrides.
  EXPECT_EQ(c.Ladder().CostAt(0, 0), BigDouble(9));
  ASSERT_EQ(c->Upgrades.size(), 1u);
  EXPECT_EQ(c.Upgrade(TinyKind::Storage)->MaxLevel, 0);
  EXPECT_EQ(c.Upgrade(1), nullptr);
  EXPECT_EQ(c.Upgrade(TinyKind::Speed), nullptr);
  EXPECT_EQ(c->BucketSize, 1);
  EXPECT_EQ(c->BundleB.TinyPoints, 0);
  EXPECT_DOUBLE_EQ(c.Prestige().Exponent, 1e-6);
  // Members absent from the text keep their values.
  EXPECT_EQ(c->BoostX5GemCost, 100);
  EXPECT_EQ(c.PreviewBands().size(), 7u);
}

TEST(IdleModeConfig, AWrongTypeRefusesTheWholeTextAndNamesTheMember) {
  TinyConfig c;
  std::string why;
  // BucketSize 5 is valid and stands before the bad member, yet 100 must remain: nothing may reach
  // the config until the whole text has been read.
  EXPECT_FALSE(c.ApplyOverrides(R"({"BucketSize": 5, "Gens": [{"BaseCost": "cheap"}]})", &why));
  EXPECT_NE(why.find("Gens[0].BaseCost"), std::string::npos) << why;
  EXPECT_EQ(c->BucketSize, 100);
  EXPECT_EQ(c.GeneratorCount(), 2);
}

TEST(IdleModeConfig, WithoutAStoredConfigurationNothingIsSold) {
  const TinyConfig absent(TinyConfig::AbsentData());
  EXPECT_EQ(absent.GeneratorCount(), 0);
  EXPECT_EQ(absent.Ladder().Count(), 0);
  EXPECT_EQ(absent.Upgrade(TinyKind::Own), nullptr);
  EXPECT_EQ(absent.Generator(0), nullptr);
  EXPECT_EQ(absent.GeneratorName(0), "Gizmo");
  // No upgrade is left to give a name, so this one comes from TinyKindName through the traits.
  EXPECT_EQ(absent.UpgradeName(TinyKind::Own), "Own");
}

}  // namespace
}  // namespace orv::events
