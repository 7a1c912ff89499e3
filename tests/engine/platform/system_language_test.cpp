/*
 * Checks how a locale name becomes a SystemLanguage and how the process environment picks the
 * locale name. The first test is a plain table over SystemLanguageFromLocale. The second sets four
 * environment variables per case and asks DeviceSystemLanguage. Those variables belong to the
 * whole process, so a fixture records them before the test and puts them back afterwards.
 */
#include "engine/platform/system_language.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

namespace orv {
namespace {

// The table pins that letter case and the separator do not matter ("UK_ua", "pt-BR"), that
// encoding and modifier suffixes are ignored, and that a name without a language part, such as
// "_US", is Unknown while an unlisted language is Other.
TEST(SystemLanguage, FromLocaleNames) {
  struct Case {
    const char* locale;
    SystemLanguage want;
  };
  const Case cases[] = {
      {"tr_TR.UTF-8", SystemLanguage::Turkish},
      {"de_DE@euro", SystemLanguage::German},
      {"pt-BR", SystemLanguage::Portuguese},
      {"pt_PT", SystemLanguage::Portuguese},
      {"be_BY", SystemLanguage::Belarusian},
      {"UK_ua", SystemLanguage::Ukrainian},
      {"ar", SystemLanguage::Arabic},
      {"en_US.UTF-8", SystemLanguage::English},
      {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
      {"zh_HK", SystemLanguage::ChineseTraditional},
      {"zh-Hant-CN", SystemLanguage::ChineseTraditional},  // the script decides first
      {"zh_CN.GB2312", SystemLanguage::ChineseSimplified},
      {"zh-Hans", SystemLanguage::ChineseSimplified},
      {"zh", SystemLanguage::Chinese},
      {"nl_NL", SystemLanguage::Other},
      {"C", SystemLanguage::Unknown},
      {"C.UTF-8", SystemLanguage::Unknown},
      {"POSIX", SystemLanguage::Unknown},
      {"", SystemLanguage::Unknown},
      {"_US", SystemLanguage::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemLanguageFromLocale(c.locale), c.want) << c.locale;
}

// Sets the locale variables for one test and restores them afterwards.
class LocaleEnv : public ::testing::Test {
 protected:
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  void SetUp() override {
    for (const char* n : kNames) {
      const char* v = getenv(n);
      // An unset variable is kept as nullopt, apart from one set to an empty string, so that each
      // is restored as it was. The position in saved_ matches the one in kNames.
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  static void Set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::optional<std::string>> saved_;
};

// LC_ALL wins over LC_MESSAGES, which wins over LANG. With a usable locale, the first entry of
// LANGUAGE overrides the result: "ru:en" over en_US gives Russian.
TEST_F(LocaleEnv, DeviceLanguageFollowsTheLocaleVariables) {
  struct Case {
    const char* language;
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    SystemLanguage want;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "fr_FR.UTF-8", SystemLanguage::French},
      {nullptr, nullptr, "ja_JP.UTF-8", "fr_FR.UTF-8", SystemLanguage::Japanese},
      {nullptr, "ko_KR.UTF-8", "ja_JP.UTF-8", "fr_FR.UTF-8", SystemLanguage::Korean},
      {nullptr, "", "", "es_ES", SystemLanguage::Spanish},  // empty counts as unset
      {"ru:en", nullptr, nullptr, "en_US.UTF-8", SystemLanguage::Russian},
      {"it", nullptr, nullptr, "C", SystemLanguage::Unknown},  // no locale: the list is ignored
      {nullptr, nullptr, nullptr, nullptr, SystemLanguage::Unknown},
  };
  // Each case sets or removes all four variables, so no value carries over from the case before.
  for (const Case& c : cases) {
    Set("LANGUAGE", c.language);
    Set("LC_ALL", c.lc_all);
    Set("LC_MESSAGES", c.lc_messages);
    Set("LANG", c.lang);
    EXPECT_EQ(DeviceSystemLanguage(), c.want) << (c.lang ? c.lang : "(no LANG)");
  }
}

}  // namespace
}  // namespace orv
