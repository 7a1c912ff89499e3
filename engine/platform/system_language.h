#pragma once
// The language the device's user chose for the system, as the platform reports it. On desktop
// Linux it comes from the locale environment; a phone build answers from the system's own setting.
#include <string_view>

namespace orv {

enum class SystemLanguage {
  Unknown,  // nothing set, or the "C" / "POSIX" locale
  Other,    // a language outside this list
  Arabic,
  Belarusian,
  Chinese,  // Chinese with no script or region that tells which
  ChineseSimplified,
  ChineseTraditional,
  English,
  French,
  German,
  Italian,
  Japanese,
  Korean,
  Portuguese,
  Russian,
  Spanish,
  Turkish,
  Ukrainian,
};

// The language of a locale name: POSIX ("tr_TR.UTF-8", "zh_TW@euro") or BCP 47 ("zh-Hant-HK",
// "pt-BR"), language letters in any case. Chinese is Traditional for the Hant script or the
// TW, HK and MO regions, Simplified for the Hans script or the CN and SG regions.
SystemLanguage SystemLanguageFromLocale(std::string_view locale);

// The device's system language: the first entry of LANGUAGE when a locale is set, else the
// first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
SystemLanguage DeviceSystemLanguage();

}  // namespace orv
