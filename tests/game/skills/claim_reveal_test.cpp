// The roll's reveal steps: letters typed at their delays with the leftover time carried, phases
// skipped for empty texts, whole code points only, and the skip to the claim button.
#include <gtest/gtest.h>

#include <limits>

#include "game/ui/widgets/claim_reveal.h"

namespace orv::test {
namespace {

using widgets::ClaimReveal;

// Plays the reveal by hand: each test starts a ClaimReveal, feeds it frame times or skips, and
// reads back the visible text, the phase and the icon's alpha. Time runs through one object, so a
// check depends on the calls before it. Start already shows the first letter, which is why the
// first frame of zero seconds finds "A". The phases run from name to description to icon fade to
// claim.
TEST(ClaimRevealTest, TypesNameThenDescriptionThenFadesTheIcon) {
  ClaimReveal r;
  r.NameLetterDelay = 0.1f;
  r.DescriptionLetterDelay = 0.05f;
  r.FadeDuration = 0.4f;
  r.Start("Abc", "de");
  // The rows are consecutive frames. The third brings 0.15 s against a delay of 0.1 s, so "c"
  // appears with 0.05 s left over, and the next 0.05 s completes its wait. The fade then gets 0.2
  // s of 0.4 s: alpha 0.5.
  const struct {
    float dt;
    const char* name;
    const char* desc;
    int phase;
    float alpha;
  } steps[] = {
      {0, "A", "", ClaimReveal::TypeName, 0},
      {0.1f, "Ab", "", ClaimReveal::TypeName, 0},
      {0.15f, "Abc", "", ClaimReveal::TypeName, 0},  // 0.05 s carried
      {0.05f, "Abc", "d", ClaimReveal::TypeDescription, 0},  // the last letter's wait, then the next phase
      {0.05f, "Abc", "de", ClaimReveal::TypeDescription, 0},
      {0.05f, "Abc", "de", ClaimReveal::FadeIcon, 0},
      {0.2f, "Abc", "de", ClaimReveal::FadeIcon, 0.5f},
      {0.2f, "Abc", "de", ClaimReveal::Claim, 1},
  };
  for (const auto& s : steps) {
    r.Advance(s.dt);
    EXPECT_EQ(r.VisibleName(), s.name) << "after " << s.dt;
    EXPECT_EQ(r.VisibleDescription(), s.desc) << "after " << s.dt;
    EXPECT_EQ(r.CurrentPhase(), s.phase) << "after " << s.dt;
    EXPECT_NEAR(r.IconAlpha(), s.alpha, 1e-4) << "after " << s.dt;
  }
}

TEST(ClaimRevealTest, EmptyTextsAndZeroDelaysStepWithoutStalling) {
  ClaimReveal r;
  r.Start("", "");
  EXPECT_EQ(r.CurrentPhase(), ClaimReveal::FadeIcon) << "both typing phases skipped at once";
  // A zero-length fade has to end at alpha 1 inside Start, before a frame is advanced.
  r.FadeDuration = 0;
  r.Start("", "");
  EXPECT_TRUE(r.ClaimShown());
  EXPECT_FLOAT_EQ(r.IconAlpha(), 1);
  // A zero delay types one letter a frame.
  r.NameLetterDelay = 0;
  r.Start("ab", "");
  // Five seconds still add a single letter at zero delay: "a" came from Start and "b" comes now.
  // The next call ends the name and passes the empty description and zero fade in one go.
  r.Advance(5);
  EXPECT_EQ(r.VisibleName(), "ab");
  EXPECT_EQ(r.CurrentPhase(), ClaimReveal::TypeName);
  r.Advance(5);
  EXPECT_TRUE(r.ClaimShown());
}

TEST(ClaimRevealTest, LettersAreWholeCodePointsAndSkipShowsEverything) {
  ClaimReveal r;
  r.NameLetterDelay = 1;
  // é takes two bytes and the dash three, so cutting by bytes would show broken UTF-8. A hex
  // escape swallows the hex digits after it, so a letter from a to f placed there would change the
  // byte.
  r.Start("\xC3\xA9t\xC3\xA9", "D\xE2\x80\x94x");  // "été", "D—x"
  EXPECT_EQ(r.VisibleName(), "\xC3\xA9");
  r.Advance(1);
  EXPECT_EQ(r.VisibleName(), "\xC3\xA9t");
  r.Skip();
  EXPECT_EQ(r.VisibleName(), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(r.VisibleDescription(), "D\xE2\x80\x94x");
  EXPECT_TRUE(r.ClaimShown());
  EXPECT_FLOAT_EQ(r.IconAlpha(), 1);
  r.Advance(-1);
  // NaN compares false with everything, so a plain "dt <= 0" test does not catch it.
  r.Advance(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(r.ClaimShown()) << "odd frame times change nothing";
}

TEST(ClaimRevealTest, EachSkippedPhaseCompletesItAndStartsTheNext) {
  ClaimReveal r;
  r.Start("Name", "Desc");
  // No time passes between taps. "D" is visible after the first one because entering a typing
  // phase shows its first letter at once.
  const struct {
    ClaimReveal::Phase phase;
    const char* name;
    const char* desc;
    float alpha;
  } taps[] = {{ClaimReveal::TypeDescription, "Name", "D", 0},
              {ClaimReveal::FadeIcon, "Name", "Desc", 0},
              {ClaimReveal::Claim, "Name", "Desc", 1},
              {ClaimReveal::Claim, "Name", "Desc", 1}};  // the fourth tap does nothing
  for (const auto& t : taps) {
    r.SkipPhase();
    EXPECT_EQ(r.CurrentPhase(), t.phase);
    EXPECT_EQ(r.VisibleName(), t.name);
    EXPECT_EQ(r.VisibleDescription(), t.desc);
    EXPECT_FLOAT_EQ(r.IconAlpha(), t.alpha);
  }
}

}  // namespace
}  // namespace orv::test
