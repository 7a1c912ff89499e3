#pragma once
// The terraform event's configuration: unlock and schedule, the route of planets with their
// stations (the generators), the station tiers, the price and payout constants, the five Terra
// Gem upgrades, the collector, the paid and ad boosts, the two bundles and three Terra Gem packs,
// the rank-band preview, reward icons and the scene's tuning. The built-in values are complete (an
// unedited configuration plays the whole route); overrides (the content file, the remote
// configuration) are outside input: read over the current values, a list given replaces the list
// it names, a member of the wrong type refuses the whole text naming the member, and every value
// is bounded after reading.
//
// Planet numbers are 1-based, station indices 0-based. Planets past the authored route are the
// frontier: they repeat the last `LoopPlanets` authored planets, lap after lap, each lap dearer.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/json_record.h"
#include "game/events/framework/idle_mode_config.h"
#include "wire/events/rank_bands.h"

namespace orv::events {

using TerraformColor = std::array<float, 4>;  // RGBA in 0..1

enum class TerraformUnitKind : std::int32_t {
  Hydro = 0, Tecton = 1, Seeder = 2, Duner = 3, Cryo = 4, Rivulet = 5, Bloomer = 6, Spore = 7, Crystal = 8, Colony = 9
};
enum class TerraformUpgradeKind : std::int32_t {
  PopMultiplier = 0, CycleSpeed = 1, LuckyCycle = 2, InstantCycle = 3, CollectorCapacity = 4
};
inline constexpr std::int32_t kTerraformUpgradeKinds = 5;
enum class TerraformUpgradeCurve : std::int32_t { Geometric = 0, Linear = 1 };
const char* TerraformUpgradeKindName(TerraformUpgradeKind kind);  // "PopMultiplier", ...
const char* TerraformUnitKindName(TerraformUnitKind kind);        // "Hydro", ...; "" past the kinds

struct TerraformStationDef {
  std::string Name;
  TerraformUnitKind Kind = TerraformUnitKind::Hydro;
  std::int32_t LevelCap = 100;
  TerraformColor Tint{1, 1, 1, 1};
};
ORV_RECORD(TerraformStationDef, Name, Kind, LevelCap, Tint)

struct TerraformPlanetDef {
  std::string Name = "Planet";
  std::string Fact;
  TerraformColor Barren{0.14f, 0.13f, 0.12f, 1};
  TerraformColor Flash{0.42f, 0.40f, 0.38f, 1};
  std::int32_t GemReward = 10;
  std::int32_t Blocks = 1300;
  std::vector<TerraformStationDef> Stations;
  // Single precision as authored; the price formulas widen it.
  float CostMultiplier = 1;
};
ORV_RECORD(TerraformPlanetDef, Name, Fact, Barren, Flash, GemReward, Blocks, Stations, CostMultiplier)

struct TerraformTierDef {
  double BaseCost = 4;
  double BasePayout = 1.5;
  float CycleSeconds = 1;
};
ORV_RECORD(TerraformTierDef, BaseCost, BasePayout, CycleSeconds)

struct TerraformUpgradeDef {
  TerraformUpgradeKind Kind = TerraformUpgradeKind::PopMultiplier;
  TerraformUpgradeCurve Curve = TerraformUpgradeCurve::Geometric;
  double First = 1.25;
  double Step = 1.25;
  std::int32_t MaxLevel = 0;  // 0: no maximum
  double BaseCost = 90;
  double CostGrowth = 1.5;

