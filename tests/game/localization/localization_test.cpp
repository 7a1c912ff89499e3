// Lookups with English fallback, languages, placeholders, durations, casing, prices and labels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "engine/core/core.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/ui/controls.h"
#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/core/loc_duration.h"
#include "game/localization/loc_arabic.h"
#include "game/localization/localization.h"

namespace orv {
namespace {

// Small tables served from memory, so each case shows exactly the entries it is about.
class LocTest : public ::testing::Test {
 protected:
  // Loc, the preferences and the log sink are process-wide, so each test installs its own.
  // ForceInvariantCulture comes last: it drops what an earlier test loaded, and the next load then
  // uses this reader and store.
  void SetUp() override {
    tables["en"] =
        "Common.OK\tOK\n"
        "Common.Level\tLevel {0}\n"
        "Common.Time.Days\t{0}d\nCommon.Time.Hours\t{0}h\nCommon.Time.Minutes\t{0}m\nCommon.Time.Seconds\t{0}s\n"
        "Only.English\tEnglish only\n"
        "Empty.Everywhere\t\n"
        "Empty.InTurkish\tEnglish text\n"
        "Bad.Turkish\tHello {0}\n"
        "Bad.Both\tOops {2}\n"
        "Greeting\tHi {0}, {1}!\n";
    tables["tr"] =
        "Common.OK\tTamam\n"
        "Common.Time.Hours\t{0} sa\n"
        "Empty.Everywhere\t\n"
        "Empty.InTurkish\t\n"
        "Bad.Turkish\tMerhaba {1}\n"
        "Bad.Both\tHata {1}\n";
    tables["ar"] = "Common.OK\tحسنا\n";
    tables["pt-BR"] = "Common.OK\tCerto\n";
    Loc::SetResourceReader([this](std::string_view name) -> std::optional<std::string> {
      ++reads;
      const std::string_view prefix = "Localization/";
      if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
      const auto it = tables.find(std::string(name.substr(prefix.size())));
      if (it == tables.end()) return std::nullopt;
      return it->second;
    });
    auto store = std::make_unique<MemoryPreferenceStore>();
    // SetPrefs takes ownership, so this raw pointer is valid only until TearDown puts another
    // store in its place.
    prefs = store.get();
    SetPrefs(std::move(store));
    log::SetSink([this](log::Level, const std::string& line) { warnings.push_back(line); });
    Loc::ForceInvariantCulture();
  }
  // The reader and the sink capture the fixture, so both have to go before it is destroyed.
  void TearDown() override {
    Loc::SetResourceReader(nullptr);
    Loc::ForceInvariantCulture();
    log::SetSink(nullptr);
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }
  // Writes the code straight to the store, without the check that SetLanguage makes, so a test can
  // also start from an unlisted code. Dropping the tables makes EnsureLoaded read the store again.
  void Use(std::string_view code) {
    prefs->SetString("loc_language", code);
    Loc::ForceInvariantCulture();
    Loc::EnsureLoaded();
  }

  std::map<std::string, std::string> tables;
  MemoryPreferenceStore* prefs = nullptr;
  std::vector<std::string> warnings;
  int reads = 0;
};

TEST_F(LocTest, LookupFallsBackToEnglishKeyByKey) {
  Use("tr");
  EXPECT_EQ(Loc::Language(), "tr");
  EXPECT_EQ(Loc::Get("Common.OK"), "Tamam");
  EXPECT_EQ(Loc::Get("Only.English"), "English only");
  // An empty translation counts as missing, but if English is empty as well the result is the
  // empty text and not the key.
  EXPECT_EQ(Loc::Get("Empty.InTurkish"), "English text");
  EXPECT_EQ(Loc::Get("Empty.Everywhere"), "");
  EXPECT_EQ(Loc::Get("Missing.Key"), "Missing.Key");
  EXPECT_EQ(Loc::Get(""), "");

  EXPECT_TRUE(Loc::Has("Common.OK"));
  EXPECT_TRUE(Loc::Has("Empty.Everywhere"));  // English holds the key, if empty
  EXPECT_FALSE(Loc::Has("Missing.Key"));
  EXPECT_FALSE(Loc::Has(""));
  EXPECT_EQ(Loc::GetOr("Missing.Key", "Star 7"), "Star 7");
  EXPECT_EQ(Loc::GetOr("Common.OK", "unused"), "Tamam");
}

TEST_F(LocTest, TablesLoadOnceOnFirstUse) {
  EXPECT_EQ(reads, 0);
  Use("tr");
  EXPECT_EQ(reads, 2);  // English and Turkish
  for (int i = 0; i < 3; ++i) Loc::Get("Common.OK");
  EXPECT_EQ(reads, 2);
}

TEST_F(LocTest, MissingTableUsesEnglish) {
  Use("fr");
  EXPECT_EQ(Loc::Language(), "en");
  EXPECT_EQ(Loc::Get("Common.OK"), "OK");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "[Loc] No table for 'fr' under Resources/Localization — falling back to English.");

