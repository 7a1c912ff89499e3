#pragma once
// The runtime skill every kind derives from: its timers, its activation, ticking, expiry,
// cancellation and restoration from the run save, and the operations a kind plugs into.
#include <cstdint>
#include <string>

#include "game/seams/block_kind.h"
#include "game/seams/loadout_hooks.h"
#include "game/state/records.h"

namespace orv::skills {

// A skill that cuts the others' cost and lengthens their active time (only the override kind).
class ISystemicOverride {
 public:
  virtual ~ISystemicOverride() = default;
  virtual float DurationExtensionSeconds() const = 0;
};

class Skill : public ShipSkill {
 public:
  Skill() = default;
  Skill(const Skill&) = delete;
  Skill& operator=(const Skill&) = delete;
  // A skill that goes while active leaves the registry with it.
  ~Skill() override;
  std::string Name = "Skill";
  SkillKind KindValue = SkillKind::BaseDamage;
  std::int64_t EnergyCost = 0;
  float CooldownSeconds = 0;
  float ActiveDurationSeconds = 0;

  SkillKind Kind() const override { return KindValue; }
  std::int32_t Level() const { return level_; }
  float CooldownRemaining() const override { return cooldown_remaining_; }
  float ActiveTimeRemaining() const override { return active_remaining_; }
  float ActiveFillWindow() const override { return fill_window_; }
  std::int32_t ActivationProgress() const override { return 0; }
  float ActiveFraction01() const;
  float CooldownFraction01() const;

  // Negative levels read as 0.
  void SetLevel(std::int32_t level);
  // Not cooling, not active, and the reduced cost is free or the economy holds it.
  bool CanActivate(const EnergyEconomy* energy) const;
  bool TryActivate(run::PlayerShip* ship, const run::PlanetFrame* planet, EnergyEconomy* energy) override;
  void Tick(float dt) override;
  void CancelActive() override;
  void ExtendActive(float seconds);
  void RestoreState(float cooldown, float active, float fill_window, std::int32_t progress, run::PlayerShip* ship,
                    const run::PlanetFrame* planet, EnergyEconomy* energy) override;

  // What a kind plugs in.
  virtual void OnLevelChanged() {}
  virtual void OnActivated() {}
  virtual void OnTickActive(float dt) {}
  virtual void OnExpired() {}
  virtual void OnCellDestroyed(int x, int y, double hp_awarded, BlockKind kind) {}
  virtual void OnActivationProgressRestored(std::int32_t progress) {}
  virtual float DamageMultiplierContribution() const { return 1; }
  virtual float MoveSpeedMultiplierContribution() const { return 1; }
  virtual float CreditMultiplierContribution() const { return 1; }
  virtual float SpecialBlockEffectMultiplierContribution() const { return 1; }
  virtual float CostReductionPercentContribution() const { return 0; }

 protected:
  run::PlayerShip* ship_ = nullptr;
  const run::PlanetFrame* planet_ = nullptr;
  EnergyEconomy* energy_ = nullptr;

 private:
  friend class ActiveSkills;
  void StartCooldown() { cooldown_remaining_ = CooldownSeconds > 0 ? CooldownSeconds : 0.0f; }
  std::int32_t level_ = 0;
  float cooldown_remaining_ = 0;
  float active_remaining_ = 0;
  float fill_window_ = 0;
};

}  // namespace orv::skills
