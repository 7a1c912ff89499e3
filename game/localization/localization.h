#pragma once
// Loc: the game's localisation service. Code names every text the player reads by a key ("Popups.
// Language.Title"); Loc turns it into the current language's text. Thirteen languages, the choice
// kept in the preference store under "loc_language", the device language on first start, one table
// per language (assets/Localization/<code>.txt, see loc_table.h) with English as the fallback key
// by key, numbered placeholders, durations, and the per-language treatment labels need: right to
// left with Arabic shaping, Turkish upper case, and store prices whose currency sign the font lacks.
//
// Static state for the whole process, main thread only; nothing is read before the first text is
// asked for.
//
// Where the tables come from: SetAssetDir, else the "assets" folder next to the executable, else
// the source tree's assets/ (ORV_ASSET_DIR, for builds run from the checkout). A phone build calls
// SetAssetDir or installs its own reader with SetResourceReader.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/signal.h"
#include "engine/platform/format.h"
#include "engine/platform/system_language.h"
#include "game/localization/loc_table.h"
#include "game/seams/block_kind.h"
#include "game/seams/run_hooks.h"
#include "game/state/records.h"

namespace orv::ui {
class Font;
class InputField;
class Label;
class WorldLabel;
}  // namespace orv::ui

namespace orv {

class Loc {
 public:
  struct LanguageInfo {
    std::string_view Code;        // also the name of its table
    std::string_view NativeName;  // shown in the language list
    bool IsRightToLeft = false;
    std::string_view CultureName;   // whose casing rules apply
    std::string_view FallbackFont;  // font carrying the script, empty when the defaults do
  };
  static constexpr int kLanguageCount = 13;
  // In the order of the language list on screen.
  static const std::array<LanguageInfo, kLanguageCount>& Languages();

  enum class TimeUnit { Days = 0, Hours = 1, Minutes = 2, Seconds = 3 };

  // --- Loading and the current language -------------------------------------------------------

  // Once at process start: numbers format and parse with the invariant culture on every thread,
  // the tables are dropped so they load on first use, and the duration formatter is installed.
  static void ForceInvariantCulture();
  // Loads the stored language, or the device's when none or an unsupported one is stored.
  static void EnsureLoaded();
  static std::string Language();
  static const LanguageInfo& CurrentLanguage();
  static std::string CasingCulture();
  static bool IsSupported(std::string_view code);
  // A supported language whose table can be read; the language list offers only these.
  static bool HasTable(std::string_view code);
  // Index in Languages() of the code ignoring case; -1 for an empty or unknown code.
  static int IndexOf(std::string_view code);
  // Stores, flushes, loads and raises LanguageChanged; an unsupported code only logs a warning.
  static void SetLanguage(std::string_view code);
  // Shows `code` in place of the stored choice and the device's without storing it (a development
  // run's --language, which outlasts what a scenario stores), until SetLanguage; false for an
  // unsupported code.
  static bool ForceLanguage(std::string_view code);
  static std::string DetectDeviceLanguage();
  static std::string_view CodeForSystemLanguage(SystemLanguage language);
  static Signal<>& LanguageChanged();

  // --- Lookups ----------------------------------------------------------------------------------

  // The current text, else the English text (even empty), else the key itself.
  static std::string Get(std::string_view key);
  static std::string Get(std::string_view key, const std::vector<fmt::Arg>& args);
  template <class A, class... R>
    requires(!std::is_same_v<std::remove_cvref_t<A>, std::vector<fmt::Arg>>)
  static std::string Get(std::string_view key, A&& a, R&&... rest) {
    return Get(key, std::vector<fmt::Arg>{fmt::Arg(std::forward<A>(a)), fmt::Arg(std::forward<R>(rest))...});
  }
  // Composite formatting under the invariant culture. Without arguments the template is returned as
  // it stands; a malformed template logs a warning and falls back to the English template, else to
  // the unformatted template.
  static std::string Format(std::string_view key, std::string_view templ, const std::vector<fmt::Arg>& args);
  static bool Has(std::string_view key);
  static std::string GetOr(std::string_view key, std::string_view fallback);

  // --- Writing into labels ----------------------------------------------------------------------

  template <class... A>
  static void Set(ui::Label& label, std::string_view key, A&&... args) {
    SetText(label, Get(key, std::forward<A>(args)...));
  }
  // Right to left with shaping when the language is right to left and the text holds Arabic;
  // Turkish upper case outside tags for labels with the upper-case style while in Turkish.
  static void SetText(ui::Label& label, std::string_view text);
  static void SetText(ui::WorldLabel& label, std::string_view text);
  // As SetText for text shown literally (a player's name, a configured name): no markup.
  static void SetPlainText(ui::Label& label, std::string_view text);
  static void SetPlainText(ui::WorldLabel& label, std::string_view text);
  // Only when the field's placeholder is a label.
  static void SetPlaceholder(ui::InputField& field, std::string_view key);
  static void SetPrice(ui::Label& label, std::string_view price, std::string_view currency_code);

  // The price with whitespace the font lacks as no-break spaces and a currency sign the font lacks
  // replaced by the currency code. `font` null: the price unchanged.
  static std::string PriceForFont(std::string_view price, std::string_view currency_code, const ui::Font* font);
  static std::string PriceForFont(std::string_view price, std::string_view currency_code,
                                  const std::function<bool(char32_t)>& font_has_glyph);
  // Upper case by the culture except inside rich-text tags.
  static std::string UpperOutsideTags(std::string_view text, std::string_view culture);
  // Puts the current language's script font first among the script fonts of the global fallback list.
  static void ApplyFontOrder();

  // --- Durations --------------------------------------------------------------------------------

  // "1h 02m": the first non-zero unit among days, hours and minutes (else seconds) and up to
  // max_units units from there.
  static std::string Duration(double seconds, int max_units = 2, bool pad_minor = false, bool show_zero_minor = true);
  static std::string DurationUnit(std::int64_t amount, TimeUnit unit);

  // --- Names ------------------------------------------------------------------------------------

  static std::string WeaponName(AttackKind kind);
  static std::string WeaponDescription(AttackKind kind);
  static std::string SkillName(SkillKind kind);
  static std::string SkillDescription(SkillKind kind);
  static std::string RarityName(Rarity rarity);  // ItemRarity is the same enumeration
  static std::string ChestName(ChestType type);
  static std::string ItemTypeName(InventoryItemType type);
  static std::string BlockName(BlockKind kind);
  static std::string BlockDescription(BlockKind kind);
  static std::string ItemName(std::string_view id);
  static std::string DroneName(std::string_view id);
  static std::string SatelliteName(std::string_view id);
  static std::string ConstellationName(std::string_view id);
  static std::string Level(std::int64_t level);
  static std::string Planet(std::int64_t planet);
  static std::string Galaxy(std::int64_t galaxy);

  // Every key the name lookups above can produce for declared enumeration members (the
  // completeness check of the English table reads it).
  static std::vector<std::string> EnumerationKeys();

  // --- Where the tables come from ---------------------------------------------------------------

  // Reads a text resource by name ("Localization/en"); nullopt when it does not exist.
  using ResourceReader = std::function<std::optional<std::string>(std::string_view name)>;
  // Replaces the file reader; an empty reader restores it.
  static void SetResourceReader(ResourceReader reader);
  // The folder the file reader reads "<name>.txt" under; empty restores the default search.
  static void SetAssetDir(std::string dir);
  static std::string AssetDir();
};

}  // namespace orv
