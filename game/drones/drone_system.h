#pragma once
// The drone collection's facade: crafted or not, levels, costs, slots, what is equipped, damage,
// credit and sub-stat bonuses, badges and the mining tools' counts; and the changes (craft,
// upgrade, unlock a slot, equip, unequip, equip the best set, buy or grant tools). All data lives
// in the catalogue and the drone-mining record; missing ores may be covered with omnium. Every
// change ends in `Changed` (DroneHooks::Changed, so the credit multiplier follows too).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "game/drones/drone_config.h"
#include "game/drones/drone_mining_config.h"
#include "game/drones/drone_mining_save.h"

namespace orv::drones {

class DroneSystem {
 public:
  // The catalogue in use; null: none.
  static const DroneConfig* Config();
  static void SetConfig(std::shared_ptr<const DroneConfig> config);
  static Signal<>& Changed();

  // Ownership and costs.
  static bool IsCrafted(const std::string& id);
  static std::int32_t GetLevel(const std::string& id);
  static bool IsMaxLevel(const DroneDefinition* def);
  static bool HasAnyCrafted();
  static std::int32_t GetOreCount(SpaceOreType ore);
  static bool CanAfford(const std::vector<DroneOreCost>& costs);
  static bool CanCraft(const DroneDefinition* def);
  static bool CanCover(const std::vector<DroneOreCost>& costs);
  static bool CanCraftWithOmnium(const DroneDefinition* def);
  static void GetUpgradeCost(const DroneDefinition* def, std::vector<DroneOreCost>& result);
  static bool CanUpgradeWithOmnium(const DroneDefinition* def);
  // The first line the stock cannot pay, or null.
  static const DroneOreCost* FirstShortLine(const std::vector<DroneOreCost>& costs);
  // The first short line of a list as a "drone_ore" shortfall for analytics; nothing when all are held.
  static void ReportOreShort(const std::string& sink, const std::vector<DroneOreCost>& costs);

  static bool TryCraft(const DroneDefinition* def);
  static bool TryUpgrade(const DroneDefinition* def);

  // Slots.
  static std::int32_t SlotCount();
  static std::int32_t UnlockedSlotCount();
  static bool IsSlotUnlocked(std::int32_t slot);
  static std::int32_t NextLockedSlot();
  static std::int32_t GetSlotGemCost(std::int32_t slot);
  // The gems and the slot reach the store in one flush.
  static bool TryUnlockNextSlot();

  // Equipment (unlocked slots only).
  static std::string GetEquippedId(std::int32_t slot);
  static std::int32_t EquippedSlotOf(const std::string& id);
  static bool IsEquipped(const std::string& id);
  static std::int32_t FirstFreeSlot();
  static bool TryEquipFirstFree(const std::string& id);
  static bool EquipAt(const std::string& id, std::int32_t slot);
  static void Unequip(const std::string& id);
  static bool EquipBest();
  static const DroneDefinition* GetEquippedDefinition(std::int32_t slot);
  // Crafted drones that no unlocked slot holds.
  static bool HasUnequippedCrafted();

  // Stats.
  static float SumSubStat(const DroneDefinition* def, ItemSubStatType type);
  static float DamageScore(const DroneDefinition* def);
  static float GetDroneDamagePercent(const DroneDefinition* def);
  static double GetDroneDps(const DroneDefinition* def, double ship_dps);
  static double GetEquippedDronesDps(double ship_dps);
  static float GetTotalCreditMultPercent();
  static float GetTotalSubStat(ItemSubStatType type);
  // DroneStats from the equipped drones; neutral while suspended (the solar event).
  static void RecomputeStats();
  static void SetStatsSuspended(bool suspended);

  // Stat texts of the popups.
  static std::string BuildMainStatText(const DroneDefinition* def, std::int32_t level);
  static std::string BuildMainStatText(const DroneDefinition* def, std::int32_t level, std::int32_t next_level);
  static std::string BuildSubStatText(const DroneDefinition* def);

  // Badges.
  static bool ShouldNotifyCraftable(const DroneDefinition* def);
  static void MarkCraftableSeen(const DroneDefinition* def);
  static void ReconcileCraftableSeen();
  static bool ShouldNotifyMining();
  static bool DronesPageOpened();
  static void MarkDronesPageOpened();
  static void MarkMiningEntered();
  static bool HasAnyNotification();

  // Mining tools.
  static std::int32_t GetToolCount(DroneMiningToolType tool);
  static std::int32_t GetMaxLaserCount();
  // `now_seconds`: the server time; below 1: unknown (no regeneration counted).
  static std::int32_t GetCurrentLaserCount(std::int64_t now_seconds);
  static std::int32_t GetToolGemPrice(DroneMiningToolType tool);
  static bool TryBuyTool(DroneMiningToolType tool);
  // Adds tools (negative counts ignored, sums saturate), saves and flushes.
  static void GrantToolBundle(std::int32_t lasers, std::int32_t missiles, std::int32_t novas);
  // The one gate of auto-mine: either drone-mining offer owned. The offer that sells it points
  // this at itself in one place.
  static bool IsAutoMineUnlocked();

  static void NotifyOresChanged();
  static void RaiseChanged();
};

}  // namespace orv::drones
