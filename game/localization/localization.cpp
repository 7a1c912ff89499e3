/*
 * Serves localized text from one process-wide State, which holds the active table, the English
 * fallback and the current language. Lookups call EnsureLoaded first; it picks a language on first
 * use and leaves the reading to Load, which replaces the tables, language data and font order
 * together. Get then tries the active table, the English one and finally returns the key itself.
 * The typed name helpers only build a key, through KeyTables or a fixed prefix, and pass it to
 * Get. SetLanguage saves the choice, reloads and only then signals the change, while
 * ForceInvariantCulture drops the tables so that the next lookup chooses again.
 */
#include "game/localization/localization.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <locale>
#include <memory>
#include <span>
#include <sstream>
#include <utility>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/utf.h"
#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "game/core/loc_duration.h"

#ifndef ORV_ASSET_DIR
// DefaultAssetDir returns this when no suitable assets folder stands beside the executable. A
// build can define it beforehand.
#define ORV_ASSET_DIR ""
#endif

namespace orv {
namespace {

// Read by EnsureLoaded and written by SetLanguage; under another name, choices already stored
// would no longer be found.
constexpr std::string_view kPrefKey = "loc_language";
constexpr std::string_view kOwner = "Loc";

// The position in this list is the language index used throughout. English must stay first,
// because CurrentLanguage falls back to row 0, and the order also ranks the fonts in
// ApplyFontOrder. Code doubles as the table's resource name under "Localization/", so its spelling
// must match the file.
constexpr std::array<Loc::LanguageInfo, Loc::kLanguageCount> kLanguages = {{
    {"en", "English", false, "en-US", ""},
    {"tr", "Türkçe", false, "tr-TR", ""},
    {"ar", "العربية", true, "ar", ""},
    {"fr", "Français", false, "fr-FR", ""},
    {"de", "Deutsch", false, "de-DE", ""},
    {"it", "Italiano", false, "it-IT", ""},
    {"ja", "日本語", false, "ja-JP", ui::fonts::kJapanese},
    {"ko", "한국어", false, "ko-KR", ui::fonts::kKorean},
    {"es", "Español", false, "es-ES", ""},
    {"pt-BR", "Português (Brasil)", false, "pt-BR", ""},
    {"zh-TW", "繁體中文", false, "zh-TW", ui::fonts::kTraditionalChinese},
    {"ru", "Русский", false, "ru-RU", ""},
    {"uk", "Українська", false, "uk-UA", ""},
}};

using Member = std::pair<int, std::string_view>;

// An enumeration's keys by value; a value without a declared member reads as prefix + number.
class KeyTable {
 public:
  // Slots run from 0 to the highest member value, and values without a member keep an empty string
  // as the mark of a gap. With no members top stays -1 and the list is empty.
  KeyTable(std::string prefix, std::string suffix, std::span<const Member> members)
      : prefix_(std::move(prefix)) {
    int top = -1;
    for (const auto& [v, name] : members) top = std::max(top, v);
    keys_.resize(static_cast<std::size_t>(top + 1));
    for (const auto& [v, name] : members)
      if (v >= 0) keys_[static_cast<std::size_t>(v)] = prefix_ + std::string(name) + suffix;
  }
  // Gaps, negative values and values past the end all take the numbered form, which has no suffix.
  // The attack members jump from 7 to 10, so weapon_name.Key(8) gives "Content.Weapon.8" while
  // Key(7) gives "Content.Weapon.ShockwaveNova".
  std::string Key(int value) const {
    if (value >= 0 && static_cast<std::size_t>(value) < keys_.size() && !keys_[static_cast<std::size_t>(value)].empty())
      return keys_[static_cast<std::size_t>(value)];
    return prefix_ + std::to_string(value);
  }
  void AppendTo(std::vector<std::string>& out) const {
    for (const auto& k : keys_)
      if (!k.empty()) out.push_back(k);
  }

