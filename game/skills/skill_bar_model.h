#pragma once
// What the HUD's skill bar shows, as plain values: each equip slot bound by the kind it shows
// (the ship's skill of that kind, never the one at the same list index), its cost after the
// active reductions, its fill and tint, whether it can be fired or paid, and the override's halo;
// the energy readout. The bar's view draws these and fires through the ship.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/base/math_types.h"
#include "game/state/records.h"

namespace orv {
class EnergyEconomy;
}
namespace orv::run {
class PlayerShip;
}

namespace orv::skills {

class Skill;

struct SkillSlotState {
  static constexpr std::int64_t kNoCost = std::numeric_limits<std::int64_t>::min();
  std::optional<SkillKind> kind;  // none: an empty slot
  Rarity rarity = Rarity::Common;
  const Skill* skill = nullptr;   // none without a run (the slot still shows its kind)
  std::int64_t cost = kNoCost;
  bool interactable = true;
  float fill = 0;
  Color tint{0, 0, 0, 0};
  bool unaffordable = false;
  bool override_glow = false;

  // "—" without a runtime skill.
  std::string CostText() const;
};

struct SkillBarModel {
  // The sector from which the bar may show (with onboarding's reveal).
  std::int32_t UnlockSector = 1;

  bool Unlocked(std::int32_t sector, bool skills_revealed) const { return sector >= UnlockSector && skills_revealed; }
  static SkillSlotState Slot(std::int32_t slot, const run::PlayerShip* ship, const EnergyEconomy* energy);
  // The energy bar: the share held of the cap, the cap read as at least 1.
  static float EnergyFill(std::int64_t energy, std::int64_t max_energy);
  static std::string EnergyText(std::int64_t energy, std::int64_t max_energy);
  // Fires the slot's skill by its kind; false for an empty slot, no ship or a refusal.
  static bool Fire(std::int32_t slot, run::PlayerShip* ship);
};

}  // namespace orv::skills
