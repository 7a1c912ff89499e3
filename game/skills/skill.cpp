/*
 * Runs the life of one skill: TryActivate pays and starts it, Tick counts the active time and then
 * the cooldown, and CancelActive ends it early without a cooldown. Timed skills register with
 * ActiveSkills while they run, which is how their contributions reach the game and each other.
 * RestoreState re-enters the active state from saved timers without paying again.
 */
#include "game/skills/skill.h"

#include <algorithm>
#include <cmath>

#include "game/skills/active_skills.h"
#include "game/state/economy.h"

namespace orv::skills {
namespace {

// Saved times come from the store or a cloud save: not a number and negatives read as 0.
float SavedTime(float t) { return std::isfinite(t) && t > 0 ? t : 0.0f; }

}  // namespace

// Only the registry entry goes here; the kind's own OnExpired is not run.
Skill::~Skill() { ActiveSkills::OnExpired(this); }

float Skill::ActiveFraction01() const {
  if (!IsActive() || !(fill_window_ > 0)) return 0;
  return std::clamp(active_remaining_ / fill_window_, 0.0f, 1.0f);
}

float Skill::CooldownFraction01() const {
  if (!IsOnCooldown() || !(CooldownSeconds > 0)) return 0;
  return std::clamp(cooldown_remaining_ / CooldownSeconds, 0.0f, 1.0f);
}

void Skill::SetLevel(std::int32_t level) {
  level_ = std::max<std::int32_t>(0, level);
  OnLevelChanged();
}

bool Skill::CanActivate(const EnergyEconomy* energy) const {
  if (IsOnCooldown() || IsActive()) return false;
  const std::int64_t cost = ActiveSkills::ApplyCostReduction(this, EnergyCost);
  if (cost < 1) return true;
  return energy && energy->Energy() >= cost;
}

bool Skill::TryActivate(run::PlayerShip* ship, const run::PlanetFrame* planet, EnergyEconomy* energy) {
  if (!ship || !planet || IsOnCooldown() || IsActive()) return false;
  const std::int64_t cost = ActiveSkills::ApplyCostReduction(this, EnergyCost);
  // Spending comes last among the checks, so a refused activation costs nothing; a free one needs
  // no economy.
  if (cost >= 1 && !(energy && energy->TrySpend(cost))) return false;
  ship_ = ship;
  planet_ = planet;
  energy_ = energy;
  ActiveSkills::ApplyOverrideActivation(this);
  if (ActiveDurationSeconds > 0) {
    // Overrides already running lengthen this activation: 8 s with a 3 s extension starts at 11 s,
    // and the fill window matches so the bar starts full.
    const float bonus = ActiveSkills::ActivationDurationBonus(this);
    active_remaining_ = ActiveDurationSeconds + bonus;
    fill_window_ = active_remaining_;
    ActiveSkills::OnActivated(this);
    OnActivated();
  } else {
    // Without a duration the skill acts once, never enters the registry and goes straight to
    // cooldown.
    OnActivated();
    StartCooldown();
  }
  return true;
}

void Skill::Tick(float dt) {
  if (!std::isfinite(dt) || dt < 0) return;
  if (IsActive()) {
    // The kind gets the whole dt even on the frame in which its time runs out.
    OnTickActive(dt);
    active_remaining_ -= dt;
    if (active_remaining_ <= 0) {
      active_remaining_ = 0;
      ActiveSkills::OnExpired(this);
      OnExpired();
      StartCooldown();  // counts from the next frame
    }
  } else if (IsOnCooldown()) {
    cooldown_remaining_ = std::max(0.0f, cooldown_remaining_ - dt);
  }
}

void Skill::CancelActive() {
  if (!IsActive()) return;
  active_remaining_ = 0;
  ActiveSkills::OnExpired(this);
  OnExpired();
}

void Skill::ExtendActive(float seconds) {
  if (!(seconds > 0) || !IsActive()) return;
  active_remaining_ += seconds;
  // The window grows only when the time left exceeds it: 4 s left of 10 plus 3 gives 7 of 10,
  // while plus 8 gives 12 of 12.
  fill_window_ = std::max(fill_window_, active_remaining_);
}

void Skill::RestoreState(float cooldown, float active, float fill_window, std::int32_t progress,
                         run::PlayerShip* ship, const run::PlanetFrame* planet, EnergyEconomy* energy) {
  cooldown_remaining_ = std::min(SavedTime(cooldown), std::max(0.0f, CooldownSeconds));
  // Extensions may carry an activation past its duration; a save may not carry it much further.
  const float longest = std::max(2 * ActiveDurationSeconds, ActiveDurationSeconds + 60);
  // The limit is the larger of twice the duration and the duration plus 60 s: 70 s for a 10 s
  // skill, 180 s for a 90 s one.
  const float a = std::min(SavedTime(active), longest);
  if (a <= 0 || ActiveDurationSeconds <= 0 || !ship || !planet) return;
  ship_ = ship;
  planet_ = planet;
  energy_ = energy;
  active_remaining_ = a;
  fill_window_ = std::max(a, std::min(SavedTime(fill_window), longest));
  ActiveSkills::OnActivated(this);
  OnActivated();
  // Progress comes after OnActivated, so a kind that resets its counters there does not wipe the
  // restored value.
  OnActivationProgressRestored(progress);
}

}  // namespace orv::skills
