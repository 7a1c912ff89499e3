/*
 * Declares the skills as layers: LevelledSkill turns a level into cost and duration,
 * MultiplierSkill adds one levelled factor, and the remaining kinds keep their own state. Tuning
 * values are public members with defaults, to be overwritten before the level is set, because the
 * derived values are worked out from them at that moment. Activation hooks start and clear per-run
 * state, and the contribution methods expose the result. Two kinds also publish their running
 * object through a static ActiveInstance.
 */
#pragma once
// The nine skill kinds. Each copies its configuration record's fields and recomputes its values
// from its level; the rest of the game reads them only through SkillBuffs, except the reward
// router's two per-block questions of the revenue-proc and capital-yield kinds.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/platform/bignum.h"
#include "game/skills/skill.h"

namespace orv::skills {

// The base, per-level and cooldown fields every record and kind carries.
struct SkillLevelFields {
  // The kinds and the loadout builder fill this struct by position, so changing the order of its
  // members would silently swap values.
  std::int64_t CostBase = 0;
  std::int64_t CostPerLevel = 0;
  float DurationBase = 0;
  float DurationPerLevel = 0;
  float CooldownSeconds = 0;
};

class LevelledSkill : public Skill {
 public:
  // Changing these has no effect on cost or duration until OnLevelChanged runs.
  SkillLevelFields Fields;
  void OnLevelChanged() override;

 protected:
  // Called last in OnLevelChanged, with the level already converted to float. A kind without
  // levelled effects can leave it empty.
  virtual void OnEffectLevel(float level) {}
};

// One multiplier that counts while active (kinds 0, 2, 5 and 8).
class MultiplierSkill : public LevelledSkill {
 public:
  float MultiplierBase = 1.5f;
  float MultiplierPerLevel = 0.2f;
  float Multiplier = 1;

 protected:
  // With the defaults, level 3 gives 1.5 + 0.2 * 3 = 2.1.
  void OnEffectLevel(float level) override { Multiplier = MultiplierBase + MultiplierPerLevel * level; }
  // Returns the neutral factor 1 while inactive, so a contribution can be multiplied in without
  // asking whether the skill runs.
  float Own() const { return IsActive() ? Multiplier : 1.0f; }
};

class BaseDamageSkill final : public MultiplierSkill {
 public:
  BaseDamageSkill();
  float DamageMultiplierContribution() const override { return Own(); }
};

class MoveSpeedSkill final : public MultiplierSkill {
 public:
  MoveSpeedSkill();
  float MoveSpeedMultiplierContribution() const override { return Own(); }
};

class IncomeMultiplierSkill final : public MultiplierSkill {
 public:
  IncomeMultiplierSkill();
  float CreditMultiplierContribution() const override { return Own(); }
};

class SpecialBlockAmpSkill final : public MultiplierSkill {
 public:
  SpecialBlockAmpSkill();
  // Gives the levelled factor even while the skill is inactive, unlike the contribution below.
  float EffectMultiplier() const { return Multiplier; }
  float SpecialBlockEffectMultiplierContribution() const override { return Own(); }
};

class StackingDamageSkill final : public LevelledSkill {
 public:
  StackingDamageSkill();
  float StackBasePercent = 0.5f;
  float StackPerLevelPercent = 0.1f;
  float CapBasePercent = 100;
  float CapPerLevelPercent = 25;
  // Blocks needed for one step of the bonus; below 1 the skill counts nothing and gives no bonus.
  std::int32_t BlockThreshold = 100;
  float StackPercentPerChunk = 0;
  float MaxCapPercent = 0;
  std::int32_t BlocksMinedThisActivation = 0;
  float CurrentBonusPercent = 0;

  void OnActivated() override;
  void OnExpired() override;
  void OnCellDestroyed(int x, int y, double hp_awarded, BlockKind kind) override;
  std::int32_t ActivationProgress() const override { return BlocksMinedThisActivation; }
  void OnActivationProgressRestored(std::int32_t progress) override;
  // Percent becomes a factor here: a bonus of 25 gives 1.25.
  float DamageMultiplierContribution() const override { return IsActive() ? 1 + CurrentBonusPercent / 100 : 1.0f; }

 protected:
  void OnEffectLevel(float level) override;

