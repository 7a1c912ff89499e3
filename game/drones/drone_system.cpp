/*
 * Runs the drones' rules on the shared record: crafting, upgrading, slots, equipping, stats,
 * badges and mining tools. Queries read the record through D and the definitions through Config,
 * and most have a fallback when no settings are held. An action checks its conditions, pays,
 * changes the record, saves it and ends in RaiseChanged, which refreshes the seen list and
 * DroneStats before listeners are told. Costs in ore go through DroneOmnium so that omnium can
 * fill gaps, while slots and tools are bought with gems inside a PlayerData batch.
 */
#include "game/drones/drone_system.h"

#include "game/core/server_clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/platform/format.h"
#include "game/analytics/analytics_events.h"
#include "game/analytics/analytics_ids.h"
#include "game/drones/drone_omnium.h"
#include "game/localization/localization.h"
#include "game/seams/drone_hooks.h"
#include "game/seams/supernova_hooks.h"
#include "game/state/player_data.h"

namespace orv::drones {

namespace {
std::shared_ptr<const DroneConfig>& Held() {
  static std::shared_ptr<const DroneConfig> c;
  return c;
}
// Shared buffer for upgrade costs. CanUpgradeWithOmnium fills it and TryUpgrade spends from it
// straight after, so nothing between the two may refill it.
std::vector<DroneOreCost>& Scratch() {
  static std::vector<DroneOreCost> s;
  return s;
}
bool& StatsSuspended() {
  static bool s = false;
  return s;
}
DroneMiningData& D() { return DroneMiningSave::Get(); }

// A negative b counts as 0, so this can raise a count or leave it but not lower it.
std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
  const std::int64_t s = static_cast<std::int64_t>(a) + std::max(b, 0);
  return static_cast<std::int32_t>(std::min<std::int64_t>(s, std::numeric_limits<std::int32_t>::max()));
}

std::string Percent(float v) { return fmt::Format(static_cast<double>(v), "+0.00") + "%"; }
}  // namespace

const DroneConfig* DroneSystem::Config() { return Held().get(); }
void DroneSystem::SetConfig(std::shared_ptr<const DroneConfig> config) { Held() = std::move(config); }
Signal<>& DroneSystem::Changed() { return DroneHooks::Changed; }

bool DroneSystem::IsCrafted(const std::string& id) { return D().GetOwnedDrone(id) != nullptr; }

// Returns 0 for a drone that is not crafted and at least 1 for one that is, so callers can tell
// the two apart.
std::int32_t DroneSystem::GetLevel(const std::string& id) {
  const OwnedDroneEntry* e = D().GetOwnedDrone(id);
  return e ? std::max(e->Level, 1) : 0;
}

// Compares with >=, so a drone stored above the configured maximum also counts as finished.
// Without settings the limit is 50.
bool DroneSystem::IsMaxLevel(const DroneDefinition* def) {
  if (!def) return false;
  return GetLevel(def->Id) >= (Config() ? Config()->MaxLevel : 50);
}

bool DroneSystem::HasAnyCrafted() { return !D().OwnedDrones.empty(); }
std::int32_t DroneSystem::GetOreCount(SpaceOreType ore) { return D().GetOreCount(ore); }

bool DroneSystem::CanAfford(const std::vector<DroneOreCost>& costs) { return FirstShortLine(costs) == nullptr; }

// The returned pointer leads into the caller's list and lives no longer than it. Lines with an
// amount of 0 or less cannot be short.
const DroneOreCost* DroneSystem::FirstShortLine(const std::vector<DroneOreCost>& costs) {
  for (const DroneOreCost& line : costs)
    if (line.Amount > 0 && GetOreCount(line.Ore) < line.Amount) return &line;
  return nullptr;
}

void DroneSystem::ReportOreShort(const std::string& sink, const std::vector<DroneOreCost>& costs) {
  if (const DroneOreCost* line = FirstShortLine(costs))
    AnalyticsEvents::CurrencyShort("drone_ore", sink, line->Amount, GetOreCount(line->Ore),
                                   AnalyticsIds::Ore(static_cast<std::int32_t>(line->Ore)));
}

