// The exoplanet scene's logic without drawing: members and their order, the first board, rank
// motion (jumps, fades, the blink), the own planets' laps and payouts, and the camera's flights,
// taps and limits.
#include "game/events/exoplanet/scene/exoplanet_scene_model.h"

#include <cmath>

#include <gtest/gtest.h>

#include <limits>

#include "game/events/exoplanet/scene/exoplanet_galaxy.h"

namespace orv::events {
namespace {

// A bucket the test edits as the event would.
struct TestSource final : ExoplanetGalaxySource {
  std::int32_t bucket = 100;
  bool board = true;
  std::vector<ExoplanetMemberView> others;
  ExoplanetMemberView own{.key = "me", .name = "Me", .seat = 3, .points = 0, .joined_at = 100};
  std::int32_t last_rank = 0, orbits = 2;
  std::int32_t built = 2;
  double clock = 0, cycle = 1;
  std::uint64_t revision = 1;

  std::int32_t BucketSize() const override { return bucket; }
  bool BoardLoaded() const override { return board; }
  std::span<const ExoplanetMemberView> Others() const override { return others; }
  ExoplanetMemberView Own() const override { return own; }
  std::int32_t LastRank() const override { return last_rank; }
  std::int32_t OpenOrbits() const override { return orbits; }
  bool IsBuilt(std::int32_t p) const override { return p >= 0 && p < built; }
  double GeneratorClock() const override { return clock; }
  double BaseCycleSeconds(std::int32_t) const override { return cycle; }
  double CycleSeconds(std::int32_t) const override { return cycle; }
  std::string FormatCredits(double a) const override { return std::to_string(static_cast<int>(a)) + " ECR"; }
  std::uint64_t Revision() const override { return revision; }

  void Add(const std::string& key, double points, std::int64_t joined = 10, std::int32_t o = 3, std::int32_t p = 2) {
    others.push_back({.key = key, .name = key, .seat = static_cast<std::int32_t>(others.size()) + 10, .orbits = o,
                      .planets = p, .points = points, .joined_at = joined});
    ++revision;
  }
  void Points(const std::string& key, double points) {
    for (auto& m : others)
      if (m.key == key) m.points = points;
    if (key == own.key) own.points = points;
    ++revision;
  }
};

class ExoplanetSceneModelTest : public ::testing::Test {
 protected:
  // Ten members 1000, 900, ... 100 points; the player between the third and fourth.
  void Fill() {
    for (int i = 0; i < 10; ++i) source.Add("m" + std::to_string(i), 1000 - 100 * i);
    source.own.points = 750;
  }
  ExoplanetSceneModel& Make(bool first_entry = false) {
    model = std::make_unique<ExoplanetSceneModel>(&config, &source);
    model->Init(720, 1280, now, first_entry);
    return *model;
  }
  // Frames of 1/60 s with no input.
  void Run(int frames, bool covered = false) {
    for (int i = 0; i < frames; ++i) {
      now += 1.0f / 60;
      model->Frame(ExoplanetInputFrame{}, 1.0f / 60, now, covered, false);
    }
  }
  void Settle() { Run(240); }
  std::int32_t SlotOf(const std::string& key) const { return model->Find(key)->placed; }

