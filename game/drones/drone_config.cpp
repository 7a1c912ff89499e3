/*
 * Loads the drone catalogue and computes levels, percentages, slot prices and upgrade costs from
 * it. LoadDroneConfigFile passes whatever it ends up with, parsed or built in, through Normalise,
 * and the getters clamp the level or index they are given. GetUpgradeCost is const but writes the
 * shared scratch list lower_, so two threads must not call it on the same config at once.
 */
#include "game/drones/drone_config.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/log.h"

namespace orv::drones {

namespace {
constexpr const char* kOwner = "DroneConfig";

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

std::string OreName(SpaceOreType ore) {
  static constexpr const char* kNames[] = {"Regolith", "Basalt",   "Carbonite", "Ferrite", "Aurium",
                                           "Viridium", "Pyronium", "Lumite",    "Omnium"};
  const auto i = static_cast<std::int32_t>(ore);
  return i >= 0 && i < kSpaceOreCount ? kNames[i] : "";
}

std::string OreAnalyticsId(SpaceOreType ore) {
  if (ore == SpaceOreType::Regolith) return "unknown";
  std::string name = OreName(ore);
  if (name.empty()) return "unknown";
  for (char& ch : name) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  return name;
}

const DroneDefinition* DroneConfig::Get(const std::string& id) const {
  if (id.empty()) return nullptr;
  for (const DroneDefinition& d : Drones)
    if (!d.Id.empty() && d.Id == id) return &d;
  return nullptr;
}

std::int32_t DroneConfig::ClampLevel(std::int32_t level) const { return std::clamp(level, 1, std::max(MaxLevel, 1)); }

// Level 1 gives the base alone: a base of 10 with 2 per level gives 10 + 2 * 4 = 18 at level 5.
float DroneConfig::GetDroneDamagePercent(const DroneDefinition* def, std::int32_t level) const {
  if (!def) return 0;
  return def->DroneDamagePercentBase + def->DroneDamagePercentPerLevel * static_cast<float>(ClampLevel(level) - 1);
}

float DroneConfig::RarityCreditPercent(ItemRarity rarity) {
  switch (rarity) {
    case ItemRarity::Common: return 3;
    case ItemRarity::Rare: return 9;
    case ItemRarity::Epic: return 27;
    case ItemRarity::Legendary: return 81;
    case ItemRarity::Ultimate: return 243;
  }
  // Reached only by a value outside the enumeration, which counts as Common.
  return 3;
}

float DroneConfig::GetCreditMultPercent(const DroneDefinition* def, std::int32_t level) const {
  if (!def) return 0;
  const auto steps = static_cast<float>(ClampLevel(level) - 1);
  // The drone's own curve adds percentage points per level, while the fallback scales the rarity's
  // percent: Rare at level 11 with 0.02 per level gives 9 * 1.2 = 10.8.
  if (def->CreditMultPercentBase > 0) return def->CreditMultPercentBase + def->CreditMultPercentPerLevel * steps;
  return RarityCreditPercent(def->Rarity) * (1 + CreditMultPerLevel * steps);
}

const DroneWeapon& DroneConfig::GetWeapon(DroneWeaponType type) const {
  switch (type) {
    case DroneWeaponType::Nova: return Nova;
    case DroneWeaponType::Drill: return Drill;
    default: return Beam;
  }
}

// Each level-up costs the highest ore plus a changing number of lower ores, taken in turn from the
// list sorted from high to low.
void DroneConfig::GetUpgradeCost(const DroneDefinition* def, std::int32_t current_level,
                                 std::vector<DroneOreCost>& result) const {
  result.clear();
  if (!def || def->UpgradeBaseCost.empty()) return;
  const DroneOreCost* top = nullptr;
  for (const DroneOreCost& line : def->UpgradeBaseCost)
    if (!top || line.Ore > top->Ore) top = &line;
  lower_.clear();
  for (const DroneOreCost& line : def->UpgradeBaseCost)
    if (line.Ore < top->Ore) lower_.push_back(line);
  std::stable_sort(lower_.begin(), lower_.end(), [](const DroneOreCost& a, const DroneOreCost& b) { return a.Ore > b.Ore; });
  const auto n = static_cast<std::int64_t>(lower_.size());
  // The level is clamped to the cap before the power, and the power is taken in double: a float
  // power overflows to infinity within a few hundred levels and the cast to int is then undefined.
  const std::int64_t steps = std::max<std::int64_t>(0, static_cast<std::int64_t>(ClampLevel(current_level)) - 1);
  // A growth that is not positive and finite counts as 1, which keeps the cost flat.
  const double growth = def->UpgradeCostGrowth > 0 && std::isfinite(def->UpgradeCostGrowth) ? def->UpgradeCostGrowth : 1.0;
  const double mult = std::pow(growth, static_cast<double>(steps));
  auto scaled = [mult](std::int32_t amount) {
    // Rounded up: 10 at growth 1.1 after two steps is 12.1 and costs 13.
    const double v = std::ceil(static_cast<double>(amount) * mult);
    // The negated comparison also catches NaN, which would otherwise reach the cast to int.
    if (!(v < 2147483647.0)) return std::int32_t{2147483647};
    return v > -2147483648.0 ? static_cast<std::int32_t>(v) : std::int32_t{-2147483647 - 1};
  };
  result.push_back({top->Ore, scaled(top->Amount)});
  // The number of lower ores climbs from 0 to the maximum and starts again: with a maximum of 3,
  // levels 1 to 5 ask for 0, 1, 2, 3 and 0, as far as there are that many.
  const std::int64_t period = std::max<std::int64_t>(0, MaxLowerOresPerLevelUp) + 1;
  const std::int64_t q = steps / period, r = steps % period;
  const std::int64_t k = std::min(r, n);
  // This return also protects the modulo below, because k is 0 whenever there are no lower ores.
  if (k == 0) return;
  // Within a period each level continues where the last one stopped, and each new period starts
  // one ore further on. With three lower ores and a maximum of 3, level 6 takes index 1, and level
  // 7 has rotation 1 + 0 + 1 = 2 and takes indices 2 and 0.
  std::int64_t rotation = q;
  for (std::int64_t j = 0; j < r; ++j) rotation += std::min(j, n);
  for (std::int64_t i = 0; i < k; ++i) {
    const DroneOreCost& line = lower_[static_cast<std::size_t>((rotation + i) % n)];
    result.push_back({line.Ore, scaled(line.Amount)});
  }
}

std::int32_t DroneConfig::GetSlotGemCost(std::int32_t slot_index) const {
  if (SlotGemCosts.empty()) return 0;
  const auto last = static_cast<std::int32_t>(SlotGemCosts.size()) - 1;
  // A negative index costs the first price: with 0, 500 and 1000, index -1 costs 0 and index 5
  // costs 1000.
  return SlotGemCosts[static_cast<std::size_t>(std::clamp(slot_index, 0, last))];
}

namespace {
// The file is outside input: bound what would make a loop, a division or a cast misbehave.
void Normalise(DroneConfig& c) {
  c.MaxLevel = std::clamp(c.MaxLevel, 1, 10000);
  c.MaxLowerOresPerLevelUp = std::clamp(c.MaxLowerOresPerLevelUp, 0, 64);
  c.SlotCount = std::clamp(c.SlotCount, 1, 8);
  c.FireRangeCells = std::clamp(c.FireRangeCells, 1, 64);
  c.Drill.PierceCount = std::clamp(c.Drill.PierceCount, 1, 64);
  c.Nova.Rows = std::clamp(c.Nova.Rows, 0, 32);
  c.Nova.RowWidth = std::clamp(c.Nova.RowWidth, 1, 64);
  // Finite must come before the clamp, since std::clamp would let a NaN through.
  for (DroneWeapon* w : {static_cast<DroneWeapon*>(&c.Beam), static_cast<DroneWeapon*>(&c.Drill),
                         static_cast<DroneWeapon*>(&c.Nova)})
    w->FireInterval = std::clamp(Finite(w->FireInterval, 1), 0.05f, 60.0f);
  c.Drones.erase(std::remove_if(c.Drones.begin(), c.Drones.end(), [](const DroneDefinition& d) { return d.Id.empty(); }),
                 c.Drones.end());
  for (DroneDefinition& d : c.Drones) {
    d.DroneDamagePercentBase = Finite(d.DroneDamagePercentBase, 0);
    d.DroneDamagePercentPerLevel = Finite(d.DroneDamagePercentPerLevel, 0);
    d.CreditMultPercentBase = Finite(d.CreditMultPercentBase, 0);
    d.CreditMultPercentPerLevel = Finite(d.CreditMultPercentPerLevel, 0);
    // A zero or negative growth is left as it is here; GetUpgradeCost handles it.
    d.UpgradeCostGrowth = Finite(d.UpgradeCostGrowth, 1);
  }
}
}  // namespace

DroneConfig LoadDroneConfigFile(const std::string& path) {
  const auto text = ReadTextFile(path);
  DroneConfig c;
  if (!text) {
    log::Warn(kOwner, "No drone catalogue at " + path + "; no drone can be crafted.");
  } else if (auto data = FromJsonText<DroneConfig>(*text)) {
    // Replaced only after a successful parse, so a failed one leaves the defaults with their empty
    // drone list.
    c = std::move(*data);
  } else {
    log::Warn(kOwner, "The drone catalogue at " + path + " cannot be read; no drone can be crafted.");
  }
  Normalise(c);
  return c;
}

DroneConfig LoadDroneConfig(const std::string& assets_dir) {
  return LoadDroneConfigFile(assets_dir + "/drones/drone_catalogue.json");
}

}  // namespace orv::drones