// Counts own ores only. The craftable badge and the seen list build on this check, while TryCraft
// also accepts omnium cover.
bool DroneSystem::CanCraft(const DroneDefinition* def) { return def && !IsCrafted(def->Id) && CanAfford(def->CraftCost); }

// The loop is needed because a missing ore without a rate adds 0 to the total and would otherwise
// look free. With 3 units of such an ore missing, the sum is 0 but the answer must be false.
bool DroneSystem::CanCover(const std::vector<DroneOreCost>& costs) {
  for (const DroneOreCost& line : costs)
    if (DroneOmnium::Shortfall(line) > 0 && DroneOmnium::CoverCost(line.Ore) < 1) return false;
  return DroneOmnium::Count() >= DroneOmnium::GetCoverCost(costs);
}

bool DroneSystem::CanCraftWithOmnium(const DroneDefinition* def) {
  return def && !IsCrafted(def->Id) && CanCover(def->CraftCost);
}

// Prices the step up from the current level; a drone not yet crafted is priced as level 1. The
// result is cleared first, so it stays empty when there is no definition or no settings.
void DroneSystem::GetUpgradeCost(const DroneDefinition* def, std::vector<DroneOreCost>& result) {
  result.clear();
  if (!def || !Config()) return;
  Config()->GetUpgradeCost(def, std::max(GetLevel(def->Id), 1), result);
}

bool DroneSystem::CanUpgradeWithOmnium(const DroneDefinition* def) {
  if (!def || !IsCrafted(def->Id) || IsMaxLevel(def)) return false;
  GetUpgradeCost(def, Scratch());
  return CanCover(Scratch());
}

// The spend checks the whole list again before taking anything, so a refusal leaves the stock
// untouched. It does not save, so the flush after the new entry stores payment and drone together.
bool DroneSystem::TryCraft(const DroneDefinition* def) {
  if (!CanCraftWithOmnium(def)) return false;
  std::int32_t omnium = 0;
  if (!DroneOmnium::TrySpendWithCover(def->CraftCost, "drone_craft", omnium)) return false;
  D().OwnedDrones.push_back({def->Id, 1});
  DroneMiningSave::ForceSave();
  AnalyticsEvents::DroneCrafted(def->Id, omnium);
  RaiseChanged();
  return true;
}

bool DroneSystem::TryUpgrade(const DroneDefinition* def) {
  if (!CanUpgradeWithOmnium(def)) return false;
  std::int32_t omnium = 0;
  if (!DroneOmnium::TrySpendWithCover(Scratch(), "drone_upgrade", omnium)) return false;
  // Cannot be null here: CanUpgradeWithOmnium required a crafted drone, and the spend does not
  // touch OwnedDrones.
  OwnedDroneEntry* e = D().GetOwnedDrone(def->Id);
  // Uses the same ceiling as the record's normaliser, so a stored level is not cut on the next
  // load.
  e->Level = std::min(std::max(e->Level, 1) + 1, kMaxDroneLevel);
  // An upgrade that used omnium is flushed at once; one paid with own ores alone is written
  // without a flush.
  if (omnium > 0) DroneMiningSave::ForceSave();
  else DroneMiningSave::Save();
  AnalyticsEvents::DroneUpgraded(def->Id, e->Level, omnium);
  RaiseChanged();
  return true;
}

std::int32_t DroneSystem::SlotCount() {
  return Config() ? std::clamp(Config()->SlotCount, 1, static_cast<std::int32_t>(kMaxEquipSlots)) : 3;
}
// Limits the stored count to the configured slots: 10 stored with 3 configured gives 3. The record
// itself keeps its 10.
std::int32_t DroneSystem::UnlockedSlotCount() { return std::clamp(D().UnlockedDroneSlots, 1, SlotCount()); }
bool DroneSystem::IsSlotUnlocked(std::int32_t slot) { return slot >= 0 && slot < UnlockedSlotCount(); }
// Slots open in order, so the unlocked count is also the index of the next locked one. With 2 of 3
// open the answer is 2, and -1 means none is left.
std::int32_t DroneSystem::NextLockedSlot() { return UnlockedSlotCount() < SlotCount() ? UnlockedSlotCount() : -1; }
std::int32_t DroneSystem::GetSlotGemCost(std::int32_t slot) { return Config() ? Config()->GetSlotGemCost(slot) : 0; }

