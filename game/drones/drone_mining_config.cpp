#include "game/drones/drone_mining_config.h"

#include <algorithm>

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

const OmniumOreRate* DroneMiningConfig::GetOmniumRate(SpaceOreType ore) const {
  for (const OmniumOreRate& r : OmniumRates)
    if (r.Ore == ore) return &r;
  return nullptr;
}

std::int32_t DroneMiningConfig::GetOmniumCoverCost(SpaceOreType ore) const {
  const OmniumOreRate* r = GetOmniumRate(ore);
  return r ? std::max(r->CoverCost, 0) : 0;
}

std::int32_t DroneMiningConfig::GetMilestoneOmnium(std::int32_t level) const {
  for (const MineLevelMilestone& m : Milestones)
    if (m.FromLevel <= level && (m.ToLevel < 1 || level <= m.ToLevel)) return std::max(m.Omnium, 0);
  return 0;
}

DroneMiningConfig LoadDroneMiningConfig(const std::string& assets_dir) {
  const std::string path = assets_dir + "/drones/drone_mining.json";
  const auto text = ReadTextFile(path);
  if (!text) {
    log::Warn("DroneMiningConfig", "No drone-mining settings at " + path + "; the built-in ones apply.");
    return {};
  }
  if (auto c = FromJsonText<DroneMiningConfig>(*text)) return *c;
  log::Warn("DroneMiningConfig", "The drone-mining settings at " + path + " cannot be read; the built-in ones apply.");
  return {};
}

}  // namespace orv::drones