 private:
  std::string prefix_;
  std::vector<std::string> keys_;
};

// Member names exactly as the enumerations declare them; the keys are built from them.
constexpr Member kAttackMembers[] = {{0, "Basic"},          {1, "RotatingStar"},  {2, "DrillLance"},     {3, "Mortar"},       {4, "OrbitingSaw"},
          {5, "ChainArc"},       {6, "ScatterBurst"},  {7, "ShockwaveNova"},  {10, "TreeLightning"}, {11, "Shuriken"},
          {12, "BlackHole"},     {13, "Starfall"},     {14, "VoidSeekers"},   {15, "Quasar"},      {16, "Nebula"},
          {17, "PhotonCascade"}, {18, "SolarScythe"},  {19, "GravityClaw"},   {20, "IonCage"},     {21, "PrismLattice"}};
constexpr Member kSkillMembers[] = {{0, "BaseDamage"},       {1, "StackingDamage"},   {2, "MoveSpeed"},
          {3, "RevenueProc"},      {4, "SystemicOverride"}, {5, "IncomeMultiplier"},
          {6, "CapitalYield"},     {7, "SpecialBlockGen"},  {8, "SpecialBlockAmp"}};
constexpr Member kBlockMembers[] = {{0, "Normal"}, {1, "Explosive"}, {2, "Energy"}, {3, "Gold"}, {4, "Exotic"}};
constexpr Member kRarityMembers[] = {{0, "Common"}, {1, "Rare"}, {2, "Epic"}, {3, "Legendary"}, {4, "Ultimate"}};
constexpr Member kChestMembers[] = {{0, "Small"}, {1, "Large"}, {2, "Tournament"}};
constexpr Member kItemTypeMembers[] = {{0, "Hull"}, {1, "Reactor"}, {2, "Thruster"}};

struct KeyTables {
  KeyTable weapon_name{"Content.Weapon.", ".Name", kAttackMembers};
  KeyTable weapon_desc{"Content.Weapon.", ".Desc", kAttackMembers};
  KeyTable skill_name{"Content.Skill.", ".Name", kSkillMembers};
  KeyTable skill_desc{"Content.Skill.", ".Desc", kSkillMembers};
  KeyTable rarity{"Common.Rarity.", "", kRarityMembers};
  KeyTable chest{"Content.Chest.", "", kChestMembers};
  KeyTable item_type{"Content.ItemType.", "", kItemTypeMembers};
  KeyTable block_name{"Content.Block.", ".Name", kBlockMembers};
  KeyTable block_desc{"Content.Block.", ".Desc", kBlockMembers};
  // Duration and DurationUnit index this array directly, so its order must match both TimeUnit and
  // DurationParts.
  std::array<std::string, 4> units{"Common.Time.Days", "Common.Time.Hours", "Common.Time.Minutes",
                                   "Common.Time.Seconds"};
};

// Built on the first call and kept for the rest of the run, so references into it stay valid.
const KeyTables& Keys() {
  static const KeyTables tables;
  return tables;
}

struct State {
  std::shared_ptr<const LocTable> table;  // null until the first load
  // Never null once table is set, and the same object as table while English is active.
  std::shared_ptr<const LocTable> fallback;
  std::string language;
  // Position in kLanguages, or -1 before the first load.
  int language_index = -1;
  std::string casing_culture = "en-US";
  // When set, it replaces reading from the asset folder altogether.
  Loc::ResourceReader reader;
  // Which languages have a table, by code; asked once per reader or folder.
  std::map<std::string, bool> has_table;
  std::string asset_dir;
  std::string forced;  // a development run's language; empty: the stored choice
};

// A function-local static is constructed on first use, so code that runs during static
// initialization can call in here too.
State& S() {
  static State state;
  return state;
}

std::string DefaultAssetDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path beside = exe.parent_path() / "assets";
    // Asking for the Localization subfolder keeps an unrelated assets folder from being taken. The
    // overloads with an error code do not throw for a missing path, so a failure just leads to the
    // built-in folder.
    if (std::filesystem::is_directory(beside / "Localization", ec)) return beside.string();
  }
  return ORV_ASSET_DIR;
}

// The name carries no extension: a reader receives "Localization/en", while the file route adds
// ".txt".
std::optional<std::string> ReadResource(std::string_view name) {
  if (S().reader) return S().reader(name);
  const std::filesystem::path path = std::filesystem::path(Loc::AssetDir()) / (std::string(name) + ".txt");
  return ReadTextFile(path.string());
}