bool DroneSystem::TryUnlockNextSlot() {
  const std::int32_t slot = NextLockedSlot();
  if (slot < 0) return false;
  bool ok = false;
  // One batch: the gem spend's save is held until the slot is written, so the one flush at the
  // batch's end carries both (a kill between them can neither take the gems nor give the slot alone).
  PlayerData::Batch([&] {
    if (!PlayerData::TrySpendGems(GetSlotGemCost(slot), "drone_slot")) return;
    D().UnlockedDroneSlots = slot + 1;
    DroneMiningSave::Save();
    PlayerData::Save();
    ok = true;
  });
  if (!ok) return false;
  AnalyticsEvents::DroneSlotUnlocked(slot + 1);
  RaiseChanged();
  return true;
}

std::string DroneSystem::GetEquippedId(std::int32_t slot) { return D().GetEquippedDroneId(slot); }

// Searches unlocked slots only, so an id stored in a slot beyond them reads as not equipped.
std::int32_t DroneSystem::EquippedSlotOf(const std::string& id) {
  if (id.empty()) return -1;
  for (std::int32_t s = 0, n = UnlockedSlotCount(); s < n; ++s)
    if (GetEquippedId(s) == id) return s;
  return -1;
}

bool DroneSystem::IsEquipped(const std::string& id) { return EquippedSlotOf(id) >= 0; }

std::int32_t DroneSystem::FirstFreeSlot() {
  for (std::int32_t s = 0, n = UnlockedSlotCount(); s < n; ++s)
    if (GetEquippedId(s).empty()) return s;
  return -1;
}

bool DroneSystem::TryEquipFirstFree(const std::string& id) {
  const std::int32_t slot = FirstFreeSlot();
  return slot >= 0 && EquipAt(id, slot);
}

// Moves rather than copies: the drone's old slot is emptied before the target is written, which
// keeps it out of two slots. Moving a drone from slot 0 to slot 2 leaves slot 0 free and replaces
// whatever slot 2 held. Equipping it where it already sits succeeds without a save or a signal.
bool DroneSystem::EquipAt(const std::string& id, std::int32_t slot) {
  if (!IsCrafted(id) || !IsSlotUnlocked(slot)) return false;
  const std::int32_t current = EquippedSlotOf(id);
  if (current == slot) return true;
  if (current >= 0) D().SetEquippedDroneId(current, "");
  D().SetEquippedDroneId(slot, id);
  DroneMiningSave::Save();
  RaiseChanged();
  if (const DroneDefinition* def = Config() ? Config()->Get(id) : nullptr)
    AnalyticsEvents::DroneEquipped(id, static_cast<std::int32_t>(def->Rarity), GetLevel(id), slot, "manual");
  return true;
}

void DroneSystem::Unequip(const std::string& id) {
  const std::int32_t slot = EquippedSlotOf(id);
  if (slot < 0) return;
  D().SetEquippedDroneId(slot, "");
  DroneMiningSave::Save();
  RaiseChanged();
}

