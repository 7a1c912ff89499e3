// The interstitial director: eligibility gates, install days on the local calendar, breaks and
// their priorities, the session's delay, cap and cooldowns, the idle trigger, the ad break's
// countdown and the resume grace; and the countdown popup's numbers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/clock.h"
#include "game/monetisation/ad_break_countdown.h"
#include "game/monetisation/ads_settings.h"
#include "game/monetisation/interstitial_director.h"

namespace orv {
namespace {

using monetisation::AdBreakCountdown;
using monetisation::AdsSettings;
using monetisation::InterstitialDirector;

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kRegistered = 1710072000;  // 2024-03-10 12:00 UTC

// The director sees the game and the ads through callbacks that read this fixture's members, so a
// test changes the world by assigning a member between runs of frames. The members are public
// because the gate cases set them through a plain fixture reference, which protected access would
// forbid.
class InterstitialDirectorTest : public ::testing::Test {
 public:
  void SetUp() override {
    AdsSettings::ResetToDefaults();
    AdsSettings::InterEnabled = true;
    AdsSettings::Configure([] {
      monetisation::AdsRemoteConfig c;
      c.InterEnabled = true;
      c.InterSegments = "*";
      return c;
    }());
    InterstitialDirector::ResetSession();
    clock::SetFakeLocalOffsetSeconds(0);
    now = 0;
    now_s = kRegistered + 2 * kDay;
    no_ads = covered = popup = break_screen = false;
    loaded = popup_available = true;
    purchases = 0;
    stage = 6;
    demand.clear();
    shows.clear();
    Make();
  }
  void TearDown() override {
    AdsSettings::ResetToDefaults();
    InterstitialDirector::ResetSession();
    clock::ClearFakeTime();
  }
  void Make() {
    InterstitialDirector::Ads a;
    a.set_demand = [this](bool, bool wanted) { demand.push_back(wanted); };
    a.interstitial_loaded = [this] { return loaded; };
    a.showing_ad = [] { return false; };
    // Every request is logged, also one that fails for lack of a loaded ad; only a show that
    // worked moves last_closed and so starts a cooldown.
    a.show_interstitial = [this](const std::string& p) {
      shows.push_back(p);
      if (loaded) last_closed = now;  // closes at once in these cases
      return loaded;
    };
    a.last_ad_closed = [this] { return last_closed; };
    a.retry_floor_units = [this] { ++floor_retries; };
    InterstitialDirector::Game g;
    g.now = [this] { return now; };
    g.session_id = [this] { return session; };
    g.has_no_ads = [this] { return no_ads; };
    g.segment = [this] { return segment; };
    g.lifetime_purchases = [this] { return purchases; };
    g.register_time_s = [] { return kRegistered; };
    g.now_s = [this] { return now_s; };
    g.onboarding_stage = [this] { return stage; };
    g.main_screen_covered = [this] { return covered; };
    g.popup_showing = [this] { return popup; };
    g.popup_busy = [this] { return popup; };
    g.break_screen_on_top = [this] { return break_screen; };
    // Keeps the completion callback rather than running it, so the countdown lasts until the test
    // calls EndBreak().
    g.show_ad_break = [this](float s, std::function<void()> done) {
      if (!popup_available) return false;
      break_seconds.push_back(s);
      pending_break = std::move(done);
      return true;
    };
    director = std::make_unique<InterstitialDirector>(std::move(a), std::move(g));
  }
  // Frames are 0.05 s apart, and the small tolerance keeps rounding from adding one: Run(0.3) is
  // six frames, enough for one of the director's checks, which come 0.25 s apart.
  void Run(double seconds) {
    const double end = now + seconds;
    while (now < end - 1e-9) {
      now += 0.05;
      director->Frame();
    }
  }
  void EndBreak() {
    ASSERT_TRUE(pending_break);
    // Moved out and cleared first, so that a callback which opens another break can store its own
    // without losing it.
    auto done = std::move(pending_break);
    pending_break = nullptr;
    done();
  }