 private:
  void Recompute();
};

class RevenueProcSkill final : public LevelledSkill {
 public:
  RevenueProcSkill();
  ~RevenueProcSkill() override;
  float ChanceBasePercent = 5;
  float ChancePerLevelPercent = 1;
  float StaticMultiplier = 10;
  float ChancePercent = 0;
  // The skill activated last, or null. It is not owned; expiry and destruction clear it, each only
  // if it still points to that object.
  static inline RevenueProcSkill* ActiveInstance = nullptr;

  void OnActivated() override;
  void OnExpired() override;
  void OnCellDestroyed(int x, int y, double hp_awarded, BlockKind kind) override;
  float ConsumePendingProcMultiplier();

 protected:
  void OnEffectLevel(float level) override { ChancePercent = ChanceBasePercent + ChancePerLevelPercent * level; }

 private:
  float pending_ = 1;
  // Tells a stored miss from no roll at all. Both read as 1, but only a stored roll is consumed.
  bool pending_for_cell_ = false;
};

class SystemicOverrideSkill final : public LevelledSkill, public ISystemicOverride {
 public:
  SystemicOverrideSkill();
  float ReductionBasePercent = 15;
  float ReductionPerLevelPercent = 2;
  float ExtensionBaseSeconds = 10;
  float ExtensionPerLevelSeconds = 2;
  float CostReductionPercent = 0;
  float Extension = 0;

  // Neither getter here checks IsActive, so a caller that wants only a running override must make
  // sure of that itself.
  float CostReductionPercentContribution() const override { return CostReductionPercent; }
  float DurationExtensionSeconds() const override { return Extension; }

 protected:
  void OnEffectLevel(float level) override;
};

class CapitalYieldSkill final : public LevelledSkill {
 public:
  CapitalYieldSkill();
  ~CapitalYieldSkill() override;
  float CapMultBase = 0.5f;
  float CapMultPerLevel = 0.625f;
  // The bank, in multiples of the block's base value, at which the bonus reaches half its ceiling.
  float HalfCeilingBankFactor = 1000;
  float CapMultiplier = 0;
  static inline CapitalYieldSkill* ActiveInstance = nullptr;

  void OnActivated() override { ActiveInstance = this; }
  void OnExpired() override {
    if (ActiveInstance == this) ActiveInstance = nullptr;
  }
  // The extra credits of a block worth `base`, growing with the wallet toward base x CapMultiplier.
  BigDouble ComputeBonus(const BigDouble& base) const;
  BigDouble ComputeBonus(const BigDouble& base, const BigDouble& bank) const;

 protected:
  // The default ceiling at level 4 is 0.5 + 0.625 * 4 = 3 times the block's value.
  void OnEffectLevel(float level) override { CapMultiplier = CapMultBase + CapMultPerLevel * level; }
};

class SpecialBlockGenSkill final : public LevelledSkill {
 public:
  struct PendingConvert {
    int X = 0;
    int Y = 0;
    // Seconds left until the cast lands, counted down by OnTickActive.
    float DueIn = 0;
  };
  // Convert draws an index from 0 to 2 with a literal 3, so a change in the size of this array has
  // to be matched there.
  static constexpr std::array<BlockKind, 3> ConvertibleKinds{BlockKind::Explosive, BlockKind::Energy, BlockKind::Gold};

  SpecialBlockGenSkill();
  std::int32_t CountBase = 3;
  std::int32_t CountPerLevel = 1;
  float TickRate = 1;
  std::int32_t SpawnRadius = 8;
  float ConvertChancePercent = 20;
  // Conversions allowed in one activation, CountBase plus CountPerLevel for each level: 3 + 2 = 5
  // at level 2 with the defaults.
  std::int32_t MaxConverted = 0;
  std::int32_t ConvertedThisActivation = 0;

  void OnActivated() override;
  void OnTickActive(float dt) override;
  // Casts still in flight are dropped and never convert their cell.
  void OnExpired() override { pending_.clear(); }
  // Counts landed conversions only; pending casts are not part of the saved progress.
  std::int32_t ActivationProgress() const override { return ConvertedThisActivation; }
  void OnActivationProgressRestored(std::int32_t progress) override {
    ConvertedThisActivation = progress > 0 ? progress : 0;
  }
  const std::vector<PendingConvert>& Pending() const { return pending_; }
  // Seconds a cast takes to reach a target `distance` world units away.
  static float TravelTime(float distance);

 protected:
  void OnEffectLevel(float level) override;

 private:
  bool PickTarget(int& x, int& y) const;
  void Convert(int x, int y);
  float tick_timer_ = 0;
  std::vector<PendingConvert> pending_;
};

}  // namespace orv::skills
