/*
 * Maps a locale name to a SystemLanguage by plain string work, and picks the environment variable
 * that supplies the name. DeviceSystemLanguage settles on one name and hands it to
 * SystemLanguageFromLocale, which cuts it down to its language letters and looks them up, with
 * Chinese split further by script or region.
 */
#include "engine/platform/system_language.h"

#include <cstdlib>
#include <string>

namespace orv {

namespace {

// Changes A to Z alone, so the result does not vary with the C locale as std::tolower's can.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsLetters(std::string_view s) {
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  // An empty part fails too, so "_TR" ends as Unknown rather than Other.
  return !s.empty();
}

std::string_view Env(const char* name) {
  const char* v = std::getenv(name);
  // A string_view must not be built from null; an unset variable therefore reads the same as an
  // empty one.
  return v ? std::string_view(v) : std::string_view();
}

bool IsUnsetLocale(std::string_view locale) {
  return locale.empty() || locale == "C" || locale == "POSIX";
}

}  // namespace

SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
  // Codeset and modifier say nothing about the language.
  locale = locale.substr(0, locale.find_first_of(".@"));
  // Tested after the cut, so that "C.UTF-8" counts as "C".
  if (IsUnsetLocale(locale)) return SystemLanguage::Unknown;
  const std::size_t sep = locale.find_first_of("_-");
  const std::string_view lang_part = locale.substr(0, sep);
  if (!IsLetters(lang_part)) return SystemLanguage::Unknown;
  const std::string lang = Lower(lang_part);

  if (lang == "zh") {
    std::string_view rest = sep == std::string_view::npos ? std::string_view() : locale.substr(sep + 1);
    // The first part that tells decides, and others are skipped: "zh-Hant-CN" is Traditional,
    // because the script comes before the region.
    while (!rest.empty()) {
      const std::size_t next = rest.find_first_of("_-");
      const std::string part = Lower(rest.substr(0, next));
      if (part == "hant" || part == "tw" || part == "hk" || part == "mo") return SystemLanguage::ChineseTraditional;
      if (part == "hans" || part == "cn" || part == "sg") return SystemLanguage::ChineseSimplified;
      if (next == std::string_view::npos) break;
      rest.remove_prefix(next + 1);
    }
    return SystemLanguage::Chinese;
  }

  struct Entry {
    const char* code;
    SystemLanguage language;
  };
  static constexpr Entry kLanguages[] = {
      {"ar", SystemLanguage::Arabic},     {"be", SystemLanguage::Belarusian},
      {"en", SystemLanguage::English},    {"fr", SystemLanguage::French},
      {"de", SystemLanguage::German},     {"it", SystemLanguage::Italian},
      {"ja", SystemLanguage::Japanese},   {"ko", SystemLanguage::Korean},
      {"pt", SystemLanguage::Portuguese}, {"ru", SystemLanguage::Russian},
      {"es", SystemLanguage::Spanish},    {"tr", SystemLanguage::Turkish},
      {"uk", SystemLanguage::Ukrainian},
  };
  // The whole code must match: "eng" gives Other although "en" is listed.
  for (const Entry& e : kLanguages)
    if (lang == e.code) return e.language;
  return SystemLanguage::Other;
}

SystemLanguage DeviceSystemLanguage() {
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = Env(name);
    if (!locale.empty()) break;
  }
  // Checked before LANGUAGE is read: LC_ALL=C gives Unknown even with LANG=tr_TR.UTF-8 and
  // LANGUAGE=tr.
  if (IsUnsetLocale(locale.substr(0, locale.find_first_of(".@")))) return SystemLanguage::Unknown;
  // LANGUAGE is a list of preferences ("tr:en") that takes over from the locale for messages.
  const std::string_view preferred = Env("LANGUAGE");
  // Without a colon the whole value is the entry; a list such as ":en" has an empty first entry
  // and leaves the choice to the locale.
  const std::string_view first = preferred.substr(0, preferred.find(':'));
  if (!first.empty()) return SystemLanguageFromLocale(first);
  return SystemLanguageFromLocale(locale);
}

}  // namespace orv
