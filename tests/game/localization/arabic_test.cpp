// Arabic shaping and the preparation of right-to-left text.
#include <gtest/gtest.h>

#include "game/localization/loc_arabic.h"

namespace orv {
namespace {

struct PrepareCase {
  const char* what;
  std::u16string in;
  // Arabic letters keep their reading order here while Latin and number runs are reversed, so
  // placing the characters from right to left shows both correctly: beh, space, -12 becomes beh,
  // space, 21-.
  std::u16string out;
};

TEST(LocArabic, PreparePairs) {
  // Joining looks past marks: in lam, fatha, alef the two letters still fuse into U+FEFB and the
  // fatha moves behind it. Tags keep their characters and place, and the text on each side is
  // reversed on its own, so ab, tag, cd gives ba, tag, dc.
  const PrepareCase cases[] = {
      {"lam-alef alone", u"\u0644\u0627", u"\uFEFB"},
      {"lam-alef after a forward joiner", u"\u0628\u0644\u0627", u"\uFE91\uFEFC"},
      {"lam, fatha, alef", u"\u0644\u064E\u0627", u"\uFEFB\u064E"},
      {"every lam-alef", u"\u0644\u0622 \u0644\u0623 \u0644\u0625", u"\uFEF5 \uFEF7 \uFEF9"},
      {"initial, medial, final", u"\u0628\u0628\u0628", u"\uFE91\uFE92\uFE90"},
      {"alef does not join forward", u"\u0627\u0628\u0628", u"\uFE8D\uFE91\uFE90"},
      {"hamza joins neither side", u"\u0628\u0621\u0628", u"\uFE8F\uFE80\uFE8F"},
      {"a mark does not break the join", u"\u0628\u064E\u0628", u"\uFE91\u064E\uFE90"},
      {"joins toward a tatweel after", u"\u0628\u0640", u"\uFE91\u0640"},
      {"joins toward a tatweel before", u"\u0640\u0628", u"\u0640\uFE90"},
      {"letter outside the table", u"\u0671\u0628", u"\u0671\uFE8F"},
      {"latin word reversed", u"\u0628 abc \u0628", u"\uFE8F cba \uFE8F"},
      {"trailing space stays outside the run", u"abc \u0628", u"cba \uFE8F"},
      {"sign reversed with its number", u"\u0628 -12", u"\uFE8F 21-"},
      {"percent and spaces inside a run", u"\u0628 50 % off", u"\uFE8F ffo % 05"},
      {"arabic-indic number with separator", u"\u0661\u066C\u0662\u0663\u0664", u"\u0664\u0663\u0662\u066C\u0661"},
      {"separator after the last digit", u"\u0661\u0662.", u"\u0662\u0661."},
      {"brackets mirrored", u"(\u0628)", u")\uFE8F("},
      {"guillemets and arrows mirrored", u"\u00AB\u2190\u00BB\u2192", u"\u00BB\u2192\u00AB\u2190"},
      {"tags kept and split segments", u"\u0628<b>\u0628</b>", u"\uFE8F<b>\uFE8F</b>"},
      {"tag inside a latin run", u"ab<color=#FF0000>cd</color>", u"ba<color=#FF0000>dc</color>"},
      {"lone < is text", u"\u0628 < ab", u"\uFE8F < ba"},
      {"lines prepared one by one", u"ab\ncd", u"ba\ndc"},
      {"arabic outside the table ends a run", u"ab\u0671cd", u"ba\u0671dc"},
      {"symbol outside the basic plane survives a run", u"a\U0001F600b", u"b\U0001F600a"},
      {"empty", u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(LocArabic::Prepare(std::u16string_view(c.in)), c.out) << c.what;
}

// Reh joins only to the letter before it, so the hah that follows starts a new group in its
// initial form.
TEST(LocArabic, Utf8FrontDoor) {
  // "مرحبا" (hello): meem initial, reh final, hah initial, beh medial, alef final.
  EXPECT_EQ(LocArabic::Prepare(std::string_view("مرحبا")), "\uFEE3\uFEAE\uFEA3\uFE92\uFE8E");
  EXPECT_EQ(LocArabic::Prepare(std::string_view("")), "");
}

TEST(LocArabic, ContainsArabicAndForms) {
  EXPECT_FALSE(LocArabic::ContainsArabic(std::string_view("")));
  EXPECT_FALSE(LocArabic::ContainsArabic(std::string_view("Plain <b>Latin</b> 123")));
  // The first and last code point of each accepted block, then one Arabic letter behind Latin
  // text.
  for (const char* s : {"\u0600", "\u06FF", "\u0750", "\u077F", "\uFB50", "\uFDFF", "\uFE70", "\uFEFF", "x \u0628"})
    EXPECT_TRUE(LocArabic::ContainsArabic(std::string_view(s))) << s;
  // The nearest code points outside those blocks share one string, so accepting any of them fails
  // the check.
  EXPECT_FALSE(LocArabic::ContainsArabic(std::string_view("\u05FF\u0780\uFE6F")));

  LocArabic::Forms f;
  ASSERT_TRUE(LocArabic::GetForms(0x06CC, &f));
  EXPECT_EQ(f.Isolated, 0xFBFC);
  EXPECT_EQ(f.Medial, 0xFBFF);
  EXPECT_TRUE(f.DualJoining());
  // Zero marks a form the letter lacks; f is reused, so the call must also replace what 0x06CC
  // left there.
  ASSERT_TRUE(LocArabic::GetForms(0x0698, &f));
  EXPECT_EQ(f.Final, 0xFB8B);
  EXPECT_EQ(f.Initial, 0);
  // Tatweel, 0x0640, has no forms although letters join to it. A null output only asks whether the
  // letter is in the table.
  for (char16_t c = 0x063B; c <= 0x0640; ++c) EXPECT_FALSE(LocArabic::GetForms(c, nullptr)) << int(c);
  int shaped = 0;
  for (char16_t c = 0x0600; c < 0x0700; ++c) shaped += LocArabic::GetForms(c, nullptr);
  // Adding a letter from this range to the table changes the count; 0x0671 would also change the
  // rows above that rely on its absence.
  EXPECT_EQ(shaped, 43);
}

}  // namespace
}  // namespace orv