// Fills the unlocked slots with the highest-scoring crafted drones and returns false when that
// changes nothing. Drones that already belong to the chosen set keep their slots, so the button
// does not shuffle them.
bool DroneSystem::EquipBest() {
  const DroneConfig* cfg = Config();
  if (!cfg) return false;
  struct Candidate {
    const DroneDefinition* def;
    std::size_t index;
    float score;
    std::int32_t level;
  };
  std::vector<Candidate> crafted;
  for (std::size_t i = 0; i < cfg->Drones.size(); ++i) {
    const DroneDefinition& d = cfg->Drones[i];
    // Requires the lookup to lead back to this very definition, so an id listed twice in the
    // settings yields one candidate and cannot fill two slots.
    if (d.Id.empty() || cfg->Get(d.Id) != &d || !IsCrafted(d.Id)) continue;
    crafted.push_back({&d, i, DamageScore(&d), GetLevel(d.Id)});
  }
  if (crafted.empty()) return false;
  // Orders by score, then rarity, then level, each descending; the settings' order settles what is
  // still tied.
  std::stable_sort(crafted.begin(), crafted.end(), [](const Candidate& a, const Candidate& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.def->Rarity != b.def->Rarity) return a.def->Rarity > b.def->Rarity;
    if (a.level != b.level) return a.level > b.level;
    return a.index < b.index;
  });
  const std::int32_t n = UnlockedSlotCount();
  const std::size_t take = std::min(static_cast<std::size_t>(n), crafted.size());
  std::vector<bool> placed(take, false);
  std::vector<std::string> result(static_cast<std::size_t>(n));
  // First pass: chosen drones stay where they are. With slots B, X and empty and the ranking A, B,
  // C, this keeps B in slot 0; the next pass puts A in slot 1 and C in slot 2.
  for (std::int32_t s = 0; s < n; ++s) {
    const std::string cur = GetEquippedId(s);
    for (std::size_t c = 0; c < take; ++c)
      if (!placed[c] && crafted[c].def->Id == cur) {
        placed[c] = true;
        result[static_cast<std::size_t>(s)] = cur;
        break;
      }
  }
  std::size_t next = 0;
  for (std::int32_t s = 0; s < n; ++s) {
    if (!result[static_cast<std::size_t>(s)].empty()) continue;
    while (next < take && placed[next]) ++next;
    if (next >= take) break;
    placed[next] = true;
    result[static_cast<std::size_t>(s)] = crafted[next].def->Id;
  }
  bool same = true;
  for (std::int32_t s = 0; s < n; ++s) same = same && GetEquippedId(s) == result[static_cast<std::size_t>(s)];
  if (same) return false;
  // Taken before the slots are overwritten, because the analytics loop reports only drones that
  // are new to their slot.
  std::vector<std::string> before(static_cast<std::size_t>(n));
  for (std::int32_t s = 0; s < n; ++s) before[static_cast<std::size_t>(s)] = GetEquippedId(s);
  for (std::int32_t s = 0; s < n; ++s) D().SetEquippedDroneId(s, result[static_cast<std::size_t>(s)]);
  DroneMiningSave::Save();
  RaiseChanged();
  for (std::int32_t s = 0; s < n; ++s) {
    const std::string& id = result[static_cast<std::size_t>(s)];
    if (id.empty() || id == before[static_cast<std::size_t>(s)]) continue;
    if (const DroneDefinition* def = cfg->Get(id))
      AnalyticsEvents::DroneEquipped(id, static_cast<std::int32_t>(def->Rarity), GetLevel(id), s, "auto_best");
  }
  return true;
}

// Null for a locked or empty slot, an id that is not crafted or a definition the settings lack.
// The summing methods pass the result straight on, since SumSubStat and GetDroneDamagePercent turn
// null into 0.
const DroneDefinition* DroneSystem::GetEquippedDefinition(std::int32_t slot) {
  if (!Config() || !IsSlotUnlocked(slot)) return nullptr;
  const std::string id = GetEquippedId(slot);
  if (id.empty() || !IsCrafted(id)) return nullptr;
  return Config()->Get(id);
}

bool DroneSystem::HasUnequippedCrafted() {
  for (const OwnedDroneEntry& e : D().OwnedDrones)
    if (!IsEquipped(e.Id)) return true;
  return false;
}

float DroneSystem::SumSubStat(const DroneDefinition* def, ItemSubStatType type) {
  if (!def) return 0;
  float sum = 0;
  for (const ItemSubStatEntry& s : def->SubStats)
    if (s.Type == type) sum += s.BaseValue;
  return sum;
}

float DroneSystem::GetDroneDamagePercent(const DroneDefinition* def) {
  if (!def || !Config()) return 0;
  return Config()->GetDroneDamagePercent(def, std::max(GetLevel(def->Id), 1));
}