  double now = 0;
  std::int64_t now_s = 0;
  std::int64_t session = 7;
  bool loaded = true, no_ads = false, covered = false, popup = false, break_screen = false, popup_available = true;
  std::string segment;
  std::int32_t purchases = 0, stage = 6;
  // No ad has closed yet, so any cooldown counts as over.
  double last_closed = -std::numeric_limits<double>::infinity();
  int floor_retries = 0;
  std::vector<bool> demand;
  std::vector<std::string> shows;
  std::vector<float> break_seconds;
  std::function<void()> pending_break;
  std::unique_ptr<InterstitialDirector> director;
};

TEST_F(InterstitialDirectorTest, EveryGateMakesThePlayerIneligible) {
  struct Case {
    const char* name;
    std::function<void(InterstitialDirectorTest&)> set;
  };
  const Case cases[] = {
      {"switched off", [](auto&) { AdsSettings::InterEnabled = false; }},
      {"no-ads owned", [](auto& t) { t.no_ads = true; }},
      {"a payer", [](auto& t) { t.purchases = 1; }},
      {"install day 1", [](auto& t) { t.now_s = kRegistered + 3600; }},
      {"onboarding not done", [](auto& t) { t.stage = 5; }},
  };
  for (const auto& c : cases) {
    // Starts over from an eligible player, so that each case fails by its own gate and not by the
    // one before it.
    SetUp();
    c.set(*this);
    Run(0.3);
    EXPECT_FALSE(director->Eligible()) << c.name;
    ASSERT_FALSE(demand.empty());
    EXPECT_FALSE(demand.back()) << c.name << ": the demand is told either way";
  }
  SetUp();
  Run(0.3);
  EXPECT_TRUE(director->Eligible());
  EXPECT_TRUE(demand.back());
}

TEST_F(InterstitialDirectorTest, TheSegmentMustBeInTheConfiguredSet) {
  AdsSettings::Configure([] {
    monetisation::AdsRemoteConfig c;
    c.InterEnabled = true;
    c.InterSegments = "adroas";
    return c;
  }());
  Run(0.3);
  EXPECT_FALSE(director->Eligible()) << "an unresolved install has the empty segment";
  segment = "adroas";
  Run(0.3);
  EXPECT_TRUE(director->Eligible());
}

TEST_F(InterstitialDirectorTest, InstallDaysCountLocalCalendarDates) {
  struct Case {
    std::int64_t now_s, offset;
    std::int32_t day;
  };
  // Dates are compared, not hours elapsed: 12 hours after a noon registration is already day 2.
  // With a 3-hour offset the player registers at 15:00 and returns at 03:00 the next day, day 2 as
  // well. A clock before the registration is held at day 1.
  const Case cases[] = {
      {kRegistered, 0, 1},
      {kRegistered + 11 * 3600 + 59 * 60, 0, 1},  // 23:59 the same day
      {kRegistered + 12 * 3600, 0, 2},            // just past midnight: yesterday's player is on day 2
      {kRegistered + 12 * 3600, 3 * 3600, 2},
      {kRegistered - kDay, 0, 1},                 // a clock before the registration
      {kRegistered + 5 * kDay, 0, 6},
  };
  for (const auto& c : cases) {
    now_s = c.now_s;
    clock::SetFakeLocalOffsetSeconds(c.offset);
    EXPECT_EQ(director->InstallDay(), c.day) << c.now_s - kRegistered;
  }
}

TEST_F(InterstitialDirectorTest, APlanetBreakShowsAfterTheSessionDelayAndItsCountdown) {
  Run(0.3);
  // Registered at 0.3 s, the break is ready at 3.3 s and lapses 20 s later, still inside the
  // session's first 60 s, so it is lost and not kept for later.
  director->OnPlanetCompleted();
  Run(30);
  EXPECT_TRUE(break_seconds.empty()) << "the session is 60 s old at the earliest";
  EXPECT_FALSE(director->PendingBreak()) << "its window ran out meanwhile";
  Run(31);
  director->OnPlanetCompleted();
  EXPECT_EQ(floor_retries, 2);
  Run(2.9);
  EXPECT_TRUE(break_seconds.empty()) << "3 s after the planet";
  Run(0.5);  // the next check, 0.25 s apart
  ASSERT_EQ(break_seconds.size(), 1u);
  EXPECT_EQ(break_seconds[0], 2.0f);
  EXPECT_TRUE(director->SequenceRunning());
  EndBreak();
  ASSERT_EQ(shows, std::vector<std::string>{"inter_planet_complete"});
  EXPECT_EQ(InterstitialDirector::ShownThisSession(), 1);
}

TEST_F(InterstitialDirectorTest, TheIdleTriggerWaitsForTheCooldownAndTheCapHolds) {
  AdsSettings::AdBreakSeconds = 0;
  AdsSettings::InterMaxPerSession = 2;
  // 60 s of session delay and 120 s of idling put the first show at about 180 s; this stops at
  // 179.
  Run(60 + 119);
  EXPECT_TRUE(shows.empty()) << "idle needs 120 s of open gates";
  Run(2);
  ASSERT_EQ(shows, std::vector<std::string>{"inter_idle"}) << "no countdown with AdBreakSeconds 0";
  Run(239);
  EXPECT_EQ(shows.size(), 1u) << "120 s of cooldown, then 120 s idle";
  Run(2);
  EXPECT_EQ(shows.size(), 2u);
  Run(600);
  EXPECT_EQ(shows.size(), 2u) << "the cap";
  session = 8;
  Run(60 + 121);
  EXPECT_EQ(shows.size(), 3u) << "a new session resets the count and the delay";
}

TEST_F(InterstitialDirectorTest, APriorityBreakUsesTheShorterCooldown) {
  AdsSettings::AdBreakSeconds = 0;
  // Zero turns the idle trigger off, so a show can come only from the break.
  AdsSettings::InterIdleTriggerSeconds = 0;
  Run(61);
  // The clock is at 61 s, so the last ad closed at 11 s and the 60 s cooldown ends at 71 s: 70.5 s
  // is too early, 71.5 s is enough, and an ordinary 120 s would hold until 131 s.
  last_closed = now - 50;  // a rewarded ad closed 50 s ago
  director->OnPrestigePerformed(false);
  Run(9.5);
  EXPECT_TRUE(shows.empty());
  Run(1);
  EXPECT_EQ(shows, std::vector<std::string>{"inter_prestige"}) << "60 s since the last ad, not 120";
  director->OnPrestigePerformed(true);
  EXPECT_FALSE(director->PendingBreak()) << "an ad-boosted prestige registers nothing";
}

TEST_F(InterstitialDirectorTest, ScreenReturnsRegisterOnlyAfterABreakScreenOfASecond) {
  Run(0.3);
  covered = popup = true;
  break_screen = true;
  Run(0.5);
  covered = popup = false;
  Run(0.1);
  EXPECT_FALSE(director->PendingBreak()) << "shorter than 1 s";

  covered = popup = true;
  Run(1.2);
  covered = popup = false;
  Run(0.1);
  EXPECT_EQ(director->PendingBreak(), std::string("screen_return"));

  covered = popup = true;
  break_screen = false;
  Run(1.2);
  covered = popup = false;
  Run(0.1);
  EXPECT_FALSE(director->PendingBreak()) << "closing a non-break screen clears it";

  director->OnPlanetCompleted();
  covered = popup = true;
  break_screen = true;
  Run(1.2);
  covered = popup = false;
  Run(0.1);
  EXPECT_EQ(director->PendingBreak(), std::string("planet_complete")) << "never replaces a priority break";
  // One priority break does replace another: the newer prestige takes the planet's place.
  director->OnPrestigePerformed(false);
  EXPECT_EQ(director->PendingBreak(), std::string("prestige"));
}

TEST_F(InterstitialDirectorTest, AnIneligiblePlayerRegistersNoBreak) {
  stage = 3;
  Run(0.3);
  // No frame runs between this change and the planet, so the director still holds the ineligible
  // answer of its last check.
  stage = 6;
  director->OnPlanetCompleted();
  EXPECT_FALSE(director->PendingBreak()) << "the last check decides";
}

TEST_F(InterstitialDirectorTest, AReadyBreakLastsTwentySecondsFromItsFirstFreeMoment) {
  AdsSettings::InterSessionStartDelaySeconds = 0;
  AdsSettings::InterIdleTriggerSeconds = 0;
  loaded = false;
  Run(0.3);
  director->OnPlanetCompleted();
  // The break is free from 3.3 s and lasts until about 23.3 s: at 22.3 s it is pending, at 23.8 s
  // it is gone.
  Run(3 + 19);
  EXPECT_TRUE(director->PendingBreak());
  Run(1.5);
  EXPECT_FALSE(director->PendingBreak()) << "no interstitial loaded within the window";
}

TEST_F(InterstitialDirectorTest, RegainingFocusDuringTheCountdownEndsItWithoutAShow) {
  Run(61);
  director->OnPlanetCompleted();
  Run(3.5);
  ASSERT_TRUE(pending_break);
  director->OnFocusRegained();
  // The callback still arrives after the focus returned; the sequence must end on it without
  // asking for an ad.
  EndBreak();
  EXPECT_TRUE(shows.empty());
  EXPECT_FALSE(director->SequenceRunning());
  loaded = true;
  director->OnPlanetCompleted();
  // The new break is ready after 3 s and stays good for 20 more, so it outlives the 15 s grace and
  // opens its countdown by 17 s.
  Run(14);
  EXPECT_TRUE(break_seconds.size() == 1u) << "the grace holds for 15 s";
  Run(3);
  EXPECT_EQ(break_seconds.size(), 2u);
}

TEST_F(InterstitialDirectorTest, AMissingPopupShowsAtOnceAndAMissingAdIsNotCounted) {
  // show_ad_break now returns false, and the director goes on to the ad itself with no countdown
  // to wait for.
  popup_available = false;
  loaded = true;
  Run(61);
  director->OnPlanetCompleted();
  Run(3.5);
  EXPECT_EQ(shows.size(), 1u);
  EXPECT_EQ(InterstitialDirector::ShownThisSession(), 1);
}

TEST(AdBreakCountdownTest, CountsWholeSecondsAndNeverShowsZero) {
  struct Case {
    float seconds;
    std::int32_t first;
    std::vector<std::int32_t> later;
    int frames_to_close;  // frames of 0.1 s
  };
  // The first step starts the clock, so 2.0 s takes 20 steps of 0.1 s plus one, 21 frames. The
  // number shown is the time left rounded up and never under 1, so 0.4 s and a negative length
  // both show 1.
  const Case cases[] = {
      {2.0f, 2, {1}, 21},
      {0.4f, 1, {}, 5},
      {-1.0f, 1, {}, 2},
  };
  for (const auto& c : cases) {
    AdBreakCountdown cd(c.seconds);
    EXPECT_EQ(cd.Shown(), c.first) << c.seconds;
    std::vector<std::int32_t> seen;
    int frames = 0;
    // Starting at 10 shows that time is counted from the first step, not from zero.
    double now = 10;
    while (!cd.Done() && frames < 100) {
      if (cd.Step(now)) seen.push_back(cd.Shown());
      ++frames;
      now += 0.1;
    }
    EXPECT_EQ(seen, c.later) << c.seconds;
    EXPECT_NEAR(frames, c.frames_to_close, 1) << c.seconds;
  }
}

}  // namespace
}  // namespace orv