std::shared_ptr<const LocTable> ReadTable(std::string_view code) {
  std::optional<std::string> text = ReadResource("Localization/" + std::string(code));
  // Null means that the resource is missing, which Load answers with English. A resource that
  // exists but holds no entries gives an empty table instead.
  if (!text) return nullptr;
  return std::make_shared<const LocTable>(ParseLocTable(*text));
}

// The code as the list spells it, so a code stored or passed in another letter case finds its
// table on a case-sensitive file system.
std::string Canonical(std::string_view code) {
  const int i = Loc::IndexOf(code);
  return i >= 0 ? std::string(kLanguages[static_cast<std::size_t>(i)].Code) : std::string(code);
}

// Lets callers of LocDuration::Installed reach Loc::Duration. Both ForceInvariantCulture and Load
// set it, and setting it again changes nothing.
void InstallDurationFormatter() {
  LocDuration::Installed = [](double seconds, int max_units, bool pad_minor, bool show_zero_minor) {
    return Loc::Duration(seconds, max_units, pad_minor, show_zero_minor);
  };
}

void Load(std::string code) {
  State& s = S();
  auto english = ReadTable("en");
  // An empty table stands in for a missing English one, so Get, Has and Format can dereference
  // both pointers after any load.
  if (!english) english = std::make_shared<const LocTable>();
  s.fallback = english;
  if (code == "en") {
    s.table = english;
  } else if (auto table = ReadTable(code)) {
    s.table = std::move(table);
  } else {
    log::Warn(kOwner, "No table for '" + code + "' under Resources/Localization — falling back to English.");
    s.table = english;
    // Language, index and casing culture below are derived from code, so resetting it here makes
    // them all describe the English table in use. The stored preference is not touched and still
    // names the requested language.
    code = "en";
  }
  s.language = code;
  s.language_index = Loc::IndexOf(code);
  s.casing_culture = s.language_index >= 0
                         ? std::string(kLanguages[static_cast<std::size_t>(s.language_index)].CultureName)
                         : std::string("en-US");
  InstallDurationFormatter();
  // Must follow the assignment of language_index, which decides the font that comes first.
  Loc::ApplyFontOrder();
}

// The table's hash and comparison accept a string_view, so a lookup builds no temporary string.
// The pointer is good only as long as its table lives; callers copy the value before returning.
const std::string* Find(const LocTable& table, std::string_view key) {
  const auto it = table.find(key);
  return it == table.end() ? nullptr : &it->second;
}

char32_t MapFullWidthCurrency(char32_t c) {
  switch (c) {
    case 0xFF04: return 0x0024;
    case 0xFFE0: return 0x00A2;
    case 0xFFE1: return 0x00A3;
    case 0xFFE5: return 0x00A5;
    case 0xFFE6: return 0x20A9;
    default: return c;
  }
}

bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Unicode format characters (category Cf): direction marks, joiners, the soft hyphen and the like.
bool IsFormatChar(char32_t c) {
  return c == 0x00AD || (c >= 0x0600 && c <= 0x0605) || c == 0x061C || c == 0x06DD || c == 0x070F ||
         c == 0x08E2 || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB) || c == 0x110BD || c == 0x110CD || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
         (c >= 0x1D173 && c <= 0x1D17A) || c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F);
}

// Decimal digits of every script a store may write prices in (Unicode category Nd, basic plane).
bool IsDecimalDigit(char32_t c) {
  static constexpr char32_t kZeros[] = {
      0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66,
      0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50,
      0x1BB0, 0x1C40, 0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10};
  // Each script's digits are ten consecutive code points, so its zero is enough: 0x0665 lies
  // between 0x0660 and 0x0669 and counts as a digit.
  for (char32_t z : kZeros)
    if (c >= z && c < z + 10) return true;
  return false;
}

bool IsSpacing(char32_t c) { return IsWhiteSpace(c) || IsFormatChar(c); }

}  // namespace

const std::array<Loc::LanguageInfo, Loc::kLanguageCount>& Loc::Languages() { return kLanguages; }