  // The effect at a level: 1 below level 1; Linear First + Step (level - 1); Geometric
  // First * Step^(level - 1).
  double ValueAt(std::int32_t level) const;
  // The Terra Gem price of reaching `level`, a multiple of 5 (at least 5); the int64 maximum when
  // it does not fit.
  std::int64_t CostOfLevel(std::int32_t level) const;
  bool IsMaxed(std::int32_t level) const { return MaxLevel > 0 && level >= MaxLevel; }
};
ORV_RECORD(TerraformUpgradeDef, Kind, Curve, First, Step, MaxLevel, BaseCost, CostGrowth)

struct TerraformBundleDef {
  std::string Name = "Bundle";
  double PopMultiplier = 2;
  double GemIncomeMultiplier = 1.5;
  std::int32_t TerraGems = 300;
  std::int32_t Gems = 100;  // main-game gems, paid at purchase
};
ORV_RECORD(TerraformBundleDef, Name, PopMultiplier, GemIncomeMultiplier, TerraGems, Gems)

struct TerraformGemPackDef {
  std::string Name = "Terra Gems";
  std::int32_t TerraGems = 0;
};
ORV_RECORD(TerraformGemPackDef, Name, TerraGems)

struct TerraformReward {
  std::string Type = "Gem";
  std::int32_t Amount = 10;
};
ORV_RECORD(TerraformReward, Type, Amount)

using TerraformRankBand = IdleRankBand<TerraformReward>;
ORV_IDLE_RANK_BAND_RECORD(TerraformReward)

struct TerraformEventConfigData {
  bool Enabled = true;
  std::int32_t PlanetsToUnlock = 10;
  std::int32_t StartHourUtc = 0;
  std::int32_t DurationHours = 72;
  std::int32_t JoinCutoffMinutes = 30;
  TerraformColor ThemeColor{0.561f, 0.89f, 0.42f, 1};
  std::string BackdropMaterial;
  std::string GridShader;
  std::int32_t GemSpriteIndex = 0;
  std::string GemIcon;
  TerraformColor LuckyColor{1, 0.82f, 0.25f, 1};
  std::vector<TerraformPlanetDef> Planets = DefaultPlanets();
  float FrontierCostGrowth = 3;
  std::int32_t LoopPlanets = 12;
  std::int32_t RoutePlanets = 10;
  std::int32_t GridSize = 128;
  // Under the asset folder; the build paints it from tools/planet_art's recipes.
  std::string PlanetArt = "events/terraform/planets.tfa";
  float ViewBottomScreenY = 0.39f;
  float ViewTopScreenY = 0.88f;
  float ViewMargin = 4;
  float OpeningZoom = 1.35f;
  float PayoutFloatSeconds = 0.35f;
  float CompleteDelaySeconds = 1.4f;
  std::vector<TerraformTierDef> Tiers = DefaultTiers();
  std::int32_t PayoutDoublingEvery = 25;
  float PriceGrowthPower = 1.6f;
  float FirstGeneratorPayShare = 0.5f;
  std::int32_t FirstGeneratorEaseLevels = 50;
  float FastCycleSeconds = 0.5f;
  std::int32_t GemsPerMaxedGenerator = 1;
  std::int64_t StartingGems = 0;
  float CollectorMinutesPerGem = 6;
  std::int32_t CollectorCap = 40;
  float CollectorRateBonusPerPlanet = 0.02f;
  float BoostX2Multiplier = 2;
  float BoostX5Multiplier = 5;
  std::int32_t BoostX2Seconds = 1800;
  std::int32_t BoostX5Seconds = 600;
  std::int32_t BoostX2Cost = 150;
  std::int32_t BoostX5Cost = 300;
  float AdBoostSpeedMultiplier = 2;
  std::int32_t AdBoostSecondsPerAd = 300;
  std::int32_t AdBoostMaxSeconds = 1500;
  TerraformBundleDef BundleA{"Terraform Offer", 2, 1.5, 300, 100};
  TerraformBundleDef BundleB{"Deluxe Terraform Offer", 5, 2, 2100, 700};
  TerraformGemPackDef PackSmall{"Small Terra Gems", 150};
  TerraformGemPackDef PackMedium{"Medium Terra Gems", 1000};
  TerraformGemPackDef PackLarge{"Large Terra Gems", 6000};
  std::vector<TerraformRankBand> RankRewardsPreview = DefaultRankBands();
  std::vector<IdleRewardIcon> RewardIcons;
  std::vector<TerraformUpgradeDef> Upgrades = DefaultUpgrades();

  static std::vector<TerraformPlanetDef> DefaultPlanets();
  static std::vector<TerraformTierDef> DefaultTiers();
  static std::vector<TerraformUpgradeDef> DefaultUpgrades();
  static std::vector<TerraformRankBand> DefaultRankBands();
  static TerraformColor FromRgb(std::uint32_t rgb);
};
ORV_RECORD(TerraformEventConfigData, Enabled, PlanetsToUnlock, StartHourUtc, DurationHours, JoinCutoffMinutes,
           ThemeColor, BackdropMaterial, GridShader, GemSpriteIndex, GemIcon, LuckyColor, Planets,
           FrontierCostGrowth, LoopPlanets, RoutePlanets, GridSize, PlanetArt, ViewBottomScreenY, ViewTopScreenY,
           ViewMargin, OpeningZoom, PayoutFloatSeconds, CompleteDelaySeconds, Tiers, PayoutDoublingEvery,
           PriceGrowthPower, FirstGeneratorPayShare, FirstGeneratorEaseLevels, FastCycleSeconds,
           GemsPerMaxedGenerator, StartingGems, CollectorMinutesPerGem, CollectorCap, CollectorRateBonusPerPlanet,
           BoostX2Multiplier, BoostX5Multiplier, BoostX2Seconds, BoostX5Seconds, BoostX2Cost, BoostX5Cost,
           AdBoostSpeedMultiplier, AdBoostSecondsPerAd, AdBoostMaxSeconds, BundleA, BundleB, PackSmall, PackMedium,
           PackLarge, RankRewardsPreview, RewardIcons, Upgrades)

// Bounds of a read configuration: list lengths, known kinds, finite numbers in range.
void NormaliseTerraformConfig(TerraformEventConfigData& d);

class TerraformEventConfig {
 public:
  // Longer than any authored route or planet; longer lists are outside input gone wrong.
  static constexpr std::size_t kMaxPlanets = 64;
  static constexpr std::size_t kMaxStations = 16;
  static constexpr std::size_t kMaxTiers = 32;

