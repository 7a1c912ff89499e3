#pragma once
// The exoplanet event's configuration: schedule, unlock, bucket, the ten planets (the generators,
// each on its own orbit), the four upgrades, the prestige curve, away storage, boosts, the two
// store bundles, time warps, the rank-band preview, reward icons and the galaxy scene's tuning.
// The built-in values are complete (an unedited configuration plays the whole event); overrides
// (a content file, the remote configuration) are outside input: read over the current values, a
// list given replaces the list it names, a member of the wrong type refuses the whole text (the
// refusal names the member), and every value is bounded after reading.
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
using ExoplanetColor = std::array<float, 4>;

enum class ExoplanetPlanetStyle : std::int32_t { Rocky = 0, Molten = 1, Ocean = 2, Banded = 3, Icy = 4, Crystal = 5 };
enum class ExoplanetUpgradeKind : std::int32_t { NewOrbit = 0, Output = 2, Storage = 3, Speed = 4 };
inline constexpr std::int32_t kExoplanetUpgradeSlots = 5;  // indexed by the kind's value; 1 is unused
const char* ExoplanetUpgradeKindName(ExoplanetUpgradeKind kind);  // "NewOrbit", "Output", "Storage", "Speed"
bool IsExoplanetUpgradeKind(std::int32_t value);

struct ExoplanetGeneratorDef {
  std::string Name = "Planet";
  std::string Icon;
  ExoplanetColor Color{1, 1, 1, 1};
  ExoplanetColor Body{0.1f, 0.1f, 0.14f, 1};
  double OrbitCost = 0;  // points for the NewOrbit level that opens this planet's orbit
  double BaseCost = 4;
  double CostGrowth = 1.07;
  double BasePayout = 1;
  double CycleSeconds = 1;
  ExoplanetPlanetStyle Style = ExoplanetPlanetStyle::Rocky;
  float Radius = 0.5f;
  bool Rings = false;
};
ORV_RECORD(ExoplanetGeneratorDef, Name, Icon, Color, Body, OrbitCost, BaseCost, CostGrowth, BasePayout, CycleSeconds,
           Style, Radius, Rings)

using ExoplanetUpgradeDef = IdleUpgradeDef<ExoplanetUpgradeKind>;
ORV_IDLE_UPGRADE_RECORD(ExoplanetUpgradeKind)

struct ExoplanetBundleDef {
  std::string Name = "Bundle";
  double PrestigeMultiplier = 2;
  std::int32_t ExoplanetPoints = 0;
  std::int32_t Gems = 0;
  std::int32_t FreeBoostX2 = 0;
  std::int32_t FreeBoostX5 = 0;
};
ORV_RECORD(ExoplanetBundleDef, Name, PrestigeMultiplier, ExoplanetPoints, Gems, FreeBoostX2, FreeBoostX5)

struct ExoplanetReward {
  std::string Type = "ExoplanetPoints";
  std::int32_t Amount = 10;
};
ORV_RECORD(ExoplanetReward, Type, Amount)

using ExoplanetRankBand = IdleRankBand<ExoplanetReward>;
ORV_IDLE_RANK_BAND_RECORD(ExoplanetReward)
using ExoplanetRewardIcon = IdleRewardIcon;

struct ExoplanetEventConfigData {
  bool Enabled = true;
  std::int32_t PlanetsToUnlock = 10;
  bool Rolling = false;
  std::string RollingAnchorDateUtc = "2026-11-05";
  std::int32_t StartHourUtc = 0;
  std::int32_t DurationHours = 72;
  std::int32_t JoinCutoffMinutes = 30;
  std::int32_t BucketSize = 100;
  std::vector<ExoplanetGeneratorDef> Planets = DefaultPlanets();
  std::int32_t PayoutDoublingEvery = 25;
  float FastCycleSeconds = 0.5f;
  double GainScaler = 100;
  double GainExponent = 0.46;
  std::vector<ExoplanetUpgradeDef> Upgrades = DefaultUpgrades();
  float StorageBaseHours = 2;
  std::int32_t StoragePopupMinSeconds = 180;
  float BoostX2Multiplier = 2;
  float BoostX5Multiplier = 5;
  std::int32_t BoostX2Seconds = 1800;
  std::int32_t BoostX5Seconds = 600;
  std::int32_t BoostX2GemCost = 50;
  std::int32_t BoostX5GemCost = 100;
  ExoplanetBundleDef BundleA{"Exoplanet Offer", 2, 0, 100, 0, 0};
  ExoplanetBundleDef BundleB{"Deluxe Exoplanet Offer", 3, 0, 700, 0, 0};
  float TimeWarpSmallHours = 2;
  float TimeWarpMediumHours = 12;
  float TimeWarpLargeHours = 72;
  std::vector<ExoplanetRankBand> RankRewardsPreview = DefaultRankBands();
  std::vector<ExoplanetRewardIcon> RewardIcons;
  // The scene's assets and tuning.
  std::string ScreenTemplate;
  std::string Font;
  std::string BackdropMaterial;
  float DustMultiplier = 4;
  std::string GridShader, SkyShader, StarShader, OrbitShader, PlanetShader;
  float ArmInnerRadius = 150;
  float ArmPitchDegrees = 8;
  float SlotSpacing = 38;
  std::int32_t FieldStars = 1800;
  float FieldStarSpread = 24;
  float BlackHoleRadius = 0.18f;
  float AccretionDiskRadius = 0.95f;
  float AccretionSpin = 0.35f;
  std::int32_t FarGalaxies = 9;
  ExoplanetColor ArmColor{0.9f, 0.34f, 0.62f, 1};
  ExoplanetColor ArmOuterColor{0.42f, 0.38f, 0.95f, 1};
  ExoplanetColor CoreColor{0.92f, 0.82f, 1, 1};
  ExoplanetColor BlackHoleRingColor{0.78f, 0.72f, 1, 1};
  ExoplanetColor DiskHotColor{1, 0.9f, 1, 1};
  ExoplanetColor DiskWarmColor{0.95f, 0.32f, 0.68f, 1};
  float StarRadius = 1.35f;
  float FirstOrbitRadius = 3.1f;
  float OrbitSpacing = 1.25f;
  ExoplanetColor OrbitColor{0.74f, 0.72f, 1, 0.55f};
  ExoplanetColor LockedOrbitColor{0.82f, 0.8f, 1, 0.24f};
  ExoplanetColor MyStarColor{1, 0.66f, 0.9f, 1};
  std::vector<ExoplanetColor> StarColors = DefaultStarColors();
  ExoplanetColor MyLabelColor{0.357f, 0.337f, 0.961f, 1};
  ExoplanetColor OtherLabelColor{0.78f, 0.82f, 0.9f, 0.85f};
  float ViewBottomScreenY = 0.39f;
  float ViewTopScreenY = 0.88f;
  float SystemScreenHeight = 0.36f;
  float CloseZoomIn = 2.2f;
  float EntryZoomOut = 1.6f;
  float EntryZoomSeconds = 1.4f;
  bool FirstEntryFromGalaxy = true;
  float FirstEntrySeconds = 3.2f;
  float PayoutTextPx = 16;
  float PayoutTextSeconds = 0.9f;
  float PayoutRisePx = 14;
  float NameTextPx = 14;

