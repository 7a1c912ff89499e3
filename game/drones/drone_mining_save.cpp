/*
 * Loads, bounds, migrates and writes the single drone-mining record, and answers small queries on
 * its ore, drone and slot lists. The first Get loads through Record, which carries the normaliser,
 * then runs a one-time migration and asks DroneOmnium to pay owed offer omnium. Later calls return
 * the same cached object, so callers change it in place and then call Save or ForceSave. The lists
 * may be shorter than their limits: readers treat a missing element as zero or empty, and writers
 * grow the list.
 */
#include "game/drones/drone_mining_save.h"

#include <algorithm>
#include <limits>

#include "game/drones/drone_config.h"
#include "game/drones/drone_omnium.h"
#include "wire/save/saved_keys.h"
#include "game/state/player_data.h"
#include "game/drones/drone_saved_keys.h"

namespace orv::drones {

namespace {
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
  const std::int64_t s = static_cast<std::int64_t>(a) + b;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(s, std::numeric_limits<std::int32_t>::min(), kIntMax));
}
}  // namespace

std::int32_t DroneMiningData::GetOreCount(SpaceOreType ore) const {
  const auto i = static_cast<std::int32_t>(ore);
  if (i < 0 || static_cast<std::size_t>(i) >= OreCounts.size()) return 0;
  return OreCounts[static_cast<std::size_t>(i)];
}

void DroneMiningData::AddOre(SpaceOreType ore, std::int32_t amount) {
  const auto i = static_cast<std::int32_t>(ore);
  if (i < 0 || i >= kSpaceOreCount) return;
  if (OreCounts.size() <= static_cast<std::size_t>(i)) OreCounts.resize(static_cast<std::size_t>(i) + 1, 0);
  OreCounts[static_cast<std::size_t>(i)] = SaturatingAdd(OreCounts[static_cast<std::size_t>(i)], amount);
}

// A positive amount that the stock covers proves the ore has an element in the list, so the
// subtraction needs no bounds check of its own. With 5 units, spending 3 leaves 2, while spending
// 6 returns false and changes nothing.
bool DroneMiningData::TrySpendOre(SpaceOreType ore, std::int32_t amount) {
  if (amount <= 0) return true;
  if (GetOreCount(ore) < amount) return false;
  OreCounts[static_cast<std::size_t>(ore)] -= amount;
  return true;
}

// The pointer leads into OwnedDrones, so adding or removing entries can invalidate it.
OwnedDroneEntry* DroneMiningData::GetOwnedDrone(const std::string& id) {
  if (id.empty()) return nullptr;
  for (OwnedDroneEntry& e : OwnedDrones)
    if (e.Id == id) return &e;
  return nullptr;
}

const OwnedDroneEntry* DroneMiningData::GetOwnedDrone(const std::string& id) const {
  return const_cast<DroneMiningData*>(this)->GetOwnedDrone(id);
}

std::string DroneMiningData::GetEquippedDroneId(std::int32_t slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= EquippedDroneIds.size()) return {};
  return EquippedDroneIds[static_cast<std::size_t>(slot)];
}

// Does not check that the slot is unlocked, the drone crafted or the id absent from other slots;
// DroneSystem::EquipAt does. An empty id frees the slot.
void DroneMiningData::SetEquippedDroneId(std::int32_t slot, const std::string& id) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= kMaxEquipSlots) return;
  if (EquippedDroneIds.size() <= static_cast<std::size_t>(slot)) EquippedDroneIds.resize(static_cast<std::size_t>(slot) + 1);
  EquippedDroneIds[static_cast<std::size_t>(slot)] = id;
}

void NormaliseDroneMiningData(DroneMiningData& d) {
  for (std::int32_t* tool : {&d.Laser, &d.DrillMissile, &d.NovaBeam, &d.LaserAdDailyCount,
                             &d.DrillMissileAdDailyCount, &d.NovaBeamAdDailyCount, &d.CurrentDepth,
                             &d.MilestoneClaimedLevel})
    *tool = std::max(*tool, 0);
  for (std::int64_t* stamp : {&d.LastLaserRegenTime, &d.LastAdResetTime})
    *stamp = *stamp < 0 ? -1 : std::min(*stamp, kMaxDroneStampSeconds);
  d.MineLevel = std::max(d.MineLevel, 1);
  if (d.OreCounts.size() > static_cast<std::size_t>(kSpaceOreCount)) d.OreCounts.resize(kSpaceOreCount);
  for (std::int32_t& n : d.OreCounts) n = std::max(n, 0);
  // The cut comes before duplicates are dropped, so repeated entries count toward the limit. Of
  // two entries with one id, the earlier one survives with its own level.
  if (d.OwnedDrones.size() > kMaxOwnedDrones) d.OwnedDrones.resize(kMaxOwnedDrones);
  // One entry per id: a duplicated entry would be crafted twice and levelled apart.
  std::vector<OwnedDroneEntry> owned;
  owned.reserve(d.OwnedDrones.size());
  for (OwnedDroneEntry& e : d.OwnedDrones) {
    if (e.Id.empty()) continue;
    if (std::any_of(owned.begin(), owned.end(), [&](const OwnedDroneEntry& o) { return o.Id == e.Id; })) continue;
    e.Level = std::clamp(e.Level, 1, kMaxDroneLevel);
    owned.push_back(std::move(e));
  }
  d.OwnedDrones = std::move(owned);
  if (d.EquippedDroneIds.size() > kMaxEquipSlots) d.EquippedDroneIds.resize(kMaxEquipSlots);
  d.UnlockedDroneSlots = std::clamp(d.UnlockedDroneSlots, 1, static_cast<std::int32_t>(kMaxEquipSlots));
  if (d.CraftableSeenIds.size() > kMaxOwnedDrones) d.CraftableSeenIds.resize(kMaxOwnedDrones);
  if (d.MinedPositions.size() > kMaxMinedPositions) d.MinedPositions.resize(kMaxMinedPositions);
}

StoredRecord<DroneMiningData>& DroneMiningSave::Record() {
  static StoredRecord<DroneMiningData> record{DroneSavedKeys::kMining, "DroneMiningSave",
                                              {.normalise = NormaliseDroneMiningData}};
  return record;
}

bool DroneMiningSave::IsCached() { return Record().has_value(); }

DroneMiningData& DroneMiningSave::Get() {
  StoredRecord<DroneMiningData>& r = Record();
  // This return also ends a nested call: ReconcileOfferOmnium below calls Get again while the
  // first Get is still running.
  if (r.has_value()) return *r;
  DroneMiningData& d = r.Get();
  // Runs once per record, new ones included, since ReworkVersion starts at 0. A record at mine
  // level 12 starts with level 12 claimed. The two legacy marks freeze which offers were owned at
  // this moment, and GetMaxLaserCount raises the cap by them.
  if (d.ReworkVersion < 1) {
    d.MilestoneClaimedLevel = std::max(d.MineLevel, 1);
    d.LegacyLaserCapSmall = PlayerData::HasDroneMiningOffer();
    d.LegacyLaserCapLarge = PlayerData::HasLargeDroneMiningOffer();
    d.ReworkVersion = 1;
    Save();
  }
  DroneOmnium::ReconcileOfferOmnium(false);
  return d;
}

void DroneMiningSave::Save() {
  if (Record().has_value()) Record().Write();
}

void DroneMiningSave::ForceSave() {
  if (Record().has_value()) Record().Save();
}

void DroneMiningSave::DropCache() { Record().reset(); }

}  // namespace orv::drones