// Adds the level-based damage percent and the mining damage sub-stat: 20 and 5 score 25. Only
// EquipBest's ranking uses this sum here; the DPS figures leave the sub-stat out.
float DroneSystem::DamageScore(const DroneDefinition* def) {
  return GetDroneDamagePercent(def) + SumSubStat(def, ItemSubStatType::MiningDamage);
}

// Takes the drone's percent of the ship's DPS: 25 percent of 400 is 100 before the fleet factor.
double DroneSystem::GetDroneDps(const DroneDefinition* def, double ship_dps) {
  // The supernova fleet factor is the last factor, so the shown DPS is the dealt one.
  return static_cast<double>(GetDroneDamagePercent(def)) * ship_dps / 100.0 *
         static_cast<double>(SupernovaEffectHooks::FleetDamageMult());
}

double DroneSystem::GetEquippedDronesDps(double ship_dps) {
  if (!Config()) return 0;
  double sum = 0;
  for (std::int32_t s = 0, n = UnlockedSlotCount(); s < n; ++s) sum += GetDroneDps(GetEquippedDefinition(s), ship_dps);
  return sum;
}

float DroneSystem::GetTotalCreditMultPercent() {
  const DroneConfig* cfg = Config();
  if (!cfg) return 0;
  float sum = 0;
  for (std::int32_t s = 0, n = UnlockedSlotCount(); s < n; ++s)
    if (const DroneDefinition* d = GetEquippedDefinition(s)) sum += cfg->GetCreditMultPercent(d, GetLevel(d->Id));
  return sum;
}

float DroneSystem::GetTotalSubStat(ItemSubStatType type) {
  float sum = 0;
  for (std::int32_t s = 0, n = UnlockedSlotCount(); s < n; ++s) sum += SumSubStat(GetEquippedDefinition(s), type);
  return sum;
}

void DroneSystem::SetStatsSuspended(bool suspended) {
  StatsSuspended() = suspended;
  RecomputeStats();
}

// Rebuilds the values from the equipped drones instead of adjusting them, so repeated calls do not
// accumulate. Sub-stats in percent become factors: a total mining damage of 15 gives 1.15. While
// suspended, the stats stay reset however often this runs.
void DroneSystem::RecomputeStats() {
  if (StatsSuspended()) {
    DroneStats::Reset();
    return;
  }
  DroneStats::DamageMultiplier = 1 + GetTotalSubStat(ItemSubStatType::MiningDamage) / 100;
  // Energy is a whole number, so the fractional total is rounded to the nearest integer rather
  // than cut off.
  DroneStats::MaxEnergyBonus = static_cast<std::int64_t>(std::nearbyint(GetTotalSubStat(ItemSubStatType::MaxEnergy)));
  DroneStats::EnergyRegenBonus = GetTotalSubStat(ItemSubStatType::EnergyRegen);
  DroneStats::MoveSpeedMultiplier = 1 + GetTotalSubStat(ItemSubStatType::MovementSpeed) / 100;
}

std::string DroneSystem::BuildMainStatText(const DroneDefinition* def, std::int32_t level) {
  const DroneConfig* cfg = Config();
  if (!def || !cfg) return {};
  return Loc::Get("Popups.Drone.StatDamage", Percent(cfg->GetDroneDamagePercent(def, level))) + "\n" +
         Loc::Get("Popups.Drone.StatCreditMult", Percent(cfg->GetCreditMultPercent(def, level)));
}

std::string DroneSystem::BuildMainStatText(const DroneDefinition* def, std::int32_t level, std::int32_t next_level) {
  const DroneConfig* cfg = Config();
  if (!def || !cfg) return {};
  return Loc::Get("Popups.Drone.StatDamageUpgrade", Percent(cfg->GetDroneDamagePercent(def, level)),
                  Percent(cfg->GetDroneDamagePercent(def, next_level))) +
         "\n" +
         Loc::Get("Popups.Drone.StatCreditMultUpgrade", Percent(cfg->GetCreditMultPercent(def, level)),
                  Percent(cfg->GetCreditMultPercent(def, next_level)));
}

