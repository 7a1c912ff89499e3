#pragma once
// The drone catalogue: the craftable drones, the level cap, the rule that turns a drone's base
// upgrade cost into the cost of each level, the equip slots and their gem prices, the flight
// settings of the drones beside the ship and the three strike weapons. Authored data read once
// from assets/drones/drone_catalogue.json; nothing changes it at run time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/json_record.h"
#include "game/drones/drone_weapons.h"
#include "game/state/records.h"

namespace orv::drones {

// The ores of drone mining; a higher value is a higher ore. Omnium is the premium ore.
enum class SpaceOreType : std::int32_t {
  Regolith = 0,
  Basalt = 1,
  Carbonite = 2,
  Ferrite = 3,
  Aurium = 4,
  Viridium = 5,
  Pyronium = 6,
  Lumite = 7,
  Omnium = 8,
};
inline constexpr int kSpaceOreCount = 9;
NLOHMANN_JSON_SERIALIZE_ENUM(SpaceOreType, {{SpaceOreType::Regolith, "Regolith"},
                                            {SpaceOreType::Basalt, "Basalt"},
                                            {SpaceOreType::Carbonite, "Carbonite"},
                                            {SpaceOreType::Ferrite, "Ferrite"},
                                            {SpaceOreType::Aurium, "Aurium"},
                                            {SpaceOreType::Viridium, "Viridium"},
                                            {SpaceOreType::Pyronium, "Pyronium"},
                                            {SpaceOreType::Lumite, "Lumite"},
                                            {SpaceOreType::Omnium, "Omnium"}})
// The ore's name as the enumeration spells it ("Ferrite"); empty for another value.
std::string OreName(SpaceOreType ore);
// The analytics id ("ferrite"); "unknown" for Regolith and any other value.
std::string OreAnalyticsId(SpaceOreType ore);

enum class DroneWeaponType : std::int32_t { Beam = 0, Drill = 1, Nova = 2 };
NLOHMANN_JSON_SERIALIZE_ENUM(DroneWeaponType,
                             {{DroneWeaponType::Beam, "Beam"}, {DroneWeaponType::Drill, "Drill"}, {DroneWeaponType::Nova, "Nova"}})

// The item and drone sub-stats.
enum class ItemSubStatType : std::int32_t { MiningDamage = 0, MaxEnergy = 1, EnergyRegen = 2, MovementSpeed = 3 };
NLOHMANN_JSON_SERIALIZE_ENUM(ItemSubStatType, {{ItemSubStatType::MiningDamage, "MiningDamage"},
                                               {ItemSubStatType::MaxEnergy, "MaxEnergy"},
                                               {ItemSubStatType::EnergyRegen, "EnergyRegen"},
                                               {ItemSubStatType::MovementSpeed, "MovementSpeed"}})

struct DroneOreCost {
  SpaceOreType Ore = SpaceOreType::Regolith;
  std::int32_t Amount = 0;
  friend bool operator==(const DroneOreCost&, const DroneOreCost&) = default;
};
ORV_RECORD(DroneOreCost, Ore, Amount)

struct ItemSubStatEntry {
  ItemSubStatType Type = ItemSubStatType::MiningDamage;
  float BaseValue = 0;
};
ORV_RECORD(ItemSubStatEntry, Type, BaseValue)

struct DroneDefinition {
  std::string Id;
  std::string DisplayName;  // authored only; screens show the localised name of the id
  ItemRarity Rarity = ItemRarity::Common;
  DroneWeaponType Weapon = DroneWeaponType::Beam;
  std::vector<DroneOreCost> CraftCost;
  std::vector<DroneOreCost> UpgradeBaseCost;
  float UpgradeCostGrowth = 1.1f;
  float DroneDamagePercentBase = 0;
  float DroneDamagePercentPerLevel = 0;
  float CreditMultPercentBase = 0;  // 0: the rarity fallback applies
  float CreditMultPercentPerLevel = 0;
  std::vector<ItemSubStatEntry> SubStats;
};
ORV_RECORD(DroneDefinition, Id, DisplayName, Rarity, Weapon, CraftCost, UpgradeBaseCost, UpgradeCostGrowth,
           DroneDamagePercentBase, DroneDamagePercentPerLevel, CreditMultPercentBase, CreditMultPercentPerLevel,
           SubStats)

class DroneConfig {
 public:
  static constexpr float DefaultUpgradeCostGrowth = 1.03f;
  static constexpr float DefaultDamageGainPerLevel = 0.02f;

