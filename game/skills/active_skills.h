#pragma once
// The registry of the skills active right now: their combined multipliers (what the rest of the
// game reads as SkillBuffs), the override kind's cross-skill rules, the broken blocks of the bound
// grid passed on to them, and the events the HUD and the auras draw. One per process; the run
// binds it to each planet's grid.
#include <cstdint>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "game/seams/block_kind.h"
#include "game/seams/loadout_hooks.h"
#include "game/state/records.h"

namespace orv::run {
class MiningGrid;
}

namespace orv::skills {

class Skill;

class ActiveSkills {
 public:
  // A change of the set of active skills raises SkillBuffs::Changed.
  static inline Signal<Vec2, float> RevenueProc;            // world position, multiplier
  static inline Signal<Vec2, float> SpecialConvertCast;     // target world position, travel seconds
  static inline Signal<Vec2, BlockKind> SpecialBlockConverted;

  static void OnActivated(Skill* skill);
  static void OnExpired(Skill* skill);
  static void RaiseChanged();
  static const std::vector<Skill*>& All() { return active_; }

  static std::int64_t ApplyCostReduction(const Skill* activating, std::int64_t raw_cost);
  static void ApplyOverrideActivation(Skill* activating);
  static float ActivationDurationBonus(const Skill* activating);

  static float DamageMultiplier();
  static float MoveSpeedMultiplier();
  static float CreditMultiplier();
  static float SpecialBlockEffectMultiplier();

  static void BindGrid(run::MiningGrid* grid);
  static void UnbindGrid();
  static void GridCellDestroyed(int x, int y, double hp_awarded, BlockKind kind);

  // Cancels every active skill (no cooldown), raising Changed once.
  static void ClearActive();
  // ClearActive, UnbindGrid and every revenue-proc listener dropped.
  static void Reset();

  // Puts the registry behind SkillBuffs, which the weapons, ship, economy and router read.
  // Held for the process; a second call does nothing.
  static void Install();

 private:
  static inline std::vector<Skill*> active_;
  static inline run::MiningGrid* grid_ = nullptr;
  static inline Connection grid_link_;
  static inline bool suppress_changed_ = false;
};

}  // namespace orv::skills
