#pragma once
// The Dyson event's configuration: schedule, unlock, bucket and ring geometry, star energy, the
// ten generators, the four upgrades, the prestige curve, away storage, boosts, the two store
// bundles, time warps, the rank-band preview and the scene's tuning. The built-in values are
// complete (an unedited configuration plays the whole event); overrides (a content file, the
// server's cached configuration) are outside input: read over the current values, a list given
// replaces the list it names, a member of the wrong type refuses the whole text, and every value
// is bounded after reading.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/json_record.h"
#include "game/events/framework/economy/generator_ladder.h"
#include "game/events/framework/economy/prestige_curve.h"
#include "game/events/framework/idle_mode_config.h"
#include "wire/events/rank_bands.h"

namespace orv::events {

// RGBA in 0..1, stored as [r, g, b, a].
using DysonColor = std::array<float, 4>;

enum class DysonUpgradeKind : std::int32_t { Expand = 0, Output = 2, Storage = 3, Speed = 4 };
inline constexpr std::int32_t kDysonUpgradeSlots = 5;  // indexed by the kind's value; 1 is unused
const char* DysonUpgradeKindName(DysonUpgradeKind kind);  // "Expand", "Output", "Storage", "Speed"
bool IsDysonUpgradeKind(std::int32_t value);

struct DysonGeneratorDef {
  std::string Name = "Generator";
  std::string Icon;
  DysonColor Color{1, 1, 1, 1};
  std::int32_t UnlockCells = 1;
  double DpPerCell = 1;
  double BaseCost = 4;
  double CostGrowth = 1.07;
  double BasePayout = 1;
  double CycleSeconds = 1;
};
ORV_RECORD(DysonGeneratorDef, Name, Icon, Color, UnlockCells, DpPerCell, BaseCost, CostGrowth, BasePayout, CycleSeconds)

struct DysonStarDef {
  std::string Name = "Star";
  DysonColor Body{0.17f, 0.07f, 0.03f, 1};
  DysonColor Glow{1, 0.55f, 0.2f, 1};
  std::string Icon;
};
ORV_RECORD(DysonStarDef, Name, Body, Glow, Icon)

using DysonUpgradeDef = IdleUpgradeDef<DysonUpgradeKind>;
ORV_IDLE_UPGRADE_RECORD(DysonUpgradeKind)

struct DysonBundleDef {
  std::string Name = "Bundle";
  double PrestigeMultiplier = 2;
  std::int32_t DysonPoints = 0;
  std::int32_t Gems = 0;
  std::int32_t FreeBoostX2 = 0;
  std::int32_t FreeBoostX5 = 0;
};
ORV_RECORD(DysonBundleDef, Name, PrestigeMultiplier, DysonPoints, Gems, FreeBoostX2, FreeBoostX5)

struct DysonReward {
  std::string Type = "DysonPoints";
  std::int32_t Amount = 10;
};
ORV_RECORD(DysonReward, Type, Amount)

using DysonRankBand = IdleRankBand<DysonReward>;
ORV_IDLE_RANK_BAND_RECORD(DysonReward)
using DysonRewardIcon = IdleRewardIcon;

struct DysonEventConfigData {
  bool Enabled = true;
  std::int32_t PlanetsToUnlock = 10;
  bool Rolling = false;
  std::string RollingAnchorDateUtc = "2026-10-26";
  std::int32_t StartHourUtc = 0;
  std::int32_t DurationHours = 72;
  std::int32_t JoinCutoffMinutes = 30;
  std::int32_t BucketSize = 100;
  std::int32_t HomeColumns = 6;
  std::int32_t GapColumns = 2;
  float HomePerPlanet = 0;
  float GapPerPlanet = 1;
  double FirstPlanetEnergy = 8'500'000;
  double PlanetEnergyExponent = 2;
  std::vector<std::int32_t> PlanetHeights{4};
  std::int32_t HeightStepAfter = 0;
  std::vector<DysonStarDef> Stars = DefaultStars();
  std::int32_t StartCells = 1;
  std::vector<DysonGeneratorDef> Generators = DefaultGenerators();
  std::int32_t PayoutDoublingEvery = 25;
  float FastCycleSeconds = 0.5f;
  double GainScaler = 100;
  double GainExponent = 0.46;
  std::vector<DysonUpgradeDef> Upgrades = DefaultUpgrades();
  float StorageBaseHours = 2;
  std::int32_t StoragePopupMinSeconds = 180;
  float BoostX2Multiplier = 2;
  float BoostX5Multiplier = 5;
  std::int32_t BoostX2Seconds = 1800;
  std::int32_t BoostX5Seconds = 600;
  std::int32_t BoostX2GemCost = 50;
  std::int32_t BoostX5GemCost = 100;
  DysonBundleDef BundleA{"Dyson Offer", 2, 0, 100, 0, 0};
  DysonBundleDef BundleB{"Deluxe Dyson Offer", 3, 0, 700, 0, 0};
  float TimeWarpSmallHours = 2;
  float TimeWarpMediumHours = 12;
  float TimeWarpLargeHours = 72;
  std::vector<DysonRankBand> RankRewardsPreview = DefaultRankBands();
  std::vector<DysonRewardIcon> RewardIcons;
  // The scene's assets and tuning.
  std::string ScreenTemplate;
  std::string Font;
  std::string BackdropMaterial;
  DysonColor MyCellColor{0.35f, 0.95f, 1, 1};
  std::vector<DysonColor> OtherCellColors = DefaultOtherCellColors();
  DysonColor MyGlowColor{0.4f, 0.78f, 1, 1};
  DysonColor OtherGlowColor{1, 0.36f, 0.34f, 1};
  DysonColor EmptySlotColor{1, 1, 1, 0.08f};
  DysonColor SurfaceGlowColor{1, 1, 1, 0.85f};
  DysonColor GuideLineColor{1, 1, 1, 0.16f};
  std::string StarShader;
  float DrainedDarken = 0.72f;
  float SuctionGap = 5;
  float VisibleColumns = 16;
  float DefaultZoomOut = 2.1f;
  float EntryZoomOut = 1.5f;
  float EntryZoomSeconds = 1.5f;
  float PlanetSurfaceScreenY = 0.47f;
  float TopFreeScreenY = 0.8f;
  std::string StarLightShader;
  float StarLightReach = 42;
  float StarLightIntensity = 1;
  float StarShimmer = 1;
  float ShadowStrength = 0.85f;
  float ShadowSoftness = 0.2f;