  tables.erase("en");
  Use("en");
  EXPECT_EQ(Loc::Get("Common.OK"), "Common.OK");  // no English table: every key shows itself
}

TEST_F(LocTest, SetLanguageStoresLoadsAndAnnounces) {
  Use("en");
  int changed = 0;
  // The handler holds a reference to a local, so the connection is cut before the test returns.
  auto conn = Loc::LanguageChanged().Connect([&] { ++changed; });
  const int saves = prefs->save_count();

  Loc::SetLanguage("xx");
  EXPECT_EQ(Loc::Language(), "en");
  EXPECT_EQ(changed, 0);
  EXPECT_FALSE(prefs->HasKey("loc_language") && prefs->GetString("loc_language") == "xx");
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings.back(), "[Loc] Unsupported language 'xx'.");

  Loc::SetLanguage("tr");
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(Loc::Get("Common.OK"), "Tamam");
  EXPECT_EQ(prefs->GetString("loc_language"), "tr");
  EXPECT_EQ(prefs->save_count(), saves + 1);
  EXPECT_EQ(Loc::CasingCulture(), "tr-TR");
  conn.Disconnect();
}

TEST_F(LocTest, CodesMatchInAnyCaseAndLoadTheListedTable) {
  EXPECT_TRUE(Loc::IsSupported("PT-br"));
  EXPECT_EQ(Loc::IndexOf("zh-tw"), 10);
  EXPECT_EQ(Loc::IndexOf(""), -1);
  EXPECT_EQ(Loc::IndexOf("pt"), -1);
  // The table file is named as the list spells the code, whatever case the caller used.
  Loc::SetLanguage("PT-br");
  EXPECT_EQ(Loc::Language(), "pt-BR");
  EXPECT_EQ(Loc::Get("Common.OK"), "Certo");
  EXPECT_EQ(prefs->GetString("loc_language"), "pt-BR");
  EXPECT_EQ(Loc::CurrentLanguage().NativeName, "Português (Brasil)");
}

TEST_F(LocTest, StoredCodeElseDeviceLanguage) {
  const char* saved_language = std::getenv("LANGUAGE");
  const char* saved_all = std::getenv("LC_ALL");
  // The values are copied because setenv and unsetenv may invalidate what getenv returned. After
  // that the pointers serve only to tell an unset variable from an empty one.
  const std::string keep_language = saved_language ? saved_language : "";
  const std::string keep_all = saved_all ? saved_all : "";
  unsetenv("LANGUAGE");
  setenv("LC_ALL", "tr_TR.UTF-8", 1);

  Use("not-a-code");
  EXPECT_EQ(Loc::Language(), "tr");
  EXPECT_EQ(prefs->GetString("loc_language"), "not-a-code");  // the detected code is not stored
  Use("ar");
  EXPECT_EQ(Loc::Language(), "ar");
  EXPECT_TRUE(Loc::CurrentLanguage().IsRightToLeft);

  // LANGUAGE was only cleared, so it needs restoring only if it had a value; LC_ALL was
  // overwritten and has to be removed if it was unset before.
  if (saved_language) setenv("LANGUAGE", keep_language.c_str(), 1);
  if (saved_all) setenv("LC_ALL", keep_all.c_str(), 1); else unsetenv("LC_ALL");
}