  TerraformEventConfig() = default;
  explicit TerraformEventConfig(TerraformEventConfigData data);

  const TerraformEventConfigData& data() const { return data_; }
  const TerraformEventConfigData* operator->() const { return &data_; }
  // `json` over the current values; false (and nothing changes) when refused, with the reason.
  bool ApplyOverrides(std::string_view json, std::string* why = nullptr);

  // --- the route ---
  std::int32_t PlanetCount() const { return static_cast<std::int32_t>(data_.Planets.size()); }
  std::int32_t RouteCount() const;
  bool IsFrontier(std::int32_t planet) const { return PlanetCount() > 0 && planet > PlanetCount(); }
  // The authored planet whose definition and art serve `planet`.
  std::int32_t ArtPlanet(std::int32_t planet) const;
  std::int32_t Lap(std::int32_t planet) const;
  const TerraformPlanetDef* PlanetDef(std::int32_t planet) const;
  std::string PlanetName(std::int32_t planet) const;
  std::int32_t PlanetGemReward(std::int32_t planet) const;
  static std::string ToRoman(std::int32_t n);

  // --- stations ---
  const TerraformStationDef* Station(std::int32_t planet, std::int32_t station) const;
  std::int32_t StationCount(std::int32_t planet) const;
  std::int32_t StationCap(std::int32_t planet, std::int32_t station) const;
  std::vector<std::int32_t> StationCaps(std::int32_t planet) const;
  std::string StationName(std::int32_t planet, std::int32_t station) const;
  // The Terra Gem pack's name by size (0 small, 1 medium, 2 large) in the current language, its
  // configured name where an operator's file renamed it; "" past the sizes.
  std::string PackName(std::int32_t size) const;
  TerraformColor StationColor(std::int32_t planet, std::int32_t station) const;
  // Brightens until the strongest channel reaches 1 (or scales by `factor`, the smaller).
  static TerraformColor Shade(const TerraformColor& c, float factor);

  // --- tiers and upgrades ---
  TerraformTierDef Tier(std::int32_t station) const;
  float CycleSecondsAt(std::int32_t station) const;
  std::int32_t DoublingEvery() const;
  std::int32_t Doublings(std::int32_t level) const;
  const TerraformUpgradeDef* Upgrade(TerraformUpgradeKind kind) const;
  static std::string UpgradeName(TerraformUpgradeKind kind);
  static std::string UpgradeDescription(TerraformUpgradeKind kind);
  std::string RewardIconFor(std::string_view type) const { return IconOfType(data_.RewardIcons, type); }
  std::vector<RankBand> PreviewBands() const { return ToRankBands(data_.RankRewardsPreview); }

  // --- the economy's formulas ---
  double PlanetCostMult(std::int32_t planet) const;
  double FirstGeneratorK(std::int32_t planet) const;
  double FirstGeneratorPriceEase(std::int32_t level, std::int32_t planet) const;
  // (cap * 2^(cap / D))^(1 / cap): raised to the cap it is cap * 2^(cap / D).
  double CapGrowth(std::int32_t station, std::int32_t planet) const;
  double LevelGrowth(std::int32_t station, std::int32_t planet) const;
  // The price from `level` to the next (level 0: the opening price).
  double LevelCost(std::int32_t station, std::int32_t level, std::int32_t planet) const;
  // Opening prices rounded up: to hundreds below 1000, else to two significant digits.
  static double CleanPrice(double v);
  // POP per cycle before multipliers.
  double BasePayout(std::int32_t station, std::int32_t level, std::int32_t planet) const;
  double StartingPop(std::int32_t planet) const { return LevelCost(0, 0, planet); }

 private:
  TerraformEventConfigData data_;
};

// Text to a configuration over the built-in values; none (with the reason) when refused.
std::optional<TerraformEventConfig> ReadTerraformConfig(std::string_view json, std::string* error = nullptr);
// assets_dir/events/terraform/terraform.json over the built-in values; absent or refused: the
// built-in values (a refused file is logged).
TerraformEventConfig LoadTerraformConfig(const std::string& assets_dir);

}  // namespace orv::events
