/*
 * Turns supernova amounts, multipliers and upgrade rows into the strings the screens display.
 * EffectLine builds on EffectValue, which picks between a slot count and a multiplier, and
 * PatternLine takes its label from LadderNameKey. Levels, rungs and tuning are read from
 * SupernovaSystem at each call and nothing is cached, so a caller has to ask again after a
 * purchase. The two function pointers supply values from other layers, and each counts as 0 while
 * unset.
 */
#include "game/supernova/supernova_ui.h"

#include <cmath>

#include "engine/platform/format.h"
#include "game/localization/localization.h"
#include "game/progression/prestige_config.h"
#include "game/seams/progression_hooks.h"
#include "game/state/notation.h"
#include "game/supernova/supernova_system.h"
#include "game/weapons/weapon_texts.h"

namespace orv {

namespace {
// Halves go to the even neighbour: 2.5 prints as 2 and 3.5 as 4.
std::string Whole(double v) { return std::to_string(RoundHalfEvenToInt64(v)); }
}  // namespace

std::string SupernovaUi::Amount(std::int64_t amount) {
  return "<sprite=" + std::to_string(SupernovaSystem::Cfg().DarkMatterSpriteIndex) + ">" + GameUtilities::FormatCount(amount);
}

std::string SupernovaUi::Multiplier(double value) { return "\u00d7" + fmt::Format(value, "0.##"); }

std::string SupernovaUi::MultiplierText1(double value) { return "x" + fmt::Format(value, "0.0"); }

std::string SupernovaUi::EffectValue(std::int32_t index, std::int32_t level) {
  const auto* def = SupernovaSystem::GeneralUpgradeDef(index);
  if (!def) return "";
  if (def->Effect == SupernovaEffectId::WeaponSlots) {
    // Slots add to the prestige layer's count instead of multiplying it: a base of 4 and an effect
    // of 2 show as 6. Level 0 adds nothing.
    const double extra = level > 0 ? def->EffectAt(level) : 0.0;
    const std::int32_t base = PrestigeMaxWeaponSlots ? PrestigeMaxWeaponSlots() : 0;
    return Whole(extra + base);
  }
  return Multiplier(level > 0 ? def->EffectAt(level) : 1.0);
}

std::string SupernovaUi::EffectLine(std::int32_t index) {
  const std::int32_t level = SupernovaSystem::GeneralUpgradeLevel(index);
  const std::string now = EffectValue(index, level);
  // Returning here keeps a maxed upgrade from asking for the effect of a level past its last.
  if (SupernovaSystem::IsGeneralUpgradeMaxed(index)) return Loc::Get("UI.Prestige.EffectMaxed", now);
  return now + " \u2192 " + EffectValue(index, level + 1);
}

std::string SupernovaUi::LadderNameKey(AttackKind kind, std::int32_t index) {
  const auto step = SupernovaSystem::WeaponPatternStep(kind, index);
  const std::string_view key = weapons::ParamNameKey(static_cast<WeaponParamId>(step ? step->Param : 0));
  return std::string(key.empty() ? weapons::ParamNameKey(WeaponParamId::Damage) : key);
}

std::string SupernovaUi::PatternLine(AttackKind kind, std::int32_t index) {
  const auto step = SupernovaSystem::WeaponPatternStep(kind, index);
  if (!step) return "";
  double before = BaseParamValue ? BaseParamValue(kind, step->Param) : 0;
  // The "before" value is the nearest lower rung of the same parameter, not simply the previous
  // rung. If rung 0 sets a parameter to 3, rung 1 changes another and rung 2 sets the first to 5,
  // rung 2 reads 3 → 5. With no such rung the weapon's base value stands.
  for (std::int32_t i = index - 1; i >= 0; --i) {
    const auto earlier = SupernovaSystem::WeaponPatternStep(kind, i);
    if (earlier && earlier->Param == step->Param) {
      before = earlier->Value;
      break;
    }
  }
  return Loc::Get(LadderNameKey(kind, index)) + " " + Whole(before) + " \u2192 " + Whole(step->Value);
}

std::string SupernovaUi::DamageLine(std::int32_t index) {
  const auto& c = SupernovaSystem::Cfg();
  return Loc::Get("Content.WeaponUpgrade.Damage.Name") + " x" + fmt::Format(c.WeaponUpgradeDamageAt(index), "0.##") +
         " \u2192 x" + fmt::Format(c.WeaponUpgradeDamageAt(index + 1), "0.##");
}

}  // namespace orv