void Loc::ForceInvariantCulture() {
  // The C locale formats and parses with "." everywhere; the C++ global locale is what streams
  // created later (also on worker threads) start from.
  std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, "C");
  State& s = S();
  // The null table is what makes the next EnsureLoaded load again. The reader, the asset folder
  // and the has_table answers are kept.
  s.table.reset();
  s.fallback.reset();
  s.language.clear();
  s.language_index = -1;
  s.casing_culture = "en-US";
  s.forced.clear();
  InstallDurationFormatter();
  // Texts the UI kit is handed (a popup's title, a button's caption) get the language's treatment too.
  ui::kit::SetTextWriter(&Loc::SetText);
}

// A non-null table is the sign that loading is done, and Load always leaves one, so the choice is
// made once. A forced language comes before the stored one, and the device's language is used when
// the stored code is missing or not in the list.
void Loc::EnsureLoaded() {
  if (S().table) return;
  if (!S().forced.empty()) {
    Load(S().forced);
    return;
  }
  const std::string stored = Prefs().GetString(kPrefKey);
  Load(IsSupported(stored) ? Canonical(stored) : DetectDeviceLanguage());
}

std::string Loc::Language() {
  EnsureLoaded();
  return S().language;
}

const Loc::LanguageInfo& Loc::CurrentLanguage() {
  EnsureLoaded();
  const int i = S().language_index;
  return kLanguages[static_cast<std::size_t>(i < 0 ? 0 : i)];
}

std::string Loc::CasingCulture() {
  EnsureLoaded();
  return S().casing_culture;
}

bool Loc::IsSupported(std::string_view code) { return IndexOf(code) >= 0; }

// Letter case is ignored, so "PT-br" gives 9, the same as "pt-BR". An empty code gives -1.
int Loc::IndexOf(std::string_view code) {
  if (code.empty()) return -1;
  for (std::size_t i = 0; i < kLanguages.size(); ++i)
    if (utf::EqualsOrdinalIgnoreCase(kLanguages[i].Code, code)) return static_cast<int>(i);
  return -1;
}

void Loc::SetLanguage(std::string_view code) {
  if (!IsSupported(code)) {
    log::Warn(kOwner, "Unsupported language '" + std::string(code) + "'.");
    return;
  }
  const std::string canonical = Canonical(code);
  S().forced.clear();  // the player's own choice outranks a forced one
  // The preference is saved before loading and keeps the requested code even if Load has to fall
  // back to English.
  Prefs().SetString(kPrefKey, canonical);
  Prefs().Save();
  Load(canonical);
  // Emitted last, so a listener that calls Get already receives the new language. It also fires
  // when the same language is chosen again.
  LanguageChanged().Emit();
}

bool Loc::ForceLanguage(std::string_view code) {
  if (!IsSupported(code)) return false;
  State& s = S();
  s.forced = Canonical(code);
  // Before the first load it is enough to remember the code, since EnsureLoaded picks it up.
  // Unlike SetLanguage, this neither stores the choice nor emits LanguageChanged.
  if (s.table) Load(s.forced);
  return true;
}

// Each code returned here is listed in kLanguages, so EnsureLoaded can pass it to Load without a
// check. Belarusian has no table of its own and gets Russian; a language without a case gets
// English.
std::string_view Loc::CodeForSystemLanguage(SystemLanguage language) {
  switch (language) {
    case SystemLanguage::Arabic: return "ar";
    case SystemLanguage::Belarusian: return "ru";
    case SystemLanguage::French: return "fr";
    case SystemLanguage::German: return "de";
    case SystemLanguage::Italian: return "it";
    case SystemLanguage::Japanese: return "ja";
    case SystemLanguage::Korean: return "ko";
    case SystemLanguage::Portuguese: return "pt-BR";
    case SystemLanguage::Russian: return "ru";
    case SystemLanguage::Spanish: return "es";
    case SystemLanguage::Turkish: return "tr";
    case SystemLanguage::Ukrainian: return "uk";
    case SystemLanguage::ChineseTraditional: return "zh-TW";
    default: return "en";
  }
}

std::string Loc::DetectDeviceLanguage() { return std::string(CodeForSystemLanguage(DeviceSystemLanguage())); }

Signal<>& Loc::LanguageChanged() {
  static Signal<> signal;
  return signal;
}

