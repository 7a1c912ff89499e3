// Number and cost notation.
#include <gtest/gtest.h>

#include "game/core/loc_duration.h"
#include "state_fixture.h"

namespace orv::test {
namespace {

using NotationTest = StateTest;

// NotateInt floors towards minus infinity below a thousand: 999.7 gives 999, but -0.5 gives -1 and
// -999.5 gives -1,000. From a thousand up it keeps the asked decimals and takes a suffix for the
// exponent rounded down to a multiple of three. With 5.5 and exponent 338 the suffix is that of
// 336, and the 2 left over turns 5.5 into 550.00.
TEST_F(NotationTest, NotateIntTable) {
  struct Case {
    BigDouble number;
    const char* want;
  };
  const std::vector<Case> cases = {
      {BigDouble(0), "0"},
      {BigDouble(999.7), "999"},
      {BigDouble(-999.5), "-1,000"},
      {BigDouble(-0.5), "-1"},
      {BigDouble(12.9), "12"},
      {BigDouble(1000), "1.00K"},
      {BigDouble(1500), "1.50K"},
      {BigDouble(-1500), "-1.50K"},
      {BigDouble(12345), "12.35K"},
      {BigDouble(1234567), "1.23M"},
      {BigDouble(999999), "1000.00K"},  // the suffix follows the unrounded exponent
      {BigDouble::FromParts(1, 36), "1.00aa"},
      {BigDouble::FromParts(4.2, 99), "4.20av"},
      {BigDouble::FromParts(1, 102), "1.00ay"},
      {BigDouble::FromParts(1, 144), "1.00bm"},
      {BigDouble::FromParts(1, 147), "1.00OQd"},
      {BigDouble::FromParts(1, 300), "1.00NNn"},
      {BigDouble::FromParts(1, 303), "1.00Ce"},
      {BigDouble::FromParts(4.2, 306), "4.20UCe"},
      {BigDouble::FromParts(5.5, 338), "550.00UDcCe"},
      {BigDouble::FromParts(1, 3003), "1.00MI"},
  };
  for (const auto& c : cases) EXPECT_EQ(Methods::NotateInt(c.number, 2), c.want) << c.number.ToString();
}

// Notate rounds small values where NotateInt floors them. The decimals argument counts for
// suffixed numbers but not for small ones, so 2.5 with two decimals is still a whole 3.
TEST_F(NotationTest, NotateRoundsSmallValues) {
  EXPECT_EQ(Methods::Notate(BigDouble(999.7), 2), "1,000");
  EXPECT_EQ(Methods::Notate(BigDouble(2.5), 2), "3");  // halves away from zero
  EXPECT_EQ(Methods::Notate(BigDouble(12345), 1), "12.3K");
  EXPECT_EQ(Methods::Notate(BigDouble(12345), 0), "12K");
}

// The index is the exponent divided by three: 36 / 3 = 12 is aa, 99 / 3 = 33 is av and 303 / 3 =
// 101 is the last entry, Ce.
TEST_F(NotationTest, SuffixTables) {
  const auto& table = Methods::StandardNotation();
  EXPECT_EQ(table.size(), 102u);
  EXPECT_EQ(table[12], "aa");
  EXPECT_EQ(table[33], "av");
  EXPECT_EQ(table[34], "ay");
  EXPECT_EQ(table[48], "bm");
  EXPECT_EQ(table[49], "OQd");
  EXPECT_EQ(table[101], "Ce");
  // The letter pairs jump from av at 33 straight to ay at 34, so the two pairs between must not
  // turn up anywhere in the range.
  for (std::size_t i = 12; i <= 48; ++i) {
    EXPECT_NE(table[i], "aw");
    EXPECT_NE(table[i], "ax");
  }
}

// An exponent between two steps takes the lower one's suffix, so 305 reads like 303.
TEST_F(NotationTest, GeneratedAbbreviations) {
  struct Case {
    std::int64_t exponent;
    const char* want;
  };
  const std::vector<Case> cases = {
      {303, "Ce"},     {306, "UCe"},   {336, "UDcCe"}, {3003, "MI"},
      {3006, "MI-U"},  {6003, "DMI"},  {305, "Ce"},
  };
  for (const auto& c : cases) EXPECT_EQ(Methods::GetAbbreviation(c.exponent), c.want) << c.exponent;
  // The largest exponents reach the sixth group marker without running off the tables.
  EXPECT_FALSE(Methods::GetAbbreviation(9223372036854775807LL).empty());
  EXPECT_EQ(Methods::NotateInt(BigDouble::FromParts(1, 303), 2), "1.00" + Methods::GetAbbreviation(303));
}

// The end is exclusive and a negative end counts back from the length: -1 on six letters means 5.
// Bounds outside the text are clamped, and an end before the start gives an empty text instead of
// swapping the two.
TEST_F(NotationTest, Slice) {
  EXPECT_EQ(Methods::Slice("abcdef", 1, 3), "bc");
  EXPECT_EQ(Methods::Slice("abcdef", 1, -1), "bcde");
  EXPECT_EQ(Methods::Slice("abcdef", 4, 2), "");
  EXPECT_EQ(Methods::Slice("abc", -5, 99), "abc");
  EXPECT_EQ(Methods::Slice("\xF0\x9F\x9A\x80x", 0, 2), "\xF0\x9F\x9A\x80");  // code units, not bytes
}

TEST_F(NotationTest, CountsAreGroupedUpToAMillionThenNotated) {
  struct Case {
    std::int64_t count;
    const char* want;
  };
  for (const Case& c : {Case{0, "0"}, Case{999, "999"}, Case{1250, "1,250"}, Case{999999, "999,999"},
                        Case{1000000, "1.00M"}, Case{2400124, "2.40M"}, Case{-1250, "-1,250"}})
    EXPECT_EQ(GameUtilities::FormatCount(c.count), c.want) << c.count;
  // The cast to double rounds INT64_MAX, so the expected text is built through the same
  // conversion.
  EXPECT_EQ(GameUtilities::FormatCount(INT64_MAX), Methods::NotateInt(BigDouble(static_cast<double>(INT64_MAX)), 2));
}

TEST_F(NotationTest, SharedTexts) {
  EXPECT_EQ(GameUtilities::FormatCost(BigDouble(1500)), "1.50K CR");
  EXPECT_EQ(GameUtilities::FormatCost(BigDouble(42.9)), "42 CR");
  // The unit depends on this shared state, so the same cost reads SCR until the economy is left
  // again.
  PlayerData::EnterEventEconomy(std::make_shared<WeaponEconomy>(), 1, 10, nullptr);
  EXPECT_EQ(GameUtilities::CreditUnit(), "SCR");
  EXPECT_EQ(GameUtilities::FormatCost(BigDouble(1500)), "1.50K SCR");
  PlayerData::ExitEventEconomy();

  struct Case {
    double value;
    const char* want;
  };
  // 1.255 has no exact double and is stored slightly below, so plain two-decimal printing would
  // give 1.25; the wanted x1.26 needs decimal rounding. 999.999 shows that the suffix is chosen
  // before rounding.
  for (const Case& c : std::vector<Case>{{1, "x1.00"}, {1.255, "x1.26"}, {999.999, "x1000.00"}, {1000, "x1.00K"},
                                         {-3.5, "x-3.50"}, {2500000, "x2.50M"}})
    EXPECT_EQ(GameUtilities::FormatMultiplier(c.value), c.want) << c.value;
}

TEST_F(NotationTest, BoostTimeAndGuestNames) {
  std::vector<double> asked;
  // The hook replaces the duration text and records the seconds it is handed, which exposes the
  // rounding done beforehand.
  LocDuration::Installed = [&](double s, int units, bool pad, bool zero) {
    asked.push_back(s);
    EXPECT_EQ(units, 2);
    EXPECT_TRUE(pad);
    EXPECT_TRUE(zero);
    return std::string("t");
  };
  GameUtilities::FormatBoostTime(-4.0f);
  GameUtilities::FormatBoostTime(0.0f);
  GameUtilities::FormatBoostTime(0.2f);
  GameUtilities::FormatBoostTime(61.5f);
  // The hook refers to a local vector, so it must be gone before the test ends; the two texts
  // checked below also need the built-in formatter.
  LocDuration::Installed = nullptr;
  // Negative time is clamped to 0 and fractions round up, so 0.2 seconds left still shows as 1.
  EXPECT_EQ(asked, (std::vector<double>{0, 0, 1, 62}));
  EXPECT_EQ(GameUtilities::FormatBoostTime(3725.0f), "1h 02m");
  EXPECT_EQ(GameUtilities::FormatBoostTime(42.0f), "42s");

  // The names are random, hence many draws. The length is asserted first because the digits after
  // the five letters are then parsed; a lower bound of 100000 rules out leading zeros.
  for (int i = 0; i < 50; ++i) {
    const std::string name = GameUtilities::GetRandomGuestNickname();
    ASSERT_EQ(name.size(), 11u) << name;
    EXPECT_EQ(name.substr(0, 5), "Guest");
    const int n = std::stoi(name.substr(5));
    EXPECT_GE(n, 100000);
    EXPECT_LE(n, 999999);
  }
}

}  // namespace
}  // namespace orv::test
