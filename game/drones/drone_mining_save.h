#pragma once
// The one saved record of the drone subsystem: the drone-mining world, the mining tools and their
// timers, the ore stock (omnium included), the crafted drones, the equip slots, badge flags, the
// milestone progress, the auto-mine filter and the markers of one-time grants. `DroneMiningSave`
// holds it under "orvantis.dronemining" through the stored-record loader: text that cannot be
// read is kept aside under "orvantis.dronemining.unreadable" and the record starts fresh; every
// value is bounded on load. Main thread only; the record is shared by reference, never copied.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/json_record.h"
#include "game/state/stored_record.h"

namespace orv::drones {

enum class SpaceOreType : std::int32_t;

struct SerializableGridPos {
  std::int32_t X = 0, Y = 0;
  friend bool operator==(const SerializableGridPos&, const SerializableGridPos&) = default;
};
ORV_RECORD(SerializableGridPos, X, Y)

struct OwnedDroneEntry {
  std::string Id;
  std::int32_t Level = 1;
};
ORV_RECORD(OwnedDroneEntry, Id, Level)

struct DroneMiningData {
  std::int32_t Seed = 0;
  std::int32_t CurrentDepth = 0;
  std::int32_t MineLevel = 1;
  std::int32_t ShipGridX = 3;
  std::int32_t ShipGridY = 0;
  std::vector<SerializableGridPos> MinedPositions;
  std::int32_t Laser = 0;
  std::int32_t DrillMissile = 0;
  std::int32_t NovaBeam = 0;
  // Unix seconds, -1 before the first stamp. 64-bit: the stored JSON number is the same text an
  // older 32-bit reader took for every time before 2038.
  std::int64_t LastLaserRegenTime = -1;
  std::int32_t LaserAdDailyCount = 0;
  std::int32_t DrillMissileAdDailyCount = 0;
  std::int32_t NovaBeamAdDailyCount = 0;
  std::int64_t LastAdResetTime = -1;
  std::vector<std::int32_t> OreCounts;
  std::vector<OwnedDroneEntry> OwnedDrones;
  std::vector<std::string> EquippedDroneIds;
  std::int32_t UnlockedDroneSlots = 1;
  std::vector<std::string> CraftableSeenIds;
  bool MiningEntered = false;
  bool DronesPageOpened = false;
  bool MiningNotifSeen = false;
  std::int32_t ReworkVersion = 0;
  std::int32_t MilestoneClaimedLevel = 0;
  bool LegacyLaserCapSmall = false;
  bool LegacyLaserCapLarge = false;
  bool SmallOfferOmniumGranted = false;
  bool LargeOfferOmniumGranted = false;
  std::int32_t AutoMineOffMask = 0;

  std::int32_t GetOreCount(SpaceOreType ore) const;
  // Grows the stock list on demand; the sum saturates instead of wrapping.
  void AddOre(SpaceOreType ore, std::int32_t amount);
  bool TrySpendOre(SpaceOreType ore, std::int32_t amount);
  OwnedDroneEntry* GetOwnedDrone(const std::string& id);
  const OwnedDroneEntry* GetOwnedDrone(const std::string& id) const;
  std::string GetEquippedDroneId(std::int32_t slot) const;
  void SetEquippedDroneId(std::int32_t slot, const std::string& id);
};
ORV_RECORD(DroneMiningData, Seed, CurrentDepth, MineLevel, ShipGridX, ShipGridY, MinedPositions, Laser, DrillMissile,
           NovaBeam, LastLaserRegenTime, LaserAdDailyCount, DrillMissileAdDailyCount, NovaBeamAdDailyCount,
           LastAdResetTime, OreCounts, OwnedDrones, EquippedDroneIds, UnlockedDroneSlots, CraftableSeenIds,
           MiningEntered, DronesPageOpened, MiningNotifSeen, ReworkVersion, MilestoneClaimedLevel,
           LegacyLaserCapSmall, LegacyLaserCapLarge, SmallOfferOmniumGranted, LargeOfferOmniumGranted,
           AutoMineOffMask)

// Bounds of the stored lists: far above what play reaches, low enough that a crafted record
// cannot make every screen walk millions of entries.
inline constexpr std::size_t kMaxOwnedDrones = 256;
// The latest stamp a record may hold (9999-12-31 23:59:59 UTC); anything later is no clock.
inline constexpr std::int64_t kMaxDroneStampSeconds = 253'402'300'799;
inline constexpr std::size_t kMaxEquipSlots = 16;
inline constexpr std::size_t kMaxMinedPositions = 200000;
inline constexpr std::int32_t kMaxDroneLevel = 10000;

void NormaliseDroneMiningData(DroneMiningData& d);

class DroneMiningSave {
 public:
  // The cached record, loaded (and on first load migrated, owed offer omnium paid) on first use.
  static DroneMiningData& Get();
  // Writes the record without a flush; Nothing when no record is cached.
  static void Save();
  // Writes and flushes the store.
  static void ForceSave();
  // Forgets the cached record; the next Get reads the store again.
  static void DropCache();
  static bool IsCached();
  static StoredRecord<DroneMiningData>& Record();
};

}  // namespace orv::drones