std::string Loc::Get(std::string_view key) {
  EnsureLoaded();
  const State& s = S();
  // An empty value in the active table counts as untranslated and falls through to English. An
  // empty English value is returned as it is, so a text can be left blank on purpose there.
  if (const std::string* v = Find(*s.table, key); v && !v->empty()) return *v;
  if (const std::string* v = Find(*s.fallback, key)) return *v;
  return std::string(key);
}

std::string Loc::Get(std::string_view key, const std::vector<fmt::Arg>& args) {
  return Format(key, Get(key), args);
}

std::string Loc::Format(std::string_view key, std::string_view templ, const std::vector<fmt::Arg>& args) {
  // Without arguments the template is not parsed at all, so braces in it stay as written.
  if (args.empty()) return std::string(templ);
  if (auto out = fmt::TryComposite(templ, args)) return std::move(*out);
  EnsureLoaded();
  const State& s = S();
  log::Warn(kOwner, "Bad placeholders in '" + std::string(key) + "' (" + s.language + "): \"" + std::string(templ) +
                        "\"");
  // A broken translation is retried with the English template and the same arguments, unless that
  // is the text that just failed. If this fails too, the raw template is returned with its
  // placeholders visible.
  if (const std::string* english = Find(*s.fallback, key); english && *english != templ)
    if (auto out = fmt::TryComposite(*english, args)) return std::move(*out);
  return std::string(templ);
}

// Follows the same rules as Get, so true means that Get returns a table entry and not the key
// itself. GetOr depends on this match.
bool Loc::Has(std::string_view key) {
  if (key.empty()) return false;
  EnsureLoaded();
  const State& s = S();
  if (const std::string* v = Find(*s.table, key); v && !v->empty()) return true;
  return Find(*s.fallback, key) != nullptr;
}

std::string Loc::GetOr(std::string_view key, std::string_view fallback) {
  return Has(key) ? Get(key) : std::string(fallback);
}

// Each piece between tags is uppercased on its own and the tags are copied byte for byte:
// "<b>hi</b>" becomes "<b>HI</b>".
std::string Loc::UpperOutsideTags(std::string_view text, std::string_view culture) {
  if (text.find('<') == std::string_view::npos) return utf::ToUpper(text, culture);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t lt = text.find('<', i);
    out += utf::ToUpper(text.substr(i, lt == std::string_view::npos ? std::string_view::npos : lt - i), culture);
    if (lt == std::string_view::npos) break;
    // From the "<" through the next ">" nothing changes (to the end when no ">" follows).
    const std::size_t gt = text.find('>', lt + 1);
    const std::size_t tag_end = gt == std::string_view::npos ? text.size() : gt + 1;
    out.append(text.substr(lt, tag_end - lt));
    i = tag_end;
  }
  return out;
}

std::string Loc::PriceForFont(std::string_view price, std::string_view currency_code, const ui::Font* font) {
  if (price.empty() || !font) return std::string(price);
  return PriceForFont(price, currency_code, [font](char32_t c) { return font->HasGlyph(c); });
}

