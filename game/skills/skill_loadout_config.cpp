/*
 * Builds a skill object of a requested kind from the loadout's configuration records. TryBuild
 * refuses undefined or disabled kinds, has Build create the matching class and copy its record
 * over the constructor's defaults, and sets the level last. IsEnabled and Build each switch over
 * the kinds, so a new kind needs a case in both or it yields null.
 */
#include "game/skills/skill_loadout_config.h"

#include "game/skills/skill_kinds.h"

namespace orv::skills {
namespace {

// Works for any record with these five field names, so the records need no common base. The order
// must match SkillLevelFields.
template <typename C>
void CopyLevelFields(const C& c, LevelledSkill& s) {
  s.Fields = {c.CostBase, c.CostPerLevel, c.DurationBase, c.DurationPerLevel, c.CooldownSeconds};
}

// S must derive from MultiplierSkill. The record's values replace those the constructor of S
// chose, such as the income kind's base of 2.
template <typename S>
std::unique_ptr<Skill> BuildMultiplier(const MultiplierSkillConfig& c) {
  auto s = std::make_unique<S>();
  CopyLevelFields(c, *s);
  s->MultiplierBase = c.MultiplierBase;
  s->MultiplierPerLevel = c.MultiplierPerLevel;
  return s;
}

// Returns a skill with its tuning copied but its level not yet applied, so cost, duration and
// effects aren't ready until the caller sets one.
std::unique_ptr<Skill> Build(const SkillLoadoutConfig& cfg, SkillKind kind) {
  switch (kind) {
    case SkillKind::BaseDamage: return BuildMultiplier<BaseDamageSkill>(cfg.BaseDamage);
    case SkillKind::MoveSpeed: return BuildMultiplier<MoveSpeedSkill>(cfg.MoveSpeed);
    case SkillKind::IncomeMultiplier: return BuildMultiplier<IncomeMultiplierSkill>(cfg.IncomeMultiplier);
    case SkillKind::SpecialBlockAmp: return BuildMultiplier<SpecialBlockAmpSkill>(cfg.SpecialBlockAmp);
    case SkillKind::StackingDamage: {
      const auto& c = cfg.StackingDamage;
      auto s = std::make_unique<StackingDamageSkill>();
      CopyLevelFields(c, *s);
      s->StackBasePercent = c.StackBasePercent;
      s->StackPerLevelPercent = c.StackPerLevelPercent;
      s->CapBasePercent = c.CapBasePercent;
      s->CapPerLevelPercent = c.CapPerLevelPercent;
      // Copied without a range check; the skill itself treats a value below 1 as stacking switched
      // off.
      s->BlockThreshold = c.BlockThreshold;
      return s;
    }
    case SkillKind::RevenueProc: {
      const auto& c = cfg.RevenueProc;
      auto s = std::make_unique<RevenueProcSkill>();
      CopyLevelFields(c, *s);
      s->ChanceBasePercent = c.ChanceBasePercent;
      s->ChancePerLevelPercent = c.ChancePerLevelPercent;
      // The payout factor is the same at each level; only the chance grows.
      s->StaticMultiplier = c.StaticMultiplier;
      return s;
    }
    case SkillKind::SystemicOverride: {
      const auto& c = cfg.SystemicOverride;
      auto s = std::make_unique<SystemicOverrideSkill>();
      CopyLevelFields(c, *s);
      s->ReductionBasePercent = c.ReductionBasePercent;
      s->ReductionPerLevelPercent = c.ReductionPerLevelPercent;
      s->ExtensionBaseSeconds = c.ExtensionBaseSeconds;
      s->ExtensionPerLevelSeconds = c.ExtensionPerLevelSeconds;
      return s;
    }
    case SkillKind::CapitalYield: {
      const auto& c = cfg.CapitalYield;
      auto s = std::make_unique<CapitalYieldSkill>();
      CopyLevelFields(c, *s);
      s->CapMultBase = c.CapMultBase;
      s->CapMultPerLevel = c.CapMultPerLevel;
      // Not levelled either: it shapes how fast the bonus rises with the bank, while the two
      // values above set its ceiling.
      s->HalfCeilingBankFactor = c.HalfCeilingBankFactor;
      return s;
    }
    case SkillKind::SpecialBlockGen: {
      const auto& c = cfg.SpecialBlockGen;
      auto s = std::make_unique<SpecialBlockGenSkill>();
      CopyLevelFields(c, *s);
      s->CountBase = c.CountBase;
      s->CountPerLevel = c.CountPerLevel;
      // A rate of zero or less is accepted here, but the skill then starts no casts.
      s->TickRate = c.TickRate;
      // PickTarget reads a radius below 1 as 1.
      s->SpawnRadius = c.SpawnRadius;
      s->ConvertChancePercent = c.ConvertChancePercent;
      return s;
    }
  }
  // Reached only by a value that matches no case, which TryBuild passes on as null.
  return nullptr;
}

}  // namespace

bool SkillLoadoutConfig::IsEnabled(SkillKind kind) const {
  switch (kind) {
    case SkillKind::BaseDamage: return BaseDamage.Enabled;
    case SkillKind::StackingDamage: return StackingDamage.Enabled;
    case SkillKind::MoveSpeed: return MoveSpeed.Enabled;
    case SkillKind::RevenueProc: return RevenueProc.Enabled;
    case SkillKind::SystemicOverride: return SystemicOverride.Enabled;
    case SkillKind::IncomeMultiplier: return IncomeMultiplier.Enabled;
    case SkillKind::CapitalYield: return CapitalYield.Enabled;
    case SkillKind::SpecialBlockGen: return SpecialBlockGen.Enabled;
    case SkillKind::SpecialBlockAmp: return SpecialBlockAmp.Enabled;
  }
  // An unlisted kind counts as disabled.
  return false;
}

std::unique_ptr<Skill> SkillLoadoutConfig::TryBuild(SkillKind kind, std::int32_t level) const {
  // A null result is the normal answer for a kind that is switched off, so callers must test for
  // it.
  if (!IsDefinedSkillKind(static_cast<std::int32_t>(kind)) || !IsEnabled(kind)) return nullptr;
  auto skill = Build(*this, kind);
  if (!skill) return nullptr;
  skill->KindValue = kind;
  // Has to follow Build: OnLevelChanged reads Fields and the per-level values, and with a level
  // applied earlier they would still be the constructor's defaults.
  skill->SetLevel(level);
  return skill;
}

}  // namespace orv::skills