std::string DroneSystem::BuildSubStatText(const DroneDefinition* def) {
  if (!def) return {};
  // Indexed by the numeric value of ItemSubStatType, so the keys must keep the enum's order. Types
  // outside 0 to 3 are left out of the text.
  static constexpr const char* kKeys[] = {"Content.StatName.MiningDamage", "Content.StatName.MaxEnergy",
                                          "Content.StatName.EnergyRegen", "Content.StatName.MovementSpeed"};
  std::string out;
  for (const ItemSubStatEntry& s : def->SubStats) {
    const auto t = static_cast<std::int32_t>(s.Type);
    if (t < 0 || t > 3) continue;
    if (!out.empty()) out += "\n";
    out += Loc::Get(kKeys[t]) + " " + fmt::Format(static_cast<double>(s.BaseValue), "+0.00");
  }
  return out;
}

bool DroneSystem::ShouldNotifyCraftable(const DroneDefinition* def) {
  if (!CanCraft(def)) return false;
  const auto& seen = D().CraftableSeenIds;
  return std::find(seen.begin(), seen.end(), def->Id) == seen.end();
}

// The check admits only ids not yet in the list, so none is added twice.
void DroneSystem::MarkCraftableSeen(const DroneDefinition* def) {
  if (!ShouldNotifyCraftable(def)) return;
  D().CraftableSeenIds.push_back(def->Id);
  DroneMiningSave::Save();
  RaiseChanged();
}

// Forgets a drone once it is crafted, unaffordable or gone from the settings, so its badge can
// show again when it next becomes craftable. It walks backwards because erasing shifts the later
// elements. It does not raise the signal, since RaiseChanged calls it.
void DroneSystem::ReconcileCraftableSeen() {
  auto& seen = D().CraftableSeenIds;
  bool removed = false;
  for (std::size_t i = seen.size(); i-- > 0;) {
    const DroneDefinition* def = Config() ? Config()->Get(seen[i]) : nullptr;
    if (def && CanCraft(def)) continue;
    seen.erase(seen.begin() + static_cast<std::ptrdiff_t>(i));
    removed = true;
  }
  if (removed) DroneMiningSave::Save();
}

// May write the record although it reads like a query: once the lasers drop below the cap, the
// seen mark is cleared so that the next refill raises the badge again.
bool DroneSystem::ShouldNotifyMining() {
  DroneMiningData& d = D();
  if (!d.MiningEntered) return true;
  // Regeneration counts on the server's time, so lasers that filled while away show at once.
  const bool full = GetCurrentLaserCount(ServerClock::UnixSeconds()) >= GetMaxLaserCount();
  if (d.MiningNotifSeen && !full) {
    d.MiningNotifSeen = false;
    DroneMiningSave::Save();
  }
  return full && !d.MiningNotifSeen;
}

bool DroneSystem::DronesPageOpened() { return D().DronesPageOpened; }

void DroneSystem::MarkDronesPageOpened() {
  if (D().DronesPageOpened) return;
  D().DronesPageOpened = true;
  DroneMiningSave::Save();
}

bool DroneSystem::IsAutoMineUnlocked() {
  return PlayerData::HasDroneMiningOffer() || PlayerData::HasLargeDroneMiningOffer();
}

// Entering also marks the current full-laser badge as seen. The early return avoids a save and a
// signal when both marks are already set.
void DroneSystem::MarkMiningEntered() {
  DroneMiningData& d = D();
  if (d.MiningEntered && d.MiningNotifSeen) return;
  d.MiningEntered = d.MiningNotifSeen = true;
  DroneMiningSave::Save();
  RaiseChanged();
}

bool DroneSystem::HasAnyNotification() {
  if (!Config()) return false;
  for (const DroneDefinition& d : Config()->Drones)
    if (ShouldNotifyCraftable(&d)) return true;
  // The mining mini-game's own badge: never entered, or its lasers are full again.
  return ShouldNotifyMining();
}

// Gives the stored laser count without regeneration; GetCurrentLaserCount adds what has refilled
// since the stamp.
std::int32_t DroneSystem::GetToolCount(DroneMiningToolType tool) {
  switch (tool) {
    case DroneMiningToolType::Laser: return D().Laser;
    case DroneMiningToolType::DrillMissile: return D().DrillMissile;
    case DroneMiningToolType::NovaBeam: return D().NovaBeam;
  }
  return 0;
}

