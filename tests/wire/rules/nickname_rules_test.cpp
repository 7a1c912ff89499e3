/*
 * Checks the nickname rules and the profanity filter they use, mostly with tables of texts and
 * expected answers. A name is trimmed, then judged on length, characters and banned words, and the
 * first failure is the verdict. The filter is also tested alone, against disguised spellings it
 * must catch and ordinary names it must let through. These two sets pull against each other, so a
 * change to the matching needs both to pass.
 */
#include "wire/rules/nickname_rules.h"

#include <gtest/gtest.h>

#include <set>

namespace orv::online {
namespace {

TEST(NicknameRules, ChecksInOrder) {
  struct Row {
    const char* name;
    NicknameVerdict verdict;
  };
  // The length is 3 to 15 characters after trimming, counted in characters and not in bytes. A
  // two-character name with an accent shows the order: it reports Length although its characters
  // are refused too.
  const Row rows[] = {
      {"  ab  ", NicknameVerdict::Length},
      {"abc", NicknameVerdict::Ok},
      {"  abc  ", NicknameVerdict::Ok},
      {"abcdefghijklmno", NicknameVerdict::Ok},
      {"abcdefghijklmnop", NicknameVerdict::Length},
      {"Star Miner 42", NicknameVerdict::Ok},
      {"star_miner", NicknameVerdict::InvalidCharacters},
      {"star-miner", NicknameVerdict::InvalidCharacters},
      {"Jos\xC3\xA9", NicknameVerdict::InvalidCharacters},
      {"<b>x</b>", NicknameVerdict::InvalidCharacters},
      {"a\xC3\xA9", NicknameVerdict::Length},  // two characters, though three bytes
      {"FuCk", NicknameVerdict::Profanity},
      {"F u c k", NicknameVerdict::Profanity},
      {"Phuck", NicknameVerdict::Profanity},
      {"Phuc Nguyen", NicknameVerdict::Ok},
      {"\xD0\x9E\xD0\xBB\xD1\x8F", NicknameVerdict::InvalidCharacters},  // a Cyrillic name
      {"", NicknameVerdict::Length},
  };
  for (const Row& r : rows) EXPECT_EQ(NicknameRules::Check(r.name), r.verdict) << r.name;
  // Only the ends are trimmed, tabs included; the space inside the name stays.
  EXPECT_EQ(NicknameRules::Normalize("  Ace Pilot \t"), "Ace Pilot");
}

TEST(ProfanityFilter, CatchesLookAlikeSpellingsAtWordBoundaries) {
  struct Row {
    const char* text;
    bool banned;
  };
  // Digits and signs are read as the letters they resemble, such as 4 for a, 0 for o and $ for s.
  // The words in this table must stand alone: inside a longer word, as in "class" or "cockpit",
  // the same letters pass.
  const Row rows[] = {
      {"shit", true},         {"SHIT", true},       {"sHiT", true},
      {"5h1t", true},         {"ma$turbate", true},      {"sh!t", true},
      {"b00bs", true},        {"p0rn", true},       {"n4z1", true},
      {"r4p3", true},         {"7w47", true},       {"my shit here", true},
      {"good 4ss", true},     {"class", false},     {"assassin", false},
      {"scunthorpe", false},  {"shitake", false},   {"xshit", false},
      {"Star Miner", false},  {"", false},          {"cockpit", false},
  };
  for (const Row& r : rows) EXPECT_EQ(ProfanityFilter::ContainsProfanity(r.text), r.banned) << r.text;
}

TEST(ProfanityFilter, CatchesSpacedStretchedAndPhoneticForms) {
  // Single letters set apart by spaces are joined, long runs of a letter are shortened, v is read
  // as u and ph as f. Several texts combine two of these, so the steps have to work together.
  for (const char* text : {"F u c k", "f u c k", "F U C K", "Fu ck", "Star F u c k", "f u c k 42", "5 h 1 t",
                           "b i t c h", "c u n t", "a s s", "fuuuck", "FUUUUUCK", "shiiiit", "assss", "Niiigger",
                           "fvck", "FVCK", "pvssy", "Phuck", "PHUCK", "ph4g", "Phuuuck", "Ph u ck", "motherphucker"})
    EXPECT_TRUE(ProfanityFilter::ContainsProfanity(text)) << text;
}

// The words no name holds are caught fused to other text and with a letter only doubled; the
// nickname rules refuse them too.
TEST(ProfanityFilter, CatchesFusedAndDoubledFormsOfWordsNoNameHolds) {
  // These words are found without word boundaries, and also when one space splits them in two or a
  // letter is merely doubled.
  for (const char* text : {"Fucku", "fuuck", "FUUCK", "ffuck", "fucck", "xXFuckerXx", "Fuckface", "IFuckedUp",
                           "Phucku", "fvvck", "f uu ck", "Bitchface", "B1tchy", "niggaz", "Biitch",
                           "Pussyslayer", "Assholes", "ShitheadX", "Bullsh1t", "Fuu ck", "Fuc k", "F uck",
                           "Fu uck", "Fuuu ckk", "Star Fuu ck", "Bit ch", "Whor e", "Nig ger", "Fag got", "Puss y",
                           "Dil do", "Jiz z", "Phu ck", "Phuc k"}) {
    EXPECT_TRUE(ProfanityFilter::ContainsProfanity(text)) << text;
    // The nickname rules report length and characters before profanity, so a longer text or one
    // with these signs would get another verdict. Such texts are tested against the filter only.
    if (NicknameRules::CharacterCount(text) <= NicknameRules::MaxLength &&
        std::string_view(text).find_first_of("!@$|") == std::string_view::npos) {
      EXPECT_EQ(NicknameRules::Check(text), NicknameVerdict::Profanity) << text;
    }
  }
  // The fused words must also be in the banned list, so adding one means adding it to both.
  for (const auto& w : ProfanityFilter::FusedWords())
    EXPECT_TRUE(std::set<std::string>(ProfanityFilter::BannedWords().begin(), ProfanityFilter::BannedWords().end())
                    .count(w))
        << w;
}

// Ordinary names, some holding a banned word inside a longer word, some romanised from languages
// whose names double letters, spell f as "ph" or are short syllables: none is refused. Names in
// other scripts hold no banned word (the nickname rules refuse their characters).
TEST(ProfanityFilter, OrdinaryNamesInManyLanguagesPass) {
  // The near misses guard the joining across spaces. "Dil Dora" and "Phuc Khanh" contain a caught
  // word once the space is removed, yet they must pass while the same letters ending at the word's
  // end are refused. Names with accents or in other scripts are tried on the filter alone, since
  // the nickname check would refuse their characters.
  for (const char* name :
       {"Scunthorpe", "Cockburn", "Hancock", "Dickens", "Dickson", "Penistone", "Essex", "Sussex", "Arsenal",
        "Assange", "Bassam", "Cassandra", "Glasscock", "Shitake", "Dikshit", "Clitheroe", "Titus", "Spicer",
        "Cumming", "Fuchs", "Fukuda", "Fuk Wing", "Lee Fuk Wing", "Phuc Nguyen", "Nguyen Van Phuc", "Phuong",
        "Bich Ngoc", "Pham Thi Bich", "Kum Jin", "Rappe", "Annus", "Anna", "Hannah", "Li Na", "Li Wu", "Jo Ann",
        "De La Cruz", "Ho Van An", "Vu Duc Anh", "Tuan Anh", "Xu Mo", "Ng Ho", "Kuba", "Shiva", "Ashish", "Sasha",
        "Phil", "Phoebe", "Ralph", "Vivek", "Yusuf", "Siobhan", "Xochitl", "Ngozi", "Chukwuemeka", "Kaur",
        "Dhruv", "Oluwaseun", "Mohammed", "Aaliyah", "Star Miner", "Ace Pilot 7", "Wankhede", "Pornchai",
        "Analise", "Shittu", "Hitchcock", "Cummings", "Dickinson", "Fukushima", "Assefa", "Buckfast", "Puckett",
        "Phuc Khanh", "Kim Phuc", "Phuc Kim", "Fu Kang", "Fuu Chen", "Bich Hoa", "Ana L", "Ho Re", "Jo Bitner",
        "Dil Dora",
        "Алексей", "Ольга Петрова", "王伟", "さくら", "김민준", "محمد", "Δημήτρης", "नेहा", "José", "Zoë", "Łukasz",
        "Søren"})
    EXPECT_FALSE(ProfanityFilter::ContainsProfanity(name)) << name;
}

TEST(ProfanityFilter, WordList) {
  const auto& words = ProfanityFilter::BannedWords();
  // A set drops repeats, so equal sizes mean that no word is listed twice.
  EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), words.size());
  for (const auto& w : words) {
    // Entries are 3 to 13 plain lower-case letters. Capitals, digits and signs don't belong in the
    // list, because the filter itself maps such spellings to letters.
    EXPECT_GE(w.size(), 3u);
    EXPECT_LE(w.size(), 13u);
    for (char c : w) EXPECT_TRUE(c >= 'a' && c <= 'z') << w;
  }
}

}  // namespace
}  // namespace orv::online