// A development run's --language shows its language over whatever a scenario stores, until the
// player picks one from the list.
TEST_F(LocTest, AForcedLanguageOutlastsTheStoredOneUntilThePlayerChooses) {
  EXPECT_FALSE(Loc::ForceLanguage("xx"));
  // Forcing accepts any case, like SetLanguage, and happens here before the first load, so
  // Language below loads Turkish although the store says English.
  ASSERT_TRUE(Loc::ForceLanguage("TR"));
  prefs->SetString("loc_language", "en");
  EXPECT_EQ(Loc::Language(), "tr");
  EXPECT_EQ(Loc::Get("Common.OK"), "Tamam");
  EXPECT_EQ(prefs->GetString("loc_language"), "en") << "a forced language is not stored";
  ASSERT_TRUE(Loc::ForceLanguage("pt-BR")) << "forcing after the first load reloads";
  EXPECT_EQ(Loc::Get("Common.OK"), "Certo");

  // Choosing a language ends the forcing and stores the choice, which is why the reload below
  // finds Arabic and not the forced pt-BR.
  Loc::SetLanguage("ar");
  EXPECT_EQ(Loc::Language(), "ar");
  Loc::ForceInvariantCulture();  // tables dropped: the next load reads the store again
  EXPECT_EQ(Loc::Language(), "ar");
}

TEST(LocLanguages, DeviceLanguageCodes) {
  // Several system languages share a code: Belarusian maps to Russian, and plain or simplified
  // Chinese to English, while only traditional Chinese gets zh-TW.
  const std::pair<SystemLanguage, const char*> cases[] = {
      {SystemLanguage::Arabic, "ar"},          {SystemLanguage::Belarusian, "ru"},
      {SystemLanguage::French, "fr"},          {SystemLanguage::German, "de"},
      {SystemLanguage::Italian, "it"},         {SystemLanguage::Japanese, "ja"},
      {SystemLanguage::Korean, "ko"},          {SystemLanguage::Portuguese, "pt-BR"},
      {SystemLanguage::Russian, "ru"},         {SystemLanguage::Spanish, "es"},
      {SystemLanguage::Turkish, "tr"},         {SystemLanguage::Ukrainian, "uk"},
      {SystemLanguage::ChineseTraditional, "zh-TW"}, {SystemLanguage::Chinese, "en"},
      {SystemLanguage::ChineseSimplified, "en"}, {SystemLanguage::English, "en"},
      {SystemLanguage::Other, "en"},           {SystemLanguage::Unknown, "en"},
  };
  for (const auto& [lang, code] : cases) EXPECT_EQ(Loc::CodeForSystemLanguage(lang), code) << code;
  // Every detected code is a listed language.
  for (const auto& [lang, code] : cases) EXPECT_TRUE(Loc::IsSupported(code));
  // The cases above name 13 different codes and each is listed, so a list of 13 without duplicates
  // is covered completely.
  EXPECT_EQ(Loc::Languages().size(), 13u);
  EXPECT_EQ(Loc::Languages()[2].NativeName, "العربية");
}

TEST_F(LocTest, Placeholders) {
  Use("tr");
  EXPECT_EQ(Loc::Get("Greeting", "Ada", 3), "Hi Ada, 3!");
  EXPECT_EQ(Loc::Get("Common.Level", 1.5), "Level 1.5");  // invariant decimal point
  EXPECT_EQ(Loc::Format("Greeting", "Hi {0}", {}), "Hi {0}");  // no arguments: as it stands
  EXPECT_TRUE(warnings.empty());

  // {1} with one argument: warning, then the English template.
  EXPECT_EQ(Loc::Get("Bad.Turkish", "Ada"), "Hello Ada");
  ASSERT_EQ(warnings.size(), 1u);
  // The warning names the key, the language and the template that failed. One argument fills only
  // {0}, so {1} is out of range.
  EXPECT_EQ(warnings[0], "[Loc] Bad placeholders in 'Bad.Turkish' (tr): \"Merhaba {1}\"");
  // Both templates bad: the unformatted current template.
  EXPECT_EQ(Loc::Get("Bad.Both", "Ada"), "Hata {1}");
  // An unclosed brace under an unknown key has no English template to fall back on, so the text
  // comes back unchanged instead of throwing.
  EXPECT_EQ(Loc::Format("No.Key", "{0", {fmt::Arg(1)}), "{0");
}