// A legacy raise needs both the mark set at migration and the offer still owned. From a base of
// 30, the small one gives 40 and both give 60.
std::int32_t DroneSystem::GetMaxLaserCount() {
  const DroneMiningConfig* c = DroneOmnium::Config();
  std::int32_t cap = c ? c->MaxLaserCount : 30;
  if (D().LegacyLaserCapSmall && PlayerData::HasDroneMiningOffer()) cap = SaturatingAdd(cap, 10);
  if (D().LegacyLaserCapLarge && PlayerData::HasLargeDroneMiningOffer()) cap = SaturatingAdd(cap, 20);
  return cap;
}

// Computes regeneration without storing it. With 20 lasers, a 5-minute interval and 950 seconds
// since the stamp, 950 / 300 gives 3, so the answer is 23, limited by the cap. A stock at or above
// the cap is returned unchanged, and a stamp in the future adds nothing.
std::int32_t DroneSystem::GetCurrentLaserCount(std::int64_t now_seconds) {
  const std::int32_t c = D().Laser, cap = GetMaxLaserCount();
  if (D().LastLaserRegenTime < 1 || c >= cap || now_seconds < 1) return c;
  const DroneMiningConfig* cfg = DroneOmnium::Config();
  const std::int64_t interval = static_cast<std::int64_t>(cfg ? cfg->LaserRegenIntervalMinutes : 5) * 60;
  if (interval <= 0) return c;
  const std::int64_t gained = std::max<std::int64_t>(0, (now_seconds - D().LastLaserRegenTime) / interval);
  return static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(c) + gained, cap));
}

// A price of 0 marks a tool as not for sale, which TryBuyTool refuses; lasers fall in this case.
std::int32_t DroneSystem::GetToolGemPrice(DroneMiningToolType tool) {
  const DroneMiningConfig* c = DroneOmnium::Config();
  if (!c) return 0;
  switch (tool) {
    case DroneMiningToolType::DrillMissile: return c->DrillMissileGemPrice;
    case DroneMiningToolType::NovaBeam: return c->NovaBeamGemPrice;
    default: return 0;
  }
}

bool DroneSystem::TryBuyTool(DroneMiningToolType tool) {
  const std::int32_t price = GetToolGemPrice(tool);
  if (price < 1) return false;
  bool ok = false;
  PlayerData::Batch([&] {
    if (!PlayerData::TrySpendGems(price, "mining_tool_" + DroneToolId(tool))) return;
    // Both counts are written, but the tool that was not bought gains 0.
    D().DrillMissile = SaturatingAdd(D().DrillMissile, tool == DroneMiningToolType::DrillMissile ? 1 : 0);
    D().NovaBeam = SaturatingAdd(D().NovaBeam, tool == DroneMiningToolType::NovaBeam ? 1 : 0);
    DroneMiningSave::Save();
    PlayerData::Save();
    ok = true;
  });
  if (ok) RaiseChanged();
  return ok;
}

// Lasers granted here may exceed the regeneration cap, and GetCurrentLaserCount keeps the surplus.
// Negative amounts add nothing.
void DroneSystem::GrantToolBundle(std::int32_t lasers, std::int32_t missiles, std::int32_t novas) {
  DroneMiningData& d = D();
  d.Laser = SaturatingAdd(d.Laser, lasers);
  d.DrillMissile = SaturatingAdd(d.DrillMissile, missiles);
  d.NovaBeam = SaturatingAdd(d.NovaBeam, novas);
  DroneMiningSave::ForceSave();
  RaiseChanged();
}

void DroneSystem::NotifyOresChanged() { RaiseChanged(); }

// The order matters: listeners run last, so they read a seen list and DroneStats that already
// match the change. Callers save their own changes beforehand, because this writes the record only
// when the seen list shrinks.
void DroneSystem::RaiseChanged() {
  ReconcileCraftableSeen();
  RecomputeStats();
  Changed().Emit();
}

}  // namespace orv::drones
