// Reward flies: the split of an amount over the icons, the icon count, the cluster and the arc,
// and the flies on the interface against a stand-in HUD (holds, releases, the pickup sound).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <vector>

#include "engine/ui/kit/kit.h"
#include "game/ui/widgets/flying_icon_animator.h"
#include "game/ui/widgets/reward_fly.h"
#include "tests/engine/ui/ui_fixture.h"

namespace orv::widgets {
namespace {

TEST(RewardSplit, PartsAddUpAndTheFirstCarryTheRemainder) {
  struct Case {
    std::int64_t amount;
    int max_icons, cap;
    std::vector<std::int64_t> parts;
  };
  // 1000 over 12 is 83 with 4 left, so the first four parts get one more. 5 is less than 12 and
  // flies as five icons of one. A cap of 0 means no cap, otherwise the lower of the two limits
  // wins: 10 over 3 gives 4, 3, 3.
  const Case cases[] = {
      {1000, 12, 0, {84, 84, 84, 84, 83, 83, 83, 83, 83, 83, 83, 83}},
      {27, 12, 0, {3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
      {5, 12, 0, {1, 1, 1, 1, 1}},
      {1, 12, 0, {1}},
      {10, 12, 3, {4, 3, 3}},  // a solar fly capped at three icons
      {10, 0, 0, {10}},        // an asset with MaxIcons 0 flies one icon
      {10, 2, 5, {5, 5}},      // a cap above the most changes nothing
  };
  for (const Case& c : cases) {
    const int count = FlyIconCount(c.amount, c.max_icons, c.cap);
    const auto parts = SplitReward(c.amount, count);
    EXPECT_EQ(parts, c.parts) << c.amount << " over " << count;
    EXPECT_EQ(std::accumulate(parts.begin(), parts.end(), std::int64_t{0}), c.amount);
  }
  EXPECT_EQ(FlyIconCount(0, 12), 0);
  EXPECT_EQ(FlyIconCount(-5, 12), 0);
  EXPECT_TRUE(SplitReward(0, 3).empty());
}

TEST(RewardSplit, HugeAmountsStayExact) {
  // Close to the top of a signed 64-bit integer, where neighbouring doubles lie 1024 apart: a
  // detour through floating point would lose the final 7.
  const std::int64_t big = 9'000'000'000'000'000'007;
  const auto parts = SplitReward(big, 12);
  EXPECT_EQ(std::accumulate(parts.begin(), parts.end(), std::int64_t{0}), big);
}

TEST(RewardFlyGeometry, ClusterFillsADiscFromTheCentre) {
  EXPECT_EQ(ClusterOffset(0, 1, 14).x, 0);
  EXPECT_EQ(ClusterOffset(0, 1, 14).y, 0);
  EXPECT_EQ(ClusterOffset(3, 6, 0).x, 0);
  float last = 0;
  for (int i = 0; i < 12; ++i) {
    const Vec2 o = ClusterOffset(i, 12, 14);
    const float r = std::sqrt(o.x * o.x + o.y * o.y);
    // The square root gives each icon an equal share of the disc's area instead of crowding the
    // middle. With 12 icons the distances run from sqrt(0.5 / 12) * 14 = 2.86 to sqrt(11.5 / 12) *
    // 14 = 13.7, inside the radius.
    EXPECT_NEAR(r, std::sqrt((i + 0.5f) / 12) * 14, 1e-4f);
    EXPECT_GT(r, last);
    last = r;
  }
}

TEST(RewardFlyGeometry, ArcEndsOnItsPointsAndBulgesSideways) {
  const Vec2 a{0, 0}, b{100, 0};
  EXPECT_NEAR(ArcPoint(a, b, 0.1f, 0).x, 0, 1e-5f);
  EXPECT_NEAR(ArcPoint(a, b, 0.1f, 1).x, 100, 1e-5f);
  // The control point sits 10 to the left of the flight (+y); the curve halfway reaches half of it.
  EXPECT_NEAR(ArcPoint(a, b, 0.1f, 0.5f).y, 5, 1e-4f);
  EXPECT_NEAR(ArcPoint(a, b, -0.1f, 0.5f).y, -5, 1e-4f);
}

TEST(RewardFlyGeometry, StartAtTheEdgeIsPulledInsideByTheScaledMargin) {
  RewardFlyFxConfig c;  // margin 11 + 14 = 25 canvas units
  // The margin grows with the scale passed in: 25 * 1.5 = 37.5. x = 0 moves in to 37.5 and y =
  // 2000 comes down to 1242.5.
  const Vec2 s = ClampFlyStart({0, 2000}, {720, 1280}, c, 1.5f);
  EXPECT_FLOAT_EQ(s.x, 37.5f);
  EXPECT_FLOAT_EQ(s.y, 1280 - 37.5f);
  const Vec2 inside = ClampFlyStart({300, 400}, {720, 1280}, c, 1.5f);
  EXPECT_FLOAT_EQ(inside.x, 300);
  EXPECT_FLOAT_EQ(inside.y, 400);
}

TEST(RewardFlyGeometry, OptionsComeFromTheConfigWithAForwardFlightRange) {
  RewardFlyFxConfig c;
  // The maximum is set below the minimum here; the options raise it to 0.8, so the range does not
  // run backwards.
  c.FlightDurationMin = 0.8f;
  c.FlightDurationMax = 0.5f;
  const FlyOptions o = OptionsFromConfig(c, 7);
  EXPECT_EQ(o.Count, 7);
  EXPECT_FLOAT_EQ(o.IconSize, 11);
  EXPECT_FLOAT_EQ(o.FlightDurationMax, 0.8f);
  EXPECT_FALSE(o.PreserveAspect);
  // The sink ends when the icon lands.
  const IconTimeline tl = TimelineOf(FlyOptions::Default(), 3, 0.6f);
  EXPECT_NEAR(tl.land - tl.sink_start, 0.6f * 0.22f, 1e-5f);
  EXPECT_NEAR(tl.land, 0.04f * 3 + 0.26f + 0.055f * 3 + 0.2f + 0.6f, 1e-5f);
}

// The asset is outside input: times and sizes the timeline cannot run on keep their defaults, the
// rest of the file is kept, and every icon's timeline runs forward.
TEST(RewardFlyConfigFile, TimesAndSizesOutOfRangeKeepTheirDefaults) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "orv-reward-fly-test";
  std::filesystem::create_directories(dir / "ui");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the load below.
  std::ofstream(dir / "ui" / "reward_fly.json")
      << R"({"ChargeDuration":-1,"SpawnStagger":-0.5,"FlightDurationMin":1e30,"IconSize":-3,)"
         R"("ClusterRadius":20000,"DepartStagger":0.1,"FloatDrift":7,"MaxIcons":5})";
  const RewardFlyFxConfig c = LoadRewardFlyConfig(dir.string());
  // Removed before the checks, so a failed one leaves no directory behind.
  std::filesystem::remove_all(dir);
  const RewardFlyFxConfig defaults;
  EXPECT_FLOAT_EQ(c.ChargeDuration, defaults.ChargeDuration);
  EXPECT_FLOAT_EQ(c.SpawnStagger, defaults.SpawnStagger);
  EXPECT_FLOAT_EQ(c.FlightDurationMin, defaults.FlightDurationMin);
  EXPECT_FLOAT_EQ(c.IconSize, defaults.IconSize);
  EXPECT_FLOAT_EQ(c.ClusterRadius, defaults.ClusterRadius);
  EXPECT_FLOAT_EQ(c.DepartStagger, 0.1f);
  EXPECT_FLOAT_EQ(c.FloatDrift, 7);
  EXPECT_EQ(c.MaxIcons, 5);
  const FlyOptions o = OptionsFromConfig(c, 5);
  for (int i = 0; i < 5; ++i) {
    const IconTimeline tl = TimelineOf(o, i, o.FlightDurationMin);
    EXPECT_GE(tl.appear, 0);
    EXPECT_LE(tl.appear, tl.depart);
    EXPECT_LE(tl.depart, tl.launch);
    EXPECT_LE(tl.launch, tl.land);
  }
}

TEST(RewardFlyLedger, ArrivalsReleaseTheirPartsAndTheEndOnlyWhatIsLeft) {
  FlyLedger all(1000, 12);
  std::int64_t sum = 0;
  for (int i = 0; i < 12; ++i) sum += all.Arrive(i);
  EXPECT_EQ(sum, 1000);
  EXPECT_EQ(all.Rest(), 0);

  FlyLedger cut(1000, 12);
  cut.Arrive(0);
  cut.Arrive(1);
  // The first two parts are 84 each, 168 together, so 832 is left. Rest gives that out a single
  // time, so ending a fly twice cannot release it twice.
  EXPECT_EQ(cut.Rest(), 1000 - 168);
  EXPECT_EQ(cut.Rest(), 0);  // once
  EXPECT_EQ(cut.Arrive(40), 0);
}

// ---- on the interface ------------------------------------------------------------------------------

class FlyTest : public ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Input::SetScreenSize(720, 1280);
    ui::kit::InstallIconSheet();
    hud_canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
    gem_label = ui::kit::Label(hud_canvas, "0", ui::kit::TextStyle::Number).label();
    // The label is held by a Ref, so once its object is destroyed this gives null, the sign of a
    // missing readout that a test below relies on.
    hud.gem_text = [this] { return gem_label.get(); };
    hud.gem_icon_world_pos = [] { return Vec3{600, 1200, 0}; };
    hud.hold_gems = [this](std::int64_t a) { held += a; };
    hud.release_gems = [this](std::int64_t a) {
      held -= a;
      releases.push_back(a);
    };
    // Installed points into this fixture, so TearDown clears it before hud goes away.
    GemFlyHud::Installed = &hud;
    GemFlyFx::PlayGemPickup = [this] { ++pickups; };
  }
  void TearDown() override {
    GemFlyHud::Installed = nullptr;
    UiTest::TearDown();
  }
  int FlyingIcons() {
    Canvas* c = GemFlyFx::Prewarm();
    int n = 0;
    for (int i = 0; i < c->transform()->childCount(); ++i)
      if (c->transform()->GetChild(i)->gameObject()->name() == "FlyingIcon") ++n;
    return n;
  }
  Canvas* hud_canvas = nullptr;
  Ref<ui::Label> gem_label;
  GemFlyHud hud;
  std::int64_t held = 0;
  std::vector<std::int64_t> releases;
  int pickups = 0;
  FixedStepDriver driver{1.0 / 60.0};
};

TEST_F(FlyTest, ThousandGemsFlyTwelveIconsThatReleaseTheWholeAmount) {
  ASSERT_TRUE(GemFlyFx::Play({100, 100}, 1000));
  EXPECT_EQ(held, 1000);
  EXPECT_EQ(FlyingIcons(), 12);
  driver.RunSeconds(0.2);
  EXPECT_TRUE(releases.empty());
  driver.RunSeconds(3);
  std::vector<std::int64_t> expected(4, 84);
  expected.insert(expected.end(), 8, 83);
  EXPECT_EQ(releases, expected);
  EXPECT_EQ(held, 0);
  EXPECT_EQ(pickups, 12);
  driver.RunFrames(2);
  EXPECT_EQ(FlyingIcons(), 0);
}

TEST_F(FlyTest, KeepsItsPaceWhenTheGameIsPaused) {
  // A time scale of 0 stops scaled time, so the icons can land here only by running on unscaled
  // time. The scale is global and is put back at the end.
  Time::setTimeScale(0);
  ASSERT_TRUE(GemFlyFx::Play({100, 100}, 3));
  driver.RunSeconds(2.5);
  EXPECT_EQ(releases.size(), 3u);
  Time::setTimeScale(1);
}

TEST_F(FlyTest, WithoutTheReadoutNothingFliesAndThePickupPlaysOnce) {
  Destroy(gem_label->gameObject());
  driver.RunFrames(1);
  EXPECT_FALSE(GemFlyFx::Play({100, 100}, 50));
  EXPECT_EQ(held, 0);
  EXPECT_EQ(pickups, 1);
  EXPECT_FALSE(GemFlyFx::Play({100, 100}, 0));
  EXPECT_EQ(pickups, 1);
}

TEST_F(FlyTest, SolarFlyWithoutItsReadoutReleasesWhatTheCallerHeld) {
  std::vector<std::int64_t> solar;
  hud.event_gem_text = [] { return nullptr; };
  hud.release_event_gems = [&](std::int64_t a) { solar.push_back(a); };
  // With already_held the caller has put the 10 on hold beforehand; no icon will land to release
  // it, so the call does so itself, in one piece. In the second call nothing was held, and a
  // release would take off too much.
  EXPECT_FALSE(GemFlyFx::PlayEventGems({100, 100}, 10, 3, /*already_held=*/true));
  EXPECT_EQ(solar, std::vector<std::int64_t>{10});
  EXPECT_FALSE(GemFlyFx::PlayEventGems({100, 100}, 10, 3, /*already_held=*/false));
  EXPECT_EQ(solar.size(), 1u);
}

TEST_F(FlyTest, SolarFlyCappedAtThreeIcons) {
  std::vector<std::int64_t> solar;
  std::int64_t solar_held = 0;
  hud.event_gem_text = [this] { return gem_label.get(); };
  hud.hold_event_gems = [&](std::int64_t a, float seconds) {
    solar_held += a;
    EXPECT_FLOAT_EQ(seconds, 6);
  };
  hud.release_event_gems = [&](std::int64_t a) { solar.push_back(a); };
  ASSERT_TRUE(GemFlyFx::PlayEventGems({300, 300}, 10, 3, false));
  EXPECT_EQ(solar_held, 10);
  driver.RunSeconds(2.5);
  EXPECT_EQ(solar, (std::vector<std::int64_t>{4, 3, 3}));
}

TEST_F(FlyTest, PlayToCallsBackPerIconAndOnceAtTheEnd) {
  auto target = ui::kit::Rect(hud_canvas).Size(80, 80).Pos(200, 300);
  std::vector<std::int64_t> landed;
  int done = 0;
  ASSERT_TRUE(GemFlyFx::PlayTo({360, 640}, target.rect(), ui::kit::Theme::Current().IconSprite(kIconCredits), 7,
                               [&](std::int64_t a) { landed.push_back(a); }, [&] { ++done; }));
  EXPECT_EQ(held, 0);
  driver.RunSeconds(2.5);
  EXPECT_EQ(landed, (std::vector<std::int64_t>(7, 1)));
  EXPECT_EQ(done, 1);
  // Without a target it returns false and calls neither callback, so a caller that needs the
  // amount settled must act on the result.
  EXPECT_FALSE(GemFlyFx::PlayTo({0, 0}, nullptr, nullptr, 7, [&](std::int64_t) { ADD_FAILURE(); }, [&] { ADD_FAILURE(); }));
}

TEST_F(FlyTest, IconsDestroyedBeforeLandingReleaseNothingMore) {
  ASSERT_TRUE(GemFlyFx::Play({100, 100}, 12));
  driver.RunSeconds(0.1);
  // Taking the canvas takes its icons with it; a landing that never happens releases nothing, so
  // all 12 stay held.
  Destroy(GemFlyFx::Prewarm()->gameObject());
  driver.RunSeconds(3);
  EXPECT_TRUE(releases.empty());
  EXPECT_EQ(held, 12);  // the readout's own hold expiry ends it
  // The next fly makes a new canvas.
  EXPECT_TRUE(GemFlyFx::Play({100, 100}, 2));
}

TEST_F(FlyTest, SingleIconStartsOnItsPointWithoutDrift) {
  Canvas* c = GemFlyFx::Prewarm();
  int arrived = -1;
  bool complete = false;
  FlyOptions o = FlyOptions::Default();
  o.Count = 1;
  FlyingIconAnimator::PlayScreenSpace(c, {360, 640}, {360, 1200}, ui::kit::Theme::Current().IconSprite(kIconGem), o,
                                      [&](int i) { arrived = i; }, [&] { complete = true; });
  // The newest icon is the canvas's last child. Its start, (360, 640), is the middle of the 720 x
  // 1280 screen, which is (0, 0) in the canvas's local space.
  Transform* icon = c->transform()->GetChild(c->transform()->childCount() - 1);
  EXPECT_NEAR(icon->localPosition().x, 0, 1e-3f);
  EXPECT_NEAR(icon->localPosition().y, 0, 1e-3f);
  driver.RunSeconds(0.3);
  // Popped in and about to wind up: nothing drifted.
  EXPECT_NEAR(icon->localPosition().x, 0, 1e-3f);
  driver.RunSeconds(1.5);
  EXPECT_EQ(arrived, 0);
  EXPECT_TRUE(complete);
}

}  // namespace
}  // namespace orv::widgets