  static std::vector<ExoplanetGeneratorDef> DefaultPlanets();
  static std::vector<ExoplanetUpgradeDef> DefaultUpgrades();
  static std::vector<ExoplanetRankBand> DefaultRankBands();
  static std::vector<ExoplanetColor> DefaultStarColors();
};
ORV_RECORD(ExoplanetEventConfigData, Enabled, PlanetsToUnlock, Rolling, RollingAnchorDateUtc, StartHourUtc,
           DurationHours, JoinCutoffMinutes, BucketSize, Planets, PayoutDoublingEvery, FastCycleSeconds, GainScaler,
           GainExponent, Upgrades, StorageBaseHours, StoragePopupMinSeconds, BoostX2Multiplier, BoostX5Multiplier,
           BoostX2Seconds, BoostX5Seconds, BoostX2GemCost, BoostX5GemCost, BundleA, BundleB, TimeWarpSmallHours,
           TimeWarpMediumHours, TimeWarpLargeHours, RankRewardsPreview, RewardIcons, ScreenTemplate, Font,
           BackdropMaterial, DustMultiplier, GridShader, SkyShader, StarShader, OrbitShader, PlanetShader,
           ArmInnerRadius, ArmPitchDegrees, SlotSpacing, FieldStars, FieldStarSpread, BlackHoleRadius,
           AccretionDiskRadius, AccretionSpin, FarGalaxies, ArmColor, ArmOuterColor, CoreColor, BlackHoleRingColor,
           DiskHotColor, DiskWarmColor, StarRadius, FirstOrbitRadius, OrbitSpacing, OrbitColor, LockedOrbitColor,
           MyStarColor, StarColors, MyLabelColor, OtherLabelColor, ViewBottomScreenY, ViewTopScreenY,
           SystemScreenHeight, CloseZoomIn, EntryZoomOut, EntryZoomSeconds, FirstEntryFromGalaxy, FirstEntrySeconds,
           PayoutTextPx, PayoutTextSeconds, PayoutRisePx, NameTextPx)

// Bounds of a read configuration: list lengths, known upgrade kinds and styles, finite numbers.
void NormaliseExoplanetConfig(ExoplanetEventConfigData& d);

struct ExoplanetConfigTraits {
  using Generator = ExoplanetGeneratorDef;
  using Upgrade = ExoplanetUpgradeDef;
  using Kind = ExoplanetUpgradeKind;
  static constexpr auto kGenerators = &ExoplanetEventConfigData::Planets;
  static constexpr const char* kContent = "Exoplanet";
  static constexpr const char* kGeneratorFallback = "Planet";
  static void Normalise(ExoplanetEventConfigData& d) { NormaliseExoplanetConfig(d); }
  static bool IsKind(std::int32_t value) { return IsExoplanetUpgradeKind(value); }
  static const char* KindName(Kind kind) { return ExoplanetUpgradeKindName(kind); }
};

class ExoplanetEventConfig : public IdleModeConfig<ExoplanetEventConfigData, ExoplanetConfigTraits> {
 public:
  using IdleModeConfig::IdleModeConfig;

  // The radius of an orbit (index below 0 counts as 0), and of the outermost one.
  float OrbitRadius(float index) const;
  float SystemRadius() const;
  std::string PlanetName(std::int32_t index) const { return GeneratorName(index); }
};

// Text to a configuration over the built-in values; none (with `error`) when it cannot be read.
std::optional<ExoplanetEventConfig> ReadExoplanetConfig(std::string_view json, std::string* error = nullptr);
// assets_dir/events/exoplanet/exoplanet.json over the built-in values; absent or unreadable: the
// built-in values (an unreadable file is logged).
ExoplanetEventConfig LoadExoplanetConfig(const std::string& assets_dir);

}  // namespace orv::events
