/*
 * Reads one equip slot into a SkillSlotState for display and fires that slot's skill on request.
 * Both paths start from the kind equipped in PlayerData and look the skill up on the ship by that
 * kind. Slot returns early at each missing piece, so the fields it hasn't reached keep their
 * defaults.
 */
#include "game/skills/skill_bar_model.h"

#include <algorithm>

#include "game/mining/player_ship.h"
#include "game/skills/skill.h"
#include "game/skills/active_skills.h"
#include "game/skills/skill_look.h"
#include "game/state/economy.h"
#include "game/state/player_data.h"

namespace orv::skills {

std::string SkillSlotState::CostText() const { return cost == kNoCost ? "\xE2\x80\x94" : std::to_string(cost); }

SkillSlotState SkillBarModel::Slot(std::int32_t slot, const run::PlayerShip* ship, const EnergyEconomy* energy) {
  SkillSlotState s;
  s.kind = PlayerData::GetEquippedSkillAt(slot);
  if (!s.kind) return s;
  s.rarity = PlayerData::GetSkillState(*s.kind).Rarity;
  // The kind and rarity are already set here, so a slot without a ship or a matching skill still
  // has both, with kNoCost as its cost.
  const Skill* skill = ship ? dynamic_cast<const Skill*>(ship->FindSkill(*s.kind)) : nullptr;
  s.skill = skill;
  if (!skill) return s;
  s.interactable = skill->CanActivate(energy);
  s.cost = ActiveSkills::ApplyCostReduction(skill, skill->EnergyCost);
  if (skill->IsActive()) {
    s.tint = RarityLook::ActiveOverlay();
    s.fill = skill->ActiveFraction01();
  } else if (skill->CooldownFraction01() > 0) {
    s.tint = RarityLook::CooldownOverlay();
    s.fill = skill->CooldownFraction01();
  }
  // Compares the reduced cost: 40 energy against a cost of 50 gives true. Without an energy source
  // it stays false.
  s.unaffordable = energy && s.cost > 0 && energy->Energy() < s.cost;
  // Tests the unreduced EnergyCost, so a skill reduced to zero can still glow.
  if (skill->EnergyCost > 0 && !dynamic_cast<const ISystemicOverride*>(skill)) {
    for (const Skill* a : ActiveSkills::All())
      if (dynamic_cast<const ISystemicOverride*>(a)) s.override_glow = true;
  }
  return s;
}

float SkillBarModel::EnergyFill(std::int64_t energy, std::int64_t max_energy) {
  const std::int64_t m = std::max<std::int64_t>(1, max_energy);
  return std::clamp(static_cast<float>(static_cast<double>(energy) / static_cast<double>(m)), 0.0f, 1.0f);
}

std::string SkillBarModel::EnergyText(std::int64_t energy, std::int64_t max_energy) {
  return std::to_string(energy) + "/" + std::to_string(std::max<std::int64_t>(1, max_energy));
}

bool SkillBarModel::Fire(std::int32_t slot, run::PlayerShip* ship) {
  const auto kind = PlayerData::GetEquippedSkillAt(slot);
  if (!kind || !ship) return false;
  return ship->TryActivateSkill(*kind);
}

}  // namespace orv::skills
