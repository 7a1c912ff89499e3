/*
 * Holds the tunable numbers for each skill kind and turns a kind plus a level into a runtime
 * skill. A macro gives each kind's record the same leading fields, and the record adds its own
 * after them. SkillLoadoutConfig gathers one filled-in record per kind, and TryBuild works from
 * those records. The set in use is shared through Current as a pointer to const, so a change means
 * installing another object rather than editing this one.
 */
#pragma once
// The skill loadout configuration: one record per kind (cost, duration, effect values and
// cooldown as a base plus an amount per level) that builds that kind's runtime skill at a level.
// Read from assets/skills/skill_loadout.json; every field absent there keeps its built-in value.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/json_record.h"
#include "game/skills/skill.h"

namespace orv::skills {

// The order of these six fields is part of the contract: the initialisers in SkillLoadoutConfig
// are positional. Adding or moving a field here shifts their numbers into other fields.
#define ORV_SKILL_LEVEL_FIELDS                      \
  bool Enabled = true;                              \
  std::int64_t CostBase = 0;                        \
  std::int64_t CostPerLevel = 0;                    \
  float DurationBase = 0;                           \
  float DurationPerLevel = 0;                       \
  float CooldownSeconds = 0;

// Serves four kinds: BaseDamage, MoveSpeed, IncomeMultiplier and SpecialBlockAmp. Each passes its
// own multiplier pair below, so the two values here don't reach the built-in loadout.
struct MultiplierSkillConfig {
  ORV_SKILL_LEVEL_FIELDS
  float MultiplierBase = 1.5f;
  float MultiplierPerLevel = 0.2f;
};
// The macro takes the names as arguments, the shared ones included, so a field added to the struct
// has to be listed here as well.
ORV_RECORD(MultiplierSkillConfig, Enabled, CostBase, CostPerLevel, DurationBase, DurationPerLevel, CooldownSeconds,
           MultiplierBase, MultiplierPerLevel)

struct StackingDamageSkillConfig {
  ORV_SKILL_LEVEL_FIELDS
  float StackBasePercent = 0.5f;
  float StackPerLevelPercent = 0.1f;
  float CapBasePercent = 100;
  float CapPerLevelPercent = 25;
  std::int32_t BlockThreshold = 100;
};
ORV_RECORD(StackingDamageSkillConfig, Enabled, CostBase, CostPerLevel, DurationBase, DurationPerLevel,
           CooldownSeconds, StackBasePercent, StackPerLevelPercent, CapBasePercent, CapPerLevelPercent, BlockThreshold)

struct RevenueProcSkillConfig {
  ORV_SKILL_LEVEL_FIELDS
  float ChanceBasePercent = 5;
  float ChancePerLevelPercent = 1;
  float StaticMultiplier = 10;
};
ORV_RECORD(RevenueProcSkillConfig, Enabled, CostBase, CostPerLevel, DurationBase, DurationPerLevel, CooldownSeconds,
           ChanceBasePercent, ChancePerLevelPercent, StaticMultiplier)

struct SystemicOverrideSkillConfig {
  ORV_SKILL_LEVEL_FIELDS
  float ReductionBasePercent = 15;
  float ReductionPerLevelPercent = 2;
  float ExtensionBaseSeconds = 10;
  float ExtensionPerLevelSeconds = 2;
};
ORV_RECORD(SystemicOverrideSkillConfig, Enabled, CostBase, CostPerLevel, DurationBase, DurationPerLevel,
           CooldownSeconds, ReductionBasePercent, ReductionPerLevelPercent, ExtensionBaseSeconds,
           ExtensionPerLevelSeconds)

struct CapitalYieldSkillConfig {
  ORV_SKILL_LEVEL_FIELDS
  float CapMultBase = 0.5f;
  float CapMultPerLevel = 0.625f;
  float HalfCeilingBankFactor = 1000;
};
ORV_RECORD(CapitalYieldSkillConfig, Enabled, CostBase, CostPerLevel, DurationBase, DurationPerLevel, CooldownSeconds,
           CapMultBase, CapMultPerLevel, HalfCeilingBankFactor)

struct SpecialBlockGenSkillConfig {
  ORV_SKILL_LEVEL_FIELDS
  std::int32_t CountBase = 3;
  std::int32_t CountPerLevel = 1;
  float TickRate = 1;
  std::int32_t SpawnRadius = 8;
  float ConvertChancePercent = 20;
};
ORV_RECORD(SpecialBlockGenSkillConfig, Enabled, CostBase, CostPerLevel, DurationBase, DurationPerLevel,
           CooldownSeconds, CountBase, CountPerLevel, TickRate, SpawnRadius, ConvertChancePercent)

#undef ORV_SKILL_LEVEL_FIELDS

struct SkillLoadoutConfig {
  // Read by position: enabled, cost 100 plus 15 per level, duration 60 plus 5 per level, cooldown
  // 0, multiplier 1.5 plus 0.2 per level.
  MultiplierSkillConfig BaseDamage{true, 100, 15, 60, 5, 0, 1.5f, 0.2f};
  // The list stops after the six shared fields, so the rest keep the struct's own values: 0.5 and
  // 0.1 per stack, a cap of 100 plus 25, and threshold 100.
  StackingDamageSkillConfig StackingDamage{true, 120, 20, 90, 10, 0};
  MultiplierSkillConfig MoveSpeed{true, 50, 10, 60, 10, 0, 1.5f, 0.2f};
  RevenueProcSkillConfig RevenueProc{true, 150, 25, 60, 5, 0};
  SystemicOverrideSkillConfig SystemicOverride{true, 200, 15, 120, 15, 0};
  // Starts higher and climbs faster than the other multipliers: 2 plus 0.5 per level.
  MultiplierSkillConfig IncomeMultiplier{true, 150, 30, 60, 10, 0, 2, 0.5f};
  CapitalYieldSkillConfig CapitalYield{true, 130, 30, 120, 60, 0};
  SpecialBlockGenSkillConfig SpecialBlockGen{true, 250, 40, 45, 5, 0};
  MultiplierSkillConfig SpecialBlockAmp{true, 120, 15, 90, 10, 0, 1.5f, 0.25f};

  // The configuration in use; the run sets it at every build (absent: the ship gets no skills).
  static inline std::shared_ptr<const SkillLoadoutConfig> Current;

  bool IsEnabled(SkillKind kind) const;
  // The kind's skill built at `level`, or nullptr for a kind outside 0-8 or a disabled record.
  std::unique_ptr<Skill> TryBuild(SkillKind kind, std::int32_t level) const;
};
ORV_RECORD(SkillLoadoutConfig, BaseDamage, StackingDamage, MoveSpeed, RevenueProc, SystemicOverride,
           IncomeMultiplier, CapitalYield, SpecialBlockGen, SpecialBlockAmp)

}  // namespace orv::skills
