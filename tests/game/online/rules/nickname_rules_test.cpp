/*
 * Pins down the nickname checks from the outside in: the verdict for a whole name, then the
 * profanity filter it can fail on, then the word list and the patterns built from single words.
 * The tables hold inputs on both sides of each limit, so a changed bound or word boundary shows up
 * as a named row.
 */
#include "game/online/rules/nickname_rules.h"

#include <gtest/gtest.h>

#include <set>

namespace orv::online {
namespace {

// Length is judged after trimming and before characters: "  ab  " is six characters raw but two
// trimmed, so it fails. Fifteen letters pass and sixteen do not.
TEST(NicknameRules, ChecksInOrder) {
  struct Row {
    const char* name;
    NicknameVerdict verdict;
  };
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
      {"", NicknameVerdict::Length},
  };
  for (const Row& r : rows) EXPECT_EQ(NicknameRules::Check(r.name), r.verdict) << r.name;
  EXPECT_EQ(NicknameRules::Normalize("  Ace Pilot \t"), "Ace Pilot");
}

// A banned word counts only when it stands alone, so "class" and "xshit" pass while "good 4ss" is
// caught.
TEST(ProfanityFilter, CatchesLookAlikeSpellingsAtWordBoundaries) {
  struct Row {
    const char* text;
    bool banned;
  };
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

TEST(ProfanityFilter, WordListAndPatterns) {
  const auto& words = ProfanityFilter::BannedWords();
  // A set drops duplicates, so equal sizes mean that no word is listed twice.
  EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), words.size());
  for (const auto& w : words) {
    EXPECT_GE(w.size(), 3u);
    EXPECT_LE(w.size(), 13u);
    for (char c : w) EXPECT_TRUE(c >= 'a' && c <= 'z') << w;
  }
  EXPECT_EQ(ProfanityFilter::BuildLeetPattern("last"), "[l1|][a@4][s$5][t7]");
  EXPECT_EQ(ProfanityFilter::BuildLeetPattern("io"), "[i1!|][o0]");
  // Letters without look-alikes stay as they are, and the dot is escaped because a bare one would
  // match any character.
  EXPECT_EQ(ProfanityFilter::BuildLeetPattern("x.y"), "x\\.y");
}

}  // namespace
}  // namespace orv::online
