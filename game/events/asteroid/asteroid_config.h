#pragma once
// The asteroid event's configuration: the window's timing, the ten named fields and the endless deep
// field, the fleet, the ten weapons, the fleet upgrades, the boosts, the collector, the store
// bundles and packs, the rank-band preview and the view tuning. The built-in values are complete;
// assets/events/asteroid/asteroid.json is read over them (absent members keep them) and bounded,
// since a content file is outside input like any other.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/platform/bignum.h"
#include "engine/platform/json_record.h"
#include "engine/render/icon_sheet.h"
#include "game/state/records.h"

namespace orv::events {

enum class AsteroidShape : std::int32_t { Round = 0, Lumpy, Peanut, Top, Banana, Elongated, Potato };
enum class AsteroidFeature : std::int32_t { None = 0, Ridge, Moon, MetalVeins, GiantCrater, SaltSpots };
enum class AsteroidWeaponKind : std::int32_t {
  CutterBeam = 0,
  GrappleRipper,
  SwarmMites,
  ShockMortar,
  RicochetDrill,
  Resonator,
  PrismLance,
  ClusterBomb,
  Singularity,
  AstroLightning
};
enum class AsteroidUpgradeKind : std::int32_t {
  DamageMultiplier = 0,
  AttackSpeed,
  FlightSpeed,
  AcrMultiplier,
  GoldBlockValue,
  SpecialBlockFrequency
};
enum class AsteroidUpgradeCurve : std::int32_t { Geometric = 0, Linear };

inline constexpr std::int32_t kAsteroidWeaponKindCount = 10;
inline constexpr std::int32_t kAsteroidUpgradeKindCount = 6;
// The price nothing can pay.
inline constexpr std::int64_t kAsteroidUnpayable = std::numeric_limits<std::int64_t>::max();

const char* AsteroidWeaponKindName(AsteroidWeaponKind kind);   // "CutterBeam", ...
const char* AsteroidUpgradeKindName(AsteroidUpgradeKind kind);  // "DamageMultiplier", ...

// A colour of the content file: "#RRGGBB" (alpha 1) or [r, g, b, a]. Text that does not parse
// reads as transparent black.
struct AsteroidColor {
  Color c;
  AsteroidColor() = default;
  AsteroidColor(Color v) : c(v) {}  // NOLINT: the records are written with colour literals
  static AsteroidColor Html(std::string_view text);
  friend bool operator==(const AsteroidColor&, const AsteroidColor&) = default;
};
Color AsteroidColorFromJson(const nlohmann::ordered_json& j);
Color AsteroidColorFromJson(const nlohmann::json& j);
// Written as "#RRGGBB" / "#RRGGBBAA" when 8 bits a component hold it exactly, else as numbers.
bool AsteroidColorIsHex(const Color& c);
template <typename J>
void to_json(J& j, const AsteroidColor& v) {
  if (!AsteroidColorIsHex(v.c)) {
    j = J::array({v.c.r, v.c.g, v.c.b, v.c.a});
  } else {
    j = "#" + (v.c.a == 1 ? ToHtmlRGB(v.c) : ToHtmlRGBA(v.c));
  }
}
template <typename J>
void from_json(const J& j, AsteroidColor& v) {
  v.c = AsteroidColorFromJson(j);
}

struct AsteroidRegion {
  std::string Name = "Body";
  AsteroidColor Body = Color{1, 1, 1, 1};
  AsteroidColor Flash = Color{1, 0.95f, 0.7f, 1};
  float GoldPercent = -1;  // 0 or more replaces the field's for this region's cells
};
ORV_RECORD(AsteroidRegion, Name, Body, Flash, GoldPercent)

struct AsteroidFieldDef {
  std::string Name = "Asteroid";
  std::string Size;
  AsteroidShape Shape = AsteroidShape::Lumpy;
  AsteroidFeature Feature = AsteroidFeature::None;
  double TotalHp = 10000;
  std::int32_t Cells = 600;
  float CoreToEdgeHpRatio = 3.3f;
  float GoldPercent = 0.5f;
  float ExplosivePercent = 0.5f;
  float Shading = 0.08f;
  std::vector<AsteroidRegion> Regions;
  std::int32_t GemReward = 10;
};
ORV_RECORD(AsteroidFieldDef, Name, Size, Shape, Feature, TotalHp, Cells, CoreToEdgeHpRatio, GoldPercent,
           ExplosivePercent, Shading, Regions, GemReward)

struct AsteroidShipDef {
  std::string Name = "Ship";
  AsteroidColor Color = orv::Color{1, 1, 1, 1};
  std::string Hull;  // sprite name; empty: the main ship's hull
  orv::Rarity Rarity = orv::Rarity::Common;
  std::int32_t MaxSlots = 3;
  std::int32_t StartSlots = 1;  // below 1 counts as 1
  std::int64_t UnlockCost = 0;  // 0: owned from the start of a run
  std::vector<std::int64_t> SlotCosts;
  std::int32_t EffectiveStartSlots() const { return StartSlots < 1 ? 1 : StartSlots; }
  friend bool operator==(const AsteroidShipDef&, const AsteroidShipDef&) = default;
};
ORV_RECORD(AsteroidShipDef, Name, Color, Hull, Rarity, MaxSlots, StartSlots, UnlockCost, SlotCosts)

struct AsteroidWeaponDef {
  AsteroidWeaponKind Kind = AsteroidWeaponKind::CutterBeam;
  AsteroidColor Color = orv::Color{1, 1, 1, 1};
  float FireInterval = 1;
  bool OnEveryShip = false;
};
ORV_RECORD(AsteroidWeaponDef, Kind, Color, FireInterval, OnEveryShip)

struct AsteroidUpgradeDef {
  AsteroidUpgradeKind Kind = AsteroidUpgradeKind::DamageMultiplier;
  AsteroidUpgradeCurve Curve = AsteroidUpgradeCurve::Geometric;
  double First = 1.25;
  double Step = 1.25;
  std::int32_t MaxLevel = 0;  // 0 or less: no maximum
  double BaseCost = 90;
  double CostGrowth = 1.5;