// Splits the price at its first and last digit into a leading part, the number and a trailing
// part, and replaces a currency sign the font cannot draw with currency_code. With "TRY" and no
// glyph for the lira sign, "₺1.299,99" becomes "TRY", a no-break space and "1.299,99".
std::string Loc::PriceForFont(std::string_view price, std::string_view currency_code,
                              const std::function<bool(char32_t)>& has_glyph) {
  if (price.empty() || !has_glyph) return std::string(price);
  // Works on whole code points, because the digit and glyph tests need complete characters and not
  // UTF-8 bytes.
  const std::u32string cps = utf::ToCodePoints(price);
  std::size_t first = cps.size(), last = 0;
  for (std::size_t i = 0; i < cps.size(); ++i)
    if (IsDecimalDigit(cps[i])) {
      first = std::min(first, i);
      last = i;
    }
  // first still holds its starting value, so there is no digit: a text such as "Free" is returned
  // unchanged.
  if (first == cps.size()) return std::string(price);

  constexpr char32_t kNoBreakSpace = 0x00A0;
  std::string out;
  // White space the font lacks, such as a narrow no-break space between digit groups, becomes an
  // ordinary no-break space. Other characters pass through unchanged.
  auto put = [&](char32_t c) { utf::AppendUtf8(out, IsWhiteSpace(c) && !has_glyph(c) ? kNoBreakSpace : c); };
  auto put_range = [&](const std::u32string& s, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) put(s[i]);
  };
  auto currency_part = [&](std::u32string part, bool leading_part) {
    // Narrows [a, b) to the sign itself, leaving out spaces and invisible direction marks at both
    // ends. If nothing remains, the part held only spacing and is written without a currency code.
    std::size_t a = 0, b = part.size();
    while (a < b && IsSpacing(part[a])) ++a;
    while (b > a && IsSpacing(part[b - 1])) --b;
    if (a == b) {
      put_range(part, 0, part.size());
      return;
    }
    bool font_has = true;
    for (std::size_t i = a; i < b; ++i) {
      // Changed in place, so when the font has the ordinary sign, that one is written: a
      // full-width yen sign U+FFE5 comes out as U+00A5.
      part[i] = MapFullWidthCurrency(part[i]);
      if (!IsWhiteSpace(part[i]) && !has_glyph(part[i])) font_has = false;
    }
    if (font_has || currency_code.empty()) {
      put_range(part, 0, part.size());
      return;
    }
    put_range(part, 0, a);
    // A space is added only where the sign touched the number. In "12,50 ₺" the part already
    // begins with a space, a is 1, and that space is kept instead.
    if (!leading_part && a == 0) utf::AppendUtf8(out, kNoBreakSpace);
    out += currency_code;
    if (leading_part && b == part.size()) utf::AppendUtf8(out, kNoBreakSpace);
    for (std::size_t i = b; i < part.size(); ++i) utf::AppendUtf8(out, part[i]);
  };

  currency_part(cps.substr(0, first), true);
  // The range includes the last digit, so grouping and decimal separators between digits stay with
  // the number.
  put_range(cps, first, last + 1);
  currency_part(cps.substr(last + 1), false);
  return out;
}

// Moves the current language's font ahead of the other language fonts, which matters because the
// Japanese, Korean and Chinese fonts cover many of the same characters. Only the slots these fonts
// already occupy are refilled; other fonts and null entries keep their places.
void Loc::ApplyFontOrder() {
  const auto& list = ui::fonts::Fallbacks();
  const int current = S().language_index;
  std::vector<std::size_t> slots;
  std::vector<std::pair<int, std::shared_ptr<ui::Font>>> ranked;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i]) continue;
    for (int l = 0; l < kLanguageCount; ++l) {
      const auto& font = kLanguages[static_cast<std::size_t>(l)].FallbackFont;
      if (!font.empty() && list[i]->name() == font) {
        slots.push_back(i);
        // Rank 0 goes to the current language and the rest follow list order. With Korean active
        // the ranks are Korean 0, Japanese 7 and Traditional Chinese 11.
        ranked.emplace_back(l == current ? 0 : l + 1, list[i]);
        break;
      }
    }
  }
  // A stable sort keeps two entries of equal rank, such as two fonts of the same name, in their
  // present order.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  bool changed = false;
  auto reordered = list;
  for (std::size_t k = 0; k < slots.size(); ++k) {
    if (reordered[slots[k]] != ranked[k].second) changed = true;
    reordered[slots[k]] = ranked[k].second;
  }
  // Only a real change, since every cached text layout is rebuilt when the list changes.
  if (changed) ui::fonts::SetFallbacks(std::move(reordered));
}

// DurationParts chooses the range first..last of units to show, and each one goes through its own
// translated template before being joined with a space.
std::string Loc::Duration(double seconds, int max_units, bool pad_minor, bool show_zero_minor) {
  const DurationParts p = DurationParts::Split(seconds, max_units, show_zero_minor);
  std::string out;
  for (int i = p.first; i <= p.last; ++i) {
    if (!out.empty()) out += ' ';
    // The leading unit is never padded. With pad_minor, one hour and five minutes pass "1" and
    // "05" to their templates.
    const std::string number = fmt::Format(p.units[i], pad_minor && i != p.first ? "00" : "0");
    out += Get(Keys().units[static_cast<std::size_t>(i)], number);
  }
  return out;
}

