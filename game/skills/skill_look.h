#pragma once
// How the skills look: the rarity rules' configuration (copy counts, rarity colours, the HUD
// overlay tints), the catalogue of icons, and the effect look of every kind in the run (aura
// colour, style, size and strength, the floating indicator) with complete built-in looks.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/platform/json_record.h"
#include "game/state/records.h"

namespace orv::skills {

using Rgba = std::array<float, 4>;
inline Color ToColor(const Rgba& c) { return {c[0], c[1], c[2], c[3]}; }

struct SkillRarityConfig {
  std::vector<std::int32_t> RequiredCountByRarity{2, 5, 8, 12, 0};
  std::vector<Rgba> ColorByRarity{};
  Rgba ActiveOverlayColor{0.35f, 0.9f, 1, 0.55f};
  Rgba CooldownOverlayColor{0, 0, 0, 0.55f};

  // Every array made 5 long: counts a file leaves out are 0 (that rarity never rises), colours
  // transparent black; Ultimate never merges. An unvalidated short list reads the built-in count
  // past its end instead.
  void Validate();
  // The configuration in use (absent: the built-in rules); Apply also hands the counts to the
  // player state's merge.
  static inline std::shared_ptr<const SkillRarityConfig> Current;
  static void Apply(std::shared_ptr<const SkillRarityConfig> config);
};
ORV_RECORD(SkillRarityConfig, RequiredCountByRarity, ColorByRarity, ActiveOverlayColor, CooldownOverlayColor)

// Rarity looks for the screens: the configured colour, else the theme's colour of the rarity.
struct RarityLook {
  static Color ColorOf(Rarity r);
  static Color ActiveOverlay();
  static Color CooldownOverlay();
};

enum class SkillAuraStyle : std::int32_t { Ring = 0, Orbit = 1, Sheath = 2, Trail = 3, Scan = 4, HullGlow = 5, None = 6, Magic = 7 };
inline constexpr std::int32_t kSkillAuraStyleCount = 8;
enum class SkillIndicatorStyle : std::int32_t { None = 0, TextElectric = 1, TextGlow = 2, Icon = 3 };

struct SkillCatalogEntry {
  SkillKind Kind = SkillKind::BaseDamage;
  std::string DisplayName;
  std::string Description;
  std::string Icon;  // a glyph of the sprite factory's skill icons; empty: no icon
};
ORV_RECORD(SkillCatalogEntry, Kind, DisplayName, Description, Icon)

struct SkillCatalog {
  std::vector<SkillCatalogEntry> Entries;
  static inline std::shared_ptr<const SkillCatalog> Current;
  const SkillCatalogEntry* GetEntry(SkillKind kind) const;
};
ORV_RECORD(SkillCatalog, Entries)

struct SkillFxEntry {
  SkillKind Kind = SkillKind::BaseDamage;
  Rgba Color{0.4f, 0.9f, 1, 1};
  SkillAuraStyle Style = SkillAuraStyle::Ring;
  float Radius = 0.6f;
  float Intensity = 1;
  SkillIndicatorStyle Indicator = SkillIndicatorStyle::None;
  std::string IndicatorIcon;
  std::string IndicatorSuffix;
  Rgba IndicatorTextColor{0, 0, 0, 0};

  // The indicator's text colour: its own unless it is (nearly) transparent, then the aura's.
  Rgba TextColor() const { return IndicatorTextColor[3] <= 0.001f ? Color : IndicatorTextColor; }
};
ORV_RECORD(SkillFxEntry, Kind, Color, Style, Radius, Intensity, Indicator, IndicatorIcon, IndicatorSuffix,
           IndicatorTextColor)

struct SkillFxDefaults {
  // The shared built-in entry of a kind; a kind outside 0-8 gets a fresh fallback entry.
  static const SkillFxEntry& For(SkillKind kind);
  static SkillFxEntry Build(SkillKind kind);
  static SkillFxEntry Make(SkillKind kind, Rgba color, SkillAuraStyle style, float radius,
                           SkillIndicatorStyle indicator, std::string suffix);
};

struct SkillFxConfig {
  std::array<float, 2> IndicatorAnchorOffset{-0.9f, 1};
  std::array<float, 2> IndicatorStackStep{0, -0.55f};
  float IndicatorFontSize = 5;
  float IndicatorIconScale = 0.5f;
  std::vector<SkillFxEntry> Entries;

  static inline std::shared_ptr<const SkillFxConfig> Current;
  // An empty list is filled with copies of the built-in looks; an authored list stays as it is.
  void OnLoaded();
  void PopulateDefaults();
  const SkillFxEntry& Resolve(SkillKind kind) const;
  static const SkillFxEntry& ResolveOrDefault(const SkillFxConfig* config, SkillKind kind);
};
ORV_RECORD(SkillFxConfig, IndicatorAnchorOffset, IndicatorStackStep, IndicatorFontSize, IndicatorIconScale, Entries)

}  // namespace orv::skills