  // 1 below level 1 (no effect).
  double ValueAt(std::int32_t level) const;
  // The price of reaching a level; unpayable when it does not fit a signed 64-bit integer.
  std::int64_t CostOfLevel(std::int32_t level) const;
  bool IsMaxed(std::int32_t level) const { return MaxLevel > 0 && level >= MaxLevel; }
};
ORV_RECORD(AsteroidUpgradeDef, Kind, Curve, First, Step, MaxLevel, BaseCost, CostGrowth)

struct AsteroidBundleDef {
  std::string Name = "Bundle";
  double AcrMultiplier = 2;
  double GemIncomeMultiplier = 1.5;
  std::int32_t AsteroidGems = 300;
  std::int32_t Gems = 100;
};
ORV_RECORD(AsteroidBundleDef, Name, AcrMultiplier, GemIncomeMultiplier, AsteroidGems, Gems)

struct AsteroidGemPackDef {
  std::string Name = "Asteroid Gems";
  std::int32_t AsteroidGems = 0;
};
ORV_RECORD(AsteroidGemPackDef, Name, AsteroidGems)

struct AsteroidReward {
  std::string Type = "Gem";
  std::int32_t Amount = 10;
};
ORV_RECORD(AsteroidReward, Type, Amount)

struct AsteroidRewardIcon {
  std::string Type;
  std::string Icon;
};
ORV_RECORD(AsteroidRewardIcon, Type, Icon)

struct AsteroidRankBand {
  std::string Id = "first";
  std::int32_t Rank = 0;  // an exact rank when above 0
  float ToPercent = 0;    // else: up to this percentage of the bucket
  std::vector<AsteroidReward> Rewards;
};
ORV_RECORD(AsteroidRankBand, Id, Rank, ToPercent, Rewards)

struct AsteroidEventConfigData {
  bool Enabled = true;
  std::int32_t PlanetsToUnlock = 10;
  std::int32_t StartHourUtc = 0;
  std::int32_t DurationHours = 72;
  std::int32_t JoinCutoffMinutes = 30;
  std::string BackdropMaterial;
  std::string GridShader;
  std::int32_t GemSpriteIndex = kIconCrystal;  // the event gem's glyph in the interface's icon set
  std::string GemIcon;
  std::vector<AsteroidFieldDef> Fields = DefaultFields();
  AsteroidFieldDef DeepField = DefaultDeepField();
  bool HasDeepField = true;  // false: fields beyond the list repeat the last named one
  float DeepFieldHpGrowth = 3;
  std::int32_t MaxFieldCells = 12000;
  float ChunkGap = 4;
  float ViewBottomScreenY = 0.39f;
  float ViewTopScreenY = 0.88f;
  // Our cells are one world unit, the main camera values are in the main planet's much smaller cells:
  // this zoom-out turns them into a follow view of a few rocks across.
  float FollowZoomOut = 5;
  float ViewMargin = 2;
  float OpeningOverviewSeconds = 1.8f;
  float MinimapOverviewSeconds = 2.5f;
  std::int32_t GoldMultiplier = 10;
  std::int32_t ExplosiveRadiusCells = 2;
  std::vector<AsteroidShipDef> Ships = DefaultShips();
  float ShipSpeed = 1.35f;
  float ShipReach = 11;
  float ShipStandoff = 6;
  float OrbitCreep = 0.2f;
  std::vector<AsteroidWeaponDef> Weapons = DefaultWeapons();
  std::int32_t GemsPerWeaponStar = 2;
  std::int64_t StartingGems = 0;
  float CollectorMinutesPerGem = 6;
  std::int32_t CollectorCap = 40;
  float CollectorRateBonusPerField = 0.02f;
  float BoostX2Multiplier = 2;
  float BoostX5Multiplier = 5;
  std::int32_t BoostX2Seconds = 1800;
  std::int32_t BoostX5Seconds = 600;
  std::int32_t BoostX2Cost = 150;
  std::int32_t BoostX5Cost = 300;
  float AdBoostSpeedMultiplier = 2;
  std::int32_t AdBoostSecondsPerAd = 300;
  std::int32_t AdBoostMaxSeconds = 1500;
  AsteroidBundleDef BundleA{"Asteroid Offer", 2, 1.5, 300, 100};
  AsteroidBundleDef BundleB{"Deluxe Asteroid Offer", 5, 2, 2100, 700};
  AsteroidGemPackDef PackSmall{"Small Asteroid Gems", 150};
  AsteroidGemPackDef PackMedium{"Medium Asteroid Gems", 1000};
  AsteroidGemPackDef PackLarge{"Large Asteroid Gems", 6000};
  std::vector<AsteroidRankBand> RankRewardsPreview = DefaultRankBands();
  std::vector<AsteroidRewardIcon> RewardIcons;
  std::vector<AsteroidUpgradeDef> Upgrades = DefaultUpgrades();

