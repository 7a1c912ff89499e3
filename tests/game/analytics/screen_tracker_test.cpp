// Screen time: visits closed on a change of name, an ad, the background and idleness, the clock
// stopped while the HUD is missing, and the names derived from class names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/analytics/screen_tracker.h"

namespace orv {
namespace {

// One closed visit as the tracker reports it. `next` holds either the name of the screen that
// followed or the reason the visit ended, such as "idle", "ad" or "background".
struct Sent {
  std::string name, cls;
  std::int64_t ms;
  std::string next;
};

class ScreenTrackerTest : public ::testing::Test {
 protected:
  // Both callbacks hold `this` and use the fixture's members at the time of the call, so a test
  // moves to another screen simply by assigning to `screen`. `screen` and `sent` are declared
  // below and are constructed after the tracker.
  ScreenTracker tracker{[this] { return screen; }, [this](const std::string& event, std::string name, std::string cls,
                                                          std::int64_t ms, std::string next) {
                          EXPECT_EQ(event, "screen_time");
                          sent.push_back({name, cls, ms, next});
                        }};
  ScreenTracker::Screen screen{"main", "MainPage"};
  std::vector<Sent> sent;
  double now = 0;
  std::int64_t frame = 0;

  // Steps the tracker in half-second frames, moving the clock before each one: Run(0.5) is exactly
  // one frame and Run(30) is sixty. The small tolerance keeps rounding from adding a frame.
  void Run(double seconds, bool touch = false, bool hud = true) {
    const double end = now + seconds;
    while (now < end - 1e-9) {
      now += 0.5;
      ScreenTracker::Frame f;
      f.now = now;
      f.number = ++frame;
      f.hud_exists = hud;
      f.touch_held = touch;
      tracker.Step(f);
    }
  }
  // A press takes a new frame number but no time, so it differs from the previous frame by its
  // number alone.
  void Press() {
    ScreenTracker::Frame f;
    f.now = now;
    f.number = ++frame;
    f.press_began = f.touch_held = true;
    tracker.Step(f);
  }
};

TEST_F(ScreenTrackerTest, AVisitEndsWhenTheScreenChangesName) {
  Run(0.5);
  Run(30);
  screen = {"store", "StoreTabPage"};
  // The visit opened in the frame at 0.5 s and the new name is first seen at 31.0 s, which gives
  // the 30500 ms below.
  Run(0.5);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].name, "main");
  EXPECT_EQ(sent[0].cls, "MainPage");
  EXPECT_EQ(sent[0].ms, 30500);
  EXPECT_EQ(sent[0].next, "store");
  screen = {"store", "OtherClass"};
  Run(1);
  EXPECT_EQ(sent.size(), 1u) << "a change of class alone is the same visit";
}

TEST_F(ScreenTrackerTest, TwoMinutesWithoutATouchAreAnIdleVisit) {
  Run(0.5, true);
  // The last touch is at 0.5 s and the last frame at 120.5 s, so the visit must be closed once
  // exactly 120 s have passed.
  Run(120);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].next, "idle");
  // Idleness is a visit of its own: the next touch closes it, and the screen still showing is
  // named as what follows.
  Run(10, true);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].name, "idle");
  EXPECT_EQ(sent[1].next, "main");
}

TEST_F(ScreenTrackerTest, AnAdClosesTheVisitAndFreezesTrackingUntilItEnds) {
  Run(10, true);
  tracker.StartAd(now, frame);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].next, "ad");
  Run(30);
  EXPECT_FALSE(tracker.VisitOpen());
  tracker.EndAd(now);
  // EndAd only lifts the freeze; a frame has to be stepped before a visit is open again.
  Run(0.5);
  EXPECT_TRUE(tracker.VisitOpen());

  tracker.StartAd(now, frame);
  // This ad gets no EndAd, and frames without a press leave it frozen however many pass.
  Run(5);
  EXPECT_FALSE(tracker.VisitOpen());
  Press();
  EXPECT_TRUE(tracker.VisitOpen()) << "a new press in a later frame ends the freeze";
}

TEST_F(ScreenTrackerTest, TheBackgroundEndsTheVisitAndAMissingHudStopsItsClock) {
  Run(10, true);
  tracker.OnPause(true, now);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].next, "background");
  // Frames stepped in the background report nothing, since the next entry in `sent` is the
  // prestige change further down.
  Run(5);
  tracker.OnPause(false, now);
  Run(0.5);
  EXPECT_TRUE(tracker.VisitOpen());
  const double opened = now;
  Run(4, true, false);  // a scene change without the HUD
  Run(6, true);
  screen = {"prestige", "PrestigePage"};
  Run(0.5);
  ASSERT_EQ(sent.size(), 2u);
  // From 15.5 s to 26 s is 10.5 s; less the 4 s without the HUD and the last half second, 6000 ms
  // are expected. The tolerance allows for a frame at an edge but not for the 4 s.
  EXPECT_NEAR(static_cast<double>(sent[1].ms), (now - opened - 4 - 0.5) * 1000, 600) << "the 4 s are left out";
}

TEST_F(ScreenTrackerTest, ScreenNamesComeFromClassNames) {
  const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
      {{"PlanetCompletedPopup", "Popup"}, "planet_completed"},
      {{"HUDSettingsPopup", "Popup"}, "hud_settings"},
      {{"Tab2Page", "Page"}, "tab2"},
      {{"Popup", "Popup"}, "popup_other"},
      {{"Page", "Page"}, "popup_other"},
      {{"AdBreak", "Popup"}, "ad_break"},
  };
  // The second string is a suffix to strip. A bare suffix leaves nothing and becomes
  // "popup_other", a name without the suffix is kept whole, and a run of capitals such as HUD
  // counts as one word.
  for (const auto& [in, out] : cases) EXPECT_EQ(tracker.ClassScreenName(in.first, in.second), out) << in.first;
  EXPECT_EQ(ScreenTracker::DronesViewName(1), "drone_mining");
  // A view number without a name of its own falls back to the general one.
  EXPECT_EQ(ScreenTracker::DronesViewName(9), "drones");
}

}  // namespace
}  // namespace orv