  static std::vector<DysonStarDef> DefaultStars();
  static std::vector<DysonGeneratorDef> DefaultGenerators();
  static std::vector<DysonUpgradeDef> DefaultUpgrades();
  static std::vector<DysonRankBand> DefaultRankBands();
  static std::vector<DysonColor> DefaultOtherCellColors();
};
ORV_RECORD(DysonEventConfigData, Enabled, PlanetsToUnlock, Rolling, RollingAnchorDateUtc, StartHourUtc, DurationHours,
           JoinCutoffMinutes, BucketSize, HomeColumns, GapColumns, HomePerPlanet, GapPerPlanet, FirstPlanetEnergy,
           PlanetEnergyExponent, PlanetHeights, HeightStepAfter, Stars, StartCells, Generators, PayoutDoublingEvery,
           FastCycleSeconds, GainScaler, GainExponent, Upgrades, StorageBaseHours, StoragePopupMinSeconds,
           BoostX2Multiplier, BoostX5Multiplier, BoostX2Seconds, BoostX5Seconds, BoostX2GemCost, BoostX5GemCost,
           BundleA, BundleB, TimeWarpSmallHours, TimeWarpMediumHours, TimeWarpLargeHours, RankRewardsPreview,
           RewardIcons, ScreenTemplate, Font, BackdropMaterial, MyCellColor, OtherCellColors, MyGlowColor,
           OtherGlowColor, EmptySlotColor, SurfaceGlowColor, GuideLineColor, StarShader, DrainedDarken, SuctionGap,
           VisibleColumns, DefaultZoomOut, EntryZoomOut, EntryZoomSeconds, PlanetSurfaceScreenY, TopFreeScreenY,
           StarLightShader, StarLightReach, StarLightIntensity, StarShimmer, ShadowStrength, ShadowSoftness)

// Bounds of a read configuration: list lengths, known upgrade kinds, finite numbers, ranges.
void NormaliseDysonConfig(DysonEventConfigData& d);

struct DysonConfigTraits {
  using Generator = DysonGeneratorDef;
  using Upgrade = DysonUpgradeDef;
  using Kind = DysonUpgradeKind;
  static constexpr auto kGenerators = &DysonEventConfigData::Generators;
  static constexpr const char* kContent = "Dyson";
  static constexpr const char* kGeneratorFallback = "Generator";
  static void Normalise(DysonEventConfigData& d) { NormaliseDysonConfig(d); }
  static bool IsKind(std::int32_t value) { return IsDysonUpgradeKind(value); }
  static const char* KindName(Kind kind) { return DysonUpgradeKindName(kind); }
};

class DysonEventConfig : public IdleModeConfig<DysonEventConfigData, DysonConfigTraits> {
 public:
  using IdleModeConfig::IdleModeConfig;

  // A star number (1-based) clamped to the list; none without stars.
  const DysonStarDef* Star(std::int32_t number) const;
  std::string StarName(std::int32_t number) const;
};

// Text to a configuration over the built-in values; none when it cannot be read.
std::optional<DysonEventConfig> ReadDysonConfig(std::string_view json, std::string* why = nullptr);
// assets_dir/events/dyson/dyson.json over the built-in values; absent or unreadable: the built-in
// values (a refused file is logged with the reason).
DysonEventConfig LoadDysonConfig(const std::string& assets_dir);

}  // namespace orv::events