  ExoplanetEventConfig config;
  TestSource source;
  std::unique_ptr<ExoplanetSceneModel> model;
  float now = 10;
};

TEST_F(ExoplanetSceneModelTest, OrderIsPointsThenJoinTimeThenKey) {
  struct Case {
    double pa;
    std::int64_t ja;
    const char* ka;
    double pb;
    std::int64_t jb;
    const char* kb;
    bool a_first;
  } cases[] = {
      {10, 50, "a", 9, 10, "b", true},   // more points
      {10, 50, "a", 10, 10, "b", false},  // equal points: earlier join
      {10, 0, "a", 10, 90, "b", false},   // no join time counts as the latest
      {10, 0, "a", 10, -5, "b", true},    // two without: keys decide
      {10, 7, "b", 10, 7, "a", false},    // all equal: keys decide
  };
  for (const Case& c : cases) {
    ExoplanetSystem a, b;
    a.score = c.pa, a.joined_at = c.ja, a.key = c.ka;
    b.score = c.pb, b.joined_at = c.jb, b.key = c.kb;
    EXPECT_EQ(ExoplanetSceneModel::ByRank(a, b), c.a_first) << c.ka << c.pa << " vs " << c.kb << c.pb;
    EXPECT_EQ(ExoplanetSceneModel::ByRank(b, a), !c.a_first);
  }
}

TEST_F(ExoplanetSceneModelTest, RowsAreBoundedAndTheOwnRowComesFromTheLiveState) {
  source.Add("zero", 5, 10, 0, 0);
  source.Add("many", 5, 10, 500, 700);
  source.Add("me", 1e9);  // the player's own row in the board: ignored
  source.Add("", 7);      // no user id: ignored
  source.others.push_back({.key = "blank", .name = "", .points = 1});
  Make();
  const std::int32_t count = config.GeneratorCount();
  ASSERT_EQ(model->Systems().size(), 4u);  // zero, many, blank and the player
  EXPECT_EQ(model->Find("zero")->orbits, 1);
  EXPECT_EQ(model->Find("zero")->planets, 1);
  EXPECT_EQ(model->Find("many")->orbits, count);
  EXPECT_EQ(model->Find("many")->planets, count);
  EXPECT_EQ(model->Find("blank")->name, "Player");
  const ExoplanetSystem* me = model->Own();
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(me->score, 0);  // the live points, not the row's
  EXPECT_EQ(me->orbits, 2);
  // A member who leaves the board goes at the next refresh.
  source.others.erase(source.others.begin());
  ++source.revision;
  Run(1);
  EXPECT_EQ(model->Find("zero"), nullptr);
  EXPECT_EQ(model->Systems().size(), 3u);
}

TEST_F(ExoplanetSceneModelTest, NonFiniteScoresRankAsNone) {
  source.Add("nan", std::nan(""));
  source.Add("inf", INFINITY);
  source.Add("low", 5);
  source.own.points = -INFINITY;
  Make();
  for (const ExoplanetSystem& s : model->Systems()) EXPECT_TRUE(std::isfinite(s.score)) << s.key;
  EXPECT_EQ(SlotOf("low"), 0);
  EXPECT_EQ(model->PendingCount(), 0);
}

TEST_F(ExoplanetSceneModelTest, TheFirstEntryFliesInFromTheWholeGalaxyAndIsDoneOnArrival) {
  Fill();
  int done = 0;
  model = std::make_unique<ExoplanetSceneModel>(&config, &source);
  model->first_entry_done = [&] { ++done; };
  model->Init(720, 1280, now, true);
  EXPECT_NEAR(model->view().zoom(), model->view().FitZoom(), 1e-3);
  EXPECT_TRUE(model->view().flying_home());
  EXPECT_FLOAT_EQ(model->view().flight_duration(), config->FirstEntrySeconds);
  Run(60);
  EXPECT_EQ(done, 0);
  Run(200);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(model->view().following_home());
  Run(60);
  EXPECT_EQ(done, 1);
  // A later entry starts close to home and zooms in over the shorter time.
  Make(false);
  EXPECT_FLOAT_EQ(model->view().flight_duration(), config->EntryZoomSeconds);
  EXPECT_GT(model->view().zoom(), model->HomeZoom());
}

TEST_F(ExoplanetSceneModelTest, BeforeTheBoardOnlyTheOwnSystemStandsAtItsLastRank) {
  Fill();
  source.board = false;
  source.last_rank = 6;
  Make();
  EXPECT_EQ(SlotOf("me"), 5);
  EXPECT_EQ(model->ShownRank(), 6);
  for (const ExoplanetSystem& s : model->Systems())
    if (!s.mine) { EXPECT_LT(s.placed, 0) << s.key; }
  // The board arrives: everyone is placed at once and the others fade in.
  source.board = true;
  ++source.revision;
  Run(1);
  EXPECT_EQ(SlotOf("m0"), 0);
  EXPECT_EQ(SlotOf("m9"), 10);
  EXPECT_EQ(SlotOf("me"), 3);
  EXPECT_LT(model->Find("m0")->fade, 1);
  EXPECT_EQ(model->Find("m0")->fade_stage, 2);
  Settle();
  EXPECT_EQ(model->Find("m0")->fade, 1);
  EXPECT_EQ(model->PendingCount(), 0);
}

TEST_F(ExoplanetSceneModelTest, UnseenSwapsJumpAndSeenOnesFade) {
  Fill();
  Make();
  Settle();
  ASSERT_TRUE(model->view().following_home());
  // Far down the arm, out of the home view: the two swap at once.
  source.Points("m8", 150);
  source.Points("m9", 160);
  Run(31);  // the next re-rank
  EXPECT_EQ(SlotOf("m9"), 9);
  EXPECT_EQ(SlotOf("m8"), 10);
  EXPECT_EQ(model->Find("m9")->fade_stage, 0);
  // Zoomed out so the whole galaxy shows, a swap fades out and in at the new slots.
  model->view().set_zoom(model->view().MaxZoom());
  model->view().FlyTo(model->view().FitCentre(), model->view().FitZoom(), false, true, 0.1f);
  Run(30);
  source.Points("m5", 650);
  for (int i = 0; i < 40 && model->Find("m5")->fade_stage == 0; ++i) Run(1);
  EXPECT_EQ(model->Find("m5")->fade_stage, 1);
  EXPECT_EQ(SlotOf("m5"), 6);  // still at its old slot while it fades out
  Run(60);
  EXPECT_EQ(SlotOf("m5"), 5);
  EXPECT_EQ(SlotOf("m4"), 6);
  EXPECT_EQ(model->Find("m5")->fade, 1);
}

TEST_F(ExoplanetSceneModelTest, TheOwnRiseBlinksAroundTheOwnSystemAndIsAnnounced) {
  Fill();
  Make();
  Settle();
  const ExoplanetView& v = model->view();
  const Vec2 before = v.ToScreenAxes(model->Own()->centre - v.focus());
  EXPECT_EQ(SlotOf("me"), 3);
  source.Points("me", 950);  // from rank 4 to rank 2
  for (int i = 0; i < 40 && model->blink_stage() == 0; ++i) Run(1);
  EXPECT_EQ(model->blink_stage(), 1);
  EXPECT_EQ(SlotOf("me"), 3);  // dims first, moves at the bottom
  Run(20);  // the blink's bottom: re-placed and re-anchored
  EXPECT_EQ(SlotOf("me"), 1);
  EXPECT_DOUBLE_EQ(model->anchor(), 1);
  const Vec2 after = v.ToScreenAxes(model->Own()->centre - v.focus());
  // The view moved with it: it is where it was on the screen (following home may glide a little).
  EXPECT_NEAR(after.x, before.x, 0.5f);
  EXPECT_NEAR(after.y, before.y, 0.5f);
  bool announced = false;
  for (const ExoplanetFloatWish& w : model->FloatWishes()) announced = announced || w.rank_up == 2;
  EXPECT_TRUE(announced);
  EXPECT_GT(model->MarkerFlash(now), 0);
  Run(60);
  EXPECT_EQ(model->blink_stage(), 0);
  // A fall shows nothing.
  model->FloatWishes().clear();
  source.Points("me", 50);
  Run(200);
  EXPECT_EQ(SlotOf("me"), 10);
  for (const ExoplanetFloatWish& w : model->FloatWishes()) EXPECT_EQ(w.rank_up, 0);
}

TEST_F(ExoplanetSceneModelTest, ACoveredScreenSnapsEveryGroupAndKeepsTheWatchedSystemInPlace) {
  Fill();
  Make();
  Settle();
  const ExoplanetView& v = model->view();
  const Vec2 before = v.ToScreenAxes(model->Own()->centre - v.focus());
  source.Points("me", 950);
  source.Points("m0", 10);
  Run(31, true);
  EXPECT_EQ(model->blink_stage(), 0);
  EXPECT_EQ(SlotOf("me"), 0);
  EXPECT_EQ(SlotOf("m0"), 10);
  const Vec2 after = v.ToScreenAxes(model->Own()->centre - v.focus());
  EXPECT_NEAR(after.x, before.x, 0.5f);
  EXPECT_NEAR(after.y, before.y, 0.5f);
}

TEST_F(ExoplanetSceneModelTest, LapsSpanAPowerOfTwoOfCycles) {
  struct Case {
    double cycle;
    float fast;
    std::int32_t laps;
  } cases[] = {{0.1, 0.5f, 8}, {1, 0.5f, 1}, {0.5, 0.5f, 1}, {0.01, 0.01f, 8}, {1e-6, 0.5f, 1024}};
  for (const Case& c : cases) {
    ExoplanetEventConfigData d;
    d.FastCycleSeconds = c.fast;
    config = ExoplanetEventConfig(d);
    source.cycle = c.cycle;
    Make();
    EXPECT_EQ(model->LapsPerTurn(0), c.laps) << c.cycle << " " << c.fast;
  }
}

TEST_F(ExoplanetSceneModelTest, FastPlanetsShowALapsPayoutsOnceWhenTheLapCompletes) {
  Fill();
  source.cycle = 0.1;  // eight cycles a lap
  Make();
  Settle();
  model->FloatWishes().clear();
  const std::int32_t laps = model->LapsPerTurn(0);
  ASSERT_EQ(laps, 8);
  model->LapStep(0, 0.1, now);
  for (int i = 0; i < 8; ++i) model->OnPaid(0, 5, now);
  EXPECT_TRUE(model->FloatWishes().empty());
  model->LapStep(0, 0.9, now);
  model->LapStep(0, 0.05, now);  // passed the start point
  ASSERT_EQ(model->FloatWishes().size(), 1u);
  EXPECT_EQ(model->FloatWishes()[0].text, "+40 ECR");
  // A slow planet's payout shows at once; nonsense payouts are ignored.
  source.cycle = 1;
  model->FloatWishes().clear();
  model->OnPaid(1, 7, now);
  model->OnPaid(1, 0, now);
  model->OnPaid(-1, 7, now);
  model->OnPaid(99, 7, now);
  ASSERT_EQ(model->FloatWishes().size(), 1u);
  EXPECT_EQ(model->FloatWishes()[0].text, "+7 ECR");
}

TEST_F(ExoplanetSceneModelTest, APlanetBuiltInsidePopsInAndAnOpenedOrbitSweepsIn) {
  Fill();
  Make();
  EXPECT_EQ(model->Pop(1, now), 1);  // built at entry: full size
  EXPECT_EQ(model->OrbitReveal(now), 1);
  source.built = 3;
  source.orbits = 3;
  ++source.revision;
  Run(1);
  EXPECT_LT(model->Pop(2, now), 0.2f);
  EXPECT_LT(model->OrbitReveal(now), 0.1f);
  Run(27);  // 0.45 s: past full size on its overshoot
  EXPECT_GT(model->Pop(2, now), 1);
  Run(60);
  EXPECT_EQ(model->Pop(2, now), 1);
  EXPECT_EQ(model->OrbitReveal(now), 1);
}

TEST_F(ExoplanetSceneModelTest, OtherMembersPlanetsKeepTheirPhaseByCycle) {
  Fill();
  Make();
  // Same cycle: a fixed phase apart; the scene clock drives them.
  const double a = model->OtherTurn(4, 0), b = model->OtherTurn(9, 0);
  Run(37);
  const double a2 = model->OtherTurn(4, 0), b2 = model->OtherTurn(9, 0);
  const auto wrap = [](double x) { return x - std::floor(x); };
  EXPECT_NEAR(wrap(a2 - b2), wrap(a - b), 1e-6);
  EXPECT_GT(std::abs(a2 - a), 1e-3);
}

TEST_F(ExoplanetSceneModelTest, TapsOpenAPlanetOrFlyToAStar) {
  Fill();
  Make();
  Settle();
  std::int32_t opened = -1;
  model->open_planet = [&](std::int32_t p) { opened = p; };
  const ExoplanetSystem& me = *model->Own();
  model->Tap(model->PlanetPosition(me, 0, model->MyTurn(0)));
  EXPECT_EQ(opened, 0);
  // Another member's star: a flight there.
  opened = -1;
  model->Tap(model->Find("m2")->centre);
  EXPECT_EQ(opened, -1);
  EXPECT_TRUE(model->view().flying());
  EXPECT_FALSE(model->view().flying_home());
  // The minimap's look at a point near the own system goes home.
  model->LookAt(me.centre + Vec2{3, 3});
  EXPECT_TRUE(model->view().flying_home());
}

class ExoplanetViewTest : public ExoplanetSceneModelTest {};

TEST_F(ExoplanetViewTest, ScreenBandAndScalesAreClamped) {
  ExoplanetEventConfigData d;
  d.ViewBottomScreenY = 0.8f;
  d.ViewTopScreenY = 0.85f;
  config = ExoplanetEventConfig(d);
  ExoplanetView v(&config, 100);
  EXPECT_FLOAT_EQ(v.BandBottom(), 0.8f);
  EXPECT_FLOAT_EQ(v.BandTop(), 0.9f);
  v.SetScreen(200, 1000);
  EXPECT_FLOAT_EQ(v.Aspect(), 0.3f);
  v.SetScreen(1000, 1440);
  EXPECT_FLOAT_EQ(v.UiWorld(), 2 * v.PixelWorld());
}

// A bottom panel taller than the configured band's foot lifts the band (never lowers it); the
// galaxy's fit follows the band's new height.
TEST_F(ExoplanetViewTest, TheBandStartsAboveTheScreensBottomPanel) {
  ExoplanetView v(&config, 100);
  v.SetScreen(1280, 720);
  const float fit = v.FitZoom();
  struct Case {
    float floor, bottom, top;
  };
  for (const Case& c : {Case{0.2f, 0.39f, 0.88f}, Case{0.56f, 0.56f, 0.88f}, Case{0.85f, 0.85f, 0.95f},
                        Case{std::numeric_limits<float>::quiet_NaN(), 0.39f, 0.88f}, Case{2, 0.9f, 1}}) {
    v.SetBandFloor(c.floor);
    EXPECT_FLOAT_EQ(v.BandBottom(), c.bottom) << c.floor;
    EXPECT_FLOAT_EQ(v.BandTop(), c.top) << c.floor;
  }
  v.SetBandFloor(0.56f);
  EXPECT_NEAR(v.FitZoom() / fit, (0.88f - 0.39f) / (0.88f - 0.56f), 0.2f) << "the fit kept the old band";
  EXPECT_GT(v.FitZoom(), fit);
}

// The wallets hanging into the configured band lower its top (never raise it), and the band
// keeps a tenth of the screen over its foot whatever the panels leave.
TEST_F(ExoplanetViewTest, TheBandEndsBelowTheScreensWallets) {
  ExoplanetView v(&config, 100);
  v.SetScreen(720, 1560);
  struct Case {
    float floor, ceiling, top;
  };
  for (const Case& c : {Case{0, 0.95f, 0.88f}, Case{0, 0.78f, 0.78f}, Case{0.42f, 0.45f, 0.52f}, Case{0, 2, 0.88f},
                        Case{0, std::numeric_limits<float>::quiet_NaN(), 0.88f}}) {
    v.SetBandFloor(c.floor);
    v.SetBandCeiling(c.ceiling);
    EXPECT_FLOAT_EQ(v.BandTop(), c.top) << c.floor << " " << c.ceiling;
  }
  // On a wide screen the band's height holds the galaxy's fit.
  v.SetScreen(1280, 720);
  v.SetBandFloor(0);
  v.SetBandCeiling(1);
  const float fit = v.FitZoom();
  v.SetBandCeiling(0.78f);
  EXPECT_GT(v.FitZoom(), fit) << "the galaxy fits the lower band";
}

TEST_F(ExoplanetViewTest, FlightsTakeBetweenAQuarterSecondAndThreeAndArrive) {
  Fill();
  Make();
  Settle();
  ExoplanetView& v = model->view();
  // A pure zoom (no distance) and a long trip at the same zoom, which still zooms out on the way.
  v.FlyTo(v.focus(), v.zoom() * 2, false, false, 0);
  EXPECT_GE(v.flight_duration(), 0.9f);
  EXPECT_LE(v.flight_duration(), 3.0f);
  Run(200);
  EXPECT_FALSE(v.flying());
  const float z0 = v.zoom();
  const Vec2 far = model->Find("m9")->centre;
  v.FlyTo(far, z0, false, false, 0);
  EXPECT_LE(v.flight_duration(), 3.0f);
  float widest = 0;
  for (int i = 0; i < 200; ++i) {
    Run(1);
    widest = std::max(widest, v.zoom());
  }
  EXPECT_GT(widest, 1.5f * z0);
  EXPECT_NEAR(v.focus().x, far.x, 1e-3);
  EXPECT_NEAR(v.focus().y, far.y, 1e-3);
  EXPECT_NEAR(v.zoom(), z0, 1e-3);
  // A long frame advances a flight by 1/30 s only.
  v.FlyTo(model->Own()->centre, z0, false, false, 2);
  now += 0.5f;
  model->Frame(ExoplanetInputFrame{}, 0.5f, now, false, false);
  EXPECT_NEAR(v.flight_elapsed(), 1.0f / 30, 1e-6);
}

TEST_F(ExoplanetViewTest, AFlightHomeEndsOnTheNewSlot) {
  Fill();
  Make();
  Settle();
  ExoplanetView& v = model->view();
  v.FlyTo(model->Find("m9")->centre, v.zoom(), false, false, 0.2f);
  Run(30);
  v.GoHome();
  source.Points("me", 2000);  // rank 1 during the flight
  Run(240);
  EXPECT_EQ(SlotOf("me"), 0);
  EXPECT_TRUE(v.following_home());
  const Vec2 home = model->Own()->centre;
  EXPECT_NEAR(v.focus().x, home.x, 0.05f);
  EXPECT_NEAR(v.focus().y, home.y, 0.05f);
}

TEST_F(ExoplanetViewTest, TapsDragsAndTheWheel) {
  Fill();
  Make();
  Settle();
  ExoplanetView& v = model->view();
  int taps = 0;
  ExoplanetView::World w;
  ExoplanetView probe = v;
  (void)probe;
  model->open_planet = [&](std::int32_t) { ++taps; };
  const float s = v.UiScale();
  const Vec2 start{100, 100};  // empty sky
  struct Case {
    float moved_px;
    float held;
    bool drags;
  } cases[] = {{17, 0.1f, false}, {19, 0.1f, true}, {0, 0.4f, false}};
  for (const Case& c : cases) {
    const Vec2 f0 = v.focus();
    ExoplanetTouch t{0, start, TouchPhase::Began, false};
    ExoplanetInputFrame in;
    in.touches = std::span<const ExoplanetTouch>(&t, 1);
    now += c.held / 2;
    v.Step(in, 1.0f / 60, now);
    t = {0, start + Vec2{c.moved_px * s, 0}, TouchPhase::Moved, false};
    now += c.held / 2;
    v.Step(in, 1.0f / 60, now);
    EXPECT_EQ(v.dragging(), c.drags) << c.moved_px;
    t.phase = TouchPhase::Ended;
    v.Step(in, 1.0f / 60, now);
    if (!c.drags) { EXPECT_EQ(v.focus(), f0) << c.moved_px; }
    EXPECT_FALSE(v.dragging());
  }
  // One wheel notch up zooms in by 0.88 (within the limits).
  v.set_zoom(std::sqrt(v.MinZoom() * v.MaxZoom()));
  const float z = v.zoom();
  ExoplanetInputFrame wheel;
  wheel.scroll_y = 1;
  wheel.mouse = {360, 640};
  v.Step(wheel, 1.0f / 60, now);
  EXPECT_NEAR(v.zoom(), z * 0.88f, 1e-3f * z);
  EXPECT_FALSE(v.following_home());
}

TEST_F(ExoplanetViewTest, AGlideStopsDeadAtThePanLimit) {
  Fill();
  Make();
  Settle();
  ExoplanetView& v = model->view();
  v.FlyTo(v.FitCentre(), v.FitZoom(), false, true, 0.1f);
  Run(20);
  ASSERT_FALSE(v.flying());
  v.set_velocity({1e5f, 0});
  v.Glide(0.05f);
  EXPECT_EQ(v.velocity(), Vec2{});
  const Vec2 clamped = v.ClampFocus(v.focus() + Vec2{1e5f, 0}, v.zoom());
  EXPECT_NEAR(v.focus().x, clamped.x, 1e-2);
}

}  // namespace
}  // namespace orv::events