  std::int32_t MaxLevel = 50;
  std::int32_t MaxLowerOresPerLevelUp = 3;
  float CreditMultPerLevel = 0.02f;
  std::int32_t SlotCount = 3;
  std::vector<std::int32_t> SlotGemCosts{0, 500, 1000};
  std::vector<DroneDefinition> Drones;
  // Flight beside the ship (world units unless named in cells).
  float OrbitRadiusMin = 1.6f;
  float OrbitRadiusMax = 3;
  float OffsetDriftSpeed = 1.4f;
  float RetargetDwellSeconds = 3;
  float FollowSmoothTime = 0.35f;
  float MaxSpeedFactor = 1.35f;
  float CatchUpDistance = 2.5f;
  float CatchUpBoost = 1.7f;
  float WanderAmplitude = 0.25f;
  float SeparationRadius = 0.7f;
  float ShipClearRadius = 0.9f;
  float RockClearanceCells = 1.5f;
  float RockRepelRadiusCells = 3;
  float RockRepelStrength = 3;
  float TurnRateIdle = 2.5f;
  float MaxBankDegrees = 15;
  float BankSwayDegrees = 3.5f;
  float BankSwayFrequency = 0.4f;
  std::int32_t FireRangeCells = 8;
  DroneBeamWeapon Beam;
  DroneDrillWeapon Drill;
  DroneNovaWeapon Nova;
  float DroneWorldScale = 0.5f;
  std::int32_t DroneSortingOrder = 6;
  float SpawnScaleInSeconds = 0.3f;

  // The first definition with exactly this id (empty entries skipped); null for none.
  const DroneDefinition* Get(const std::string& id) const;
  // Percent of the ship's DPS at a level clamped to 1 .. max(MaxLevel, 1); 0 without definition.
  float GetDroneDamagePercent(const DroneDefinition* def, std::int32_t level) const;
  // The definition's own curve, or the rarity fallback when its base is 0.
  float GetCreditMultPercent(const DroneDefinition* def, std::int32_t level) const;
  const DroneWeapon& GetWeapon(DroneWeaponType type) const;
  // The ores of one level-up from `current_level`, into the caller's list (cleared first).
  void GetUpgradeCost(const DroneDefinition* def, std::int32_t current_level, std::vector<DroneOreCost>& result) const;
  // The price of a slot; an index past the end costs the last price, none 0.
  std::int32_t GetSlotGemCost(std::int32_t slot_index) const;
  std::int32_t ClampLevel(std::int32_t level) const;

  // The credit percent of a rarity at level 1, used by drones without their own curve.
  static float RarityCreditPercent(ItemRarity rarity);

 private:
  mutable std::vector<DroneOreCost> lower_;  // scratch of GetUpgradeCost
};
ORV_RECORD(DroneConfig, MaxLevel, MaxLowerOresPerLevelUp, CreditMultPerLevel, SlotCount, SlotGemCosts, Drones,
           OrbitRadiusMin, OrbitRadiusMax, OffsetDriftSpeed, RetargetDwellSeconds, FollowSmoothTime, MaxSpeedFactor,
           CatchUpDistance, CatchUpBoost, WanderAmplitude, SeparationRadius, ShipClearRadius, RockClearanceCells,
           RockRepelRadiusCells, RockRepelStrength, TurnRateIdle, MaxBankDegrees, BankSwayDegrees, BankSwayFrequency,
           FireRangeCells, Beam, Drill, Nova, DroneWorldScale, DroneSortingOrder, SpawnScaleInSeconds)

// The catalogue file at `path`; a missing or unreadable file logs and gives the built-in settings
// with no drones. Definitions without an id are dropped, numbers are bounded.
DroneConfig LoadDroneConfigFile(const std::string& path);
// The shipped catalogue under `assets_dir` (assets/drones/drone_catalogue.json).
DroneConfig LoadDroneConfig(const std::string& assets_dir);

}  // namespace orv::drones
