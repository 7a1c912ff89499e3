/*
 * Implements the skill kinds' level formulas, activation state and reactions to destroyed blocks.
 * A level change sets cost, duration and cooldown from Fields, then calls OnEffectLevel for the
 * values special to the kind. Activation clears the counters of the previous run, after which
 * block and tick hooks advance them while the skill is active. Random rolls decide revenue procs
 * and block conversions, and both report through signals on ActiveSkills.
 */
#include "game/skills/skill_kinds.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/random.h"
#include "game/mining/mining_grid.h"
#include "game/mining/planet_frame.h"
#include "game/mining/player_ship.h"
#include "game/skills/active_skills.h"
#include "game/state/player_data.h"

namespace orv::skills {

void LevelledSkill::OnLevelChanged() {
  const std::int32_t l = Level();
  // The level is widened before multiplying, so the product is taken in 64 bits. With the Base
  // Damage defaults, level 3 costs 100 + 3 * 15 = 145 and lasts 60 + 5 * 3 = 75 seconds.
  EnergyCost = Fields.CostBase + static_cast<std::int64_t>(l) * Fields.CostPerLevel;
  ActiveDurationSeconds = Fields.DurationBase + Fields.DurationPerLevel * static_cast<float>(l);
  CooldownSeconds = Fields.CooldownSeconds;
  OnEffectLevel(static_cast<float>(l));
}

BaseDamageSkill::BaseDamageSkill() {
  Name = "Base Damage";
  KindValue = SkillKind::BaseDamage;
  Fields = {100, 15, 60, 5, 0};
}

MoveSpeedSkill::MoveSpeedSkill() {
  Name = "Move Speed";
  KindValue = SkillKind::MoveSpeed;
  Fields = {50, 10, 60, 10, 0};
}

IncomeMultiplierSkill::IncomeMultiplierSkill() {
  Name = "Income Multiplier";
  KindValue = SkillKind::IncomeMultiplier;
  Fields = {150, 30, 60, 10, 0};
  MultiplierBase = 2;
  MultiplierPerLevel = 0.5f;
}

SpecialBlockAmpSkill::SpecialBlockAmpSkill() {
  Name = "Special Block Amp";
  KindValue = SkillKind::SpecialBlockAmp;
  Fields = {120, 15, 90, 10, 0};
  MultiplierPerLevel = 0.25f;
}

// ---- Stacking damage

StackingDamageSkill::StackingDamageSkill() {
  Name = "Stacking Damage";
  KindValue = SkillKind::StackingDamage;
  Fields = {120, 20, 90, 10, 0};
}

void StackingDamageSkill::OnEffectLevel(float level) {
  StackPercentPerChunk = StackBasePercent + StackPerLevelPercent * level;
  MaxCapPercent = CapBasePercent + CapPerLevelPercent * level;
}

void StackingDamageSkill::Recompute() {
  // A threshold below 1 turns stacking off and also keeps the division below from dividing by
  // zero.
  if (BlockThreshold < 1) {
    CurrentBonusPercent = 0;
    return;
  }
  // Integer division counts full chunks only. At level 2 with the defaults, 250 blocks make 2
  // chunks of 0.7 percent, a bonus of 1.4 under a cap of 150.
  const float chunks = static_cast<float>(BlocksMinedThisActivation / BlockThreshold);
  CurrentBonusPercent = std::min(MaxCapPercent, StackPercentPerChunk * chunks);
}

void StackingDamageSkill::OnActivated() {
  BlocksMinedThisActivation = 0;
  CurrentBonusPercent = 0;
}

void StackingDamageSkill::OnExpired() { OnActivated(); }

void StackingDamageSkill::OnCellDestroyed(int, int, double, BlockKind) {
  if (BlockThreshold < 1 || !IsActive()) return;
  // The count stops at the largest 32-bit value, since going past it would be signed overflow.
  if (BlocksMinedThisActivation < INT32_MAX) ++BlocksMinedThisActivation;
  Recompute();
}

void StackingDamageSkill::OnActivationProgressRestored(std::int32_t progress) {
  BlocksMinedThisActivation = std::max<std::int32_t>(0, progress);
  // The bonus is derived again from the restored count, so the level's chunk and cap values must
  // be set before progress is restored.
  Recompute();
}

// ---- Revenue proc

RevenueProcSkill::RevenueProcSkill() {
  Name = "Revenue Proc";
  KindValue = SkillKind::RevenueProc;
  Fields = {150, 25, 60, 5, 0};
}

RevenueProcSkill::~RevenueProcSkill() {
  // Clears the pointer only if it still names this object, so destroying an older skill can't
  // unhook a newer active one.
  if (ActiveInstance == this) ActiveInstance = nullptr;
}

void RevenueProcSkill::OnActivated() {
  ActiveInstance = this;
  pending_ = 1;
  pending_for_cell_ = false;
}

void RevenueProcSkill::OnExpired() {
  if (ActiveInstance == this) ActiveInstance = nullptr;
  pending_ = 1;
  pending_for_cell_ = false;
}

void RevenueProcSkill::OnCellDestroyed(int x, int y, double, BlockKind kind) {
  if (kind != BlockKind::Normal || !IsActive()) return;
  const float r = EngineRandom::Value();
  pending_for_cell_ = true;
  // At level 5 the default chance is 10 percent, so a roll of 0.07 procs and 0.10 doesn't. A miss
  // is stored as 1, which overwrites any result nobody has consumed.
  if (r * 100 < ChancePercent) {
    pending_ = StaticMultiplier;
    if (planet_) ActiveSkills::RevenueProc.Emit(planet_->CellCenterToWorld(x, y), StaticMultiplier);
  } else {
    pending_ = 1;
  }
}

// Hands out the last roll once, then resets. It must run after OnCellDestroyed for the same block;
// a second call, or one without a roll, returns 1.
float RevenueProcSkill::ConsumePendingProcMultiplier() {
  if (!pending_for_cell_) return 1;
  const float m = pending_;
  pending_ = 1;
  pending_for_cell_ = false;
  return m;
}

// ---- Systemic override

SystemicOverrideSkill::SystemicOverrideSkill() {
  Name = "Systemic Override";
  KindValue = SkillKind::SystemicOverride;
  Fields = {200, 15, 120, 15, 0};
}

void SystemicOverrideSkill::OnEffectLevel(float level) {
  CostReductionPercent = ReductionBasePercent + ReductionPerLevelPercent * level;
  Extension = ExtensionBaseSeconds + ExtensionPerLevelSeconds * level;
}

// ---- Capital yield

CapitalYieldSkill::CapitalYieldSkill() {
  Name = "Capital Yield";
  KindValue = SkillKind::CapitalYield;
  Fields = {130, 30, 120, 60, 0};
}

CapitalYieldSkill::~CapitalYieldSkill() {
  if (ActiveInstance == this) ActiveInstance = nullptr;
}

BigDouble CapitalYieldSkill::ComputeBonus(const BigDouble& base) const {
  return ComputeBonus(base, PlayerData::Credits());
}

BigDouble CapitalYieldSkill::ComputeBonus(const BigDouble& base, const BigDouble& bank) const {
  const BigDouble zero = BigDouble::Zero();
  // The negated comparisons also turn away a NaN multiplier. With base and bank both positive, the
  // divisor below can't be zero unless the factor is negative.
  if (!(base > zero) || !(CapMultiplier > 0) || !(bank > zero)) return zero;
  // The bonus reaches half its ceiling when the bank equals base * HalfCeilingBankFactor. With
  // base 10, multiplier 0.5, factor 1000 and a bank of 10000 it is 50000 / 20000 = 2.5, against a
  // ceiling of 5.
  const BigDouble bonus = base * BigDouble(static_cast<double>(CapMultiplier)) * bank /
                          (bank + base * BigDouble(static_cast<double>(HalfCeilingBankFactor)));
  return bonus > zero ? bonus : zero;
}

// ---- Special block generation

SpecialBlockGenSkill::SpecialBlockGenSkill() {
  Name = "Special Block Gen";
  KindValue = SkillKind::SpecialBlockGen;
  Fields = {250, 40, 45, 5, 0};
  pending_.reserve(8);
}

void SpecialBlockGenSkill::OnEffectLevel(float) { MaxConverted = CountBase + Level() * CountPerLevel; }

void SpecialBlockGenSkill::OnActivated() {
  ConvertedThisActivation = 0;
  tick_timer_ = 0;
  pending_.clear();
}

float SpecialBlockGenSkill::TravelTime(float distance) { return std::clamp(distance / 7.0f, 0.15f, 1.2f); }

void SpecialBlockGenSkill::OnTickActive(float dt) {
  // Walks backwards so that erasing an entry doesn't shift one still to be visited.
  for (std::size_t i = pending_.size(); i-- > 0;) {
    if (pending_[i].DueIn - dt > 0) {
      pending_[i].DueIn -= dt;
      continue;
    }
    // Copied, because the erase would invalidate a reference to the entry.
    const PendingConvert p = pending_[i];
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    Convert(p.X, p.Y);
  }
  // Casts in flight count against the limit, so landings can't exceed it. With a limit of 5, 3
  // converted and 2 pending start nothing new.
  if (static_cast<std::int64_t>(pending_.size()) + ConvertedThisActivation >= MaxConverted) return;
  if (!planet_ || !planet_->Grid() || !ship_ || !(TickRate > 0)) return;
  tick_timer_ += dt;
  if (tick_timer_ < TickRate) return;
  // Keeps the remainder, so a timer at 1.02 with a rate of 1 goes on from 0.02. One call starts at
  // most one cast, however large dt is.
  tick_timer_ -= TickRate;
  if (!(EngineRandom::Value() * 100 < ConvertChancePercent)) return;
  int x = 0;
  int y = 0;
  if (!PickTarget(x, y)) return;
  const Vec2 target = planet_->CellCenterToWorld(x, y);
  const Vec2 from = ship_->Position();
  const float dx = target.x - from.x;
  const float dy = target.y - from.y;
  const float travel = TravelTime(std::sqrt(dx * dx + dy * dy));
  pending_.push_back({x, y, travel});
  ActiveSkills::SpecialConvertCast.Emit(target, travel);
}

// Picks evenly among the solid Normal cells in a circle around the ship, in one pass without a
// list. The caller has already checked planet_, its grid and ship_, which are used here unchecked.
bool SpecialBlockGenSkill::PickTarget(int& out_x, int& out_y) const {
  const run::MiningGrid* grid = planet_->Grid();
  const int r = std::max<std::int32_t>(1, SpawnRadius);
  const Vec2 c = planet_->WorldToCell(ship_->Position());
  // Floor rounds towards the lower cell for negative coordinates too, where a plain cast would
  // round towards zero.
  const int cx = static_cast<int>(std::floor(c.x));
  const int cy = static_cast<int>(std::floor(c.y));
  int seen = 0;
  for (int i = -r; i <= r; ++i) {
    for (int j = -r; j <= r; ++j) {
      if (i * i + j * j > r * r) continue;
      const int x = cx + j;
      const int y = cy + i;
      if (!grid->IsSolid(x, y) || grid->GetKind(x, y) != BlockKind::Normal) continue;
      ++seen;
      // The nth candidate replaces the pick with chance 1/n: the first is always taken, the second
      // half the time, the third a third of the time.
      if (EngineRandom::Range(0, seen) == 0) {
        out_x = x;
        out_y = y;
      }
    }
  }
  return seen > 0;
}

void SpecialBlockGenSkill::Convert(int x, int y) {
  if (!planet_ || !planet_->Grid()) return;
  run::MiningGrid* grid = planet_->Grid();
  // The cell may have been mined or converted while the cast was travelling. Such a cast changes
  // nothing and isn't counted, which frees its place under the limit.
  if (!grid->IsSolid(x, y) || grid->GetKind(x, y) != BlockKind::Normal) return;
  const BlockKind kind = ConvertibleKinds[static_cast<std::size_t>(EngineRandom::Range(0, 3))];
  grid->MutateKind(x, y, kind);
  ++ConvertedThisActivation;
  ActiveSkills::SpecialBlockConverted.Emit(planet_->CellCenterToWorld(x, y), kind);
}

}  // namespace orv::skills
