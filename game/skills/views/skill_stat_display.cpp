/*
 * Turns a skill kind and rarity into localised header and value pairs. BuildRows makes a temporary
 * skill from the current loadout configuration, lets AddEffectRows append the rows for its
 * concrete class, then appends the two rows shared by every kind. Rows appear in the order they
 * are added, and nothing is kept between calls.
 */
#include "game/skills/views/skill_stat_display.h"

#include <iterator>

#include "engine/platform/format.h"
#include "game/localization/localization.h"
#include "game/skills/skill_kinds.h"
#include "game/skills/skill_loadout_config.h"

namespace orv::skills {

std::string SkillStatDisplay::Mult(float v) { return "x" + fmt::Format(static_cast<double>(v), "0.00"); }
// Takes a number already in percent: 15 gives "15%", with no scaling by 100.
std::string SkillStatDisplay::Pct(float v) { return fmt::Format(static_cast<double>(v), "0.#") + "%"; }
// Halves go to the even neighbour, so 2.5 shows as 2 and 3.5 as 4.
std::string SkillStatDisplay::Secs(float v) {
  return Loc::DurationUnit(static_cast<std::int64_t>(fmt::RoundHalfEven(static_cast<double>(v))), Loc::TimeUnit::Seconds);
}

// The header is looked up here, so finished rows keep the language they were built in.
void SkillStatDisplay::Add(std::vector<Row>& rows, const char* header_key, std::string value) {
  rows.push_back({Loc::Get(header_key), std::move(value)});
}

void SkillStatDisplay::AddEffectRows(std::vector<Row>& rows, const Skill& skill) {
  // Each kind's values from its own class; a skill that claims a kind it is not adds nothing.
  if (const auto* s = dynamic_cast<const StackingDamageSkill*>(&skill)) {
    Add(rows, "UI.SkillStat.DamagePerStack", "+" + Pct(s->StackPercentPerChunk));
    Add(rows, "UI.SkillStat.DamageCap", "+" + Pct(s->MaxCapPercent));
  } else if (const auto* s = dynamic_cast<const RevenueProcSkill*>(&skill)) {
    Add(rows, "UI.SkillStat.ProcChance", Pct(s->ChancePercent));
  } else if (const auto* s = dynamic_cast<const SystemicOverrideSkill*>(&skill)) {
    Add(rows, "UI.SkillStat.CostReduction", Pct(s->CostReductionPercent));
    Add(rows, "UI.SkillStat.DurationBonus", "+" + Secs(s->DurationExtensionSeconds()));
  } else if (const auto* s = dynamic_cast<const CapitalYieldSkill*>(&skill)) {
    Add(rows, "UI.SkillStat.MaxBonus", Mult(s->CapMultiplier));
  } else if (const auto* s = dynamic_cast<const SpecialBlockGenSkill*>(&skill)) {
    Add(rows, "UI.SkillStat.ConversionCount", std::to_string(s->MaxConverted));
  } else if (const auto* s = dynamic_cast<const SpecialBlockAmpSkill*>(&skill)) {
    Add(rows, "UI.SkillStat.YieldMultiplier", Mult(s->EffectMultiplier()));
  } else if (const auto* s = dynamic_cast<const MultiplierSkill*>(&skill)) {
    // Indexed by the numeric SkillKind: 0 is damage, 2 speed, 5 credits. Renumbering the enum must
    // be matched here, or rows get the wrong header.
    static const char* const kHeader[] = {"UI.SkillStat.DamageMultiplier", nullptr, "UI.SkillStat.SpeedMultiplier", nullptr,
                                          nullptr, "UI.SkillStat.CreditMultiplier"};
    const auto k = static_cast<std::size_t>(skill.Kind());
    // The bounds test must come first; a kind past 5 adds no row.
    if (k < std::size(kHeader) && kHeader[k]) Add(rows, kHeader[k], Mult(s->Multiplier));
  }
}

std::vector<SkillStatDisplay::Row> SkillStatDisplay::BuildRows(SkillKind kind, Rarity rarity) {
  std::vector<Row> rows;
  const auto config = SkillLoadoutConfig::Current;
  if (!config) return rows;
  // The skill dies on return; the rows own their strings and outlive it.
  const std::unique_ptr<Skill> skill = config->TryBuild(kind, static_cast<std::int32_t>(rarity));
  if (!skill) return rows;
  AddEffectRows(rows, *skill);
  Add(rows, "UI.SkillStat.ActiveDuration", Secs(skill->ActiveDurationSeconds));
  Add(rows, "UI.SkillStat.UseCost", Loc::Get("UI.SkillStat.EnergyCost", std::to_string(skill->EnergyCost)));
  return rows;
}

}  // namespace orv::skills
