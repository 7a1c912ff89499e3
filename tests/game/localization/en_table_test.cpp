// The shipped English table: it parses, its templates are well formed, and it has a text for every
// key the code asks for. The keys are collected from the sources (every string literal shaped like
// a key of one of the six groups) and from the name lookups of Loc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "engine/platform/format.h"
#include "engine/platform/prefs.h"
#include "engine/platform/utf.h"
#include "engine/ui/font.h"
#include "game/localization/loc_arabic.h"
#include "game/localization/localization.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

const fs::path kRoot = ORV_SOURCE_DIR;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return std::move(s).str();
}

LocTable English() { return ParseLocTable(ReadAll(kRoot / "assets/Localization/en.txt")); }

// Key literal -> the first file that names it.
std::map<std::string, std::string> KeysInSources() {
  static const std::regex kKey(R"re("((?:Common|Content|Popups|Messages|UI|Events)\.[A-Za-z0-9_.]*[A-Za-z0-9_])")re");
  std::map<std::string, std::string> keys;
  for (const char* area : {"engine", "services", "game"}) {
    if (!fs::exists(kRoot / area)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / area)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      const std::string text = ReadAll(entry.path());
      for (std::sregex_iterator it(text.begin(), text.end(), kKey), end; it != end; ++it)
        keys.emplace((*it)[1].str(), fs::relative(entry.path(), kRoot).string());
    }
  }
  return keys;
}

TEST(EnglishTable, HasATextForEveryKeyTheCodeAsksFor) {
  const LocTable en = English();
  ASSERT_FALSE(en.empty()) << "assets/Localization/en.txt is missing or empty";
  const auto keys = KeysInSources();
  EXPECT_TRUE(keys.count("Common.Time.Days")) << "the source scan found no keys";
  for (const auto& [key, file] : keys) EXPECT_TRUE(en.count(key)) << key << " (named in " << file << ")";
  for (const auto& key : Loc::EnumerationKeys()) EXPECT_TRUE(en.count(key)) << key << " (Loc name lookup)";
}

// A key written twice leaves one of its screens showing the other's text.
TEST(EnglishTable, NoKeyIsWrittenTwice) {
  std::istringstream in(ReadAll(kRoot / "assets/Localization/en.txt"));
  std::map<std::string, int> first_line;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    const std::string key = line.substr(0, line.find('\t'));
    const auto [at, fresh] = first_line.emplace(key, n);
    EXPECT_TRUE(fresh) << key << " on lines " << at->second << " and " << n;
  }
}

TEST(EnglishTable, TextsAreFilledAndTemplatesWellFormed) {
  const std::vector<fmt::Arg> args{1, 2, 3, 4, 5, 6};  // the most any text takes
  for (const auto& [key, text] : English()) {
    EXPECT_FALSE(text.empty()) << key;
    EXPECT_TRUE(fmt::TryComposite(text, args).has_value()) << key << ": " << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << key;
  }
}

// Each listed language reads its own table from the asset folder, English its own texts.
TEST(LanguageTables, EachLanguageLoadsItsOwnTableFromTheAssetFolder) {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  Loc::SetAssetDir((kRoot / "assets").string());
  Loc::ForceInvariantCulture();
  for (const Loc::LanguageInfo& l : Loc::Languages()) {
    Loc::SetLanguage(l.Code);
    EXPECT_EQ(Loc::Language(), l.Code);
    EXPECT_TRUE(Loc::HasTable(l.Code)) << l.Code;
    if (l.Code != "en") { EXPECT_NE(Loc::Get("Common.Retry"), "Retry") << l.Code << " shows English"; }
  }
  Loc::SetLanguage("en");
  EXPECT_EQ(Loc::Get("Common.Retry"), "Retry");
  EXPECT_EQ(Loc::Duration(3725), "1 h 2 min");
  EXPECT_EQ(Loc::WeaponName(AttackKind::ChainArc), "Chain Arc");
  Loc::SetAssetDir("");
  Loc::ForceInvariantCulture();
}

