/*
 * Supplies rarity colours, overlay tints, icon entries and effect looks, falling back to built-in
 * values wherever the configuration says nothing. Rarity lookups read the shared SkillRarityConfig
 * on each call, so a new one passed to Apply shows at the next call. Effect looks go from the
 * authored entries to a table of defaults built once. Lookups hand out pointers or references into
 * those lists rather than copies, so the config must outlive their use.
 */
#include "game/skills/skill_look.h"

#include <algorithm>

#include "game/seams/loadout_hooks.h"
#include "game/state/records.h"

namespace orv::skills {

// Resizing keeps what the file gave and also cuts a longer list down to five. Counts {2, 5} become
// {2, 5, 0, 0, 0}; an added colour has alpha 0, which ColorOf takes as unset.
void SkillRarityConfig::Validate() {
  RequiredCountByRarity.resize(5, 0);
  RequiredCountByRarity[4] = 0;
  ColorByRarity.resize(5, Rgba{0, 0, 0, 0});
}

// Doesn't validate, and the config is const from here on, so call Validate before handing it over.
// A null config clears the counts, so none linger from an earlier one.
void SkillRarityConfig::Apply(std::shared_ptr<const SkillRarityConfig> config) {
  Current = std::move(config);
  if (Current)
    RarityRules::ConfiguredCounts = Current->RequiredCountByRarity;
  else
    RarityRules::ConfiguredCounts.reset();
}

Color RarityLook::ColorOf(Rarity r) {
  // A rarity outside the enumeration takes the nearest end: 7 reads slot 4, and -1 reads slot 0.
  const auto i = static_cast<std::size_t>(std::clamp(static_cast<std::int32_t>(r), 0, 4));
  if (const SkillRarityConfig* c = SkillRarityConfig::Current.get();
      c && i < c->ColorByRarity.size() && c->ColorByRarity[i][3] > 0)
    return ToColor(c->ColorByRarity[i]);
  // The theme's accents: grey-blue, cyan, violet, gold, orange-red.
  static constexpr std::array<Color, 5> kTheme{Color{0.72f, 0.78f, 0.88f, 1}, Color{0.30f, 0.85f, 1.0f, 1},
                                               Color{0.70f, 0.45f, 1.0f, 1}, Color{1.0f, 0.85f, 0.30f, 1},
                                               Color{1.0f, 0.45f, 0.25f, 1}};
  return kTheme[i];
}

// Unlike ColorOf, a configured tint is used even at alpha 0, so a file can hide the overlay.
Color RarityLook::ActiveOverlay() {
  const SkillRarityConfig* c = SkillRarityConfig::Current.get();
  return c ? ToColor(c->ActiveOverlayColor) : Color{0.35f, 0.9f, 1, 0.55f};
}

Color RarityLook::CooldownOverlay() {
  const SkillRarityConfig* c = SkillRarityConfig::Current.get();
  return c ? ToColor(c->CooldownOverlayColor) : Color{0, 0, 0, 0.55f};
}

// The first entry of a kind wins. The pointer goes into Entries and lasts only while that list is
// unchanged.
const SkillCatalogEntry* SkillCatalog::GetEntry(SkillKind kind) const {
  for (const auto& e : Entries)
    if (e.Kind == kind) return &e;
  return nullptr;
}

SkillFxEntry SkillFxDefaults::Make(SkillKind kind, Rgba color, SkillAuraStyle style, float radius,
                                   SkillIndicatorStyle indicator, std::string suffix) {
  SkillFxEntry e;
  e.Kind = kind;
  e.Color = color;
  e.Style = style;
  e.Radius = radius;
  e.Intensity = 1;
  e.Indicator = indicator;
  e.IndicatorSuffix = std::move(suffix);
  e.IndicatorTextColor = color;
  return e;
}

// The return after the switch catches values outside the enumeration, which a cast integer can
// carry.
SkillFxEntry SkillFxDefaults::Build(SkillKind kind) {
  using A = SkillAuraStyle;
  using I = SkillIndicatorStyle;
  switch (kind) {
    case SkillKind::BaseDamage: return Make(kind, {1, 0.3f, 0.22f, 1}, A::HullGlow, 0.5f, I::TextElectric, "");
    case SkillKind::StackingDamage: return Make(kind, {1, 0.5f, 0.15f, 1}, A::Orbit, 0.62f, I::TextElectric, "");
    case SkillKind::MoveSpeed: return Make(kind, {0.3f, 0.9f, 1, 1}, A::Trail, 0.5f, I::None, "");
    case SkillKind::RevenueProc: return Make(kind, {1, 0.85f, 0.3f, 1}, A::Ring, 0.6f, I::None, "");
    case SkillKind::SystemicOverride: return Make(kind, {0.7f, 0.4f, 1, 1}, A::Orbit, 0.7f, I::None, "");
    case SkillKind::IncomeMultiplier: return Make(kind, {0.35f, 1, 0.5f, 1}, A::None, 0.6f, I::TextGlow, "CR");
    case SkillKind::CapitalYield: return Make(kind, {0.5f, 1, 0.6f, 1}, A::None, 0.66f, I::Icon, "");
    case SkillKind::SpecialBlockGen: return Make(kind, {1, 0.35f, 0.9f, 1}, A::Magic, 0.7f, I::None, "");
    case SkillKind::SpecialBlockAmp: return Make(kind, {0.4f, 1, 0.9f, 1}, A::None, 0.58f, I::None, "");
  }
  return Make(kind, {0.4f, 0.9f, 1, 1}, A::Ring, 0.6f, I::None, "");
}

// The table is filled in kind order on the first call, so a kind's number is its index. It is
// never changed afterwards, so references into it stay valid.
const SkillFxEntry& SkillFxDefaults::For(SkillKind kind) {
  static const std::vector<SkillFxEntry> cache = [] {
    std::vector<SkillFxEntry> v;
    for (std::int32_t k = 0; k < kSkillKindCount; ++k) v.push_back(Build(static_cast<SkillKind>(k)));
    return v;
  }();
  const auto k = static_cast<std::int32_t>(kind);
  if (k >= 0 && k < static_cast<std::int32_t>(cache.size())) return cache[static_cast<std::size_t>(k)];
  // One slot per thread: the next unknown kind asked for on the same thread overwrites the entry
  // an earlier reference points to. Copy it if it must last.
  thread_local SkillFxEntry fresh;
  fresh = Build(kind);
  return fresh;
}

void SkillFxConfig::OnLoaded() {
  // Asset values outside the enumerations read as the plainest look.
  for (auto& e : Entries) {
    const auto s = static_cast<std::int32_t>(e.Style);
    if (s < 0 || s >= kSkillAuraStyleCount) e.Style = SkillAuraStyle::Ring;
    const auto i = static_cast<std::int32_t>(e.Indicator);
    if (i < 0 || i > 3) e.Indicator = SkillIndicatorStyle::None;
  }
  if (Entries.empty()) PopulateDefaults();
}

void SkillFxConfig::PopulateDefaults() {
  Entries.clear();
  for (std::int32_t k = 0; k < kSkillKindCount; ++k) Entries.push_back(SkillFxDefaults::For(static_cast<SkillKind>(k)));
}

// A kind the authored list leaves out still gets its built-in look, so a file may list just the
// kinds it changes.
const SkillFxEntry& SkillFxConfig::Resolve(SkillKind kind) const {
  for (const auto& e : Entries)
    if (e.Kind == kind) return e;
  return SkillFxDefaults::For(kind);
}

const SkillFxEntry& SkillFxConfig::ResolveOrDefault(const SkillFxConfig* config, SkillKind kind) {
  return config ? config->Resolve(kind) : SkillFxDefaults::For(kind);
}

}  // namespace orv::skills
