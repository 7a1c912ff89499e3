#pragma once
// The solar event's configuration: the schedule numbers, the trip of stops (named planets, then
// a supernova stop that repeats with growing health), the weapon skins, the solar gem economy
// (weapon-star income, collector, ship upgrades, boosts, bundles, gem packs) and the preview of
// the rank rewards. Every field has a built-in default; JSON text read over it is outside input
// (a list given replaces the default list) and is bounded after reading.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/bignum.h"
#include "engine/platform/json_record.h"
#include "game/events/solar/solar_weapon_set.h"
#include "game/events/solar/solar_planet_pattern.h"
#include "wire/events/rank_bands.h"

namespace orv::events {

enum class SolarShipUpgradeKind : std::int32_t {
  WeaponSlots = 0,
  DamageMultiplier,
  AttackSpeed,
  MoveSpeed,
  CreditMultiplier,
  GoldBlockValue,
  SpecialBlockFrequency
};
inline constexpr std::int32_t kSolarShipUpgradeKinds = 7;
enum class SolarUpgradeCurve : std::int32_t { Geometric = 0, Linear = 1 };

struct SolarReward {
  std::string Type = "SolarGem";
  std::int32_t Amount = 10;
};
ORV_RECORD(SolarReward, Type, Amount)

struct SolarRegion {
  std::string Name = "Body";
  std::string Body = "#FFFFFF";   // HTML colour text
  std::string Flash = "#FFF2B3";
  float GoldPercent = -1;         // negative: the stop's
  float ExplosivePercent = -1;
};
ORV_RECORD(SolarRegion, Name, Body, Flash, GoldPercent, ExplosivePercent)

struct SolarSatellite {
  float DistanceCells = 50;
  float AngleDeg = 35;
  std::int32_t RadiusCells = 5;
  std::int32_t Region = 0;
};
ORV_RECORD(SolarSatellite, DistanceCells, AngleDeg, RadiusCells, Region)

struct SolarStopDef {
  std::string Name = "Planet";
  std::string Icon;
  SolarPlanetPattern Pattern = SolarPlanetPattern::Plain;
  std::int32_t RadiusCells = 30;
  double TotalHp = 10000;
  float CoreToEdgeHpRatio = 3.3f;
  float GoldPercent = 0.5f;
  float ExplosivePercent = 0.5f;
  float Shading = 0.08f;
  float BandCount = 7;
  float RingInner = 1.35f, RingOuter = 2.15f;
  float RingTilt = 0.36f;
  float RingGapAt = 0.62f;
  float RingGapWidth = 0.07f;
  std::vector<SolarRegion> Regions;
  std::vector<SolarSatellite> Satellites;
  std::vector<SolarReward> Rewards;
};
ORV_RECORD(SolarStopDef, Name, Icon, Pattern, RadiusCells, TotalHp, CoreToEdgeHpRatio, GoldPercent, ExplosivePercent,
           Shading, BandCount, RingInner, RingOuter, RingTilt, RingGapAt, RingGapWidth, Regions, Satellites, Rewards)

struct SolarShipUpgradeDef {
  SolarShipUpgradeKind Kind = SolarShipUpgradeKind::DamageMultiplier;
  std::string Name = "Upgrade";
  std::string Description;
  SolarUpgradeCurve Curve = SolarUpgradeCurve::Geometric;
  double First = 1.25;
  double Step = 1.25;
  std::int32_t MaxLevel = 0;  // below 1: no cap
  double BaseCost = 90;
  double CostGrowth = 1.5;
  std::vector<std::int64_t> Costs;  // an entry above 0 overrides that level's computed price

  bool IsMultiplier() const { return Kind != SolarShipUpgradeKind::WeaponSlots; }
  double ValueAt(std::int32_t level) const;
  // The price of level `level` (the level-th purchase); the 64-bit maximum when out of range.
  std::int64_t CostOfLevel(std::int32_t level) const;
};
ORV_RECORD(SolarShipUpgradeDef, Kind, Name, Description, Curve, First, Step, MaxLevel, BaseCost, CostGrowth, Costs)

struct SolarBundleDef {
  std::string Name = "Bundle";
  double ScrMultiplier = 2;
  double SolarGemIncomeMultiplier = 1.5;
  std::int32_t SolarGems = 900;
  std::int32_t Gems = 0;
};
ORV_RECORD(SolarBundleDef, Name, ScrMultiplier, SolarGemIncomeMultiplier, SolarGems, Gems)

struct SolarGemPackDef {
  std::string Name = "Solar Gems";
  std::int32_t SolarGems = 0;
};
ORV_RECORD(SolarGemPackDef, Name, SolarGems)

struct SolarRankBand {
  std::string Id = "first";
  std::int32_t Rank = 0;
  float ToPercent = 0;
  std::vector<SolarReward> Rewards;
};
ORV_RECORD(SolarRankBand, Id, Rank, ToPercent, Rewards)

struct SolarWeaponSkin {
  std::int32_t Kind = 0;  // the weapon kind's value
  std::string Name;
  std::string Description;
};
ORV_RECORD(SolarWeaponSkin, Kind, Name, Description)

struct SolarRewardIcon {
  std::string Type;
  std::string Icon;
};
ORV_RECORD(SolarRewardIcon, Type, Icon)

struct SolarEventConfigData {
  bool Enabled = true;
  std::int32_t PlanetsToUnlock = 10;
  std::int32_t StartHourUtc = 0;
  std::int32_t DurationHours = 72;
  std::int32_t JoinCutoffMinutes = 30;
  std::vector<SolarStopDef> Stops = DefaultStops();
  SolarStopDef Supernova = DefaultSupernova();
  float SupernovaHpGrowth = 3;
  std::int32_t WeaponSlots = 3;
  std::vector<SolarWeaponSkin> Weapons = DefaultWeapons();
  SolarWeaponSet EventWeapons;
  std::int32_t GemsPerWeaponStar = 2;
  std::int32_t SolarGemSpriteIndex = 0;
  float CollectorMinutesPerGem = 6;
  std::int32_t CollectorCap = 40;
  float CollectorRateBonusPerStop = 0.02f;
  std::vector<SolarShipUpgradeDef> ShipUpgrades = DefaultShipUpgrades();
  float BoostX2Multiplier = 2, BoostX5Multiplier = 5;
  std::int32_t BoostX2Seconds = 1800, BoostX5Seconds = 600;
  std::int32_t BoostX2Cost = 150, BoostX5Cost = 300;
  SolarBundleDef BundleA{"Solar Offer", 2, 1.5, 300, 100};
  SolarBundleDef BundleB{"Deluxe Solar Offer", 5, 2, 2100, 700};
  SolarGemPackDef PackSmall{"Small Solar Gems", 150};
  SolarGemPackDef PackMedium{"Medium Solar Gems", 1000};
  SolarGemPackDef PackLarge{"Large Solar Gems", 6000};
  std::vector<SolarRankBand> RankRewardsPreview = DefaultRankBands();
  std::vector<SolarRewardIcon> RewardIcons;

