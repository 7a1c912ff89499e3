#pragma once
// The texts the supernova screens share: dark-matter amounts with their glyph, multipliers, and the
// effect and ladder lines of the upgrade rows. Plain functions over the supernova rules, so the
// screens' wording tests headless.
#include <cstdint>
#include <string>

#include "game/state/records.h"

namespace orv {

struct SupernovaUi {
  // "<sprite=N>" and the amount as a plain integer.
  static std::string Amount(std::int64_t amount);
  // "×" and the value with up to two decimals (×1, ×1.5, ×48).
  static std::string Multiplier(double value);
  // "x" and the value with one decimal (x2.0).
  static std::string MultiplierText1(double value);
  // The effect value of general upgrade `index` at `level`, as its row shows it.
  static std::string EffectValue(std::int32_t index, std::int32_t level);
  // The row's effect line: the current value and the next one, or the maxed text.
  static std::string EffectLine(std::int32_t index);
  // Ladder row `index` of a weapon: the parameter's name key, the pattern line and the damage line.
  static std::string LadderNameKey(AttackKind kind, std::int32_t index);
  static std::string PatternLine(AttackKind kind, std::int32_t index);
  static std::string DamageLine(std::int32_t index);
  // The weapon's base value of a parameter, read from its configuration (0 without one).
  static inline std::int32_t (*BaseParamValue)(AttackKind kind, std::int32_t param) = nullptr;
  // The prestige layer's weapon slots before any supernova bonus.
  static inline std::int32_t (*PrestigeMaxWeaponSlots)() = nullptr;
};

}  // namespace orv
