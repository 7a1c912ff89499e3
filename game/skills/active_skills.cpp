/*
 * Keeps the list of running skills and folds over it to answer how they multiply damage, speed,
 * credits and special-block effects, and how they alter each other's cost and duration. A Skill
 * enters the list on a timed activation and leaves it on expiry, cancellation or destruction, and
 * a real change signals SkillBuffs::Changed. The list holds bare pointers it does not own, so the
 * removal made by the Skill destructor is what keeps it valid.
 */
#include "game/skills/active_skills.h"

#include <algorithm>
#include <cmath>

#include "game/mining/mining_grid.h"
#include "game/seams/loadout_hooks.h"
#include "game/skills/skill.h"
#include "game/skills/skill_kinds.h"
#include "game/state/records.h"

namespace orv::skills {

void ActiveSkills::OnActivated(Skill* skill) {
  if (!skill || std::find(active_.begin(), active_.end(), skill) != active_.end()) return;
  active_.push_back(skill);
  RaiseChanged();
}

// Does nothing for a skill that is not listed, so the destructor can call it after a normal expiry
// without a second signal.
void ActiveSkills::OnExpired(Skill* skill) {
  auto it = std::find(active_.begin(), active_.end(), skill);
  if (it == active_.end()) return;
  active_.erase(it);
  RaiseChanged();
}

void ActiveSkills::RaiseChanged() {
  if (!suppress_changed_) SkillBuffs::Changed.Emit();
}

// The percentages of the other running skills add up rather than compound: a cost of 50 under 10 %
// and 15 % is 37.5, rounded to 38.
std::int64_t ActiveSkills::ApplyCostReduction(const Skill* activating, std::int64_t raw_cost) {
  if (raw_cost <= 0) return raw_cost;
  float sum = 0;
  for (const Skill* s : active_)
    if (s != activating) sum += s->CostReductionPercentContribution();
  if (!(sum > 0)) return raw_cost;
  if (sum >= 100) return 0;
  const double reduced = std::nearbyint(static_cast<double>(raw_cost) * (1.0 - static_cast<double>(sum) / 100.0));
  return std::max<std::int64_t>(0, static_cast<std::int64_t>(reduced));
}

void ActiveSkills::ApplyOverrideActivation(Skill* activating) {
  const auto* o = dynamic_cast<const ISystemicOverride*>(activating);
  if (!o) return;
  const float ext = o->DurationExtensionSeconds();
  if (!(ext > 0)) return;
  // TryActivate calls this before the new skill is listed, so only activations already under way
  // are lengthened; later ones get theirs from ActivationDurationBonus.
  for (Skill* s : active_)
    if (s != activating) s->ExtendActive(ext);
}

float ActiveSkills::ActivationDurationBonus(const Skill* activating) {
  float bonus = 0;
  for (const Skill* s : active_) {
    if (s == activating) continue;
    if (const auto* o = dynamic_cast<const ISystemicOverride*>(s)) bonus += o->DurationExtensionSeconds();
  }
  return bonus;
}

float ActiveSkills::DamageMultiplier() {
  float m = 1;
  for (const Skill* s : active_) m *= s->DamageMultiplierContribution();
  return m;
}

float ActiveSkills::MoveSpeedMultiplier() {
  float m = 1;
  for (const Skill* s : active_) m *= s->MoveSpeedMultiplierContribution();
  return m;
}

float ActiveSkills::CreditMultiplier() {
  float m = 1;
  for (const Skill* s : active_) m *= s->CreditMultiplierContribution();
  return m;
}

float ActiveSkills::SpecialBlockEffectMultiplier() {
  float m = 1;
  for (const Skill* s : active_) m *= s->SpecialBlockEffectMultiplierContribution();
  return m;
}

void ActiveSkills::BindGrid(run::MiningGrid* grid) {
  // Dropping the old link first keeps one grid connected at a time; a null grid therefore just
  // unbinds.
  UnbindGrid();
  if (!grid) return;
  grid_ = grid;
  grid_link_ = grid->CellDestroyed.Connect(
      [](int x, int y, double hp, BlockKind kind) { GridCellDestroyed(x, y, hp, kind); });
}

void ActiveSkills::UnbindGrid() {
  grid_link_.Disconnect();
  grid_link_ = {};
  grid_ = nullptr;
}

void ActiveSkills::GridCellDestroyed(int x, int y, double hp_awarded, BlockKind kind) {
  // A callback may change the list, so the loop uses indices: n keeps skills added by this cell
  // from hearing of it, and the size check covers removals.
  const std::size_t n = active_.size();
  for (std::size_t i = 0; i < n && i < active_.size(); ++i) active_[i]->OnCellDestroyed(x, y, hp_awarded, kind);
}

void ActiveSkills::ClearActive() {
  if (active_.empty()) return;
  suppress_changed_ = true;
  // Lifts the suppression even if a cancellation throws.
  struct Lift {
    ~Lift() { suppress_changed_ = false; }
  } lift;
  // CancelActive erases from active_ through OnExpired, so the loop needs a copy.
  const std::vector<Skill*> snapshot = active_;
  for (Skill* s : snapshot) s->CancelActive();
  active_.clear();
  suppress_changed_ = false;
  SkillBuffs::Changed.Emit();
}

void ActiveSkills::Reset() {
  ClearActive();
  UnbindGrid();
  RevenueProc.Clear();
}

void ActiveSkills::Install() {
  static HookHandles held;
  if (held.size() > 0) return;
  using H = SkillBuffs;
  held += H::CreditMultiplierHandler.Install([] { return CreditMultiplier(); });
  held += H::DamageMultiplierHandler.Install([] { return DamageMultiplier(); });
  held += H::MoveSpeedMultiplierHandler.Install([] { return MoveSpeedMultiplier(); });
  held += H::SpecialBlockEffectMultiplierHandler.Install([] { return SpecialBlockEffectMultiplier(); });
  // The instance is looked up at each call; with none active the answer is neutral, a factor of 1
  // or a bonus of zero.
  held += ::orv::RevenueProcSkill::ConsumePendingHandler.Install([] {
    RevenueProcSkill* s = RevenueProcSkill::ActiveInstance;
    return s ? s->ConsumePendingProcMultiplier() : 1.0f;
  });
  held += ::orv::CapitalYieldSkill::ComputeBonusHandler.Install([](const BigDouble& base) {
    CapitalYieldSkill* s = CapitalYieldSkill::ActiveInstance;
    return s ? s->ComputeBonus(base) : BigDouble::Zero();
  });
}

}  // namespace orv::skills