  static std::vector<AsteroidFieldDef> DefaultFields();
  static AsteroidFieldDef DefaultDeepField();
  static std::vector<AsteroidShipDef> DefaultShips();
  static std::vector<AsteroidWeaponDef> DefaultWeapons();
  static std::vector<AsteroidRankBand> DefaultRankBands();
  static std::vector<AsteroidUpgradeDef> DefaultUpgrades();
};
ORV_RECORD(AsteroidEventConfigData, Enabled, PlanetsToUnlock, StartHourUtc, DurationHours, JoinCutoffMinutes,
           BackdropMaterial, GridShader, GemSpriteIndex, GemIcon, Fields, DeepField, HasDeepField, DeepFieldHpGrowth, MaxFieldCells,
           ChunkGap, ViewBottomScreenY, ViewTopScreenY, FollowZoomOut, ViewMargin, OpeningOverviewSeconds,
           MinimapOverviewSeconds, GoldMultiplier, ExplosiveRadiusCells, Ships, ShipSpeed, ShipReach, ShipStandoff,
           OrbitCreep, Weapons, GemsPerWeaponStar, StartingGems, CollectorMinutesPerGem, CollectorCap,
           CollectorRateBonusPerField, BoostX2Multiplier, BoostX5Multiplier, BoostX2Seconds, BoostX5Seconds,
           BoostX2Cost, BoostX5Cost, AdBoostSpeedMultiplier, AdBoostSecondsPerAd, AdBoostMaxSeconds, BundleA,
           BundleB, PackSmall, PackMedium, PackLarge, RankRewardsPreview, RewardIcons, Upgrades)

// Bounds a loaded configuration: list lengths, enum members, finite numbers, the cell ceiling.
void NormaliseAsteroidConfig(AsteroidEventConfigData& d);

class AsteroidEventConfig {
 public:
  AsteroidEventConfig() = default;
  explicit AsteroidEventConfig(AsteroidEventConfigData data);

  const AsteroidEventConfigData& data() const { return data_; }
  const AsteroidEventConfigData* operator->() const { return &data_; }

  // Field numbers start at 1.
  std::int32_t FieldCount() const { return static_cast<std::int32_t>(data_.Fields.size()); }
  const AsteroidFieldDef* FieldDef(std::int32_t field) const;
  bool IsDeepField(std::int32_t field) const { return FieldCount() > 0 && field > FieldCount(); }
  std::int32_t DeepFieldStage(std::int32_t field) const { return IsDeepField(field) ? field - FieldCount() : 0; }
  std::string FieldName(std::int32_t field) const;
  static std::string ToRoman(std::int32_t n);
  std::int32_t FieldCells(std::int32_t field) const;
  float FieldCoreToEdge(std::int32_t field) const;
  BigDouble FieldTotalHp(std::int32_t field) const;
  const AsteroidUpgradeDef* Upgrade(AsteroidUpgradeKind kind) const;
  std::string RewardIconFor(std::string_view type) const;  // empty: none
  static std::string WeaponName(AsteroidWeaponKind kind);
  static std::string WeaponDescription(AsteroidWeaponKind kind);
  std::string ShipName(std::int32_t ship) const;
  // The fleet variant's ships, or the solo variant's one merged ship. The merged list is built
  // from the current ship list each time it changes (a cache that never noticed a changed list
  // would sell slots of a fleet that is gone).
  const std::vector<AsteroidShipDef>& FleetFor(bool solo) const;
  // Replaces the ship list (tests, a remote override); the solo fleet follows.
  void SetShips(std::vector<AsteroidShipDef> ships);

 private:
  AsteroidEventConfigData data_;
  mutable std::vector<AsteroidShipDef> solo_;
  mutable std::vector<AsteroidShipDef> solo_built_from_;
  mutable bool solo_valid_ = false;
};

// The merged single ship of the solo variant (the ships' slots bought one after another).
std::vector<AsteroidShipDef> MergeSoloFleet(const std::vector<AsteroidShipDef>& ships);

// assets_dir/events/asteroid/asteroid.json over the built-in values; missing or unreadable: logged,
// the built-in values.
AsteroidEventConfig LoadAsteroidConfig(const std::string& assets_dir);
std::optional<AsteroidEventConfig> ReadAsteroidConfig(std::string_view text, std::string* why = nullptr);

}  // namespace orv::events