// Every other language's table against English: every key, no key English lacks, the same
// placeholders and rich-text tags in the same order, the same line breaks. The failure lists what
// is wrong, table by table.
TEST(LanguageTables, EachHasEveryEnglishKeyWithTheSamePlaceholdersAndTags) {
  const LocTable en = English();
  ASSERT_FALSE(en.empty());
  static const std::regex kSlot(R"(\{[0-9]+(?::[^}]*)?\})");
  static const std::regex kTag(R"(<[^>]+>)");
  auto all = [](const std::string& text, const std::regex& rx) {
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), rx), end; it != end; ++it) out.push_back(it->str());
    return out;
  };
  int tables = 0;
  for (const Loc::LanguageInfo& l : Loc::Languages()) {
    const std::string code(l.Code);
    const fs::path file = kRoot / "assets/Localization" / (code + ".txt");
    if (code == "en") continue;
    ASSERT_TRUE(fs::exists(file)) << file << " is missing";
    ++tables;
    const std::string raw = ReadAll(file);
    const LocTable table = ParseLocTable(raw);
    std::vector<std::string> missing, extra, wrong, twice;
    {
      std::istringstream in(raw);
      std::set<std::string> seen;
      for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#' && !seen.insert(line.substr(0, line.find('\t'))).second)
          twice.push_back(line.substr(0, line.find('\t')));
    }
    for (const auto& [key, text] : en)
      if (!table.count(key)) missing.push_back(key);
    for (const auto& [key, text] : table) {
      const auto it = en.find(key);
      if (it == en.end()) {
        extra.push_back(key);
        continue;
      }
      if (text.empty() || all(text, kSlot) != all(it->second, kSlot) || all(text, kTag) != all(it->second, kTag) ||
          std::count(text.begin(), text.end(), '\n') != std::count(it->second.begin(), it->second.end(), '\n'))
        wrong.push_back(key);
    }
    auto list = [](const std::vector<std::string>& keys) {
      std::string out;
      for (std::size_t i = 0; i < keys.size() && i < 40; ++i) out += "\n  " + keys[i];
      if (keys.size() > 40) out += "\n  ... and " + std::to_string(keys.size() - 40) + " more";
      return out;
    };
    EXPECT_TRUE(missing.empty()) << code << ".txt lacks " << missing.size() << " keys:" << list(missing);
    EXPECT_TRUE(extra.empty()) << code << ".txt has keys English lacks:" << list(extra);
    EXPECT_TRUE(twice.empty()) << code << ".txt writes keys twice (one text hides the other):" << list(twice);
    EXPECT_TRUE(wrong.empty()) << code << ".txt: placeholders, tags or breaks differ from English, or empty:" << list(wrong);
  }
  EXPECT_EQ(tables, Loc::kLanguageCount - 1);
}

// Every character a table shows (Arabic as shaped for drawing) has a glyph in the shipped fonts:
// the Latin default or a script fallback. A missing one draws nothing where a letter should be.
TEST(LanguageTables, EveryCharacterHasAGlyphInTheShippedFonts) {
  if (!ui::fonts::EnsureSystemFonts()) GTEST_SKIP() << "Noto fonts are not installed";
  if (ui::fonts::Fallbacks().size() < 4) GTEST_SKIP() << "not every script font is installed";
  ui::Font* latin = ui::fonts::Default().get();
  static const std::regex kTag(R"(<[^>]+>)");
  for (const Loc::LanguageInfo& l : Loc::Languages()) {
    const std::string code(l.Code);
    std::map<char32_t, std::string> missing;  // code point -> the first key that shows it
    for (const auto& [key, text] : ParseLocTable(ReadAll(kRoot / "assets/Localization" / (code + ".txt")))) {
      std::string shown = std::regex_replace(text, kTag, "");
      if (l.IsRightToLeft) shown = LocArabic::Prepare(shown);
      for (const char32_t cp : utf::ToCodePoints(shown)) {
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) || cp == 0xFEFF)
          continue;  // controls and direction marks draw nothing
        if (!ui::fonts::Resolve(latin, cp)) missing.emplace(cp, key);
      }
    }
    std::string list;
    for (const auto& [cp, key] : missing) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
      list += "\n  " + std::string(hex) + " in " + key;
    }
    EXPECT_TRUE(missing.empty()) << code << ".txt shows characters no font has:" << list;
  }
}

}  // namespace
}  // namespace orv
