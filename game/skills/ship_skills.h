#pragma once
// The skills of the run: the shipped content (assets/skills/skills.json), the build of the ship's
// skills from the equipped set, the rebuild when the set or a rarity changes, and the install of
// the run's hooks.
#include <cstdint>
#include <memory>
#include <string>

#include "game/skills/skill_loadout_config.h"
#include "game/skills/skill_look.h"

namespace orv::run {
class PlayerShip;
}

namespace orv::skills {

// The skill roll's price as the skills content ships it; 0 or less keeps the economy's.
struct SkillRollConfig {
  std::int32_t GemCost = 0;
};
ORV_RECORD(SkillRollConfig, GemCost)

struct SkillsContent {
  SkillRollConfig Roll;
  std::shared_ptr<const SkillLoadoutConfig> Loadout;
  std::shared_ptr<const SkillRarityConfig> Rarity;
  std::shared_ptr<const SkillCatalog> Catalog;
  std::shared_ptr<const SkillFxConfig> Fx;

  // Reads the content file; a file that is missing or unreadable logs and gives the built-in
  // values (a parsed section that fails its type check is dropped alone).
  static SkillsContent Load(const std::string& path);
  static SkillsContent FromJson(const Json& j);
  // The one copy read from <assets>/skills/skills.json.
  static const SkillsContent& Shipped(const std::string& assets_dir);
  // Makes this content the one every reader sees, the roll's price included.
  void MakeCurrent() const;
  // Puts the authored roll price over the economy's (the run sets the economy's at every build).
  void ApplyRollPrice() const;
};

class ShipSkills {
 public:
  // Builds the ship's skills for the equipped set in equip order, each at its rarity. A skill
  // already built for the same kind and level is kept as it is; a kind whose level changed is
  // rebuilt with its timers carried over; a kind no longer equipped is cancelled and dropped.
  // Kinds the configuration leaves out are skipped.
  static void Build(run::PlayerShip& ship);
  // Puts the run's skill hooks in place and the registry behind the buffs. Held for the process.
  static void Install(const std::string& assets_dir);
};

}  // namespace orv::skills