TEST_F(LocTest, Durations) {
  Use("en");
  struct Case {
    double seconds;
    int max_units;
    bool pad;
    bool show_zero;
    const char* text;
  };
  // 90061 is 86400 + 3600 + 60 + 1, one of each unit. With padding, the units after the first get
  // two digits. Without show_zero a trailing zero goes ("1h"), but zeros between two shown units
  // stay ("1d 0h 0m 59s"). Fractions are cut, and negative input and NaN read 0s. A limit of 0
  // acts as 1, so 125 seconds give "2m". 1e300 is held at 106751991167300 days, the whole days in
  // the largest signed 64-bit count of seconds.
  const Case cases[] = {
      {90061, 2, false, true, "1d 1h"},
      {90061, 4, true, true, "1d 01h 01m 01s"},
      {3725, 2, false, true, "1h 2m"},
      {3600, 2, false, true, "1h 0m"},
      {3600, 2, false, false, "1h"},
      {86400 + 59, 4, false, false, "1d 0h 0m 59s"},
      {42, 2, false, true, "42s"},
      {0, 2, false, true, "0s"},
      {-5, 2, false, true, "0s"},
      {59.99, 2, false, true, "59s"},
      {std::nan(""), 2, false, true, "0s"},
      {125, 0, false, true, "2m"},
      {1e300, 1, false, true, "106751991167300d"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Loc::Duration(c.seconds, c.max_units, c.pad, c.show_zero), c.text) << c.seconds;
  EXPECT_EQ(Loc::DurationUnit(7, Loc::TimeUnit::Minutes), "7m");

  // Before the service installs its formatter, durations read as they do in English.
  const LocDuration::Formatter installed = std::exchange(LocDuration::Installed, nullptr);
  for (const auto& c : cases)
    EXPECT_EQ(LocDuration::Format(c.seconds, c.max_units, c.pad, c.show_zero), c.text) << c.seconds;
  // The hook is process-wide and was set to null above; unless it is put back, the Turkish check
  // below would read English.
  LocDuration::Installed = installed;

  // The notation's duration hook speaks the current language.
  Loc::SetLanguage("tr");
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds, and the default limit drops the seconds.
  // Turkish has its own text for hours only, so the minutes come from English.
  EXPECT_EQ(LocDuration::Format(3725), "1 sa 2m");
  EXPECT_EQ(Loc::DurationUnit(3, Loc::TimeUnit::Hours), "3 sa");
}

TEST(LocCasing, TurkishUpperCaseOutsideTags) {
  // In Turkish the dotted i becomes İ and the dotless ı becomes I, while en-US turns i into a
  // plain I. Text between "<" and ">" keeps its case, so tag names and colour values are not
  // altered. A "<" that is never closed leaves the rest as it was.
  const struct {
    const char* in;
    const char* culture;
    const char* out;
  } cases[] = {
      {"istanbul", "tr-TR", "İSTANBUL"},
      {"<b>istanbul</b>", "tr-TR", "<b>İSTANBUL</b>"},
      {"ılık <color=#ffcc00>iz</color> i", "tr-TR", "ILIK <color=#ffcc00>İZ</color> İ"},
      {"a <lone tag", "tr-TR", "A <lone tag"},
      {"istanbul", "en-US", "ISTANBUL"},
  };
  for (const auto& c : cases) EXPECT_EQ(Loc::UpperOutsideTags(c.in, c.culture), c.out) << c.in;
}

TEST(LocPrice, CurrencySignsTheFontLacks) {
  // A font with the basic Latin letters, digits and "$", "₩" and the ordinary space, nothing else.
  auto has = [](char32_t c) { return (c >= 0x20 && c < 0x7F) || c == 0x20A9; };
  // The code replaces the whole sign, so "zł" becomes PLN although the font has the z. Where the
  // sign touched the digits, U+00A0 goes between them; it is written although the predicate
  // rejects it too. The direction mark U+200F is likewise kept, and an ordinary space that was
  // already there stays ordinary.
  const struct {
    const char* price;
    const char* code;
    const char* out;
  } cases[] = {
      {"¥1,200", "JPY", "JPY\u00A01,200"},
      {"1,000 ₩", "KRW", "1,000 ₩"},
      {"￦1,000", "KRW", "₩1,000"},          // full-width sign mapped to one the font has
      {"$4.99", "USD", "$4.99"},
      {"4,99\u202F€", "EUR", "4,99\u00A0EUR"},  // narrow space the font lacks, then the code
      {"4,99€", "EUR", "4,99\u00A0EUR"},        // glued sign: a no-break space before the code
      {"1 234,50 zł", "PLN", "1 234,50 PLN"},
      {"\u200F€ 5", "EUR", "\u200FEUR 5"},
      {"¥1,200", "", "¥1,200"},               // no code to fall back to
      {"Free", "USD", "Free"},                // no digit
      {"", "USD", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Loc::PriceForFont(c.price, c.code, has), c.out) << c.price;
  // The cast picks the overload for a font pointer; with no font the price is returned unchanged.
  EXPECT_EQ(Loc::PriceForFont("¥1,200", "JPY", static_cast<const ui::Font*>(nullptr)), "¥1,200");
}

// Labels on engine objects (no drawing).
class LocLabelTest : public LocTest {
 protected:
  void SetUp() override {
    LocTest::SetUp();
    Engine::Reset();
  }
  void TearDown() override {
    Engine::Reset();
    LocTest::TearDown();
  }
  ui::Label* MakeLabel() { return ui::CreateUiObject("label")->AddComponent<ui::Label>(); }
};

TEST_F(LocLabelTest, RightToLeftOnlyForArabicText) {
  Use("ar");
  ui::Label* label = MakeLabel();
  Loc::Set(*label, "Common.OK");
  EXPECT_TRUE(label->isRightToLeft());
  // The label holds the shaped text, so the expected value goes through LocArabic::Prepare as
  // well.
  EXPECT_EQ(label->text(), LocArabic::Prepare(std::string_view("حسنا")));
  Loc::SetText(*label, "Score 12");  // no Arabic: drawn left to right, unshaped
  EXPECT_FALSE(label->isRightToLeft());
  EXPECT_EQ(label->text(), "Score 12");
  // Literal texts (a player's or a configured name) and labels in the world take the same way.
  Loc::SetPlainText(*label, "حسنا <b>");
  EXPECT_TRUE(label->isRightToLeft());
  EXPECT_TRUE(label->plainText());
  EXPECT_EQ(label->text(), LocArabic::Prepare(std::string_view("حسنا <b>")));
  auto* world = ui::CreateUiObject("world")->AddComponent<ui::WorldLabel>();
  Loc::SetText(*world, "حسنا");
  EXPECT_TRUE(world->block().settings.right_to_left);
  EXPECT_EQ(world->text(), LocArabic::Prepare(std::string_view("حسنا")));
  Loc::SetPlainText(*world, "Nova198");
  EXPECT_FALSE(world->block().settings.right_to_left);
  EXPECT_EQ(world->text(), "Nova198");

  Use("en");
  // The flag is set by hand first, so the check below shows that SetText clears it and does not
  // just find the default.
  label->setRightToLeft(true);
  Loc::SetText(*label, "حسنا");  // Arabic text in a left-to-right language is left alone
  EXPECT_FALSE(label->isRightToLeft());
  EXPECT_EQ(label->text(), "حسنا");
}

// A store description wrapped in a right-to-left label: every line ends on the right, the last
// (shorter) one too; the same label in English starts each line on the left.
TEST_F(LocLabelTest, ArabicWrappedLinesEndOnTheRight) {
  if (!ui::fonts::EnsureSystemFonts()) GTEST_SKIP() << "Noto fonts are not installed";
  struct Case {
    const char* language;
    bool ends_right;
  };
  for (const Case& c : {Case{"ar", true}, Case{"en", false}}) {
    SCOPED_TRACE(c.language);
    // Both tables are extended before Use, since a load reads them once. The second pass adds the
    // same lines again, which changes nothing because a repeated key takes its last value.
    tables["en"] += "Store.Description\tNo ad breaks, ship speed {0} for good.\n";
    tables["ar"] += "Store.Description\tبلا فواصل إعلانية، وسرعة السفينة {0} إلى الأبد.\n";
    Use(c.language);
    ui::Label* label = MakeLabel();
    label->rectTransform()->setSizeDelta({260, 400});
    label->setFontSize(24);
    // The alignment is Left for both languages; right-to-left text turns it round, so the Arabic
    // lines end on a common right edge.
    label->setAlignment(ui::HAlign::Left, ui::VAlign::Top);
    label->setWordWrap(true);
    Loc::Set(*label, "Store.Description", "x2.0");
    const ui::TextLayout& t = label->CurrentLayout();
    // With a single line the edge checks below would hold for any alignment.
    ASSERT_GE(t.lines.size(), 2u) << label->text();
    // The first loop finds the outermost edges, the second holds each line to them within half a
    // unit. For Arabic the right edge is x plus width, so a shorter last line must start further
    // in.
    float right = 0, left = 1e9f;
    for (const ui::TextLine& line : t.lines) {
      right = std::max(right, line.x + line.width);
      left = std::min(left, line.x);
    }
    for (const ui::TextLine& line : t.lines) {
      if (c.ends_right) EXPECT_NEAR(line.x + line.width, right, 0.5f);
      else EXPECT_NEAR(line.x, left, 0.5f);
    }
  }
}

// What the UI kit builds with a text (a label, a button's caption, a popup's title) is shaped too.
TEST_F(LocLabelTest, TextsHandedToTheKitAreShapedRightToLeft) {
  Use("ar");
  const std::string ok = Loc::Get("Common.OK");
  ui::Label* label = ui::kit::Label(nullptr, ok).label();
  ui::Label* caption = ui::kit::Button(nullptr, ok).caption();
  auto popup = ui::kit::Popup(nullptr, ok, {400, 300});
  ui::Label* title = nullptr;
  for (ui::Label* l : popup.object()->GetComponentsInChildren<ui::Label>())
    if (l->gameObject()->name() == "Title") title = l;
  ASSERT_NE(title, nullptr);
  for (ui::Label* l : {label, caption, title}) {
    EXPECT_TRUE(l->isRightToLeft());
    EXPECT_EQ(l->text(), LocArabic::Prepare(ok));
  }
  ui::kit::LabelElement(label->gameObject()).Text("Score 12");
  EXPECT_FALSE(label->isRightToLeft());
  EXPECT_EQ(label->text(), "Score 12");
}

TEST_F(LocLabelTest, TurkishUpperCaseStyle) {
  Use("tr");
  ui::Label* upper = MakeLabel();
  upper->setFontStyle(ui::kStyleUpperCase);
  ui::Label* normal = MakeLabel();
  // For Turkish, SetText writes the capitals itself when the label has the upper-case style, as
  // plain upper-casing would turn i into I. The stored text therefore changes, while the normal
  // label keeps its own.
  Loc::SetText(*upper, "<b>istanbul</b>");
  Loc::SetText(*normal, "<b>istanbul</b>");
  EXPECT_EQ(upper->text(), "<b>İSTANBUL</b>");
  EXPECT_EQ(normal->text(), "<b>istanbul</b>");

  Use("en");
  Loc::SetText(*upper, "istanbul");  // other languages leave upper case to the label
  EXPECT_EQ(upper->text(), "istanbul");
}

TEST_F(LocLabelTest, PlaceholderOnlyWhenItIsALabel) {
  Use("tr");
  GameObject* go = ui::CreateUiObject("field");
  auto* field = go->AddComponent<ui::InputField>();
  Loc::SetPlaceholder(*field, "Common.OK");  // no placeholder: nothing happens
  ui::Label* hint = MakeLabel();
  field->setPlaceholder(hint);
  Loc::SetPlaceholder(*field, "Common.OK");
  EXPECT_EQ(hint->text(), "Tamam");
}

TEST(LocFonts, ScriptFontOfTheLanguageComesFirst) {
  if (!ui::fonts::EnsureSystemFonts()) GTEST_SKIP() << "Noto fonts are not installed";
  const auto saved = ui::fonts::Fallbacks();
  auto names = [] {
    std::vector<std::string> out;
    for (const auto& f : ui::fonts::Fallbacks()) out.push_back(f ? f->name() : "-");
    return out;
  };
  const std::string ar(ui::fonts::kArabic), ja(ui::fonts::kJapanese), ko(ui::fonts::kKorean),
      tc(ui::fonts::kTraditionalChinese);
  // The expected orders below hold only from this starting order, with all four fonts installed.
  if (names() != std::vector<std::string>{ar, ja, ko, tc}) GTEST_SKIP() << "not every script font is installed";

  // Empty tables are enough: a language has to have a table to be chosen, but no text is looked
  // up. The reader below refers to this local map, so it is removed before the test returns.
  std::map<std::string, std::string> tables{{"en", ""}, {"ja", ""}, {"ko", ""}, {"zh-TW", ""}};
  Loc::SetResourceReader([&](std::string_view name) -> std::optional<std::string> {
    const auto it = tables.find(std::string(name.substr(std::string_view("Localization/").size())));
    return it == tables.end() ? std::nullopt : std::optional<std::string>(it->second);
  });
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  Loc::ForceInvariantCulture();
  Loc::SetLanguage("ko");
  // The language's own font moves up to second place and the rest keep their order; Arabic stays
  // first. English, with no script font of its own, returns to the starting order.
  EXPECT_EQ(names(), (std::vector<std::string>{ar, ko, ja, tc}));
  Loc::SetLanguage("zh-TW");
  EXPECT_EQ(names(), (std::vector<std::string>{ar, tc, ja, ko}));
  Loc::SetLanguage("en");
  EXPECT_EQ(names(), (std::vector<std::string>{ar, ja, ko, tc}));

  Loc::SetResourceReader(nullptr);
  Loc::ForceInvariantCulture();
  ui::fonts::SetFallbacks(saved);
}

TEST_F(LocTest, EnumerationNames) {
  tables["en"] +=
      "Content.Weapon.ChainArc.Name\tChain Arc\nContent.Weapon.ChainArc.Desc\tJumps\n"
      "Common.Rarity.Epic\tEpic\nContent.Block.Gold.Name\tGold Block\n";
  Use("en");
  // The key is built from a prefix, the enumerator's name and a suffix, here
  // Content.Weapon.ChainArc.Name.
  EXPECT_EQ(Loc::WeaponName(AttackKind::ChainArc), "Chain Arc");
  EXPECT_EQ(Loc::WeaponDescription(AttackKind::ChainArc), "Jumps");
  EXPECT_EQ(Loc::RarityName(ItemRarity::Epic), "Epic");
  EXPECT_EQ(Loc::BlockName(BlockKind::Gold), "Gold Block");
  // A value without a declared member reads the prefix and its number.
  EXPECT_EQ(Loc::WeaponName(static_cast<AttackKind>(8)), "Content.Weapon.8");
  EXPECT_EQ(Loc::SkillName(static_cast<SkillKind>(99)), "Content.Skill.99");
  EXPECT_EQ(Loc::ChestName(static_cast<ChestType>(-1)), "Content.Chest.-1");
  EXPECT_EQ(Loc::ItemName("hull_mk2"), "Content.Item.hull_mk2");
  EXPECT_EQ(Loc::Level(12), "Level 12");
}

}  // namespace
}  // namespace orv
