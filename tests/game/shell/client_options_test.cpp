/*
 * Checks how the client reads its command line, what it tells the player about runs that never end
 * or leave no screenshot, which scenario names are accepted, and how an input script is parsed and
 * played. Option cases go through ParseClientOptions first and hand the parsed options to the text
 * functions, so parser and message are tested together. Script text becomes a list of events,
 * which InputPlayer turns into pointer states as Step is called with rising times.
 */
#include "game/shell/client_options.h"

#include <gtest/gtest.h>

#include "engine/platform/log.h"
#include "game/core/scenario.h"
#include "game/shell/input_script.h"

namespace orv {
namespace {

// Only a headless run that would never end says how to stop it.
TEST(ClientOptionsTest, AnEndlessHeadlessRunSaysHowToStopIt) {
  // A screenshot alone does not end a run, so the hint stays. Zero seconds is a real limit and
  // removes it, and without --headless there is no hint at all.
  const struct {
    std::vector<std::string> args;
    bool hint;
  } cases[] = {
      {{"--headless"}, true},
      {{"--headless", "--screenshot", "a.png"}, true},
      {{"--headless", "--seconds", "30"}, false},
      {{"--headless", "--seconds", "0"}, false},
      {{"--headless", "--frames", "90"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    const auto p = ParseClientOptions(c.args);
    ASSERT_TRUE(p.ok) << p.error;
    const std::string hint = EndlessRunHint(p.options);
    EXPECT_EQ(!hint.empty(), c.hint) << testing::PrintToString(c.args);
    if (c.hint) { EXPECT_NE(hint.find("Ctrl+C"), std::string::npos) << hint; }
  }
}

// A missing screenshot is told as it happened: a run stopped from outside before its last frame
// took no picture (and says when it stopped, where none went and how to reach the end); a run
// that reached its end tried and could not write the file.
TEST(ClientOptionsTest, AMissingScreenshotSaysWhyNoneWasWritten) {
  // The time is told to one decimal, so 12.34 becomes "12.3 s". Advice depends on the options:
  // --unpaced is suggested only where it was not already given, and a run with no end is pointed
  // to --seconds or --frames.
  const struct {
    std::vector<std::string> args;
    bool reached_end;
    double at;
    std::vector<std::string> says, not_says;
  } cases[] = {
      {{"--headless", "--seconds", "30", "--screenshot", "/tmp/walk.png"},
       false,
       12.34,
       {"stopped from outside", "SIGTERM", "12.3 s of game time", "(30 s)", "no screenshot was taken",
        "nothing was written to /tmp/walk.png", "--unpaced"},
       {"could not be written"}},
      {{"--headless", "--unpaced", "--frames", "600", "--screenshot", "/tmp/walk.png"},
       false,
       2,
       {"(frame 600)", "nothing was written to /tmp/walk.png"},
       {"--unpaced", "could not be written"}},
      {{"--headless", "--screenshot", "/tmp/walk.png"}, false, 40, {"no screenshot was taken", "--seconds N or --frames N"}, {}},
      {{"--headless", "--seconds", "3", "--screenshot", "/tmp/walk.png"},
       true,
       3,
       {"could not be written to /tmp/walk.png"},
       {"stopped", "taken"}},
  };
  for (const auto& c : cases) {
    const auto p = ParseClientOptions(c.args);
    ASSERT_TRUE(p.ok) << p.error;
    const std::string text = ScreenshotMissingText(p.options, c.reached_end, c.at);
    for (const std::string& part : c.says) EXPECT_NE(text.find(part), std::string::npos) << part << " in: " << text;
    for (const std::string& part : c.not_says) EXPECT_EQ(text.find(part), std::string::npos) << part << " in: " << text;
  }
  // Even a run stopped early gets an empty text when it had no screenshot to lose.
  EXPECT_EQ(ScreenshotMissingText(ParseClientOptions({"--headless"}).options, false, 1), "") << "no screenshot asked";
}

TEST(ClientOptionsTest, SwitchesAndTheirValues) {
  auto p = ParseClientOptions({"--headless", "--log", "--seed", "42", "--scenario", "loading-screen", "--input",
                               "taps.txt", "--unpaced", "--seconds", "2.5", "--screenshot", "a.png", "--reveal-all"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_TRUE(p.options.headless && p.options.log && p.options.unpaced && p.options.reveal_all);
  EXPECT_FALSE(ParseClientOptions({}).options.reveal_all) << "features wait for their reveals unless asked";
  EXPECT_EQ(p.options.seed, std::optional<std::uint32_t>(42));
  EXPECT_EQ(p.options.scenario, "loading-screen");
  EXPECT_EQ(p.options.input_file, "taps.txt");
  EXPECT_EQ(p.options.seconds, 2.5);
  EXPECT_EQ(ParseClientOptions({"--language", "zh-TW"}).options.language, "zh-TW");
  EXPECT_FALSE(ParseClientOptions({}).options.log) << "the logger stays off unless asked";

  // Each refusal must name the switch at fault. A seed has to fit 32 unsigned bits: 4294967296 is
  // one past the largest, 4294967295. NaN needs its own care because it compares false with any
  // limit. Zero frames is refused, although zero seconds is accepted above.
  const struct {
    std::vector<std::string> args;
    const char* error_part;
  } bad[] = {
      {{"--seed"}, "--seed"},
      {{"--seed", "-1"}, "--seed"},
      {{"--seed", "1.5"}, "--seed"},
      {{"--seed", "4294967296"}, "--seed"},
      {{"--seconds", "nan"}, "--seconds"},
      {{"--frames", "0"}, "--frames"},
      {{"--width", "9000"}, "--width"},
      {{"--scenario"}, "--scenario"},
      {{"--input"}, "--input"},
      {{"--language"}, "--language needs one of en, "},
      {{"--language", "xx"}, "--language needs one of en, "},
      {{"--bogus"}, "unknown option --bogus"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.args[0]);
    auto r = ParseClientOptions(b.args);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(b.error_part), std::string::npos) << r.error;
  }
}

TEST(ClientOptionsTest, HelpListsEverySwitchAndTheScenarios) {
  // Help reads the shared registry, so the scenario added here has to appear in it. Its name must
  // be one no other test in the program registers, since a duplicate is refused.
  Scenarios::Add({"help-listing-check", "a scenario for this test", [](ScenarioContext&) {}});
  const std::string help = ClientHelpText();
  for (const char* s : {"--headless", "--seconds", "--frames", "--screenshot", "--log", "--seed", "--scenario",
                        "--language", "--input", "--unpaced", "--reveal-all", "--help", "ORVANTIS_SERVER", "ORVANTIS_DATA_DIR", "help-listing-check"})
    EXPECT_NE(help.find(s), std::string::npos) << s;
}

TEST(ScenarioRegistryTest, NamesAreCheckedAndUnique) {
  // The refusals below are expected, so logging is off until the last line turns it on again.
  log::SetEnabled(false);
  auto noop = [](ScenarioContext&) {};
  EXPECT_TRUE(Scenarios::Add({"unique-name-1", "", noop}));
  EXPECT_FALSE(Scenarios::Add({"unique-name-1", "again", noop}));
  // A scenario's name becomes a folder below the data folder, so a slash or ".." could lead out of
  // it.
  for (const char* bad : {"", "../etc", "Upper", "with space", "-lead", "a/b"})
    EXPECT_FALSE(Scenarios::Add({bad, "", noop})) << bad;
  // A scenario without a body is refused when it is added, not when it is run.
  EXPECT_FALSE(Scenarios::Add({"no-body", "", nullptr}));
  ASSERT_NE(Scenarios::Find("unique-name-1"), nullptr);
  EXPECT_EQ(Scenarios::Find("missing"), nullptr);
  log::SetEnabled(true);
}

TEST(InputScriptTest, ParsesTapsAndDragsInTimeOrder) {
  InputScript s;
  std::string error;
  // The drag at 2.0 is written first but the tap at 1 must come out first, so events are ordered
  // by time and not by line. Comments, blank lines and leading spaces are skipped.
  ASSERT_TRUE(InputScript::Parse("# taps\n2.0 drag 10 20 110 20 0.5\n\n 1 tap 360 640  # retry\n", s, error)) << error;
  ASSERT_EQ(s.events.size(), 2u);
  EXPECT_EQ(s.events[0].kind, InputEvent::Kind::Tap);
  EXPECT_EQ(s.events[0].from, (Vec2{360, 640}));
  EXPECT_EQ(s.events[1].to, (Vec2{110, 20}));
  EXPECT_EQ(s.events[1].duration, 0.5);
  // Parsing into the same script replaces its events: one is left, not three. The spaces after the
  // typed text are dropped.
  ASSERT_TRUE(InputScript::Parse("3 type pilot@example.com  \n", s, error)) << error;
  ASSERT_EQ(s.events.size(), 1u);
  EXPECT_EQ(s.events[0].kind, InputEvent::Kind::Type);
  EXPECT_EQ(s.events[0].text, "pilot@example.com");
  InputPlayer typing(s);
  EXPECT_EQ(typing.Step(3).text, "pilot@example.com");
  EXPECT_TRUE(typing.finished());

  const struct {
    const char* text;
    const char* error_part;
  } bad[] = {{"x tap 1 2", "line 1: the time"},   {"1 swipe 1 2", "unknown event"}, {"1 tap 1", "tap needs 2"},
             {"1 tap 1 2 3", "unexpected"},      {"-1 tap 1 2", "0 or more"},     {"\n1 drag 1 2 3 4 -1", "line 2"},
             {"1 type   ", "type needs a text"},
             // A point past a float's range once became an infinite pointer position.
             {"1 tap 1e40 2", "within 1000000 pixels"}, {"1 drag 1 2 3 -1e7 0.5", "within 1000000 pixels"}};
  for (const auto& b : bad) {
    EXPECT_FALSE(InputScript::Parse(b.text, s, error)) << b.text;
    EXPECT_NE(error.find(b.error_part), std::string::npos) << b.text << ": " << error;
  }
}

TEST(InputScriptTest, ThePlayerPressesAndReleasesOnSeparateFrames) {
  InputScript s;
  std::string error;
  ASSERT_TRUE(InputScript::Parse("0.1 tap 5 5\n0.2 drag 0 0 100 0 0.1", s, error));
  InputPlayer p(std::move(s));
  EXPECT_FALSE(p.Step(0.05).active);
  // A tap has no duration, yet it takes two steps: pressed at 0.1, then released at 0.12. The
  // release is still active, so the game gets a frame in which the pointer goes up.
  auto down = p.Step(0.1);
  EXPECT_TRUE(down.active && down.down);
  auto up = p.Step(0.12);
  EXPECT_TRUE(up.active);
  EXPECT_FALSE(up.down);
  EXPECT_TRUE(p.Step(0.2).down);
  // The drag runs from 0.2 to 0.3, so at 0.25 it is half way: 100 * 0.05 / 0.1 = 50.
  auto mid = p.Step(0.25);
  EXPECT_TRUE(mid.down);
  EXPECT_NEAR(mid.position.x, 50, 1e-3f);
  // A step past the end at 0.3 releases exactly on the target, x = 100, instead of running on to
  // 110. Only after this release is the player finished.
  auto end = p.Step(0.31);
  EXPECT_FALSE(end.down);
  EXPECT_EQ(end.position, (Vec2{100, 0}));
  EXPECT_TRUE(p.finished());
}

}  // namespace
}  // namespace orv