std::string Loc::DurationUnit(std::int64_t amount, TimeUnit unit) {
  const auto i = static_cast<std::size_t>(unit);
  // A unit outside the four known ones gives the bare number. A negative value turns into a huge
  // index and is caught here as well.
  if (i >= 4) return std::to_string(amount);
  return Get(Keys().units[i], fmt::ToInvariant(amount));
}

// A value without a declared member is looked up under its numbered key, and Get returns that key
// if no table has it, so an unknown value shows up as text such as "Content.Weapon.8".
std::string Loc::WeaponName(AttackKind kind) { return Get(Keys().weapon_name.Key(static_cast<int>(kind))); }
std::string Loc::WeaponDescription(AttackKind kind) { return Get(Keys().weapon_desc.Key(static_cast<int>(kind))); }
std::string Loc::SkillName(SkillKind kind) { return Get(Keys().skill_name.Key(static_cast<int>(kind))); }
std::string Loc::SkillDescription(SkillKind kind) { return Get(Keys().skill_desc.Key(static_cast<int>(kind))); }
std::string Loc::RarityName(Rarity rarity) { return Get(Keys().rarity.Key(static_cast<int>(rarity))); }
std::string Loc::ChestName(ChestType type) { return Get(Keys().chest.Key(static_cast<int>(type))); }
std::string Loc::ItemTypeName(InventoryItemType type) { return Get(Keys().item_type.Key(static_cast<int>(type))); }
std::string Loc::BlockName(BlockKind kind) { return Get(Keys().block_name.Key(static_cast<int>(kind))); }
std::string Loc::BlockDescription(BlockKind kind) { return Get(Keys().block_desc.Key(static_cast<int>(kind))); }
// The id goes into the key exactly as given, letter case included, since table keys compare byte
// for byte.
std::string Loc::ItemName(std::string_view id) { return Get("Content.Item." + std::string(id)); }
std::string Loc::DroneName(std::string_view id) { return Get("Content.Drone." + std::string(id)); }
std::string Loc::SatelliteName(std::string_view id) { return Get("Content.Satellite." + std::string(id)); }
std::string Loc::ConstellationName(std::string_view id) { return Get("Content.Constellation." + std::string(id)); }
std::string Loc::Level(std::int64_t level) { return Get("Common.Level", level); }
std::string Loc::Planet(std::int64_t planet) { return Get("Common.Planet", planet); }
std::string Loc::Galaxy(std::int64_t galaxy) { return Get("Common.Galaxy", galaxy); }

// Lists the keys of declared members and of the time units. Keys built from item, drone, satellite
// or constellation ids are not included, nor are numbered keys for gaps.
std::vector<std::string> Loc::EnumerationKeys() {
  std::vector<std::string> out;
  const KeyTables& k = Keys();
  for (const KeyTable* t : {&k.weapon_name, &k.weapon_desc, &k.skill_name, &k.skill_desc, &k.rarity, &k.chest,
                            &k.item_type, &k.block_name, &k.block_desc})
    t->AppendTo(out);
  out.insert(out.end(), k.units.begin(), k.units.end());
  return out;
}

void Loc::SetResourceReader(ResourceReader reader) {
  S().reader = std::move(reader);
  // The remembered answers came from the previous source. Tables already loaded stay in use until
  // the next Load.
  S().has_table.clear();
}

void Loc::SetAssetDir(std::string dir) {
  S().asset_dir = std::move(dir);
  S().has_table.clear();
}

bool Loc::HasTable(std::string_view code) {
  const int i = IndexOf(code);
  if (i < 0) return false;
  const std::string canonical = Canonical(code);
  auto& known = S().has_table;
  auto it = known.find(canonical);
  // Both outcomes are remembered, so a missing table is not looked for again until the reader or
  // folder changes. Using the canonical code as key lets all spellings of a code share one entry.
  if (it == known.end()) it = known.emplace(canonical, ReadResource("Localization/" + canonical).has_value()).first;
  return it->second;
}

std::string Loc::AssetDir() {
  if (!S().asset_dir.empty()) return S().asset_dir;
  // The search runs once per process. A folder set through SetAssetDir is tested before it, so it
  // takes effect even after the search has run.
  static const std::string found = DefaultAssetDir();
  return found;
}

}  // namespace orv