  static std::vector<SolarStopDef> DefaultStops();
  static SolarStopDef DefaultSupernova();
  static std::vector<SolarWeaponSkin> DefaultWeapons();
  static std::vector<SolarShipUpgradeDef> DefaultShipUpgrades();
  static std::vector<SolarRankBand> DefaultRankBands();
};
ORV_RECORD(SolarEventConfigData, Enabled, PlanetsToUnlock, StartHourUtc, DurationHours, JoinCutoffMinutes, Stops,
           Supernova, SupernovaHpGrowth, WeaponSlots, Weapons, EventWeapons, GemsPerWeaponStar, SolarGemSpriteIndex,
           CollectorMinutesPerGem, CollectorCap, CollectorRateBonusPerStop, ShipUpgrades, BoostX2Multiplier,
           BoostX5Multiplier, BoostX2Seconds, BoostX5Seconds, BoostX2Cost, BoostX5Cost, BundleA, BundleB, PackSmall,
           PackMedium, PackLarge, RankRewardsPreview, RewardIcons)

// Bounds of a read configuration: list lengths, known kinds, finite numbers, ranges.
void NormaliseSolarConfig(SolarEventConfigData& d);

class SolarEventConfig {
 public:
  SolarEventConfig() : SolarEventConfig(SolarEventConfigData{}) {}
  explicit SolarEventConfig(SolarEventConfigData data);

  const SolarEventConfigData& data() const { return data_; }
  const SolarEventConfigData* operator->() const { return &data_; }

  // The schedule numbers as the window uses them, clamped: start hour 0..23, 1..168 h, the
  // cut-off never below 0 nor past the window's length.
  std::int32_t StartHour() const;
  std::int64_t DurationSeconds() const;
  std::int64_t JoinCutoffSeconds() const;

  // A stop past the named list is a supernova stage (an empty list has none).
  bool IsSupernova(std::int32_t stop) const;
  // The named stop's definition, the supernova's beyond the list; none below stop 1.
  const SolarStopDef* StopDef(std::int32_t stop) const;
  // The named stop's name, or "Supernova" with the stage's roman numeral.
  std::string StopName(std::int32_t stop) const;
  // A named stop's health; a supernova stage grows from the last named stop's by the growth
  // factor per stage (the supernova's own health, when set, as the base).
  BigDouble StopTotalHp(std::int32_t stop) const;
  const SolarShipUpgradeDef* ShipUpgrade(SolarShipUpgradeKind kind) const;
  const SolarWeaponSkin* Weapon(std::int32_t kind) const;
  // The skinned kind's name in the current language (its configured name where the tables have
  // none); "" for a kind without a skin.
  std::string WeaponName(std::int32_t kind) const;
  // The kind's skin description in the current language (its configured one where the tables
  // have none), from the kind's first entry whatever its name; "" for a kind without an entry or
  // with an empty description.
  std::string WeaponDescription(std::int32_t kind) const;
  // The gem pack's name by size (0 small, 1 medium, 2 large) in the current language, its
  // configured name where the tables have none; "" past the sizes.
  std::string PackName(std::int32_t size) const;
  std::string RewardIconFor(std::string_view type) const;
  std::vector<RankBand> PreviewBands() const;

  // Reads JSON text over the current values; false (nothing changed, the reason in `why` when
  // given) when the text is too long, not an object or a member has the wrong type.
  bool ApplyOverrides(std::string_view json, std::string* why = nullptr);

  static std::string Roman(std::int32_t n);

 private:
  SolarEventConfigData data_;
};

std::optional<SolarEventConfig> ReadSolarConfig(std::string_view json, std::string* why = nullptr);
// assets_dir/events/solar/solar.json over the built-in values; absent or unreadable: the built-in
// values (a refused file is logged with the reason).
SolarEventConfig LoadSolarConfig(const std::string& assets_dir);

}  // namespace orv::events
