/*
 * Answers lookups on the drone-mining settings, converts between depth and mine level, and loads
 * the settings from JSON. Loading parses the text and then clamps the result in place, so the
 * lookups work on bounded lists and finite numbers. The lookups scan short lists in stored order,
 * which makes the order of entries part of the settings' meaning. An ore without an entry yields
 * null or a default value, depending on the lookup.
 */
#include "game/drones/drone_mining_config.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/platform/log.h"

namespace orv::drones {

std::string DroneToolId(DroneMiningToolType tool) {
  switch (tool) {
    case DroneMiningToolType::Laser: return "laser";
    case DroneMiningToolType::DrillMissile: return "drill_missile";
    case DroneMiningToolType::NovaBeam: return "nova_beam";
  }
  return "unknown";
}

// The first match wins. The pointer leads into OmniumRates, so it must not be kept across a change
// to that list.
const OmniumOreRate* DroneMiningConfig::GetOmniumRate(SpaceOreType ore) const {
  for (const OmniumOreRate& r : OmniumRates)
    if (r.Ore == ore) return &r;
  return nullptr;
}

std::int32_t DroneMiningConfig::GetOmniumCoverCost(SpaceOreType ore) const {
  const OmniumOreRate* r = GetOmniumRate(ore);
  return r ? std::max(r->CoverCost, 0) : 0;
}

// The first range containing the level decides. A ToLevel below 1 leaves the range open: from 5 to
// 0 covers level 5 and up.
std::int32_t DroneMiningConfig::GetMilestoneOmnium(std::int32_t level) const {
  for (const MineLevelMilestone& m : Milestones)
    if (m.FromLevel <= level && (m.ToLevel < 1 || level <= m.ToLevel)) return std::max(m.Omnium, 0);
  return 0;
}

const ToolSoundEntry* DroneMiningConfig::GetToolSound(DroneMiningToolType tool) const {
  switch (tool) {
    case DroneMiningToolType::Laser: return &LaserSound;
    case DroneMiningToolType::DrillMissile: return &DrillSound;
    case DroneMiningToolType::NovaBeam: return &NovaSound;
  }
  return nullptr;
}

const BreakSoundEntry& DroneMiningConfig::GetBreakSound(bool is_collectible) const {
  return is_collectible ? OreBreakSound : RockBreakSound;
}

const SpaceOreConfig* DroneMiningConfig::GetOreConfig(SpaceOreType ore) const {
  for (const SpaceOreConfig& c : OreConfigs)
    if (c.OreType == ore) return &c;
  return nullptr;
}

std::string DroneMiningConfig::GetOreSprite(SpaceOreType ore) const {
  const SpaceOreConfig* c = GetOreConfig(ore);
  return c ? c->Sprite : std::string();
}

std::string DroneMiningConfig::GetOreIcon(SpaceOreType ore) const {
  for (const SpaceOreSprite& s : OreIcons)
    if (s.OreType == ore) return s.Sprite;
  return {};
}

MiningColor DroneMiningConfig::GetOreParticleColor(SpaceOreType ore) const {
  const SpaceOreConfig* c = GetOreConfig(ore);
  return c ? c->ParticleColor : MiningColor{};
}

// An ore without settings counts as collectible.
bool DroneMiningConfig::IsOreCollectible(SpaceOreType ore) const {
  const SpaceOreConfig* c = GetOreConfig(ore);
  return c ? c->IsCollectible : true;
}

// Starts at 1, so an empty list still gives a valid level.
std::int32_t DroneMiningConfig::GetMaxMineLevel() const {
  std::int32_t best = 1;
  for (const MineRarityLevel& r : RarityLevels) best = std::max(best, r.MinMineLevel);
  return best;
}

// The last entry whose minimum is reached wins, so the list must be in ascending order: minimums
// 1, 10 and 25 at level 12 pick the 10. A level below them all gets the first entry, and null is
// returned just for an empty list.
const MineRarityLevel* DroneMiningConfig::GetRarityLevelForMineLevel(std::int32_t level) const {
  if (RarityLevels.empty()) return nullptr;
  const MineRarityLevel* found = nullptr;
  for (const MineRarityLevel& r : RarityLevels)
    if (r.MinMineLevel <= level) found = &r;
  return found ? found : &RarityLevels.front();
}

// Walks the tiers, using up depth until the remainder falls inside one. With 10 per level up to
// level 5, then 20 per level without end, depth 70 spends 50 on the first tier, starts the next at
// level 6 with 20 left, and gives level 7. Tiers must be in rising MaxMineLevel, since a span is
// counted from where the previous tier ended.
std::int32_t DroneMiningConfig::CalculateMineLevelFromDepth(std::int32_t depth) const {
  if (DepthTiers.empty() || depth < 1) return 1;
  std::int64_t level = 1;
  std::int64_t left = depth;
  for (const MineLevelDepthTier& t : DepthTiers) {
    // Skipped because the divisions below need a positive step.
    if (t.DepthPerLevel <= 0) continue;
    if (t.MaxMineLevel < 1) return static_cast<std::int32_t>(std::min<std::int64_t>(level + left / t.DepthPerLevel, INT32_MAX));
    // Counts the levels from the current one through the tier's maximum, in 64 bits so that large
    // settings do not overflow.
    const std::int64_t span = (static_cast<std::int64_t>(t.MaxMineLevel) - level + 1) * t.DepthPerLevel;
    if (left < span) return static_cast<std::int32_t>(level + left / t.DepthPerLevel);
    left -= span;
    level = static_cast<std::int64_t>(t.MaxMineLevel) + 1;
  }
  // Depth beyond a bounded last tier stops at one level past its maximum.
  return static_cast<std::int32_t>(std::min<std::int64_t>(level, INT32_MAX));
}

// The reverse of CalculateMineLevelFromDepth: sums the depth of the levels before this one. With
// the tiers 10 up to level 5 and then 20, level 7 costs 5 * 10 + 1 * 20 = 70.
std::int32_t DroneMiningConfig::GetDepthForMineLevelStart(std::int32_t level) const {
  if (level <= 1 || DepthTiers.empty()) return 0;
  std::int64_t depth = 0;
  std::int64_t first = 1;
  for (const MineLevelDepthTier& t : DepthTiers) {
    const std::int64_t max = t.MaxMineLevel < 1 ? std::numeric_limits<std::int32_t>::max() : t.MaxMineLevel;
    const std::int64_t last = std::min<std::int64_t>(max, level - 1);
    const std::int64_t count = last - first + 1;
    if (count > 0 && t.DepthPerLevel >= 0) depth += static_cast<std::int64_t>(t.DepthPerLevel) * count;
    // Stops once a tier covers the last level to be counted; later tiers would add nothing that
    // belongs here.
    if (max >= level - 1) break;
    first = max + 1;
  }
  return static_cast<std::int32_t>(std::min<std::int64_t>(depth, INT32_MAX));
}

// Levels past the last tier reuse its step. The stored value is returned as it is, so a caller
// dividing by it has to handle zero.
std::int32_t DroneMiningConfig::GetDepthPerLevelForMineLevel(std::int32_t level) const {
  if (DepthTiers.empty()) return 0;
  for (const MineLevelDepthTier& t : DepthTiers)
    if (t.MaxMineLevel < 1 || t.MaxMineLevel >= level) return t.DepthPerLevel;
  return DepthTiers.back().DepthPerLevel;
}

namespace {

constexpr std::size_t kMaxListEntries = 64;

// Drops entries from the tail, so the order that the lookups rely on is kept.
template <typename T>
void ClampList(std::vector<T>& list) {
  if (list.size() > kMaxListEntries) list.resize(kMaxListEntries);
}

// std::clamp would pass NaN through, hence the test first. Infinity also takes the fallback rather
// than the nearer bound.
float Finite(float v, float lo, float hi, float fallback) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

}  // namespace

// Changes the settings in place. A new numeric field or list read from JSON needs its own line
// here to be bounded.
void NormaliseDroneMiningConfig(DroneMiningConfig& c) {
  c.GridWidth = std::clamp(c.GridWidth, 1, 32);
  c.VisibleRows = std::clamp(c.VisibleRows, 3, 32);
  // VisibleRows has to be clamped first, as it is the upper bound here; its minimum of 3 keeps the
  // range valid.
  c.BaselineRow = std::clamp(c.BaselineRow, 1, c.VisibleRows);
  c.CellSize = Finite(c.CellSize, 0.05f, 100.0f, 1.0f);
  c.BlockScale = Finite(c.BlockScale, 0.1f, 3.0f, 1.09f);
  c.EmptinessThreshold = Finite(c.EmptinessThreshold, 0.0f, 1.0f, 0.4f);
  ClampList(c.DepthTiers);
  ClampList(c.RarityLevels);
  for (MineRarityLevel& r : c.RarityLevels) {
    ClampList(r.OreWeights);
    // A negative or unreadable weight becomes 0.
    for (SpaceOreWeight& w : r.OreWeights) w.Weight = Finite(w.Weight, 0.0f, 1e6f, 0.0f);
  }
  ClampList(c.OreConfigs);
  ClampList(c.OreIcons);
  for (SpaceOreConfig& o : c.OreConfigs) {
    if (o.HitSounds.size() > 8) o.HitSounds.resize(8);
    o.HitSoundVolume = Finite(o.HitSoundVolume, 0.0f, 4.0f, 1.0f);
  }
  constexpr std::int32_t kMaxCount = 1000000;
  // These counts share one range, so they are clamped through pointers to the fields.
  for (std::int32_t* v : {&c.StartingLaserCount, &c.StartingDrillMissileCount, &c.StartingNovaBeamCount,
                          &c.LaserAdRewardCount, &c.DrillMissileAdRewardCount, &c.NovaBeamAdRewardCount,
                          &c.DailyLaserAdLimit, &c.DailyDrillMissileAdLimit, &c.DailyNovaBeamAdLimit,
                          &c.OmniumBlockMinAmount, &c.OmniumBlockMaxAmount})
    *v = std::clamp(*v, 0, kMaxCount);
  c.DrillMissileDepth = std::clamp(c.DrillMissileDepth, 1, 64);
  c.NovaBeamRows = std::clamp(c.NovaBeamRows, 1, 32);
  c.AttackRangeCells = std::clamp(c.AttackRangeCells, 0, 32);
  c.DrillMissileCascadeInterval = Finite(c.DrillMissileCascadeInterval, 0.0f, 5.0f, 0.15f);
  c.NovaBeamShotInterval = Finite(c.NovaBeamShotInterval, 0.0f, 5.0f, 0.06f);
  c.DrillMissilePitchStep = Finite(c.DrillMissilePitchStep, 0.0f, 1.0f, 0.035f);
  c.ShipScale = Finite(c.ShipScale, 0.01f, 10.0f, 1.0f);
  c.CameraScrollSpeed = Finite(c.CameraScrollSpeed, 0.01f, 1000.0f, 3.0f);
  c.OmniumBlockChance = Finite(c.OmniumBlockChance, 0.0f, 1.0f, 0.015f);
  c.AutoMineShotInterval = Finite(c.AutoMineShotInterval, 0.0f, 10.0f, 0.1f);
  c.AutoMineSpeedMultiplier = Finite(c.AutoMineSpeedMultiplier, 0.0f, 20.0f, 3.0f);
  // From 0 up to one week, 10080 minutes.
  c.LaserRegenIntervalMinutes = std::clamp(c.LaserRegenIntervalMinutes, 0, 7 * 24 * 60);
  c.MaxLaserCount = std::clamp(c.MaxLaserCount, 0, kMaxCount);
  ClampList(c.OmniumRates);
  ClampList(c.Milestones);
}

// A missing file and unparsable text both log a warning and return a default-constructed config,
// so callers get a usable value without checking for failure. Just the parsed settings go through
// the clamping.
DroneMiningConfig LoadDroneMiningConfig(const std::string& assets_dir) {
  const std::string path = assets_dir + "/drones/drone_mining.json";
  const auto text = ReadTextFile(path);
  if (!text) {
    log::Warn("DroneMiningConfig", "No drone-mining settings at " + path + "; the built-in ones apply.");
    return {};
  }
  if (auto c = FromJsonText<DroneMiningConfig>(*text)) {
    NormaliseDroneMiningConfig(*c);
    return *c;
  }
  log::Warn("DroneMiningConfig", "The drone-mining settings at " + path + " cannot be read; the built-in ones apply.");
  return {};
}

}  // namespace orv::drones
